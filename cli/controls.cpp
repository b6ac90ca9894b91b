// The module's controls as the command names and checks them (see cli/controls.h).
#include "cli/controls.h"
#include "cli/bake.h"
#include "engine/settings.h"
#include "host/channels.h"
#include "host/panel_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavencam::cli {

namespace {

// The order of the tests decides: a control with a popup count is a popup whatever its datatype,
// and one without a datatype is a button. An integer is a switch when either its class or its
// settings row says so. Every other datatype is taken as a number.
ControlKind kind_of(const host::PanelControl &c, const SettingRow *row) {
    if (c.pop_count != nullptr) return ControlKind::popup;
    if (c.datatype.empty()) return ControlKind::button;
    if (c.datatype == "string") return ControlKind::text;
    if (c.datatype == "integer")
        return c.ctrl_class == "iBoolean" || (row != nullptr && row->kind == SettingKind::flag)
                   ? ControlKind::flag
                   : ControlKind::integer;
    return ControlKind::number;
}

// For settings without a panel control, where the row alone tells the kind. The return after the
// switch is reached only by a value outside the cases.
ControlKind kind_of(const SettingRow &row) {
    switch (row.kind) {
    case SettingKind::flag:
        return ControlKind::flag;
    case SettingKind::integer:
        return ControlKind::integer;
    case SettingKind::real:
        return ControlKind::number;
    case SettingKind::curve:
        return ControlKind::curve;
    }
    return ControlKind::number;
}

// Keeps a pointer to the row, so the row has to outlive the control; both uses pass rows of the
// settings table. A curve gets no default, since no single number describes it.
void take_row(Control &c, const SettingRow &row) {
    c.row = &row;
    c.preset_key = row.name;
    // The row's channel is null for a setting that cannot be animated; a string must not be
    // assigned from null.
    if (row.channel != nullptr) c.channel = row.channel;
    c.unit = row.unit;
    if (row.kind != SettingKind::curve) {
        c.has_default = true;
        c.default_value = row.default_value;
    }
}

// These quotes are also what cut_quoted looks for when it shortens long values in a message.
std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

/// A number as a message shows it: the shortest form that reads back.
std::string number_text(double v) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end.ptr);
}

/// The unit as a value's message names it: "" for a switch's and a popup's meaning.
std::string unit_suffix(const Control &c) {
    if (c.unit.empty() || c.kind == ControlKind::flag) return "";
    return " (" + c.unit + ")";
}

} // namespace

std::string control_id_text(unsigned long id) {
    // Room for "0x", the 16 digits of a 64-bit identifier and the final zero, 19 characters in
    // all. find_control reads this text back as the same identifier.
    char text[24];
    std::snprintf(text, sizeof text, "0x%lX", id);
    return text;
}

const char *kind_text(ControlKind kind) {
    switch (kind) {
    case ControlKind::flag:
        return "switch";
    case ControlKind::integer:
        return "whole number";
    case ControlKind::number:
        return "number";
    case ControlKind::popup:
        return "popup";
    case ControlKind::button:
        return "button";
    case ControlKind::text:
        return "text";
    case ControlKind::curve:
        return "curve";
    }
    return "";
}

std::string range_text(const Control &c) {
    if (!c.has_range) return "";
    return std::to_string(c.range_min) + " to " + std::to_string(c.range_max);
}

// Builds the list in two passes: first the panel's controls in the model's order, then the
// settings that have no control there. The other functions look names up in this list and use the
// identifier to tell the two sorts apart, 0 meaning that the setting is reached through its
// channel.
std::vector<Control> module_controls(const host::XPanel &panel) {
    std::vector<Control> out;
    const host::PanelModel &m = panel.model();
    for (const host::PanelControl &pc : m.controls) {
        Control c;
        c.id = pc.id;
        c.label = pc.label;
        if (const host::PanelGroup *tab = m.tab_of(pc.id)) c.tab = tab->label;
        // A control may have no row; the sign is tested before the cast, which would turn a
        // negative index into a huge one.
        if (pc.row >= 0 && static_cast<std::size_t>(pc.row) < m.rows.size()) {
            for (unsigned long other : m.rows[static_cast<std::size_t>(pc.row)]) {
                const host::PanelControl *o = m.control(other);
                // Takes the first other control of the row that has a label: while `beside` is
                // still empty, the next one is tried.
                if (o != nullptr && other != pc.id && c.beside.empty()) c.beside = o->label;
            }
        }
        const SettingRow *row = setting_of_control(pc.id);
        if (row != nullptr) take_row(c, *row);
        c.kind = kind_of(pc, row);
        c.has_range = pc.has_range;
        c.range_min = pc.range_min;
        c.range_max = pc.range_max;
        out.push_back(std::move(c));
    }
    for (const SettingRow &row : kSettings) {
        if (row.control.id != 0) continue;
        Control c;
        take_row(c, row);
        c.kind = kind_of(row);
        out.push_back(std::move(c));
    }
    return out;
}

