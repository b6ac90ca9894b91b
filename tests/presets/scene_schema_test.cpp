// The scene file's JSON Schema names each value of the module's blocks after the setting
// stored there: every setting's slot is described by its name, and every described slot
// is a setting's (or a stated spare), so the schema cannot drift from the settings table.
// The extension block's definition is the table's own words for the settings stored
// there; with TAVENCAM_UPDATE_FIXTURES set (scripts/update_fixtures) it is written anew, as
// docs/scene.schema.json.new.
#include "engine/settings.h"
#include "presets/scene_blocks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tavencam::testing {
namespace {

using json = nlohmann::json;

constexpr const char *kSchemaPath = TAVENCAM_SOURCE_DIR "/docs/scene.schema.json";

json read_schema() {
    std::ifstream in(kSchemaPath);
    return json::parse(in, nullptr, false);
}

/// The descriptions of the values of block "TC3<letter>"'s first list, in order.
std::vector<std::string> slot_descriptions(const json &schema, char letter) {
    std::vector<std::string> out;
    const std::string tag = std::string("TC3") + letter;
    const json::json_pointer at("/$defs/" + tag + "/properties/data/prefixItems/0/prefixItems");
    if (!schema.contains(at)) return out;
    for (const json &slot : schema.at(at)) out.push_back(slot.value("description", ""));
    return out;
}

TEST(SceneSchema, DescribesEverySettingsSlotByItsName) {
    const json schema = read_schema();
    ASSERT_FALSE(schema.is_discarded()) << "docs/scene.schema.json is not JSON";
    std::set<std::pair<char, std::size_t>> named;
    for (const SettingRow &row : kSettings) {
        if (row.scene.block == 0) continue;
        const std::vector<std::string> slots = slot_descriptions(schema, row.scene.block);
        const auto slot = static_cast<std::size_t>(row.scene.slot);
        ASSERT_LT(slot, slots.size()) << row.name << ": block TC3" << row.scene.block
                                      << " has no slot " << slot << " in the schema";
        EXPECT_EQ(slots[slot].rfind(std::string(row.name) + ":", 0), 0u)
            << "TC3" << row.scene.block << " slot " << slot << " should name " << row.name
            << ", says: " << slots[slot];
        named.insert({row.scene.block, slot});
    }
    // Every slot the schema describes belongs to a setting, or says it is spare.
    for (char letter : std::string("MBRYGFOV")) {
        const std::vector<std::string> slots = slot_descriptions(schema, letter);
        EXPECT_FALSE(slots.empty()) << "no value list for TC3" << letter;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (named.count({letter, i}) != 0) continue;
            EXPECT_EQ(slots[i].rfind("spare:", 0), 0u)
                << "TC3" << letter << " slot " << i << " names no setting: " << slots[i];
        }
    }
}

/// A setting's value as the schema describes it: its name, unit, kind, control, channel.
std::string describe(const SettingRow &row) {
    std::string text = std::string(row.name) + ": " + row.unit + "; ";
    text += row.kind == SettingKind::flag      ? "0 or 1"
            : row.kind == SettingKind::integer ? "whole number"
                                               : "number";
    std::string where;
    if (row.control.id != 0) where = std::string("panel \"") + row.control.label + "\"";
    if (row.channel != nullptr)
        where += (where.empty() ? "channel " : ", channel ") + std::string(row.channel);
    return where.empty() ? text : text + " (" + where + ")";
}

/// The schema with its extension block "TC3X" as the settings table has it: defined, and
/// chosen by the module's block tag, when a setting is stored there; absent otherwise.
std::string schema_with_extension_block(const std::string &text) {
    using ordered = nlohmann::ordered_json;
    ordered schema = ordered::parse(text);
    ordered &defs = schema["$defs"];
    ordered &choices = defs["tavencamBlock"]["allOf"];
    defs.erase("TC3X");
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].contains("if") &&
            choices[i]["if"]["properties"]["tag"].value("const", "") == "TC3X") {
            choices.erase(i);
            break;
        }
    }
    const int count = scene_extension_detail::extension_length(kSettings);
    if (count > 0) {
        ordered values = ordered::array();
        for (int slot = 0; slot < count; ++slot) {
            std::string text_of_slot = "spare: written as 0";
            for (const SettingRow &row : kSettings)
                if (row.scene.block == kExtensionBlock && row.scene.slot == slot)
                    text_of_slot = describe(row);
            values.push_back({{"$ref", "#/$defs/value"}, {"description", text_of_slot}});
        }
        ordered list = {{"type", "array"},
                        {"minItems", 1},
                        {"prefixItems", values},
                        {"items", {{"$ref", "#/$defs/value"}}}};
        defs["TC3X"] = {
            {"description",
             "\"TC3X\": the extension block, the settings added after the blocks above were "
             "laid out: one list of " +
                 std::to_string(count) + (count == 1 ? " value" : " values") +
                 ", in this order (values missing at the end leave their settings as "
                 "they were; values after them, a later module's, are passed over; whole-number "
                 "settings are truncated toward zero)"},
            {"properties",
             {{"data",
               {{"type", "array"}, {"minItems", 1}, {"maxItems", 1}, {"prefixItems", {list}}}}}}};
        choices.push_back(
            {{"if", {{"properties", {{"tag", {{"const", "TC3X"}}}}}, {"required", {"tag"}}}},
             {"then", {{"$ref", "#/$defs/TC3X"}}}});
    }
    return schema.dump(2) + "\n";
}

TEST(SceneSchema, ExtensionBlockIsDescribedAsTheTableHasIt) {
    std::ifstream in(kSchemaPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string now = schema_with_extension_block(text.str());
    if (std::getenv("TAVENCAM_UPDATE_FIXTURES") != nullptr) {
        if (now != text.str())
            std::ofstream(std::string(kSchemaPath) + ".new", std::ios::binary) << now;
        return;
    }
    EXPECT_EQ(now, text.str()) << "docs/scene.schema.json does not describe the extension "
                                  "block as the settings table has it: run scripts/update_fixtures";
}

} // namespace
} // namespace tavencam::testing
