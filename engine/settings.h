/// The settings of one motion instance, the animatable ones sampled at one time, and the
/// settings table every subsystem reads.
///
/// `MotionSettings` holds every user setting of a modified item: switches, amounts,
/// frequencies, limits, spring constants and the two response curves. The engine reads it
/// through a const reference; the instance record in the module shell extends it with the
/// target, the host handles and the runtime state. `ParamSample` holds the animatable
/// settings at one evaluated time, in channel table order.
///
/// All three are expanded from the one list in engine/settings_table.h. `kSettings` has a
/// row per setting with its kind, default, unit, panel range, channel, preset line, scene
/// slot and panel control; the defaults, the channel table, the scene blocks, the preset
/// files, the built-in presets and the panel derive what they need from it.
#ifndef TAVENCAM_ENGINE_SETTINGS_H
#define TAVENCAM_ENGINE_SETTINGS_H

#include "engine/response_curve.h"
#include "engine/settings_table.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace tavencam {

/// The settings record. Members carry the names of their preset keys; the unit of each
/// is in its row of engine/settings_table.h. Flags are 0 or 1.
struct MotionSettings {
#define TC_MEMBER_INT(member, ...)    int member;
#define TC_MEMBER_DOUBLE(member, ...) double member;
#define TC_MEMBER_CURVE(member, ...)  ResponseCurve member;
    TAVENCAM_SETTINGS(TC_MEMBER_INT, TC_MEMBER_INT, TC_MEMBER_DOUBLE, TC_MEMBER_DOUBLE,
                      TC_MEMBER_CURVE)
};

/// The animatable settings at one time, in channel table order (row i is member i).
struct ParamSample {
#define TC_MEMBER_NONE(member, ...)
    TAVENCAM_SETTINGS(TC_MEMBER_NONE, TC_MEMBER_NONE, TC_MEMBER_NONE, TC_MEMBER_DOUBLE,
                      TC_MEMBER_NONE)
#undef TC_MEMBER_INT
#undef TC_MEMBER_DOUBLE
#undef TC_MEMBER_CURVE
#undef TC_MEMBER_NONE
};

/// What a setting holds.
enum class SettingKind {
    flag,    ///< an int holding 0 or 1
    integer, ///< a 32-bit signed int
    real,    ///< a double
    curve,   ///< a response curve
};

/// The range hint of a setting's panel control, in the whole numbers the hint carries.
struct PanelRange {
    bool shown; ///< false: the control has no range hint
    int min;    ///< lowest value the control offers, in the setting's unit
    int max;    ///< highest value, in the setting's unit
    int step;   ///< the hint's step argument (the toolkit's own meaning)
};

/// How an integer setting's control is shown.
enum class PanelStyle {
    plain, ///< a switch for a flag, a number field otherwise
    popup, ///< a popup choice whose entry index is the value
};

/// The panel control that shows a setting.
struct PanelControlRef {
    unsigned long id;  ///< control identifier; 0 for a setting without a control
    const char *label; ///< the control's label
    PanelStyle style;  ///< plain or popup
};

/// Where a setting sits in the scene blocks.
struct SceneSlot {
    char block; ///< last letter of the block tag "TC3?"; 0 for none
    int slot;   ///< position among the block's values, from 0
};

/// One row of the settings table.
struct SettingRow {
    int index;                            ///< its row in `kSettings`
    const char *name;                     ///< member name, which is also its preset key
    SettingKind kind;                     ///< flag, integer, real or curve
    double default_value;                 ///< in its unit; a curve's: the default curve's end x
    const char *unit;                     ///< unit or meaning of the value
    PanelRange range;                     ///< range hint of its panel control
    const char *channel;                  ///< channel name; null when not animatable
    int channel_row;                      ///< row in the channel table and sample; -1 for none
    int preset_line;                      ///< position among the preset file's settings
    SceneSlot scene;                      ///< scene block and slot
    PanelControlRef control;              ///< panel control; id 0 for none
    int MotionSettings::*integer;         ///< flag and integer kinds, else null
    double MotionSettings::*real;         ///< real kind, else null
    ResponseCurve MotionSettings::*curve; ///< curve kind, else null
    double ParamSample::*sample;          ///< the member in a sample, animatable rows only
};

namespace settings_detail {

constexpr PanelRange range() {
    return {false, 0, 0, 0};
}
constexpr PanelRange range(int min, int max, int step) {
    return {true, min, max, step};
}
constexpr SceneSlot slot() {
    return {0, -1};
}
constexpr SceneSlot slot(char block, int position) {
    return {block, position};
}
constexpr PanelControlRef control() {
    return {0, nullptr, PanelStyle::plain};
}
constexpr PanelControlRef control(unsigned long id, const char *label,
                                  PanelStyle style = PanelStyle::plain) {
    return {id, label, style};
}

#define TC_SETTING_ROW(kind_, member, channel_, def, unit_, rng, line, slt, ctl, int_m, real_m,    \
                       curve_m, sample_m)                                                          \
    SettingRow{-1,                                                                                 \
               #member,                                                                            \
               SettingKind::kind_,                                                                 \
               def,                                                                                \
               unit_,                                                                              \
               settings_detail::range rng,                                                         \
               channel_,                                                                           \
               -1,                                                                                 \
               line,                                                                               \
               settings_detail::slot slt,                                                          \
               settings_detail::control ctl,                                                       \
               int_m,                                                                              \
               real_m,                                                                             \
               curve_m,                                                                            \
               sample_m},
