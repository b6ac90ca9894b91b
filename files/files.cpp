// Whole-file reading and complete-or-nothing file writing.
#include "files/files.h"

#include "files/staged_files.h"

#include <cerrno>
#include <cstring>
#include <cstdio>

namespace tavencam::files {

bool read_whole_file(const std::filesystem::path &path, std::string &content, std::string &error) {
    std::FILE *in = std::fopen(path.string().c_str(), "rb");
    if (in == nullptr) {
        error = path.string() + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    // Read in pieces and ask the stream for its error afterwards: a stream library that
    // copies the whole file at once takes a failing read for the end of the file.
    std::string text;
    char chunk[65536];
    std::size_t got = 0;
    errno = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(in) != 0;
    const int reason = errno;
    std::fclose(in);
    if (failed) {
        error = path.string() + ": cannot read (" +
                (reason != 0 ? std::strerror(reason) : "the file could not be read") + ")";
        return false;
    }
    content = std::move(text);
    return true;
}

bool write_file_atomically(const std::string &path, const std::string &content,
                           std::string &error) {
    StagedFiles files;
    return files.stage(path, content, error) && files.commit(error);
}

} // namespace tavencam::files
