// The editor's platform-free geometry: plot size, mappings, ranges, grid, labels, hit test.
#include "curve_editor/editor_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace tavencam;

namespace {

ResponseCurve curve_of(std::initializer_list<CurvePoint> points) {
    ResponseCurve c{};
    // Points keep the order given, unsorted and unchecked, which lets the tests store reversed
    // ranges and NaN.
    for (const CurvePoint &p : points) c.points[c.count++] = p;
    // Zero initialisation would leave point 0 selected; -1 means none.
    c.selected = -1;
    return c;
}

ResponseCurve default_curve() {
    ResponseCurve c{};
    set_default_curve(c, 5.0);
    return c;
}

} // namespace

TEST(EditorGeometry, PlotSizeFollowsTheClientAreaButNeverFallsBelowTwenty) {
    // The plot is the client area less 64 across and 50 down: 504 x 271 gives 440 x 221. At 84 x
    // 70 the result is exactly the floor of 20, and one pixel more each way gives 21.
    struct Case {
        int w, h, pw, ph;
    } cases[] = {{504, 271, 440, 221}, {364, 181, 300, 131}, {84, 70, 20, 20},
                 {85, 71, 21, 21},     {10, 5, 20, 20},      {0, 0, 20, 20}};
    for (const Case &c : cases) {
        const PlotArea a = plot_area(c.w, c.h);
        EXPECT_EQ(a.pw, c.pw) << c.w << " x " << c.h;
        EXPECT_EQ(a.ph, c.ph) << c.w << " x " << c.h;
    }
}

TEST(EditorGeometry, DefaultCurveMapsToTheDocumentedPixels) {
    const PlotMapping m = plot_mapping(default_curve(), 504, 271);
    EXPECT_EQ(m.xmin, 0.0);
    EXPECT_EQ(m.xmax, 5.0);
    EXPECT_EQ(m.screen_x(0.0), 48);
    EXPECT_EQ(m.screen_x(5.0), 488);
    EXPECT_EQ(m.screen_x(2.5), 268);
    EXPECT_EQ(m.screen_y(1.0), 89); // the 100 % line
    EXPECT_EQ(m.screen_y(0.0), 237);
    EXPECT_EQ(m.screen_y(1.5), 16);
    // Rows stand a third of the height apart with the fraction dropped: 16 + 221 / 3 = 89.67
    // becomes 89, the same pixel as value 1.0.
    const int rows[] = {16, 89, 163, 237};
    for (int k = 0; k < kGridRows; ++k) EXPECT_EQ(grid_row_y(m.area, k), rows[k]);
    for (int k = 0; k < kGridColumns; ++k) EXPECT_EQ(grid_column_x(m.area, k), 48 + 44 * k);
    EXPECT_EQ(curve_sample_count(m.area), 440);
    // This plot is only 136 pixels wide, so the minimum applies instead of one sample per pixel
    // column.
    EXPECT_EQ(curve_sample_count(plot_area(200, 100)), kMinCurveSamples);
}

TEST(EditorGeometry, ScreenToCurveClampsToTheRangeAndTheValueAxis) {
    const PlotMapping m = plot_mapping(default_curve(), 504, 271);
    EXPECT_EQ(m.curve_x(48), 0.0);
    EXPECT_EQ(m.curve_x(488), 5.0);
    EXPECT_EQ(m.curve_x(268), 2.5);
    EXPECT_EQ(m.curve_x(-300), 0.0);
    EXPECT_EQ(m.curve_x(30000), 5.0);
    EXPECT_EQ(m.curve_value(16), 1.5);
    EXPECT_EQ(m.curve_value(237), 0.0);
    EXPECT_EQ(m.curve_value(-50), 1.5);
    EXPECT_EQ(m.curve_value(400), 0.0);
    // Pixel 89 does not map back to exactly 1.0: the dropped fraction makes it about 1.0045.
    EXPECT_DOUBLE_EQ(m.curve_value(89), (1.0 - 73.0 / 221.0) * 1.5);
}

// The first and last stored points give the range, not the smallest and largest x. With fewer than
// two points it is 0 to 5; when last minus first is under 0.01, negative included, it is the first
// x plus 5, so 4 then 1 gives 4 to 9.
TEST(EditorGeometry, RangeComesFromTheEndPointsWithFallbacks) {
    struct Case {
        ResponseCurve curve;
        double xmin, xmax;
    } cases[] = {
        {curve_of({}), 0.0, 5.0},
        {curve_of({{3.0, 1.0}}), 0.0, 5.0},
        {curve_of({{10.0, 1.0}, {20.0, 0.5}, {90.0, 1.0}}), 10.0, 90.0},
        {curve_of({{2.0, 1.0}, {2.005, 1.0}}), 2.0, 7.0}, // narrower than 0.01
        {curve_of({{4.0, 1.0}, {1.0, 1.0}}), 4.0, 9.0},   // stored out of order
    };
    for (const Case &c : cases) {
        const PlotMapping m = plot_mapping(c.curve, 504, 271);
        EXPECT_EQ(m.xmin, c.xmin);
        EXPECT_EQ(m.xmax, c.xmax);
    }
}

