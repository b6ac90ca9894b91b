// Setting up and restarting the runtime state of a motion instance.
#include "engine/motion_state.h"

#include <cmath>

#include "engine/motion_math.h"

namespace tavencam {

void init_motion_state(MotionState &state) {
    state = MotionState{};
    state.last_time = -1e9;
    state.startup_time = -1000.0;
    state.needs_init = 1;
}

void reset_motion_state(MotionState &state) {
    // The start of the run and the seeds survive a restart: a rewind replays from the
    // first evaluated time, and the seeds are set again at the next initialisation.
    const double startup_time = state.startup_time;
    const double seed_a = state.noise_seed_a;
    const double seed_b = state.noise_seed_b;
    const double start_time = state.start_time;
    const int start_time_set = state.start_time_set;

    state = MotionState{};
    state.last_time = -1e9;
    state.startup_time = startup_time;
    state.noise_seed_a = seed_a;
    state.noise_seed_b = seed_b;
    state.start_time = start_time;
    state.start_time_set = start_time_set;
    state.needs_init = 1;
    state.guard_start = -1e9;
}

namespace {

/// Calls f on every real of the state outside the trail ring.
template <class F>
void for_each_value(const MotionState &s, F f) {
    const auto each3 = [&f](auto &v) {
        f(v[0]);
        f(v[1]);
        f(v[2]);
    };
    f(s.last_time);
    each3(s.velocity);
    f(s.speed);
    f(s.prev_speed);
    each3(s.prev_velocity);
    f(s.turn_rate);
    f(s.turn_tilt);
    each3(s.prev_position);
    each3(s.prev_rotation);
    each3(s.prev_pos_offset);
    each3(s.prev_rot_offset);
    each3(s.ang_velocity);
    each3(s.prev_ang_velocity);
    each3(s.spring_pos);
    each3(s.spring_pos_vel);
    each3(s.spring_rot);
    each3(s.spring_rot_vel);
    each3(s.prev_world_position);
    f(s.breath_phase);
    f(s.heart_phase);
    f(s.fatigue_time);
    f(s.lean);
    f(s.startup_time);
    f(s.noise_seed_a);
    f(s.noise_seed_b);
    f(s.start_time);
    f(s.guard_start);
}

} // namespace

bool state_values_are_finite(const MotionState &s) {
    // One test per value, independent of each other (no chain of additions), or-ed.
    bool bad = false;
    for_each_value(s, [&bad](double v) { bad |= !is_finite_value(v); });
    return !bad;
}

bool trail_point_is_finite(const TrailPoint &p) {
    return is_finite_value(p.x) & is_finite_value(p.y) & is_finite_value(p.z) &
           is_finite_value(p.time);
}

bool state_is_finite(const MotionState &s) {
    if (!state_values_are_finite(s)) return false;
    const int count =
        s.trail_count < 0 ? 0 : (s.trail_count > kTrailSize ? kTrailSize : s.trail_count);
    for (int i = 0; i < count; ++i)
        if (!trail_point_is_finite(s.trail[i])) return false;
    return true;
}

void clear_spring_state(MotionState &state) {
    for (int i = 0; i < 3; ++i) {
        state.spring_pos[i] = 0.0;
        state.spring_pos_vel[i] = 0.0;
        state.spring_rot[i] = 0.0;
        state.spring_rot_vel[i] = 0.0;
    }
}

void measure_step(MotionState &state, const double wpos[3], const double rot[3], double dt) {
    for (int i = 0; i < 3; ++i) {
        state.velocity[i] = (wpos[i] - state.prev_world_position[i]) / dt;
        state.ang_velocity[i] = (rot[i] - state.prev_rotation[i]) / dt;
    }
    state.speed =
        std::sqrt(state.velocity[0] * state.velocity[0] + state.velocity[1] * state.velocity[1] +
                  state.velocity[2] * state.velocity[2]);
    state.turn_rate = state.ang_velocity[0];
}

void advance_step(MotionState &state, const double pos[3], const double rot[3],
                  const double wpos[3], double t) {
    copy3(state.prev_rotation, rot);
    copy3(state.prev_position, pos);
    copy3(state.prev_world_position, wpos);
    state.last_time = t;
    copy3(state.prev_velocity, state.velocity);
    copy3(state.prev_ang_velocity, state.ang_velocity);
    state.step_count += 1;
    state.prev_speed = state.speed;
}

} // namespace tavencam
