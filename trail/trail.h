/// The motion trail object: a viewport overlay drawing every shown trail ring.
#ifndef TAVENCAM_TRAIL_TRAIL_H
#define TAVENCAM_TRAIL_TRAIL_H

#include "sdk/lwsdk.h"

namespace tavencam {

/// Name of the trail object's server.
constexpr const char *kTrailServerName = "TC_MotionTrail";

/// Activation of the "CustomObjHandler" server; version 7 only.
int trail_activate(int version, GlobalFunc *global, void *local, void *serverData);

} // namespace tavencam

#endif
