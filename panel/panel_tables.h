/// The constant tables of the settings panel: what the toolkit is told and what each
/// control stands for.
///
/// `kPanelControls`, `kPanelDataDescs` and `kPanelHints` are handed to the toolkit as they
/// stand by `build_settings_panel` (the toolkit only reads them). `kPanelValues` maps every
/// valued control to the `MotionInstance` member it shows and the way its value passes;
/// `panel_get` and `panel_set` read it. Identifiers are grouped by their upper byte: 0x80xx
/// switches and mix, 0x81xx layer values, 0x82xx speeds, "At Rest", rig and target, 0x83xx
/// detail values, 0x84xx limits, 0x85xx presets, 0x86xx the "About..." line, 0x87xx springs
/// and curves, 0x88xx the trail; groups lie from 0x9000 up.
#ifndef TAVENCAM_PANEL_PANEL_TABLES_H
#define TAVENCAM_PANEL_PANEL_TABLES_H

#include "plugin/instance.h"

namespace tavencam {

/// Controls the panel code refers to by name.
constexpr unsigned long kCtlRigType = 0x8206;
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

/// Number of controls, data descriptions and valued controls (terminators excluded).
constexpr int kPanelControlCount = 75;
constexpr int kPanelDataDescCount = 68;
constexpr int kPanelValueCount = 68;

/// The 75 controls {identifier, label, class} in panel order, then a zero record.
extern const LWXPanelControl kPanelControls[kPanelControlCount + 1];
/// One {identifier, "", data type} per valued control, then a zero record.
extern const LWXPanelDataDesc kPanelDataDescs[kPanelDataDescCount + 1];
/// The hint array of the whole panel (title, popups, rows, groups, tabs, ranges, buttons),
/// ended by XpEND.
extern const LWXPanelHint kPanelHints[];

/// How a control's value passes between the toolkit and the instance.
enum class PanelValueKind {
    integer,      ///< a 32-bit int, through the module-wide int cell
    animated,     ///< the channel handle; the set stores the typed double into the field
    plain_double, ///< the address of the double member itself
    text,         ///< constant text, not settable
};

/// One valued control and the member it shows.
struct PanelValue {
    unsigned long id;
    PanelValueKind kind;
    int MotionInstance::*int_member;       ///< integer kind, else null
    double MotionInstance::*double_member; ///< plain double kind, else null
    int channel_row; ///< animated kind: row of `kParamChannels` (its field is the member); else -1
};

/// The control to member map, in the panel's order.
extern const PanelValue kPanelValues[kPanelValueCount];

/// The map row of a control, or null for an identifier without a value (buttons included).
const PanelValue *find_panel_value(unsigned long id);

} // namespace tavencam

#endif
