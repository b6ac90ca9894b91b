// The editor's paint as our own layer records it: every fill, line, rectangle, text and
// the block transfer with their coordinates, pens, brushes and colours, and no GDI object
// left behind. (The platform keeps no such record; these tests run on our layer only.)
#ifndef _WIN32
#include "editor_fixture.h"

#include <tavencam_win32_test.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tavencam;
using namespace editor_test;

namespace {

// Checks the curve editor's paint against exact coordinates, colours and object counts. A test
// brings the fixture's window into a state, paint_record forces a full repaint and copies the
// layer's call log, and the small filters pick calls out by operation or text. The order of the
// log matters as well, since fills, grid lines and markers are checked by index. The last test
// compares pixels instead, sending a captured frame through a PNG file.
COLORREF cref(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

// UpdateWindow paints before it returns, so the log can be read straight after it. The copy
// belongs to the caller and outlasts later paints.
std::vector<TcwCall> paint_record(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    const TcwCall *calls = nullptr;
    const size_t n = tcw_paint_calls(hwnd, &calls);
    return std::vector<TcwCall>(calls, calls + n);
}

std::vector<TcwCall> calls_named(const std::vector<TcwCall> &all, const char *op) {
    std::vector<TcwCall> out;
    for (const TcwCall &c : all)
        if (std::strcmp(c.op, op) == 0) out.push_back(c);
    return out;
}

// The result points into `all`, so it holds only while that vector lives and is not reassigned.
// The first match wins; null means the text was not drawn.
const TcwCall *text_call(const std::vector<TcwCall> &all, const char *text) {
    for (const TcwCall &c : all)
        if (std::strcmp(c.op, "TextOutA") == 0 && std::strcmp(c.text, text) == 0) return &c;
    return nullptr;
}

// Takes the width the paint itself measured, so right-aligned and centred positions can be checked
// without knowing the font's metrics. A text that was not measured gives -1, which moves a
// right-aligned expectation to 488 + 1 = 489.
int measured_width(const std::vector<TcwCall> &all, const char *text) {
    for (const TcwCall &c : all)
        if (std::strcmp(c.op, "GetTextExtentPoint32A") == 0 && std::strcmp(c.text, text) == 0)
            return c.x1;
    return -1;
}

} // namespace

TEST_F(EditorTest, RecordedPaintHasTheDocumentedGeometry) {
    const std::vector<TcwCall> all = paint_record(window());
    // The background has to come first, because it covers the plot's area too. The plot is 440 x
    // 221 pixels, and the grid, curve and label positions follow from that.
    const auto fills = calls_named(all, "FillRect");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].x0, 0);
    EXPECT_EQ(fills[0].y0, 0);
    EXPECT_EQ(fills[0].x1, 504);
    EXPECT_EQ(fills[0].y1, 271);
    EXPECT_EQ(fills[0].color, cref(kEditorPalette.window_background));
    EXPECT_EQ(fills[1].x0, 48);
    EXPECT_EQ(fills[1].y0, 16);
    EXPECT_EQ(fills[1].x1, 488);
    EXPECT_EQ(fills[1].y1, 237);
    EXPECT_EQ(fills[1].color, cref(kEditorPalette.plot_background));

    std::vector<TcwCall> grid, dotted, curve_lines;
    for (const TcwCall &c : calls_named(all, "LineTo")) {
        // Lines are told apart by pen alone: 2 pixels wide is the curve, a dotted pen the
        // reference line, and the rest is grid.
        if (c.width == 2)
            curve_lines.push_back(c);
        else if (c.style == PS_DOT)
            dotted.push_back(c);
        else
            grid.push_back(c);
    }
    ASSERT_EQ(grid.size(), 15u);
    // The plot's height in thirds, rounded down: 16 + 221 / 3 = 89 and 16 + 442 / 3 = 163. From
    // the top the rows stand for 150%, 100%, 50% and 0%.
    const int rows[] = {16, 89, 163, 237};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(grid[k].x0, 48);
        EXPECT_EQ(grid[k].x1, 488);
        EXPECT_EQ(grid[k].y0, rows[k]);
        EXPECT_EQ(grid[k].y1, rows[k]);
        EXPECT_EQ(grid[k].color, cref(kEditorPalette.grid));
    }
    // Eleven columns divide the width into ten steps of 440 / 10 = 44, the last at 48 + 440 = 488.
    // They are recorded after the four rows, hence the index 4 + k.
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(grid[4 + k].x0, 48 + 44 * k);
        EXPECT_EQ(grid[4 + k].y0, 16);
        EXPECT_EQ(grid[4 + k].y1, 237);
    }
    // The reference line lies on the 100% row. GDI draws dotted pens only at width 1, and an
    // opaque background mode would fill the gaps between the dots.
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_EQ(dotted[0].y0, 89);
    EXPECT_EQ(dotted[0].x0, 48);
    EXPECT_EQ(dotted[0].x1, 488);
    EXPECT_EQ(dotted[0].width, 1);
    EXPECT_EQ(dotted[0].bk_mode, TRANSPARENT);
    EXPECT_EQ(dotted[0].color, cref(kEditorPalette.reference_line));

    ASSERT_EQ(curve_lines.size(), 440u); // N = PW = 440 segments through 441 samples
    EXPECT_EQ(curve_lines.front().x0, 48);
    EXPECT_EQ(curve_lines.front().y0, 89);
    EXPECT_EQ(curve_lines.back().x1, 488);
    EXPECT_EQ(curve_lines.back().color, cref(kEditorPalette.curve));

    // A marker reaches 5 pixels to each side of its point. Rectangle leaves out its right and
    // bottom edges, so the point at (48, 89) gives 43 to 54 and 84 to 95.
    const auto rects = calls_named(all, "Rectangle");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x0, 43);
    EXPECT_EQ(rects[0].y0, 84);
    EXPECT_EQ(rects[0].x1, 54);
    EXPECT_EQ(rects[0].y1, 95);
    EXPECT_EQ(rects[1].x0, 483);
    EXPECT_EQ(rects[1].color, cref(kEditorPalette.marker_outline));
    EXPECT_EQ(rects[1].fill, cref(kEditorPalette.point));

    // Each label starts 6 pixels above its grid row, as in 89 - 6 = 83, and shorter texts start
    // further right.
    const struct {
        const char *text;
        int x, y;
    } labels[] = {{"150%", 2, 10}, {"100%", 2, 83}, {"50%", 10, 157}, {"0%", 16, 231}};
    for (const auto &l : labels) {
        const TcwCall *t = text_call(all, l.text);
        ASSERT_NE(t, nullptr) << l.text;
        EXPECT_EQ(t->x0, l.x);
        EXPECT_EQ(t->y0, l.y);
        EXPECT_EQ(t->color, cref(kEditorPalette.axis_label));
        EXPECT_EQ(t->bk_mode, TRANSPARENT);
    }
    const TcwCall *xmin = text_call(all, "0.0");
    const TcwCall *mid = text_call(all, "2.5");
    const TcwCall *xmax = text_call(all, "5.0");
    ASSERT_TRUE(xmin && mid && xmax);
    EXPECT_EQ(xmin->x0, 48);
    EXPECT_EQ(xmin->y0, 242);
    // The last label ends at the plot's right edge, and the middle one is centred on (48 + 488) /
    // 2 = 268.
    EXPECT_EQ(xmax->x0, 488 - measured_width(all, "5.0"));
    EXPECT_EQ(mid->x0, 268 - measured_width(all, "2.5") / 2);
    const TcwCall *help = text_call(all, kHelpText);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->x0, 48);
    EXPECT_EQ(help->y0, 254);
    EXPECT_EQ(help->color, cref(kEditorPalette.help_text));

    const auto fonts = calls_named(all, "CreateFontA");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_STREQ(fonts[0].text, "Segoe UI");
    EXPECT_EQ(fonts[0].width, 13);
    // One bitmap and one transfer of the full 504 x 271 client area: the frame is composed off
    // screen and shown in a single step.
    const auto blits = calls_named(all, "BitBlt");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].x1, 504);
    EXPECT_EQ(blits[0].y1, 271);
    EXPECT_EQ(calls_named(all, "CreateCompatibleBitmap").size(), 1u);
}

