// Writes what the preview page knows of the settings as JSON, at build time, from the
// module's own tables: the settings table (kSettings: names, kinds, defaults, units, range
// hints, channels, preset lines, controls), the panel's tabs and the controls on them in
// panel order, the rig types, the built-in presets and the preset file's key table. The
// page builds its controls, its presets and its preset files from this alone, so nothing
// of it is written down a second time. Usage: export_settings OUT.json
#include "panel/panel_tables.h"
#include "presets/builtin_presets.h"
#include "presets/preset_file.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::json;
using namespace tavencam;

const char *kind_name(SettingKind kind) {
    switch (kind) {
    case SettingKind::flag:
        return "flag";
    case SettingKind::integer:
        return "integer";
    case SettingKind::real:
        return "real";
    case SettingKind::curve:
        return "curve";
    }
    return "";
}

const char *key_kind_name(PresetKeyKind kind) {
    switch (kind) {
    case PresetKeyKind::Int:
        return "int";
    case PresetKeyKind::Real:
        return "real";
    case PresetKeyKind::Count:
        return "count";
    case PresetKeyKind::Point:
        return "point";
    }
    return "";
}

std::string hex(unsigned long id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", id);
    return text;
}

json settings_rows() {
    json rows = json::array();
    for (const SettingRow &row : kSettings) {
        json r = {{"name", row.name},
                  {"kind", kind_name(row.kind)},
                  {"default", row.default_value},
                  {"unit", row.unit},
                  {"preset_line", row.preset_line}};
        r["range"] =
            row.range.shown
                ? json{{"min", row.range.min}, {"max", row.range.max}, {"step", row.range.step}}
                : json(nullptr);
        r["scene"] = row.scene.block != 0 ? json{{"block", std::string(1, row.scene.block)},
                                                 {"slot", row.scene.slot}}
                                          : json(nullptr);
        r["channel"] = row.channel != nullptr ? json(row.channel) : json(nullptr);
        r["channel_row"] = row.channel_row;
        r["control"] = row.control.id != 0 ? json{{"id", hex(row.control.id)},
                                                  {"label", row.control.label},
                                                  {"popup", row.control.style == PanelStyle::popup}}
                                           : json(nullptr);
        rows.push_back(r);
    }
    return rows;
}

// Every control of the panel in panel order, each with the setting it shows (null for the
// buttons and the popups of other members), so that the page tells controls apart by the
// same names as the panel.
json panel_controls() {
    json controls = json::array();
    for (const PanelItem &item : kPanelLayout) {
        json c = {{"id", hex(item.id)},
                  {"label", item.label},
                  {"class", item.ctrl_class},
                  {"tab", item.tab},
                  {"row", item.row}};
        c["setting"] = item.setting >= 0 ? json(kSettings[item.setting].name) : json(nullptr);
        controls.push_back(c);
    }
    return controls;
}

json builtin_presets() {
    json names = json::array();
    for (int i = 1; i <= kBuiltinPresetCount; ++i) names.push_back(builtin_preset_name(i));
    json values = json::object();
    for (const BuiltinPresetValue &row : kBuiltinPresetValues) {
        json column = json::array();
        for (double v : row.values) column.push_back(v);
        values[row.setting->name] = column;
    }
    return {{"popup", hex(kCtlBuiltinPreset)}, {"names", names}, {"values", values}};
}

json preset_keys() {
    json keys = json::array();
    for (const PresetKey &k : kPresetKeys) {
        // The setting a key line stores: the member itself, or the curve of a count or
        // point line.
        std::string setting;
        for (const SettingRow &row : kSettings) {
            const bool same = (k.integer != nullptr && row.integer == k.integer) ||
                              (k.real != nullptr && row.real == k.real) ||
                              (k.curve != nullptr && row.curve == k.curve);
            if (same) setting = row.name;
        }
        keys.push_back({{"key", k.key}, {"kind", key_kind_name(k.kind)}, {"setting", setting}});
    }
    return keys;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_settings OUT.json\n");
        return 2;
    }
    json tabs = json::array();
    for (const PanelTab &tab : kPanelTabs) tabs.push_back(tab.label);
    json rig_types = json::array();
    for (const char *name : kRigTypeNames) rig_types.push_back(name);
    const json out = {{"settings", settings_rows()},          {"tabs", tabs},
                      {"controls", panel_controls()},         {"rig_types", rig_types},
                      {"builtin_presets", builtin_presets()}, {"preset_keys", preset_keys()},
                      {"curve_points", kMaxCurvePoints}};
    const std::string path = argv[1];
    {
        std::ofstream file(path + ".tmp", std::ios::binary);
        file << out.dump(1) << '\n';
        if (!file.flush()) {
            std::fprintf(stderr, "export_settings: %s: cannot be written\n", path.c_str());
            return 1;
        }
    }
    if (std::rename((path + ".tmp").c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "export_settings: %s: cannot be written\n", path.c_str());
        return 1;
    }
    return 0;
}
