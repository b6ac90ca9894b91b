/// The one gate every file the command reads goes through: the input named on the command
/// line, a buffer a glTF file names, a preset file, the preview page's template.
///
/// A file passes when it is
/// - a regular file (a folder, a FIFO, a device or a socket is refused before any read, so
///   that nothing blocks for ever or reads without end);
/// - inside the folder it is relative to, when it is named by another file: the name is
///   relative, holds no zero character, and resolves (links followed) inside that folder,
///   so a glTF file reads its own folder's files and nothing else, never the working
///   folder's;
/// - no larger than its cap (kMaxInputBytes unless told less), checked before reading and
///   while reading;
/// - for JSON, nested no deeper than its depth limit, checked on the text before any
///   parser sees it (a recursive parser would otherwise run out of stack).
///
/// Messages name the file as it was named and the problem; they never tell whether a file
/// outside the folder exists, nor its size.
#ifndef TAVENCAM_FILES_INPUT_GATE_H
#define TAVENCAM_FILES_INPUT_GATE_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavencam::files {

/// Largest file read (bytes): 256 MiB.
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} * 1024 * 1024;
/// Deepest nesting of JSON arrays and objects read. Our scene files nest about 40 deep at
/// their deepest blocks; glTF files from other programs far less.
inline constexpr int kMaxJsonDepth = 128;

/// What a file must keep besides being a regular file.
struct InputRules {
    std::size_t max_bytes = kMaxInputBytes; ///< the size cap
    int max_json_depth = 0;                 ///< 0: not JSON; else the nesting limit
};

/// Reads the file `name`. `folder` empty: `name` stands on its own (as the command line
/// gives it). `folder` given: `name` is a reference from a file in that folder and must
/// resolve inside it. `shown` is how messages name the file ("" shows `name`). On success
/// `content` holds the bytes; on failure it is unchanged and `error` is "SHOWN: PROBLEM"
/// ("cannot open (No such file or directory)", "is not a regular file (it is a folder)",
/// "lies outside the folder of the file that names it", "is larger than 256 MiB",
/// "cannot read (Input/output error)", "JSON nested deeper than 128 levels at byte N").
bool read_input_file(const std::string &name, const std::string &folder, const InputRules &rules,
                     std::string &content, std::string &error, const std::string &shown = "");

/// The same, the bytes read into a byte vector (as a glTF reader keeps a buffer).
bool read_input_file(const std::string &name, const std::string &folder, const InputRules &rules,
                     std::vector<unsigned char> &content, std::string &error,
                     const std::string &shown = "");

/// Reads the file as read_input_file does (the same checks and messages, but for the JSON
/// nesting, which it leaves to the caller), handing its bytes to `piece` as they come
/// instead of keeping them, for a reader that parses as it reads. `piece` returning false
/// stops the reading: false, `error` untouched. `size_now`, when given, gets the file's
/// size when it was opened.
bool read_input_pieces(const std::string &name, const std::string &folder, const InputRules &rules,
                       const std::function<bool(std::string_view)> &piece, std::string &error,
                       std::size_t *size_now = nullptr, const std::string &shown = "");

/// The byte offset at which `text` nests JSON arrays and objects deeper than `limit`
/// (brackets inside strings do not count), or npos when it never does.
std::size_t json_too_deep_at(std::string_view text, int limit);

} // namespace tavencam::files

#endif
