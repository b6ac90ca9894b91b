// The editor's window class when another load of the module registered it first and its
// window keeps it from being unregistered: registering answers "class already exists",
// and the editor opens all the same with its own procedure and context.
#include "editor_fixture.h"

using namespace tavencam;

TEST(CurveEditorClass, ClassLeftByAnEarlierLoadStillOpensAnEditor) {
    WNDCLASSA existing{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), kCurveEditorClass, &existing))
        GTEST_SKIP() << "the class was registered earlier in this process";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kCurveEditorClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND keeper = CreateWindowExA(0, kCurveEditorClass, "keeper", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(keeper, nullptr);

    LWError err = nullptr;
    auto *inst = static_cast<MotionInstance *>(instance_create(nullptr, nullptr, &err));
    open_curve_editor(inst, &inst->phys_pos_curve, nullptr);
    const HWND hwnd = static_cast<HWND>(inst->phys_pos_curve.editor_window);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_NE(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcA));
    EXPECT_NE(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 0);
    const probe::Frame f = probe::capture(hwnd);
    EXPECT_EQ(f.at(0, 0), probe::rgb(kEditorPalette.window_background));
    probe::mouse(hwnd, WM_LBUTTONDOWN, 200, 100, MK_LBUTTON);
    EXPECT_EQ(inst->phys_pos_curve.count, 3);
    instance_destroy(inst);
    EXPECT_FALSE(IsWindow(hwnd));
    DestroyWindow(keeper);
}
