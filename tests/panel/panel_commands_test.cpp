// The panel's commands as a user gives them through the host's toolkit: the built-in
// preset popup, the user preset popup and its four buttons on the preset folder under the
// host's content directory, "Edit..." and "About...".
#include "panel_fixture.h"
#include "plugin/channels.h"
#include "presets/builtin_presets.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#ifndef _WIN32
#include <tavencam_win32_test.h>
#endif

namespace panel_test {
namespace {

namespace fs = std::filesystem;
using tavencam::MotionInstance;

// Each test gets a fresh host, panel and content directory from the fixture. The preset folder is
// not created there, so a test starts without one until it writes or saves a preset.
class Commands : public PanelFixture {
protected:
    fs::path folder() const { return content_ / "TavencamPresets"; }
    // The name is given without ".txt". The stream is a temporary, closed at the end of the
    // statement, so the file is complete when the module reads it.
    void write_preset(const std::string &name, const std::string &content) {
        fs::create_directories(folder());
        std::ofstream(folder() / (name + ".txt")) << content;
    }
    // A missing file reads as an empty string, just like an empty one, so tests for absence use
    // fs::exists() instead.
    std::string read_preset(const std::string &name) {
        std::ifstream in(folder() / (name + ".txt"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted, so that tests don't depend on the order in which the folder is listed. The positions
    // here are therefore not popup indices.
    std::vector<std::string> user_entries() {
        std::vector<std::string> names = toolkit_.popup_entries(control("User/Preset"));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The ASSERT leaves only this helper: after a failed press the calling test still goes on.
    void press(const char *button) {
        const host::PanelOutcome out = toolkit_.press(*panel_, button);
        ASSERT_TRUE(out.ok) << out.error;
    }
    // The count runs on from press to press until clear_shown() is called, so a test's later sizes
    // include its earlier messages.
    const std::vector<host::MessageRecord> &messages() { return host_.messages().shown(); }
    /// Every animated setting's channel holds the instance's field at time 0.
    void expect_channels_hold_the_fields() {
        // One table row gives both the channel's name and the pointer to the instance's field, so
        // the two sides can't be paired wrongly here.
        for (const tavencam::ParamChannel &row : tavencam::kParamChannels) {
            host::Channel *ch = channel(row.name);
            ASSERT_NE(ch, nullptr) << row.name;
            EXPECT_EQ(ch->value(0.0), inst_->*row.field) << row.name;
        }
    }
};

TEST_F(Commands, BuiltinWalkIsAppliedPushedAndNotifiedOnce) {
    // Both values have to give way to the preset: the amount of 7 ends at 0.8 and the trail is
    // switched off again.
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Shake Amount", "7").ok);
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Motion Trail", "on").ok);
    // Forgets any updates the two edits caused, so that the single one expected below belongs to
    // the preset.
    host_.clear_instance_updates();
    const int refreshes = panel_->full_refreshes();
    // What ties the instance to the scene and its runtime state, but for the springs.
    host::Item &crate = host_.scene().add_item(LWI_OBJECT, "Crate");
    inst_->target_item = crate.id;
    inst_->target_index = 1;
    std::strcpy(inst_->target_name, "Crate");
    // The popup index and the springs get values other than 0 so that their reset can be seen; the
    // breath phase and trail count must survive.
    inst_->user_preset_index = 2;
    inst_->state.breath_phase = 0.25;
    inst_->state.trail_count = 9;
    inst_->state.spring_pos[1] = 0.5;
    inst_->state.spring_rot_vel[2] = 0.5;
    // Taken after the fields above are set, for comparing what the preset must leave alone.
    const MotionInstance before = *inst_;

    const host::PanelOutcome out = toolkit_.choose(*panel_, "Main/Preset", "Walk");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.refresh, 4);
    EXPECT_EQ(panel_->full_refreshes(), refreshes + 1);
    // One update for the whole preset, however many settings it writes.
    ASSERT_EQ(host_.instance_updates().size(), 1u);
    EXPECT_EQ(host_.instance_updates()[0].class_name, "ItemMotionHandler");
    EXPECT_EQ(host_.instance_updates()[0].instance, inst_);

    // "Walk" is column 1 of the preset table; what it does not write is back at default.
    for (const tavencam::BuiltinPresetValue &row : tavencam::kBuiltinPresetValues) {
        // A row points to either a real or an integer field. The integer is widened to double, so
        // both kinds compare with the table. The column is the popup index less one, because
        // "None" comes first: "Walk" is entry 2, so column 1.
        const tavencam::SettingRow &s = *row.setting;
        const double now = s.real != nullptr ? inst_->*s.real : inst_->*s.integer;
        EXPECT_EQ(now, row.values[1]);
    }
    EXPECT_EQ(inst_->trail_show, 0);
    expect_channels_hold_the_fields();
    EXPECT_EQ(shown("Shake Amount").number, 0.8);
    EXPECT_EQ(shown("Main/Preset").integer, 0); // the popup reads "None" again
    EXPECT_EQ(shown("Motion Trail").integer, 0);

    EXPECT_EQ(inst_->item_id, before.item_id);
    EXPECT_EQ(inst_->channel_group, before.channel_group);
    // The instance must keep the same channel handles: the preset puts new values into the
    // existing channels and does not replace them.
    EXPECT_EQ(std::memcmp(inst_->channels, before.channels, sizeof inst_->channels), 0);
    EXPECT_EQ(inst_->target_item, crate.id);
    EXPECT_EQ(inst_->target_index, 1);
    EXPECT_STREQ(inst_->target_name, "Crate");
    EXPECT_EQ(inst_->builtin_preset_index, 0);
    EXPECT_EQ(inst_->user_preset_index, 0);
    EXPECT_EQ(inst_->state.breath_phase, 0.25);
    EXPECT_EQ(inst_->state.trail_count, 9);
    EXPECT_EQ(inst_->state.spring_pos[1], 0.0);
    EXPECT_EQ(inst_->state.spring_rot_vel[2], 0.0);
}

TEST_F(Commands, UserPresetPopupListsTheFolderAndAChoiceOnlySelects) {
    write_preset("Alpha", "shake_amount 3\n");
    write_preset("Beta", "shake_amount 4\n");
    // Only the final ".txt" is cut from the file's name, so a dot inside a preset's name stays.
    write_preset("Walk.Fast", "");
    EXPECT_EQ(user_entries(), (std::vector<std::string>{"Alpha", "Beta", "Walk.Fast"}));

    // The unsorted list is needed here, since the stored index is a position in the popup itself.
    const std::vector<std::string> listed = toolkit_.popup_entries(control("User/Preset"));
    const int beta =
        static_cast<int>(std::find(listed.begin(), listed.end(), "Beta") - listed.begin());
    // A byte copy of the whole instance catches a change to a field that no one thought to list.
    // The chosen index is the one permitted difference, so it is set back to 0 before the bytes
    // are compared.
    std::vector<unsigned char> before(sizeof(MotionInstance));
    std::memcpy(before.data(), static_cast<const void *>(inst_), before.size());
    const host::PanelOutcome out = toolkit_.choose(*panel_, "User/Preset", "Beta");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.refresh, 1);
    EXPECT_EQ(inst_->user_preset_index, beta);
    EXPECT_EQ(shown("User/Preset").integer, beta);
    inst_->user_preset_index = 0;
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void *>(inst_), before.size()), 0);
    EXPECT_TRUE(host_.instance_updates().empty());
    EXPECT_EQ(inst_->shake_amount, 1.0); // nothing is loaded before "Load"
}

TEST_F(Commands, SaveWritesTheFileUnderTheNameGivenAndSaysSo) {
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Shake Amount", "2.5").ok);
    host_.clear_instance_updates();
    // The reply must be queued before the press, because the prompt is answered while the button's
    // callback runs. With nothing queued it would count as cancelled.
    host_.messages().answer_text("MyShot");
    press("Save");

    // The line breaks on both sides make this match a whole line, so a longer setting name that
    // ends the same way can't pass.
    EXPECT_NE(read_preset("MyShot").find("\nshake_amount 2.500000\n"), std::string::npos);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].kind, host::MessageKind::AskText);
    EXPECT_EQ(messages()[0].title, "Save Preset");
    EXPECT_EQ(messages()[0].line1, "Preset name:");
    // The second line is the default offered in the prompt; the file takes the name that was
    // typed.
    EXPECT_EQ(messages()[0].line2, "MyPreset");
    EXPECT_EQ(messages()[1].kind, host::MessageKind::Info);
    EXPECT_EQ(messages()[1].line1, "Preset saved.");
    EXPECT_EQ(messages()[1].line2, "MyShot");
    EXPECT_EQ(user_entries(), (std::vector<std::string>{"MyShot"}));
    EXPECT_TRUE(host_.instance_updates().empty());
}

