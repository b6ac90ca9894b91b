// The platform's side of staged files: Windows and POSIX.
#include "files/staged_platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tavencam::files::platform {

#ifdef _WIN32

long process_id() {
    return static_cast<long>(_getpid());
}

// Exclusive creation fails with EEXIST when the name is taken, which StagedFiles::open reads as
// the cue to draw another name. Binary mode keeps newlines from being translated.
int create_exclusively(const std::string &path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// On success the stream owns the descriptor and fclose closes it; on null the caller still has to
// close it.
std::FILE *write_stream(int fd) {
    return _fdopen(fd, "wb");
}

void close_descriptor(int fd) {
    _close(fd);
}

std::FILE *scratch_stream() {
    // A fresh name in the user's temporary folder, created exclusively; the file is
    // deleted when its last descriptor closes.
    static std::atomic<unsigned> serial{0};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        // The caller gets only a null pointer, so the reason travels in errno.
        errno = ec.value();
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            folder / ("tavencam-" + std::to_string(process_id()) + "-" +
                      std::to_string(serial.fetch_add(1)) + ".spool");
        const int fd = _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY,
                              _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE *stream = _fdopen(fd, "w+b");
        // No stream took the descriptor over, so it is closed here, which also deletes the file.
        if (stream == nullptr) _close(fd);
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

std::size_t file_name_start(const std::string &path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::size_t longest_file_name(const std::string &) {
    return 255;
}

FolderLock::FolderLock(const std::string &) {}

FolderLock::~FolderLock() = default;

void move_into_place(const std::string &from, const std::string &to, std::error_code &ec) {
    std::filesystem::rename(from, to, ec);
    // A rename can be refused while another process has the target open, and no folder lock keeps
    // other runs away here. Up to 100 retries 10 ms apart wait about a second in all; any other
    // error ends the loop at once.
    for (int attempt = 0; ec == std::errc::permission_denied && attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::rename(from, to, ec);
    }
}

#else

long process_id() {
    return static_cast<long>(getpid());
}

int create_exclusively(const std::string &path) {
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
#ifdef O_NOFOLLOW
    flags |= O_NOFOLLOW;
#endif
    // The umask narrows 0644, and the rename keeps the mode, so these become the final file's
    // permissions.
    return ::open(path.c_str(), flags, 0644);
}

std::FILE *write_stream(int fd) {
    return fdopen(fd, "wb");
}

std::FILE *scratch_stream() {
    return std::tmpfile();
}

void close_descriptor(int fd) {
    ::close(fd);
}

// "out/a.png" gives 4, a bare "a.png" gives 0.
std::size_t file_name_start(const std::string &path) {
    const std::size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? 0 : separator + 1;
}

std::size_t longest_file_name(const std::string &path) {
    const std::size_t start = file_name_start(path);
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    // The folder is asked because the file need not exist yet. A result of -1 means an error or no
    // fixed limit, and 255 stands in.
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : 255;
}

FolderLock::FolderLock(const std::string &folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    // Waits while another run holds the folder. Commit sorts its folders first, so two runs cannot
    // each wait for the other. If the folder cannot be opened, the commit goes on without a lock.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
}

void move_into_place(const std::string &from, const std::string &to, std::error_code &ec) {
    // The temporary lies in the target's own folder, so the rename stays within one file system
    // and replaces an existing file in one step.
    std::filesystem::rename(from, to, ec);
}

#endif

} // namespace tavencam::files::platform
