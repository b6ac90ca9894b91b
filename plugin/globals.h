/// The module-wide cache of host globals, filled by server activations.
///
/// Each pointer is null until fetched and then kept for the life of the module; every
/// instance shares them. "Instance Update" is not cached here: each instance keeps its own.
#ifndef TAVENCAM_PLUGIN_GLOBALS_H
#define TAVENCAM_PLUGIN_GLOBALS_H

#include "sdk/lwsdk.h"

namespace tavencam {

struct HostGlobals {
    LWEnvelopeFuncs *envelope; ///< "Animation Envelopes 3"
    LWVParmFuncs *vparm;       ///< "LWVParmFuncs 3"
    LWItemInfo *item_info;     ///< "LW Item Info 8"
    LWSceneInfo *scene_info;   ///< "LW Scene Info 11"
    LWMessageFuncs *messages;  ///< "Info Messages 3"
    LWDirInfoFunc *dir_info;   ///< "Directory Info"
    LWXPanelFuncs *xpanel;     ///< "LWXPanel 2"
};

extern HostGlobals host_globals;

/// Fetches a global into its cache slot unless it is already there (use flag 0).
template <class T>
void fetch_global_once(T *&slot, GlobalFunc *lookup, const char *name) {
    if (slot == nullptr && lookup != nullptr)
        slot = reinterpret_cast<T *>(lookup(name, GFUSE_TRANSIENT));
}

} // namespace tavencam

#endif
