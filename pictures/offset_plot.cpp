// The offset plot: per-column summaries of each item's offsets, and their picture drawn
// with cairo into a PNG (through libpng) or SVG stream.
//
// Index
//   Layout                  the picture's sizes and places in pixels, tick steps
//   Recording the columns   the picture's size, a frame's column, a sample's offsets
//                           folded into its column's lowest and highest values
//   The value axes          each panel's value range, top and scale; an item's offsets
//                           taken from the scene or from copies of its keys; the build
//                           without pictures
//   Drawing                 text sizes and colours, tick and text helpers, a band of
//                           values as a path, whether curves stay inside their panel, the
//                           mark of a part's curves, then the title, legend and each
//                           item's panels within its reach
//   Writing PNG and SVG     drawing with the picture font and checking what cairo and the
//                           stream report; the PNG whole or in bands of rows; the SVG
//                           whole or in parts, which are joined
#include "pictures/offset_plot.h"

#include "host/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <utility>

#ifndef TAVENCAM_NO_PICTURES
#include "pictures/picture.h"
#include "pictures/png_stream.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#endif

namespace tavencam::pictures {

using host::FinalMotion;
using host::Item;
using host::Scene;
using host::Vec3;

namespace {

// ---- Layout (pixels) ----
constexpr int kWidth = 960;
constexpr int kPlotLeft = 84;         // left edge of the panels; value labels to its left
constexpr int kPlotColumns = 800;     // width of the panels: one column each
constexpr int kHeaderHeight = 64;     // title and legend
constexpr int kNameHeight = 26;       // the item's name above its panels
constexpr int kPanelHeight = 120;     // one panel
constexpr int kPanelGap = 10;         // between an item's two panels
constexpr int kFrameLabelHeight = 36; // frame numbers and the frame axis title
constexpr int kItemGap = 12;          // below an item
constexpr int kNothingHeight = 40;    // the line saying there is nothing to show
constexpr double kPanelPad = 6.0;     // kept free above and below the curves
constexpr int kItemHeight =
    kNameHeight + 2 * kPanelHeight + kPanelGap + kFrameLabelHeight + kItemGap;

// A step of 1, 2 or 5 times a power of ten near `raw`, at least `raw`.
double nice_step(double raw) {
    if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0) * p;
}

} // namespace

// ---- Recording the columns ----

OffsetPlot::OffsetPlot(std::vector<std::string> item_names, double first_frame, double last_frame,
                       double fps)
    : names_(std::move(item_names)), first_frame_(std::isfinite(first_frame) ? first_frame : 0.0),
      last_frame_(std::isfinite(last_frame) ? std::max(first_frame_, last_frame) : first_frame_),
      fps_(fps), columns_(names_.size() * kPlotColumns) {}

int OffsetPlot::width() const {
    return kWidth;
}

int OffsetPlot::max_items() {
    constexpr int kMostPixels = 32767; // cairo's largest surface side
    return (kMostPixels - kHeaderHeight) / kItemHeight;
}

int OffsetPlot::height() const {
    if (names_.empty()) return kHeaderHeight + kNothingHeight;
    return kHeaderHeight + static_cast<int>(names_.size()) * kItemHeight;
}

int OffsetPlot::column_of(double frame) const {
    if (last_frame_ <= first_frame_) return kPlotColumns / 2;
    const double t = (frame - first_frame_) / (last_frame_ - first_frame_);
    return std::clamp(static_cast<int>(std::lround(t * (kPlotColumns - 1))), 0, kPlotColumns - 1);
}

double OffsetPlot::frame_to_x(double frame) const {
    return kPlotLeft + column_of(frame) + 0.5;
}

void OffsetPlot::add(int item, double frame, const double pos_offset[3],
                     const double rot_offset_deg[3], double keyed_speed) {
    if (item < 0 || static_cast<std::size_t>(item) >= names_.size()) return;
    if (!(frame >= first_frame_ && frame <= last_frame_)) return;
    const double v[Column::kValues] = {pos_offset[0],     pos_offset[1],     pos_offset[2],
                                       rot_offset_deg[0], rot_offset_deg[1], rot_offset_deg[2],
                                       keyed_speed};
    for (double x : v)
        if (!std::isfinite(x)) return;
    Column &c = columns_[static_cast<std::size_t>(item) * kPlotColumns +
                         static_cast<std::size_t>(column_of(frame))];
    for (int i = 0; i < Column::kValues; ++i) {
        c.lo[i] = c.count == 0 ? v[i] : std::min(c.lo[i], v[i]);
        c.hi[i] = c.count == 0 ? v[i] : std::max(c.hi[i], v[i]);
    }
    ++c.count;
}

// ---- The value axes ----

OffsetPlot::Axis OffsetPlot::axis_of(int item, int first_value, int values, bool from_zero) const {
    double lo = 0.0, hi = 0.0;
    const Column *col = &columns_[static_cast<std::size_t>(item) * kPlotColumns];
    for (int x = 0; x < kPlotColumns; ++x) {
        if (col[x].count == 0) continue;
        for (int i = first_value; i < first_value + values; ++i) {
            lo = std::min(lo, col[x].lo[i]);
            hi = std::max(hi, col[x].hi[i]);
        }
    }
    Axis a;
    if (!(hi - lo > std::numeric_limits<double>::min() * 1e6)) {
        // Nothing but zeros: a unit range around zero, so the zero line sits in the middle.
        a.lo = from_zero ? 0.0 : -1.0;
        a.hi = 1.0;
        a.step = 0.5;
        return a;
    }
    a.step = nice_step((hi - lo) / 4.0);
    a.lo = from_zero ? 0.0 : std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    if (a.hi <= a.lo) a.hi = a.lo + a.step;
    return a;
}

