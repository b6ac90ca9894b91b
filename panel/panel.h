/// The settings panel of a motion instance, built with the host's panel toolkit.
#ifndef TAVENCAM_PANEL_PANEL_H
#define TAVENCAM_PANEL_PANEL_H

#include "plugin/instance.h"

namespace tavencam {

/// Builds a view panel bound to the instance; null when the toolkit is missing or fails.
LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst);

} // namespace tavencam

#endif
