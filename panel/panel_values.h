/// Value exchange between the panel toolkit and a motion instance, and the popup lists.
///
/// The toolkit calls `panel_get` and `panel_set` with the instance the panel views and a
/// control identifier; `kPanelValues` (panel_tables.h) says which member answers. Setting
/// a value tells the host that the instance changed ("Instance Update"), except for the
/// user preset choice, which only takes effect through "Load". The four popups read their
/// entries through the count and name functions below, named in the hint array.
#ifndef TAVENCAM_PANEL_PANEL_VALUES_H
#define TAVENCAM_PANEL_PANEL_VALUES_H

#include "plugin/instance.h"

namespace tavencam {

/// Value of control `vid` of the instance: the address of the shared int cell (integer
/// controls; valid until the next integer read), the channel handle (animated controls;
/// null while the channel does not exist), the address of the double member (plain double
/// controls), the panel title (the text control); null for any other identifier.
void *panel_get(void *inst, unsigned long vid);

/// Stores the value at `value` (an int for integer controls, a double otherwise) into the
/// member of control `vid`. Returns 0 when the control takes no value (nothing changes),
/// 4 after the built-in "Preset" popup (refresh the whole panel), else 1.
int panel_set(void *inst, unsigned long vid, void *value);

/// Built-in preset popup: 9 entries, "None" then the eight presets in index order.
int builtin_preset_popup_count(void *);
const char *builtin_preset_popup_name(void *, int index);
/// Rig type popup: the four values of `rig_type`.
int rig_type_popup_count(void *);
const char *rig_type_popup_name(void *, int index);
/// User preset popup: rescans the preset folder; at least one entry ("<No user presets>").
int user_preset_popup_count(void *);
const char *user_preset_popup_name(void *, int index);
/// Target popup: "<None>", then every object, light and camera of the scene.
int target_popup_count(void *);
const char *target_popup_name(void *, int index);

} // namespace tavencam

#endif
