// The registration table the trail's tests run under: the adapter's servers and the
// trail object's, and nothing of the panel, the scene blocks or the curve editor, which
// this executable does not link.
#include "plugin/registration.h"
#include "trail/trail.h"

namespace tavencam {

ModuleRegistration module_registration = {
    {
        {LWITEMMOTION_HCLASS, kServerName, motion_activate, nullptr},
        {LWITEMMOTION_ICLASS, kServerName, interface_activate, nullptr},
        {LWCUSTOMOBJ_HCLASS, kTrailServerName, trail_activate, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace tavencam
