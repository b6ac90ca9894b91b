// User preset file format: the key table, the line writer and the line reader.
#include "presets/preset_file.h"

#include "engine/setting_limits.h"

#include "presets/conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace tavencam {

// ---------------------------------------------------------------------------------------
// The key table: one row per line of a preset file, in the order of the settings table's
// preset lines. A number setting is one key, its member's name; a curve is a count key and
// a point key, its name followed by "_count" and "_pt".

namespace {

/// The settings' rows in the order of their preset lines.
constexpr std::array<int, kSettingCount> rows_in_line_order() {
    std::array<int, kSettingCount> rows{};
    for (const SettingRow &row : kSettings) rows[row.preset_line] = row.index;
    return rows;
}
constexpr std::array<int, kSettingCount> kLineOrder = rows_in_line_order();

/// The two key texts of a curve.
struct CurveKeyText {
    char count[kPresetKeyTextMax + 1]; ///< "<name>_count"
    char point[kPresetKeyTextMax + 1]; ///< "<name>_pt"
};

constexpr void join_key(char *out, const char *name, const char *suffix) {
    int n = 0;
    for (const char *c = name; *c != '\0'; ++c) out[n++] = *c;
    for (const char *c = suffix; *c != '\0'; ++c) out[n++] = *c;
    if (n > kPresetKeyTextMax) throw "key too long";
    out[n] = '\0';
}

/// The curves' key texts, in line order.
constexpr std::array<CurveKeyText, kPresetCurveCount> curve_key_texts() {
    std::array<CurveKeyText, kPresetCurveCount> texts{};
    int n = 0;
    for (int index : kLineOrder) {
        const SettingRow &row = kSettings[index];
        if (row.kind != SettingKind::curve) continue;
        join_key(texts[n].count, row.name, "_count");
        join_key(texts[n].point, row.name, "_pt");
        ++n;
    }
    return texts;
}
constexpr std::array<CurveKeyText, kPresetCurveCount> kCurveKeyTexts = curve_key_texts();

constexpr std::array<PresetKey, kPresetKeyCount> key_table() {
    std::array<PresetKey, kPresetKeyCount> keys{};
    int n = 0, curve = 0;
    for (int index : kLineOrder) {
        const SettingRow &row = kSettings[index];
        switch (row.kind) {
        case SettingKind::flag:
        case SettingKind::integer:
            keys[n++] = {row.name, PresetKeyKind::Int, row.integer, nullptr, nullptr, -1};
            break;
        case SettingKind::real:
            keys[n++] = {row.name, PresetKeyKind::Real, nullptr, row.real, nullptr, -1};
            break;
        case SettingKind::curve:
            keys[n++] = {kCurveKeyTexts[curve].count,
                         PresetKeyKind::Count,
                         nullptr,
                         nullptr,
                         row.curve,
                         curve};
            keys[n++] = {kCurveKeyTexts[curve].point,
                         PresetKeyKind::Point,
                         nullptr,
                         nullptr,
                         row.curve,
                         curve};
            ++curve;
            break;
        }
    }
    return keys;
}

} // namespace

constexpr std::array<PresetKey, kPresetKeyCount> kPresetKeys = key_table();

// ---------------------------------------------------------------------------------------
// Writer and reader.

