/// File helpers of the host and the command line: writing a file completely or not at all.
#ifndef TAVENCAM_HOST_FILES_H
#define TAVENCAM_HOST_FILES_H

#include <string>

namespace tavencam::host {

/// Writes `content` to `path` through a uniquely named, exclusively created temporary
/// file beside it (a `StagedFiles` of one file, see staged_files.h) that is renamed over
/// `path` once it is complete, so that `path` either keeps its old content or has all of
/// the new one, even when several processes write it at once. The directory must exist.
/// False with a message naming the file and the reason on failure (the temporary file is
/// removed).
bool write_file_atomically(const std::string &path, const std::string &content, std::string &error);

} // namespace tavencam::host

#endif