int OffsetPlot::panel_top(int item, Panel panel) const {
    return kHeaderHeight + item * kItemHeight + kNameHeight +
           (panel == rotation ? kPanelHeight + kPanelGap : 0);
}

double OffsetPlot::value_to_y(int item, Panel panel, double value) const {
    const Axis a = axis_of(item, panel * kChannels, kChannels, false);
    const double top = panel_top(item, panel) + kPanelPad;
    return top + (a.hi - value) / (a.hi - a.lo) * (kPanelHeight - 2.0 * kPanelPad);
}

namespace {

// The offsets of `item` at its final motion `f`, its keyed motion read from the item and
// its parents.
ItemOffsets offsets_of(const Item &item, const FinalMotion &f, double fps) {
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    const Vec3 kp = item.keyed_position(f.time), kr = item.keyed_rotation(f.time);
    ItemOffsets o{{f.position.x - kp.x, f.position.y - kp.y, f.position.z - kp.z},
                  {(f.rotation.x - kr.x) * kDegrees, (f.rotation.y - kr.y) * kDegrees,
                   (f.rotation.z - kr.z) * kDegrees},
                  0.0};
    if (fps > 0.0) {
        const double dt = 1.0 / fps;
        const Vec3 a = Scene::world_position(item, f.time - dt / 2.0);
        const Vec3 b = Scene::world_position(item, f.time + dt / 2.0);
        o.keyed_speed = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                  (b.z - a.z) * (b.z - a.z)) /
                        dt;
    }
    return o;
}

} // namespace

ItemOffsets item_offsets(const Scene &, const Item &item, double fps) {
    return offsets_of(item, item.final_motion, fps);
}

ItemOffsets KeyedMotion::offsets(std::size_t index, const FinalMotion &final, double fps) const {
    return offsets_of(copies_[index], final, fps);
}

void add_item_offsets(OffsetPlot &plot, int index, const Scene &scene, const Item &item,
                      double frame) {
    const ItemOffsets o = item_offsets(scene, item, plot.fps());
    plot.add(index, frame, o.pos, o.rot_deg, o.keyed_speed);
}

#ifdef TAVENCAM_NO_PICTURES

bool offset_plot_available() {
    return false;
}

bool OffsetPlot::png_in_bands() const {
    return false;
}

bool OffsetPlot::write_png(std::FILE *, std::string &error, Drawing) const {
    error = "this build cannot draw the offset plot (it has no cairo)";
    return false;
}

bool OffsetPlot::write_svg(std::FILE *, std::string &error, Drawing) const {
    error = "this build cannot draw the offset plot (it has no cairo)";
    return false;
}

OffsetPlot::StartedSvg::~StartedSvg() = default;

bool OffsetPlot::StartedSvg::write(std::string &error, Drawing) {
    error = "this build cannot draw the offset plot (it has no cairo)";
    return false;
}

std::unique_ptr<OffsetPlot::StartedSvg> OffsetPlot::start_svg(std::FILE *,
                                                              std::string &error) const {
    error = "this build cannot draw the offset plot (it has no cairo)";
    return nullptr;
}

#else

bool offset_plot_available() {
    return true;
}

// ---- Drawing: text sizes (pixels) and colours (red, green, blue, 0 to 1) ----

namespace {

constexpr double kTitleSize = 15.0; // text sizes in pixels
constexpr double kNameSize = 13.0;
constexpr double kLabelSize = 11.0;
constexpr int kSpeedValue = 6; // index of the keyed speed among a column's values

struct Colour {
    double r, g, b;
};
constexpr Colour kBackground{1.0, 1.0, 1.0};
constexpr Colour kPanelBackground{0.98, 0.983, 0.988};
constexpr Colour kGrid{0.89, 0.90, 0.92};
constexpr Colour kZeroLine{0.70, 0.72, 0.76};
constexpr Colour kFrameLine{0.60, 0.63, 0.67};
constexpr Colour kText{0.13, 0.14, 0.16};
constexpr Colour kFaintText{0.45, 0.47, 0.52};
constexpr Colour kSpeed{0.35, 0.40, 0.50};
constexpr double kSpeedFill = 0.07; // opacity of the area under the keyed speed
constexpr double kSpeedLine = 0.35; // opacity of its outline
// X, Y, Z, then heading, pitch, bank.
constexpr Colour kChannelColour[6] = {{0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {0.12, 0.47, 0.71},
                                      {0.89, 0.47, 0.05}, {0.58, 0.40, 0.74}, {0.09, 0.65, 0.70}};
constexpr const char *kChannelName[6] = {"X offset",       "Y offset",     "Z offset",
                                         "heading offset", "pitch offset", "bank offset"};

// A tick value written with as many decimals as its step needs.
std::string tick_text(double value, double step) {
    if (std::abs(value) < step * 1e-6) value = 0.0; // no "-0"
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 12), value);
    return buf;
}

// Ticks after the first at `from` with spacing `step` up to `to`: a few dozen at most
// whatever the numbers, and -1 (not even the first) when they make no sense.
int tick_count(double from, double to, double step) {
    const double n = std::floor((to - from) / step);
    return n >= 0.0 && n <= 50.0 ? static_cast<int>(n) : (std::isfinite(from) ? 0 : -1);
}

