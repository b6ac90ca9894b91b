// Showing a toolkit panel as text, and the pieces of that text its pictures show too.
#include "host/panel_text.h"

#include <algorithm>
#include <cstdio>

namespace tavencam::host {

// Rounds to three decimals, so 2.5 reads 2.500 and 0.12345 reads 0.123.
std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string range_text(const PanelControl &c) {
    if (!c.has_range) return "";
    return std::to_string(c.range_min) + " to " + std::to_string(c.range_max);
}

std::string popup_entry(const PanelControl &c, int index) {
    if (c.pop_name == nullptr) return "";
    // The popup function may return null for an index; that becomes empty text, since a
    // std::string cannot be built from null. The first argument is passed as null.
    const char *name = c.pop_name(nullptr, index);
    return name != nullptr ? name : "";
}

bool is_switch(const PanelControl &c) {
    return c.ctrl_class == "iBoolean";
}
bool is_button(const PanelControl &c) {
    return c.ctrl_class == "vButton";
}
bool is_popup(const PanelControl &c) {
    return c.pop_count != nullptr;
}

// Builds lines in the order of the ids, skipping ids the model has no control for. If A and C
// share row 0 and B has no row, the ids A, B, C give the lines A C and B: the row appears where A
// stands, and C is not repeated.
std::vector<std::vector<const PanelControl *>> tab_lines(const PanelModel &m,
                                                         const std::vector<unsigned long> &ids) {
    std::vector<std::vector<const PanelControl *>> lines;
    std::vector<int> rows_done;
    for (unsigned long id : ids) {
        const PanelControl *c = m.control(id);
        if (c == nullptr) continue;
        // A negative row means the control belongs to no row and gets a line to itself. Any other
        // value is used below as an index into the model's rows and must lie within them.
        if (c->row < 0) {
            lines.push_back({c});
            continue;
        }
        if (std::find(rows_done.begin(), rows_done.end(), c->row) != rows_done.end()) continue;
        rows_done.push_back(c->row);
        std::vector<const PanelControl *> line;
        // Takes the members from the row rather than from ids, so they appear in the row's own
        // order, including any that ids does not list.
        for (unsigned long rid : m.rows[static_cast<std::size_t>(c->row)])
            if (const PanelControl *rc = m.control(rid)) line.push_back(rc);
        lines.push_back(line);
    }
    return lines;
}

namespace {

// The value part of a control's text (without label or range), a number followed by
// `unit` when there is one.
std::string value_text(const XPanel &panel, const PanelControl &c, const std::string &unit) {
    // Carries its own leading space, so a value without a unit ends without a trailing blank.
    const std::string after = unit.empty() ? "" : " " + unit;
    const ShownValue &v = panel.shown(c.id);
    switch (v.kind) {
    case ShownValue::Kind::none:
        // A control without a data type has no value to show, and the empty text makes
        // control_text leave out the equals sign. One that has a type but no value yet says so.
        return c.datatype.empty() ? "" : "(no value)";
    case ShownValue::Kind::integer:
        // Switches and popups also hold integers, so they are told apart before the plain number
        // case. Neither gets a unit.
        if (is_switch(c)) return v.integer != 0 ? "on" : "off";
        if (is_popup(c)) {
            const int count = c.pop_count(nullptr);
            // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on
            // "literal" + std::string temporaries.
            std::string text = "\"";
            text += popup_entry(c, v.integer);
            text += "\" (entry " + std::to_string(v.integer) + " of " + std::to_string(count) + ")";
            return text;
        }
        return std::to_string(v.integer) + after;
    case ShownValue::Kind::number:
        return number_text(v.number) + after;
    case ShownValue::Kind::channel:
        return number_text(v.number) + after +
               (v.keyed ? " (channel, keyed)" : " (channel, not keyed)");
    case ShownValue::Kind::text:
        return "\"" + v.text + "\"";
    }
    return "";
}

// Controls that no tab lists.
std::vector<unsigned long> untabbed(const PanelModel &m) {
    // Collects ids in the model's control order, so the closing section of panel_text is stable
    // for the same model.
    std::vector<unsigned long> ids;
    for (const PanelControl &c : m.controls)
        if (m.tab_of(c.id) == nullptr) ids.push_back(c.id);
    return ids;
}

} // namespace

std::string control_text(PanelToolkit &, const XPanel &panel, const PanelControl &c,
                         const UnitOf &unit_of) {
    // A label other controls share is followed by the identifier that names this one.
    std::string label = c.label;
    // Compares with the control's own label, not the copy being extended. One other control with
    // the same label is enough, and stopping there adds the identifier only once.
    for (const PanelControl &other : panel.model().controls) {
        if (other.id == c.id || other.label != c.label) continue;
        // Fits a 64-bit id: four characters before the digits, sixteen digits, the closing bracket
        // and the terminator make 22.
        char id[24];
        std::snprintf(id, sizeof id, " (0x%lX)", c.id);
        label += id;
        break;
    }
    // A button has no value to show, so it returns before value and range are added.
    if (is_button(c)) return "[" + label + "]";
    std::string text = label;
    // Calling an empty std::function throws, so unit_of is tested first; the default argument is
    // an empty one. Switches and popups are not asked for a unit.
    const std::string unit = unit_of && !is_switch(c) && !is_popup(c) ? unit_of(c) : "";
    const std::string value = value_text(panel, c, unit);
    if (!value.empty()) text += " = " + value;
    const std::string range = range_text(c);
    if (!range.empty()) text += " [" + range + "]";
    return text;
}

// Both the tabs and the rest go through add_lines, so rows are laid out alike everywhere. A row
// with a switch A and a number B reads "A = on  |  B = 1.000", indented by two spaces.
std::string panel_text(PanelToolkit &toolkit, const XPanel &panel, const UnitOf &unit_of) {
    const PanelModel &m = panel.model();
    std::string text = m.title + "\n";
    auto add_lines = [&](const std::vector<unsigned long> &ids) {
        for (const auto &line : tab_lines(m, ids)) {
            text += "  ";
            for (std::size_t i = 0; i < line.size(); ++i)
                text += (i > 0 ? "  |  " : "") + control_text(toolkit, panel, *line[i], unit_of);
            text += "\n";
        }
    };
    for (unsigned long tab : m.tabs) {
        const PanelGroup *g = m.group(tab);
        // A tab id without a group in the model has neither label nor members, so it gets no
        // heading.
        if (g == nullptr) continue;
        text += "== " + g->label + " ==\n";
        add_lines(g->members);
    }
    const std::vector<unsigned long> rest = untabbed(m);
    // The extra heading appears only when some control is outside every tab.
    if (!rest.empty()) {
        text += "== (no tab) ==\n";
        add_lines(rest);
    }
    for (const std::string &p : m.problems) text += "problem: " + p + "\n";
    return text;
}

} // namespace tavencam::host
