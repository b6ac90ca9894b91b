// User preset dialogs: the four buttons' questions and messages, with the host's message
// service answering in advance.
#include "panel/panel_buttons.h"
#include "panel/panel_tables.h"
#include "preset_fixture.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_names.h"

namespace tavencam::testing {
namespace {

using PresetDialogs = UserPresets;

// Rename and Delete each report the missing selection, while Load stays silent, so three clicks
// leave two messages.
TEST_F(PresetDialogs, EmptyListButtons) {
    MotionInstance &inst = make_instance();
    EXPECT_FALSE(user_preset_load_clicked(&inst));
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    ASSERT_EQ(shown().size(), 2u);
    for (const host::MessageRecord &m : shown()) {
        EXPECT_EQ(m.kind, host::MessageKind::Info);
        EXPECT_EQ(m.line1, "No preset selected.");
        EXPECT_EQ(m.line2, "");
    }
    // A load that went ahead would have created the parameter channels, as the load test below
    // shows; a null channel proves that it stopped before that.
    EXPECT_EQ(inst.channels[0], nullptr); // "Load" without a selection does nothing
}

// Three clicks use up the three queued answers in order. The first leaves a question and a success
// message (0 and 1), the second a question and a failure (2 and 3), and the cancelled third just
// its question (4).
TEST_F(PresetDialogs, SaveButtonPullsPromptsAndReports) {
    MotionInstance &inst = make_instance();
    ensure_param_channels(inst);
    // The instance's own shake_amount is never set here, so the 1.500000 found in the file must
    // come from the envelope: it is the key at time 0, not the 2.0 at time 1.
    channel(inst, 0)->envelope.keys.set_key(0.0, 1.5);
    channel(inst, 0)->envelope.keys.set_key(1.0, 2.0);
    host.messages().answer_text("Keyed");
    host.messages().answer_text("bad\\name");
    host.messages().answer_cancel_text();
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_save_clicked(&inst));

    ASSERT_EQ(shown().size(), 5u);
    EXPECT_EQ(shown()[0].kind, host::MessageKind::AskText);
    EXPECT_EQ(shown()[0].title, "Save Preset");
    EXPECT_EQ(shown()[0].line1, "Preset name:");
    EXPECT_EQ(shown()[0].line2, "MyPreset");
    EXPECT_EQ(shown()[1].line1, "Preset saved.");
    EXPECT_EQ(shown()[1].line2, "Keyed");
    EXPECT_EQ(shown()[3].line1, "Failed to save preset.");
    EXPECT_EQ(shown()[3].line2, "A preset name cannot hold \\, / or :.");
    EXPECT_EQ(shown()[4].kind, host::MessageKind::AskText); // cancelled: nothing more
    EXPECT_EQ(user_preset_count(), 1);
    EXPECT_NE(read_file(fs::path(folder) / "Keyed.txt").find("shake_amount 1.500000\n"),
              std::string::npos);
}

// Follows a load through its effects: the file's value reaches the instance, then the channels,
// the host is notified once, and the spring state is cleared while the breathing phase runs on.
TEST_F(PresetDialogs, LoadButtonPushesNotifiesAndStopsTheSprings) {
    MotionInstance &inst = make_instance();
    int updates = 0;
    // The callback is a lambda without captures so that it can convert to a plain function
    // pointer. It reaches the local count through this static pointer, which must be set before
    // the click.
    static int *counter = nullptr;
    counter = &updates;
    inst.inst_update = [](const char *cls, void *) {
        if (std::strcmp(cls, "ItemMotionHandler") == 0) ++*counter;
        return 1;
    };
    inst.state.spring_pos[0] = 0.3;
    inst.state.breath_phase = 0.6;
    write_preset("Soft", "shake_amount 2\n");
    // The preset list does not follow the folder by itself in these tests: a file written by hand
    // is listed after a rescan.
    rescan_user_presets();
    EXPECT_TRUE(user_preset_load_clicked(&inst));
    EXPECT_EQ(inst.shake_amount, 2.0);
    ASSERT_NE(channel(inst, 0), nullptr);
    EXPECT_EQ(channel(inst, 0)->value(0.0), 2.0);
    // The file names just shake_amount, yet row 36 has a channel with a value as well, so the load
    // pushes settings beyond those in the file.
    EXPECT_EQ(channel(inst, 36)->value(0.0), 1.0);
    // Spring motion restarts from rest under the new settings, whereas breath_phase keeps its 0.6.
    EXPECT_EQ(inst.state.spring_pos[0], 0.0);
    EXPECT_EQ(inst.state.breath_phase, 0.6);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(shown().empty());
}

// A name already in use is refused with a message; a free one is accepted without any. That makes
// three records in all: question, failure, question.
TEST_F(PresetDialogs, RenameButton) {
    MotionInstance &inst = make_instance();
    write_preset("First", "");
    write_preset("Second", "");
    rescan_user_presets();
    // Looked up by name, so the test does not depend on the order in which the list holds the two
    // files.
    inst.user_preset_index = index_of("First");
    host.messages().answer_text("Second");
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].title, "Rename Preset");
    EXPECT_EQ(shown()[0].line1, "New name:");
    EXPECT_EQ(shown()[0].line2, "First");
    EXPECT_EQ(shown()[1].line1, "Failed to rename preset.");

    host.messages().answer_text("Third");
    EXPECT_TRUE(user_preset_rename_clicked(&inst));
    EXPECT_NE(index_of("Third"), -1);
    EXPECT_EQ(shown().size(), 3u);
}

