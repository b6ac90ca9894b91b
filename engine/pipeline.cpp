// One evaluation of a motion instance on plain inputs: the state brought to the evaluated
// time, then one frame through every stage. Everything lives on the stack; nothing
// allocates, nothing reads the host.
#include "engine/pipeline.h"

#include "engine/layers.h"
#include "engine/look_at.h"
#include "engine/motion_math.h"
#include "engine/noise.h"
#include "engine/spring.h"
#include "engine/key_guard.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace tavencam {

const RigProfile kRigProfiles[kRigTypeCount] = {
    {1.0, 1.0, 1.0, 1.0, 1.0},     // Handheld
    {0.1, 0.3, 0.1, 3.0, 0.3},     // Shoulder Rig
    {0.02, 0.05, 0.02, 5.0, 0.01}, // Gimbal
    {0.15, 0.2, 0.1, 0.2, 0.2},    // Steadicam
};

namespace {

/// The frame rate taken when the scene gives none (or one that is not positive).
constexpr double kDefaultFramesPerSecond = 30.0;

/// The rig profile that shapes the offsets, or null for types that apply none.
const RigProfile *rig_profile(int rig_type) {
    return (rig_type >= 1 && rig_type < kRigTypeCount) ? &kRigProfiles[rig_type] : nullptr;
}

/// Keeps each offset within m of the offset recorded at the last step.
void limit_rate(double offset[3], const double recorded[3], double m) {
    for (int i = 0; i < 3; ++i) {
        const double d = offset[i] - recorded[i];
        if (std::fabs(d) > m) offset[i] = d > 0.0 ? recorded[i] + m : recorded[i] - m;
    }
}

/// Keeps each offset within [-a, a]; a NaN offset becomes -a.
void limit_angle(double offset[3], double a) {
    for (int i = 0; i < 3; ++i) offset[i] = clamp_nan_low(offset[i], -a, a);
}

/// The offset of one axis behind its switch, scaled by its sampled influence.
inline double axis_offset(int enabled, double offset, double influence) {
    return enabled != 0 ? offset * influence : 0.0;
}

/// Runs the layers and the spring stage in their order, each behind its switch. Without
/// `stateless`, the layers that keep no state are left out: a replayed frame whose
/// offsets nobody reads needs only the stages that move the state on.
void add_layers(const MotionSettings &settings, MotionState &s, MotionOffsets &off, double t,
                double L, double dt, const ParamSample &sample, bool stateless) {
    if (stateless) {
        if (settings.gait_enable) gait_layer(off.pos, off.rot, t, L, sample, settings);
        if (settings.shake_enable) shake_layer(off.rot, t, L, sample, settings);
        if (settings.wobble_enable) wobble_layer(off.rot, t, L, sample, settings);
        if (settings.micro_enable) micro_layer(off.rot, t, L, sample, settings, s);
    }
    if (settings.breathing_enable) breathing_layer(off.pos, off.rot, L, dt, sample, s);
    if (settings.heartbeat_enable) heartbeat_layer(off.rot, L, dt, sample, s);
    if (settings.fatigue_enable) fatigue_layer(off.rot, t, dt, sample, s);

    if (s.step_count >= 2) {
        // A switched-off spring runs with weight 0. The sample is copied only then, so that
        // the common case reads the caller's sample as it is.
        if (settings.phys_pos_enable && settings.phys_rot_enable) {
            spring_stage(settings, off.pos, off.rot, dt, sample, s);
        } else {
            ParamSample forced = sample;
            if (!settings.phys_pos_enable) forced.phys_pos_weight = 0.0;
            if (!settings.phys_rot_enable) forced.phys_rot_weight = 0.0;
            spring_stage(settings, off.pos, off.rot, dt, forced, s);
        }
    }

    if (settings.banking_enable) banking_layer(off.rot, dt, sample, s);
    if (stateless && settings.wind_enable) wind_layer(off.rot, t, sample, s);
    if (stateless && settings.terrain_enable) terrain_layer(off.pos, t, L, sample, s);
    if (settings.anticipation_enable) anticipation_layer(off.pos, s.speed, dt, sample, s);
    if (stateless && settings.startup_enable) startup_layer(off.rot, t, sample, s);
}

/// Rig profile, with the rig's own micro jitter and turn tilt on top of the scaling.
void shape_by_rig(const MotionSettings &settings, const MotionState &s, MotionOffsets &off,
                  double t, const ParamSample &sample) {
    apply_rig_type(off.pos, off.rot, settings.rig_type);
    const RigProfile *rig = rig_profile(settings.rig_type);
    if (rig == nullptr) return;

    if (settings.micro_enable) {
        const double k = (rig->micro_factor - 1.0) * sample.micro_amount;
        if (std::fabs(k) > 1e-6) {
            const double ph = sample.micro_freq * t;
            off.rot[0] += seeded_noise(ph, s.noise_seed_b + 0.0) * k * 0.3 * DEG;
            off.rot[1] += seeded_noise(ph * 1.17, s.noise_seed_b + 100.0) * k * 0.2 * DEG;
        }
    }
    const double tilt = rig->bank_factor - rig->rot_scale;
    if (settings.banking_enable && sample.banking_amount > 0.01 && std::fabs(tilt) > 0.01)
        off.rot[2] += sample.banking_amount * s.turn_tilt * tilt * 3.0 * DEG;
}

/// One frame at time t, played or replayed: measurements, key guard, layers, springs, rig,
/// influence, limits and mix, then the trail and the state's advance when the frame is a
/// real step. This is the one place that orders the stages. `offsets` false skips the
/// work whose only product is the frame's offsets (the stateless layers and the shaping);
/// the replay passes false when neither a rate limit nor the trail will read them, and
/// the returned motion is then the keyed one.
inline FinalMotion run_frame(const MotionSettings &settings, MotionState &s,
                             const KeyedMotion &keyed, const ParamSample &sample, double t,
                             double ft, const AimInputs *aim, bool offsets) {
    const double *pos = keyed.pos, *rot = keyed.rot, *wpos = keyed.wpos;

    // A real step moves the state on; dt 0 means the same time evaluated again.
    double dt;
    if (t > s.last_time + 1e-6) {
        dt = t - s.last_time;
        if (dt > 2.0 * ft) dt = ft;
    } else if (t >= s.last_time - 0.001) {
        dt = 0.0;
    } else {
        dt = ft;
    }
    const bool real_step = dt > 1e-9;

    if (real_step) measure_step(s, wpos, rot, dt);

    const double factor = key_guard_factor(s, pos, rot, t, dt, sample.key_guard_frames, ft);
    const double L = locomotion(s.speed, sample.speed_walk, sample.speed_run);

    // The rotation written back: the aiming rotation with a target, else the keyed one.
    double out_rot[3];
    copy3(out_rot, rot);
    if (aim != nullptr) aim_at_target(*aim, wpos, out_rot);

    MotionOffsets off{};
    add_layers(settings, s, off, t, L, dt, sample, offsets);
    if (!offsets) {
        FinalMotion out;
        copy3(out.pos, pos);
        copy3(out.rot, rot);
        if (real_step) advance_step(s, pos, rot, wpos, t);
        return out;
    }
    shape_by_rig(settings, s, off, t, sample);

    for (double &v : off.pos) v *= factor;
    for (double &v : off.rot) v *= factor;

    // Each axis by name: a table of member pointers costs loads the compiler cannot fold.
    off.pos[0] = axis_offset(settings.enable_pos_x, off.pos[0], sample.infl_pos_x);
    off.pos[1] = axis_offset(settings.enable_pos_y, off.pos[1], sample.infl_pos_y);
    off.pos[2] = axis_offset(settings.enable_pos_z, off.pos[2], sample.infl_pos_z);
    off.rot[0] = axis_offset(settings.enable_rot_h, off.rot[0], sample.infl_rot_h);
    off.rot[1] = axis_offset(settings.enable_rot_p, off.rot[1], sample.infl_rot_p);
    off.rot[2] = axis_offset(settings.enable_rot_b, off.rot[2], sample.infl_rot_b);

    // The rate limits hold each offset within reach of the one recorded at the last step.
    // Evaluating a time again (dt 0) after a recorded step allows no change at all, so the
    // repeated evaluation writes what the first one wrote.
    const bool recorded = s.step_count >= 2;
    if (settings.limit_speed > 0.0 && (real_step || recorded))
        limit_rate(off.pos, s.prev_pos_offset, real_step ? settings.limit_speed * dt : 0.0);
    if (settings.limit_ang_rate > 0.0 && (real_step || recorded))
        limit_rate(off.rot, s.prev_rot_offset,
                   real_step ? settings.limit_ang_rate * DEG * dt : 0.0);
    if (settings.limit_angle > 0.0) limit_angle(off.rot, settings.limit_angle * DEG);

    // The limits compare unmixed offsets, so the offsets are recorded before the mix.
    double limited_pos[3], limited_rot[3];
    copy3(limited_pos, off.pos);
    copy3(limited_rot, off.rot);

    const double mix = settings.global_enable ? sample.master_mix : 0.0;
    for (double &v : off.pos) v *= mix;
    for (double &v : off.rot) v *= mix;

    FinalMotion out;
    for (int i = 0; i < 3; ++i) {
        out.pos[i] = pos[i] + off.pos[i];
        out.rot[i] = out_rot[i] + off.rot[i];
    }

    if (!real_step) return out;

    if (settings.trail_show) {
        s.trail[s.trail_head] = TrailPoint{out.pos[0], out.pos[1], out.pos[2], t};
        s.trail_head = (s.trail_head + 1) % kTrailSize;
        if (s.trail_count < kTrailSize) ++s.trail_count;
    }

    advance_step(s, pos, rot, wpos, t);
    copy3(s.prev_pos_offset, limited_pos);
    copy3(s.prev_rot_offset, limited_rot);
    return out;
}

/// The state before its trail ring, kept while a frame runs. Copied in 16-byte pieces:
/// a copy of this size as one block compiles to a string instruction that costs more than
/// the rest of the frame's guard.
constexpr std::size_t kStateValueBytes = offsetof(MotionState, trail);
struct StateValues {
    unsigned char bytes[kStateValueBytes];
};
static_assert(kStateValueBytes % 16 == 0);

inline StateValues save_values(const MotionState &s) {
    StateValues v;
    const auto *from = reinterpret_cast<const unsigned char *>(&s);
#pragma GCC unroll 64
    for (std::size_t i = 0; i < kStateValueBytes; i += 16) std::memcpy(v.bytes + i, from + i, 16);
    return v;
}

inline void restore_values(MotionState &s, const StateValues &v) {
    std::memcpy(&s, v.bytes, kStateValueBytes);
}

/// run_frame that keeps the state finite. A non-finite input (a NaN key, an infinite
/// envelope value) may spoil this frame's output, but it must not stay in the state and
/// spoil every frame after it: when the frame leaves any non-finite value in the state,
/// the state goes back to what the frame before left, trail ring included.
FinalMotion finite_frame(const MotionSettings &settings, MotionState &s, const KeyedMotion &keyed,
                         const ParamSample &sample, double t, double ft, const AimInputs *aim,
                         bool offsets) {
    // Everything before the trail ring is copied; of the ring only the entry this frame
    // may overwrite, and its head and count.
    const StateValues saved = save_values(s);
    const int head = s.trail_head, count = s.trail_count;
    const TrailPoint entry = s.trail[head];

    const FinalMotion out = run_frame(settings, s, keyed, sample, t, ft, aim, offsets);
    const bool trail_ok = s.trail_head == head || trail_point_is_finite(s.trail[head]);
    if (trail_ok && state_values_are_finite(s)) return out;
    restore_values(s, saved);
    s.trail_head = head;
    s.trail_count = count;
    s.trail[head] = entry;
    return out;
}

/// The frames of the scene's grid strictly between `from` and `to` (seconds), frame n at
/// n / fps as the host computes it, each played through run_frame with its output
/// discarded, at most kCatchUpLimit of them.
void replay_frames(const MotionSettings &settings, MotionState &s, const ReplaySource &source,
                   double from, double to, double fps, double ft) {
    // Far from time 0 a frame number has no exact double; such times name no frame grid.
    const double first_guess = std::floor(from * fps);
    if (!(std::fabs(first_guess) < 1e15) || !(to > from)) return;
    double n = first_guess;
    while (n / fps <= from) n += 1.0;
    while ((n - 1.0) / fps > from) n -= 1.0;
    // The offsets of a replayed frame matter only to the rate limits' reference and to
    // the trail; without either, the stateless work is skipped.
    const bool offsets =
        settings.limit_speed > 0.0 || settings.limit_ang_rate > 0.0 || settings.trail_show;
    // The source writes every member of both records at every frame.
    KeyedMotion item;
    ParamSample sample;
    for (int k = 0; k < kCatchUpLimit; ++k, n += 1.0) {
        const double f = n / fps;
        if (!(f < to)) break;
        source.keyed_at(source.context, f, item);
        source.sample_at(source.context, f, sample);
        finite_frame(settings, s, item, sample, f, ft, nullptr, offsets);
    }
}

/// Starts the state at the evaluated time. The origin of the run is time 0: a first
/// start after it replays from 0, so that every frame looks as if played from there; a
/// first start at or before 0 begins at its own time. A later restart (a rewind) keeps
/// the origin and replays from it. The warm-up counts from the origin too.
bool initialise_state(const MotionSettings &settings, MotionState &s, const StepInputs &in,
                      double fps, double ft) {
    const double t = in.time;
    // A start from a non-finite keyed motion would carry it into every later frame; the
    // state stays waiting for its start instead.
    const StateValues saved = save_values(s);

    if (s.start_time_set == 0) {
        s.start_time = t > 1e-6 ? 0.0 : t;
        s.start_time_set = 1;
    }
    s.startup_time = s.start_time;
    s.noise_seed_a = static_cast<double>(settings.shake_seed) * 7.13 + 42.0;
    s.noise_seed_b = static_cast<double>(settings.shake_seed) * 3.37 + 137.0;
    copy3(s.prev_world_position, in.keyed.wpos);
    copy3(s.prev_position, in.keyed.pos);
    copy3(s.prev_rotation, in.keyed.rot);
    s.needs_init = 0;
    s.step_count = 1;
    s.last_time = t;

    const bool from_origin = t > s.start_time + 1e-6;
    if (from_origin) {
        // Started at the origin, as an evaluation there would have started it. An origin
        // whose keyed motion is not finite is started from this frame's instead.
        if (in.replay != nullptr) {
            KeyedMotion start{};
            in.replay->keyed_at(in.replay->context, s.start_time, start);
            double z = 0.0;
            for (int i = 0; i < 3; ++i) z += (start.wpos[i] + start.pos[i] + start.rot[i]) * 0.0;
            if (z == 0.0) {
                copy3(s.prev_world_position, start.wpos);
                copy3(s.prev_position, start.pos);
                copy3(s.prev_rotation, start.rot);
            }
        }
        s.last_time = s.start_time;
    }
    if (!state_values_are_finite(s)) {
        restore_values(s, saved);
        return false;
    }
    if (from_origin && in.replay != nullptr)
        replay_frames(settings, s, *in.replay, s.start_time, t, fps, ft);
    return true;
}

} // namespace

