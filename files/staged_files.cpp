// Staged output files: unique exclusive temporaries, then renames under folder locks.
// What differs between platforms is in staged_platform.cpp.
#include "files/staged_files.h"

#include "files/staged_cleanup.h"

#include "files/files.h"
#include "files/staged_platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

namespace tavencam::files {

namespace {

namespace fs = std::filesystem;

// A name part no other process and no earlier call of this one uses: the process id, a
// serial number of the process, and random bits against a process id reused meanwhile.
std::string unique_suffix() {
    static std::atomic<unsigned long> serial{0};
    static thread_local std::mt19937_64 random{
        std::random_device{}() ^ static_cast<unsigned long long>(
                                     std::chrono::steady_clock::now().time_since_epoch().count())};
    char text[80];
    std::snprintf(text, sizeof text, ".tmp-%ld-%lu-%08llx", platform::process_id(),
                  serial.fetch_add(1), static_cast<unsigned long long>(random() & 0xffffffffu));
    return text;
}

// The temporary name of `final_path`: its file name with a unique suffix, in the same
// folder. A file name so long that the suffix would not fit in one name (255 bytes on
// common file systems) is shortened first, at a character boundary.
std::string temporary_name(const std::string &final_path) {
    constexpr std::size_t kNameMax = 255;
    const std::string suffix = unique_suffix();
    const std::size_t name_start = platform::file_name_start(final_path);
    std::string path = final_path;
    const std::size_t room = kNameMax - suffix.size();
    if (path.size() - name_start > room) {
        std::size_t cut = name_start + room;
        // Never split a multi-byte UTF-8 character.
        while (cut > name_start && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) --cut;
        path.resize(cut);
    }
    return path + suffix;
}

} // namespace

StagedFiles::~StagedFiles() {
    discard();
}

std::FILE *StagedFiles::open(const std::string &final_path, std::string &error) {
    // A final name the folder cannot hold is refused now, before anything of the set
    // moves, not by its rename at the commit, after others have moved.
    const std::size_t name_length = final_path.size() - platform::file_name_start(final_path);
    const std::size_t name_max = platform::longest_file_name(final_path);
    if (name_length > name_max) {
        error = final_path.substr(0, platform::file_name_start(final_path)) + "...: a name of " +
                std::to_string(name_length) +
                " bytes is too long for a file name (the folder takes " + std::to_string(name_max) +
                ")";
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = temporary_name(final_path);
        const int fd = platform::create_exclusively(temporary);
        if (fd < 0) {
            if (errno == EEXIST) continue; // someone holds that name: draw another one
            error = final_path + ": cannot be written (" + std::strerror(errno) + ")";
            return nullptr;
        }
        std::FILE *file = platform::write_stream(fd);
        if (file == nullptr) {
            error = final_path + ": cannot be written (" + std::strerror(errno) + ")";
            platform::close_descriptor(fd);
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return nullptr;
        }
        pending_.push_back(Entry{final_path, temporary, file});
        final_paths_.push_back(final_path);
        track_staged_file(temporary);
        return file;
    }
    error = final_path + ": cannot be written (no free temporary name beside it)";
    return nullptr;
}

bool StagedFiles::stage(const std::string &final_path, const std::string &content,
                        std::string &error) {
    std::FILE *out = open(final_path, error);
    if (out == nullptr) return false;
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), out) != content.size()) {
        error = final_path + ": writing failed (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool StagedFiles::read_back(const std::string &final_path, std::string &content,
                            std::string &error) const {
    for (auto e = pending_.rbegin(); e != pending_.rend(); ++e) {
        if (e->final_path != final_path) continue;
        if (std::fflush(e->file) != 0 || std::ferror(e->file) != 0) {
            error = final_path + ": writing failed (" + std::strerror(errno) + ")";
            return false;
        }
        if (read_whole_file(fs::path(e->temporary), content, error)) return true;
        error = final_path + ": cannot read back what was written to it";
        return false;
    }
    error = final_path + ": is not among the files being written";
    return false;
}

bool StagedFiles::commit(std::string &error) {
    for (Entry &e : pending_) {
        errno = 0;
        const bool written = std::fflush(e.file) == 0 && std::ferror(e.file) == 0;
        const int write_reason = errno;
        errno = 0;
        const bool closed = std::fclose(e.file) == 0;
        const int close_reason = errno;
        e.file = nullptr;
        if (!written || !closed) {
            const int reason = !written ? write_reason : close_reason;
            error = e.final_path + ": writing failed (" +
                    (reason != 0 ? std::strerror(reason) : "the data did not reach the file") + ")";
            discard();
            return false;
        }
    }
    // A final name taken by a folder is the one refusal a rename meets that is known
    // beforehand: refuse it before anything moves.
    for (const Entry &e : pending_) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(e.final_path, ec))) {
            error = e.final_path + ": cannot replace the file (it is a directory)";
            discard();
            return false;
        }
    }
    // Lock every folder involved, in one order for every process.
    std::vector<std::string> folders;
    for (const Entry &e : pending_)
        folders.push_back(fs::path(e.final_path).parent_path().string());
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::unique_ptr<platform::FolderLock>> locks;
    for (const std::string &folder : folders)
        locks.push_back(std::make_unique<platform::FolderLock>(folder));

    // A stopping signal waits until every file has moved (files/staged_cleanup.h).
    const StoppingSignalsHeld held;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        std::error_code ec;
        platform::move_into_place(pending_[i].temporary, pending_[i].final_path, ec);
        if (!ec) untrack_staged_file(pending_[i].temporary);
        if (ec) {
            error = pending_[i].final_path + ": cannot replace the file (" + ec.message() + ")";
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    pending_.clear();
    return true;
}

void StagedFiles::discard() {
    for (Entry &e : pending_) {
        if (e.file != nullptr) std::fclose(e.file);
        std::error_code ignored;
        fs::remove(e.temporary, ignored);
        untrack_staged_file(e.temporary);
    }
    pending_.clear();
}

} // namespace tavencam::files