void set_colour(cairo_t *cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double text_width(cairo_t *cr, const std::string &s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

// Text with its baseline at `y`, its left end at `x` (align 0), its middle (0.5) or its
// right end (1).
void text(cairo_t *cr, double x, double y, const std::string &s, double align = 0.0) {
    cairo_move_to(cr, x - align * text_width(cr, s), y);
    cairo_show_text(cr, s.c_str());
}

// Text reading upwards, centred on (x, y), its baseline at x.
void text_up(cairo_t *cr, double x, double y, const std::string &s) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -std::numbers::pi / 2.0);
    text(cr, 0.0, 0.0, s, 0.5);
    cairo_restore(cr);
}

struct Scale {
    double lo, hi;      // the axis' ends, in its unit
    double top, bottom; // pixel rows they are drawn at
    double y(double v) const { return top + (hi - v) / (hi - lo) * (bottom - top); }
};

// A band over the panel's columns: per column the rows of its largest and smallest
// value (top <= bottom), or NaN where no sample fell.
struct Band {
    std::vector<double> top, bottom;
    int first = -1, last = -1; // first and last column with a sample
};

// The band as a path. As `bars`: a one-pixel bar per column from the first to the last
// sample, reaching halfway to its neighbours so that steep stretches stay joined, at
// least `thickness` tall, with empty columns between samples taken from a straight line;
// cairo fills such bars quickly however the values jump from column to column. Else the
// outline through the tops and back through the bottoms, to be filled and stroked; as a
// `line` (to be stroked only) the tops alone, which stroke to the same shape as going there
// and back when the bottoms are the tops.
void band_path(cairo_t *cr, const Band &band, double left, double thickness, bool bars,
               bool line = false) {
    if (band.first < 0) return;
    if (!bars) {
        for (int c = band.first; c <= band.last; ++c)
            if (!std::isnan(band.top[c])) {
                if (c == band.first)
                    cairo_move_to(cr, left + c + 0.5, band.top[c]);
                else
                    cairo_line_to(cr, left + c + 0.5, band.top[c]);
            }
        if (line) return;
        for (int c = band.last; c >= band.first; --c)
            if (!std::isnan(band.bottom[c])) cairo_line_to(cr, left + c + 0.5, band.bottom[c]);
        cairo_close_path(cr);
        return;
    }
    const int n = band.last - band.first + 1;
    std::vector<double> top(static_cast<std::size_t>(n)), bottom(static_cast<std::size_t>(n));
    for (int c = band.first, prev = band.first; c <= band.last; ++c) {
        const std::size_t k = static_cast<std::size_t>(c - band.first);
        if (!std::isnan(band.top[c])) {
            top[k] = band.top[c];
            bottom[k] = band.bottom[c];
            prev = c;
            continue;
        }
        int next = c + 1;
        while (std::isnan(band.top[next])) ++next;
        const double t = double(c - prev) / (next - prev);
        top[k] = band.top[prev] + t * (band.top[next] - band.top[prev]);
        bottom[k] = band.bottom[prev] + t * (band.bottom[next] - band.bottom[prev]);
    }
    for (int k = 0; k < n; ++k) {
        double lo = top[k], hi = bottom[k];
        for (int j : {k - 1, k + 1})
            if (j >= 0 && j < n) {
                lo = std::min(lo, (top[k] + top[j]) / 2.0);
                hi = std::max(hi, (bottom[k] + bottom[j]) / 2.0);
            }
        if (hi - lo < thickness) {
            const double mid = (lo + hi) / 2.0;
            lo = mid - thickness / 2.0;
            hi = mid + thickness / 2.0;
        }
        cairo_rectangle(cr, left + band.first + k, lo, 1.0, hi - lo);
    }
}

} // namespace

// A drawing whose curves stay well within their panel's height leaves their clip out:
// cairo writes a clipped band's fill and its outline as two SVG paths of the same points,
// an unclipped one as one, and printing the points is most of the drawing's time. The
// outlines of the end columns then reach a fraction of a pixel past the panel's sides,
// where there is only the background, which is painted over them again.
bool OffsetPlot::curves_inside(int item, Panel panel) const {
    const Column *col = &columns_[static_cast<std::size_t>(item) * kPlotColumns];
    const double top = panel_top(item, panel), bottom = top + kPanelHeight;
    const Axis axis = axis_of(item, panel * kChannels, kChannels, false);
    const Axis speed_axis = axis_of(item, kSpeedValue, 1, true);
    const Scale values{axis.lo, axis.hi, top + kPanelPad, bottom - kPanelPad};
    const Scale speeds{speed_axis.lo, speed_axis.hi, top + kPanelPad, bottom - kPanelPad};
    bool inside = true;
    for (int c = 0; c < kPlotColumns && inside; ++c) {
        if (col[c].count == 0) continue;
        const double ys[] = {speeds.y(col[c].hi[kSpeedValue]), speeds.y(0.0)};
        for (double y : ys) inside = inside && y >= top + 1.0 && y <= bottom - 1.0;
        for (int ch = 0; ch < kChannels; ++ch) {
            const int i = panel * kChannels + ch;
            for (double y : {values.y(col[c].lo[i]), values.y(col[c].hi[i])})
                inside = inside && y >= top + 1.0 && y <= bottom - 1.0;
        }
    }
    return inside;
}

