/// User preset names: which names Save and Rename accept, and how a message shows a name.
///
/// A preset's name becomes its file name ("<name>.txt") and, while Save writes it, part of
/// a temporary file's name ("<name>.txt.<8 hex digits>.tmp") in the preset folder
/// (presets/preset_folder.h). The one rule here keeps both names plain, free of control
/// characters and short enough for the file system, so that a name Rename accepts can
/// always be saved again. The dialogs (presets/preset_dialogs.h) say which rule refused a
/// name and print names through `escape_for_message`.
#ifndef TAVENCAM_PRESETS_PRESET_NAMES_H
#define TAVENCAM_PRESETS_PRESET_NAMES_H

#include <cstddef>

namespace tavencam {

/// Longest file name the file systems take, in characters.
constexpr int kFileNameMax = 255;
/// What Save's temporary file name adds after "<name>.txt": ".", 8 hex digits, ".tmp".
constexpr int kPresetTempTagLength = 13;

/// Why a name cannot name a preset.
enum class PresetNameProblem {
    None,     ///< the name can be used
    Empty,    ///< missing or empty
    NotPlain, ///< holds "\", "/" or ":", which would reach into another folder or drive
    Control,  ///< holds a control character (see `escape_for_message`)
    TooLong,  ///< longer than `preset_name_length_max`
};

/// Longest name Save and Rename accept, in characters (bytes), for a preset folder whose
/// path has `folder_length` characters: the temporary file's name must fit the file
/// system's 255-character file names, and its path both the 1023-character preset path
/// and what the platform's file calls take (259 characters on Windows).
int preset_name_length_max(std::size_t folder_length);

/// Checks a name against the rule Save and Rename share, for a folder path of
/// `folder_length` characters.
PresetNameProblem check_preset_name(const char *name, std::size_t folder_length);

/// Writes `text` into `out` (`size` bytes, always terminated) as a message shows a name:
/// a control character becomes "\xNN" (below 0x20 and 0x7F) or "\u00NN" (U+0080..U+009F,
/// written in UTF-8 where text is UTF-8, so not on Windows, whose ANSI code pages use
/// those bytes for letters), and a backslash "\\", so that a name read from the folder can
/// neither act on what displays it nor pass for another. A text that does not fit is cut
/// before the first character or escape that would not.
void escape_for_message(const char *text, char *out, std::size_t size);

} // namespace tavencam

#endif