TEST_F(Commands, LoadAppliesTheChosenFileAndPushesItIntoTheChannels) {
    // A second preset makes the choice matter: loading the wrong file would give 5 instead of 2.
    write_preset("Other", "shake_amount 5\n");
    write_preset("Soft", "shake_amount 2\nrig_type 2\nphys_pos_curve_count 1\n"
                         "phys_pos_curve_pt 0.5 0.25\n");
    ASSERT_TRUE(toolkit_.choose(*panel_, "User/Preset", "Soft").ok);
    // A spring out of its rest position shows that loading resets the spring state.
    inst_->state.spring_pos[0] = 0.3;
    host_.clear_instance_updates();
    press("Load");

    EXPECT_EQ(inst_->shake_amount, 2.0);
    EXPECT_EQ(inst_->rig_type, 2);
    ASSERT_EQ(inst_->phys_pos_curve.count, 1);
    EXPECT_EQ(inst_->phys_pos_curve.points[0].value, 0.25);
    EXPECT_EQ(inst_->state.spring_pos[0], 0.0);
    expect_channels_hold_the_fields();
    EXPECT_EQ(host_.instance_updates().size(), 1u);
    // The panel was refreshed: it shows what was loaded.
    EXPECT_EQ(shown("Shake Amount").number, 2.0);
    EXPECT_EQ(shown("Rig Type").integer, 2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Commands, RenameAndDeleteAskAndReport) {
    // Nothing to act on yet.
    press("Rename");
    // With nothing selected neither button asks a question, so no scripted answer is needed and
    // each press adds one message.
    press("Delete");
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].line1, "No preset selected.");
    EXPECT_EQ(messages()[1].line1, "No preset selected.");
    host_.messages().clear_shown();

    write_preset("First", "shake_amount 3\n");
    // The target name exists already, so the first rename must fail and leave both files as they
    // were.
    write_preset("Taken", "");
    ASSERT_TRUE(toolkit_.choose(*panel_, "User/Preset", "First").ok);
    host_.messages().answer_text("Taken");
    press("Rename");
    // The prompt and the failure report make two messages; the successful rename below adds its
    // prompt alone, making three.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].title, "Rename Preset");
    EXPECT_EQ(messages()[0].line1, "New name:");
    EXPECT_EQ(messages()[0].line2, "First");
    EXPECT_EQ(messages()[1].line1, "Failed to rename preset.");
    EXPECT_EQ(read_preset("First"), "shake_amount 3\n");

    host_.messages().answer_text("Second");
    press("Rename");
    EXPECT_EQ(messages().size(), 3u); // success says nothing
    EXPECT_FALSE(fs::exists(folder() / "First.txt"));
    EXPECT_EQ(read_preset("Second"), "shake_amount 3\n");
    EXPECT_EQ(user_entries(), (std::vector<std::string>{"Second", "Taken"}));

    host_.messages().clear_shown();
    // The popup is set to the new name before deleting, so the test doesn't rely on what the
    // rename left selected.
    ASSERT_TRUE(toolkit_.choose(*panel_, "User/Preset", "Second").ok);
    host_.messages().answer_no();
    press("Delete");
    EXPECT_TRUE(fs::exists(folder() / "Second.txt"));
    host_.messages().answer_yes();
    press("Delete");
    // Two presses, two questions: neither the refusal nor the deletion adds a report of its own.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].kind, host::MessageKind::YesNo);
    EXPECT_EQ(messages()[0].title, "Delete Preset");
    EXPECT_EQ(messages()[0].line1, "Delete preset \"Second\"?");
    EXPECT_FALSE(fs::exists(folder() / "Second.txt"));
    EXPECT_EQ(user_entries(), (std::vector<std::string>{"Taken"}));
    // The index returns to 0 rather than pointing at whichever preset moved into the deleted one's
    // place.
    EXPECT_EQ(inst_->user_preset_index, 0);
    EXPECT_EQ(shown("User/Preset").integer, 0);
}