// The press lands on the curve's last point, x = 5.0 at the 100% row, and the paint happens before
// the release, so the status text and the selected fill are both present.
TEST_F(EditorTest, RecordedStatusTextIsRightAlignedWhileAPointIsHeld) {
    press(488, 89);
    std::vector<TcwCall> all = paint_record(window());
    const TcwCall *status = text_call(all, "X: 5.00   Value: 100%");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->x0, 488 - measured_width(all, "X: 5.00   Value: 100%"));
    EXPECT_EQ(status->y0, 254);
    EXPECT_EQ(status->color, cref(kEditorPalette.status_text));
    const auto rects = calls_named(all, "Rectangle");
    EXPECT_EQ(rects[1].fill, cref(kEditorPalette.selected_point));
    release(488, 89);
    // Reassigning `all` ends the life of what `status` points to, so its checks come before this.
    all = paint_record(window());
    EXPECT_EQ(text_call(all, "X: 5.00   Value: 100%"), nullptr);
}

// Compares with the count before painting, not with zero, as the window may hold objects of its
// own. The second paint runs with the button still down.
TEST_F(EditorTest, PaintReleasesEveryObjectItMakes) {
    const size_t before = tcw_live_gdi_objects();
    paint_record(window());
    press(300, 100);
    paint_record(window());
    EXPECT_EQ(tcw_live_gdi_objects(), before);
}

// With a single point only the 1 pixel grid and reference lines remain. The labels still run from
// 0.0 to 5.0, so the axis does not shrink to the points.
TEST_F(EditorTest, FewerThanTwoPointsRecordNoCurveOrMarkers) {
    set_points({{2.5, 1.0}});
    const std::vector<TcwCall> all = paint_record(window());
    EXPECT_TRUE(calls_named(all, "Rectangle").empty());
    for (const TcwCall &c : calls_named(all, "LineTo")) EXPECT_EQ(c.width, 1);
    EXPECT_NE(text_call(all, "0.0"), nullptr);
    EXPECT_NE(text_call(all, "2.5"), nullptr);
    EXPECT_NE(text_call(all, "5.0"), nullptr);
}

TEST_F(EditorTest, PaintedFrameRoundTripsThroughPng) {
    // Capturing first also paints anything pending, so the file is written from the same settled
    // frame.
    const probe::Frame f = probe::capture(window());
    const std::string path = ::testing::TempDir() + "curve_editor_frame.png";
    ASSERT_EQ(tcw_write_window_png(window(), path.c_str()), 1);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(f.width) * f.height);
    ASSERT_EQ(tcw_read_png(path.c_str(), &w, &h, pixels.data(), pixels.size()), 1);
    EXPECT_EQ(w, f.width);
    EXPECT_EQ(h, f.height);
    EXPECT_EQ(pixels, f.pixels);
}
#endif
