// The input gate: regular files only, inside their folder, within a size cap and a JSON
// nesting limit.
#include "files/input_gate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <functional>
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

namespace {

// The gate itself, the bytes handed to `sink` as they are read: `sink.start(size)` with
// the size the file has when opened; `sink.room(read, n)`, where the next bytes go and
// how many fit, given how many were read; `sink.took(at, n)` once n bytes are there
// (false stops the reading); `sink.done(read, fail)` at the end, for the checks on the
// whole file. The size cap holds before and while reading.
template <typename Sink>
bool read_through(const std::string &name, const std::string &folder, const InputRules &rules,
                  Sink &sink, std::string &error, const std::string &shown_name) {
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
    std::size_t size = 0;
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
    sink.start(static_cast<std::size_t>(info.st_size));
    // Read to the cap (and a byte past it, to see a file that grew beyond it meanwhile).
    for (;;) {
        std::size_t n = 0;
        char *at = sink.room(size, n);
        n = std::min(n, rules.max_bytes + 1 - size);
        const ssize_t got = ::read(fd, at, n);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int reason = errno;
            ::close(fd);
            return fail(std::string("cannot read (") + std::strerror(reason) + ")");
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        if (size > rules.max_bytes) {
            ::close(fd);
            return fail("is larger than " + size_text(rules.max_bytes));
        }
        if (!sink.took(at, static_cast<std::size_t>(got))) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
#else
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return fail("cannot open (" + ec.message() + ")");
    if (status.type() != fs::file_type::regular)
        return fail(std::string("is not a regular file (") + kind_of(status.type()) + ")");
    const std::uintmax_t opened_size = fs::file_size(path, ec);
    if (ec) return fail("cannot open (" + ec.message() + ")");
    if (opened_size > rules.max_bytes) return fail("is larger than " + size_text(rules.max_bytes));
    std::FILE *in = std::fopen(path.string().c_str(), "rb");
    if (in == nullptr) return fail(std::string("cannot open (") + std::strerror(errno) + ")");
    sink.start(static_cast<std::size_t>(opened_size));
    errno = 0;
    for (;;) {
        std::size_t n = 0;
        char *at = sink.room(size, n);
        n = std::min(n, rules.max_bytes + 1 - size);
        const std::size_t got = std::fread(at, 1, n, in);
        if (got == 0) break;
        size += got;
        if (size > rules.max_bytes) {
            std::fclose(in);
            return fail("is larger than " + size_text(rules.max_bytes));
        }
        if (!sink.took(at, got)) {
            std::fclose(in);
            return false;
        }
    }
    const bool failed = std::ferror(in) != 0;
    const int reason = errno;
    std::fclose(in);
    if (failed)
        return fail(std::string("cannot read (") +
                    (reason != 0 ? std::strerror(reason) : "the file could not be read") + ")");
#endif
    return sink.done(size, fail);
}

constexpr std::size_t kPiece = 65536;

// Keeps the bytes in `Bytes` (a string or a byte vector), read straight into its storage,
// room made at once for the size the file has when opened: the bytes are copied once.
template <typename Bytes>
struct KeepSink {
    const InputRules &rules;
    Bytes text;
    void start(std::size_t size) { text.resize(std::min(size, rules.max_bytes) + 1); }
    char *room(std::size_t read, std::size_t &n) {
        if (read == text.size()) text.resize(read + kPiece);
        n = text.size() - read;
        return reinterpret_cast<char *>(&text[read]);
    }
    bool took(const char *, std::size_t) { return true; }
    template <typename Fail>
    bool done(std::size_t size, const Fail &fail) {
        text.resize(size);
        if (rules.max_json_depth > 0) {
            const std::size_t at = json_too_deep_at(
                std::string_view(reinterpret_cast<const char *>(text.data()), text.size()),
                rules.max_json_depth);
            if (at != std::string_view::npos)
                return fail("JSON nested deeper than " + std::to_string(rules.max_json_depth) +
                            " levels at byte " + std::to_string(at));
        }
        return true;
    }
};

template <typename Bytes>
bool read_into(const std::string &name, const std::string &folder, const InputRules &rules,
               Bytes &content, std::string &error, const std::string &shown) {
    KeepSink<Bytes> sink{rules, {}};
    if (!read_through(name, folder, rules, sink, error, shown)) return false;
    content = std::move(sink.text);
    return true;
}

// Hands the bytes on a piece at a time through one buffer of its own.
struct PieceSink {
    const std::function<bool(std::string_view)> &piece;
    std::size_t *size_now;
    std::vector<char> buffer;
    void start(std::size_t size) {
        if (size_now != nullptr) *size_now = size;
        buffer.resize(kPiece);
    }
    char *room(std::size_t, std::size_t &n) {
        n = buffer.size();
        return buffer.data();
    }
    bool took(const char *at, std::size_t n) { return piece(std::string_view(at, n)); }
    template <typename Fail>
    bool done(std::size_t, const Fail &) {
        return true;
    }
};

} // namespace

bool read_input_file(const std::string &name, const std::string &folder, const InputRules &rules,
                     std::string &content, std::string &error, const std::string &shown) {
    return read_into(name, folder, rules, content, error, shown);
}

bool read_input_file(const std::string &name, const std::string &folder, const InputRules &rules,
                     std::vector<unsigned char> &content, std::string &error,
                     const std::string &shown) {
    return read_into(name, folder, rules, content, error, shown);
}

bool read_input_pieces(const std::string &name, const std::string &folder, const InputRules &rules,
                       const std::function<bool(std::string_view)> &piece, std::string &error,
                       std::size_t *size_now, const std::string &shown) {
    PieceSink sink{piece, size_now, {}};
    return read_through(name, folder, rules, sink, error, shown);
}

} // namespace tavencam::files
