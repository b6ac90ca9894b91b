// The scene file's JSON Schema names each value of the module's blocks after the setting
// stored there: every setting's slot is described by its name, and every described slot
// is a setting's (or a stated spare), so the schema cannot drift from the settings table.
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace tavencam::testing {
namespace {

using json = nlohmann::json;

json read_schema() {
    std::ifstream in(TAVENCAM_SOURCE_DIR "/docs/scene.schema.json");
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

} // namespace
} // namespace tavencam::testing
