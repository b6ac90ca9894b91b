// The key guard: the fade of the procedural offsets after a jump of the keyed motion.
#include "engine/key_guard.h"

#include <cmath>

#include "engine/motion_math.h"

namespace tavencam {
namespace {

/// The largest absolute componentwise difference, at least 0.
double max_abs_difference(const double a[3], const double b[3]) {
    double m = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (d > m) m = d;
    }
    return m;
}

} // namespace

double key_guard_factor(MotionState &S, const double pos[3], const double rot[3], double t,
                        double dt, double kgf, double frame_time) {
    if (S.needs_init != 0 || kgf < 0.5) return 1.0;
    // The fade lasts kgf frames, however long this step is, so that evaluating the same
    // time again returns the same factor and leaves the fade running.
    double window = frame_time * kgf;
    if (!(window > 0.01)) window = 0.01;
    const bool real_step = dt > 1e-9;
    const bool fading = S.guard_active != 0 && t - S.guard_start < window;
    // A jump's steps are mended: their measurements are the ones from before the jump.
    // A lasting change of pace (a walk breaking into a run) reads as a jump against them
    // on every step of the fade. The first step after the fade that follows a mended step
    // (the release step) is therefore tested against the pace the jump's later steps
    // moved at, not against the mended speed: the new pace passes and is taken up, a cut
    // on that step is still a jump.
    const bool release = S.guard_mended != 0 && !fading && S.guard_pace >= 0.0;
    const double pace = release ? S.guard_pace : S.prev_speed;

    const double dpos = max_abs_difference(pos, S.prev_position);
    const double drot = max_abs_difference(rot, S.prev_rotation);
    // The allowance for honest motion comes from the speed of the step before: this
    // step's speed already contains the jump. Without a previous speed (the first step
    // after an initialisation) only the rotation is tested.
    const double threshold = (pace + 0.1) * dt * 3.0;
    const bool pos_jump = S.step_count >= 2 && dpos > threshold && dpos > 0.05;
    const bool jump = pos_jump || drot > 0.15;
    if (jump) {
        // A jump during the fade belongs to the same jump (a cut keyed over a few
        // frames): it is mended too, but the fade keeps running from the first one.
        if (!fading) {
            S.guard_start = t;
            S.guard_active = 1;
        }
        clear_spring_state(S);
        // The jump is not motion: the measurements of this step keep the previous step's
        // values, so that the springs, the turn tilt and the lean restart from rest.
        if (real_step) {
            // The pace of the mended steps after the first (which holds the jump itself).
            if (S.guard_mended == 0)
                S.guard_pace = -1.0;
            else if (S.guard_pace < 0.0 || S.speed < S.guard_pace)
                S.guard_pace = S.speed;
            copy3(S.velocity, S.prev_velocity);
            S.speed = S.prev_speed;
            copy3(S.ang_velocity, S.prev_ang_velocity);
            S.turn_rate = S.prev_ang_velocity[0];
            S.guard_mended = 1;
        }
    } else if (real_step) {
        if (S.guard_mended != 0) {
            // The first step of motion after a jump: its measurements become the previous
            // step's too, so that the springs and the lean take up the pace after the jump
            // from rest instead of being kicked by the difference to the mended values.
            copy3(S.prev_velocity, S.velocity);
            S.prev_speed = S.speed;
            copy3(S.prev_ang_velocity, S.ang_velocity);
        }
        S.guard_mended = 0;
        S.guard_pace = -1.0;
    }

    if (S.guard_active != 0) {
        const double e = t - S.guard_start;
        if (e >= window) {
            S.guard_active = 0;
            return 1.0;
        }
        const double x = clamp_nan_low(e / window, 0.0, 1.0);
        return x * x;
    }
    return 1.0;
}

} // namespace tavencam
