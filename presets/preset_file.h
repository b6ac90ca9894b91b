/// User preset file format: the text of one preset file, written from and read into an
/// instance's settings record (`MotionSettings`).
///
/// A preset file holds one "key value" line per setting, in the order of the key table
/// `kPresetKeys`, which both the writer and the reader use. The keys and their order come
/// from the settings table (engine/settings.h): a setting's key is its member name. The reader
/// takes hand-edited and damaged files: unknown keys and short lines are skipped, numbers are taken
/// as read (ints truncated toward zero) unless their setting cannot hold them, and a curve's point
/// count is bounded to its 32 slots. The
/// folder and its list (presets/preset_folder.h) open and name the files; this part only turns
/// settings into lines and lines into settings.
#ifndef TAVENCAM_PRESETS_PRESET_FILE_H
#define TAVENCAM_PRESETS_PRESET_FILE_H

#include "engine/settings.h"

#include <array>
#include <cstdio>

namespace tavencam {

/// What a key line stores.
enum class PresetKeyKind {
    Int,   ///< an int field, written "%d", read truncated toward zero
    Real,  ///< a double field, written "%.6f"
    Count, ///< a curve's point count, written "%d", read clamped to 0..32
    Point, ///< one curve point per line: x and value, written "%.8f %.8f"
};

/// One line of a preset file. `integer`, `real` or `curve` is set according to the kind.
struct PresetKey {
    const char *key;                      ///< the line's first word, matched case-sensitively
    PresetKeyKind kind;                   ///< how the value is written and read
    int MotionSettings::*integer;         ///< Int: the field
    double MotionSettings::*real;         ///< Real: the field
    ResponseCurve MotionSettings::*curve; ///< Count and Point: the curve
    int curve_slot;                       ///< Count and Point: which curve, from 0; else -1
};

/// Number of curve settings; each is a count line and then one line per point.
constexpr int kPresetCurveCount = [] {
    int n = 0;
    for (const SettingRow &row : kSettings) n += row.kind == SettingKind::curve ? 1 : 0;
    return n;
}();
/// Lines of the key table, one per number setting and two per curve.
constexpr int kPresetKeyCount = kSettingCount + kPresetCurveCount;
/// Longest key the reader takes, in characters.
constexpr int kPresetKeyTextMax = 127;
/// The key table, in the order the lines are written: the settings table's preset lines.
extern const std::array<PresetKey, kPresetKeyCount> kPresetKeys;

/// Writes the settings as preset lines, in table order: every key once, and one
/// point line per point in use after each curve's count. False when the stream reports
/// a write error.
bool write_preset_lines(std::FILE *file, const MotionSettings &settings);

/// Applies preset lines read from an open text stream: 511-character chunks (a longer
/// line continues as a line of its own), unknown keys and lines without a number
/// skipped. Fields whose keys the stream lacks keep their values. A value its setting
/// cannot hold (engine/settings.h: not finite, or beyond the setting's limits) is refused:
/// its field keeps its value, and the first such line is described in `refusal` (cut to
/// `size`) as "line N: LABEL (KEY): VALUE ...". False when a line was refused.
bool apply_preset_stream(MotionSettings &settings, std::FILE *file, char *refusal = nullptr,
                         std::size_t size = 0);

} // namespace tavencam

#endif
