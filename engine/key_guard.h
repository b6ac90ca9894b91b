/// The key guard.
///
/// The step (pipeline.h) replays skipped frames through its own frame function.
/// `key_guard_factor` detects a jump of the keyed motion between two steps and fades the
/// procedural offsets back in; played and replayed frames both run it. Jumps during the
/// fade (a cut keyed over a few frames) belong to the first one. The step after the fade
/// is tested against the pace of the jump's later steps rather than the speed before it,
/// so a lasting change of pace is guarded once, and a cut on that step is still guarded.
#ifndef TAVENCAM_ENGINE_KEY_GUARD_H
#define TAVENCAM_ENGINE_KEY_GUARD_H

#include "engine/motion_state.h"

namespace tavencam {

/// Fade factor in 0..1 of the procedural offsets at t, given the keyed position and
/// rotation of this step, the step dt, the sampled key guard length kgf (frames) and the
/// scene's frame duration (seconds).
double key_guard_factor(MotionState &state, const double pos[3], const double rot[3], double t,
                        double dt, double kgf, double frame_time);

} // namespace tavencam

#endif
