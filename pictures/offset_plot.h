/// The offset plot: what the motion modifier did to each modified item over the frames,
/// drawn with cairo as a PNG or SVG picture.
///
/// The bake feeds one `add` per item and frame with the final motion minus the keyed
/// motion: three position offsets in scene units and three rotation offsets (heading,
/// pitch, bank) in degrees, with the keyed speed in units per second. Each item gets two
/// panels, positions on one and rotations on the other, each with its own value axis;
/// the keyed speed is drawn faintly under both on a third axis at the right, so that a
/// walk and a run can be told apart. A legend above names the channels; frame numbers run
/// under each item's panels.
///
/// Memory stays the same whatever the number of frames: each pixel column of the plot
/// keeps the smallest and largest value of every channel that fell into it, and each
/// curve is drawn as the band between them (a line where a column holds one sample). The preview
/// page places its frame cursor with `frame_to_x`. Builds without cairo (Windows) keep the columns
/// but cannot write the picture: `offset_plot_available()` tells callers so before they try.
#ifndef TAVENCAM_PICTURES_OFFSET_PLOT_H
#define TAVENCAM_PICTURES_OFFSET_PLOT_H

#include "host/scene.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct _cairo;
struct _cairo_surface;

namespace tavencam::pictures {

/// True where this build can write offset plots (it has cairo).
bool offset_plot_available();

class OffsetPlot {
public:
    /// The two panels of an item.
    enum Panel { position = 0, rotation = 1 };
    /// Channels of a panel: the three position offsets, or heading, pitch and bank.
    static constexpr int kChannels = 3;

    /// A plot of the items `item_names` over frames `first_frame` to `last_frame` (the
    /// frames are numbers of the scene at `fps` frames per second).
    OffsetPlot(std::vector<std::string> item_names, double first_frame, double last_frame,
               double fps);

    /// Records item `item`'s offsets at `frame`: position in scene units, rotation
    /// (heading, pitch, bank) in degrees, and its keyed speed in units per second.
    /// Frames outside the plot's range, unknown items and values that are not finite
    /// are left out.
    void add(int item, double frame, const double pos_offset[3], const double rot_offset_deg[3],
             double keyed_speed);

    /// How the pictures are drawn: in parts on a few threads at once (the PNG in bands of
    /// rows, encoded as they are done; the SVG's curves panel by panel, joined in order),
    /// or whole on the calling thread. The bytes are the same. `parts_not_joined` draws
    /// the SVG in parts and then goes the way of parts that do not join, redrawing it
    /// whole under the first part's surface number: what a cairo that wrote its parts
    /// otherwise would take (for tests; the PNG takes it as `in_parts`).
    enum class Drawing { in_parts, whole, parts_not_joined };
    /// Writes the picture as PNG or SVG to `out` (left open). False with a message when
    /// the build has no cairo or the stream cannot be written.
    bool write_png(std::FILE *out, std::string &error, Drawing drawing = Drawing::in_parts) const;
    bool write_svg(std::FILE *out, std::string &error, Drawing drawing = Drawing::in_parts) const;
    /// True when write_png draws this plot in bands when asked for parts: a plot with
    /// values too large for its axes to scale is drawn whole.
    bool png_in_bands() const;

    /// write_svg in two halves. cairo numbers the surfaces of a process in the order they
    /// are made and the SVG holds its surface's number, so a caller that draws pictures on
    /// several threads at once makes the SVG's surface first, on one thread (`start_svg`),
    /// and draws and writes it on any (`StartedSvg::write`): the bytes are then the same
    /// whatever the other threads make meanwhile. Null with a message when the build has
    /// no cairo.
    class StartedSvg {
    public:
        ~StartedSvg(); ///< an SVG not written is given up
        StartedSvg(const StartedSvg &) = delete;
        StartedSvg &operator=(const StartedSvg &) = delete;
        /// Draws the plot and writes the SVG (once); false with a message as write_svg.
        bool write(std::string &error, Drawing drawing = Drawing::in_parts);
        /// Parts the SVG was drawn in: 1 when it was drawn whole (a drawing with a curve
        /// its panel clips is).
        int parts_drawn() const { return parts_drawn_; }

    private:
        friend class OffsetPlot;
        StartedSvg(const OffsetPlot &plot, std::FILE *out) : plot_(plot), out_(out) {}
        const OffsetPlot &plot_;
        std::FILE *out_;
        _cairo_surface *surface_ = nullptr; ///< null once written
        std::string document_;              ///< what cairo writes on `surface_`
        int parts_drawn_ = 0;
    };
    std::unique_ptr<StartedSvg> start_svg(std::FILE *out, std::string &error) const;

