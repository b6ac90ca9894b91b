/// Output files written beside their final names and moved into place together.
///
/// Every command that writes results (the demo, rendering a scene, pictures, saved
/// scenes) writes them through a `StagedFiles`. `open` creates a temporary file in the
/// final file's folder under a name no other process can hold
/// ("NAME.tmp-PID-SERIAL-RANDOM", created exclusively and, where the platform can,
/// without following a link planted under that name), so that several processes may
/// write the same outputs into one folder at once. `commit` completes every file (flush,
/// close, report any write error) and only when all of them succeeded renames them over
/// their final names, one after the other, while holding a lock on each folder involved
/// where the platform has one: a folder that several runs write into always ends up with
/// the files of one run, each file one run's whole output. Any failure, and destroying
/// the set without a commit, removes every temporary file and leaves the final names as
/// they were.
#ifndef TAVENCAM_FILES_STAGED_FILES_H
#define TAVENCAM_FILES_STAGED_FILES_H

#include <cstdio>
#include <string>
#include <vector>

namespace tavencam::files {

class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    /// Creates the temporary file of `final_path` (whose folder must exist) and returns
    /// it open for binary writing; the set owns it and closes it. Null with a message
    /// naming `final_path` and the reason when it cannot be created; the set then stays
    /// usable but the caller is expected to give up (`discard` or destroy it). Opening
    /// the same final path twice in one set leaves the file opened last in place.
    std::FILE *open(const std::string &final_path, std::string &error);
    /// Opens `final_path` and writes all of `content` to it. False with a message naming
    /// `final_path` and the reason when it cannot be created or written.
    bool stage(const std::string &final_path, const std::string &content, std::string &error);
    /// What has been written so far to the file staged for `final_path` (the one opened
    /// last under that name), read back from its temporary file, for outputs made from
    /// other outputs of the same commit. False with a message when no such file is
    /// pending or it cannot be read.
    bool read_back(const std::string &final_path, std::string &content, std::string &error) const;
    /// Completes every file opened since the last commit and moves all of them into
    /// place. False with a message naming the file and the reason when any of them
    /// fails; nothing is moved then. (A rename that fails after others succeeded, which
    /// only a failing folder causes, is reported the same way; the earlier ones stay.)
    bool commit(std::string &error);
    /// Removes every temporary file not yet committed without moving any.
    void discard();

    /// Every final name opened, committed or not, in the order opened.
    const std::vector<std::string> &final_paths() const { return final_paths_; }

private:
    struct Entry {
        std::string final_path;    ///< where the file goes at the commit
        std::string temporary;     ///< the exclusive temporary beside it
        std::FILE *file = nullptr; ///< open until the commit (or discard) closes it
    };
    std::vector<Entry> pending_;
    std::vector<std::string> final_paths_;
};

} // namespace tavencam::files

#endif
