/// Look-at target: aims the item's forward axis at another scene item.
///
/// The pipeline calls it when the instance has a target (chosen in the panel's popup or
/// found again by the name a scene stored, plugin/target.h); the aiming rotation replaces
/// the keyed rotation, and the offsets are added to it.
#ifndef TAVENCAM_ENGINE_LOOK_AT_H
#define TAVENCAM_ENGINE_LOOK_AT_H

#include "plugin/instance.h"

namespace tavencam {

/// Replaces rot (H, P, B, radians, parent space) by the rotation that points the item's
/// forward axis (+Z at heading 0) from its world position wpos (scene units, at time t
/// in seconds; the pipeline has read it already) at `target_item` at time t. Leaves rot
/// unchanged without the item service, without a target, or when item and target
/// coincide.
void aim_at_target(const MotionInstance &inst, const double wpos[3], double rot[3], double t);

} // namespace tavencam

#endif
