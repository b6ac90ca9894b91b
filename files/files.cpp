// Whole-file reading and complete-or-nothing file writing.
#include "files/files.h"

#include "files/input_gate.h"
#include "files/staged_files.h"

namespace tavencam::files {

bool read_whole_file(const std::filesystem::path &path, std::string &content, std::string &error) {
    // With an empty folder the path is not confined to one, and the default rules apply.
    return read_input_file(path.string(), "", InputRules{}, content, error);
}

bool write_file_atomically(const std::string &path, const std::string &content,
                           std::string &error) {
    StagedFiles files;
    // `commit` runs only if `stage` succeeded; whichever step fails leaves its message in `error`.
    return files.stage(path, content, error) && files.commit(error);
}

} // namespace tavencam::files
