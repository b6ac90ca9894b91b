// The input gate: regular files only, inside their folder, within a size cap and a JSON
// nesting limit.
#include "files/input_gate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavencam::files {

namespace fs = std::filesystem;

namespace {

std::string size_text(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Whether `name`, relative to `folder`, stays inside it: relative, no step climbing out,
// and, once links are followed, under the folder's own real path.
bool inside(const std::string &name, const std::string &folder) {
    const fs::path relative(name);
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
        relative.has_root_directory())
        return false;
    int depth = 0;
    for (const fs::path &part : relative.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    std::error_code ec;
    const fs::path base =
        fs::weakly_canonical(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(base / relative, ec);
    if (ec) return false;
    const fs::path rest = target.lexically_relative(base);
    return !rest.empty() && *rest.begin() != "..";
}

const char *kind_of(
#ifndef _WIN32
    mode_t mode
#else
    fs::file_type type
#endif
) {
#ifndef _WIN32
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
#else
    if (type == fs::file_type::directory) return "it is a folder";
    if (type == fs::file_type::fifo) return "it is a FIFO";
    if (type == fs::file_type::character || type == fs::file_type::block) return "it is a device";
#endif
    return "it is not a file";
}

} // namespace

std::size_t json_too_deep_at(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return std::string_view::npos;
}

bool read_input_file(const std::string &name, const std::string &folder, const InputRules &rules,
                     std::string &content, std::string &error, const std::string &shown_name) {
    const std::string shown = shown_name.empty() ? name : shown_name;
    const auto fail = [&](const std::string &problem) {
        error = shown + ": " + problem;
        return false;
    };
    if (name.empty()) return fail("names no file");
    if (name.find('\0') != std::string::npos)
        return fail("a file name cannot hold a zero character");
    fs::path path(name);
    if (!folder.empty()) {
        if (!inside(name, folder)) return fail("lies outside the folder of the file that names it");
        path = fs::path(folder) / path;
    }

    std::string text;
#ifndef _WIN32
    // Opened without blocking (a FIFO would wait for a writer) and checked on the open
    // file itself, so that what is checked is what is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::string("cannot open (") + std::strerror(errno) + ")");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string why =
            std::string("is not a regular file (") + kind_of(info.st_mode) + ")";
        ::close(fd);
        return fail(why);
    }
    if (static_cast<unsigned long long>(info.st_size) > rules.max_bytes) {
        ::close(fd);
        return fail("is larger than " + size_text(rules.max_bytes));
    }
    // Read in pieces to the cap; a file that grows past it meanwhile is refused too. The
    // size it has now is made room for at once.
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int reason = errno;
            ::close(fd);
            return fail(std::string("cannot read (") + std::strerror(reason) + ")");
        }
        if (got == 0) break;
        if (text.size() + static_cast<std::size_t>(got) > rules.max_bytes) {
            ::close(fd);
            return fail("is larger than " + size_text(rules.max_bytes));
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
#else
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return fail("cannot open (" + ec.message() + ")");
    if (status.type() != fs::file_type::regular)
        return fail(std::string("is not a regular file (") + kind_of(status.type()) + ")");
    std::FILE *in = std::fopen(path.string().c_str(), "rb");
    if (in == nullptr) return fail(std::string("cannot open (") + std::strerror(errno) + ")");
    char chunk[65536];
    std::size_t got = 0;
    errno = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (text.size() + got > rules.max_bytes) {
            std::fclose(in);
            return fail("is larger than " + size_text(rules.max_bytes));
        }
        text.append(chunk, got);
    }
    const bool failed = std::ferror(in) != 0;
    const int reason = errno;
    std::fclose(in);
    if (failed)
        return fail(std::string("cannot read (") +
                    (reason != 0 ? std::strerror(reason) : "the file could not be read") + ")");
#endif
    if (rules.max_json_depth > 0) {
        const std::size_t at = json_too_deep_at(text, rules.max_json_depth);
        if (at != std::string_view::npos)
            return fail("JSON nested deeper than " + std::to_string(rules.max_json_depth) +
                        " levels at byte " + std::to_string(at));
    }
    content = std::move(text);
    return true;
}

} // namespace tavencam::files
