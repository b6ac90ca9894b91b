// The curve editor window through the Win32 API: what it paints, what the mouse does to
// the curve, and how windows open, come to the front, close and keep their minimum size.
// The same source runs on our own layer and on the platform: pixels are checked exactly
// where GDI defines them (fills, 1-pixel lines, marker squares), text and the 2-pixel
// curve by region.
//
// Index
//   Painting   backgrounds, grid and markers, the dotted reference line, the curve, the
//              labels, fewer than two points
//   Mouse      adding, selecting, dragging and reordering points, moves and releases,
//              double clicks that delete or add, a full curve, no instance update
//   Windows    bringing the open window to the front, class, title and styles, closing,
//              the instance's editors on destroy and copy, minimum and opening sizes
#include "editor_fixture.h"

#include <cmath>

using namespace tavencam;
using namespace editor_test;

namespace {

constexpr EditorPalette P = kEditorPalette;
const uint32_t kWindow = probe::rgb(P.window_background);
const uint32_t kPlot = probe::rgb(P.plot_background);
const uint32_t kGrid = probe::rgb(P.grid);
const uint32_t kReference = probe::rgb(P.reference_line);
const uint32_t kCurve = probe::rgb(P.curve);
const uint32_t kPoint = probe::rgb(P.point);
const uint32_t kSelected = probe::rgb(P.selected_point);
const uint32_t kOutline = probe::rgb(P.marker_outline);

/// Every pixel of an 11 x 11 marker centred on (px, py): black border, filled inside.
void expect_marker(const probe::Frame &f, int px, int py, uint32_t fill) {
    for (int y = py - 5; y <= py + 5; ++y) {
        for (int x = px - 5; x <= px + 5; ++x) {
            const bool border = x == px - 5 || x == px + 5 || y == py - 5 || y == py + 5;
            ASSERT_EQ(f.at(x, y), border ? kOutline : fill) << "marker pixel " << x << "," << y;
        }
    }
}

/// Ink box of the text line at the bottom (help and status), on the window background.
RECT bottom_line_ink(const probe::Frame &f) {
    RECT box{};
    EXPECT_TRUE(f.ink_box(kPlotLeft, 254, f.width, f.height, kWindow, box));
    return box;
}

} // namespace

// --- painting --------------------------------------------------------------------------

TEST_F(EditorTest, PaintsBackgroundsGridAndMarkersExactly) {
    const probe::Frame f = probe::capture(window());
    ASSERT_EQ(f.width, kClientWidth);
    ASSERT_EQ(f.height, kClientHeight);
    EXPECT_EQ(f.at(0, 0), kWindow);
    EXPECT_EQ(f.at(503, 270), kWindow);
    EXPECT_EQ(f.at(46, 120), kWindow);
    EXPECT_EQ(f.at(70, 50), kPlot);
    EXPECT_EQ(f.at(300, 200), kPlot);
    // Lines leave out their end pixel: the plot's bottom right corner stays background.
    EXPECT_EQ(f.at(488, 237), kWindow);
    for (int y : {16, 163, 237}) EXPECT_EQ(f.count(48, y, 488, y + 1, kGrid), 440) << "row " << y;
    EXPECT_EQ(f.count(47, 163, 48, 164, kGrid) + f.count(489, 163, 490, 164, kGrid), 0);
    for (int k = 0; k < kGridColumns; ++k) {
        const int x = 48 + 44 * k;
        EXPECT_EQ(f.count(x, 16, x + 1, 80, kGrid), 64) << "column " << x;
        EXPECT_EQ(f.count(x, 100, x + 1, 237, kGrid), 137) << "column " << x;
        EXPECT_EQ(f.at(x, 237), k == 10 ? kWindow : kGrid);
    }
    expect_marker(f, 48, 89, kPoint);
    expect_marker(f, 488, 89, kPoint);
}

TEST_F(EditorTest, DottedReferenceLineRunsThreeOnThreeOffAtTheHundredPercentHeight) {
    set_points({{0.0, 0.5}, {5.0, 0.5}}); // the curve and markers move down to y = 163
    const probe::Frame f = probe::capture(window());
    for (int x = 48; x < 488; ++x) {
        const bool dot = ((x - 48) / 3) % 2 == 0;
        // the gaps show the grid row below (transparent background)
        ASSERT_EQ(f.at(x, 89), dot ? kReference : kGrid) << "x " << x;
    }
    EXPECT_EQ(f.at(488, 89), kGrid); // the right grid column, not the dotted line's end
    expect_marker(f, 48, 163, kPoint);
}

