// User preset file format: the key table, the line writer and the line reader.
#include "presets/preset_file.h"

#include "presets/conversions.h"

#include <array>
#include <cstring>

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

void apply_preset_stream(MotionSettings &settings, std::FILE *file) {
    int next_point[kPresetCurveCount] = {}; // running point counters, one per curve
    char line[kLineChunk];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char key[kPresetKeyTextMax + 1];
        double a = 0.0, b = 0.0;
        static_assert(kPresetKeyTextMax == 127, "the scan's field width");
        const int got = std::sscanf(line, "%127s %lf %lf", key, &a, &b);
        if (got < 2) continue;
        const PresetKey *k = find_key(key);
        if (k == nullptr) continue;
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
}

} // namespace tavencam
