/// The motion step: one evaluation of a motion instance at a time, on plain inputs.
///
/// The caller (the module shell, plugin/evaluate.h) reads the item's keyed motion, the
/// sampled settings and, with a target, the target and the parent frame at t, and hands
/// them to `evaluate_step`. The step keeps the runtime state across evaluations
/// (initialise, rewind, replay over forward jumps), lets the layers and springs add
/// offsets, shapes them by rig profile, key guard, influence, limits and master mix,
/// records the trail and returns the final motion. Skipped frames are read back through a
/// small table of callbacks the caller implements (`ReplaySource`). The step reads neither
/// host services nor globals, and never allocates.
#ifndef TAVENCAM_ENGINE_PIPELINE_H
#define TAVENCAM_ENGINE_PIPELINE_H

#include "engine/look_at.h"
#include "engine/motion_state.h"
#include "engine/settings.h"

namespace tavencam {

/// Scale factors of one rig type.
struct RigProfile {
    double rot_scale;    ///< factor of the rotation offsets
    double pos_xz_scale; ///< factor of the X and Z position offsets
    double pos_y_scale;  ///< factor of the Y position offset
    double micro_factor; ///< the rig's micro jitter relative to the hand's (1 = same)
    double bank_factor;  ///< the rig's turn tilt relative to the hand's (1 = same)
};

/// Profiles of rig types 0..3; types outside 1..3 apply none.
extern const RigProfile kRigProfiles[kRigTypeCount];

/// Seconds per frame at `frames_per_second`: 1 / fps for a positive rate, else 1/30.
double frame_duration(double frames_per_second);

/// Scales the offsets by the rig profile of rig types 1..3; other types leave them.
void apply_rig_type(double pos[3], double rot[3], int rig_type);

/// The item at one time, as the caller reads it from the scene.
struct KeyedMotion {
    double pos[3];  ///< keyed position in parent space, scene units
    double rot[3];  ///< keyed rotation H, P, B, radians
    double wpos[3]; ///< world position, scene units
};

/// The final motion of one evaluation, to be written back to the item.
struct FinalMotion {
    double pos[3]; ///< position in parent space, scene units
    double rot[3]; ///< rotation H, P, B, radians (the aiming rotation plus offsets with a target)
};

/// How the step reads the item at a skipped time. Implemented by the caller; both
/// functions receive `context` back, write every member of their record and must not
/// allocate.
struct ReplaySource {
    void *context;                                                ///< the caller's own data
    void (*keyed_at)(void *context, double t, KeyedMotion &out);  ///< the item at t seconds
    void (*sample_at)(void *context, double t, ParamSample &out); ///< the settings at t seconds
};

/// Everything one evaluation reads besides the settings and the state.
struct StepInputs {
    double time;                ///< the evaluated time, seconds
    double frames_per_second;   ///< the scene's frame rate; 0 or less means 30
    KeyedMotion keyed;          ///< the item at `time`
    ParamSample sample;         ///< the animatable settings at `time`
    const AimInputs *aim;       ///< the look-at target at `time`, null without one
    const ReplaySource *replay; ///< the item at skipped times; null: nothing is replayed
};

/// Evaluates the instance at `in.time`: brings the state to that time (initialising,
/// restarting after a rewind, replaying skipped frames), runs one frame and returns its
/// final motion. A non-finite time is not evaluated: the state is left alone and the keyed
/// motion comes back unchanged.
FinalMotion evaluate_step(const MotionSettings &settings, MotionState &state, const StepInputs &in);

} // namespace tavencam

#endif
