// Controls' values and keys on a bake's items, and the bake's report (see
// cli/bake_extras.h).
#include "cli/bake_extras.h"
#include "cli/commands.h"
#include "cli/module_names.h"
#include "cli/sha256.h"
#include "engine/settings.h"
#include "files/files.h"
#include "host/panel_text.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace tavencam::cli {

namespace fs = std::filesystem;

namespace {

// Opens an item's settings panel for each job and works on the live controls, so values are
// written and read where the module itself keeps them. Both apply_control_values and item_settings
// go through open_panel, which fills an OpenPanel whose destructor closes the panel on every way
// out, early returns included. The toolkit is held by reference and has to outlive it, so callers
// declare the toolkit first. What item_settings returns reaches write_bake_report as JSON text
// inside a BakeReport. That last step reads the outputs back from disk, so it has to run after
// they are in place.
struct OpenPanel {
    host::PanelToolkit &toolkit;
    LWInterface ui{};
    host::XPanel *panel = nullptr;
    ~OpenPanel() {
        if (ui.panel != nullptr) toolkit.destroy(ui.panel);
    }
};

// Returns the first modifier whose server name matches, or null when the item has none. The
// pointer still belongs to the item.
host::MotionModifier *motion_of(host::Item &item) {
    for (host::MotionModifier *m : item.modifiers)
        if (m->server == kMotionServerName) return m;
    return nullptr;
}

bool open_panel(host::Host &host, host::Item &item, OpenPanel &open, std::string &error) {
    host::MotionModifier *m = motion_of(item);
    if (m == nullptr) {
        error = "\"" + item.name + "\" carries no " + kMotionServerName + " modifier";
        return false;
    }
    // The result goes straight into `open.ui`, so a panel created before a failure is still
    // destroyed by the caller's OpenPanel.
    const int result = host.open_settings(*m, open.ui);
    open.panel = open.toolkit.panel_from(open.ui.panel);
    if (result != AFUNC_OK || open.panel == nullptr) {
        error = "the settings panel of \"" + item.name + "\" does not open";
        return false;
    }
    return true;
}

} // namespace

Outcome apply_control_values(host::Host &host, const std::vector<host::Item *> &items,
                             const std::vector<std::string> &sets,
                             const std::vector<std::string> &keys,
                             std::vector<std::string> &applied, std::string &error) {
    // With nothing to apply, no panel is opened, so items without the modifier pass here too.
    if (sets.empty() && keys.empty()) return Outcome::done;
    host::PanelToolkit toolkit(host);
    for (host::Item *item : items) {
        // Scoped to one pass of the loop: this item's panel is closed before the next one opens.
        OpenPanel open{toolkit};
        if (!open_panel(host, *item, open, error)) return Outcome::failed;
        const std::vector<Control> all = module_controls(*open.panel);
        // Cannot be null here, since open_panel has already refused an item without the modifier.
        host::MotionModifier &modifier = *motion_of(*item);
        const std::string on = " (on \"" + item->name + "\")";
        for (const std::string &assignment : sets) {
            std::string control, value, done;
            if (!split_assignment(assignment, control, value)) {
                error = "--set takes CONTROL=VALUE, not \"" + assignment + "\"";
                return Outcome::usage;
            }
            const Outcome o =
                set_control(host, toolkit, *open.panel, modifier, all, control, value, done, error);
            if (o != Outcome::done) {
                // The item is named for `failed` only; a `usage` error lies in the request itself.
                // Either way the loop stops at once: requests already applied, on this item or
                // earlier ones, stay in effect and stay listed in `applied`.
                error = "--set " + assignment + ": " + error + (o == Outcome::failed ? on : "");
                return o;
            }
            applied.push_back("\"" + item->name + "\": set " + done);
        }
        for (const std::string &request : keys) {
            std::string control, value, done;
            if (!split_assignment(request, control, value)) {
                error = "--key takes CONTROL=V@F,V@F,..., not \"" + request + "\"";
                return Outcome::usage;
            }
            const Outcome o =
                key_control(host, *open.panel, modifier, all, control, value, done, error);
            if (o != Outcome::done) {
                error = "--key " + request + ": " + error + (o == Outcome::failed ? on : "");
                return o;
            }
            applied.push_back("\"" + item->name + "\": keyed " + done);
        }
    }
    return Outcome::done;
}

