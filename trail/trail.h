/// The motion trail object: a viewport overlay drawing every shown trail ring.
///
/// The module's third server (class "CustomObjHandler", "TC_MotionTrail"). Its instances
/// hold only the item they were placed on; drawing reads `instance_registry` and draws,
/// for each motion instance with `trail_show` set, the ring of final positions the
/// evaluation pipeline recorded, as world-space lines from the oldest segment to the
/// newest, fading from faint blue to opaque white. It keeps no state between draws.
#ifndef TAVENCAM_TRAIL_TRAIL_H
#define TAVENCAM_TRAIL_TRAIL_H

#include "sdk/lwsdk.h"

namespace tavencam {

/// The custom object's instance record.
struct TrailInstance {
    void *context; ///< the creation context the host passed (the item the object is on)
};

/// Name of the trail object's server.
constexpr const char *kTrailServerName = "TC_MotionTrail";

/// Activation of the "CustomObjHandler" server: fills the `LWCustomObjHandler` record at
/// `local` (instance callbacks, evaluate, flags; its item and render entries stay as the
/// host set them) and returns AFUNC_OK; any version but 7 returns AFUNC_BADVERSION. The
/// module's registration table lists it.
int trail_activate(int version, GlobalFunc *global, void *local, void *serverData);

} // namespace tavencam

#endif