// Tries the label, then "Tab/Label", then the preset key, then the identifier. `c` must itself be
// in `all`, since a count of 1 means that only `c` matches. With a "Size" on each of the tabs A
// and B, the label counts 2 and "A/Size" counts 1, so "A/Size" is the answer.
std::string unambiguous_name(const Control &c, const std::vector<Control> &all) {
    const auto count = [&](auto same) { return std::count_if(all.begin(), all.end(), same); };
    if (!c.label.empty()) {
        if (count([&](const Control &o) { return o.label == c.label; }) == 1) return c.label;
        if (!c.tab.empty() &&
            count([&](const Control &o) { return o.label == c.label && o.tab == c.tab; }) == 1)
            return c.tab + "/" + c.label;
    }
    if (!c.preset_key.empty()) return c.preset_key;
    return control_id_text(c.id);
}

// Goes through the ways to name a control in a fixed order and stops at the first that matches.
// The pointer returned points into `all`, so it holds only while that list is left unchanged. On
// null, `error` says why.
const Control *find_control(const std::vector<Control> &all, const std::string &name,
                            std::string &error) {
    // An identifier, in hex or decimal.
    if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) != 0)) {
        errno = 0;
        char *end = nullptr;
        // Base 0 reads the prefix: "0x1F" and "31" are the same identifier, and "010" is octal 8.
        // Text that is not a number to its end, such as "3 way", goes on to the lookups by name.
        const unsigned long id = std::strtoul(name.c_str(), &end, 0);
        if (errno == 0 && *end == '\0') {
            for (const Control &c : all)
                if (c.id != 0 && c.id == id) return &c;
            error = "the panel has no control " + name;
            return nullptr;
        }
    }
    // A preset key or a channel: unique by the settings table's rules.
    for (const Control &c : all)
        if (name == c.preset_key || name == c.channel) return &c;
    // "Tab/Label", then a label.
    std::vector<const Control *> found;
    // Split at the first slash, so a label may hold slashes but a tab's name may not. When nothing
    // matches, the whole text is still tried as a label.
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos) {
        for (const Control &c : all)
            if (c.tab == name.substr(0, slash) && c.label == name.substr(slash + 1))
                found.push_back(&c);
    }
    if (found.empty())
        for (const Control &c : all)
            if (!c.label.empty() && c.label == name) found.push_back(&c);
    if (found.size() == 1) return found.front();
    // Several controls share the name, so each is listed with a name that picks it out: "Size"
    // names 2 controls; name one as "A/Size" (A/Size, 0x10), "B/Size" (B/Size, 0x20). The
    // identifier is left out of the brackets where it is already the suggested name.
    if (!found.empty()) {
        error = quoted(name) + " names " + std::to_string(found.size()) + " controls; name one as";
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Control &c = *found[i];
            const std::string unique = unambiguous_name(c, all);
            error += (i > 0 ? ", " : " ") + quoted(unique);
            std::string where = c.tab + "/" + c.label;
            if (!c.beside.empty()) where += " beside " + quoted(c.beside);
            if (unique != control_id_text(c.id)) where += ", " + control_id_text(c.id);
            error += " (" + where + ")";
        }
        return nullptr;
    }
    // The candidates for a near match are the names accepted above, without the identifiers.
    std::vector<std::string> names;
    for (const Control &c : all) {
        if (!c.label.empty()) names.push_back(c.label);
        if (!c.tab.empty() && !c.label.empty()) names.push_back(c.tab + "/" + c.label);
        if (!c.preset_key.empty()) names.push_back(c.preset_key);
        if (!c.channel.empty()) names.push_back(c.channel);
    }
    error = "no control " + quoted(name) + nearest_text(name, names) +
            " ('tavencam controls' lists them)";
    return nullptr;
}

