// The command's check of a user preset file: each line the module's reading skips, or
// takes otherwise than it is written, is reported with its line number and why; a file the
// module's own Save wrote has nothing to report.
#include "cli/preset_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using tavencam::cli::check_preset_text;
using tavencam::cli::PresetNote;

struct Case {
    const char *what;
    std::string text;
    int line;         ///< of the one note expected, 0 for none
    bool taken;       ///< the module still takes the line
    const char *says; ///< part of the note
};

TEST(PresetCheck, ReportsEachLineTheModuleSkipsOrMisreads) {
    const std::string big(600, 'x');
    const Case cases[] = {
        {"a good line", "shake_amount 2.5\n", 0, false, ""},
        {"a blank line", "\n\n  \nshake_amount 2\n", 0, false, ""},
        {"a word for a number", "master_mix 1\nshake_amount lots\n", 2, false,
         "\"lots\" is not a number; the line is skipped"},
        {"no value", "shake_amount\n", 1, false, "no value after the key"},
        {"a comment", "# made by hand\n", 1, false, "not a setting line; the line is skipped"},
        {"an unknown key", "shake_amont 2\n", 1, false,
         "no setting has the key \"shake_amont\"; nearest: \"shake_amount\""},
        {"another case", "Shake_Amount 2\n", 1, false,
         "keys are exact, in lower case: \"shake_amount\")"},
        {"a comma", "shake_amount 2,5\n", 1, true,
         "\"2,5\" reads as 2 (the decimal separator is a point)"},
        {"a unit after the number", "shake_freq 4hz\n", 1, true,
         "\"4hz\" reads as 4 (the rest, \"hz\", is not read)"},
        {"a second number", "shake_amount 2 3\n", 1, true, "only the first number is read"},
        {"a fraction for a whole number", "shake_seed 7.5\n", 1, true,
         "shake_seed is a whole number; 7.5 is taken as 7"},
        {"a switch of 2", "shake_enable 2\n", 1, true, "shake_enable is a switch, 0 or 1"},
        {"past the panel's range", "shake_amount 50\n", 1, true,
         "outside the panel's range 0 to 10 (factor); the module takes it as it is"},
        {"not finite", "master_mix nan\n", 1, true, "is not a finite number"},
        {"a point with one number", "phys_pos_curve_count 2\nphys_pos_curve_pt 1\n", 2, false,
         "a point needs its x and its value"},
        {"a point past the count",
         "phys_rot_curve_count 1\nphys_rot_curve_pt 0 1\nphys_rot_curve_pt 90 0.5\n", 3, false,
         "the curve's count line gives 1 points, and this one is past them"},
        {"a count past 32", "phys_pos_curve_count 40\n", 1, true, "taken as 32"},
        {"a line longer than a piece", "shake_amount 1 " + big + "\n", 1, false,
         "the module reads the rest as a line of its own"},
        {"a CRLF file", "shake_amount 2\r\nshake_freq 4\r\n", 0, false, ""},
    };
    for (const Case &c : cases) {
        const std::vector<PresetNote> notes = check_preset_text(c.text);
        if (c.line == 0) {
            EXPECT_TRUE(notes.empty()) << c.what << ": " << notes.front().text;
            continue;
        }
        ASSERT_FALSE(notes.empty()) << c.what;
        const PresetNote &n = notes.back();
        EXPECT_EQ(n.line, c.line) << c.what;
        EXPECT_EQ(n.taken, c.taken) << c.what << ": " << n.text;
        EXPECT_NE(n.text.find(c.says), std::string::npos) << c.what << ": " << n.text;
    }
}

// The module's Save writes every line as its reading takes it: the only notes on such a
// file are values outside the panel's ranges, which the layout fixture holds on purpose.
TEST(PresetCheck, FilesTheModuleWroteHaveNothingElseToReport) {
    for (const char *name : {"Every Setting.txt"}) {
        std::ifstream in(std::string(TAVENCAM_FIXTURES) + "/presets/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        for (const PresetNote &n : check_preset_text(text.str()))
            if (n.text.find("outside the panel's range") == std::string::npos || !n.taken)
                ADD_FAILURE() << name << " line " << n.line << ": " << n.text;
    }
}

} // namespace