#define TC_SETTING_FLAG(m, def, unit, rng, line, slt, ctl)                                         \
    TC_SETTING_ROW(flag, m, nullptr, def, unit, rng, line, slt, ctl, &MotionSettings::m, nullptr,  \
                   nullptr, nullptr)
#define TC_SETTING_INT(m, def, unit, rng, line, slt, ctl)                                          \
    TC_SETTING_ROW(integer, m, nullptr, def, unit, rng, line, slt, ctl, &MotionSettings::m,        \
                   nullptr, nullptr, nullptr)
#define TC_SETTING_REAL(m, def, unit, rng, line, slt, ctl)                                         \
    TC_SETTING_ROW(real, m, nullptr, def, unit, rng, line, slt, ctl, nullptr, &MotionSettings::m,  \
                   nullptr, nullptr)
#define TC_SETTING_ANIM(m, ch, def, unit, rng, line, slt, ctl)                                     \
    TC_SETTING_ROW(real, m, ch, def, unit, rng, line, slt, ctl, nullptr, &MotionSettings::m,       \
                   nullptr, &ParamSample::m)
#define TC_SETTING_CURVE(m, def, unit, line, slt)                                                  \
    TC_SETTING_ROW(curve, m, nullptr, def, unit, (), line, slt, (), nullptr, nullptr,              \
                   &MotionSettings::m, nullptr)

/// The rows as listed, numbered, and each animatable row given its channel row in order.
constexpr auto numbered_rows() {
    std::array rows{TAVENCAM_SETTINGS(TC_SETTING_FLAG, TC_SETTING_INT, TC_SETTING_REAL,
                                      TC_SETTING_ANIM, TC_SETTING_CURVE)};
    int index = 0, channel = 0;
    for (SettingRow &row : rows) {
        row.index = index++;
        if (row.channel != nullptr) row.channel_row = channel++;
    }
    return rows;
}

#undef TC_SETTING_ROW
#undef TC_SETTING_FLAG
#undef TC_SETTING_INT
#undef TC_SETTING_REAL
#undef TC_SETTING_ANIM
#undef TC_SETTING_CURVE

constexpr bool same_text(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

} // namespace settings_detail

/// The settings table, in the order of the settings record.
inline constexpr auto kSettings = settings_detail::numbered_rows();
/// Number of settings.
constexpr int kSettingCount = static_cast<int>(kSettings.size());

/// Number of animatable settings, each with its own channel.
constexpr int kParamCount = [] {
    int n = 0;
    for (const SettingRow &row : kSettings) n += row.channel != nullptr ? 1 : 0;
    return n;
}();
static_assert(sizeof(ParamSample) == kParamCount * sizeof(double));

/// The names of the values of `rig_type`, by value: 0 is "Handheld".
inline constexpr const char *kRigTypeNames[] = {"Handheld", "Shoulder Rig", "Gimbal", "Steadicam"};
/// Number of values of `rig_type`.
constexpr int kRigTypeCount = static_cast<int>(std::size(kRigTypeNames));

/// The row of a member, for constant initializers: a member that is not in the table does
/// not compile there.
constexpr const SettingRow &setting_row(int MotionSettings::*member) {
    for (const SettingRow &row : kSettings)
        if (row.integer == member) return row;
    throw "not a setting";
}
constexpr const SettingRow &setting_row(double MotionSettings::*member) {
    for (const SettingRow &row : kSettings)
        if (row.real == member) return row;
    throw "not a setting";
}
constexpr const SettingRow &setting_row(ResponseCurve MotionSettings::*member) {
    for (const SettingRow &row : kSettings)
        if (row.curve == member) return row;
    throw "not a setting";
}

/// The row of a control identifier, or null.
constexpr const SettingRow *setting_of_control(unsigned long id) {
    for (const SettingRow &row : kSettings)
        if (row.control.id != 0 && row.control.id == id) return &row;
    return nullptr;
}

/// Writes every setting with its default.
void set_setting_defaults(MotionSettings &settings);

namespace settings_detail {

/// Each of the first `count` positions of `position(row)` is taken by exactly one row
/// that `counts(row)` selects, and no selected row lies outside them.
template <class Counts, class Position>
constexpr bool is_permutation(int count, Counts counts, Position position) {
    for (int p = 0; p < count; ++p) {
        int taken = 0;
        for (const SettingRow &row : kSettings) taken += counts(row) && position(row) == p;
        if (taken != 1) return false;
    }
    for (const SettingRow &row : kSettings)
        if (counts(row) && (position(row) < 0 || position(row) >= count)) return false;
    return true;
}

constexpr bool distinct_names() {
    for (std::size_t i = 0; i < kSettings.size(); ++i)
        for (std::size_t j = i + 1; j < kSettings.size(); ++j) {
            const SettingRow &a = kSettings[i], &b = kSettings[j];
            if (same_text(a.name, b.name)) return false;
            if (a.channel && b.channel && same_text(a.channel, b.channel)) return false;
            if (a.control.id != 0 && a.control.id == b.control.id) return false;
            if (a.scene.block != 0 && a.scene.block == b.scene.block &&
                a.scene.slot == b.scene.slot)
                return false;
        }
    return true;
}

} // namespace settings_detail

static_assert(settings_detail::is_permutation(
                  kSettingCount, [](const SettingRow &) { return true; },
                  [](const SettingRow &r) { return r.preset_line; }),
              "every setting has its own preset line, and the lines run without a gap");
static_assert(settings_detail::distinct_names(),
              "names, channels, controls and scene slots are each used once");

} // namespace tavencam

#endif