// Checks a value before anything is changed; `value` is written only when the answer is true.
// Switches are brought to "1" or "0", while numbers keep the text as typed. A popup's or text
// field's value passes unchecked here.
bool check_control_value(const Control &c, const std::string &text, std::string &value,
                         std::string &error) {
    const std::string name = quoted(c.label.empty() ? c.preset_key : c.label);
    switch (c.kind) {
    case ControlKind::popup:
    case ControlKind::text:
        value = text;
        return true;
    case ControlKind::button:
        error = name + " is a button: press it";
        return false;
    case ControlKind::curve:
        error = name + " is a response curve: it is set by a preset file's " + c.preset_key +
                "_count and " + c.preset_key + "_pt lines, or in the curve editor";
        return false;
    case ControlKind::flag:
        // One character assigned, not a literal: GCC 12 reports a false -Wrestrict on
        // assigning a short literal here.
        if (text == "on" || text == "1")
            value.assign(1, '1');
        else if (text == "off" || text == "0")
            value.assign(1, '0');
        else {
            error = name + " is a switch: it takes on, off, 1 or 0, not " + quoted(text);
            return false;
        }
        return true;
    case ControlKind::integer:
    case ControlKind::number:
        break;
    }
    errno = 0;
    char *end = nullptr;
    // strtod does not run for empty text and `end` stays null, so the condition below has to test
    // for empty text before it reads through `end`.
    const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    const bool whole = c.kind == ControlKind::integer;
    const std::string what = whole ? "a whole number" : "a number";
    // strtod also takes "inf" and "nan", which the finite test refuses. For a whole number "3.0"
    // passes and "3.5" does not.
    if (text.empty() || errno == ERANGE || *end != '\0' || !std::isfinite(v) ||
        (whole && v != std::trunc(v))) {
        error = name + " takes " + what;
        if (c.has_range) error += " from " + range_text(c);
        error += unit_suffix(c) + ", not " + quoted(text);
        if (text.find(',') != std::string::npos) error += " (the decimal separator is a point)";
        return false;
    }
    // Both ends of the range are allowed values.
    if (c.has_range && (v < c.range_min || v > c.range_max)) {
        error = name + " takes " + what + " from " + range_text(c) + unit_suffix(c) + "; " +
                number_text(v) + " is outside the range";
        return false;
    }
    value = text;
    return true;
}

std::string shown_unit(const host::PanelControl &control) {
    const SettingRow *row = setting_of_control(control.id);
    return row != nullptr && row->kind == SettingKind::real ? row->unit : "";
}

namespace {

/// The live channel of `modifier`'s instance that `c` names, or null.
host::Channel *channel_of(host::Host &host, const host::MotionModifier &modifier,
                          const Control &c) {
    // Settles the case of no channel first, so that an empty name is never compared with the live
    // channels.
    if (c.channel.empty()) return nullptr;
    for (host::Channel *ch : host.channels().live_channels(modifier.instance))
        if (ch->name == c.channel) return ch;
    return nullptr;
}

std::string shown_name(const Control &c) {
    return c.label.empty() ? c.preset_key : c.label;
}

} // namespace

