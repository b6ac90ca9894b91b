// User preset folder: resolving the folder, listing it, and the four file operations.
// Every call to the file system goes through the platform glue (plugin/platform.h).
#include "presets/preset_folder.h"

#include "plugin/globals.h"
#include "plugin/platform.h"
#include "presets/preset_file.h"
#include "presets/preset_names.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavencam {

namespace {

using platform::kSeparator;

struct UserPresetEntry {
    char name[kPresetNameMax + 1]; ///< display name, terminated
    char path[kPresetPathMax + 1]; ///< the file's full path, terminated
};

// Process-wide: the folder, resolved once, and the list of the last rescan.
char folder_path[kPresetPathMax + 1];
UserPresetEntry entries[kMaxUserPresets];
int entry_count = 0;

/// Copies at most `max` characters of `src` into `dst` (which holds max + 1).
void copy_bounded(char *dst, const char *src, std::size_t max) {
    std::size_t n = std::strlen(src);
    if (n > max) n = max;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

/// Joins folder, separator, file part and suffix into `out` (kPresetPathMax + 1 bytes).
/// False when the result does not fit: a cut path would name another file.
bool join_path(char *out, const char *file, const char *suffix) {
    const int n =
        std::snprintf(out, kPresetPathMax + 1, "%s%c%s%s", folder_path, kSeparator, file, suffix);
    return n >= 0 && n <= kPresetPathMax;
}

bool has_preset_extension(const char *file, std::size_t length) {
    const std::size_t ext = std::strlen(kPresetExtension);
    if (length < ext) return false;
    const char *tail = file + (length - ext);
#if defined(_WIN32)
    // The Windows file system ignores case, and so does its "*.txt" listing.
    for (std::size_t i = 0; i < ext; ++i)
        if ((tail[i] | 0x20) != kPresetExtension[i]) return false;
    return true;
#else
    return std::strcmp(tail, kPresetExtension) == 0;
#endif
}

bool in_list(int index) {
    return index >= 0 && index < entry_count;
}

// Saves of this process so far: one part of each temporary file's tag.
std::uint64_t saves_started = 0;

/// Eight hex digits that differ between the saves of this process and, almost surely,
/// between those of processes saving into the same folder at the same time.
unsigned long next_temp_tag() {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t x = (static_cast<std::uint64_t>(platform::process_id()) << 32) ^
                      (++saves_started * 0x9E3779B97F4A7C15ull) ^ ticks;
    // The finaliser of splitmix64 spreads every input bit over the tag.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<unsigned long>(x & 0xFFFFFFFFull);
}

/// Creates Save's temporary file "<path>.<tag>.tmp" (kPresetTempTagLength characters
/// after the preset's path) beside the preset file, under a name
/// nothing in the folder has: exclusively and without following links, so that a file
/// or link planted in the folder is never written through. Leaves its path in `temp`
/// (kPresetPathMax + 1 bytes). Null when no such file could be created.
std::FILE *create_temp_beside(const char *path, char *temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int n =
            std::snprintf(temp, kPresetPathMax + 1, "%s.%08lx.tmp", path, next_temp_tag());
        if (n < 0 || n > kPresetPathMax) return nullptr;
        if (std::FILE *f = platform::create_new_file(temp)) return f;
        // Only a name already taken is worth another try; any other refusal would repeat.
        if (platform::path_is_free(temp)) return nullptr;
    }
    return nullptr;
}

/// A name Save and Rename may use in this folder.
bool acceptable_name(const char *name) {
    return check_preset_name(name, std::strlen(folder_path)) == PresetNameProblem::None;
}

/// Enters one listed file into the list; stops the listing once the list is full.
bool add_listed_file(const char *file, bool directory, void *) {
    if (entry_count >= kMaxUserPresets) return false;
    const std::size_t length = std::strlen(file);
    if (directory || length > static_cast<std::size_t>(kPresetNameMax) ||
        !has_preset_extension(file, length))
        return true;
    UserPresetEntry &e = entries[entry_count];
    if (!join_path(e.path, file, "")) return true;
    copy_bounded(e.name, file, kPresetNameMax);
    if (char *dot = std::strrchr(e.name, '.')) *dot = '\0';
    ++entry_count;
    return true;
}

} // namespace

const char *preset_folder() {
    if (folder_path[0] != '\0') return folder_path;

    char base[kPresetPathMax + 1] = {};
    const char *content =
        host_globals.dir_info != nullptr ? host_globals.dir_info("Content") : nullptr;
    if (content != nullptr && content[0] != '\0') {
        copy_bounded(base, content, kPresetPathMax);
    } else if (!platform::current_directory(base, sizeof base)) {
        return folder_path; // no base directory: stays unresolved
    }
    // Without any base the folder would land in the file system's root: leave it unknown.
    if (base[0] == '\0') return folder_path;
    const std::size_t len = std::strlen(base);
    if (base[len - 1] == kSeparator) base[len - 1] = '\0';

    char joined[kPresetPathMax + 2 + 16];
    std::snprintf(joined, sizeof joined, "%s%c%s", base, kSeparator, kPresetFolderName);
    copy_bounded(folder_path, joined, kPresetPathMax);

    platform::make_directory(folder_path); // an existing folder is fine
    return folder_path;
}

void rescan_user_presets() {
    preset_folder();
    entry_count = 0;
    if (folder_path[0] == '\0') return;
    platform::list_directory(folder_path, add_listed_file, nullptr);
}

int user_preset_count() {
    return entry_count;
}

const char *user_preset_name(int index) {
    return in_list(index) ? entries[index].name : "";
}

bool save_user_preset(const MotionInstance &inst, const char *name) {
    preset_folder();
    if (folder_path[0] == '\0' || !acceptable_name(name)) return false;
    char path[kPresetPathMax + 1];
    char temp[kPresetPathMax + 1];
    if (!join_path(path, name, kPresetExtension)) return false;

    // Written beside the file and renamed over it once complete, so that a failed write
    // never leaves a cut preset behind and the file is always one save's whole output.
    // The rename replaces whatever has the preset's name, a link included, and never
    // writes through it.
    std::FILE *f = create_temp_beside(path, temp);
    if (f == nullptr) return false;
    const bool written = write_preset_lines(f, inst);
    const bool closed = std::fclose(f) == 0;
    if (written && closed && platform::rename_file(temp, path)) return true;
    platform::remove_file(temp);
    return false;
}

bool load_user_preset(MotionInstance &inst, int index, char *refusal, std::size_t size) {
    if (!in_list(index)) return true;
    std::FILE *f = platform::open_for_reading(entries[index].path);
    if (f == nullptr) return true;
    const bool taken = apply_preset_stream(inst, f, refusal, size);
    std::fclose(f);
    return taken;
}

bool rename_user_preset(int index, const char *new_name) {
    if (!in_list(index) || !acceptable_name(new_name)) return false;
    char path[kPresetPathMax + 1];
    if (!join_path(path, new_name, kPresetExtension)) return false;
    if (!platform::path_is_free(path) || !platform::rename_file(entries[index].path, path))
        return false;
    rescan_user_presets();
    return true;
}

bool delete_user_preset(int index) {
    if (!in_list(index)) return false;
    if (!platform::remove_file(entries[index].path)) return false;
    rescan_user_presets();
    return true;
}

} // namespace tavencam
