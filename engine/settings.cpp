// The defaults of the settings and the values each can hold, from the settings table.
#include "engine/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tavencam {

void set_setting_defaults(MotionSettings &settings) {
    for (const SettingRow &row : kSettings) {
        switch (row.kind) {
        case SettingKind::flag:
        case SettingKind::integer:
            settings.*row.integer = static_cast<int>(row.default_value);
            break;
        case SettingKind::real:
            settings.*row.real = row.default_value;
            break;
        case SettingKind::curve:
            set_default_curve(settings.*row.curve, row.default_value);
            break;
        }
    }
}

namespace {

bool unit_has(const SettingRow &row, const char *text) {
    return row.unit != nullptr && std::strstr(row.unit, text) != nullptr;
}

// A rate's unit: hertz, or cycles, steps, breaths or beats per second (a speed, "scene
// units per second" or "degrees per second", is not a rate).
bool is_rate(const SettingRow &row) {
    return unit_has(row, "hertz") || unit_has(row, "cycles per second") ||
           unit_has(row, "steps per second") || unit_has(row, "breaths per second") ||
           unit_has(row, "beats per second");
}

// The unit without its remarks: "stiffness 0..1" shows as "stiffness", "degrees; 0 = off"
// as "degrees".
std::string_view unit_word(const SettingRow &row) {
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
void shortest(double value, char *out, std::size_t size) {
    if (std::isnan(value)) {
        std::snprintf(out, size, "nan");
        return;
    }
    if (std::isinf(value)) {
        std::snprintf(out, size, value > 0 ? "inf" : "-inf");
        return;
    }
    const auto end = std::to_chars(out, out + size - 1, value);
    *end.ptr = '\0';
}

} // namespace

SettingLimits setting_limits(const SettingRow &row) {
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

bool setting_value_allowed(const SettingRow &row, double value) {
    const SettingLimits limits = setting_limits(row);
    return std::isfinite(value) && value >= limits.min && value <= limits.max;
}

const char *describe_refused_setting(const SettingRow &row, double value, const char *written,
                                     char *out, std::size_t size) {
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
        std::snprintf(who, sizeof who, "%s (%s)", row.control.label, row.name);
    else
        std::snprintf(who, sizeof who, "%s", row.name);
    if (!std::isfinite(value)) {
        std::snprintf(out, size, "%s: %.*s%s is not a finite number", who, shown, written, more);
        return out;
    }
    const SettingLimits limits = setting_limits(row);
    char lo[40], hi[40];
    shortest(limits.min, lo, sizeof lo);
    shortest(limits.max, hi, sizeof hi);
    const std::string_view unit = unit_word(row);
    std::snprintf(out, size, "%s: %.*s%s is beyond %s's range, %s to %s%s%.*s", who, shown, written,
                  more, limits.measure, lo, hi, unit.empty() ? "" : " ",
                  static_cast<int>(unit.size()), unit.data());
    return out;
}

} // namespace tavencam
