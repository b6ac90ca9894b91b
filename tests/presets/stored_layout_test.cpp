// Where each setting stands in what the module stores: its slot in the scene blocks and
// its line in a preset file. An instance whose every setting holds a value of its own,
// chosen from the setting's name, is written and compared with files kept from an
// earlier build, so a setting that moves to another slot or line is caught even when the
// writer and the reader move it together.
#include "preset_fixture.h"
#include "presets/preset_file.h"

#include <cstdio>

namespace tavencam::testing {
namespace {

/// A hash of a setting's name, from which its value is chosen.
unsigned name_hash(const char *name) {
    unsigned h = 0;
    for (const char *c = name; *c != '\0'; ++c) h = h * 31u + static_cast<unsigned char>(*c);
    return h;
}
/// A real setting's value of its own: a quarter step from 0.5 up, exact at single
/// precision and in the preset file's six decimals.
double real_value(const char *name) {
    return 0.5 + 0.25 * static_cast<double>(name_hash(name) % 4000u);
}

/// Every setting given its value; the curves, the popups and the target as listed.
void fill(MotionInstance &inst) {
    for (const SettingRow &row : kSettings) {
        if (row.kind == SettingKind::flag)
            inst.*row.integer = static_cast<int>(name_hash(row.name) % 2u);
        if (row.kind == SettingKind::real) inst.*row.real = real_value(row.name);
    }
    inst.shake_seed = static_cast<int>(name_hash("shake_seed") % 9000u);
    inst.rig_type = 2;
    inst.phys_pos_curve.count = 3;
    inst.phys_pos_curve.points[1] = {2.5, 1.75};
    inst.phys_pos_curve.points[2] = {6.0, 0.5};
    inst.phys_rot_curve.points[1] = {120.0, 0.25};
    inst.builtin_preset_index = 5;
    inst.user_preset_index = 3;
    std::strcpy(inst.target_name, "Crate");
}

/// The blocks as text: a line per block tag, then a line per value group or string.
std::string dump(const host::BlockStream &stream) {
    std::string out;
    for (const host::BlockItem &item : stream) {
        for (const host::Block &block : item.nested) {
            out += host::block_tag(block.id) + "\n";
            for (const host::BlockItem &value : block.items) {
                out += " ";
                if (value.kind == host::BlockItem::Kind::Text) out += " " + value.text;
                char number[32];
                for (float f : value.floats) {
                    std::snprintf(number, sizeof number, " %.9g", static_cast<double>(f));
                    out += number;
                }
                out += "\n";
            }
        }
    }
    return out;
}

class StoredLayout : public UserPresets {};

TEST_F(StoredLayout, SceneBlocksKeepEverySettingInItsSlot) {
    MotionInstance &inst = make_instance();
    fill(inst);
    ensure_param_channels(inst); // the channels block too, each channel at its field's value
    EXPECT_EQ(dump(save(inst)),
              read_file(fs::path(TAVENCAM_FIXTURES) / "scenes" / "every_setting_blocks.txt"));
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(StoredLayout, PresetFileKeepsEverySettingOnItsLine) {
    const fs::path kept = fs::path(TAVENCAM_FIXTURES) / "presets" / "Every Setting.txt";
    MotionInstance &inst = make_instance();
    fill(inst);
    const fs::path written = fs::path(content_dir()) / "written.txt";
    std::FILE *f = std::fopen(written.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(write_preset_lines(f, inst));
    std::fclose(f);
    EXPECT_EQ(read_file(written), read_file(kept));

    // And the kept file gives each setting its value back.
    MotionInstance &other = make_instance("Other");
    f = std::fopen(kept.string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    apply_preset_stream(other, f);
    std::fclose(f);
    for (const SettingRow &row : kSettings) {
        if (row.kind == SettingKind::real) {
            EXPECT_EQ(other.*row.real, real_value(row.name)) << row.name;
        } else if (row.integer != nullptr) {
            EXPECT_EQ(other.*row.integer, inst.*row.integer) << row.name;
        }
    }
    EXPECT_EQ(other.phys_pos_curve.count, 3);
    EXPECT_EQ(other.phys_pos_curve.points[2].x, 6.0);
    EXPECT_EQ(other.phys_rot_curve.points[1].x, 120.0);
}

} // namespace
} // namespace tavencam::testing
