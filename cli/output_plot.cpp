// The plot output: plot.png + plot.svg, the offsets of the items over the frames
// (pictures/offset_plot.h). The loop hands each item's final motion to a thread that
// takes the offsets from its own copy of the keyed motion and records them in the plot
// as the frames come; only the drawing is left for the end, the SVG and the PNG side by
// side, each on a thread of its own.
#include "cli/bake_output.h"
#include "cli/handoff.h"
#include "pictures/offset_plot.h"

namespace tavencam::cli {

namespace {

class PlotOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &) override {
        std::vector<std::string> names;
        for (host::Item *item : c.items) names.push_back(item->name);
        plot_ = std::make_unique<pictures::OffsetPlot>(names, c.range.first, c.range.last, c.fps);
        if (!c.items.empty()) {
            keyed_ = std::make_unique<pictures::KeyedMotion>(c.items);
            offsets_ = std::make_unique<Handoff<Record>>(
                kBatchFrames * c.items.size(),
                [this, fps = c.fps](const std::vector<Record> &batch) {
                    host::FinalMotion motion;
                    for (const Record &r : batch) {
                        motion.time = r.time;
                        motion.position = r.position;
                        motion.rotation = r.rotation;
                        const pictures::ItemOffsets o =
                            keyed_->offsets(static_cast<std::size_t>(r.item), motion, fps);
                        plot_->add(r.item, r.frame, o.pos, o.rot_deg, o.keyed_speed);
                    }
                });
        }
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const host::FinalMotion &m = c.items[i]->final_motion;
            offsets_->add(Record{static_cast<int>(i), f.frame, m.time, m.position, m.rotation});
        }
    }
    bool finish(BakeContext &c, std::vector<FinishJob> &jobs, std::string &error) override {
        if (offsets_ != nullptr) offsets_->finish();
        std::FILE *png = c.files.open(c.path_of(c.stem("plot") + ".png"), error);
        if (png == nullptr) return false;
        std::FILE *svg = c.files.open(c.path_of(c.stem("plot") + ".svg"), error);
        if (svg == nullptr) return false;
        // The SVG's surface is made here, before any job runs: cairo numbers the surfaces
        // of a process in the order they are made and the drawing writes that number, so
        // the PNG made meanwhile on another thread cannot change the SVG's bytes.
        svg_ = plot_->start_svg(svg, error);
        if (svg_ == nullptr) return false;
        jobs.push_back([this](std::string &e) { return svg_->write(e); });
        jobs.push_back([this, png](std::string &e) { return plot_->write_png(png, e); });
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back(
            {-1, "Wrote " + c.path_of(c.stem("plot") + ".png") + ": the offsets over time"});
        lines.push_back(
            {-1, "Wrote " + c.path_of(c.stem("plot") + ".svg") + ": the same plot as a drawing"});
    }

private:
    // What the offsets take of an item's final motion at a frame.
    struct Record {
        int item;    ///< plot item
        int frame;   ///< frame number
        double time; ///< seconds
        host::Vec3 position, rotation;
    };
    std::unique_ptr<pictures::OffsetPlot> plot_;
    std::unique_ptr<pictures::KeyedMotion> keyed_; ///< the items' keys, read by the thread
    std::unique_ptr<Handoff<Record>> offsets_;     ///< declared after the plot and keys it uses
    std::unique_ptr<pictures::OffsetPlot::StartedSvg> svg_; ///< made at the finish
};

} // namespace

std::unique_ptr<BakeOutput> plot_output() {
    return std::make_unique<PlotOutput>();
}

} // namespace tavencam::cli
