/// Output files written beside their final names and moved into place together.
///
/// `StagedFiles::open` creates a temporary file in the final file's folder under a name no
/// other run holds ("NAME.tmp-PID-SERIAL"), created exclusively. `commit` completes every
/// file (flush, close, report any write error) and only when all of them succeeded
/// renames them over their final names. Any failure, and destroying the set without a
/// commit, removes every temporary file and leaves the final names as they were.
#ifndef TAVENCAM_HOST_STAGED_FILES_H
#define TAVENCAM_HOST_STAGED_FILES_H

#include <cstdio>
#include <string>
#include <vector>

namespace tavencam::host {

class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    /// Creates the temporary file of `final_path` (whose folder must exist), open for
    /// binary writing and owned by the set. Null with a message naming `final_path` and
    /// the reason when it cannot be created.
    std::FILE *open(const std::string &final_path, std::string &error);
    /// Completes every file and moves all of them into place. False with a message naming
    /// the file and the reason when any of them fails; nothing is moved then.
    bool commit(std::string &error);
    /// Removes every temporary file without moving any.
    void discard();

    /// The final names, in the order opened.
    std::vector<std::string> final_paths() const;

private:
    struct Entry {
        std::string final_path; ///< where the file goes
        std::string temporary;  ///< where it is written
        std::FILE *file = nullptr;
    };
    std::vector<Entry> entries_;
};

} // namespace tavencam::host

#endif
