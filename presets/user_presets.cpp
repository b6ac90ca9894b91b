// User preset files: the folder, the list, the four file operations and the buttons' logic.
// Directory listing and file operations go through std::filesystem with error codes, so
// that no exception leaves the module.
#include "presets/user_presets.h"

#include "plugin/channels.h"
#include "plugin/globals.h"
#include "presets/builtin_presets.h"
#include "presets/conversions.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace tavencam {

namespace fs = std::filesystem;

// Each row fills exactly one of the three member pointers and leaves the others null; readers of
// the table rely on that to tell rows apart. The stringised field name is the key in the file, so
// renaming such a field in MotionInstance makes older preset files lose that setting.
#define TC_INT(member)                                                                             \
    { #member, PresetKeyKind::Int, &MotionInstance::member, nullptr, nullptr }
#define TC_REAL(member)                                                                            \
    { #member, PresetKeyKind::Real, nullptr, &MotionInstance::member, nullptr }
// The key is given separately because two rows share one curve field, one for its count and one
// for its points.
#define TC_CURVE(key, kind, member)                                                                \
    { key, kind, nullptr, nullptr, &MotionInstance::member }

// Rows may be reordered, since the reader looks keys up by name, except that a curve's count row
// must stay ahead of its point row: the count line sets the limit for the points that follow and
// restarts their numbering. The number of rows must equal kPresetKeyCount, as a missing one would
// leave a null key for find_key to compare.
const PresetKey kPresetKeys[kPresetKeyCount] = {
    TC_INT(global_enable),
    TC_REAL(master_mix),
    TC_REAL(shake_amount),
    TC_REAL(shake_freq),
    TC_INT(shake_seed),
    TC_REAL(wobble_amount),
    TC_REAL(wobble_freq),
    TC_REAL(micro_amount),
    TC_REAL(micro_freq),
    TC_REAL(gait_amount),
    TC_REAL(gait_freq),
    TC_REAL(footfall_impact),
    TC_REAL(speed_walk),
    TC_REAL(speed_run),
    TC_INT(always_shake),
    TC_INT(always_wobble),
    TC_INT(always_gait),
    TC_INT(always_micro),
    TC_INT(rig_type),
    TC_REAL(breathing_amount),
    TC_REAL(breathing_rate),
    TC_REAL(heartbeat_amount),
    TC_REAL(heartbeat_rate),
    TC_REAL(fatigue_rate),
    TC_REAL(fatigue_max),
    TC_REAL(banking_amount),
    TC_REAL(wind_amount),
    TC_REAL(wind_gustiness),
    TC_REAL(terrain_roughness),
    TC_REAL(anticipation_amount),
    TC_REAL(startup_duration),
    TC_REAL(phys_pos_weight),
    TC_REAL(phys_pos_spring),
    TC_REAL(phys_pos_damping),
    TC_REAL(phys_rot_weight),
    TC_REAL(phys_rot_spring),
    TC_REAL(phys_rot_damping),
    TC_INT(enable_pos_x),
    TC_INT(enable_pos_y),
    TC_INT(enable_pos_z),
    TC_INT(enable_rot_h),
    TC_INT(enable_rot_p),
    TC_INT(enable_rot_b),
    TC_REAL(infl_pos_x),
    TC_REAL(infl_pos_y),
    TC_REAL(infl_pos_z),
    TC_REAL(infl_rot_h),
    TC_REAL(infl_rot_p),
    TC_REAL(infl_rot_b),
    TC_REAL(limit_speed),
    TC_REAL(limit_ang_rate),
    TC_REAL(limit_angle),
    TC_REAL(key_guard_frames),
    TC_INT(shake_enable),
    TC_INT(wobble_enable),
    TC_INT(micro_enable),
    TC_INT(gait_enable),
    TC_INT(breathing_enable),
    TC_INT(heartbeat_enable),
    TC_INT(fatigue_enable),
    TC_INT(banking_enable),
    TC_INT(wind_enable),
    TC_INT(terrain_enable),
    TC_INT(anticipation_enable),
    TC_INT(startup_enable),
    TC_INT(phys_pos_enable),
    TC_INT(phys_rot_enable),
    TC_INT(trail_show),
    TC_INT(phys_pos_curve_en),
    TC_INT(phys_rot_curve_en),
    TC_CURVE("phys_pos_curve_count", PresetKeyKind::Count, phys_pos_curve),
    TC_CURVE("phys_pos_curve_pt", PresetKeyKind::Point, phys_pos_curve),
    TC_CURVE("phys_rot_curve_count", PresetKeyKind::Count, phys_rot_curve),
    TC_CURVE("phys_rot_curve_pt", PresetKeyKind::Point, phys_rot_curve),
};

#undef TC_INT
#undef TC_REAL
#undef TC_CURVE

namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr int kLineChunk = 512; // 511 characters and the terminator
// Must agree with the width written out in the "%127s" of apply_preset_stream, which bounds what
// sscanf stores in the key buffer.
constexpr int kKeyMax = 127;

// The path is kept beside the name because the name has lost its extension, whose case can vary on
// Windows.
struct UserPresetEntry {
    char name[kPresetNameMax + 1];
    char path[kPresetPathMax + 1];
};

// Process-wide: the folder, resolved once, and the list of the last rescan.
char folder_path[kPresetPathMax + 1];
// An index into this table holds until the next rescan, which refills it from slot 0 and may put
// another preset at the same place.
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
    // snprintf returns the length the whole text needs, not what it stored. 1023 characters plus
    // the terminator just fill the buffer; a return of 1024 means the last character was cut, and
    // a negative one means formatting failed.
    const int n =
        std::snprintf(out, kPresetPathMax + 1, "%s%c%s%s", folder_path, kSeparator, file, suffix);
    return n >= 0 && n <= kPresetPathMax;
}

/// A plain file name: not empty, no folder separators, no drive colon.
bool plain_file_name(const char *name) {
    if (name == nullptr || name[0] == '\0') return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

bool has_preset_extension(const std::string &file) {
    const std::size_t ext = std::strlen(kPresetExtension);
    // The size is unsigned, so without this test the subtraction below would wrap for a name
    // shorter than the extension.
    if (file.size() < ext) return false;
    // In the Windows branch, setting bit 0x20 turns an ASCII capital into its small letter and
    // leaves the dot (0x2E) as it is, so ".TXT" matches. This needs kPresetExtension itself to be
    // in small letters.
    const char *tail = file.c_str() + (file.size() - ext);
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

bool message_service_ready(const MotionInstance *inst) {
    return inst != nullptr && host_globals.messages != nullptr;
}

/// Rename and Delete act on the selected preset: with the message service and an
/// instance, true when a preset is selected, else says "No preset selected." and false.
bool preset_selected_or_said(const MotionInstance *inst) {
    if (!message_service_ready(inst)) return false;
    if (in_list(inst->user_preset_index)) return true;
    host_globals.messages->info(preset_text::kNoneSelected, nullptr);
    return false;
}

void write_key_line(std::FILE *f, const MotionInstance &inst, const PresetKey &k) {
    switch (k.kind) {
    case PresetKeyKind::Int:
        std::fprintf(f, "%s %d\n", k.key, inst.*k.integer);
        break;
    case PresetKeyKind::Real:
        // Six decimals bound the precision of a round trip: 0.1234567 comes back as 0.123457, and
        // 0.0000004 as 0.
        std::fprintf(f, "%s %.6f\n", k.key, inst.*k.real);
        break;
    case PresetKeyKind::Count:
        std::fprintf(f, "%s %d\n", k.key, curve_point_count(inst.*k.curve));
        break;
    case PresetKeyKind::Point: {
        const ResponseCurve &c = inst.*k.curve;
        // The same function supplies the number on the count line, so the count and the point
        // lines that follow it agree.
        const int n = curve_point_count(c);
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%s %.8f %.8f\n", k.key, c.points[i].x, c.points[i].value);
        break;
    }
    }
}

const PresetKey *find_key(const char *key) {
    for (const PresetKey &k : kPresetKeys)
        if (std::strcmp(k.key, key) == 0) return &k;
    return nullptr;
}

} // namespace

const char *preset_folder() {
    // Once resolved, the folder stays fixed for the process, even if the host's content directory
    // changes later.
    if (folder_path[0] != '\0') return folder_path;

    char base[kPresetPathMax + 1] = {};
    const char *content =
        host_globals.dir_info != nullptr ? host_globals.dir_info("Content") : nullptr;
    if (content != nullptr && content[0] != '\0') {
        copy_bounded(base, content, kPresetPathMax);
    } else {
        std::error_code ec;
        const std::string cwd = fs::current_path(ec).string();
        if (ec) return folder_path; // no base directory: stays unresolved
        copy_bounded(base, cwd.c_str(), kPresetPathMax);
    }
    // Without any base the folder would land in the file system's root: leave it unknown.
    if (base[0] == '\0') return folder_path;
    const std::size_t len = std::strlen(base);
    // Drops one trailing separator so that the join below doesn't double it. A base of "/" becomes
    // empty here and still gives "/TavencamPresets", which is why the test for a missing base
    // comes first.
    if (base[len - 1] == kSeparator) base[len - 1] = '\0';

    // Room for the longest base (1023), the separator, the 15 characters of the folder name and
    // the terminator: 1040 of 1041 bytes. A longer folder name needs a larger allowance.
    char joined[kPresetPathMax + 2 + 16];
    std::snprintf(joined, sizeof joined, "%s%c%s", base, kSeparator, kPresetFolderName);
    copy_bounded(folder_path, joined, kPresetPathMax);

    std::error_code ec;
    // Creates the last level alone, so the base must exist. A failure isn't reported here; it
    // shows when a save cannot open its file or a rescan finds nothing.
    fs::create_directory(folder_path, ec); // an existing folder is fine
    return folder_path;
}

void rescan_user_presets() {
    preset_folder();
    // Reset before the folder test, so an unknown folder also empties the list.
    entry_count = 0;
    if (folder_path[0] == '\0') return;

    std::error_code ec;
    fs::directory_iterator it(folder_path, ec);
    // increment(ec) stands in for ++, which would throw on a read error. An error ends the loop
    // and keeps the entries found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (entry_count >= kMaxUserPresets) break;
        // A separate code, so that failing to query one entry's type doesn't end the whole listing
        // through `ec`; such an entry is treated as a file.
        std::error_code type_ec;
        if (it->is_directory(type_ec)) continue;
        const std::string file = it->path().filename().string();
        // The limit counts the extension, so a listed display name has at most 251 characters.
        if (file.size() > static_cast<std::size_t>(kPresetNameMax) || !has_preset_extension(file))
            continue;
        // The slot is filled in place but counts only after the increment at the end; an entry
        // skipped on the way leaves it for the next file.
        UserPresetEntry &e = entries[entry_count];
        if (!join_path(e.path, file.c_str(), "")) continue;
        copy_bounded(e.name, file.c_str(), kPresetNameMax);
        // Cuts at the last dot, so "walk.v2.txt" shows as "walk.v2".
        if (char *dot = std::strrchr(e.name, '.')) *dot = '\0';
        ++entry_count;
    }
}

int user_preset_count() {
    return entry_count;
}

const char *user_preset_name(int index) {
    // The pointer leads into the table itself, so its text changes with the next rescan; copy it
    // to keep it longer.
    return in_list(index) ? entries[index].name : "";
}

bool save_user_preset(const MotionInstance &inst, const char *name) {
    preset_folder();
    if (folder_path[0] == '\0' || !plain_file_name(name)) return false;
    char path[kPresetPathMax + 1];
    char temp[kPresetPathMax + 1];
    if (!join_path(path, name, kPresetExtension)) return false;
    // "walk.txt" is written as "walk.txt.tmp", which doesn't end in the preset extension, so a
    // leftover never appears in the list. The suffix also lowers the longest usable path to 1019
    // characters.
    if (std::snprintf(temp, sizeof temp, "%s.tmp", path) > kPresetPathMax) return false;

    // Written beside the file and renamed over it once complete, so that a failed write
    // never leaves a cut preset behind.
    std::FILE *f = std::fopen(temp, "w");
    if (f == nullptr) return false;
    for (const PresetKey &k : kPresetKeys) write_key_line(f, inst, k);
    // The error flag must be read before fclose, which ends the stream. fclose is tested as well
    // because it flushes the last buffered data and can fail then, for instance on a full disk.
    const bool written = std::ferror(f) == 0;
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed) fs::rename(temp, path, ec);
    if (!written || !closed || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void apply_preset_stream(MotionInstance &inst, std::FILE *file) {
    int next_point[2] = {0, 0}; // running counters of the position and rotation curves
    char line[kLineChunk];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char key[kKeyMax + 1];
        double a = 0.0, b = 0.0;
        const int got = std::sscanf(line, "%127s %lf %lf", key, &a, &b);
        if (got < 2) continue;
        const PresetKey *k = find_key(key);
        if (k == nullptr) continue;
        // Stays null for Int and Real rows, whose cases don't use it; Count and Point rows both
        // name a curve. Any curve other than phys_pos_curve takes the second counter.
        int *counter = nullptr;
        if (k->curve != nullptr)
            counter = &next_point[k->curve == &MotionInstance::phys_pos_curve ? 0 : 1];
        switch (k->kind) {
        case PresetKeyKind::Int:
            inst.*k->integer = truncate_to_int(a);
            break;
        case PresetKeyKind::Real:
            inst.*k->real = a;
            break;
        case PresetKeyKind::Count: {
            ResponseCurve &c = inst.*k->curve;
            c.count = truncate_clamped(a, 0, kMaxCurvePoints);
            // The old selection belonged to the replaced points and might lie beyond the new
            // count.
            c.selected = -1;
            *counter = 0;
            break;
        }
        case PresetKeyKind::Point: {
            ResponseCurve &c = inst.*k->curve;
            // With a count of 3, a fourth point line is ignored. Without a count line ahead of it,
            // the curve's present count is the limit.
            if (got < 3 || *counter >= curve_point_count(c)) break;
            c.points[*counter] = CurvePoint{a, b};
            ++*counter;
            break;
        }
        }
    }
}

void load_user_preset(MotionInstance &inst, int index) {
    if (!in_list(index)) return;
    std::FILE *f = std::fopen(entries[index].path, "r");
    if (f == nullptr) return;
    // Settings the file doesn't mention keep their present values.
    apply_preset_stream(inst, f);
    std::fclose(f);
}

bool rename_user_preset(int index, const char *new_name) {
    if (!in_list(index) || !plain_file_name(new_name)) return false;
    char path[kPresetPathMax + 1];
    if (!join_path(path, new_name, kPresetExtension)) return false;
    std::error_code ec;
    // fs::rename can silently replace an existing file, hence the test beforehand. symlink_status
    // looks at a link itself, so a link with a missing target also counts as taken, as does the
    // entry's own current name.
    const bool taken = fs::exists(fs::symlink_status(path, ec));
    // "Not found" is the wanted outcome, though it may arrive as an error code. With any other
    // error it is unknown whether the name is free, so the rename is refused.
    if (taken || (ec && ec != std::errc::no_such_file_or_directory)) return false;
    fs::rename(entries[index].path, path, ec);
    if (ec) return false;
    rescan_user_presets();
    return true;
}

bool delete_user_preset(int index) {
    if (!in_list(index)) return false;
    std::error_code ec;
    // remove returns false without an error code when the file is already gone, so both results
    // are tested.
    if (!fs::remove(entries[index].path, ec) || ec) return false;
    rescan_user_presets();
    return true;
}

bool user_preset_save_clicked(MotionInstance *inst) {
    if (!message_service_ready(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    pull_param_channels(*inst); // animated settings are saved with their time-0 values
    const char *answer = msg->askText("Save Preset", "Preset name:", "MyPreset");
    if (answer == nullptr || answer[0] == '\0') return false;
    // The answer lives only until the next message call.
    char name[kPresetPathMax + 1];
    // Measured on the full answer, because the copy below would shorten a long name and the preset
    // would be saved under a different one.
    const bool fits = std::strlen(answer) <= static_cast<std::size_t>(kPresetPathMax);
    copy_bounded(name, answer, kPresetPathMax);
    if (fits && save_user_preset(*inst, name)) {
        rescan_user_presets();
        msg->info(preset_text::kSaved, name);
    } else {
        msg->info(preset_text::kSaveFailed, nullptr);
    }
    return false;
}

bool user_preset_load_clicked(MotionInstance *inst) {
    if (inst == nullptr || !in_list(inst->user_preset_index)) return false;
    load_user_preset(*inst, inst->user_preset_index);
    // The order matters from here: the spring state built up under the old settings is cleared,
    // the channels are made ready before the loaded values are pushed into them, and the host is
    // told last, when everything is in place.
    clear_spring_state(inst->state);
    ensure_param_channels(*inst);
    push_param_channels(*inst);
    if (inst->inst_update != nullptr) inst->inst_update(LWITEMMOTION_HCLASS, inst);
    return true;
}

bool user_preset_rename_clicked(MotionInstance *inst) {
    if (!preset_selected_or_said(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    char current[kPresetNameMax + 1];
    copy_bounded(current, entries[inst->user_preset_index].name, kPresetNameMax);
    const char *answer = msg->askText("Rename Preset", "New name:", current);
    if (answer == nullptr || answer[0] == '\0') return false;
    char name[kPresetPathMax + 1];
    const bool fits = std::strlen(answer) <= static_cast<std::size_t>(kPresetPathMax);
    copy_bounded(name, answer, kPresetPathMax);
    if (!fits || !rename_user_preset(inst->user_preset_index, name)) {
        msg->info(preset_text::kRenameFailed, nullptr);
        return false;
    }
    // The rename has rescanned the folder, so the index may now lie past the end of the list.
    if (inst->user_preset_index >= entry_count) inst->user_preset_index = 0;
    return true;
}

bool user_preset_delete_clicked(MotionInstance *inst) {
    if (!preset_selected_or_said(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    // The fixed text takes 17 characters and the name at most 255, so 273 bytes with the
    // terminator fit.
    char question[300];
    std::snprintf(question, sizeof question, "Delete preset \"%s\"?",
                  entries[inst->user_preset_index].name);
    if (msg->yesNo("Delete Preset", question, nullptr) == 0) return false;
    if (!delete_user_preset(inst->user_preset_index)) {
        msg->info(preset_text::kDeleteFailed, nullptr);
        return false;
    }
    // Deleting entry 4 of 5 leaves a count of 4, so the index returns to 0; deleting entry 1 keeps
    // index 1, which now names whatever the rescan put there. With an empty list, index 0 counts
    // as no selection.
    if (inst->user_preset_index >= entry_count) inst->user_preset_index = 0;
    return true;
}

} // namespace tavencam
