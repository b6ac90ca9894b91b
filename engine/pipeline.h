/// The evaluation pipeline: one evaluation of a motion instance at a time.
///
/// Reads the item's keyed motion, keeps the runtime state across evaluations (initialise,
/// rewind, catch up over forward jumps), samples the animatable settings, lets the layers
/// and springs add offsets, shapes them by rig profile, key guard, influence, limits and
/// master mix, writes the final motion back and records the trail. Never allocates.
#ifndef TAVENCAM_ENGINE_PIPELINE_H
#define TAVENCAM_ENGINE_PIPELINE_H

#include "plugin/instance.h"

namespace tavencam {

/// Scale factors of one rig type.
struct RigProfile {
    double rot_scale;
    double pos_xz_scale;
    double pos_y_scale;
    double micro_factor;
    double bank_factor;
};

/// Profiles of rig types 0..3; types outside 1..3 apply none.
extern const RigProfile kRigProfiles[4];

/// Seconds per frame of the scene, 1/30 without scene info or a positive frame rate.
double frame_time();

/// Scales the offsets by the rig profile of rig types 1..3; other types leave them.
void apply_rig_type(double pos[3], double rot[3], int rig_type);

/// The motion handler's evaluate callback.
void evaluate_motion(LWInstance inst, const LWItemMotionAccess *access);

} // namespace tavencam

#endif
