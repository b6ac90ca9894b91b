// User preset folder: where it is, what the list holds, and the four file operations.
#include "preset_fixture.h"
#include "presets/preset_names.h"

#include <set>

namespace tavencam::testing {
namespace {

using PresetFolder = UserPresets;

// The fixture's constructor empties the folder and rescans, so the list starts empty and index 0
// is already out of range: the name comes back as an empty string, not null.
TEST_F(PresetFolder, FolderLivesUnderTheContentDirectory) {
    EXPECT_EQ(fs::path(folder), fs::path(content_dir()) / "TavencamPresets");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(user_preset_count(), 0);
    EXPECT_STREQ(user_preset_name(0), "");
}

TEST_F(PresetFolder, ListingKeepsTxtFilesCutAtTheLastDotAndAtMost128) {
    // The file is Walk.Fast.txt; just the last extension is cut, so the dot inside the name
    // survives.
    write_preset("Walk.Fast", "shake_amount 2\n");
    // A directory with a matching extension must not be listed as a preset.
    fs::create_directory(fs::path(folder) / "Old.txt");
    std::ofstream(fs::path(folder) / "notes.md") << "x";
    rescan_user_presets();
    ASSERT_EQ(user_preset_count(), 1);
    EXPECT_STREQ(user_preset_name(0), "Walk.Fast");

    // With Walk.Fast.txt this makes 131 candidates for 128 places. Valid indices then run from 0
    // to 127, and 128 is the first one past the end.
    for (int i = 0; i < 130; ++i) write_preset(std::string("p").append(std::to_string(i)), "");
    rescan_user_presets();
    EXPECT_EQ(user_preset_count(), 128);
    EXPECT_STREQ(user_preset_name(128), "");
}

TEST_F(PresetFolder, SaveReplacesTheFileAndLoadAppliesIt) {
    MotionInstance &inst = make_instance();
    inst.shake_seed = -12;
    // More digits than the preset text keeps: 5.123456789 comes back below as exactly 5.12345679.
    inst.phys_pos_curve.points[1] = {5.123456789, 0.5};
    write_preset("Mine", "old content\n");
    ASSERT_TRUE(save_user_preset(inst, "Mine")); // replaces without asking
    const std::string text = read_file(fs::path(folder) / "Mine.txt");
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("global_enable 1\n", 0), 0u);
    EXPECT_EQ(text.find("old content"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "nothing but the preset is left in the folder";

    MotionInstance &other = make_instance("Other");
    rescan_user_presets();
    // Loading goes by list index, so the name is looked up after a rescan. A missing name would
    // give -1, which loads nothing, and the checks below would fail.
    load_user_preset(other, index_of("Mine"));
    EXPECT_EQ(other.shake_seed, -12);
    EXPECT_EQ(other.phys_pos_curve.points[1].x, 5.12345679);
}

// Save stages its file under a fresh name, created exclusively, and renames it over the
// preset: whatever is planted in the folder, no file outside it is written.
TEST_F(PresetFolder, SaveNeverWritesThroughWhatIsPlantedInTheFolder) {
    struct Case {
        const char *what;
        const char *planted; // file name in the folder
        bool link;           // a link to the file outside, else a file of its own
    };
    const Case cases[] = {
        {"a file under the fixed temporary name of old", "Shot.txt.tmp", false},
        {"a link under the fixed temporary name of old", "Shot.txt.tmp", true},
        {"a link under the preset's own name", "Shot.txt", true},
    };
    // It sits beside the preset folder, not in it, so clearing the folder between cases does not
    // touch it.
    const fs::path outside = fs::path(content_dir()) / "outside.txt";
    MotionInstance &inst = make_instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link left by the previous case, not the file the link points to.
        for (const auto &e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        std::ofstream(outside, std::ios::binary) << "keep me\n";
        const fs::path planted = fs::path(folder) / c.planted;
        if (c.link) {
            std::error_code ec;
            fs::create_symlink(outside, planted, ec);
            // The skip leaves the whole test, but the first case, which needs no link, has run by
            // then.
            if (ec) GTEST_SKIP() << "links cannot be made here";
        } else {
            std::ofstream(planted, std::ios::binary) << "planted\n";
        }

        ASSERT_TRUE(save_user_preset(inst, "Shot"));
        EXPECT_EQ(read_file(outside), "keep me\n");
        const fs::path saved = fs::path(folder) / "Shot.txt";
        // Reading the preset would follow a link, so its content alone could not show that the
        // link was replaced by a regular file.
        EXPECT_FALSE(fs::is_symlink(saved));
        EXPECT_EQ(read_file(saved).rfind("global_enable 1\n", 0), 0u);
        std::set<std::string> left;
        for (const auto &e : fs::directory_iterator(folder))
            left.insert(e.path().filename().string());
        // In the last case the planted name is Shot.txt itself, so the expected set shrinks to one
        // entry.
        EXPECT_EQ(left, (std::set<std::string>{"Shot.txt", c.planted})) << "no staged file left";
        if (!c.link) {
            EXPECT_EQ(read_file(planted), "planted\n");
        }
        rescan_user_presets();
        // Shot.txt.tmp does not end in .txt, so one preset is listed in all three cases.
        EXPECT_EQ(user_preset_count(), 1);
    }
}

TEST_F(PresetFolder, NamesThatAreNotPlainFileNamesAreRefused) {
    MotionInstance &inst = make_instance();
    for (const char *name : {"a\\b", "a/b", "c:d", ""})
        EXPECT_FALSE(save_user_preset(inst, name)) << name;
    EXPECT_FALSE(save_user_preset(inst, nullptr));
    EXPECT_FALSE(save_user_preset(inst, std::string(1100, 'n').c_str()));
    // The rescan reads the folder again, so a preset file left by a refused save would show up in
    // the count.
    rescan_user_presets();
    EXPECT_EQ(user_preset_count(), 0);
}

TEST_F(PresetFolder, AFileThatCannotBeOpenedChangesNothing) {
    MotionInstance &inst = make_instance();
    write_preset("Gone", "shake_amount 5\n");
    rescan_user_presets();
    // Removed after the scan, so index 0 still names a preset whose file is gone.
    fs::remove(fs::path(folder) / "Gone.txt");
    const MotionInstance before = inst;
    load_user_preset(inst, 0);
    // The list has one entry: 5 lies beyond its end and -1 before its start.
    load_user_preset(inst, 5);
    load_user_preset(inst, -1);
    EXPECT_EQ(std::memcmp(&inst, &before, sizeof inst), 0);
}

TEST_F(PresetFolder, RenameAndDelete) {
    write_preset("A", "");
    write_preset("B", "");
    rescan_user_presets();
    EXPECT_FALSE(rename_user_preset(index_of("A"), "B")); // existing name
    EXPECT_FALSE(rename_user_preset(index_of("A"), "x/y"));
    EXPECT_FALSE(rename_user_preset(7, "C"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "A.txt"));
    ASSERT_TRUE(rename_user_preset(index_of("A"), "C"));
    // No rescan comes first: the rename itself has to bring the list up to date. Indices are
    // looked up again because they may have moved.
    EXPECT_EQ(index_of("A"), -1);
    EXPECT_NE(index_of("C"), -1);
    ASSERT_TRUE(delete_user_preset(index_of("C")));
    EXPECT_EQ(user_preset_count(), 1);
    // Only B is left, at index 0, so 1 is just past the end.
    EXPECT_FALSE(delete_user_preset(1));
}

// The longest name either operation takes is one its temporary file can still be made for:
// a renamed preset can always be saved again under its new name.
TEST_F(PresetFolder, SaveAndRenameShareOneLengthRule) {
    // The limit depends on the folder's length because the whole path is bounded as well as the
    // file name.
    const int longest = preset_name_length_max(folder.size());
    // The 4 is ".txt" and the 13 is a dot, eight tag characters and ".tmp", so a name can have at
    // most 238 characters.
    EXPECT_LE(longest + 4 + 13, 255) << "<name>.txt.<tag>.tmp fits a file name";
    MotionInstance &inst = make_instance();
    const std::string at_limit(static_cast<std::size_t>(longest), 's');
    const std::string over(static_cast<std::size_t>(longest) + 1, 'o');
    EXPECT_FALSE(save_user_preset(inst, over.c_str()));

    write_preset("Short", "");
    rescan_user_presets();
    EXPECT_FALSE(rename_user_preset(index_of("Short"), over.c_str()));
    const std::string renamed(static_cast<std::size_t>(longest), 'r');
    ASSERT_TRUE(rename_user_preset(index_of("Short"), renamed.c_str()));
    EXPECT_TRUE(save_user_preset(inst, renamed.c_str()));
    EXPECT_TRUE(save_user_preset(inst, at_limit.c_str()));
    rescan_user_presets();
    // Saving under the renamed preset's name replaced its file, so only the save at the limit
    // added an entry.
    EXPECT_EQ(user_preset_count(), 2);
}

TEST_F(PresetFolder, NamesWithControlCharactersAreRefusedByBoth) {
    MotionInstance &inst = make_instance();
    // Gives the renames below a valid index 0, so that their refusal comes from the new name.
    write_preset("Keep", "");
    rescan_user_presets();
    for (const char *name : {"tab\there", "new\nline", "\x1b[31mred", "del\x7f"}) {
        EXPECT_FALSE(save_user_preset(inst, name)) << name;
        EXPECT_FALSE(rename_user_preset(0, name)) << name;
    }
    rescan_user_presets();
    ASSERT_EQ(user_preset_count(), 1);
}

} // namespace
} // namespace tavencam::testing
