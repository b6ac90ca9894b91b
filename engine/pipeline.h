/// The motion step: one evaluation of a motion instance at a time, on plain inputs.
///
/// The caller (the module shell, plugin/evaluate.h) reads the item's keyed motion, the
/// sampled settings and, with a target, the target and the parent frame at t, and hands
/// them to `evaluate_step`. The step keeps the runtime state on the scene's frame grid:
/// the state moves on only at whole frames n / fps, each played from the one before, so
/// that every whole frame is the frame played from the scene's origin, however it was
/// reached. A first evaluation, a jump forward or a rewind plays the frames in between
/// (from the origin when the state lies ahead), reading them back through a small table
/// of callbacks the caller implements (`ReplaySource`). An evaluation between whole frames
/// takes one step from the last whole frame at or before it, on a copy of the state that
/// is then discarded, so it gives the same motion for the same time in any order, and the
/// motion runs smoothly from one whole frame to the next. The state keeps the values of
/// the frame before its own as well, so samples on both sides of a frame replay nothing.
/// The step reads neither host services nor globals, and never allocates.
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
/// functions receive `context` back, write every member of their record, give the same
/// record for the same time each time (a replay may read a frame again) and must not
/// allocate.
struct ReplaySource {
    void *context;                                                ///< the caller's own data
    void (*keyed_at)(void *context, double t, KeyedMotion &out);  ///< the item at t seconds
    void (*sample_at)(void *context, double t, ParamSample &out); ///< the settings at t seconds
};

/// Most whole frames after the origin a run reaches. The origin is the scene's first frame
/// when that lies before 0 or more than half this limit after it, else frame 0, so every
/// frame of a scene of up to a million frames lies within reach. A time beyond the limit
/// is evaluated as the first frame of a run of its own, as is a time before the origin.
constexpr double kRunFrameLimit = 2000000.0;

/// Everything one evaluation reads besides the settings and the state.
struct StepInputs {
    double time;                ///< the evaluated time, seconds
    double frames_per_second;   ///< the scene's frame rate; 0 or less means 30
    int first_frame;            ///< the scene's first frame, from the host's scene information
    KeyedMotion keyed;          ///< the item at `time`
    ParamSample sample;         ///< the animatable settings at `time`
    const AimInputs *aim;       ///< the look-at target at `time`, null without one
    const ReplaySource *replay; ///< the item at skipped times; null: nothing is replayed
};

/// Evaluates the instance at `in.time` and returns its final motion. At a whole frame the
/// state is brought to the frame before it (starting the run at the origin's first frame
/// with a finite keyed motion, replaying skipped frames, restarting after a rewind) and
/// moves on to this frame; between frames the state is brought to the whole frame before
/// the time and left there. A non-finite time is not evaluated: the state is left alone
/// and the keyed motion comes back unchanged.
FinalMotion evaluate_step(const MotionSettings &settings, MotionState &state, const StepInputs &in);

} // namespace tavencam

#endif
