/// User preset folder: where preset files live, the process-wide list of them, and the
/// four file operations on that list.
///
/// The preset folder is "TavencamPresets" under the directory "Directory Info" answers
/// for "Content" (else the process's working directory); it is resolved and created once
/// per process. The process-wide list (at most 128 entries, in the order the file system
/// lists the folder) backs the panel's user preset popup, which rescans it whenever the
/// panel asks for its entry count. Saving and loading write and read the file's text
/// through presets/preset_file.h; the "User" tab's dialogs (presets/preset_dialogs.h)
/// call these operations on the selected entry.
#ifndef TAVENCAM_PRESETS_PRESET_FOLDER_H
#define TAVENCAM_PRESETS_PRESET_FOLDER_H

#include "plugin/instance.h"

namespace tavencam {

/// Longest folder and preset path, in characters.
constexpr int kPresetPathMax = 1023;
/// Longest display name, in characters.
constexpr int kPresetNameMax = 255;
/// Most entries the list holds.
constexpr int kMaxUserPresets = 128;
/// Name of the folder under the content directory, and the files' extension.
constexpr const char *kPresetFolderName = "TavencamPresets";
constexpr const char *kPresetExtension = ".txt";

/// The preset folder, resolved and created on first use. Empty when no base directory
/// could be found (then it is tried again at the next call).
const char *preset_folder();
/// Rebuilds the list from the folder: files whose names end in ".txt", directories
/// skipped, at most 128. A folder that cannot be listed leaves the list empty.
void rescan_user_presets();
/// Entries of the last rescan, 0..128.
int user_preset_count();
/// Display name of an entry (the file name without the part from its last "."), or the
/// empty text outside the list.
const char *user_preset_name(int index);

/// Writes the instance's fields (as they are: the caller pulls the channels first) to
/// "<folder>/<name>.txt", replacing a file or link of that name. The lines go first into
/// a temporary file beside it, created exclusively under a fresh name without following
/// links, which is then renamed over it. False when the folder is unknown, the name is
/// refused by `check_preset_name` (presets/preset_names.h), or the file cannot be written
/// completely (an existing file then keeps its old content and no temporary file is left).
bool save_user_preset(const MotionInstance &inst, const char *name);
/// Applies the entry's file to the instance's fields. Nothing changes when the index is
/// outside the list or the file cannot be opened. False when a line's value was refused
/// (`apply_preset_stream`, presets/preset_file.h), described in `refusal`.
bool load_user_preset(MotionInstance &inst, int index, char *refusal = nullptr,
                      std::size_t size = 0);
/// Renames the entry's file to "<folder>/<new name>.txt" and rescans. False, changing
/// nothing, for an index outside the list, a name refused by `check_preset_name`, or an
/// existing file of the new name.
bool rename_user_preset(int index, const char *new_name);
/// Removes the entry's file and rescans; false for an index outside the list or a file
/// that cannot be removed.
bool delete_user_preset(int index);

} // namespace tavencam

#endif
