// The platform glue: the message box through the Win32 API, the file system through
// std::filesystem with error codes (so that no exception leaves the module), and the
// exclusive creation of a new file through the platform's own calls.
#include "plugin/platform.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavencam::platform {

namespace fs = std::filesystem;

void show_about_box(const char *title, const char *text) {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

bool current_directory(char *out, std::size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    if (ec) return false;
    const std::size_t n = cwd.size() < size ? cwd.size() : size - 1;
    std::memcpy(out, cwd.c_str(), n);
    out[n] = '\0';
    return true;
}

void make_directory(const char *path) {
    std::error_code ec;
    fs::create_directory(path, ec);
}

bool list_directory(const char *path, bool (*visit)(const char *, bool, void *), void *user) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        const bool directory = it->is_directory(type_ec);
        const std::string file = it->path().filename().string();
        if (!visit(file.c_str(), directory, user)) break;
    }
    return !ec;
}

bool path_is_free(const char *path) {
    std::error_code ec;
    const bool taken = fs::exists(fs::symlink_status(path, ec));
    return !taken && (!ec || ec == std::errc::no_such_file_or_directory);
}

#if defined(_WIN32)

std::FILE *create_new_file(const char *path) {
    // CREATE_NEW fails on anything already at the path, a link included.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_TEXT);
    if (fd == -1) {
        CloseHandle(h);
        DeleteFileA(path);
        return nullptr;
    }
    std::FILE *f = _fdopen(fd, "w");
    if (f == nullptr) {
        _close(fd);
        DeleteFileA(path);
    }
    return f;
}

bool rename_file(const char *from, const char *to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

unsigned long process_id() {
    return GetCurrentProcessId();
}

#else

std::FILE *create_new_file(const char *path) {
    // O_EXCL fails on anything already at the path, a dangling link included; O_NOFOLLOW
    // says the same again for systems that would follow a link at the last component.
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
#if defined(O_NOFOLLOW)
    flags |= O_NOFOLLOW;
#endif
    const int fd = ::open(path, flags, 0666);
    if (fd == -1) return nullptr;
    std::FILE *f = ::fdopen(fd, "w");
    if (f == nullptr) {
        ::close(fd);
        ::unlink(path);
    }
    return f;
}

bool rename_file(const char *from, const char *to) {
    return std::rename(from, to) == 0;
}

unsigned long process_id() {
    return static_cast<unsigned long>(::getpid());
}

#endif

std::FILE *open_for_reading(const char *path) {
    return std::fopen(path, "r");
}

bool remove_file(const char *path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

} // namespace tavencam::platform