namespace {

constexpr std::string_view kMarkColour = "fill:rgb(12.34%,56.78%,90.12%);fill-opacity:0.3456;";

// What marks a group of curves in a part of a drawing: a pixel of a colour the plot has
// nowhere else, which cairo writes as an SVG path of one line.
void draw_marker(cairo_t *cr) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.1234, 0.5678, 0.9012, 0.3456); // as cairo writes it:
    cairo_rectangle(cr, 0.0, 0.0, 1.0, 1.0);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

int OffsetPlot::item_reach(int item) {
    return kHeaderHeight + item * kItemHeight - kItemGap / 2;
}

void OffsetPlot::draw_header(cairo_t *cr) const {
    // Title and legend.
    set_colour(cr, kText);
    cairo_set_font_size(cr, kTitleSize);
    char title[160];
    std::snprintf(title, sizeof title, "Hand-held offsets from the keyed motion, frames %g to %g",
                  first_frame_, last_frame_);
    text(cr, kPlotLeft, 24.0, title);
    cairo_set_font_size(cr, kLabelSize);
    double x = kPlotLeft;
    const double legend_y = 50.0;
    for (int i = 0; i < 6; ++i) {
        set_colour(cr, kChannelColour[i]);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, x, legend_y - 4.0);
        cairo_line_to(cr, x + 18.0, legend_y - 4.0);
        cairo_stroke(cr);
        set_colour(cr, kText);
        text(cr, x + 23.0, legend_y, kChannelName[i]);
        x += 23.0 + text_width(cr, kChannelName[i]) + 16.0;
    }
    set_colour(cr, kSpeed, kSpeedFill * 2.0);
    cairo_rectangle(cr, x, legend_y - 9.0, 18.0, 10.0);
    cairo_fill(cr);
    set_colour(cr, kText);
    text(cr, x + 23.0, legend_y, "keyed speed (units/s)");

    if (names_.empty()) {
        set_colour(cr, kFaintText);
        cairo_set_font_size(cr, kNameSize);
        text(cr, kPlotLeft, kHeaderHeight + 20.0, "No modified items.");
    }
}

