// User preset file format: the lines the writer produces and how the reader takes
// written, hand-edited and damaged lines.
#include "preset_fixture.h"
#include "presets/preset_file.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace tavencam::testing {
namespace {

class PresetFile : public UserPresets {
protected:
    /// The lines the writer produces for the instance.
    std::vector<std::string> written_lines(const MotionInstance &inst) {
        const fs::path path = fs::path(content_dir()) / "written.txt";
        std::FILE *f = std::fopen(path.string().c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return {};
        EXPECT_TRUE(write_preset_lines(f, inst));
        std::fclose(f);
        std::istringstream text(read_file(path));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    /// Applies a file of that content to the instance.
    std::string apply_text(MotionInstance &inst, const std::string &content) {
        const fs::path path = fs::path(content_dir()) / "read.txt";
        std::ofstream(path, std::ios::binary) << content;
        return apply_file(inst, path);
    }
    /// The first refused line's description, or "" when every value was taken.
    std::string apply_file(MotionInstance &inst, const fs::path &path) {
        std::FILE *f = std::fopen(path.string().c_str(), "r");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return "no file";
        char refusal[400] = "";
        const bool taken = apply_preset_stream(inst, f, refusal, sizeof refusal);
        std::fclose(f);
        EXPECT_EQ(taken, refusal[0] == '\0');
        return refusal;
    }
};

TEST_F(PresetFile, WriterPutsEveryKeyLineInOrderAndTheReaderTakesThemBack) {
    MotionInstance &inst = make_instance();
    inst.shake_amount = 0.0000004;
    inst.phys_pos_curve.points[1] = {5.123456789, 0.5};
    inst.shake_seed = -12;
    const std::vector<std::string> got = written_lines(inst);
    // A line per number setting; a count line and a line per point (two each) per curve.
    ASSERT_EQ(got.size(),
              static_cast<std::size_t>(kSettingCount - kPresetCurveCount) + 1 + 2 + 1 + 2);
    EXPECT_EQ(got[0], "global_enable 1");
    EXPECT_EQ(got[1], "master_mix 1.000000");
    EXPECT_EQ(got[2], "shake_amount 0.000000");
    EXPECT_EQ(got[4], "shake_seed -12");
    EXPECT_EQ(got[67], "trail_show 0");
    EXPECT_EQ(got[70], "phys_pos_curve_count 2");
    EXPECT_EQ(got[71], "phys_pos_curve_pt 0.00000000 1.00000000");
    EXPECT_EQ(got[72], "phys_pos_curve_pt 5.12345679 0.50000000");
    EXPECT_EQ(got[73], "phys_rot_curve_count 2");
    EXPECT_EQ(got[75], "phys_rot_curve_pt 90.00000000 1.00000000");

    // And back: a fresh instance takes every value as written.
    MotionInstance &other = make_instance("Other");
    other.shake_amount = 3.0;
    std::string text;
    for (const std::string &line : got) text += line + "\n";
    apply_text(other, text);
    EXPECT_EQ(other.shake_amount, 0.0);
    EXPECT_EQ(other.shake_seed, -12);
    EXPECT_EQ(other.phys_pos_curve.points[1].x, 5.12345679);
}

// A value its setting cannot hold is refused wherever it stands: the field keeps its value,
// the lines after it still apply, and the first refusal names the line, the setting and
// the value as written.
TEST_F(PresetFile, ValuesASettingCannotHoldAreRefusedByLine) {
    struct Case {
        const char *text;
        const char *refusal; // expected start of the description
    };
    const Case cases[] = {
        {"shake_freq nan\n", "line 1: Shake Speed (shake_freq): nan is not a finite number"},
        {"shake_freq inf\n", "line 1: Shake Speed (shake_freq): inf is not a finite number"},
        {"# note\nmaster_mix 1e400\n", "line 2: Mix (master_mix): 1e400 is not a finite number"},
        {"shake_freq 1e308\n",
         "line 1: Shake Speed (shake_freq): 1e308 is beyond a rate's range, -1000 to 1000 hertz"},
        {"phys_pos_spring 1e308\n", "line 1: Pos Stiffness (phys_pos_spring): 1e308 is beyond"},
        {"phys_rot_damping -1e308\n", "line 1: Rot Damping (phys_rot_damping): -1e308 is beyond"},
        {"shake_seed 1e12\n", "line 1: Seed (shake_seed): 1e12 is beyond a whole number's range"},
        {"shake_enable 7\n", "line 1: Hand Shake (shake_enable): 7 is beyond a switch's range"},
        {"phys_pos_curve_count 2\nphys_pos_curve_pt 0 nan\n",
         "line 2: phys_pos_curve: nan is not a finite number"},
        {"phys_rot_curve_count nan\n", "line 1: phys_rot_curve: nan is not"},
    };
    for (const Case &c : cases) {
        MotionInstance &inst = make_instance();
        MotionInstance before = inst;
        const std::string refusal = apply_text(inst, std::string(c.text) + "wobble_amount 3\n");
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << c.text << " gave: " << refusal;
        EXPECT_EQ(inst.wobble_amount, 3.0) << "the lines after a refused one still apply";
        inst.wobble_amount = before.wobble_amount;
        if (std::string(c.text).find("curve_count 2") == std::string::npos) {
            EXPECT_EQ(std::memcmp(&inst, &before, sizeof inst), 0) << c.text << " changed a field";
        }
    }
}

TEST_F(PresetFile, ReaderRulesLineByLine) {
    MotionInstance &inst = make_instance();
    MotionInstance reference = inst;
    apply_text(inst, "shake_amount 2\n");
    reference.shake_amount = 2.0;
    EXPECT_EQ(std::memcmp(&inst, &reference, sizeof inst), 0) << "only shake_amount changes";

    EXPECT_EQ(apply_text(inst, "rig_type 9\nglobal_enable 0.9\nshake_seed -2147483648\n"), "");
    EXPECT_EQ(inst.rig_type, 9);
    EXPECT_EQ(inst.global_enable, 0);
    EXPECT_EQ(inst.shake_seed, INT_MIN);

    apply_text(inst, "# comment line\n\nunknown_key 5\nShake_Amount 7\nwobble_amount\n"
                     "phys_pos_curve_pt 3\nfatigue_max 0.25 extra\n");
    EXPECT_EQ(inst.shake_amount, 2.0);
    EXPECT_EQ(inst.wobble_amount, 0.5);
    EXPECT_EQ(inst.fatigue_max, 0.25);
    EXPECT_EQ(inst.phys_pos_curve.points[0].x, 0.0); // single-number point line ignored
    EXPECT_EQ(inst.shake_seed, INT_MIN);

    // A point line before any count fills from index 0 up to the current count.
    apply_text(inst, "phys_pos_curve_pt 1 0.1\nphys_pos_curve_pt 2 0.2\nphys_pos_curve_pt 3 0.3\n");
    EXPECT_EQ(inst.phys_pos_curve.count, 2);
    EXPECT_EQ(inst.phys_pos_curve.points[0].x, 1.0);
    EXPECT_EQ(inst.phys_pos_curve.points[1].x, 2.0);
    EXPECT_EQ(inst.phys_pos_curve.points[2].x, 0.0);

    // A count of 40 is 32; of 40 point lines the first 32 are taken.
    std::string forty = "phys_rot_curve_count 40\n";
    for (int i = 0; i < 40; ++i) forty += "phys_rot_curve_pt " + std::to_string(i) + " 1.5\n";
    inst.phys_rot_curve.selected = 1;
    apply_text(inst, forty);
    EXPECT_EQ(inst.phys_rot_curve.count, 32);
    EXPECT_EQ(inst.phys_rot_curve.selected, -1);
    EXPECT_EQ(inst.phys_rot_curve.points[31].x, 31.0);

    // A line longer than 511 characters continues as a line of its own.
    apply_text(inst, "junk" + std::string(507, 'a') + "shake_amount 7\n");
    EXPECT_EQ(inst.shake_amount, 7.0);
}

// A preset file kept as it was written (the only format so far), with CRLF line ends.
TEST_F(PresetFile, KeptPresetFileLoads) {
    MotionInstance &inst = make_instance();
    apply_file(inst, fs::path(TAVENCAM_FIXTURES) / "presets" / "Windows Preset.txt");
    EXPECT_EQ(inst.shake_amount, 1.5);
    EXPECT_EQ(inst.master_mix, 0.75);
    EXPECT_EQ(inst.shake_seed, 42);
    EXPECT_EQ(inst.rig_type, 3);
    EXPECT_EQ(inst.trail_show, 1);
    EXPECT_EQ(inst.limit_angle, 12.0);
    EXPECT_EQ(inst.breathing_rate, 0.25);
    EXPECT_EQ(inst.phys_pos_curve.count, 3);
    EXPECT_EQ(inst.phys_pos_curve.points[1].value, 1.75);
    EXPECT_EQ(inst.phys_rot_curve.count, 2);
    EXPECT_EQ(inst.phys_rot_curve.points[1].value, 0.25);
}

} // namespace
} // namespace tavencam::testing