double frame_duration(double frames_per_second) {
    return 1.0 / (frames_per_second > 0.0 ? frames_per_second : kDefaultFramesPerSecond);
}

void apply_rig_type(double pos[3], double rot[3], int rig_type) {
    const RigProfile *rig = rig_profile(rig_type);
    if (rig == nullptr) return;
    for (int i = 0; i < 3; ++i) rot[i] *= rig->rot_scale;
    pos[0] *= rig->pos_xz_scale;
    pos[1] *= rig->pos_y_scale;
    pos[2] *= rig->pos_xz_scale;
}

FinalMotion evaluate_step(const MotionSettings &settings, MotionState &s, const StepInputs &in) {
    const double t = in.time;
    FinalMotion keyed;
    copy3(keyed.pos, in.keyed.pos);
    copy3(keyed.rot, in.keyed.rot);
    // A time that is not a number or not finite names no frame: taking a step to it would
    // turn last_time and every measurement into NaN for good. It is not evaluated at all.
    if (!std::isfinite(t)) return keyed;
    const double fps = in.frames_per_second > 0.0 ? in.frames_per_second : kDefaultFramesPerSecond;
    const double ft = frame_duration(in.frames_per_second);

    if (s.needs_init == 0 && t < s.last_time - 0.001) reset_motion_state(s);
    if (s.needs_init != 0) {
        if (!initialise_state(settings, s, in, fps, ft)) return keyed;
    } else if (t - s.last_time > 1.5 * ft && in.replay != nullptr) {
        replay_frames(settings, s, *in.replay, s.last_time, t, fps, ft);
    }

    return finite_frame(settings, s, in.keyed, in.sample, t, ft, in.aim, true);
}

} // namespace tavencam