void OffsetPlot::draw(cairo_t *cr, bool raster, int from_row, int to_row,
                      const SvgPart *part) const {
    // The parts of a drawing after the first draw their own groups of curves alone:
    // everything else is clipped away, which cairo leaves out of the drawing.
    if (part != nullptr && part->index > 0) {
        cairo_rectangle(cr, 0.0, 0.0, 0.0, 0.0);
        cairo_clip(cr);
    }
    set_colour(cr, kBackground);
    cairo_paint(cr);
    // The title and legend stay above the first item's reach; the line saying there is
    // no item is the whole picture below them.
    if (from_row < item_reach(0) || names_.empty()) draw_header(cr);
    if (names_.empty()) return;
    const double plot_right = kPlotLeft + kPlotColumns;

    // Frame ticks: about ten across, on whole frames.
    const double frame_step = std::max(1.0, nice_step((last_frame_ - first_frame_) / 10.0));
    const double first_tick = std::ceil(first_frame_ / frame_step) * frame_step;
    const int frame_ticks = tick_count(first_tick, last_frame_ + 1e-9, frame_step);
    int groups = 0; // panels whose curves were drawn or marked

    // Each item's drawing stays within its reach: the rows from halfway through the gap
    // above it to halfway through the gap below it.
    for (std::size_t item = 0; item < names_.size(); ++item) {
        const int it = static_cast<int>(item);
        if (item_reach(it + 1) <= from_row || item_reach(it) >= to_row) continue;
        const Column *col = &columns_[item * kPlotColumns];
        set_colour(cr, kText);
        cairo_set_font_size(cr, kNameSize);
        text(cr, kPlotLeft, panel_top(it, position) - 8.0, names_[item]);

        // The band of value `v` over the columns: from its largest value down to its
        // smallest, to the same (a line), or to zero.
        enum class Reach { smallest, largest, zero };
        const auto band_of = [col](int v, const Scale &scale, Reach reach) {
            Band b;
            b.top.assign(kPlotColumns, std::nan(""));
            b.bottom.assign(kPlotColumns, std::nan(""));
            for (int c = 0; c < kPlotColumns; ++c) {
                if (col[c].count == 0) continue;
                b.top[c] = scale.y(col[c].hi[v]);
                b.bottom[c] = reach == Reach::smallest  ? scale.y(col[c].lo[v])
                              : reach == Reach::largest ? b.top[c]
                                                        : scale.y(0.0);
                if (b.first < 0) b.first = c;
                b.last = c;
            }
            return b;
        };
        // Pictures of more than two frames to a column on average draw bars, without
        // smoothing, which keeps them fast; with fewer frames, or for a drawing, the
        // curves are smooth outlines.
        long samples = 0;
        for (int c = 0; c < kPlotColumns; ++c) samples += col[c].count;
        const bool bars = raster && samples > 2L * kPlotColumns;
        const Axis speed_axis = axis_of(it, kSpeedValue, 1, true);
        for (Panel panel : {position, rotation}) {
            const double top = panel_top(it, panel), bottom = top + kPanelHeight;
            const Axis axis = axis_of(it, panel * kChannels, kChannels, false);
            const Scale values{axis.lo, axis.hi, top + kPanelPad, bottom - kPanelPad};
            const Scale speeds{speed_axis.lo, speed_axis.hi, top + kPanelPad, bottom - kPanelPad};

            set_colour(cr, kPanelBackground);
            cairo_rectangle(cr, kPlotLeft, top, kPlotColumns, kPanelHeight);
            cairo_fill(cr);

            // Grid: a line per value tick (labelled at the left) and per frame tick.
            cairo_set_line_width(cr, 1.0);
            cairo_set_font_size(cr, kLabelSize);
            const int value_ticks = tick_count(axis.lo, axis.hi + axis.step * 1e-6, axis.step);
            for (int t = 0; t <= value_ticks; ++t) {
                const double v = axis.lo + t * axis.step;
                const double y = std::round(values.y(v)) + 0.5;
                set_colour(cr, std::abs(v) < axis.step * 1e-6 ? kZeroLine : kGrid);
                cairo_move_to(cr, kPlotLeft, y);
                cairo_line_to(cr, plot_right, y);
                cairo_stroke(cr);
                set_colour(cr, kText);
                text(cr, kPlotLeft - 6.0, y + 4.0, tick_text(v, axis.step), 1.0);
            }
            set_colour(cr, kGrid);
            for (int t = 0; t <= frame_ticks; ++t) {
                const double f = first_tick + t * frame_step;
                const double fx = std::floor(frame_to_x(f)) + 0.5;
                cairo_move_to(cr, fx, top);
                cairo_line_to(cr, fx, bottom);
                cairo_stroke(cr);
            }
            // The keyed speed's axis at the right, faint like the speed itself.
            set_colour(cr, kFaintText);
            const int speed_ticks =
                tick_count(speed_axis.lo, speed_axis.hi + speed_axis.step * 1e-6, speed_axis.step);
            for (int t = 0; t <= speed_ticks; ++t) {
                const double v = speed_axis.lo + t * speed_axis.step;
                text(cr, plot_right + 6.0, std::round(speeds.y(v)) + 4.5,
                     tick_text(v, speed_axis.step));
            }
            text_up(cr, kWidth - 10.0, (top + bottom) / 2.0, "units/s");
            set_colour(cr, kText);
            text_up(cr, 16.0, (top + bottom) / 2.0,
                    panel == position ? "position (units)" : "rotation (degrees)");

            // The curves are clipped to the panel, except in a drawing whose curves stay
            // inside it (curves_inside).
            const bool unclipped = !raster && curves_inside(it, panel);
            // In a part of a drawing (SvgPart) the curves of a panel are a group that one
            // part draws; part 0 marks where the others' go.
            const int group = groups++;
            const bool own =
                part == nullptr || (*part->owners)[static_cast<std::size_t>(group)] == part->index;
            if (!own && part->index == 0) draw_marker(cr);
            cairo_save(cr);
            if (own && part != nullptr && part->index > 0) {
                // The other parts draw nothing else (see draw_svg_in_parts).
                cairo_reset_clip(cr);
                draw_marker(cr);
            }
            if (!unclipped) {
                cairo_rectangle(cr, kPlotLeft, top, kPlotColumns, kPanelHeight);
                cairo_clip(cr);
            }
            if (bars) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            // The keyed speed under the offsets: the area below its largest value in
            // each column, and its outline.
            const Band speed = own ? band_of(kSpeedValue, speeds, Reach::largest) : Band{};
            if (speed.first >= 0) {
                const Band area = band_of(kSpeedValue, speeds, Reach::zero);
                band_path(cr, area, kPlotLeft, 0.0, bars);
                set_colour(cr, kSpeed, kSpeedFill);
                cairo_fill(cr);
                band_path(cr, speed, kPlotLeft, 1.0, bars, !raster);
                set_colour(cr, kSpeed, kSpeedLine);
                cairo_set_line_width(cr, 1.0);
                if (bars)
                    cairo_fill(cr);
                else
                    cairo_stroke(cr);
            }
            // The offsets: each channel as the band between its columns' smallest and
            // largest values, a line where they meet. The band holds every line between
            // neighbouring samples however many frames fall into a column.
            cairo_set_line_width(cr, 1.5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            for (int ch = 0; ch < kChannels && own; ++ch) {
                const int i = panel * kChannels + ch;
                band_path(cr, band_of(i, values, Reach::smallest), kPlotLeft, 1.5, bars);
                set_colour(cr, kChannelColour[i]);
                if (bars) {
                    cairo_fill(cr);
                } else {
                    cairo_fill_preserve(cr);
                    cairo_stroke(cr);
                }
            }
            cairo_restore(cr);
            if (unclipped) {
                set_colour(cr, kBackground);
                cairo_rectangle(cr, kPlotLeft - 1.0, top, 1.0, kPanelHeight);
                cairo_rectangle(cr, plot_right, top, 1.0, kPanelHeight);
                cairo_fill(cr);
            }

            set_colour(cr, kFrameLine);
            cairo_set_line_width(cr, 1.0);
            cairo_rectangle(cr, kPlotLeft + 0.5, top + 0.5, kPlotColumns - 1.0, kPanelHeight - 1.0);
            cairo_stroke(cr);
        }

        // Frame numbers under the rotation panel.
        const double below = panel_top(it, rotation) + kPanelHeight;
        set_colour(cr, kText);
        cairo_set_font_size(cr, kLabelSize);
        for (int t = 0; t <= frame_ticks; ++t) {
            const double f = first_tick + t * frame_step;
            text(cr, std::floor(frame_to_x(f)) + 0.5, below + 14.0, tick_text(f, frame_step), 0.5);
        }
        char axis_title[64];
        std::snprintf(axis_title, sizeof axis_title, "frame (%g fps)", fps_);
        set_colour(cr, kFaintText);
        text(cr, kPlotLeft + kPlotColumns / 2.0, below + 30.0, axis_title, 0.5);
    }
}

// ---- Writing PNG and SVG ----

namespace {

cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE *>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

// Draws with the picture font set, then checks what cairo and the stream report.
template <class Draw>
bool draw_with_font(cairo_surface_t *surface, const char *what, Draw draw, std::string &error) {
    cairo_font_face_t *face = picture_font_face(error);
    if (face == nullptr) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t *cr = cairo_create(surface);
    cairo_set_font_face(cr, face);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the offset plot as ") + what + " (" +
                cairo_status_to_string(status) + ")";
        cairo_surface_destroy(surface);
        return false;
    }
    return true;
}

// Threads that draw a PNG's bands beside the one that encodes it: two keep the encoder
// busy (it draws too when it is ahead of them).
int png_helper_threads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 2);
}

