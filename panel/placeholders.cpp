// Stand-in until the settings panel arrives: no panel is built.
#include "panel/panel.h"

namespace tavencam {

LWXPanelID build_settings_panel(GlobalFunc *, MotionInstance *) { return nullptr; }

} // namespace tavencam