TEST_F(EditorTest, CurveIsATwoPixelLineThroughThePoints) {
    set_points({{0.0, 1.0}, {2.5, 0.5}, {5.0, 1.0}});
    const probe::Frame f = probe::capture(window());
    const PlotMapping m = mapping();
    for (double x : {0.8, 1.6, 3.3, 4.2}) {
        const int px = m.screen_x(x);
        const int py = m.screen_y(evaluate_curve(curve(), x));
        const int close_by = f.count(px, py - 3, px + 1, py + 4, kCurve);
        EXPECT_GE(close_by, 2) << "at x " << x;
        EXPECT_EQ(f.count(px, 16, px + 1, 237, kCurve), close_by) << "only near the curve, x " << x;
    }
    expect_marker(f, 268, 163, kPoint);
    // no curve outside the plot's columns
    EXPECT_EQ(f.count(0, 0, 40, kClientHeight, kCurve), 0);
}

TEST_F(EditorTest, LabelsStandWhereTheyBelong) {
    const probe::Frame f = probe::capture(window());
    RECT box{};
    ASSERT_TRUE(f.ink_box(40, 242, 200, 254, kWindow, box)); // "0.0"
    EXPECT_GE(box.left, 48);
    EXPECT_LE(box.left, 51);
    ASSERT_TRUE(f.ink_box(400, 242, 504, 254, kWindow, box)); // "5.0"
    EXPECT_LE(box.right, 488);
    EXPECT_GE(box.right, 484);
    ASSERT_TRUE(f.ink_box(200, 242, 340, 254, kWindow, box)); // "2.5"
    EXPECT_NEAR((box.left + box.right) / 2.0, 268.0, 3.0);
    const struct {
        int top, x;
    } values[] = {{10, 2}, {83, 2}, {157, 10}, {231, 16}}; // 150%, 100%, 50%, 0%
    for (const auto &v : values) {
        ASSERT_TRUE(f.ink_box(0, v.top, 42, v.top + 12, kWindow, box)) << v.top;
        EXPECT_GE(box.left, v.x);
        EXPECT_LE(box.left, v.x + 3);
        EXPECT_GE(box.top, v.top);
    }
    const RECT help = bottom_line_ink(f);
    EXPECT_LE(help.left, 50);
    EXPECT_LT(help.right, 470); // no status text while nothing is selected
}

TEST_F(EditorTest, FewerThanTwoPointsShowGridAndLabelsOnly) {
    for (int count : {0, 1}) {
        set_points({{2.5, 1.0}});
        curve().count = count;
        const probe::Frame f = probe::capture(window());
        EXPECT_EQ(f.count(48, 16, 488, 237, kCurve), 0);
        EXPECT_EQ(f.count(0, 0, kClientWidth, kClientHeight, kPoint), 0);
        EXPECT_EQ(f.count(48, 163, 488, 164, kGrid), 440);
        RECT box{};
        EXPECT_TRUE(f.ink_box(40, 242, 200, 254, kWindow, box));
        EXPECT_TRUE(f.ink_box(200, 242, 340, 254, kWindow, box));
        EXPECT_TRUE(f.ink_box(400, 242, 504, 254, kWindow, box));
    }
}

// --- mouse -----------------------------------------------------------------------------

TEST_F(EditorTest, ClicksInEmptySpaceAddClampedPointsAndSelectThem) {
    const struct {
        int x, y;
        double px, pv;
        int index;
    } cases[] = {
        {48, 16, 0.0, 1.5, 1},                   // top left corner of the plot, after (0, 1.0)
        {200, 265, 152.0 / 440.0 * 5.0, 0.0, 1}, // below the plot
        {500, 150, 5.0, (1.0 - 134.0 / 221.0) * 1.5, 2}, // right of the plot
    };
    for (const auto &c : cases) {
        set_points({{0.0, 1.0}, {5.0, 1.0}});
        updates.clear();
        EXPECT_EQ(press(c.x, c.y), 0);
        ASSERT_EQ(curve().count, 3);
        EXPECT_EQ(curve().selected, c.index);
        EXPECT_DOUBLE_EQ(curve().points[c.index].x, c.px);
        EXPECT_DOUBLE_EQ(curve().points[c.index].value, c.pv);
        EXPECT_EQ(GetCapture(), window());
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].class_name, "ItemMotionHandler");
        EXPECT_EQ(updates[0].instance, inst);
        release(c.x, c.y);
    }
    const probe::Frame f = probe::capture(window());
    expect_marker(f, 48, 89, kPoint);
}