bool finish_stream(std::FILE *out, cairo_status_t status, const char *what, std::string &error) {
    if (status == CAIRO_STATUS_SUCCESS && std::fflush(out) == 0 && !std::ferror(out)) return true;
    error = std::string("cannot write the offset plot as ") + what + " (" +
            (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "write error") + ")";
    return false;
}

} // namespace

// What an item draws stays within its reach when each of its axes spans a finite range:
// every value, tick and label then has its place in the item's panels.
bool OffsetPlot::png_in_bands() const {
    for (std::size_t item = 0; item < names_.size(); ++item) {
        const int it = static_cast<int>(item);
        for (const Axis &a :
             {axis_of(it, 0, kChannels, false), axis_of(it, kChannels, kChannels, false),
              axis_of(it, kSpeedValue, 1, true)})
            if (!std::isfinite(a.hi - a.lo) || !std::isfinite(a.step)) return false;
    }
    return true;
}

bool OffsetPlot::write_png(std::FILE *out, std::string &error, Drawing drawing) const {
    if (drawing == Drawing::whole || !png_in_bands()) {
        cairo_surface_t *surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, width(), height());
        if (!draw_with_font(
                surface, "PNG", [this](cairo_t *cr) { draw(cr, true); }, error))
            return false;
        const cairo_status_t status = write_png_stream(surface, write_to_file, out);
        cairo_surface_destroy(surface);
        return finish_stream(out, status, "PNG", error);
    }
    return write_png_in_bands(out, error);
}

// The picture in bands of rows, one item's reach each (the first with the title above
// it), drawn into one block of pixels by a few threads and this one while this one
// encodes the rows in order as their bands are done. A band is drawn with what can reach
// it, on a surface over the picture's rows down to the band's end, clipped to the band:
// each pixel is computed from what covers it, so it comes out as in the whole picture.
// Nothing is moved: cairo strokes a curve moved by whole pixels a little differently.
bool OffsetPlot::write_png_in_bands(std::FILE *out, std::string &error) const {
    const int w = width(), h = height();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    std::vector<int> starts{0}; // first row of each band, then the picture's end
    for (std::size_t item = 1; item < names_.size(); ++item)
        starts.push_back(item_reach(static_cast<int>(item)));
    starts.push_back(h);
    const int bands = static_cast<int>(starts.size()) - 1;
    const std::unique_ptr<unsigned char[]> pixels(
        new unsigned char[static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)]);

    std::mutex mutex;
    std::condition_variable drawn;
    std::vector<char> done(static_cast<std::size_t>(bands), 0); // under the mutex
    std::string first_error;                                    // under the mutex
    std::atomic<int> next{0};                                   // the first band not taken

    // Draws band `band` with the calling thread's face of the picture font (made at its
    // first band), then turns its rows into what the encoder takes: red, green, blue.
    const auto draw_band = [&](int band, cairo_font_face_t *&face) {
        const int from = starts[static_cast<std::size_t>(band)];
        const int to = starts[static_cast<std::size_t>(band) + 1];
        std::string face_error;
        if (face == nullptr) face = picture_font_face(face_error);
        cairo_status_t status = CAIRO_STATUS_SUCCESS;
        if (face != nullptr) {
            cairo_surface_t *surface = cairo_image_surface_create_for_data(
                pixels.get(), CAIRO_FORMAT_RGB24, w, to, stride);
            cairo_t *cr = cairo_create(surface);
            cairo_set_font_face(cr, face);
            cairo_rectangle(cr, 0.0, from, w, to - from);
            cairo_clip(cr);
            draw(cr, true, from, to);
            status = cairo_status(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
            cairo_surface_destroy(surface);
            for (int y = from; y < to; ++y) {
                unsigned char *row = pixels.get() + static_cast<std::ptrdiff_t>(y) * stride;
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p; // 0x00RRGGBB
                    std::memcpy(&p, row + 4 * x, 4);
                    row[3 * x] = static_cast<unsigned char>(p >> 16);
                    row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
                    row[3 * x + 2] = static_cast<unsigned char>(p);
                }
            }
        } else { // nothing is drawn: the encoder's rows are given up, but not unset
            std::memset(pixels.get() + static_cast<std::ptrdiff_t>(from) * stride, 0,
                        static_cast<std::size_t>(to - from) * static_cast<std::size_t>(stride));
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (first_error.empty() && face == nullptr) first_error = face_error;
            if (first_error.empty() && status != CAIRO_STATUS_SUCCESS)
                first_error = std::string("cannot draw the offset plot as PNG (") +
                              cairo_status_to_string(status) + ")";
            done[static_cast<std::size_t>(band)] = 1;
        }
        drawn.notify_all();
    };
    // The helpers take the bands in order until none is left.
    const auto help = [&] {
        cairo_font_face_t *face = nullptr;
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1))
            draw_band(band, face);
        if (face != nullptr) cairo_font_face_destroy(face);
    };
    std::vector<std::thread> helpers;
    for (int i = 0; i < std::min(bands - 1, png_helper_threads()); ++i) helpers.emplace_back(help);

    // This thread encodes, and draws the bands up to the one it needs that no helper took.
    cairo_font_face_t *face = nullptr;
    const auto wait_for = [&](int band) {
        for (int taken = next.load(); taken <= band; taken = next.load())
            if (next.compare_exchange_weak(taken, taken + 1)) draw_band(taken, face);
        std::unique_lock<std::mutex> lock(mutex);
        drawn.wait(lock, [&] { return done[static_cast<std::size_t>(band)] != 0; });
    };
    int band = 0;
    const cairo_status_t status = write_png_rows(
        w, h,
        [&](int y) {
            if (y == starts[static_cast<std::size_t>(band) + 1]) ++band;
            if (y == starts[static_cast<std::size_t>(band)]) wait_for(band);
            return static_cast<const unsigned char *>(pixels.get() +
                                                      static_cast<std::ptrdiff_t>(y) * stride);
        },
        write_to_file, out);
    if (face != nullptr) cairo_font_face_destroy(face);
    next.store(bands); // an encoder that stopped early leaves the bands after it undrawn
    for (std::thread &t : helpers) t.join();
    if (!first_error.empty()) {
        error = first_error;
        return false;
    }
    return finish_stream(out, status, "PNG", error);
}

