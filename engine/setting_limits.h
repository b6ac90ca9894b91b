/// The values each setting can hold, wherever a value comes from: a scene's blocks and
/// channels, a preset file, the panel, the command's --set. The one rule of a setting's
/// value; header-only, so that the command checks a value with the module's own rule.
#ifndef TAVENCAM_ENGINE_SETTING_LIMITS_H
#define TAVENCAM_ENGINE_SETTING_LIMITS_H

#include "engine/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tavencam {

/// The values a setting can hold at all, wherever the value comes from (a scene, a preset
/// file, the panel). They are wider than the panel's range, which is what the panel
/// offers, and bound what the engine can compute with: a flag is 0 or 1; a rate (hertz,
/// cycles, steps, breaths or beats per second) lies within ±1000, above which every frame
/// rate a scene may have (at most 1000 frames per second) samples it as noise; any other
/// real (an amount, a factor, a stiffness, a time, an angle) and a curve's point lie
/// within ±1e6, where the motion's sums stay far from overflowing. An integer takes any 32-bit
/// value; a popup's index is the panel's matter (an index it does not know loads as its first
/// entry).
struct SettingLimits {
    double min;          ///< lowest value, in the setting's unit
    double max;          ///< highest value
    const char *measure; ///< what the setting measures, for messages ("a rate", ...)
};
/// snprintf into `out` that cuts what does not fit, as messages are meant to be cut (a
/// plain snprintf draws the compiler's truncation warning).
inline void print_cut(char *out, std::size_t size, const char *format, ...) {
    if (out == nullptr || size == 0) return;
    std::va_list args;
    va_start(args, format);
    if (std::vsnprintf(out, size, format, args) < 0) out[0] = '\0';
    va_end(args);
}

namespace setting_limits_detail {

inline bool unit_has(const SettingRow &row, const char *text) {
    return row.unit != nullptr && std::strstr(row.unit, text) != nullptr;
}

// A rate's unit: hertz, or cycles, steps, breaths or beats per second (a speed, "scene
// units per second" or "degrees per second", is not a rate).
inline bool is_rate(const SettingRow &row) {
    return unit_has(row, "hertz") || unit_has(row, "cycles per second") ||
           unit_has(row, "steps per second") || unit_has(row, "breaths per second") ||
           unit_has(row, "beats per second");
}

// The unit without its remarks: "stiffness 0..1" shows as "stiffness", "degrees; 0 = off"
// as "degrees".
inline std::string_view unit_word(const SettingRow &row) {
    if (row.unit == nullptr) return {};
    std::string_view unit(row.unit);
    const std::size_t cut = unit.find_first_of(";(");
    if (cut != std::string_view::npos) unit = unit.substr(0, cut);
    const std::size_t range = unit.find(" 0..1");
    if (range != std::string_view::npos) unit = unit.substr(0, range);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    return unit;
}

// A number in its shortest form that reads back the same ("nan", "inf" as words).
inline void shortest(double value, char *out, std::size_t size) {
    if (std::isnan(value)) {
        print_cut(out, size, "nan");
        return;
    }
    if (std::isinf(value)) {
        print_cut(out, size, value > 0 ? "inf" : "-inf");
        return;
    }
    auto end = std::to_chars(out, out + size - 1, value);
    // Whole numbers up to 1e15 and fractions down to 1e-4 read better without an exponent.
    const double magnitude = std::fabs(value);
    if (std::memchr(out, 'e', static_cast<std::size_t>(end.ptr - out)) != nullptr &&
        magnitude >= 1e-4 && magnitude < 1e15)
        end = std::to_chars(out, out + size - 1, value, std::chars_format::fixed);
    *end.ptr = '\0';
}

} // namespace setting_limits_detail

/// The limits of `row`.
inline SettingLimits setting_limits(const SettingRow &row) {
    using namespace setting_limits_detail;
    switch (row.kind) {
    case SettingKind::flag:
        return {0.0, 1.0, "a switch"};
    case SettingKind::integer:
        return {-2147483648.0, 2147483647.0, "a whole number"};
    case SettingKind::curve:
        return {-1e6, 1e6, "a curve point"};
    case SettingKind::real:
        break;
    }
    if (is_rate(row)) return {-1000.0, 1000.0, "a rate"};
    return {-1e6, 1e6, "a setting"};
}

/// Whether `value` is one the setting of `row` can hold: finite and within its limits.
inline bool setting_value_allowed(const SettingRow &row, double value) {
    const SettingLimits limits = setting_limits(row);
    return std::isfinite(value) && value >= limits.min && value <= limits.max;
}

/// The refusal of a value the setting cannot hold, in the user's terms, into `out` (cut to
/// `size`): "Shake Speed (shake_freq): 1e308 is beyond a rate's range, -1000 to 1000
/// hertz", or "... : nan is not a finite number". `written` is the value as its source
/// wrote it; null shows `value` in its shortest form. Returns `out`.
inline const char *describe_refused_setting(const SettingRow &row, double value,
                                            const char *written, char *out, std::size_t size) {
    using namespace setting_limits_detail;
    if (out == nullptr || size == 0) return out;
    char number[40];
    if (written == nullptr) {
        shortest(value, number, sizeof number);
        written = number;
    }
    // A value as written is shown up to 40 characters.
    const int shown = static_cast<int>(std::min<std::size_t>(std::strlen(written), 40));
    const char *more = std::strlen(written) > 40 ? "..." : "";
    // "Label (name)", or the name alone for a setting without a control.
    char who[160];
    if (row.control.label != nullptr)
        print_cut(who, sizeof who, "%s (%s)", row.control.label, row.name);
    else
        print_cut(who, sizeof who, "%s", row.name);
    if (!std::isfinite(value)) {
        print_cut(out, size, "%s: %.*s%s is not a finite number", who, shown, written, more);
        return out;
    }
    const SettingLimits limits = setting_limits(row);
    char lo[40], hi[40];
    shortest(limits.min, lo, sizeof lo);
    shortest(limits.max, hi, sizeof hi);
    const std::string_view unit = unit_word(row);
    // A rate's unit follows its range ("-1000 to 1000 hertz"); another unit, which may be a
    // description ("factor on all offsets"), goes in brackets.
    const bool plain = is_rate(row);
    print_cut(out, size, "%s: %.*s%s is beyond %s's range, %s to %s%s%.*s%s", who, shown, written,
              more, limits.measure, lo, hi, unit.empty() ? "" : (plain ? " " : " ("),
              static_cast<int>(unit.size()), unit.data(), unit.empty() || plain ? "" : ")");
    return out;
}

} // namespace tavencam

#endif
