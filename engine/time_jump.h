/// Time jumps and the key guard.
///
/// `catch_up` replays the stateful stages frame by frame over skipped time, so that a
/// frame looks the same however it was reached. `key_guard_factor` detects a jump of the
/// keyed motion and fades the procedural offsets back in.
#ifndef TAVENCAM_ENGINE_TIME_JUMP_H
#define TAVENCAM_ENGINE_TIME_JUMP_H

#include "engine/motion_state.h"
#include "engine/pipeline.h"
#include "engine/settings.h"

namespace tavencam {

/// Most frames one catch-up replays.
constexpr int kCatchUpLimit = 4000;

/// Advances the state from `from` towards `to` (seconds) in steps of dt, reading the item
/// and the settings at each step through `source`; produces no output.
void catch_up(const MotionSettings &settings, MotionState &state, const ReplaySource &source,
              double from, double to, double dt);

/// Fade factor in 0..1 of the procedural offsets at t, given the keyed position and
/// rotation of this step, the step dt, the sampled key guard length kgf (frames) and the
/// scene's frame duration (seconds).
double key_guard_factor(MotionState &state, const double pos[3], const double rot[3], double t,
                        double dt, double kgf, double frame_time);

} // namespace tavencam

#endif
