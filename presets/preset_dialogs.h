/// User preset dialogs: what the "User" tab's Save, Load, Rename and Delete buttons ask
/// and tell the user, and which folder operation each one runs.
///
/// The panel's buttons (panel/panel_buttons.h) find the instance their panel shows and
/// call the four `*_clicked` functions with it; these talk to the user through "Info
/// Messages 3", run the operations of presets/preset_folder.h on the selected entry and
/// say whether the panel is to be refreshed. A name is checked by the rule of
/// presets/preset_names.h before either Save or Rename runs, and every name a message
/// shows is escaped there.
#ifndef TAVENCAM_PRESETS_PRESET_DIALOGS_H
#define TAVENCAM_PRESETS_PRESET_DIALOGS_H

#include "plugin/instance.h"

namespace tavencam {

/// Texts the buttons show.
namespace preset_text {
inline constexpr const char *kSaved = "Preset saved.";
inline constexpr const char *kSaveFailed = "Failed to save preset.";
inline constexpr const char *kNoneSelected = "No preset selected.";
inline constexpr const char *kRenameFailed = "Failed to rename preset.";
inline constexpr const char *kDeleteFailed = "Failed to delete preset.";
/// Shown when Load met a value its setting cannot hold; the line and value follow.
inline constexpr const char *kValueRefused = "The preset holds a value its setting cannot take; "
                                             "that setting keeps its value.";
/// Second lines of a refused Save or Rename, saying why the name was refused.
inline constexpr const char *kNameNotPlain = "A preset name cannot hold \\, / or :.";
inline constexpr const char *kNameControl = "A preset name cannot hold control characters.";
inline constexpr const char *kNameTooLongFormat = "A preset name can have at most %d characters.";
} // namespace preset_text

/// Button logic on the panel's instance; each returns whether the panel is to be
/// refreshed. Nothing happens for a null instance, nor (except "Load") without the
/// message service.
bool user_preset_save_clicked(MotionInstance *inst);
bool user_preset_load_clicked(MotionInstance *inst);
bool user_preset_rename_clicked(MotionInstance *inst);
bool user_preset_delete_clicked(MotionInstance *inst);

} // namespace tavencam

#endif