// Finds the control, checks the value, then takes one of two ways: through the panel when the
// control has an identifier, else straight to the item's channel. A wrong name or value is a usage
// outcome; a correct request that this item has no channel for is a failure.
Outcome set_control(host::Host &host, host::PanelToolkit &toolkit, host::XPanel &panel,
                    host::MotionModifier &modifier, const std::vector<Control> &all,
                    const std::string &name, const std::string &text, std::string &done,
                    std::string &message) {
    const Control *c = find_control(all, name, message);
    if (c == nullptr) return Outcome::usage;
    std::string value;
    if (!check_control_value(*c, text, value, message)) return Outcome::usage;
    if (c->id != 0) {
        // Passed by identifier, since a label may belong to several controls.
        const host::PanelOutcome outcome = toolkit.set_value(panel, control_id_text(c->id), value);
        if (!outcome.ok) {
            message = outcome.error;
            return Outcome::usage;
        }
        // The message is made from the panel after the change, so it shows what the control now
        // holds, not what was typed.
        const host::PanelControl *pc = panel.model().control(c->id);
        done = pc != nullptr
                   ? host::control_text(toolkit, panel, *pc,
                                        [](const host::PanelControl &p) { return shown_unit(p); })
                   : shown_name(*c);
        return Outcome::done;
    }
    host::Channel *ch = channel_of(host, modifier, *c);
    if (ch == nullptr) {
        message = quoted(shown_name(*c)) + " has no channel on this item to set";
        return Outcome::failed;
    }
    // The text passed check_control_value, which also refused curves, so a setting without a panel
    // control has a number here.
    const double v = std::strtod(value.c_str(), nullptr);
    // A channel that already has keys gets one at the toolkit's current time; one without keys has
    // its constant value set.
    if (ch->keyed()) {
        host.channels().create_key(reinterpret_cast<LWEnvelopeID>(&ch->envelope), toolkit.time(),
                                   v);
    } else {
        // The value is passed as an array of three, with the channel's number in the first place.
        double v3[3] = {v, 0.0, 0.0};
        host.channels().set_val(reinterpret_cast<LWVParmID>(ch), v3);
    }
    done = c->preset_key + " = " + host::number_text(ch->value(toolkit.time())) + " " + c->unit +
           " (channel " + c->channel + (ch->keyed() ? ", keyed)" : ")");
    return Outcome::done;
}

// Works in two steps: all of the list is parsed and checked, then the keys are made. A mistake in
// the last key therefore leaves the channel as it was.
Outcome key_control(host::Host &host, host::XPanel &panel, host::MotionModifier &modifier,
                    const std::vector<Control> &all, const std::string &name,
                    const std::string &keys, std::string &done, std::string &message) {
    (void)panel;
    const Control *c = find_control(all, name, message);
    if (c == nullptr) return Outcome::usage;
    if (c->channel.empty()) {
        message = quoted(shown_name(*c)) + " is not animatable: it has no channel to key";
        return Outcome::usage;
    }
    // Parse and check every key before the first is made.
    std::vector<std::pair<int, double>> parsed;
    std::size_t start = 0;
    // "0@0,45@30" has 9 characters: the first key ends at the comma at 3 and the next starts at 4.
    // The second ends at 9, which puts `start` at 10 and ends the loop. Because `start` may equal
    // the length, an empty list or a trailing comma yields an empty key, which is refused.
    while (start <= keys.size()) {
        const std::size_t comma = std::min(keys.find(',', start), keys.size());
        const std::string key = keys.substr(start, comma - start);
        const std::size_t at = key.find('@');
        std::string value;
        errno = 0;
        char *end = nullptr;
        const long frame =
            at == std::string::npos ? 0 : std::strtol(key.c_str() + at + 1, &end, 10);
        if (at == std::string::npos || at + 1 >= key.size() || errno != 0 || *end != '\0' ||
            frame < -1000000000L || frame > 1000000000L) {
            message = "a key is VALUE@FRAME (a whole frame number), not " + quoted(key);
            return Outcome::usage;
        }
        // Each key's value follows the same rules as a value that is set, range included; the key
        // is added to the message to show which one was wrong.
        if (!check_control_value(*c, key.substr(0, at), value, message)) {
            message += " (key " + quoted(key) + ")";
            return Outcome::usage;
        }
        parsed.emplace_back(static_cast<int>(frame), std::strtod(value.c_str(), nullptr));
        start = comma + 1;
    }
    host::Channel *ch = channel_of(host, modifier, *c);
    if (ch == nullptr) {
        message = quoted(shown_name(*c)) + " has no channel on this item to key";
        return Outcome::failed;
    }
    const auto env = reinterpret_cast<LWEnvelopeID>(&ch->envelope);
    // Keys are placed by time, so each frame number is converted by the host first. They are made
    // in the order given, which need not be ascending.
    for (const auto &[frame, value] : parsed)
        host.channels().create_key(env, host.frame_time(frame), value);
    done = c->channel + ": " + std::to_string(parsed.size()) + " key" +
           (parsed.size() == 1 ? "" : "s") + " (" + keys + ")";
    return Outcome::done;
}

} // namespace tavencam::cli
