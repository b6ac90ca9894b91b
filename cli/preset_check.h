/// A user preset file as the module will read it, line by line, for the command's report:
/// each line the module's reading does not take, and each it takes otherwise than it
/// reads (a number with a comma, a key in another case, a fraction for a whole number).
///
/// The check follows the module's own reading: pieces of at most 511 characters, a key
/// of at most 127 non-blank characters and up to two numbers; the key must be one of the
/// settings table's preset keys, exactly. It never changes what the module reads: the
/// file is read by the module as it is.
#ifndef TAVENCAM_CLI_PRESET_CHECK_H
#define TAVENCAM_CLI_PRESET_CHECK_H

#include <string>
#include <vector>

namespace tavencam::cli {

struct PresetNote {
    int line = 0;       ///< from 1
    bool taken = false; ///< the module takes the line, but not as written
    std::string text;   ///< why
};

/// The notes on the lines of a preset file's text, in line order.
std::vector<PresetNote> check_preset_text(const std::string &text);

} // namespace tavencam::cli

#endif
