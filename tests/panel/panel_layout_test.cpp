// The settings panel's layout as the host's toolkit decodes it: tabs, title, rows, ranges,
// popups and buttons.
#include "panel/panel_tables.h"
#include "panel_fixture.h"

#include <algorithm>
#include <vector>

namespace panel_test {
namespace {

using Layout = PanelFixture;

// A tab without a group becomes "?", so a comparison of labels fails visibly at that position
// instead of crashing.
std::vector<std::string> tab_labels(const host::PanelModel &m) {
    std::vector<std::string> labels;
    for (unsigned long tab : m.tabs) labels.push_back(m.group(tab) ? m.group(tab)->label : "?");
    return labels;
}

TEST_F(Layout, TabsTitleAndTheTextBesideAbout) {
    const host::PanelModel &m = panel_->model();
    EXPECT_TRUE(m.problems.empty());
    EXPECT_EQ(m.controls.size(), tavencam::kPanelLayout.size());
    EXPECT_EQ(m.tab_set, 0x9008u);
    EXPECT_EQ(tab_labels(m),
              (std::vector<std::string>{"Main", "Motion", "Detail", "Spring", "Limits", "User"}));
    EXPECT_EQ(m.title, "Tavencam V2.0");

    const host::PanelControl &about = control("About...");
    const host::PanelControl &text = control("0x8601");
    // A control that shares no row has a negative row number. Without this check two such controls
    // would compare equal below and seem to stand side by side.
    ASSERT_GE(about.row, 0);
    EXPECT_EQ(text.row, about.row);
    EXPECT_EQ(shown("0x8601").kind, host::ShownValue::Kind::text);
    EXPECT_EQ(shown("0x8601").text, "Tavencam V2.0");

    // Every control sits on exactly one tab: each tab holds the layout's controls of its tab.
    ASSERT_EQ(m.tabs.size(), tavencam::kPanelTabs.size());
    // The layout refers to tabs by position, the model by group id; index i joins the two.
    // Comparing whole vectors checks the order of the controls on a tab as well as which ones are
    // there.
    for (std::size_t i = 0; i < m.tabs.size(); ++i) {
        std::vector<unsigned long> laid;
        for (const tavencam::PanelItem &item : tavencam::kPanelLayout)
            if (item.tab == static_cast<int>(i)) laid.push_back(item.id);
        EXPECT_EQ(m.group(m.tabs[i])->members, laid) << tab_labels(m)[i];
    }
    for (const host::PanelControl &c : m.controls) EXPECT_NE(m.tab_of(c.id), nullptr) << c.label;
}

TEST_F(Layout, ControlsSharingARow) {
    const host::PanelModel &m = panel_->model();
    struct Row {
        std::vector<unsigned long> ids;
        std::vector<std::string> labels;
    };
    // The eleven rows, in hint order.
    const std::vector<Row> rows = {
        {{0x8060, 0x8202}, {"Hand Shake", "At Rest"}},
        {{0x8061, 0x8203}, {"Body Sway", "At Rest"}},
        {{0x8062, 0x8205}, {"Micro Jitter", "At Rest"}},
        {{0x8063, 0x8204}, {"Walk Cycle", "At Rest"}},
        {{0x8400, 0x8401, 0x8402}, {"X", "Y", "Z"}},
        {{0x8403, 0x8404, 0x8405}, {"H", "P", "B"}},
        {{0x8706, 0x8707}, {"Pos Curve", "Edit..."}},
        {{0x8708, 0x8709}, {"Rot Curve", "Edit..."}},
        {{0x8502, 0x8503}, {"Save", "Load"}},
        {{0x8504, 0x8505}, {"Rename", "Delete"}},
        {{0x8601, 0x8600}, {"Tavencam V2.0", "About..."}},
    };
    // Both lists are indexed together below, so their sizes must agree first.
    ASSERT_EQ(m.rows.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(m.rows[r], rows[r].ids) << "row " << r + 1;
        for (std::size_t i = 0; i < rows[r].ids.size(); ++i) {
            const host::PanelControl *c = m.control(rows[r].ids[i]);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->label, rows[r].labels[i]);
            // Row numbers count from 0, while the failure message above counts from 1.
            EXPECT_EQ(c->row, static_cast<int>(r));
        }
    }
    // Nothing else shares a row.
    int in_rows = 0;
    // Each comparison adds 0 or 1. The nine pairs and two triples above give 18 + 6 = 24, so a
    // control in a further row would raise the sum.
    for (const host::PanelControl &c : m.controls) in_rows += c.row >= 0;
    EXPECT_EQ(in_rows, 24);
    // The "Edit..." buttons and switches stay on the "Spring" tab, X..B on "Limits".
    EXPECT_EQ(m.tab_of(0x8707)->label, "Spring");
    EXPECT_EQ(m.tab_of(0x8402)->label, "Limits");
}

TEST_F(Layout, EveryControlsRange) {
    const host::PanelModel &m = panel_->model();
    struct Range {
        const char *label;
        int min, max, step;
    };
    // Labels are unique among the ranged controls.
    const std::vector<Range> ranges = {
        {"Mix", 0, 2, 2},           {"Seed", 0, 9999, 0},        {"Walk Speed", 0, 10, 1},
        {"Run Speed", 0, 50, 1},    {"Shake Amount", 0, 10, 1},  {"Shake Speed", 0, 30, 1},
        {"Sway Amount", 0, 10, 1},  {"Sway Speed", 0, 2, 2},     {"Jitter Amount", 0, 5, 2},
        {"Jitter Speed", 1, 60, 1}, {"Bounce Amount", 0, 10, 1}, {"Step Rate", 0, 5, 1},
        {"Footfall Hit", 0, 3, 1},  {"Breath Depth", 0, 2, 2},   {"Breath Rate", 0, 1, 2},
        {"Pulse Amount", 0, 2, 2},  {"Pulse Rate", 0, 3, 1},     {"Fatigue Onset", 0, 2, 2},
        {"Fatigue Max", 0, 1, 2},   {"Tilt Amount", 0, 2, 2},    {"Wind Force", 0, 2, 2},
        {"Wind Gusts", 0, 1, 2},    {"Roughness", 0, 1, 2},      {"Lean Amount", 0, 2, 2},
        {"Settle Time", 0, 5, 1},   {"Pos Mass", 0, 2, 2},       {"Pos Stiffness", 0, 1, 2},
        {"Pos Damping", 0, 1, 2},   {"Rot Inertia", 0, 2, 2},    {"Rot Stiffness", 0, 1, 2},
        {"Rot Damping", 0, 1, 2},   {"Max Speed", 0, 10, 1},     {"Max Turn", 0, 180, 1},
        {"Max Angle", 0, 45, 1},    {"Key Guard", 0, 30, 1},
    };
    // Controls are found by label. An unknown label records a failure and yields an empty control,
    // so the remaining ranges are still checked.
    for (const Range &r : ranges) {
        const host::PanelControl &c = control(r.label);
        EXPECT_TRUE(c.has_range) << r.label;
        EXPECT_EQ(c.range_min, r.min) << r.label;
        EXPECT_EQ(c.range_max, r.max) << r.label;
        EXPECT_EQ(c.range_step, r.step) << r.label;
    }
    // No control has a range it should not: a ranged control not listed above is a setting
    // added since, whose range is its row's.
    for (const host::PanelControl &c : m.controls) {
        if (!c.has_range) continue;
        bool listed = false;
        // Once true, listed stays true, so a match anywhere in the table is enough.
        for (const Range &r : ranges) listed = listed || c.label == r.label;
        if (listed) continue;
        const tavencam::SettingRow *row = tavencam::setting_of_control(c.id);
        // The row is read just below, so a ranged control that belongs to no setting has to end
        // the test here.
        ASSERT_NE(row, nullptr) << c.label << " has a range but shows no setting";
        EXPECT_TRUE(row->range.shown) << c.label;
        EXPECT_EQ(c.range_min, row->range.min) << c.label;
        EXPECT_EQ(c.range_max, row->range.max) << c.label;
        EXPECT_EQ(c.range_step, row->range.step) << c.label;
    }
}

TEST_F(Layout, PopupsAndButtonsAreWired) {
    const host::PanelModel &m = panel_->model();
    std::vector<unsigned long> popups, buttons;
    for (const host::PanelControl &c : m.controls) {
        if (c.pop_count != nullptr) popups.push_back(c.id);
        if (c.click != nullptr) buttons.push_back(c.id);
        // Comparing two conditions checks both directions: a button without a click handler fails,
        // and so does a click handler on another class of control. The popup check below works the
        // same way.
        EXPECT_EQ(c.ctrl_class == "vButton", c.click != nullptr) << c.label;
        EXPECT_EQ(c.ctrl_class == "iPopChoice", c.pop_count != nullptr) << c.label;
        // Every valued control is described, buttons are not.
        EXPECT_EQ(c.datatype.empty(), c.ctrl_class == "vButton") << c.label;
    }
    // Sorted by id, because the controls are collected in the model's own order.
    std::sort(popups.begin(), popups.end());
    EXPECT_EQ(popups, (std::vector<unsigned long>{0x8206, 0x8207, 0x8500, 0x8501}));
    // Two "Edit..." buttons, "Save", "Load", "Rename", "Delete" and "About...".
    EXPECT_EQ(buttons.size(), 7u);
    EXPECT_EQ(toolkit_.popup_entries(control("Rig Type")),
              (std::vector<std::string>{"Handheld", "Shoulder Rig", "Gimbal", "Steadicam"}));
    // "None" holds index 0, so each built-in preset sits one place further down than its column in
    // the preset table: "Walk" is entry 2 here and column 1 there. A new preset has to keep both
    // in step.
    EXPECT_EQ(toolkit_.popup_entries(control("Main/Preset")),
              (std::vector<std::string>{"None", "Handheld", "Walk", "Run", "Steadicam",
                                        "Shoulder Rig", "Gimbal", "Documentary", "Action"}));
}

// Opens a second panel while the fixture's is still open. The two are separate objects, but both
// work on the same instance.
TEST_F(Layout, EachActivationBuildsANewPanel) {
    LWInterface again{};
    ASSERT_EQ(host_.open_settings(*modifier_, again), AFUNC_OK);
    EXPECT_NE(again.panel, ui_.panel);
    EXPECT_NE(toolkit_.panel_from(again.panel), nullptr);
    EXPECT_EQ(toolkit_.panel_from(again.panel)->data(0), inst_);
    // TearDown destroys only the fixture's own panel, so this one has to be released here.
    toolkit_.destroy(again.panel);
}

TEST_F(Layout, WithoutTheToolkitTheActivationFails) {
    // The fixture's panel was opened before this point, so withholding the global affects only the
    // new activation, which must report the missing global and leave the panel pointer null.
    host_.globals().withhold(LWXPANELFUNCS_GLOBAL);
    LWInterface again{};
    EXPECT_EQ(host_.open_settings(*modifier_, again), AFUNC_BADGLOBAL);
    EXPECT_EQ(again.panel, nullptr);
    // Puts the global back before TearDown destroys the fixture's panel and unloads the module.
    host_.globals().restore_all();
}

} // namespace
} // namespace panel_test
