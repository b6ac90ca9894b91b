// The module's registration table: the servers the descriptor lists and the layers the
// adapter hands work to. The one place that sees every layer of the module.
#include "curve_editor/curve_editor.h"
#include "panel/panel.h"
#include "plugin/registration.h"
#include "presets/scene_blocks.h"
#include "trail/trail.h"

namespace tavencam {

ModuleRegistration module_registration = {
    {
        {LWITEMMOTION_HCLASS, kServerName, motion_activate, nullptr},
        {LWITEMMOTION_ICLASS, kServerName, interface_activate, nullptr},
        {LWCUSTOMOBJ_HCLASS, kTrailServerName, trail_activate, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    },
    build_settings_panel,
    save_scene_blocks,
    load_scene_blocks,
    close_curve_editor,
};

} // namespace tavencam
