// User preset files: the folder and list, the file format both ways, and the four
// buttons' logic with the host's message service answering in advance.
#include "module_fixture.h"
#include "panel/panel_buttons.h"
#include "panel/panel_tables.h"
#include "presets/user_presets.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tavencam::testing {
namespace {

namespace fs = std::filesystem;

/// The content directory of this test process (the folder is resolved once per process).
const std::string &content_dir() {
    // Kept for the whole process: the clean-up at exit still needs it.
    static const std::string *dir = [] {
        // The process id gives each running test process a folder of its own, which matters
        // because the fixture empties the preset folder before every test.
        auto *path = new std::string(
            (fs::temp_directory_path() / ("tavencam-presets-" + std::to_string(getpid())))
                .string());
        // Registered during the initialisation of dir but run at exit, when content_dir() just
        // returns the finished pointer. The error_code form of remove_all reports a failed removal
        // through ec, so an exception for it does not leave the exit handler.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(content_dir(), ec);
        });
        return path;
    }();
    return *dir;
}
// Knows the one kind "Content" and answers nullptr for any other. The returned pointer stays valid
// because the string behind it is never freed.
const char *answer_content(const char *kind) {
    return std::strcmp(kind, "Content") == 0 ? content_dir().c_str() : nullptr;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
std::string read_file(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts each test with an empty preset folder and a list that matches it. Files written by a test
// reach the list only through a later rescan, which some of the module's own calls also do.
class UserPresets : public ModuleFixture {
protected:
    UserPresets() {
        fs::create_directories(content_dir());
        // Has to be in place before preset_folder() is called, since the folder is built from the
        // content directory that the host reports.
        host_globals.dir_info = answer_content;
        folder = preset_folder();
        fs::create_directories(folder);
        // All tests of the process share the folder, so whatever an earlier one left is removed
        // first. remove_all also takes directories, such as the Old.txt one made by the listing
        // test.
        for (const auto &e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        rescan_user_presets();
    }

    // Replaces a file of the same name. The temporary stream is closed at the end of the
    // statement, so the content is on disk before a following rescan or load.
    void write_preset(const std::string &name, const std::string &content) {
        std::ofstream(fs::path(folder) / (name + ".txt")) << content;
    }
    /// Loads a file of that content into the instance through the list.
    void load_text(MotionInstance &inst, const std::string &content) {
        // The name is the same on each call, so a test can load many texts in a row and still have
        // one entry, at index 0.
        write_preset("case", content);
        rescan_user_presets();
        ASSERT_EQ(user_preset_count(), 1);
        load_user_preset(inst, 0);
    }
    // Finds an entry by its exact name, or gives -1. Tests use it so as not to depend on the order
    // of the list; an index is good only until the list changes.
    int index_of(const std::string &name) {
        for (int i = 0; i < user_preset_count(); ++i)
            if (name == user_preset_name(i)) return i;
        return -1;
    }
    const std::vector<host::MessageRecord> &shown() { return host.messages().shown(); }

    std::string folder;
};

TEST_F(UserPresets, FolderLivesUnderTheContentDirectory) {
    EXPECT_EQ(fs::path(folder), fs::path(content_dir()) / "TavencamPresets");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(user_preset_count(), 0);
    EXPECT_STREQ(user_preset_name(0), "");
}

TEST_F(UserPresets, ListingKeepsTxtFilesCutAtTheLastDotAndAtMost128) {
    // The file is Walk.Fast.txt: only the part after the last dot is dropped, so the dot inside
    // the name survives.
    write_preset("Walk.Fast", "shake_amount 2\n");
    // A directory with the right ending must not be listed, and neither must a file with another
    // ending.
    fs::create_directory(fs::path(folder) / "Old.txt");
    std::ofstream(fs::path(folder) / "notes.md") << "x";
    rescan_user_presets();
    ASSERT_EQ(user_preset_count(), 1);
    EXPECT_STREQ(user_preset_name(0), "Walk.Fast");

    // With Walk.Fast there are now 131 candidates, three more than the list takes.
    for (int i = 0; i < 130; ++i) write_preset(std::string("p").append(std::to_string(i)), "");
    rescan_user_presets();
    EXPECT_EQ(user_preset_count(), 128);
    // 128 is the first index past the full list and gives an empty name, not a null pointer.
    EXPECT_STREQ(user_preset_name(128), "");
}

TEST_F(UserPresets, SavedFileHasEveryKeyLineInOrder) {
    MotionInstance &inst = make_instance();
    // Too small for the six decimals of a setting line, so it is written as 0.000000 and comes
    // back as exactly 0.
    inst.shake_amount = 0.0000004;
    // Curve points are written with eight decimals, so 5.123456789 is rounded to 5.12345679.
    inst.phys_pos_curve.points[1] = {5.123456789, 0.5};
    inst.shake_seed = -12;
    write_preset("Mine", "old content\n");
    ASSERT_TRUE(save_user_preset(inst, "Mine")); // replaces without asking
    const std::string text = read_file(fs::path(folder) / "Mine.txt");
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // 70 setting lines, then for each of the two curves a count line and its two points: 76 lines,
    // with the first curve starting at index 70.
    ASSERT_EQ(got.size(), 70u + 1 + 2 + 1 + 2);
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
    // No temporary file may stay beside the finished preset.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Mine.txt.tmp"));

    // And back: a fresh instance takes every value as written.
    MotionInstance &other = make_instance("Other");
    // A value that differs from the file's, so that the 0.0 expected below can only come from the
    // load.
    other.shake_amount = 3.0;
    rescan_user_presets();
    load_user_preset(other, index_of("Mine"));
    EXPECT_EQ(other.shake_amount, 0.0);
    EXPECT_EQ(other.shake_seed, -12);
    EXPECT_EQ(other.phys_pos_curve.points[1].x, 5.12345679);
}

TEST_F(UserPresets, NamesThatAreNotPlainFileNamesAreRefused) {
    MotionInstance &inst = make_instance();
    // Path separators of both kinds, a colon and the empty name.
    for (const char *name : {"a\\b", "a/b", "c:d", ""})
        EXPECT_FALSE(save_user_preset(inst, name)) << name;
    EXPECT_FALSE(save_user_preset(inst, nullptr));
    EXPECT_FALSE(save_user_preset(inst, std::string(1100, 'n').c_str()));
    rescan_user_presets();
    // The rescan reads the folder afresh, so an empty list shows that none of the refused saves
    // left a preset behind.
    EXPECT_EQ(user_preset_count(), 0);
}

TEST_F(UserPresets, LoaderRulesLineByLine) {
    MotionInstance &inst = make_instance();
    // A copy taken before the load. After the same single change is made by hand, the byte
    // comparison reveals a change to any other field.
    MotionInstance reference = inst;
    load_text(inst, "shake_amount 2\n");
    reference.shake_amount = 2.0;
    EXPECT_EQ(std::memcmp(&inst, &reference, sizeof inst), 0) << "only shake_amount changes";

    load_text(inst, "rig_type 9\nglobal_enable 0.9\nmicro_freq -1e400\nshake_seed 1e12\n");
    // The value is taken as it stands, with no range check on the type. In the same text 0.9 is
    // cut to 0 for an integer setting, -1e400 overflows to minus infinity, and 1e12 is read with
    // its exponent and held at INT_MAX.
    EXPECT_EQ(inst.rig_type, 9);
    EXPECT_EQ(inst.global_enable, 0);
    EXPECT_EQ(inst.micro_freq, -HUGE_VAL);
    EXPECT_EQ(inst.shake_seed, INT_MAX);

    load_text(inst, "# comment line\n\nunknown_key 5\nShake_Amount 7\nwobble_amount\n"
                    "phys_pos_curve_pt 3\nfatigue_max 0.25 extra\n");
    // Still the 2.0 of the first load: the instance is carried through the whole test, and the
    // comment, blank, unknown and differently cased lines leave it alone.
    EXPECT_EQ(inst.shake_amount, 2.0);
    // A key without a value is skipped, so the setting keeps what it had. In fatigue_max the text
    // after the number is ignored.
    EXPECT_EQ(inst.wobble_amount, 0.5);
    EXPECT_EQ(inst.fatigue_max, 0.25);
    EXPECT_EQ(inst.phys_pos_curve.points[0].x, 0.0); // single-number point line ignored

    // A point line before any count fills from index 0 up to the current count.
    load_text(inst, "phys_pos_curve_pt 1 0.1\nphys_pos_curve_pt 2 0.2\nphys_pos_curve_pt 3 0.3\n");
    // No count line was read, so the count stays 2 and the third point line is dropped.
    EXPECT_EQ(inst.phys_pos_curve.count, 2);
    EXPECT_EQ(inst.phys_pos_curve.points[0].x, 1.0);
    EXPECT_EQ(inst.phys_pos_curve.points[1].x, 2.0);
    EXPECT_EQ(inst.phys_pos_curve.points[2].x, 0.0);

    // A count of 40 is 32; of 40 point lines the first 32 are taken.
    std::string forty = "phys_rot_curve_count 40\n";
    for (int i = 0; i < 40; ++i) forty += "phys_rot_curve_pt " + std::to_string(i) + " 1.5\n";
    // Selects a point first, so that the -1 below shows that the load clears the selection.
    inst.phys_rot_curve.selected = 1;
    load_text(inst, forty);
    EXPECT_EQ(inst.phys_rot_curve.count, 32);
    EXPECT_EQ(inst.phys_rot_curve.selected, -1);
    // The line with i = 31 fills the last place; those with 32 to 39 are ignored.
    EXPECT_EQ(inst.phys_rot_curve.points[31].x, 31.0);

    // A line longer than 511 characters continues as a line of its own.
    load_text(inst, "junk" + std::string(507, 'a') + "shake_amount 7\n");
    // "junk" and 507 letters make exactly 511 characters, so the next piece begins at
    // "shake_amount 7" and is read as a setting.
    EXPECT_EQ(inst.shake_amount, 7.0);
}

TEST_F(UserPresets, AFileThatCannotBeOpenedChangesNothing) {
    MotionInstance &inst = make_instance();
    write_preset("Gone", "shake_amount 5\n");
    rescan_user_presets();
    // Removed after the rescan, so the list still names a file that is no longer there.
    fs::remove(fs::path(folder) / "Gone.txt");
    const MotionInstance before = inst;
    load_user_preset(inst, 0);
    // 5 and -1 lie outside the list of one entry, past either end.
    load_user_preset(inst, 5);
    load_user_preset(inst, -1);
    EXPECT_EQ(std::memcmp(&inst, &before, sizeof inst), 0);
}

TEST_F(UserPresets, RenameAndDelete) {
    write_preset("A", "");
    write_preset("B", "");
    rescan_user_presets();
    // The target is not overwritten: both files stay, and the entry keeps its name.
    EXPECT_FALSE(rename_user_preset(index_of("A"), "B")); // existing name
    EXPECT_FALSE(rename_user_preset(index_of("A"), "x/y"));
    EXPECT_FALSE(rename_user_preset(7, "C"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "A.txt"));
    ASSERT_TRUE(rename_user_preset(index_of("A"), "C"));
    // No rescan is called here, so the rename itself has to bring the list up to date; the delete
    // below does the same.
    EXPECT_EQ(index_of("A"), -1);
    EXPECT_NE(index_of("C"), -1);
    ASSERT_TRUE(delete_user_preset(index_of("C")));
    EXPECT_EQ(user_preset_count(), 1);
    EXPECT_FALSE(delete_user_preset(1));
}

// --- the buttons -----------------------------------------------------------------------------

TEST_F(UserPresets, EmptyListButtons) {
    MotionInstance &inst = make_instance();
    EXPECT_FALSE(user_preset_load_clicked(&inst));
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    // Three clicks but two messages: rename and delete report the missing selection, while load
    // stays silent.
    ASSERT_EQ(shown().size(), 2u);
    for (const host::MessageRecord &m : shown()) {
        EXPECT_EQ(m.kind, host::MessageKind::Info);
        EXPECT_EQ(m.line1, "No preset selected.");
        EXPECT_EQ(m.line2, "");
    }
    EXPECT_EQ(inst.channels[0], nullptr); // "Load" without a selection does nothing
}

TEST_F(UserPresets, SaveButtonPullsPromptsAndReports) {
    MotionInstance &inst = make_instance();
    ensure_param_channels(inst);
    // Keys the first channel, which holds shake_amount, with 1.5 at time 0 and 2.0 at time 1. The
    // saved file has 1.5, so saving takes the value at time 0 from the channel into the preset.
    channel(inst, 0)->envelope.keys.set_key(0.0, 1.5);
    channel(inst, 0)->envelope.keys.set_key(1.0, 2.0);
    // The answers are queued and used up in order, one for each of the three clicks.
    host.messages().answer_text("Keyed");
    host.messages().answer_text("bad\\name");
    host.messages().answer_cancel_text();
    // The click returns false even when the preset was saved; success shows in the messages and in
    // the file.
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_save_clicked(&inst));

    // A prompt and a report for each of the first two clicks, then the cancelled prompt alone.
    ASSERT_EQ(shown().size(), 5u);
    EXPECT_EQ(shown()[0].kind, host::MessageKind::AskText);
    EXPECT_EQ(shown()[0].title, "Save Preset");
    EXPECT_EQ(shown()[0].line1, "Preset name:");
    EXPECT_EQ(shown()[0].line2, "MyPreset");
    EXPECT_EQ(shown()[1].line1, "Preset saved.");
    EXPECT_EQ(shown()[1].line2, "Keyed");
    EXPECT_EQ(shown()[3].line1, "Failed to save preset.");
    EXPECT_EQ(shown()[3].line2, "");
    EXPECT_EQ(shown()[4].kind, host::MessageKind::AskText); // cancelled: nothing more
    EXPECT_EQ(user_preset_count(), 1);
    EXPECT_NE(read_file(fs::path(folder) / "Keyed.txt").find("shake_amount 1.500000\n"),
              std::string::npos);
}

TEST_F(UserPresets, LoadButtonPushesNotifiesAndStopsTheSprings) {
    MotionInstance &inst = make_instance();
    int updates = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; it reaches the local
    // count through this static pointer.
    static int *counter = nullptr;
    counter = &updates;
    inst.inst_update = [](const char *cls, void *) {
        if (std::strcmp(cls, "ItemMotionHandler") == 0) ++*counter;
        return 1;
    };
    inst.state.spring_pos[0] = 0.3;
    inst.state.breath_phase = 0.6;
    write_preset("Soft", "shake_amount 2\n");
    rescan_user_presets();
    EXPECT_TRUE(user_preset_load_clicked(&inst));
    EXPECT_EQ(inst.shake_amount, 2.0);
    ASSERT_NE(channel(inst, 0), nullptr);
    EXPECT_EQ(channel(inst, 0)->value(0.0), 2.0);
    // The file does not name this channel's setting, yet the channel exists and has a value after
    // the load.
    EXPECT_EQ(channel(inst, 36)->value(0.0), 1.0);
    // Loading sets the spring position back to zero but lets the breathing phase run on from 0.6.
    EXPECT_EQ(inst.state.spring_pos[0], 0.0);
    EXPECT_EQ(inst.state.breath_phase, 0.6);
    // One notification for the whole load, not one for each changed channel.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(shown().empty());
}

TEST_F(UserPresets, RenameButton) {
    MotionInstance &inst = make_instance();
    write_preset("First", "");
    write_preset("Second", "");
    rescan_user_presets();
    inst.user_preset_index = index_of("First");
    host.messages().answer_text("Second");
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    // The prompt, with the current name as its default text, and then the failure report.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].title, "Rename Preset");
    EXPECT_EQ(shown()[0].line1, "New name:");
    EXPECT_EQ(shown()[0].line2, "First");
    EXPECT_EQ(shown()[1].line1, "Failed to rename preset.");

    host.messages().answer_text("Third");
    EXPECT_TRUE(user_preset_rename_clicked(&inst));
    EXPECT_NE(index_of("Third"), -1);
    // Only the new prompt was added, as a successful rename shows no report.
    EXPECT_EQ(shown().size(), 3u);
}

TEST_F(UserPresets, DeletingTheSelectedLastEntrySelectsTheFirst) {
    MotionInstance &inst = make_instance();
    write_preset("One", "");
    write_preset("Two", "");
    rescan_user_presets();
    inst.user_preset_index = 1;
    // Read before the delete, since the entry is gone afterwards, and not assumed to be "Two".
    const std::string name = user_preset_name(1);
    host.messages().answer_no();
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    EXPECT_EQ(user_preset_count(), 2);
    host.messages().answer_yes();
    EXPECT_TRUE(user_preset_delete_clicked(&inst));
    EXPECT_EQ(user_preset_count(), 1);
    // Index 1 no longer exists in a list of one, so the selection moves to 0.
    EXPECT_EQ(inst.user_preset_index, 0);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].kind, host::MessageKind::YesNo);
    EXPECT_EQ(shown()[0].title, "Delete Preset");
    EXPECT_EQ(shown()[0].line1, "Delete preset \"" + name + "\"?");
}

TEST_F(UserPresets, ButtonsWithoutInstanceOrMessagesDoNothing) {
    EXPECT_FALSE(user_preset_save_clicked(nullptr));
    EXPECT_FALSE(user_preset_load_clicked(nullptr));
    MotionInstance &inst = make_instance();
    host_globals.messages = nullptr;
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    EXPECT_TRUE(shown().empty());
    // Without the panel toolkit the click functions return at once.
    save_preset_click(nullptr, kCtlSavePreset);
    delete_preset_click(nullptr, kCtlDeletePreset);
}

// A preset file kept as it was written (the only format so far), with CRLF line ends.
TEST_F(UserPresets, KeptPresetFileLoads) {
    fs::copy_file(fs::path(TAVENCAM_FIXTURES) / "presets" / "Windows Preset.txt",
                  fs::path(folder) / "Windows Preset.txt");
    rescan_user_presets();
    // Has to hold before the load below, which takes index 0. The values after it show that the
    // carriage return at each line end does not disturb the numbers.
    ASSERT_EQ(index_of("Windows Preset"), 0);
    MotionInstance &inst = make_instance();
    load_user_preset(inst, 0);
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