std::vector<SettingValue> item_settings(host::Host &host, host::Item &item) {
    std::vector<SettingValue> out;
    host::PanelToolkit toolkit(host);
    OpenPanel open{toolkit};
    std::string error;
    // A panel that does not open gives an empty list, and the reason is dropped.
    if (!open_panel(host, item, open, error)) return out;
    host::MotionModifier &modifier = *motion_of(item);
    const std::vector<host::Channel *> channels = host.channels().live_channels(modifier.instance);
    for (const Control &c : module_controls(*open.panel)) {
        if (c.row == nullptr || c.kind == ControlKind::curve) continue;
        SettingValue v;
        v.key = c.preset_key;
        const host::Channel *channel = nullptr;
        // A control without a channel name matches nothing. There is no early exit, so the last of
        // several channels with the same name wins.
        for (const host::Channel *ch : channels)
            if (!c.channel.empty() && ch->name == c.channel) channel = ch;
        // A live channel takes precedence over what the panel shows, and is read at time 0 even
        // when keyed; `keyed` tells the reader that the number is not the whole story.
        if (channel != nullptr) {
            v.json = nlohmann::json(channel->value(0.0)).dump();
            v.keyed = channel->keyed();
        } else if (c.id != 0) {
            const host::ShownValue &shown = open.panel->shown(c.id);
            if (shown.kind == host::ShownValue::Kind::integer) {
                // One stored integer has three readings: 1 becomes true for a flag, the entry's
                // quoted text for a popup, and plain 1 for anything else.
                if (c.kind == ControlKind::flag)
                    v.json = shown.integer != 0 ? "true" : "false";
                else if (c.kind == ControlKind::popup)
                    v.json = nlohmann::json(host::popup_entry(*open.panel->model().control(c.id),
                                                              shown.integer))
                                 .dump();
                else
                    v.json = std::to_string(shown.integer);
            } else if (shown.kind == host::ShownValue::Kind::number ||
                       shown.kind == host::ShownValue::Kind::channel) {
                v.json = nlohmann::json(shown.number).dump();
                v.keyed = shown.keyed;
            }
        }
        // Controls that gave no value are left out. This also keeps empty text from json::parse in
        // write_bake_report, which would throw on it.
        if (!v.json.empty()) out.push_back(v);
    }
    return out;
}

bool write_bake_report(const std::string &path, const BakeReport &r, std::string &error) {
    using json = nlohmann::json;
    json doc;
    doc["command"] = r.command;
    doc["input"] = r.input;
    doc["items"] = r.items;
    // Two integers in braces make a JSON array, such as [1, 48].
    doc["frame_range"] = {r.first, r.last};
    doc["frames"] = r.frames;
    doc["frame_rate"] = r.frame_rate;
    doc["applied"] = r.applied;
    json settings = json::object();
    // Names and settings are paired by index, so both lists need the same order; the shorter one
    // ends the loop.
    for (std::size_t i = 0; i < r.items.size() && i < r.settings.size(); ++i) {
        json item = json::object();
        for (const SettingValue &v : r.settings[i]) {
            // Parsing the text keeps its type, so 2.5 is written as a number and not as the string
            // "2.5".
            item[v.key] = json::parse(v.json);
            if (v.keyed) item[v.key + " keyed"] = true;
        }
        settings[r.items[i]] = item;
    }
    doc["settings"] = settings;
    json outputs = json::array();
    for (const std::string &line : r.lines) {
        // "Wrote PATH: what": the path is the longest text before a ": " that names a file.
        if (line.rfind("Wrote ", 0) != 0) continue;
        std::string file;
        // A path may itself contain ": ", so every separator is tried and the last one that ends
        // an existing file's name wins. For "Wrote out/a.csv: 48 frames" the separator is at 15,
        // the path is the 9 characters from 6, and "what" starts at 6 + 9 + 2 = 17. The error_code
        // overload keeps a failed lookup from throwing.
        for (std::size_t at = line.find(": ", 6); at != std::string::npos;
             at = line.find(": ", at + 1)) {
            std::error_code ec;
            if (fs::is_regular_file(line.substr(6, at - 6), ec)) file = line.substr(6, at - 6);
        }
        // A line that names no existing file gets no entry and is not an error, whereas a file
        // that exists but cannot be read fails the whole report.
        if (file.empty()) continue;
        std::string content, read_error;
        if (!files::read_whole_file(fs::path(file), content, read_error)) {
            error = "--report: " + read_error;
            return false;
        }
        outputs.push_back(json{{"path", file},
                               {"bytes", content.size()},
                               {"sha256", sha256_hex(content)},
                               {"what", line.substr(6 + file.size() + 2)}});
    }
    doc["outputs"] = outputs;
    doc["warnings"] = r.warnings;
    doc["seconds"] = r.seconds;
    // Paths and names may hold bytes that are not valid UTF-8; `replace` substitutes them, where
    // the default handler would throw.
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // The first write to `path`, so a failure above leaves an earlier report there untouched.
    if (!files::write_file_atomically(path, text, error)) {
        error = "--report: " + error;
        return false;
    }
    return true;
}

} // namespace tavencam::cli
