// Complete-or-nothing file writing.
#include "host/files.h"

#include "host/staged_files.h"

namespace tavencam::host {

// Commits only after staging has succeeded; the && stops at the first failing step, which was
// given `error` to fill.
bool write_file_atomically(const std::string &path, const std::string &content,
                           std::string &error) {
    StagedFiles files;
    return files.stage(path, content, error) && files.commit(error);
}

} // namespace tavencam::host