TEST(EditorGeometry, StoredNonsenseMapsWithoutOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ResponseCurve c = curve_of({{-1e300, 1.0}, {1e300, 1e300}});
    const PlotMapping m = plot_mapping(c, 504, 271);
    EXPECT_EQ(m.screen_x(nan), 48);
    // Converting a double too large for int is undefined, so the pixel offset has to be limited
    // before the plot's origin, 48 or 16, is added.
    EXPECT_LE(std::abs(m.screen_x(1e300)), 1000000 + 48);
    EXPECT_LE(std::abs(m.screen_y(inf)), 1000000 + 16);
    // NaN compares unequal to itself, so this fails only if the huge range yields NaN.
    EXPECT_EQ(m.curve_x(100), m.curve_x(100)); // not NaN
    // a NaN point stands at the plot's top left corner
    const ResponseCurve odd = curve_of({{nan, nan}, {1.0, 1.0}});
    EXPECT_EQ(hit_test_point(odd, plot_mapping(odd, 504, 271), 48, 16), 0);
}

TEST(EditorGeometry, HitTestReachesEightPixelsInBothDirections) {
    const ResponseCurve c = default_curve();
    const PlotMapping m = plot_mapping(c, 504, 271);
    // The reach is a square, not a circle: (56, 97) is 8 away on both axes and still hits, while 9
    // on one axis misses.
    struct Case {
        int x, y, hit;
    } cases[] = {{48, 89, 0},  {56, 97, 0},  {40, 81, 0},   {57, 89, -1}, {48, 98, -1},
                 {39, 89, -1}, {480, 81, 1}, {479, 89, -1}, {268, 89, -1}};
    for (const Case &k : cases)
        EXPECT_EQ(hit_test_point(c, m, k.x, k.y), k.hit) << k.x << "," << k.y;
    // overlapping markers: the first point in order wins
    const ResponseCurve twins = curve_of({{0.0, 1.0}, {0.01, 1.0}, {5.0, 1.0}});
    // The second point lies 0.01 / 5 * 440 = 0.88 pixels right of the first, so both are within
    // reach of x 49.
    EXPECT_EQ(hit_test_point(twins, plot_mapping(twins, 504, 271), 49, 89), 0);
}

TEST(EditorGeometry, LabelsAndStatusText) {
    const PlotMapping m = plot_mapping(default_curve(), 504, 271);
    char text[kEditorTextSize];
    const struct {
        XLabel which;
        const char *text;
        int left_for_width_20;
    } labels[] = {
        {XLabel::Min, "0.0", 48}, {XLabel::Middle, "2.5", 258}, {XLabel::Max, "5.0", 468}};
    for (const auto &l : labels) {
        format_x_label(m, l.which, text);
        EXPECT_STREQ(text, l.text);
        EXPECT_EQ(x_label_left(m, l.which, 20), l.left_for_width_20);
    }
    // Half of an odd width is rounded down, 21 / 2 = 10, so the label starts where one of width 20
    // does.
    EXPECT_EQ(x_label_left(m, XLabel::Middle, 21), 48 + 220 - 10);
    EXPECT_EQ(x_label_top(m.area), 242);
    EXPECT_EQ(text_line_top(m.area), 254);
    EXPECT_EQ(status_left(m.area, 100), 388);

    ResponseCurve c = curve_of({{0.0, 1.0}, {2.5, 0.754}, {5.0, 1.0}});
    EXPECT_FALSE(format_status(c, text));
    // The buffer still held "5.0" from the last label, so this shows that a refused status empties
    // it.
    EXPECT_STREQ(text, "");
    c.selected = 1;
    EXPECT_TRUE(format_status(c, text));
    EXPECT_STREQ(text, "X: 2.50   Value: 75%");
    // In full the text would take 40 characters, so it is cut off and its value part is lost.
    c.points[1].x = 1e20; // stays within 31 characters
    EXPECT_TRUE(format_status(c, text));
    EXPECT_EQ(std::strlen(text), 31u);
    // Three points are in use, so index 3 is the first one out of range.
    c.selected = 3; // beyond the points in use
    EXPECT_FALSE(format_status(c, text));
}
