/// The click functions of the panel's buttons ("About...", the two "Edit...", and the user
/// preset buttons). Each receives the panel; the instance is the panel's data under
/// identifier 0, set when the panel was built.
#ifndef TAVENCAM_PANEL_PANEL_BUTTONS_H
#define TAVENCAM_PANEL_PANEL_BUTTONS_H

#include "sdk/lwsdk.h"

namespace tavencam {

/// Shows the product and version in a message box ("About Tavencam").
void about_button_click(LWXPanelID panel, int cid);
/// Opens the curve editor on the translation (`phys_pos_curve`) or rotation
/// (`phys_rot_curve`) response curve of the panel's instance, or brings it to the front.
void edit_pos_curve_click(LWXPanelID panel, int cid);
void edit_rot_curve_click(LWXPanelID panel, int cid);
/// The user preset buttons: save, load, rename and delete a preset file.
void save_preset_click(LWXPanelID panel, int cid);
void load_preset_click(LWXPanelID panel, int cid);
void rename_preset_click(LWXPanelID panel, int cid);
void delete_preset_click(LWXPanelID panel, int cid);

} // namespace tavencam

#endif