bool OffsetPlot::write_svg(std::FILE *out, std::string &error, Drawing drawing) const {
    std::unique_ptr<StartedSvg> svg = start_svg(out, error);
    return svg != nullptr && svg->write(error, drawing);
}

namespace {

cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// An SVG drawing surface of `width` x `height` pixels writing into `document`.
cairo_surface_t *svg_surface(std::string &document, int width, int height) {
    cairo_surface_t *surface =
        cairo_svg_surface_create_for_stream(append_to_string, &document, width, height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    return surface;
}

// Completes an SVG drawn on `surface` and gives it up; false with a message when cairo
// reports a failure.
bool finish_svg(cairo_surface_t *surface, std::string &error) {
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status == CAIRO_STATUS_SUCCESS) return true;
    error =
        std::string("cannot write the offset plot as SVG (") + cairo_status_to_string(status) + ")";
    return false;
}

// An SVG that cairo wrote, split at its page's group: everything up to the line that
// opens the group, the lines of the drawing in it (without their line ends), and what
// closes it.
struct SvgLines {
    std::string_view head, tail;
    std::vector<std::string_view> lines;
};

bool split_svg(std::string_view document, SvgLines &out) {
    constexpr std::string_view kPage = "\n<g id=\"surface";
    constexpr std::string_view kEnd = "</g>\n</svg>\n";
    const std::size_t page = document.find(kPage);
    if (page == std::string_view::npos || !document.ends_with(kEnd)) return false;
    const std::size_t first = document.find('\n', page + 1) + 1;
    const std::size_t end = document.size() - kEnd.size();
    if (first == 0 || first > end) return false;
    out.head = document.substr(0, first);
    out.tail = document.substr(end);
    for (std::size_t at = first; at < end;) {
        const std::size_t line_end = document.find('\n', at);
        if (line_end >= end) return false;
        out.lines.push_back(document.substr(at, line_end - at));
        at = line_end + 1;
    }
    return true;
}

// The whole drawing from its parts (see draw_svg_in_parts): the first part's lines with
// each of its marks replaced by the group it marks, which the part `owners` names holds,
// each group after a mark of its own. False, with `whole` unspecified, when the parts
// are not made so.
bool join_svg_parts(const std::vector<std::string> &parts, const std::vector<int> &owners,
                    std::string &whole) {
    std::vector<SvgLines> split(parts.size());
    std::size_t size = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!split_svg(parts[k], split[k])) return false;
        if (k > 0 && split[k].lines.empty()) return false;
        size += parts[k].size();
    }
    const std::string_view mark = split[1].lines[0];
    if (mark.find(kMarkColour) == std::string_view::npos) return false;
    std::vector<std::size_t> next(parts.size(), 0); // each later part's next line
    whole.clear();
    whole.reserve(size);
    whole += split[0].head;
    std::size_t group = 0; // the group of the next mark, once past those of the first part
    for (std::string_view line : split[0].lines) {
        if (line != mark) {
            whole += line;
            whole += '\n';
            continue;
        }
        while (group < owners.size() && owners[group] == 0) ++group;
        if (group == owners.size()) return false;
        const auto k = static_cast<std::size_t>(owners[group++]);
        const std::vector<std::string_view> &lines = split[k].lines;
        if (next[k] >= lines.size() || lines[next[k]] != mark) return false;
        for (++next[k]; next[k] < lines.size() && lines[next[k]] != mark; ++next[k]) {
            whole += lines[next[k]];
            whole += '\n';
        }
    }
    for (std::size_t k = 1; k < parts.size(); ++k)
        if (next[k] != split[k].lines.size()) return false;
    whole += split[0].tail;
    return true;
}

// Which part draws each of `groups` groups of curves: the first part, which draws all
// the rest of the drawing too, half as many as each other part.
std::vector<int> svg_owners(int groups, int parts) {
    std::vector<int> owners;
    std::vector<int> taken(static_cast<std::size_t>(parts), 0);
    for (int g = 0; g < groups; ++g) {
        int best = 0;
        for (int k = 1; k < parts; ++k) // the least loaded, for its weight (2 for part 0)
            if ((taken[static_cast<std::size_t>(k)] + 1) <
                (taken[static_cast<std::size_t>(best)] + 1) * (best == 0 ? 2 : 1))
                best = k;
        ++taken[static_cast<std::size_t>(best)];
        owners.push_back(best);
    }
    return owners;
}

