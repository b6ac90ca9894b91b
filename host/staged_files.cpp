// Output files staged beside their final names.
#include "host/staged_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <process.h>
#define TAVENCAM_GETPID _getpid
#else
#include <unistd.h>
#define TAVENCAM_GETPID getpid
#endif

namespace tavencam::host {

namespace {

// Writes a set of output files under temporary names and moves them to their final names once
// every one has been flushed and closed. `open` adds an entry that owns its stream, `commit`
// closes the streams and then renames, and `discard`, which the destructor also calls, cleans up
// whatever an entry still holds. The process-wide serial keeps two sets in one process from
// choosing the same temporary name.
std::atomic<unsigned> serial{0};

} // namespace

StagedFiles::~StagedFiles() {
    discard();
}

std::FILE *StagedFiles::open(const std::string &final_path, std::string &error) {
    const std::string temporary =
        final_path + ".tmp-" + std::to_string(TAVENCAM_GETPID()) + "-" + std::to_string(serial++);
    // The x mode refuses a name that already exists instead of truncating that file.
    std::FILE *file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) {
        error = final_path + ": cannot be written (" + std::strerror(errno) + ")";
        return nullptr;
    }
    entries_.push_back(Entry{final_path, temporary, file});
    return file;
}

bool StagedFiles::commit(std::string &error) {
    for (Entry &e : entries_) {
        const bool bad = std::ferror(e.file) != 0 || std::fflush(e.file) != 0;
        // Saved before fclose, which may change errno.
        const int err = errno;
        const bool closed = std::fclose(e.file) == 0;
        e.file = nullptr;
        if (bad || !closed) {
            error = e.final_path + ": cannot be written (" + std::strerror(bad ? err : errno) + ")";
            discard();
            return false;
        }
    }
    for (Entry &e : entries_) {
        std::error_code ec;
        std::filesystem::rename(e.temporary, e.final_path, ec);
        if (ec) {
            error = e.final_path + ": cannot be written (" + ec.message() + ")";
            discard();
            return false;
        }
        // An empty name tells discard that nothing is left to remove, while the entry stays for
        // final_paths.
        e.temporary.clear();
    }
    return true;
}

void StagedFiles::discard() {
    for (Entry &e : entries_) {
        if (e.file != nullptr) std::fclose(e.file);
        std::error_code ec;
        if (!e.temporary.empty()) std::filesystem::remove(e.temporary, ec);
    }
    entries_.clear();
}

std::vector<std::string> StagedFiles::final_paths() const {
    std::vector<std::string> paths;
    for (const Entry &e : entries_) paths.push_back(e.final_path);
    return paths;
}

} // namespace tavencam::host
