// The eight built-in motion styles and their application over the defaults.
#include "presets/builtin_presets.h"

#include <array>

namespace tavencam {

namespace {

// Applies a motion style in two steps: the settings go back to their defaults, then one column of
// kRows is written over them. Each row points at its entry in the settings table, whose member
// pointers tell which field takes the value. rows_are_whole checks the rows during compilation, so
// the writing loop needs no checks of its own.
constexpr const char *kPresetNames[kBuiltinPresetCount + 1] = {
    "None",         "Handheld", "Walk",        "Run",   "Steadicam",
    "Shoulder Rig", "Gimbal",   "Documentary", "Action"};

using S = MotionSettings;

} // namespace

namespace {

// Columns: Handheld, Walk, Run, Steadicam, Shoulder Rig, Gimbal, Documentary, Action.
constexpr BuiltinPresetValue kRows[] = {
    {&setting_row(&S::shake_amount), {1, 0.8, 1.5, 0.3, 0.4, 0.05, 0.5, 2}},
    {&setting_row(&S::shake_freq), {4, 3.5, 5, 3, 3, 2, 3, 6}},
    {&setting_row(&S::wobble_amount), {0.6, 0.5, 0.8, 0.2, 0.3, 0.02, 0.35, 1}},
    {&setting_row(&S::wobble_freq), {0.3, 0.25, 0.4, 0.15, 0.2, 0.1, 0.2, 0.5}},
    {&setting_row(&S::micro_amount), {0.25, 0.2, 0.35, 0.1, 0.5, 0.6, 0.15, 0.4}},
    {&setting_row(&S::micro_freq), {12, 14, 15, 10, 18, 22, 10, 16}},
    {&setting_row(&S::gait_amount), {0, 1, 2, 0.3, 0.8, 0, 0, 2.5}},
    {&setting_row(&S::gait_freq), {1.8, 1.8, 2.8, 1.6, 1.8, 1.8, 1.8, 3}},
    {&setting_row(&S::footfall_impact), {0, 0.6, 1.2, 0.1, 0.7, 0, 0, 1.5}},
    {&setting_row(&S::speed_walk), {0.5, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {&setting_row(&S::speed_run), {2, 1.5, 3, 2, 2, 2, 2, 2}},
    {&setting_row(&S::always_shake), {1, 0, 0, 0, 0, 0, 1, 1}},
    {&setting_row(&S::always_wobble), {1, 0, 0, 1, 0, 0, 1, 0}},
    {&setting_row(&S::always_micro), {1, 1, 1, 1, 1, 1, 1, 1}},
    {&setting_row(&S::rig_type), {0, 0, 0, 3, 1, 2, 0, 0}},
    {&setting_row(&S::breathing_amount), {0.5, 0.6, 1, 0.2, 0.3, 0, 0.6, 1.2}},
    {&setting_row(&S::heartbeat_amount), {0.3, 0.3, 0.6, 0.3, 0.3, 0.3, 0.15, 0.8}},
    {&setting_row(&S::fatigue_rate), {0.5, 0.5, 0.8, 0.5, 0.5, 0.5, 0.5, 1}},
    {&setting_row(&S::banking_amount), {0.6, 0.5, 0.7, 0.1, 0.3, 0.02, 0.3, 0.9}},
    {&setting_row(&S::wind_amount), {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.4}},
    {&setting_row(&S::wind_gustiness), {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.6}},
    {&setting_row(&S::terrain_roughness), {0, 0, 0, 0, 0, 0, 0, 0.3}},
    {&setting_row(&S::phys_pos_weight), {0.5, 0.7, 1, 0.2, 0.6, 0.1, 0.3, 1.2}},
    {&setting_row(&S::phys_pos_spring), {0.5, 0.45, 0.35, 0.7, 0.5, 0.8, 0.6, 0.3}},
    {&setting_row(&S::phys_pos_damping), {0.4, 0.4, 0.35, 0.6, 0.5, 0.7, 0.5, 0.3}},
    {&setting_row(&S::phys_rot_weight), {0.3, 0.4, 0.6, 0.1, 0.15, 0.05, 0.2, 0.8}},
    {&setting_row(&S::phys_rot_spring), {0.6, 0.55, 0.4, 0.8, 0.7, 0.9, 0.65, 0.35}},
    {&setting_row(&S::phys_rot_damping), {0.5, 0.45, 0.4, 0.7, 0.6, 0.8, 0.55, 0.35}},
};

/// Every row names a setting other than a curve, and no setting twice.
constexpr bool rows_are_whole() {
    for (const BuiltinPresetValue &row : kRows) {
        // A curve has no single number to take, and the writing loop handles only real and integer
        // fields.
        if (row.setting->kind == SettingKind::curve) return false;
        for (const BuiltinPresetValue &before : kRows) {
            // Stopping at the row itself compares it with earlier rows only; otherwise it would
            // match itself and fail.
            if (&before == &row) break;
            if (before.setting == row.setting) return false;
        }
    }
    return true;
}
static_assert(rows_are_whole(), "each row of the built-in presets writes its own setting");

} // namespace

// The header's extern declaration gives this constant external linkage; without it, constexpr
// would keep it private to this file.
constexpr std::span<const BuiltinPresetValue> kBuiltinPresetValues{kRows};

const char *builtin_preset_name(int index) {
    // The upper bound is inclusive because "None" takes entry 0: index 8 gives "Action", 9 the
    // empty text.
    return index >= 0 && index <= kBuiltinPresetCount ? kPresetNames[index] : "";
}

void apply_builtin_preset(MotionSettings &settings, int index) {
    // "None" returns before the reset, so choosing it keeps the current settings.
    if (index < 1) return;

    // A window edits the curve of the settings that opened it: it stays with them.
    std::array<void *, kSettingCount> windows{};
    // Must run before the reset. Slots are keyed by row.index, which the restoring loop uses too.
    for (const SettingRow &row : kSettings)
        if (row.curve != nullptr) windows[row.index] = (settings.*row.curve).editor_window;
    set_setting_defaults(settings);
    for (const SettingRow &row : kSettings)
        if (row.curve != nullptr) (settings.*row.curve).editor_window = windows[row.index];

    // Tested after the reset, so index 9 still yields defaults but never reads past a row's eight
    // values.
    if (index > kBuiltinPresetCount) return;
    // Popup index 4, "Steadicam", becomes column 3, where shake_amount is 0.3 and rig_type 3.
    const int column = index - 1;
    for (const BuiltinPresetValue &row : kBuiltinPresetValues) {
        const SettingRow &setting = *row.setting;
        // Rows without a real member go through the integer one; the cast drops any fraction,
        // hence the whole numbers in those rows.
        if (setting.real != nullptr)
            settings.*setting.real = row.values[column];
        else
            settings.*setting.integer = static_cast<int>(row.values[column]);
    }
}

} // namespace tavencam