// With index 1 of two entries selected, a deletion leaves one entry and the index would point past
// the end, so the selection must fall back to 0.
TEST_F(PresetDialogs, DeletingTheSelectedLastEntrySelectsTheFirst) {
    MotionInstance &inst = make_instance();
    write_preset("One", "");
    write_preset("Two", "");
    rescan_user_presets();
    inst.user_preset_index = 1;
    // Read before the deletion and copied into a string, because the entry at index 1 is gone by
    // the time the question's text is checked.
    const std::string name = user_preset_name(1);
    // A "No" must leave both files in place; the same click with a "Yes" then removes one.
    host.messages().answer_no();
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    EXPECT_EQ(user_preset_count(), 2);
    host.messages().answer_yes();
    EXPECT_TRUE(user_preset_delete_clicked(&inst));
    EXPECT_EQ(user_preset_count(), 1);
    EXPECT_EQ(inst.user_preset_index, 0);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].kind, host::MessageKind::YesNo);
    EXPECT_EQ(shown()[0].title, "Delete Preset");
    EXPECT_EQ(shown()[0].line1, "Delete preset \"" + name + "\"?");
}

TEST_F(PresetDialogs, ButtonsWithoutInstanceOrMessagesDoNothing) {
    EXPECT_FALSE(user_preset_save_clicked(nullptr));
    EXPECT_FALSE(user_preset_load_clicked(nullptr));
    MotionInstance &inst = make_instance();
    // Removes the service from the module's view alone. The fixture's host still records messages,
    // so shown() can confirm that nothing was asked or reported.
    host_globals.messages = nullptr;
    EXPECT_FALSE(user_preset_save_clicked(&inst));
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    EXPECT_TRUE(shown().empty());
    // Without the panel toolkit the click functions return at once.
    save_preset_click(nullptr, kCtlSavePreset);
    delete_preset_click(nullptr, kCtlDeletePreset);
}

// Save and Rename refuse the same names with the same reason as second line.
TEST_F(PresetDialogs, SaveAndRenameRefuseANameWithTheSameReason) {
    // The limit depends on the length of the folder's path, so it is computed here and not written
    // as a fixed number. A name of longest + 1 characters is then the shortest that must be
    // refused for its length.
    const int longest = preset_name_length_max(folder.size());
    const std::string too_long =
        "A preset name can have at most " + std::to_string(longest) + " characters.";
    struct Case {
        std::string answer;
        std::string reason;
    };
    const Case cases[] = {
        {"bad\\name", "A preset name cannot hold \\, / or :."},
        {"drive:name", "A preset name cannot hold \\, / or :."},
        {"tab\tname", "A preset name cannot hold control characters."},
        {"\x1b[2Jclear", "A preset name cannot hold control characters."},
        {std::string(longest + 1, 'n'), too_long},
        {std::string(2000, 'n'), too_long},
    };
    MotionInstance &inst = make_instance();
    write_preset("Selected", "");
    rescan_user_presets();
    inst.user_preset_index = 0;
    for (const Case &c : cases) {
        // Cut to 20 characters so that the 2000-character name does not flood the failure output.
        SCOPED_TRACE(c.answer.substr(0, 20));
        // Starts the record afresh for each case, so the indices below hold: 0 and 1 are Save's
        // question and failure, 2 and 3 are Rename's.
        host.messages().clear_shown();
        host.messages().answer_text(c.answer);
        EXPECT_FALSE(user_preset_save_clicked(&inst));
        host.messages().answer_text(c.answer);
        EXPECT_FALSE(user_preset_rename_clicked(&inst));
        ASSERT_EQ(shown().size(), 4u);
        EXPECT_EQ(shown()[1].line1, "Failed to save preset.");
        EXPECT_EQ(shown()[1].line2, c.reason);
        EXPECT_EQ(shown()[3].line1, "Failed to rename preset.");
        EXPECT_EQ(shown()[3].line2, c.reason);
    }
    // Reads the folder again, so a file created or renamed in spite of a refusal would show up in
    // the count or the name.
    rescan_user_presets();
    EXPECT_EQ(user_preset_count(), 1);
    EXPECT_STREQ(user_preset_name(0), "Selected");
}

// A file planted in the folder may carry any name; the questions show it escaped.
TEST_F(PresetDialogs, DeleteAndRenameShowAListedNameEscaped) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows file names cannot hold control characters";
#else
    MotionInstance &inst = make_instance();
    // The name holds the single control byte 0x1b; the hex escape ends at "[", which is not a hex
    // digit. The messages must instead show the four visible characters \x1b.
    write_preset("evil\x1b[2J", "");
    rescan_user_presets();
    ASSERT_EQ(user_preset_count(), 1);
    inst.user_preset_index = 0;
    // Both questions are declined, so the test checks just their wording, and the two questions
    // are the only messages.
    host.messages().answer_cancel_text();
    EXPECT_FALSE(user_preset_rename_clicked(&inst));
    host.messages().answer_no();
    EXPECT_FALSE(user_preset_delete_clicked(&inst));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].line2, "evil\\x1b[2J");
    EXPECT_EQ(shown()[1].line1, "Delete preset \"evil\\x1b[2J\"?");
#endif
}

} // namespace
} // namespace tavencam::testing
