/// What staged files (staged_files.h) ask of the platform, each answered for Windows and
/// for POSIX systems in staged_platform.cpp: the process id, a file created exclusively
/// (without following a link planted under its name where the platform can), a stream on
/// it, where a path's file name starts, a lock on a folder and a rename over a file.
#ifndef TAVENCAM_FILES_STAGED_PLATFORM_H
#define TAVENCAM_FILES_STAGED_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

namespace tavencam::files::platform {

/// This process's id.
long process_id();

/// Opens `path` for writing only if no file or link of that name exists yet; a file
/// descriptor, or -1 with errno set.
int create_exclusively(const std::string &path);
/// A binary write stream on the descriptor; null with errno set.
std::FILE *write_stream(int fd);
/// Closes a descriptor that no stream took.
void close_descriptor(int fd);

/// A read-write binary stream on a new, empty file of its own in the system's temporary
/// folder, which goes when the stream is closed or the process ends: a spool for what an
/// output writes before it knows where it goes. Null with errno set. (The C library's
/// tmpfile() makes its file in the root of the drive on Windows, where a user may not
/// write.)
std::FILE *scratch_stream();

/// Where the file name of `path` starts: after its last folder separator ('/', and on
/// Windows '\\'), else 0.
std::size_t file_name_start(const std::string &path);

/// The longest file name, in bytes, the folder of `path` takes (255 where it cannot be
/// asked).
std::size_t longest_file_name(const std::string &path);

/// Holds an exclusive lock on a folder while files are moved into it, so that the renames
/// of two runs into one folder do not interleave. A platform without folder locks
/// (Windows), and a folder that cannot be opened, goes without: each file is still one
/// run's whole file.
class FolderLock {
public:
    explicit FolderLock(const std::string &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

/// Renames `from` over `to`. Windows refuses to replace a file for a moment while another
/// process replaces or reads it (there is no folder lock there): such a refusal is
/// retried for up to about a second.
void move_into_place(const std::string &from, const std::string &to, std::error_code &ec);

} // namespace tavencam::files::platform

#endif
