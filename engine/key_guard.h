/// The key guard, and the limit of replayed frames.
///
/// The step (pipeline.h) replays skipped frames through its own frame function, at most
/// `kCatchUpLimit` of them per evaluation. `key_guard_factor` detects a jump of the keyed
/// motion between two steps and fades the procedural offsets back in; played and
/// replayed frames both run it. Jumps during the fade (a cut keyed over a few frames)
/// belong to the first one; the step after the fade takes the keyed motion as it is, so
/// a lasting change of pace is guarded once.
#ifndef TAVENCAM_ENGINE_KEY_GUARD_H
#define TAVENCAM_ENGINE_KEY_GUARD_H

#include "engine/motion_state.h"

namespace tavencam {

/// Most frames one evaluation replays.
constexpr int kCatchUpLimit = 4000;

/// Fade factor in 0..1 of the procedural offsets at t, given the keyed position and
/// rotation of this step, the step dt, the sampled key guard length kgf (frames) and the
/// scene's frame duration (seconds).
double key_guard_factor(MotionState &state, const double pos[3], const double rot[3], double t,
                        double dt, double kgf, double frame_time);

} // namespace tavencam

#endif