TEST_F(EditorTest, PressWithinEightPixelsSelectsNineAddsAPoint) {
    EXPECT_EQ(press(48 + 8, 89 - 8), 0);
    EXPECT_EQ(curve().count, 2);
    EXPECT_EQ(curve().selected, 0);
    EXPECT_TRUE(updates.empty()); // selecting notifies nothing
    EXPECT_EQ(GetCapture(), window());
    probe::Frame f = probe::capture(window());
    expect_marker(f, 48, 89, kSelected);
    expect_marker(f, 488, 89, kPoint);
    EXPECT_GE(bottom_line_ink(f).right, 484); // the status text, right-aligned to 488
    release(56, 81);

    EXPECT_EQ(press(488 - 9, 89), 0);
    EXPECT_EQ(curve().count, 3);
    EXPECT_EQ(curve().selected, 1);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(EditorTest, DraggingEndPointsChangesOnlyTheirValue) {
    press(48, 89);
    EXPECT_EQ(drag(300, 50), 0);
    EXPECT_EQ(curve().points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(curve().points[0].value, (1.0 - 34.0 / 221.0) * 1.5);
    EXPECT_EQ(curve().selected, 0);
    release(300, 50);
    press(488, 89);
    drag(100, 300);
    EXPECT_EQ(curve().points[1].x, 5.0);
    EXPECT_EQ(curve().points[1].value, 0.0);
    EXPECT_EQ(updates.size(), 2u); // one per drag step
}

TEST_F(EditorTest, DraggingPastANeighbourReordersAndKeepsTheSelection) {
    set_points({{0.0, 1.0}, {2.0, 1.0}, {3.0, 1.0}, {5.0, 1.0}});
    const PlotMapping m = mapping();
    press(m.screen_x(2.0), m.screen_y(1.0));
    ASSERT_EQ(curve().selected, 1);
    drag(48 + 352, m.screen_y(0.5)); // x 4.0
    EXPECT_EQ(curve().selected, 2);
    EXPECT_EQ(curve().points[1].x, 3.0);
    EXPECT_DOUBLE_EQ(curve().points[2].x, 4.0);
    EXPECT_EQ(curve().points[3].x, 5.0);
    const probe::Frame f = probe::capture(window());
    expect_marker(f, m.screen_x(4.0), m.screen_y(curve().points[2].value), kSelected);
}

TEST_F(EditorTest, MovesWithoutButtonOrSelectionChangeNothing) {
    const ResponseCurve before = curve();
    EXPECT_EQ(probe::mouse(window(), WM_MOUSEMOVE, 200, 100, MK_LBUTTON), 0); // nothing selected
    press(48, 89);
    EXPECT_EQ(probe::mouse(window(), WM_MOUSEMOVE, 200, 100, 0), 0); // button not held
    EXPECT_EQ(curve().points[0].value, before.points[0].value);
    EXPECT_TRUE(updates.empty());
}

TEST_F(EditorTest, ReleaseClearsSelectionCaptureAndStatus) {
    press(488, 89);
    EXPECT_EQ(release(488, 89), 0);
    EXPECT_EQ(curve().selected, -1);
    EXPECT_EQ(GetCapture(), nullptr);
    const probe::Frame f = probe::capture(window());
    expect_marker(f, 488, 89, kPoint);
    EXPECT_LT(bottom_line_ink(f).right, 470);
}

TEST_F(EditorTest, DoubleClicksDeleteOnlyAboveTwoPoints) {
    EXPECT_EQ(double_click(48, 89), 0); // 2 points: refused, still notified
    EXPECT_EQ(curve().count, 2);
    EXPECT_EQ(updates.size(), 1u);

    set_points({{0.0, 1.0}, {2.5, 0.5}, {5.0, 1.0}});
    curve().selected = 1;
    double_click(268, 163);
    EXPECT_EQ(curve().count, 2);
    EXPECT_EQ(curve().points[1].x, 5.0);
    EXPECT_EQ(curve().selected, -1);
    EXPECT_EQ(updates.size(), 2u);

    updates.clear();
    double_click(300, 200); // empty space: nothing
    EXPECT_TRUE(updates.empty());
}

TEST_F(EditorTest, DoubleClickInEmptySpaceAddsThenDeletes) {
    // the platform's sequence: down, up, double click, up
    press(300, 150);
    release(300, 150);
    EXPECT_EQ(curve().count, 3);
    double_click(300, 150);
    release(300, 150);
    EXPECT_EQ(curve().count, 2);
    EXPECT_EQ(updates.size(), 2u);
}

TEST_F(EditorTest, FullCurveAddsNothingButStillNotifies) {
    ResponseCurve &c = curve();
    c.count = kMaxCurvePoints;
    for (int i = 0; i < kMaxCurvePoints; ++i) c.points[i] = CurvePoint{i * 5.0 / 31.0, 0.2};
    c.selected = -1;
    press(200, 40);
    EXPECT_EQ(c.count, kMaxCurvePoints);
    EXPECT_EQ(c.selected, -1);
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(EditorTest, EditingWithoutInstanceUpdateStillWorks) {
    inst->inst_update = nullptr;
    press(300, 150);
    drag(310, 160);
    EXPECT_EQ(curve().count, 3);
    EXPECT_TRUE(updates.empty());
}

// --- windows ---------------------------------------------------------------------------

TEST_F(EditorTest, SecondOpenBringsTheOpenWindowToTheFront) {
    const HWND first = window();
    open_curve_editor(inst, &inst->phys_rot_curve, "Rotation Overshoot - Response Curve");
    const HWND rotation = static_cast<HWND>(inst->phys_rot_curve.editor_window);
    ASSERT_NE(rotation, nullptr);
    EXPECT_NE(rotation, first);
    EXPECT_EQ(GetForegroundWindow(), rotation);
    open_curve_editor(inst, &curve(), "Translation Overshoot - Response Curve");
    EXPECT_EQ(window(), first);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(FindWindowA(kCurveEditorClass, "Translation Overshoot - Response Curve"), first);
    EXPECT_EQ(FindWindowA(kCurveEditorClass, "Rotation Overshoot - Response Curve"), rotation);
}

TEST_F(EditorTest, WindowHasItsClassTitleAndStyles) {
    char text[128];
    GetClassNameA(window(), text, sizeof text);
    EXPECT_STREQ(text, "TC3CurveEditor");
    GetWindowTextA(window(), text, sizeof text);
    EXPECT_STREQ(text, "Translation Overshoot - Response Curve");
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window(), GWL_STYLE));
    const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_VISIBLE;
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    const auto ex = static_cast<DWORD>(GetWindowLongPtrA(window(), GWL_EXSTYLE));
    EXPECT_EQ(ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), DWORD(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), kCurveEditorClass, &wc));
    EXPECT_EQ(wc.style & CS_DBLCLKS, UINT(CS_DBLCLKS));

    close_curve_editor(&curve());
    open_curve_editor(inst, &curve(), nullptr);
    GetWindowTextA(window(), text, sizeof text);
    EXPECT_STREQ(text, "Response Curve");
}

