// `tavencam controls [INPUT]`: every control of the module's settings panel and every
// setting without one, with the names the command takes for it, its unit, range and
// default, and with an input its current value; as text or as JSON.
#include "cli/commands.h"
#include "cli/controls.h"
#include "cli/opened_input.h"
#include "cli/module_names.h"
#include "host/panel_text.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "controls";

// Filled in by CLI11 while it parses the command line; empty strings and false stand for options
// that were not given.
struct ControlsArguments {
    std::string input;
    std::string item;
    bool json = false;
    std::string module;
};

/// Where a setting without a control of its own is set.
std::string where_set(const Control &c) {
    // A setting with a panel control gets no hint, and an empty result makes both listings leave
    // the line out.
    if (c.id != 0) return "";
    // Tested before the channel, so a curve gets this text even if it had a channel: its points
    // take a count line and point lines rather than one value.
    if (c.kind == ControlKind::curve)
        return "edited in the curve editor (\"Edit...\" on the Spring tab) or by a preset "
               "file's " +
               c.preset_key + "_count and " + c.preset_key + "_pt lines";
    std::string text = "no panel control: set by a preset file's " + c.preset_key + " line";
    if (!c.channel.empty())
        text += " or through its channel " + c.channel + " (--set " + c.channel + "=V, --key " +
                c.channel + "=V@F,...)";
    return text;
}

/// A popup's entries, none for the user preset popup: it lists the preset folder, which
/// listing it would create.
std::vector<std::string> entries_of(const Inspected &open, const Control &c) {
    // Stays empty for anything but a popup whose panel control exists and can count its entries,
    // so callers may loop over the result without checking the kind first.
    std::vector<std::string> entries;
    const host::PanelControl *pc = open.panel->model().control(c.id);
    if (c.kind != ControlKind::popup || c.id == kUserPresetPopup || pc == nullptr ||
        pc->pop_count == nullptr)
        return entries;
    const int n = pc->pop_count(nullptr);
    // A negative count yields no entries, and a huge one stops at 4096.
    for (int i = 0; i < n && i < 4096; ++i) entries.push_back(host::popup_entry(*pc, i));
    return entries;
}

/// The default as the list shows it.
std::string default_text(const Inspected &open, const Control &c) {
    // A popup's default is an index into its entries: 1.0 with entries A and B gives "B" in
    // quotes. An index past the end is shown as the bare number, which is also what the user
    // preset popup gets, since entries_of returns nothing for it.
    if (!c.has_default) return "";
    if (c.kind == ControlKind::flag) return c.default_value != 0.0 ? "on" : "off";
    if (c.kind == ControlKind::popup) {
        const std::vector<std::string> entries = entries_of(open, c);
        const auto i = static_cast<std::size_t>(c.default_value);
        return i < entries.size() ? "\"" + entries[i] + "\"" : std::to_string(i);
    }
    if (c.kind == ControlKind::integer) return std::to_string(static_cast<long>(c.default_value));
    return host::number_text(c.default_value);
}

// While `shown` is false there is no value to report: the text listing then leaves out "now", and
// the JSON writes null.
struct Current {
    bool shown = false;
    std::string text;    ///< as the panel shows it
    nlohmann::json json; ///< the value itself
};

