// The curve editor opened the way a user opens it: the built module in the stand-in host,
// its settings panel's "Edit..." buttons pressed through the panel toolkit. The editor
// lives in the module, its windows in the shared windowing layer the test reads.
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "host/xpanel.h"
#include "window_probe.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

namespace {

using namespace tavencam::host;
using namespace tavencam::exchange;

constexpr const char *kPosTitle = "Translation Overshoot - Response Curve";
constexpr const char *kRotTitle = "Rotation Overshoot - Response Curve";

class EditorThroughHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
        camera = &build_demo_scene(host);
        modifier = host.attach_motion(*camera, error, tavencam::kServerName);
        ASSERT_NE(modifier, nullptr) << error;
        ASSERT_EQ(host.open_settings(*modifier, ui), AFUNC_OK);
        panel = toolkit.panel_from(ui.panel);
        ASSERT_NE(panel, nullptr);
        host.evaluate_frame(10);
    }
    void TearDown() override {
        if (modifier != nullptr && !modifier->destroyed) host.destroy(*modifier);
        host.unload_module();
        EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
    }
    void press(const char *control) {
        const PanelOutcome out = toolkit.press(*panel, control);
        ASSERT_TRUE(out.ok) << out.error;
    }

    Host host;
    PanelToolkit toolkit{host};
    Item *camera = nullptr;
    MotionModifier *modifier = nullptr;
    LWInterface ui{};
    XPanel *panel = nullptr;
};

} // namespace

TEST_F(EditorThroughHost, EditButtonsOpenOneWindowPerCurveAndEditsReachTheHost) {
    press("0x8707");
    const HWND pos = FindWindowA("TC3CurveEditor", kPosTitle);
    ASSERT_NE(pos, nullptr);
    press("0x8707"); // a second press brings the same window to the front
    press("0x8709");
    const HWND rot = FindWindowA("TC3CurveEditor", kRotTitle);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(GetForegroundWindow(), rot);
    press("0x8707");
    EXPECT_EQ(FindWindowA("TC3CurveEditor", kPosTitle), pos);
    EXPECT_EQ(GetForegroundWindow(), pos);

    host.clear_instance_updates();
    probe::mouse(pos, WM_LBUTTONDOWN, 200, 60, MK_LBUTTON);
    probe::mouse(pos, WM_MOUSEMOVE, 210, 70, MK_LBUTTON);
    probe::mouse(pos, WM_LBUTTONUP, 210, 70);
    ASSERT_EQ(host.instance_updates().size(), 2u); // the addition and the drag step
    EXPECT_EQ(host.instance_updates()[0].class_name, "ItemMotionHandler");
    EXPECT_EQ(host.instance_updates()[0].instance, modifier->instance);
    EXPECT_EQ(host.evaluate_updates(), 1);
}

TEST_F(EditorThroughHost, DestroyingTheInstanceClosesItsEditors) {
    press("0x8707");
    press("0x8709");
    const HWND pos = FindWindowA("TC3CurveEditor", kPosTitle);
    const HWND rot = FindWindowA("TC3CurveEditor", kRotTitle);
    ASSERT_TRUE(IsWindow(pos));
    ASSERT_TRUE(IsWindow(rot));
    host.destroy(*modifier);
    EXPECT_FALSE(IsWindow(pos));
    EXPECT_FALSE(IsWindow(rot));
}
