/// Time jumps and the key guard.
///
/// `catch_up` replays the stateful stages frame by frame over skipped time, so that a
/// frame looks the same however it was reached. `key_guard_factor` detects a jump of the
/// keyed motion and fades the procedural offsets back in.
#ifndef TAVENCAM_ENGINE_TIME_JUMP_H
#define TAVENCAM_ENGINE_TIME_JUMP_H

#include "plugin/instance.h"

namespace tavencam {

/// Most frames one catch-up replays.
constexpr int kCatchUpLimit = 4000;

/// Advances the state from `from` towards `to` (seconds) in steps of dt, reading the item
/// through the item service; writes nothing to the host.
void catch_up(MotionInstance &inst, double from, double to, double dt);

/// Fade factor in 0..1 of the procedural offsets at t, given the keyed position and
/// rotation of this step, the step dt, the sampled key guard length kgf (frames) and the
/// scene's frame duration (seconds).
double key_guard_factor(MotionInstance &inst, const double pos[3], const double rot[3], double t,
                        double dt, double kgf, double frame_time);

} // namespace tavencam

#endif
