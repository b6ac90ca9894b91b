// One evaluation of a motion instance: keyed motion in, final motion out, state carried
// from one evaluation to the next. Everything lives on the stack; nothing allocates.
#include "engine/pipeline.h"

#include "engine/layers.h"
#include "engine/look_at.h"
#include "engine/motion_math.h"
#include "engine/noise.h"
#include "engine/spring.h"
#include "engine/time_jump.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"

#include <cmath>

namespace tavencam {

const RigProfile kRigProfiles[4] = {
    {1.0, 1.0, 1.0, 1.0, 1.0},     // Handheld
    {0.1, 0.3, 0.1, 3.0, 0.3},     // Shoulder Rig
    {0.02, 0.05, 0.02, 5.0, 0.01}, // Gimbal
    {0.15, 0.2, 0.1, 0.2, 0.2},    // Steadicam
};

namespace {

/// The rig profile that shapes the offsets, or null for types that apply none.
const RigProfile *rig_profile(int rig_type) {
    return (rig_type >= 1 && rig_type <= 3) ? &kRigProfiles[rig_type] : nullptr;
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

// The axis switches and the sampled influences, X Y Z then H P B.
constexpr int MotionInstance::*kAxisSwitch[6] = {
    &MotionInstance::enable_pos_x, &MotionInstance::enable_pos_y, &MotionInstance::enable_pos_z,
    &MotionInstance::enable_rot_h, &MotionInstance::enable_rot_p, &MotionInstance::enable_rot_b,
};
constexpr double ParamSample::*kAxisInfluence[6] = {
    &ParamSample::infl_pos_x, &ParamSample::infl_pos_y, &ParamSample::infl_pos_z,
    &ParamSample::infl_rot_h, &ParamSample::infl_rot_p, &ParamSample::infl_rot_b,
};

/// Starts the state at time t, and replays it from the instance's first evaluated time
/// when t lies after it, so that a restart looks the same as playing up to t.
void initialise_state(MotionInstance &inst, double t, const double pos[3], const double rot[3],
                      const double wpos[3], double ft) {
    MotionState &s = inst.state;
    s.startup_time = t;
    s.noise_seed_a = static_cast<double>(inst.shake_seed) * 7.13 + 42.0;
    s.noise_seed_b = static_cast<double>(inst.shake_seed) * 3.37 + 137.0;
    if (s.start_time_set == 0) {
        s.start_time = t;
        s.start_time_set = 1;
    }
    copy3(s.prev_world_position, wpos);
    copy3(s.prev_position, pos);
    copy3(s.prev_rotation, rot);
    s.needs_init = 0;
    s.step_count = 1;
    s.last_time = t;

    if (t > s.start_time + 1e-6) {
        if (LWItemInfo *items = host_globals.item_info) {
            items->param(inst.item_id, LWIP_W_POSITION, s.start_time, s.prev_world_position);
            items->param(inst.item_id, LWIP_POSITION, s.start_time, s.prev_position);
            items->param(inst.item_id, LWIP_ROTATION, s.start_time, s.prev_rotation);
        }
        s.last_time = s.start_time;
        catch_up(inst, s.start_time, t, ft);
    }
}

/// Runs the layers and the spring stage in their order, each behind its switch.
void add_layers(MotionInstance &inst, MotionOffsets &off, double t, double L, double dt,
                ParamSample &sample) {
    MotionState &s = inst.state;
    if (inst.gait_enable) gait_layer(off.pos, off.rot, t, L, sample, inst);
    if (inst.shake_enable) shake_layer(off.rot, t, L, sample, inst);
    if (inst.wobble_enable) wobble_layer(off.rot, t, L, sample, inst);
    if (inst.micro_enable) micro_layer(off.rot, t, L, sample, inst);
    if (inst.breathing_enable) breathing_layer(off.pos, off.rot, L, dt, sample, s);
    if (inst.heartbeat_enable) heartbeat_layer(off.rot, L, dt, sample, s);
    if (inst.fatigue_enable) fatigue_layer(off.rot, t, dt, sample, s);

    if (s.step_count >= 2) {
        if (!inst.phys_pos_enable) sample.phys_pos_weight = 0.0;
        if (!inst.phys_rot_enable) sample.phys_rot_weight = 0.0;
        spring_stage(inst, off.pos, off.rot, dt, sample, s);
    }

    if (inst.banking_enable) banking_layer(off.rot, dt, sample, s);
    if (inst.wind_enable) wind_layer(off.rot, t, sample, s);
    if (inst.terrain_enable) terrain_layer(off.pos, t, L, sample, s);
    if (inst.anticipation_enable) anticipation_layer(off.pos, s.speed, dt, sample, s);
    if (inst.startup_enable) startup_layer(off.rot, t, sample, s);
}

/// Rig profile, with the rig's own micro jitter and turn tilt on top of the scaling.
void shape_by_rig(const MotionInstance &inst, MotionOffsets &off, double t,
                  const ParamSample &sample) {
    apply_rig_type(off.pos, off.rot, inst.rig_type);
    const RigProfile *rig = rig_profile(inst.rig_type);
    if (rig == nullptr) return;
    const MotionState &s = inst.state;

    if (inst.micro_enable) {
        const double k = (rig->micro_factor - 1.0) * sample.micro_amount;
        if (std::fabs(k) > 1e-6) {
            const double ph = sample.micro_freq * t;
            off.rot[0] += seeded_noise(ph, s.noise_seed_b + 0.0) * k * 0.3 * DEG;
            off.rot[1] += seeded_noise(ph * 1.17, s.noise_seed_b + 100.0) * k * 0.2 * DEG;
        }
    }
    const double tilt = rig->bank_factor - rig->rot_scale;
    if (inst.banking_enable && sample.banking_amount > 0.01 && std::fabs(tilt) > 0.01)
        off.rot[2] += sample.banking_amount * s.turn_tilt * tilt * 3.0 * DEG;
}

} // namespace

double frame_time() {
    const LWSceneInfo *scene = host_globals.scene_info;
    if (scene != nullptr && scene->framesPerSecond > 0.0) return 1.0 / scene->framesPerSecond;
    return 0.03333333333333333;
}

void apply_rig_type(double pos[3], double rot[3], int rig_type) {
    const RigProfile *rig = rig_profile(rig_type);
    if (rig == nullptr) return;
    for (int i = 0; i < 3; ++i) rot[i] *= rig->rot_scale;
    pos[0] *= rig->pos_xz_scale;
    pos[1] *= rig->pos_y_scale;
    pos[2] *= rig->pos_xz_scale;
}

void evaluate_motion(LWInstance instance, const LWItemMotionAccess *access) {
    auto *inst = static_cast<MotionInstance *>(instance);
    if (inst == nullptr || access == nullptr) return;
    resolve_loaded_target(*inst); // a target name read from the scene finds its item
    MotionState &s = inst->state;

    const double t = access->time;
    // A time that is not a number or not finite names no frame: taking a step to it would
    // turn last_time and every measurement into NaN for good. It is not evaluated at all.
    if (!std::isfinite(t)) return;
    const double ft = frame_time();

    // The keyed motion at t; the world position through the item service when present.
    double pos[3], rot[3], wpos[3];
    access->getParam(LWIP_POSITION, t, pos);
    access->getParam(LWIP_ROTATION, t, rot);
    if (LWItemInfo *items = host_globals.item_info)
        items->param(inst->item_id, LWIP_W_POSITION, t, wpos);
    else
        copy3(wpos, pos);

    if (s.needs_init == 0 && t < s.last_time - 0.001) reset_motion_state(s);
    if (s.needs_init != 0) initialise_state(*inst, t, pos, rot, wpos, ft);
    if (t - s.last_time > 1.5 * ft && s.step_count > 0) catch_up(*inst, s.last_time, t, ft);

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

    ensure_param_channels(*inst);
    ParamSample sample{};
    sample_param_channels(*inst, t, sample);

    const double factor = key_guard_factor(*inst, pos, rot, t, dt, sample.key_guard_frames, ft);
    const double L = locomotion(s.speed, sample.speed_walk, sample.speed_run);

    // The rotation written back: the aiming rotation with a target, else the keyed one.
    double out_rot[3];
    copy3(out_rot, rot);
    if (inst->target_index > 0 && inst->target_item != nullptr)
        aim_at_target(*inst, wpos, out_rot, t);

    MotionOffsets off{};
    add_layers(*inst, off, t, L, dt, sample);
    shape_by_rig(*inst, off, t, sample);

    for (double &v : off.pos) v *= factor;
    for (double &v : off.rot) v *= factor;

    double *axis[6] = {&off.pos[0], &off.pos[1], &off.pos[2],
                       &off.rot[0], &off.rot[1], &off.rot[2]};
    for (int i = 0; i < 6; ++i)
        *axis[i] = inst->*kAxisSwitch[i] ? *axis[i] * sample.*kAxisInfluence[i] : 0.0;

    // The rate limits hold each offset within reach of the one recorded at the last step.
    // Evaluating a time again (dt 0) after a recorded step allows no change at all, so the
    // repeated evaluation writes what the first one wrote.
    const bool recorded = s.step_count >= 2;
    if (inst->limit_speed > 0.0 && (real_step || recorded))
        limit_rate(off.pos, s.prev_pos_offset, real_step ? inst->limit_speed * dt : 0.0);
    if (inst->limit_ang_rate > 0.0 && (real_step || recorded))
        limit_rate(off.rot, s.prev_rot_offset, real_step ? inst->limit_ang_rate * DEG * dt : 0.0);
    if (inst->limit_angle > 0.0) limit_angle(off.rot, inst->limit_angle * DEG);

    // The limits compare unmixed offsets, so the offsets are recorded before the mix.
    double limited_pos[3], limited_rot[3];
    copy3(limited_pos, off.pos);
    copy3(limited_rot, off.rot);

    const double mix = inst->global_enable ? sample.master_mix : 0.0;
    for (double &v : off.pos) v *= mix;
    for (double &v : off.rot) v *= mix;

    double final_pos[3], final_rot[3];
    for (int i = 0; i < 3; ++i) {
        final_pos[i] = pos[i] + off.pos[i];
        final_rot[i] = out_rot[i] + off.rot[i];
    }
    access->setParam(LWIP_POSITION, final_pos);
    access->setParam(LWIP_ROTATION, final_rot);

    if (!real_step) return;

    if (inst->trail_show) {
        s.trail[s.trail_head] = TrailPoint{final_pos[0], final_pos[1], final_pos[2], t};
        s.trail_head = (s.trail_head + 1) % kTrailSize;
        if (s.trail_count < kTrailSize) ++s.trail_count;
    }

    advance_step(s, pos, rot, wpos, t);
    copy3(s.prev_pos_offset, limited_pos);
    copy3(s.prev_rot_offset, limited_rot);
}

} // namespace tavencam
