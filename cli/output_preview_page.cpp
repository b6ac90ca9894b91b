// The preview page output: preview.html, the page template that preview/ builds filled
// with the bake's shot.gltf, its buffer and the offset plot (exchange/preview_page.h),
// which the glTF and plot outputs before it wrote, and the baked items' settings block;
// it looks through the first baked camera, else the scene's first camera.
#include "cli/bake_output.h"
#include "cli/preview_plot.h"
#include "cli/preview_settings.h"
#include "exchange/preview_page.h"
#include "pictures/offset_plot.h"

#include <filesystem>

namespace tavencam::cli {

namespace {

/// Most frames a preview page plays: about 55 minutes at 30 frames per second.
constexpr long long kMostPreviewFrames = 100000;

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
    PreviewPageOutput(std::string page_template, std::string input)
        : page_template_(std::move(page_template)) {
        shot_.input = std::move(input);
    }
    bool open(BakeContext &c, std::string &error) override {
        // The page holds the whole shot: a longer one is refused before anything is baked,
        // so that neither the page nor the memory that makes it grows without end.
        if (c.frame_count > kMostPreviewFrames) {
            error = "a preview plays at most " + std::to_string(kMostPreviewFrames) +
                    " frames, and the shot has " + std::to_string(c.frame_count) +
                    "; preview a part of it with --frames A-B";
            return false;
        }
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
        if (!c.files.read_back(c.path_of(c.stem("shot") + ".gltf"), filled.gltf, error) ||
            !c.files.read_back(c.path_of(c.stem("shot") + ".bin"), bin, error))
            return false;
        filled.buffers.emplace(c.stem("shot") + ".bin", std::move(bin));
        // The page shows the plot when the bake drew one (a build without cairo, and more
        // items than one plot shows, leave it out with a note).
        if (pictures::offset_plot_available() &&
            c.items.size() <= static_cast<std::size_t>(pictures::OffsetPlot::max_items())) {
            std::string png;
            if (!c.files.read_back(c.path_of(c.stem("plot") + ".png"), png, error)) return false;
            const pictures::OffsetPlot plot(shot_.items, shot_.first_frame, shot_.last_frame,
                                            shot_.fps);
            filled.plot = preview_plot(plot, shot_.first_frame, shot_.last_frame, std::move(png));
        }
        // The settings and inputs of every baked item, which the page's engine tunes; read
        // after the frames, when the module has made its channels.
        nlohmann::json block;
        if (!preview_settings_block(c.host, c.items, shot_.first_frame, shot_.last_frame, block,
                                    error))
            return false;
        filled.settings_block = block.dump();
        // The page's command line names the input from the page's own folder, where it
        // is run.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path input = fs::absolute(fs::path(shot_.input), ec).lexically_normal();
        const fs::path folder = fs::absolute(fs::path(c.out_dir), ec).lexically_normal();
        const fs::path relative = input.lexically_relative(folder);
        filled.input = relative.empty() ? input.generic_string() : relative.generic_string();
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
    /// Everything but the glTF, its buffers, the plot's picture and the settings block.
    exchange::PreviewShot shot_;
};

} // namespace

std::unique_ptr<BakeOutput> preview_page_output(std::string page_template, std::string input) {
    return std::make_unique<PreviewPageOutput>(std::move(page_template), std::move(input));
}

} // namespace tavencam::cli
