/// Built-in presets: eight ready-made motion styles, applied over the defaults.
///
/// The panel's built-in "Preset" popup lists "None" and the eight styles by index; its
/// set handler calls `apply_builtin_preset` on the instance's settings, then does what a
/// preset means for the rest of the instance (the popups, the springs, the channels).
/// The values are one constant table, `kBuiltinPresetValues`: a row per setting a style
/// writes, a column per style.
#ifndef TAVENCAM_PRESETS_BUILTIN_PRESETS_H
#define TAVENCAM_PRESETS_BUILTIN_PRESETS_H

#include "engine/settings.h"

#include <span>

namespace tavencam {

/// Number of styles; popup indices 1..kBuiltinPresetCount select them, 0 is "None".
constexpr int kBuiltinPresetCount = 8;

/// One setting as the eight styles set it: a real, flag or integer row of the settings
/// table (an integer setting's values are whole numbers).
struct BuiltinPresetValue {
    const SettingRow *setting;          ///< the setting written
    double values[kBuiltinPresetCount]; ///< column i is the style of popup index i + 1, in its unit
};

/// The settings the styles write, one row each.
extern const std::span<const BuiltinPresetValue> kBuiltinPresetValues;

/// Popup entry `index`: "None", "Handheld", ..., "Action"; the empty text outside 0..8.
const char *builtin_preset_name(int index);

/// Resets every setting to its default (the curves keep their open editor windows) and
/// writes preset `index` (1..8) over them. Index below 1 does nothing; above 8 leaves
/// only the defaults.
void apply_builtin_preset(MotionSettings &settings, int index);

} // namespace tavencam

#endif
