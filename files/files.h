/// File helpers of the host and the command line: reading a whole file, and writing a file
/// completely or not at all.
#ifndef TAVENCAM_FILES_FILES_H
#define TAVENCAM_FILES_FILES_H

#include <filesystem>
#include <string>

namespace tavencam::files {

/// Reads the whole of `path` into `content`, bytes as they are, through the input gate
/// (files/input_gate.h: a regular file of at most kMaxInputBytes). False, with `content`
/// as it was, on failure: `error` is "PATH: cannot open (REASON)" when the file cannot be
/// opened, "PATH: is not a regular file (...)", "PATH: is larger than 256 MiB", or
/// "PATH: cannot read (REASON)" when a read fails part-way (a failing disk, for example),
/// so that a read error is never taken for the syntax error of what came before it.
bool read_whole_file(const std::filesystem::path &path, std::string &content, std::string &error);

/// Writes `content` to `path` through a uniquely named, exclusively created temporary
/// file beside it (a `StagedFiles` of one file, see staged_files.h) that is renamed over
/// `path` once it is complete, so that `path` either keeps its old content or has all of
/// the new one, even when several processes write it at once. The directory must exist.
/// False with a message naming the file and the reason on failure (the temporary file is
/// removed).
bool write_file_atomically(const std::string &path, const std::string &content, std::string &error);

} // namespace tavencam::files

#endif