// Threads that draw an SVG's parts, this one among them.
int svg_threads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 4);
}

} // namespace

// The drawing's curves are nearly all of an SVG's bytes, and cairo takes its time
// printing their points. Drawn in parts side by side, each part an SVG of its own: part
// 0 draws everything but the groups of curves (a panel's each) of the other parts, and
// marks where each of them goes; each other part draws its groups alone, each after a
// mark. cairo writes each drawing operation as lines of its own, whatever was drawn
// before it (it numbers only surfaces, glyphs, clips and the like, and part 0 has all of
// those), so the parts' lines joined in order are the whole drawing's. That holds for
// the cairo this was made with and for curves without a clip; else the drawing is
// drawn whole.
int OffsetPlot::svg_parts() const {
    const int version = cairo_version();
    if (version < CAIRO_VERSION_ENCODE(1, 16, 0) || version >= CAIRO_VERSION_ENCODE(1, 17, 0))
        return 1;
    for (std::size_t item = 0; item < names_.size(); ++item)
        for (Panel panel : {position, rotation})
            if (!curves_inside(static_cast<int>(item), panel)) return 1;
    return std::min(svg_threads(), 2 * static_cast<int>(names_.size()));
}

bool OffsetPlot::draw_svg_in_parts(cairo_surface_t *surface, std::string &document, int &parts,
                                   bool join, std::string &error) const {
    std::vector<std::string> documents(static_cast<std::size_t>(parts));
    std::vector<std::string> errors(static_cast<std::size_t>(parts));
    std::vector<char> done(static_cast<std::size_t>(parts), 0);
    const std::vector<int> owners = svg_owners(2 * static_cast<int>(names_.size()), parts);
    const auto draw_part = [&](int k, cairo_surface_t *on) {
        const SvgPart part{k, &owners};
        done[static_cast<std::size_t>(k)] =
            draw_with_font(
                on, "SVG", [&](cairo_t *cr) { draw(cr, false, 0, kMostRows, &part); },
                errors[static_cast<std::size_t>(k)]) &&
            finish_svg(on, errors[static_cast<std::size_t>(k)]);
    };
    {
        std::vector<std::thread> threads;
        for (int k = 1; k < parts; ++k)
            threads.emplace_back([&, k] {
                draw_part(k,
                          svg_surface(documents[static_cast<std::size_t>(k)], width(), height()));
            });
        draw_part(0, surface);
        for (std::thread &t : threads) t.join();
    }
    for (int k = 0; k < parts; ++k)
        if (!done[static_cast<std::size_t>(k)]) {
            error = errors[static_cast<std::size_t>(k)];
            return false;
        }
    documents[0] = std::move(document);
    if (join && join_svg_parts(documents, owners, document)) return true;

    // Parts this cairo wrote otherwise: the drawing whole, on a surface of its own, with
    // the number of the first part's surface.
    parts = 1;
    std::string whole;
    cairo_surface_t *again = svg_surface(whole, width(), height());
    if (!draw_with_font(
            again, "SVG", [this](cairo_t *cr) { draw(cr, false); }, error) ||
        !finish_svg(again, error))
        return false;
    SvgLines first, redrawn;
    if (!split_svg(documents[0], first) || !split_svg(whole, redrawn)) {
        error = "cannot write the offset plot as SVG (cairo wrote no page)";
        return false;
    }
    const std::string_view page_of_first = first.head.substr(first.head.rfind("\n<g id=") + 1);
    const std::string_view page_of_whole = redrawn.head.substr(redrawn.head.rfind("\n<g id=") + 1);
    document = std::string(redrawn.head.substr(0, redrawn.head.size() - page_of_whole.size()));
    document += page_of_first;
    document += whole.substr(redrawn.head.size());
    return true;
}

std::unique_ptr<OffsetPlot::StartedSvg> OffsetPlot::start_svg(std::FILE *out, std::string &) const {
    std::unique_ptr<StartedSvg> svg(new StartedSvg(*this, out));
    svg->surface_ = svg_surface(svg->document_, width(), height());
    return svg;
}

OffsetPlot::StartedSvg::~StartedSvg() {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool OffsetPlot::StartedSvg::write(std::string &error, Drawing drawing) {
    cairo_surface_t *surface = surface_;
    if (surface == nullptr) {
        error = "the SVG of the offset plot is written already";
        return false;
    }
    surface_ = nullptr; // given up by the drawing, whatever it comes to
    int parts = drawing == Drawing::whole ? 1 : plot_.svg_parts();
    parts_drawn_ = parts;
    if (parts > 1) {
        if (!plot_.draw_svg_in_parts(surface, document_, parts,
                                     drawing != Drawing::parts_not_joined, error))
            return false;
        parts_drawn_ = parts;
    } else if (!draw_with_font(
                   surface, "SVG", [this](cairo_t *cr) { plot_.draw(cr, false); }, error) ||
               !finish_svg(surface, error)) {
        return false;
    }
    const bool written =
        std::fwrite(document_.data(), 1, document_.size(), out_) == document_.size();
    return finish_stream(out_, written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR, "SVG",
                         error);
}

#endif

} // namespace tavencam::pictures
