/// Look-at target: aims the item's forward axis at another scene item.
///
/// The step calls it when the caller hands it a target (the module shell resolves the
/// target item and reads its world position and the item's parent frame); the aiming
/// rotation replaces the keyed rotation, and the offsets are added to it. Pure: it reads
/// only its arguments.
#ifndef TAVENCAM_ENGINE_LOOK_AT_H
#define TAVENCAM_ENGINE_LOOK_AT_H

namespace tavencam {

/// The look-at target at one time, as the caller reads it from the scene.
struct AimInputs {
    double target[3];         ///< the target's world position, scene units
    int has_parent;           ///< non-zero when the item has a parent; its axes follow
    double parent_right[3];   ///< the parent's right axis in world space, any length
    double parent_up[3];      ///< the parent's up axis in world space, any length
    double parent_forward[3]; ///< the parent's forward axis in world space, any length
};

/// Replaces rot (H, P, B, radians, parent space) by the rotation that points the item's
/// forward axis (+Z at heading 0) from its world position wpos (scene units) at the
/// target of `aim`. Leaves rot unchanged when item and target coincide.
void aim_at_target(const AimInputs &aim, const double wpos[3], double rot[3]);

} // namespace tavencam

#endif
