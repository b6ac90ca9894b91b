// The host's panel toolkit on its own: hint decoding and its refusals, handles, driving and
// the text, with small panels described here rather than by the module.
#include "host/panel_text.h"
#include "toolkit_fixture.h"

#include <vector>

namespace panel_test {
namespace {

// Exercises the host's panel toolkit through the same function table a module would use. Most
// tests start from the fixture's toy panel, whose hints are decoded into a model, and then look at
// that model, the values shown or the text made from them. Bad hint lists and bad handles do not
// stop the program; they are recorded as problems of the model or as diagnostics of the host,
// which the tests count. Driving a panel goes through the toy's set function, whose return code
// decides how much is read again.
TEST_F(Toolkit, DecodesTheModel) {
    ASSERT_NE(xp(), nullptr);
    host::XPanel &p = toy_panel();
    const host::PanelModel &m = p.model();
    EXPECT_TRUE(m.problems.empty());
    EXPECT_EQ(m.title, "Toy");
    EXPECT_EQ(m.tab_set, 0x200u);
    EXPECT_EQ(m.tabs, (std::vector<unsigned long>{0x100, 0x101}));
    EXPECT_EQ(m.group(0x100)->label, "First");
    EXPECT_EQ(m.rows, (std::vector<std::vector<unsigned long>>{{2, 4}}));
    EXPECT_EQ(m.control(2)->row, 0);
    EXPECT_EQ(m.control(1)->row, -1);
    EXPECT_TRUE(m.control(2)->has_range);
    EXPECT_EQ(m.control(2)->range_max, 10);
    EXPECT_NE(m.control(4)->click, nullptr);
    EXPECT_EQ(m.control(4)->datatype, "");
    EXPECT_EQ(p.shown(2).number, 2.5);
    EXPECT_TRUE(host_.diagnostics().empty()) << host_.diagnostics().summary();
}

TEST_F(Toolkit, ReportsUnknownTagsAndEndlessLists) {
    LWXPanelID id = xp()->create(LWXP_VIEW, kToyControls);
    // The first label fills positions 0 to 3, so the unknown tag is reported at 4. The second
    // label would change the title if reading went on.
    LWXPanelHint unknown[] = {XpLABEL(0, "T"), XpH(0x3D999902u), XpH(1),
                              XpH(2),          XpLABEL(0, "U"),  XpEND};
    xp()->hint(id, 0, unknown);
    host::XPanel &p = *toolkit_.panel_from(id);
    ASSERT_EQ(p.model().problems.size(), 1u);
    EXPECT_EQ(p.model().problems[0], "unknown hint tag 0x3D999902 at position 4");
    EXPECT_EQ(p.model().title, "T"); // nothing after the unknown tag was read

    std::vector<LWXPanelHint> endless = {XpLEFT_};
    // The list does have an end, but only at index kMaxHintList + 10, so the decoder must give up
    // before reaching it.
    endless.resize(host::kMaxHintList + 10, XpH(1));
    endless.push_back(XpH(0));
    endless.push_back(XpEND);
    xp()->hint(id, 0, endless.data());
    // Problems add up over hint calls on one panel: the first is still there, and the new one is
    // at index 1.
    ASSERT_EQ(p.model().problems.size(), 2u);
    EXPECT_NE(p.model().problems[1].find("0x3D021280 at position 0 does not end within 4096"),
              std::string::npos)
        << p.model().problems[1];
    // A row list that is cut off is dropped whole, not kept up to the limit.
    EXPECT_TRUE(p.model().rows.empty());
    EXPECT_EQ(host_.diagnostics().count(host::kPanelCheck), 2u);
}

TEST_F(Toolkit, RefusesForeignAndDestroyedHandles) {
    int not_a_panel = 0;
    auto foreign = reinterpret_cast<LWXPanelID>(&not_a_panel);
    xp()->setData(foreign, 0, &toy_);
    EXPECT_EQ(xp()->getData(foreign, 0), nullptr);
    host::XPanel &p = toy_panel();
    // The handle is taken while the panel exists, because `p` must not be used after destroy.
    LWXPanelID id = p.id();
    xp()->destroy(id);
    EXPECT_EQ(toolkit_.panel_from(id), nullptr);
    xp()->viewRefresh(id);
    // Counted are setData and getData on the foreign handle and viewRefresh on the destroyed one;
    // panel_from only returns null.
    EXPECT_EQ(host_.diagnostics().count(host::check::kBadHandle), 3u);
}

TEST_F(Toolkit, DrivingHonoursTheRefreshCodes) {
    host::XPanel &p = toy_panel();
    std::string error;
    // Two controls are labelled "Flag", so the bare label finds none and the error lists the
    // candidates. The tab's name in front settles it.
    EXPECT_EQ(toolkit_.find_control(p, "Flag", error), nullptr);
    EXPECT_NE(error.find("First/Flag (0x1)"), std::string::npos) << error;
    EXPECT_NE(toolkit_.find_control(p, "Second/Flag", error), nullptr);

    host::PanelOutcome out = toolkit_.set_value(p, "Speed", "7.25");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(toy_.speed, 7.25);
    EXPECT_EQ(p.shown(2).number, 7.25);

    // A code of 1 re-reads only the control set; 4 re-reads them all.
    toy_.flag = 0;
    ASSERT_TRUE(toolkit_.set_value(p, "Speed", "1").ok);
    EXPECT_EQ(p.shown(1).integer, 1);
    out = toolkit_.choose(p, "Level", "High");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.refresh, 4);
    EXPECT_EQ(toy_.choice, 2);
    // Only now does the panel see the flag cleared behind its back, because the set function
    // returned 4 for Level.
    EXPECT_EQ(p.shown(1).integer, 0);
    EXPECT_EQ(p.full_refreshes(), 1);

    EXPECT_FALSE(toolkit_.choose(p, "Level", "Top").ok);
    // Level has entries 0 to 2, so 3 is the first number refused.
    EXPECT_FALSE(toolkit_.choose(p, "Level", "3").ok);
    EXPECT_FALSE(toolkit_.set_value(p, "Speed", "fast").ok);
    EXPECT_FALSE(toolkit_.press(p, "Speed").ok);
    const int before = clicks;
    EXPECT_TRUE(toolkit_.press(p, "Go").ok);
    EXPECT_EQ(clicks, before + 1);
}

// Ranges read "min to max"; the two controls labelled "Flag" are told apart by their
// identifiers.
TEST_F(Toolkit, ShowsAsText) {
    host::XPanel &p = toy_panel();
    const std::string text = host::panel_text(toolkit_, p);
    // Speed and Go share a line because the hints put them in one row. The text is matched only up
    // to the second Flag's value.
    EXPECT_NE(text.find("== First ==\n  Flag (0x1) = on\n  Speed = 2.500 [0 to 10]  |  [Go]\n"
                        "  Level = \"Low\" (entry 0 of 3)\n== Second ==\n  Flag (0x5) = "),
              std::string::npos)
        << text;
}

} // namespace
} // namespace panel_test
