/// The module's controls as the command names them: every control of the settings panel
/// and every setting without one, each with its tab, identifier, preset key, channel,
/// unit, range and default, read from the live panel and the settings table.
///
/// A control is named by its label, "Tab/Label", its identifier ("0x8100" or 33024), its
/// preset key (`shake_amount`) or its channel (`ShakeAmount`). A label several controls
/// share is refused with the names that tell them apart. A value is checked against the
/// control's rule before it reaches the module: a switch takes on/off or 1/0, a number
/// must be finite and, where the panel gives a range, within it (the module's panel
/// clamps no value, so a value outside the range is refused, with the range and the unit).
#ifndef TAVENCAM_CLI_CONTROLS_H
#define TAVENCAM_CLI_CONTROLS_H

#include "host/host.h"
#include "host/xpanel.h"

#include <string>
#include <vector>

namespace tavencam {
struct SettingRow;
}

namespace tavencam::cli {

/// What a control holds.
enum class ControlKind { flag, integer, number, popup, button, text, curve };

struct Control {
    unsigned long id = 0; ///< panel control identifier; 0 for a setting without one
    std::string label;    ///< its label; "" without a control
    std::string tab;      ///< the tab that shows it; "" without a control
    std::string beside;   ///< the label of the control it shares a row with, if any
    ControlKind kind = ControlKind::number;
    std::string preset_key; ///< the preset file's key; "" for none
    std::string channel;    ///< the channel of an animatable setting; "" for none
    std::string unit;       ///< the value's unit or meaning; "" for none
    bool has_range = false; ///< the panel's range hint
    int range_min = 0, range_max = 0;
    bool has_default = false; ///< a setting's default (in its unit)
    double default_value = 0.0;
    const SettingRow *row = nullptr; ///< the setting it shows; null for none
};

/// Every control of `panel` in panel order (buttons and the text included), then each
/// setting that has no control.
std::vector<Control> module_controls(const host::XPanel &panel);

/// The name that tells `c` apart from every other control: its label, else "Tab/Label",
/// else its preset key, else its identifier.
std::string unambiguous_name(const Control &c, const std::vector<Control> &all);
/// "0x8100".
std::string control_id_text(unsigned long id);
/// "0 to 10" (the range a person reads), "" without a range.
std::string range_text(const Control &c);
/// What a control is, for the list: "switch", "whole number", "number", "popup", ...
const char *kind_text(ControlKind kind);

/// Finds the control `name` names (see the header comment). Null with a message listing
/// the unambiguous names of a shared label, or the nearest names of an unknown one.
const Control *find_control(const std::vector<Control> &all, const std::string &name,
                            std::string &error);

/// Checks `text` as a value of `c`: the value for the panel in `value` ("1"/"0" for a
/// switch), or false with a message naming the control, the value and the rule. Popups
/// and texts pass unchecked (the panel knows their entries).
bool check_control_value(const Control &c, const std::string &text, std::string &value,
                         std::string &error);

/// The unit the panel's text shows after a control's value: a number setting's unit, ""
/// for others.
std::string shown_unit(const host::PanelControl &control);

/// What became of a request.
enum class Outcome { done, usage, failed };

/// Sets the control `name` names to `text`, as a user types it: checked first (a refusal
/// is `usage`), then typed into its panel control, or, for a setting without one, into
/// its channel (its base value, or a key at the panel's time when it is keyed), as the
/// panel does for its animated controls. `done` says what was set; `message` why not.
Outcome set_control(host::Host &host, host::PanelToolkit &toolkit, host::XPanel &panel,
                    host::MotionModifier &modifier, const std::vector<Control> &all,
                    const std::string &name, const std::string &text, std::string &done,
                    std::string &message);

/// Keys the animatable control `name` names with "V@F,V@F,...": value V at frame F of the
/// scene's frame rate, each checked as a value of the control, put into its channel's
/// envelope as the envelope editor puts keys. A frame keyed twice keeps its last value.
Outcome key_control(host::Host &host, host::XPanel &panel, host::MotionModifier &modifier,
                    const std::vector<Control> &all, const std::string &name,
                    const std::string &keys, std::string &done, std::string &message);

} // namespace tavencam::cli

#endif