#ifndef _WIN32
// Live windows of the curve editor's class, from the windowing layer's list.
std::vector<HWND> editor_windows() {
    // The first call, with no buffer, only returns the count. The second fills the list, and its
    // result trims the vector to the windows actually written.
    std::vector<HWND> all(tcw_windows(nullptr, 0));
    all.resize(tcw_windows(all.data(), all.size()));
    std::vector<HWND> editors;
    char name[64];
    for (HWND w : all)
        if (GetClassNameA(w, name, sizeof name) > 0 && std::strcmp(name, "TC3CurveEditor") == 0)
            editors.push_back(w);
    return editors;
}

TEST_F(Commands, EditTwiceOpensOneWindowAndBringsItToTheFront) {
    ASSERT_TRUE(editor_windows().empty());
    // Both curve buttons are labelled "Edit...", so they are pressed by id: 0x8707 for the
    // position curve and 0x8709 for the rotation curve.
    press("0x8707");
    const std::vector<HWND> opened = editor_windows();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(inst_->phys_pos_curve.editor_window, opened[0]);
    press("0x8709");
    ASSERT_EQ(editor_windows().size(), 2u);
    // The second editor has taken the foreground. Without this step the last check would pass even
    // if pressing again did nothing.
    EXPECT_NE(GetForegroundWindow(), opened[0]);
    press("0x8707");
    EXPECT_EQ(editor_windows().size(), 2u);
    EXPECT_EQ(GetForegroundWindow(), opened[0]);
}

TEST_F(Commands, AboutShowsTheProductInAMessageBox) {
    // The list of boxes belongs to the windowing layer, not to the fixture's host, so earlier
    // entries are dropped before counting.
    tcw_clear_message_boxes();
    press("About...");
    ASSERT_EQ(tcw_message_box_count(), 1u);
    TcwMessageBox box{};
    ASSERT_EQ(tcw_message_box(0, &box), 1);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_STREQ(box.caption, "About Tavencam");
    EXPECT_STREQ(box.text,
                 "Tavencam V2.0\n"
                 "\n"
                 "Hand-held camera motion for any scene item: shake, sway, jitter, walk cycle,\n"
                 "breathing, heartbeat, fatigue, turn tilt, wind, ground and warm-up layers,\n"
                 "followed through by position and rotation springs.\n"
                 "\n"
                 "Rig profiles: Handheld, Shoulder Rig, Gimbal, Steadicam.");
    // The mask tests just these two flags; other bits of the type may be set.
    EXPECT_EQ(box.type & (MB_ICONINFORMATION | MB_TOPMOST), UINT(MB_ICONINFORMATION | MB_TOPMOST));
    EXPECT_TRUE(host_.instance_updates().empty());
}
#endif

} // namespace
} // namespace panel_test
