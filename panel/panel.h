/// The settings panel of a motion instance, built with the host's panel toolkit.
///
/// The interface activation calls `build_settings_panel` each time the user opens the
/// modifier's settings and hands the panel to the host, which shows and destroys it. The
/// panel is a view panel on the instance: the toolkit reads and writes the instance's
/// members through `panel_get` and `panel_set` (panel_values.h), whose tables live in
/// panel_tables.h. The target popup lists the items of the enumeration of plugin/target.h.
#ifndef TAVENCAM_PANEL_PANEL_H
#define TAVENCAM_PANEL_PANEL_H

#include "plugin/instance.h"

namespace tavencam {

/// Builds a view panel bound to the instance; null when the toolkit is missing or fails.
/// Creates the instance's channels first, since the animated controls edit them. The
/// module's registration table hands it to the interface activation.
LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst);

/// Number of objects, lights and cameras of the scene (the entries of the target popup
/// after "<None>"); 0 without the item service.
int target_item_count();

} // namespace tavencam

#endif
