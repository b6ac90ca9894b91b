/// The curve editor's platform-free part: plot geometry, the mappings between curve and
/// client pixels, hit testing, the picture's layout and colours, and what a press, drag,
/// release or double click does to the curve.
///
/// The window glue (editor_win32.cpp) turns messages into these calls and draws the
/// layout with GDI; nothing here touches the platform. Pixels are client coordinates of
/// the editor window (x right, y down); curve x is in the curve's own unit (scene units
/// or degrees per second) and values are fractions (1.0 shows as 100 %).
#ifndef TAVENCAM_CURVE_EDITOR_EDITOR_GEOMETRY_H
#define TAVENCAM_CURVE_EDITOR_EDITOR_GEOMETRY_H

#include "engine/response_curve.h"

namespace tavencam {

/// Window class of the editor windows.
constexpr const char *kCurveEditorClass = "TC3CurveEditor";
/// Title used when the caller gives none.
constexpr const char *kCurveEditorDefaultTitle = "Response Curve";
/// Outer size of a new editor window, and the smallest size it can be dragged to.
constexpr int kEditorWindowWidth = 520;
constexpr int kEditorWindowHeight = 310;
constexpr int kEditorMinWidth = 380;
constexpr int kEditorMinHeight = 220;

/// Plot placement: left and top edges, margins right and below, smallest plot size.
constexpr int kPlotLeft = 48;
constexpr int kPlotTop = 16;
constexpr int kPlotRightMargin = 16;
constexpr int kPlotBottomMargin = 34;
constexpr int kMinPlotSize = 20;
/// Value at the top of the plot (150 %); the bottom is 0.
constexpr double kValueAxisTop = 1.5;
/// A press within this many pixels of a point (in both directions) hits it.
constexpr int kHitRadius = 8;
/// Point markers reach this many pixels from the point each way (11 x 11 squares).
constexpr int kMarkerHalfSize = 5;
/// The curve is drawn through one sample per plot pixel, but never fewer than this.
constexpr int kMinCurveSamples = 200;
/// Text: face, cell height in pixels, weight.
constexpr const char *kEditorFontFace = "Segoe UI";
constexpr int kEditorFontHeight = 13;
constexpr int kEditorFontWeight = 400;

struct Rgb {
    unsigned char r, g, b;
};

/// Colours of the picture.
struct EditorPalette {
    Rgb window_background;
    Rgb plot_background;
    Rgb grid;
    Rgb reference_line; ///< the dotted 100 % line
    Rgb axis_label;
    Rgb curve;
    Rgb point;
    Rgb selected_point;
    Rgb marker_outline;
    Rgb status_text;
    Rgb help_text;
};
constexpr EditorPalette kEditorPalette = {
    {30, 30, 38},    {20, 20, 28},    {46, 46, 54},    {80, 80, 60},
    {140, 140, 150}, {100, 180, 255}, {210, 215, 255}, {255, 200, 80},
    {0, 0, 0},       {200, 200, 210}, {80, 80, 95},
};

/// Grid: horizontal lines (0 %, 50 %, 100 %, 150 %) and vertical lines across the plot.
constexpr int kGridRows = 4;
constexpr int kGridColumns = 11;

/// A value label at the left of the plot, standing 6 pixels above its grid row.
struct ValueLabel {
    const char *text;
    int x;
    int row; ///< grid row k: the label's top is grid_row_y(k) - 6
};
constexpr ValueLabel kValueLabels[] = {
    {"150%", 2, 0},
    {"100%", 2, 1},
    {"50%", 10, 2},
    {"0%", 16, 3},
};
constexpr int kValueLabelRise = 6;
/// The x labels stand this many pixels below the plot.
constexpr int kXLabelGap = 5;
/// Status and help lines stand this many pixels above the client area's bottom.
constexpr int kTextLineRise = 17;
constexpr const char *kHelpText = "Click: add   |   Drag: move   |   Double-click: delete";
/// Capacity of a formatted label or status text, terminator included.
constexpr int kEditorTextSize = 32;

/// Client size and plot size in pixels.
struct PlotArea {
    int width;  ///< client width W
    int height; ///< client height H
    int pw;     ///< plot width, W - 64 but at least 20
    int ph;     ///< plot height, H - 50 but at least 20
};

PlotArea plot_area(int client_width, int client_height);

/// y of grid row k (0 top .. 3 bottom) and x of grid column k (0 .. 10).
int grid_row_y(const PlotArea &area, int k);
int grid_column_x(const PlotArea &area, int k);

/// The plot and the curve's x range: screen from curve and back.
struct PlotMapping {
    PlotArea area;
    double xmin; ///< x of the first point (0 for fewer than 2 points)
    double xmax; ///< x of the last point (5 for fewer than 2); at least xmin + 0.01

    /// px = 48 + trunc((x - xmin) / (xmax - xmin) * PW).
    int screen_x(double x) const;
    /// py = 16 + trunc((1 - value / 1.5) * PH).
    int screen_y(double value) const;
    /// The curve x under a mouse x, clamped to [xmin, xmax] (NaN to xmin).
    double curve_x(int mx) const;
    /// The value under a mouse y, clamped to [0, 1.5] (NaN to 0).
    double curve_value(int my) const;
};

PlotMapping plot_mapping(const ResponseCurve &curve, int client_width, int client_height);

/// Index of the first point within kHitRadius of (mx, my) in both directions, or -1.
int hit_test_point(const ResponseCurve &curve, const PlotMapping &map, int mx, int my);

/// Number of curve segments drawn (N, samples 0..N), and sample i's pixel.
int curve_sample_count(const PlotArea &area);
void curve_sample(const ResponseCurve &curve, const PlotMapping &map, int i, int &x, int &y);

/// The three x labels ("%.1f" of xmin, the middle and xmax) and where each starts for a
/// text of a given width in pixels.
enum class XLabel { Min, Middle, Max };
void format_x_label(const PlotMapping &map, XLabel which, char (&text)[kEditorTextSize]);
int x_label_left(const PlotMapping &map, XLabel which, int text_width);
int x_label_top(const PlotArea &area);

/// The status text of the selected point; false (and an empty text) when none is selected.
bool format_status(const ResponseCurve &curve, char (&text)[kEditorTextSize]);
int status_left(const PlotArea &area, int text_width);
int text_line_top(const PlotArea &area);

/// What a message handler has to do after a mouse action changed (or not) the curve.
struct EditOutcome {
    bool handled;    ///< false: leave the message to the platform's default handling
    bool notify;     ///< tell the host that the instance changed
    bool capture;    ///< capture the mouse
    bool release;    ///< release the mouse capture
    bool invalidate; ///< repaint the client area
};

/// Left button down: selects the point under the mouse, or adds one there and selects it.
EditOutcome press_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my);
/// Mouse move: drags the selected point while the button is held (end points keep x).
EditOutcome drag_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my,
                       bool button_held);
/// Left button up: clears the selection.
EditOutcome release_curve(ResponseCurve &curve);
/// Left double click: deletes the point under the mouse (refused with 2 points or fewer).
EditOutcome double_click_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my);

} // namespace tavencam

#endif