    /// Most items one plot holds: its picture stays within the 32767 pixels cairo draws.
    static int max_items();
    /// Size of the picture in pixels.
    int width() const;
    int height() const;
    /// Horizontal position in pixels (from the left edge) at which `frame` is drawn.
    double frame_to_x(double frame) const;
    /// Vertical position in pixels (from the top edge) at which `value` is drawn on
    /// item `item`'s panel `panel`, with the scale the recorded values give.
    double value_to_y(int item, Panel panel, double value) const;
    /// Frames per second the plot was made for.
    double fps() const { return fps_; }

private:
    /// One pixel column of one item: what fell into it, per value (six offsets, speed).
    struct Column {
        static constexpr int kValues = 2 * kChannels + 1;
        int count = 0;           ///< samples in the column
        double lo[kValues] = {}; ///< smallest value
        double hi[kValues] = {}; ///< largest value
    };
    // A value axis: its ends and the spacing of its labelled ticks, in its unit.
    struct Axis {
        double lo = -1.0;  ///< value at the bottom
        double hi = 1.0;   ///< value at the top
        double step = 0.5; ///< between ticks
    };

    int column_of(double frame) const;
    Axis axis_of(int item, int first_value, int values, bool from_zero) const;
    int panel_top(int item, Panel panel) const;
    // A part of a drawing drawn in parts side by side (draw_svg_in_parts).
    struct SvgPart {
        int index;                      ///< 0: everything but the other parts' curves
        const std::vector<int> *owners; ///< the part that draws each panel's curves
    };
    // Draws the picture; `raster` for pixels, else for a scalable drawing. Only what can
    // reach the rows `from_row` to `to_row` (excluded) is drawn, over a background that
    // covers everything; `part`, when given, is the part of a drawing drawn.
    void draw(_cairo *cr, bool raster, int from_row = 0, int to_row = kMostRows,
              const SvgPart *part = nullptr) const;
    // True when the curves of item `item`'s panel `panel` stay inside it by a pixel.
    bool curves_inside(int item, Panel panel) const;
    void draw_header(_cairo *cr) const; // title, legend, and the line saying there is no item
    bool write_png_in_bands(std::FILE *out, std::string &error) const;
    // Parts an SVG can be drawn in (1: only whole), and the drawing in `parts` parts, the
    // first on `surface` (which writes into `document`), joined into `document`; `parts`
    // becomes 1 when cairo wrote parts that do not join and the drawing was drawn whole.
    int svg_parts() const;
    bool draw_svg_in_parts(_cairo_surface *surface, std::string &document, int &parts, bool join,
                           std::string &error) const;
    // The first row of the rows item `item` can reach: halfway through the gap above it.
    static int item_reach(int item);
    static constexpr int kMostRows = 1 << 30;

    std::vector<std::string> names_;
    double first_frame_, last_frame_, fps_;
    std::vector<Column> columns_; // plot-width columns per item, item after item
};

/// What the plot records of one item at one frame.
struct ItemOffsets {
    double pos[3];      ///< final minus keyed position, scene units
    double rot_deg[3];  ///< final minus keyed heading, pitch, bank, degrees
    double keyed_speed; ///< speed of the keyed world position, units per second
};

/// The offsets of `item` of `scene`, just evaluated: its final motion minus its keyed
/// motion in its parent's space (the offset columns of the motion table, rotations in
/// degrees) and the speed of its keyed world position, taken over the frame around its
/// time at `fps` frames per second (0 when `fps` is not positive).
ItemOffsets item_offsets(const host::Scene &scene, const host::Item &item, double fps);

/// The keyed motion of some items of a scene, copied with their parents', for taking their
/// offsets on another thread while the scene goes on evaluating: a scene's key tracks
/// remember the value they gave last, so one thread at a time reads them. The copies'
/// keys are the items' keys, and the offsets are item_offsets' to the last bit.
class KeyedMotion {
public:
    /// Copies the keys of `items` and of their parents.
    explicit KeyedMotion(const std::vector<host::Item *> &items) : copies_(items) {}

    /// item_offsets of item `index` of those copied, at its final motion `final` (what the
    /// item's `final_motion` held after an evaluation).
    ItemOffsets offsets(std::size_t index, const host::FinalMotion &final, double fps) const;

private:
    host::KeyCopies copies_; ///< the items' keys and their parents'
};

/// Records `item` of `scene`, just evaluated at `frame`, as plot item `index`: its final
/// motion minus its keyed motion in its parent's space (the offset columns of the motion
/// table, rotations in degrees) and the speed of its keyed world position, taken over
/// the frame around `frame` at the plot's frame rate.
void add_item_offsets(OffsetPlot &plot, int index, const host::Scene &scene, const host::Item &item,
                      double frame);

} // namespace tavencam::pictures

#endif
