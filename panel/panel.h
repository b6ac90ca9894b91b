/// The settings panel of a motion instance, built with the host's panel toolkit.
///
/// The interface activation calls `build_settings_panel` each time the user opens the
/// modifier's settings and hands the panel to the host, which shows and destroys it. The
/// panel is a view panel on the instance: the toolkit reads and writes the instance's
/// members through `panel_get` and `panel_set` (panel_values.h), whose tables live in
/// panel_tables.h. The look-at target is remembered by its position in the scene's item
/// enumeration; `resolve_target` turns that position back into an item, for the target
/// popup and for the interface activation.
#ifndef TAVENCAM_PANEL_PANEL_H
#define TAVENCAM_PANEL_PANEL_H

#include "plugin/instance.h"

namespace tavencam {

/// Builds a view panel bound to the instance; null when the toolkit is missing or fails.
/// Creates the instance's channels first, since the animated controls edit them.
LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst);

/// The scene item at position `k` (from 0) of the target enumeration (objects, then
/// lights, then cameras, each in the item service's order), or null when `k` is negative,
/// past the end, or the item service is missing.
LWItemID item_at_popup_index(int k);

/// Number of objects, lights and cameras of the scene; 0 without the item service.
int target_item_count();

/// Sets `target_item` from `target_index` (k > 0 is item k - 1 of the enumeration) and,
/// when the item has a name, copies it into `target_name`. An index of 0 or less clears
/// `target_item` only. Returns whether an item was found.
bool resolve_target(MotionInstance &inst);

} // namespace tavencam

#endif