namespace {

constexpr int kLineChunk = 512; // 511 characters and the terminator

void write_key_line(std::FILE *f, const MotionSettings &settings, const PresetKey &k) {
    switch (k.kind) {
    case PresetKeyKind::Int:
        std::fprintf(f, "%s %d\n", k.key, settings.*k.integer);
        break;
    case PresetKeyKind::Real:
        std::fprintf(f, "%s %.6f\n", k.key, settings.*k.real);
        break;
    case PresetKeyKind::Count:
        std::fprintf(f, "%s %d\n", k.key, curve_point_count(settings.*k.curve));
        break;
    case PresetKeyKind::Point: {
        const ResponseCurve &c = settings.*k.curve;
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

bool write_preset_lines(std::FILE *file, const MotionSettings &settings) {
    for (const PresetKey &k : kPresetKeys) write_key_line(file, settings, k);
    return std::ferror(file) == 0;
}

namespace {

/// The setting a key line sets.
const SettingRow &row_of(const PresetKey &k) {
    for (const SettingRow &row : kSettings) {
        if ((k.integer != nullptr && row.integer == k.integer) ||
            (k.real != nullptr && row.real == k.real) ||
            (k.curve != nullptr && row.curve == k.curve))
            return row;
    }
    return kSettings[0]; // every key has its row (the key table is made from them)
}

/// The `n`-th word of a line (from 0), as written, or "" when it has fewer.
std::string_view word(const char *line, int n) {
    std::string_view text(line);
    for (int i = 0;; ++i) {
        const std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
        if (start == std::string_view::npos) return {};
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find_first_of(" \t\r\n\f\v"), text.size());
        if (i == n) return text.substr(0, end);
        text.remove_prefix(end);
    }
}

/// Whether the numbers of a line are ones its setting can hold; the first refusal of a
/// stream goes into `refusal` ("line N: ...").
bool line_allowed(const PresetKey &k, int got, double a, double b, const char *line,
                  int line_number, char *refusal, std::size_t size, bool &refused) {
    const SettingRow &row = row_of(k);
    if (k.kind == PresetKeyKind::Int && row.control.style == PanelStyle::popup) {
        if (std::isfinite(a)) return true; // an index the popup does not know is its matter
    }
    int bad_word = 0;
    double bad = a;
    if (k.kind == PresetKeyKind::Count) {
        if (std::isfinite(a)) return true; // bounded to the curve's slots, as documented
    } else if (!setting_value_allowed(row, a)) {
        bad_word = 1;
    } else if (k.kind == PresetKeyKind::Point && got >= 3 && !setting_value_allowed(row, b)) {
        bad_word = 2;
        bad = b;
    } else {
        return true;
    }
    if (bad_word == 0) bad_word = 1;
    if (!refused && refusal != nullptr && size > 0) {
        char problem[256];
        const std::string written(word(line, bad_word));
        describe_refused_setting(row, bad, written.c_str(), problem, sizeof problem);
        print_cut(refusal, size, "line %d: %s", line_number, problem);
    }
    refused = true;
    return false;
}

} // namespace

bool apply_preset_stream(MotionSettings &settings, std::FILE *file, char *refusal,
                         std::size_t size) {
    int next_point[kPresetCurveCount] = {}; // running point counters, one per curve
    char line[kLineChunk];
    int line_number = 0;
    bool refused = false;
    bool line_continues = false; // the chunk before did not end its line
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (!line_continues) ++line_number;
        line_continues = std::strchr(line, '\n') == nullptr;
        char key[kPresetKeyTextMax + 1];
        double a = 0.0, b = 0.0;
        static_assert(kPresetKeyTextMax == 127, "the scan's field width");
        const int got = std::sscanf(line, "%127s %lf %lf", key, &a, &b);
        if (got < 2) continue;
        const PresetKey *k = find_key(key);
        if (k == nullptr) continue;
        if (!line_allowed(*k, got, a, b, line, line_number, refusal, size, refused)) continue;
        int *counter = k->curve_slot >= 0 ? &next_point[k->curve_slot] : nullptr;
        switch (k->kind) {
        case PresetKeyKind::Int:
            settings.*k->integer = truncate_to_int(a);
            break;
        case PresetKeyKind::Real:
            settings.*k->real = a;
            break;
        case PresetKeyKind::Count: {
            ResponseCurve &c = settings.*k->curve;
            c.count = truncate_clamped(a, 0, kMaxCurvePoints);
            c.selected = -1;
            *counter = 0;
            break;
        }
        case PresetKeyKind::Point: {
            ResponseCurve &c = settings.*k->curve;
            if (got < 3 || *counter >= curve_point_count(c)) break;
            c.points[*counter] = CurvePoint{a, b};
            ++*counter;
            break;
        }
        }
    }
    return !refused;
}

} // namespace tavencam
