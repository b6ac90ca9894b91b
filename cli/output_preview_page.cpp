// The preview page output: preview.html, the page template that preview/ builds filled
// with the bake's shot.gltf, its buffer and the offset plot (exchange/preview_page.h),
// which the glTF and plot outputs before it wrote; it looks through the first baked
// camera, else the scene's first camera.
#include "cli/bake_output.h"
#include "cli/preview_plot.h"
#include "exchange/preview_page.h"
#include "pictures/offset_plot.h"

namespace tavencam::cli {

namespace {

// The camera the page looks through: the first baked item that is a camera, else the
// scene's first camera.
const host::Item *view_camera(const BakeContext &c) {
    for (const host::Item *item : c.items)
        if (item->type == LWI_CAMERA) return item;
    for (const host::Item *item : c.scene_items)
        if (item->type == LWI_CAMERA) return item;
    return nullptr;
}

class PreviewPageOutput final : public BakeOutput {
public:
    explicit PreviewPageOutput(std::string page_template)
        : page_template_(std::move(page_template)) {}
    bool open(BakeContext &c, std::string &error) override {
        const host::Item *camera = view_camera(c);
        if (camera == nullptr) {
            error = "the scene has no camera to look through";
            return false;
        }
        shot_.fps = c.fps;
        shot_.first_frame = c.range.first;
        shot_.last_frame = c.range.last;
        shot_.camera = camera->name;
        for (const host::Item *item : c.items) shot_.items.push_back(item->name);
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool reads_earlier_outputs() const override { return true; }
    bool finish(BakeContext &c, std::vector<FinishJob> &, std::string &error) override {
        exchange::PreviewShot filled = shot_;
        std::string bin;
        if (!c.files.read_back(c.path_of("shot.gltf"), filled.gltf, error) ||
            !c.files.read_back(c.path_of("shot.bin"), bin, error))
            return false;
        filled.buffers.emplace("shot.bin", std::move(bin));
        if (pictures::offset_plot_available()) {
            std::string png;
            if (!c.files.read_back(c.path_of("plot.png"), png, error)) return false;
            const pictures::OffsetPlot plot(shot_.items, shot_.first_frame, shot_.last_frame,
                                            shot_.fps);
            filled.plot = preview_plot(plot, shot_.first_frame, shot_.last_frame, std::move(png));
        }
        std::string page;
        const std::string page_path = c.path_of("preview.html");
        if (!exchange::fill_preview_page(page_template_, filled, page, error)) {
            error = page_path + ": " + error;
            return false;
        }
        return c.files.stage(page_path, page, error);
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back({-1, "Wrote " + c.path_of("preview.html") + ": \"" + shot_.camera +
                                 "\" keyed beside hand-held, to open in a browser"});
    }

private:
    std::string page_template_;
    exchange::PreviewShot shot_; ///< everything but the glTF, its buffers and the plot's picture
};

} // namespace

std::unique_ptr<BakeOutput> preview_page_output(std::string page_template) {
    return std::make_unique<PreviewPageOutput>(std::move(page_template));
}

} // namespace tavencam::cli
