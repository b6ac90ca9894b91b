// The host's panel toolkit on its own: hint decoding and its refusals, handles, driving and
// rendering, with small panels described here rather than by the module.
#include "host/host.h"
#include "host/panel_render.h"
#include "host/xpanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace panel_test {
namespace {

namespace host = tavencam::host;

// A tiny instance and its get and set functions.
struct Toy {
    int flag = 1;
    int choice = 0;
    double speed = 2.5;
    int sets = 0;
};

void *toy_get(void *inst, unsigned long vid) {
    Toy *t = static_cast<Toy *>(inst);
    switch (vid) {
    case 1:
        return &t->flag;
    case 2:
        return &t->speed;
    case 3:
        return &t->choice;
    default:
        return nullptr;
    }
}

int toy_set(void *inst, unsigned long vid, void *value) {
    Toy *t = static_cast<Toy *>(inst);
    ++t->sets;
    switch (vid) {
    case 1:
        t->flag = *static_cast<int *>(value);
        return 1;
    case 2:
        t->speed = *static_cast<double *>(value);
        return 1;
    case 3:
        t->choice = *static_cast<int *>(value);
        return 4;
    default:
        return 0;
    }
}

int toy_count(void *) {
    return 3;
}
const char *toy_name(void *, int i) {
    static const char *names[] = {"Low", "Mid", "High"};
    return i >= 0 && i < 3 ? names[i] : "";
}

int clicks = 0;
void toy_click(LWXPanelID, int) {
    ++clicks;
}

LWXPanelControl kToyControls[] = {
    {1, "Flag", "iBoolean"}, {2, "Speed", "float"},   {3, "Level", "iPopChoice"},
    {4, "Go", "vButton"},    {5, "Flag", "iBoolean"}, {0, nullptr, nullptr},
};
LWXPanelDataDesc kToyData[] = {
    {1, "", "integer"}, {2, "", "float"},      {3, "", "integer"},
    {5, "", "integer"}, {0, nullptr, nullptr},
};

#define FN(f) reinterpret_cast<LWXPanelHint>(f)
LWXPanelHint kToyHints[] = {
    XpLABEL(0, "Toy"),
    XpPOPFUNCS(3, FN(toy_count), FN(toy_name)),
    XpLEFT_,
    XpH(2),
    XpH(4),
    XpH(0),
    XpGROUP_(0x100),
    XpH(1),
    XpH(2),
    XpH(3),
    XpH(4),
    XpH(0),
    XpLABEL(0x100, "First"),
    XpGROUP_(0x101),
    XpH(5),
    XpH(0),
    XpLABEL(0x101, "Second"),
    XpTABS_(0x200),
    XpH(0x100),
    XpH(0x101),
    XpH(0),
    XpRANGE(2, 0, 10, 1),
    XpBUTNOTIFY(4, FN(toy_click)),
    XpEND,
};
#undef FN

class Toolkit : public ::testing::Test {
protected:
    LWXPanelFuncs *xp() {
        return static_cast<LWXPanelFuncs *>(host_.lookup_global(LWXPANELFUNCS_GLOBAL, 0));
    }
    host::XPanel &toy_panel() {
        LWXPanelID id = xp()->create(LWXP_VIEW, kToyControls);
        xp()->describe(id, kToyData, toy_get, toy_set);
        xp()->hint(id, 0, kToyHints);
        xp()->viewInst(id, &toy_);
        return *toolkit_.panel_from(id);
    }

    host::Host host_;
    host::PanelToolkit toolkit_{host_};
    Toy toy_;
};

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
    LWXPanelHint unknown[] = {XpLABEL(0, "T"), XpH(0x3D999902u), XpH(1),
                              XpH(2),          XpLABEL(0, "U"),  XpEND};
    xp()->hint(id, 0, unknown);
    host::XPanel &p = *toolkit_.panel_from(id);
    ASSERT_EQ(p.model().problems.size(), 1u);
    EXPECT_EQ(p.model().problems[0], "unknown hint tag 0x3D999902 at position 4");
    EXPECT_EQ(p.model().title, "T"); // nothing after the unknown tag was read

    std::vector<LWXPanelHint> endless = {XpLEFT_};
    endless.resize(host::kMaxHintList + 10, XpH(1));
    endless.push_back(XpH(0));
    endless.push_back(XpEND);
    xp()->hint(id, 0, endless.data());
    ASSERT_EQ(p.model().problems.size(), 2u);
    EXPECT_NE(p.model().problems[1].find("0x3D021280 at position 0 does not end within 4096"),
              std::string::npos)
        << p.model().problems[1];
    EXPECT_TRUE(p.model().rows.empty());
    EXPECT_EQ(host_.diagnostics().count(host::kPanelCheck), 2u);
}

TEST_F(Toolkit, RefusesForeignAndDestroyedHandles) {
    int not_a_panel = 0;
    auto foreign = reinterpret_cast<LWXPanelID>(&not_a_panel);
    xp()->setData(foreign, 0, &toy_);
    EXPECT_EQ(xp()->getData(foreign, 0), nullptr);
    host::XPanel &p = toy_panel();
    LWXPanelID id = p.id();
    xp()->destroy(id);
    EXPECT_EQ(toolkit_.panel_from(id), nullptr);
    xp()->viewRefresh(id);
    EXPECT_EQ(host_.diagnostics().count(host::check::kBadHandle), 3u);
}

TEST_F(Toolkit, DrivingHonoursTheRefreshCodes) {
    host::XPanel &p = toy_panel();
    std::string error;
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
    EXPECT_EQ(p.shown(1).integer, 0);
    EXPECT_EQ(p.full_refreshes(), 1);

    EXPECT_FALSE(toolkit_.choose(p, "Level", "Top").ok);
    EXPECT_FALSE(toolkit_.choose(p, "Level", "3").ok);
    EXPECT_FALSE(toolkit_.set_value(p, "Speed", "fast").ok);
    EXPECT_FALSE(toolkit_.press(p, "Speed").ok);
    const int before = clicks;
    EXPECT_TRUE(toolkit_.press(p, "Go").ok);
    EXPECT_EQ(clicks, before + 1);
}

TEST_F(Toolkit, ShowsAsTextAndPictures) {
    host::XPanel &p = toy_panel();
    const std::string text = host::panel_text(toolkit_, p);
    EXPECT_NE(text.find("== First ==\n  Flag = on\n  Speed = 2.500 [0..10 step 1]  |  [Go]\n"
                        "  Level = \"Low\" (entry 0 of 3)\n== Second ==\n"),
              std::string::npos)
        << text;

    const auto dir = std::filesystem::temp_directory_path() / "tavencam-toolkit-pictures";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    for (std::size_t tab = 0; tab < 2; ++tab) {
        const auto path = dir / host::tab_picture_name(p, tab, "toy");
        ASSERT_TRUE(host::write_panel_png(toolkit_, p, tab, path.string(), error)) << error;
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "toy-2-second.png"));
    // A file that cannot be written is reported by name and leaves nothing behind.
    const auto bad = dir / "missing" / "toy.png";
    EXPECT_FALSE(host::write_panel_png(toolkit_, p, 0, bad.string(), error));
    EXPECT_EQ(error.rfind(bad.string(), 0), 0u) << error;
    EXPECT_FALSE(host::write_panel_png(toolkit_, p, 5, (dir / "x.png").string(), error));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace panel_test
