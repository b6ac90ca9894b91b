/// User presets: named settings kept as text files in a folder beside the host's content.
///
/// The preset folder is "TavencamPresets" under the directory "Directory Info" answers
/// for "Content" (else the process's working directory); it is resolved and created once
/// per process. The process-wide list (at most 128 entries, in the order the file system
/// lists the folder) backs the panel's user preset popup, which rescans it whenever the
/// panel asks for its entry count. A preset file holds one "key value" line per setting,
/// in the order of the key table `kPresetKeys`, which both the writer and the reader use.
///
/// The panel's "User" tab buttons (panel/panel_buttons.h) find the instance their panel
/// shows and call the four `*_clicked` functions with it; these talk to the user through
/// "Info Messages 3" and say whether the panel is to be refreshed.
#ifndef TAVENCAM_PRESETS_USER_PRESETS_H
#define TAVENCAM_PRESETS_USER_PRESETS_H

#include "plugin/instance.h"

#include <cstdio>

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

/// What a key line stores.
enum class PresetKeyKind {
    Int,   ///< an int field, written "%d", read truncated toward zero
    Real,  ///< a double field, written "%.6f"
    Count, ///< a curve's point count, written "%d", read clamped to 0..32
    Point, ///< one curve point per line: x and value, written "%.8f %.8f"
};

/// One line of a preset file. `integer`, `real` or `curve` is set according to the kind.
struct PresetKey {
    const char *key;
    PresetKeyKind kind;
    int MotionInstance::*integer;
    double MotionInstance::*real;
    ResponseCurve MotionInstance::*curve; ///< Count and Point
};

constexpr int kPresetKeyCount = 74;
extern const PresetKey kPresetKeys[kPresetKeyCount];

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
/// "<folder>/<name>.txt", replacing a file of that name. False when the folder is
/// unknown, the name is empty or holds "\", "/" or ":", or the file cannot be written
/// completely (an existing file then keeps its old content).
bool save_user_preset(const MotionInstance &inst, const char *name);
/// Applies the entry's file to the instance's fields. Nothing changes when the index is
/// outside the list or the file cannot be opened.
void load_user_preset(MotionInstance &inst, int index);
/// Applies preset lines read from an open text stream (the reader behind
/// `load_user_preset`): 511-character chunks, unknown keys and short lines skipped.
void apply_preset_stream(MotionInstance &inst, std::FILE *file);
/// Renames the entry's file to "<folder>/<new name>.txt" and rescans. False, changing
/// nothing, for an index outside the list, a name refused as by save, or an existing
/// file of the new name.
bool rename_user_preset(int index, const char *new_name);
/// Removes the entry's file and rescans; false for an index outside the list or a file
/// that cannot be removed.
bool delete_user_preset(int index);

/// Texts the buttons show.
namespace preset_text {
inline constexpr const char *kSaved = "Preset saved.";
inline constexpr const char *kSaveFailed = "Failed to save preset.";
inline constexpr const char *kNoneSelected = "No preset selected.";
inline constexpr const char *kRenameFailed = "Failed to rename preset.";
inline constexpr const char *kDeleteFailed = "Failed to delete preset.";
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
