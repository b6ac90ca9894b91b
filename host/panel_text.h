/// Showing a toolkit panel (xpanel.h) as text, and the pieces of that text its pictures
/// (panel_render.h) show too.
///
/// The text shows what the panel model says and the values the panel shows now (as last
/// read through the module's get function; the toolkit re-reads them on refresh): every
/// tab in order, its controls line by line, controls of one row side by side, each with
/// its value (switches on/off, numbers, popup entries by name, "float-env" channels with
/// their value at the toolkit's time and whether they are keyed), its range hint and, for
/// buttons, the button itself. It needs no picture library, so every build has it.
#ifndef TAVENCAM_HOST_PANEL_TEXT_H
#define TAVENCAM_HOST_PANEL_TEXT_H

#include "host/xpanel.h"

#include <functional>
#include <string>
#include <vector>

namespace tavencam::host {

/// The unit a control's value is in, as the caller knows it ("" for none): the toolkit
/// itself knows none.
using UnitOf = std::function<std::string(const PanelControl &control)>;

/// The panel as text: the title, then per tab a heading and one line per row of controls.
/// Controls outside every tab follow under "(no tab)". Problems of the model end the text.
std::string panel_text(PanelToolkit &toolkit, const XPanel &panel, const UnitOf &unit_of = {});

/// How one control reads in the text (label, value, unit, kind, range), e.g.
/// `Shake Amount = 1.000 factor (channel, not keyed) [0 to 10]`; a label that other
/// controls share is followed by the control's identifier: `At Rest (0x8202) = off`.
std::string control_text(PanelToolkit &toolkit, const XPanel &panel, const PanelControl &control,
                         const UnitOf &unit_of = {});

/// A number as the panel shows it, with three decimals.
std::string number_text(double value);
/// The range hint as "min to max", or "" without one (the hint's step is the toolkit's
/// own business: it does not bound the value).
std::string range_text(const PanelControl &control);
/// The entry a popup shows for `index`, or "" when it has none.
std::string popup_entry(const PanelControl &control, int index);
/// The control's class: a switch ("iBoolean"), a button ("vButton"), a popup (it has
/// popup functions).
bool is_switch(const PanelControl &control);
bool is_button(const PanelControl &control);
bool is_popup(const PanelControl &control);
/// The lines of a tab with member controls `ids`: one control, or the controls of one
/// row side by side (the row stands where its first member is listed).
std::vector<std::vector<const PanelControl *>> tab_lines(const PanelModel &model,
                                                         const std::vector<unsigned long> &ids);

} // namespace tavencam::host

#endif