TEST_F(EditorTest, CloseBoxAndCloseFunctionEndTheWindow) {
    HWND hwnd = window();
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(curve().editor_window, nullptr);

    open();
    hwnd = window();
    close_curve_editor(&curve());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(curve().editor_window, nullptr);
    close_curve_editor(&curve()); // nothing open: nothing happens

    // destroyed some other way: the dead handle stays until the next opening
    open();
    hwnd = window();
    DestroyWindow(hwnd);
    EXPECT_EQ(window(), hwnd);
    open();
    EXPECT_NE(window(), hwnd);
    EXPECT_TRUE(IsWindow(window()));
}

TEST_F(EditorTest, DestroyingTheInstanceClosesBothEditors) {
    open_curve_editor(inst, &inst->phys_rot_curve, "Rotation Overshoot - Response Curve");
    const HWND a = window();
    const HWND b = static_cast<HWND>(inst->phys_rot_curve.editor_window);
    instance_destroy(inst);
    inst = nullptr;
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(EditorTest, CopyOntoTheInstanceKeepsItsEditorUntilItIsDestroyed) {
    LWError err = nullptr;
    auto *src = static_cast<MotionInstance *>(instance_create(nullptr, nullptr, &err));
    ASSERT_NE(src, nullptr);
    src->phys_pos_curve.points[1].value = 1.5;
    const HWND hwnd = window();

    EXPECT_EQ(instance_copy(inst, src), nullptr);
    instance_destroy(src);
    // The window still edits this instance's curve, which now holds the copied points.
    EXPECT_EQ(window(), hwnd);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(curve().points[1].value, 1.5);

    instance_destroy(inst);
    inst = nullptr;
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(EditorTest, WindowKeepsItsMinimumSize) {
    MINMAXINFO info{};
    EXPECT_EQ(SendMessageA(window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, kEditorMinWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, kEditorMinHeight);

    SetWindowPos(window(), nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc{};
    GetWindowRect(window(), &rc);
    EXPECT_EQ(rc.right - rc.left, kEditorMinWidth);
    EXPECT_EQ(rc.bottom - rc.top, kEditorMinHeight);
    // the plot follows the smaller client area
    const SIZE client = probe::client_size(window());
    const probe::Frame f = probe::capture(window());
    const PlotArea a = plot_area(client.cx, client.cy);
    EXPECT_EQ(f.count(48, 16 + a.ph, 48 + a.pw, 17 + a.ph, kGrid), a.pw);
    EXPECT_EQ(f.at(48 + a.pw, 16 + a.ph), kWindow);
}

TEST_F(EditorTest, NewWindowOpensAtItsOuterSize) {
    close_curve_editor(&curve());
    open_curve_editor(inst, &curve(), nullptr);
    RECT rc{};
    GetWindowRect(window(), &rc);
    EXPECT_EQ(rc.right - rc.left, kEditorWindowWidth);
    EXPECT_EQ(rc.bottom - rc.top, kEditorWindowHeight);
}