// A panel control is read through what the panel shows; a setting without one is read from the
// modifier's live channel of the same name.
Current current_value(host::Host &host, const Inspected &open, const Control &c) {
    Current out;
    if (c.id != 0) {
        const host::ShownValue &v = open.panel->shown(c.id);
        // The case follows the kind of value the panel holds, not the control's kind, so switches
        // and popups both arrive as integers and are told apart inside.
        switch (v.kind) {
        case host::ShownValue::Kind::none:
            return out;
        case host::ShownValue::Kind::integer:
            out.json = v.integer;
            if (c.kind == ControlKind::flag) {
                out.text = v.integer != 0 ? "on" : "off";
                // Replaces the integer stored just above, so a switch is true or false in JSON,
                // matching the form of its default.
                out.json = v.integer != 0;
            } else if (c.kind == ControlKind::popup) {
                // The index is the fallback text if the panel has no such control; otherwise the
                // entry's name replaces it. The JSON keeps the index either way.
                out.text = std::to_string(v.integer);
                if (const host::PanelControl *pc = open.panel->model().control(c.id))
                    out.text = "\"" + host::popup_entry(*pc, v.integer) + "\"";
            } else {
                out.text = std::to_string(v.integer);
            }
            break;
        case host::ShownValue::Kind::number:
        case host::ShownValue::Kind::channel:
            out.json = v.number;
            // The mark is in the text only; the JSON value does not tell a keyed channel from a
            // constant one.
            out.text = host::number_text(v.number) + (v.keyed ? " (keyed)" : "");
            break;
        case host::ShownValue::Kind::text:
            out.json = v.text;
            out.text = "\"" + v.text + "\"";
            break;
        }
        out.shown = true;
        return out;
    }
    // With neither a control nor a channel, as for a setting reached only by its preset key, there
    // is no current value to read here.
    if (c.channel.empty()) return out;
    for (host::Channel *ch : host.channels().live_channels(open.modifier->instance)) {
        if (ch->name != c.channel) continue;
        // Read at time 0, so for a keyed channel this is its value at the start, not one that
        // holds for the whole scene.
        out.json = ch->value(0.0);
        out.text = host::number_text(ch->value(0.0)) + (ch->keyed() ? " (keyed)" : "");
        out.shown = true;
    }
    return out;
}

// A field that does not apply is written as null rather than dropped, so scripts find the same
// keys on every control. Only "entries", "where" and "value" come and go. The explicit json() on
// both sides of each choice gives the conditional operator one common type.
nlohmann::json control_json(host::Host &host, const Inspected &open, const Control &c,
                            const std::vector<Control> &all, bool with_values) {
    nlohmann::json j;
    j["name"] = unambiguous_name(c, all);
    j["label"] = c.label.empty() ? nlohmann::json() : nlohmann::json(c.label);
    j["tab"] = c.tab.empty() ? nlohmann::json() : nlohmann::json(c.tab);
    j["id"] = c.id != 0 ? nlohmann::json(control_id_text(c.id)) : nlohmann::json();
    j["kind"] = kind_text(c.kind);
    j["preset_key"] = c.preset_key.empty() ? nlohmann::json() : nlohmann::json(c.preset_key);
    j["channel"] = c.channel.empty() ? nlohmann::json() : nlohmann::json(c.channel);
    j["unit"] = c.unit.empty() ? nlohmann::json() : nlohmann::json(c.unit);
    j["range"] =
        c.has_range ? nlohmann::json{{"min", c.range_min}, {"max", c.range_max}} : nlohmann::json();
    // A switch's default becomes a boolean; a popup's stays its index, to be looked up in
    // "entries".
    j["default"] = c.has_default ? nlohmann::json(c.kind == ControlKind::flag
                                                      ? nlohmann::json(c.default_value != 0.0)
                                                      : nlohmann::json(c.default_value))
                                 : nlohmann::json();
    if (c.kind == ControlKind::popup && c.id != kUserPresetPopup)
        j["entries"] = entries_of(open, c);
    const std::string where = where_set(c);
    if (!where.empty()) j["where"] = where;
    if (with_values) {
        const Current v = current_value(host, open, c);
        j["value"] = v.shown ? v.json : nlohmann::json();
    }
    return j;
}

