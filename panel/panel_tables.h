/// The constant tables of the settings panel: what the toolkit is told and what each
/// control stands for.
///
/// `kPanelLayout` places every control on its tab and row; a control that shows a setting
/// refers to the setting's row of the settings table (engine/settings.h), which gives its
/// identifier, label, range and member. From these two come `kPanelControls`,
/// `kPanelDataDescs` and `panel_hints()` (every count and order among them included), handed to the
/// toolkit as they stand by `build_settings_panel` (the toolkit only reads them), and
/// `kPanelValues`, which maps every valued control to the `MotionInstance` member it shows and the
/// way its value passes; `panel_get` and `panel_set` read it. Identifiers are grouped by their
/// upper byte: 0x80xx switches and mix, 0x81xx layer values, 0x82xx speeds, "At Rest", rig and
/// target, 0x83xx detail values, 0x84xx limits, 0x85xx presets, 0x86xx the "About..." line, 0x87xx
/// springs and curves, 0x88xx the trail; groups lie from 0x9000 up.
#ifndef TAVENCAM_PANEL_PANEL_TABLES_H
#define TAVENCAM_PANEL_PANEL_TABLES_H

#include "plugin/instance.h"

#include <span>

namespace tavencam {

/// Controls that show no setting, which the panel code refers to by name. A setting's
/// control identifier is in its row of the settings table.
constexpr unsigned long kCtlTarget = 0x8207;
constexpr unsigned long kCtlBuiltinPreset = 0x8500;
constexpr unsigned long kCtlUserPreset = 0x8501;
constexpr unsigned long kCtlSavePreset = 0x8502;
constexpr unsigned long kCtlLoadPreset = 0x8503;
constexpr unsigned long kCtlRenamePreset = 0x8504;
constexpr unsigned long kCtlDeletePreset = 0x8505;
constexpr unsigned long kCtlAbout = 0x8600;
constexpr unsigned long kCtlAboutText = 0x8601;
constexpr unsigned long kCtlEditPosCurve = 0x8707;
constexpr unsigned long kCtlEditRotCurve = 0x8709;

/// The panel's title, also the text beside "About...".
constexpr const char *kPanelTitle = "Tavencam V2.0";

/// One control of the panel's layout, in panel order. A control that shows a setting
/// takes its identifier, label and class from the setting's row; the others carry them.
struct PanelItem {
    int setting;                 ///< row of `kSettings` shown, or -1
    unsigned long id;            ///< control identifier
    const char *label;           ///< control label
    const char *ctrl_class;      ///< toolkit control class ("iBoolean", "float-env", ...)
    const char *datatype;        ///< toolkit data type; null for a button
    int MotionInstance::*member; ///< the instance member an integer control without a setting shows
    int tab;                     ///< index into `kPanelTabs`
    int row;                     ///< row number shared by controls side by side; 0 alone
};

/// One tab: its group identifier and label.
struct PanelTab {
    unsigned long group; ///< group identifier, 0x9000 up
    const char *label;   ///< tab label
};

/// The tabs in order, and the group that holds them as a tab set.
extern const std::span<const PanelTab> kPanelTabs;
constexpr unsigned long kPanelTabSet = 0x9008;
/// The layout: every control in panel order, with its tab and row.
extern const std::span<const PanelItem> kPanelLayout;

/// The controls {identifier, label, class} in panel order, then a zero record.
extern const std::span<const LWXPanelControl> kPanelControls;
/// One {identifier, "", data type} per valued control (a control with a data type, that
/// is every control but the buttons), in panel order, then a zero record. The range hints
/// follow the same order.
extern const std::span<const LWXPanelDataDesc> kPanelDataDescs;
/// The hint array of the whole panel (title, popups, rows, groups, tabs, ranges, buttons),
/// ended by XpEND. Built from the layout on first use; constant afterwards.
const LWXPanelHint *panel_hints();

/// How a control's value passes between the toolkit and the instance.
enum class PanelValueKind {
    integer,      ///< a 32-bit int, through the module-wide int cell
    animated,     ///< the channel handle; the set stores the typed double into the field
    plain_double, ///< the address of the double member itself
    text,         ///< constant text, not settable
};

/// One valued control and the member it shows.
struct PanelValue {
    unsigned long id;                      ///< control identifier
    PanelValueKind kind;                   ///< how the value passes
    int MotionInstance::*int_member;       ///< integer kind, else null
    double MotionInstance::*double_member; ///< animated and plain double kinds, else null
    int channel_row; ///< animated kind: row of `kParamChannels` (its field is the member); else -1
};

/// The control to member map: one row per valued control, in the panel's order.
extern const std::span<const PanelValue> kPanelValues;

/// The map row of a control, or null for an identifier without a value (buttons included).
const PanelValue *find_panel_value(unsigned long id);

} // namespace tavencam

#endif
