// Where each setting stands in what the module stores: its slot in the scene blocks and
// its line in a preset file. An instance whose every setting holds a value of its own,
// chosen from the setting's name, is written and compared with files kept from an
// earlier build, so a setting that moves to another slot or line is caught even when the
// writer and the reader move it together.
//
// A setting added to the table adds to both: a channel, a value of the extension block, a
// line. With TAVENCAM_UPDATE_FIXTURES set (scripts/update_fixtures sets it) the kept files
// are written anew (as FILE.new beside them), but only when everything they kept still
// stands where it stood:
// each block keeps its values and gains at most values after them, new blocks come after
// the kept ones, and the preset file keeps its lines and gains lines after them.
#include "preset_fixture.h"
#include "presets/preset_file.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

/// The words of a text, line by line.
std::vector<std::vector<std::string>> words_by_line(const std::string &text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        lines.emplace_back();
        for (std::string w; words >> w;) lines.back().push_back(w);
    }
    return lines;
}

/// Each block of a dump: its tag and every value word after it.
using DumpBlocks = std::vector<std::pair<std::string, std::vector<std::string>>>;
DumpBlocks blocks_of(const std::string &dump) {
    DumpBlocks blocks;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != ' ') {
            blocks.emplace_back(line, std::vector<std::string>{});
            continue;
        }
        if (blocks.empty()) continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) blocks.back().second.push_back(w);
    }
    return blocks;
}

template <class T>
bool starts_with(const std::vector<T> &whole, const std::vector<T> &part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

/// What of the kept dump no longer stands in `now`; empty when everything does.
std::string moved_blocks(const std::string &kept, const std::string &now) {
    const DumpBlocks was = blocks_of(kept), is = blocks_of(now);
    if (was.size() > is.size()) return "a block went away";
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (was[i].first != is[i].first)
            return "block " + std::to_string(i) + " was " + was[i].first + ", is " + is[i].first;
        if (!starts_with(is[i].second, was[i].second))
            return "a value of " + was[i].first + " moved or changed";
    }
    return "";
}

/// What of the kept preset file no longer stands in `now`; empty when everything does.
std::string moved_lines(const std::string &kept, const std::string &now) {
    return starts_with(words_by_line(now), words_by_line(kept)) ? "" : "a line moved or changed";
}

/// Compares `now` with the kept file, or writes it anew when asked to and nothing moved.
void expect_kept(const fs::path &kept, const std::string &now,
                 std::string (*moved)(const std::string &, const std::string &)) {
    const std::string was = read_file(kept);
    if (std::getenv("TAVENCAM_UPDATE_FIXTURES") == nullptr) {
        EXPECT_EQ(now, was) << kept << " differs; after adding a setting, make the kept files "
                            << "again with scripts/update_fixtures";
        return;
    }
    const std::string why = moved(was, now);
    ASSERT_EQ(why, "") << kept << " is left as it was: what it keeps must not move";
    if (now == was) return;
    // Beside the kept file: scripts/update_fixtures puts every new file in place at once,
    // once all of them were made.
    std::ofstream(kept.string() + ".new", std::ios::binary) << now;
}

class StoredLayout : public UserPresets {};

TEST(StoredLayoutRules, AFileMayOnlyGrowAtItsEnds) {
    const std::string blocks = "TC3M\n  1 2\nTC3E\n  TCVP 1 2\n";
    EXPECT_EQ(moved_blocks(blocks, blocks), "");
    EXPECT_EQ(moved_blocks(blocks, "TC3M\n  1 2 3\nTC3E\n  TCVP 1 2\n  TCVP 3\nTC3X\n  4\n"), "");
    EXPECT_NE(moved_blocks(blocks, "TC3M\n  2 1\nTC3E\n  TCVP 1 2\n"), "");
    EXPECT_NE(moved_blocks(blocks, "TC3X\n  4\nTC3M\n  1 2\nTC3E\n  TCVP 1 2\n"), "");
    EXPECT_NE(moved_blocks(blocks, "TC3M\n  1 2\n"), "");
    const std::string lines = "a 1\nb 2\n";
    EXPECT_EQ(moved_lines(lines, "a 1\nb 2\nc 3\n"), "");
    EXPECT_NE(moved_lines(lines, "a 1\nc 3\nb 2\n"), "");
    EXPECT_NE(moved_lines(lines, "a 1\nb 2.5\n"), "");
}

TEST_F(StoredLayout, SceneBlocksKeepEverySettingInItsSlot) {
    MotionInstance &inst = make_instance();
    fill(inst);
    ensure_param_channels(inst); // the channels block too, each channel at its field's value
    expect_kept(fs::path(TAVENCAM_FIXTURES) / "scenes" / "every_setting_blocks.txt",
                dump(save(inst)), moved_blocks);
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
    expect_kept(kept, read_file(written), moved_lines);
    if (std::getenv("TAVENCAM_UPDATE_FIXTURES") != nullptr) return; // read back once in place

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
