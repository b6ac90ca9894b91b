/// The motion handler's evaluate callback: the host's call turned into one engine step.
///
/// `evaluate_motion` reads what the engine's step needs from the host (the keyed motion
/// through the access record, the world position through the item service, the channels'
/// values at t, the frame rate, the scene's first frame, and with a target its world
/// position and the parent's axes), runs `evaluate_step` (engine/pipeline.h) and writes the final
/// motion back. Skipped frames are read through the same services at their own times. Nothing here
/// allocates.
#ifndef TAVENCAM_PLUGIN_EVALUATE_H
#define TAVENCAM_PLUGIN_EVALUATE_H

#include "engine/pipeline.h"
#include "plugin/instance.h"

namespace tavencam {

/// The scene's frames per second from "LW Scene Info 11"; 0 without it.
double scene_frames_per_second();

/// The scene's first frame from "LW Scene Info 11"; 0 without it.
int scene_first_frame();

/// Seconds per frame of the scene, 1/30 without scene info or a positive frame rate.
double frame_time();

/// Reads the look-at target of `inst` at time t (seconds): its world position and the
/// axes of the item's parent. False, with `aim` untouched, without a target or without
/// the item service.
bool read_aim_inputs(const MotionInstance &inst, double t, AimInputs &aim);

/// The table through which the step reads `inst`'s item and settings at skipped times:
/// the item service and the instance's channels. Needs "LW Item Info 8".
ReplaySource replay_source(MotionInstance &inst);

/// The motion handler's evaluate callback.
void evaluate_motion(LWInstance inst, const LWItemMotionAccess *access);

} // namespace tavencam

#endif
