// The plot output: plot.png + plot.svg, the offsets of the items over the frames
// (pictures/offset_plot.h). A reader of the bake's feed takes each item's offsets from its
// final motion and its own copy of the keyed motion and records them in the plot as the
// frames come; only the drawing is left for the end, the SVG and the PNG side by side,
// each on a thread of its own.
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "pictures/offset_plot.h"

namespace tavencam::cli {

namespace {

class PlotOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &) override {
        std::vector<std::string> names;
        for (host::Item *item : c.items) names.push_back(item->name);
        plot_ = std::make_unique<pictures::OffsetPlot>(names, c.range.first, c.range.last, c.fps);
        if (c.items.empty()) return true;
        // The feed holds every scene item's local pose: for a baked item, its final motion
        // at the frame's time.
        const std::vector<std::size_t> scene_index = scene_places(c);
        c.feed.subscribe(FrameFeed::kLocal, [this, scene_index, fps = c.fps,
                                             keyed = pictures::KeyedMotion(c.items)](
                                                const FeedBatch &b) {
            host::FinalMotion motion;
            for (std::size_t f = 0; f < b.frames; ++f)
                for (std::size_t i = 0; i < scene_index.size(); ++i) {
                    const exchange::Pose &p = b.local(f)[scene_index[i]];
                    motion.time = b.time[f];
                    motion.position = host::Vec3{p.position[0], p.position[1], p.position[2]};
                    motion.rotation = host::Vec3{p.hpb[0], p.hpb[1], p.hpb[2]};
                    const pictures::ItemOffsets o = keyed.offsets(i, motion, fps);
                    plot_->add(static_cast<int>(i), b.frame[f], o.pos, o.rot_deg, o.keyed_speed);
                }
        });
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool finish(BakeContext &c, std::vector<FinishJob> &jobs, std::string &error) override {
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
    std::unique_ptr<pictures::OffsetPlot> plot_;
    std::unique_ptr<pictures::OffsetPlot::StartedSvg> svg_; ///< made at the finish
};

} // namespace

std::unique_ptr<BakeOutput> plot_output() {
    return std::make_unique<PlotOutput>();
}

} // namespace tavencam::cli