void print_text(host::Host &host, const Inspected &open, const std::vector<Control> &all,
                bool with_values) {
    // A start value no tab is expected to have. Starting from "" would swallow the "(no tab)"
    // heading when the first control has an empty tab.
    std::string tab = "\x01";
    for (const Control &c : all) {
        // A heading is printed on each change of tab, so the grouping relies on the order of the
        // list, where settings without a control come last.
        const std::string this_tab = c.id != 0 ? c.tab : "(no panel control)";
        if (this_tab != tab) {
            tab = this_tab;
            std::cout << (tab.empty() ? "(no tab)" : tab) << "\n";
        }
        std::string line = "  " + (c.label.empty() ? c.preset_key : c.label);
        if (c.id != 0) line += "  " + control_id_text(c.id);
        std::string names;
        if (!c.preset_key.empty() && c.id != 0) names += "key " + c.preset_key;
        if (!c.channel.empty())
            names += std::string(names.empty() ? "" : ", ") + "channel " + c.channel;
        // Assigns instead of appending, because the channel was already added above: the result is
        // "key shake_amount, channel ShakeAmount", with the channel once.
        if (c.id == 0 && !c.preset_key.empty())
            names = "key " + c.preset_key + (c.channel.empty() ? "" : ", channel " + c.channel);
        if (!names.empty()) line += "  (" + names + ")";
        line += "  " + std::string(kind_text(c.kind));
        if (c.has_range) line += " " + range_text(c);
        if (!c.unit.empty() && c.kind != ControlKind::flag && c.kind != ControlKind::popup)
            line += ", " + c.unit;
        const std::vector<std::string> entries = entries_of(open, c);
        for (std::size_t i = 0; i < entries.size(); ++i)
            line += (i == 0 ? ": \"" : ", \"") + entries[i] + "\"";
        if (c.has_default) line += "; default " + default_text(open, c);
        if (with_values) {
            const Current v = current_value(host, open, c);
            if (v.shown) line += "; now " + v.text;
        }
        const std::string name = unambiguous_name(c, all);
        // Added only when the label alone does not single the control out, so the reader sees a
        // name the command will accept.
        if (!c.label.empty() && name != c.label) line += "; named " + name;
        std::cout << line << "\n";
        const std::string where = where_set(c);
        if (!where.empty()) std::cout << "      " << where << "\n";
    }
}

// Both forms run inside run_with_module, whose result is the exit code. `host` and `toolkit` are
// declared outside the lambda, so they outlive the `open` that is built from them.
int run_controls(const ControlsArguments &a) {
    std::string error;
    host::Host host;
    host::PanelToolkit toolkit(host);
    return run_with_module(kCommand, host, a.module, [&] {
        Inspected open;
        if (!open_inspected(host, toolkit, a.input, a.item, open, error))
            return command_refused(kCommand, error);
        const std::vector<Control> all = module_controls(*open.panel);
        // Without an input the panel still has to be opened, since the list is read from it, but
        // its values are not printed as current ones.
        const bool with_values = !a.input.empty();
        if (a.json) {
            // Made an array explicitly: a default json value is null, and an empty list would
            // print as that instead of [].
            nlohmann::json list = nlohmann::json::array();
            for (const Control &c : all)
                list.push_back(control_json(host, open, c, all, with_values));
            nlohmann::json doc;
            if (with_values) {
                doc["input"] = a.input;
                doc["item"] = open.item->name;
            }
            doc["controls"] = list;
            // By default dump throws on a string that is not valid UTF-8; with `replace`, a badly
            // encoded item or file name costs only its bad bytes, not the whole list.
            std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
            if (with_values)
                std::cout << "Controls of \"" << printable(open.item->name) << "\" in "
                          << printable(a.input) << "\n";
            print_text(host, open, all, with_values);
        }
        // Done after the printing, because both forms read popup entries and values from the live
        // panel as they go.
        toolkit.destroy(open.ui.panel);
        return kExitOk;
    });
}

} // namespace

RunCommand define_controls(CLI::App &app) {
    // CLI11 keeps references to these fields and writes them when it parses, after this function
    // has returned. The shared pointer captured by the returned command keeps them alive until it
    // runs.
    auto a = std::make_shared<ControlsArguments>();
    CLI::App *command = app.add_subcommand(
        kCommand, "list every control of the motion modifier: label, tab, identifier, preset "
                  "key, channel, unit, range and default, and an input's current values");
    command->add_option("INPUT", a->input,
                        "scene file (.json), .chan file or glTF whose values to show "
                        "(default: none, the demo camera's defaults)");
    command->add_option("--item", a->item, "the modified item to show (default: the first)")
        ->type_name("NAME");
    command->add_flag("--json", a->json, "print the list as JSON");
    add_module_option(*command, a->module);
    command->footer("A control is named by its label, \"Tab/Label\", its identifier, its preset "
                    "key or its channel.");
    return [a] { return run_controls(*a); };
}

} // namespace tavencam::cli
