// The defaults of the settings, from the settings table.
#include "engine/settings.h"

namespace tavencam {

// Walks `kSettings` and writes each default through the row's member pointer; `kind` picks the
// pointer, since the other two are null.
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
            // Here the default is the curve's end x: 10 gives points (0, 1) and (10, 1).
            set_default_curve(settings.*row.curve, row.default_value);
            break;
        }
    }
}

} // namespace tavencam
