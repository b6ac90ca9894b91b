// The scene file output: scene.json, the scene as it stands after the frames with every
// modifier's blocks (exchange/scene_file.h), to be baked again or edited.
#include "cli/bake_output.h"
#include "exchange/scene_file.h"

namespace tavencam::cli {

namespace {

class SceneFileOutput final : public BakeOutput {
public:
    explicit SceneFileOutput(std::string what) : what_(std::move(what)) {}
    bool open(BakeContext &, std::string &) override { return true; }
    void frame(const BakeContext &, const BakeFrame &) override {}
    // The modifiers save their blocks now, once the other outputs are complete.
    bool reads_earlier_outputs() const override { return true; }
    bool finish(BakeContext &c, std::vector<FinishJob> &, std::string &error) override {
        std::FILE *out = c.files.open(c.path_of("scene.json"), error);
        if (out == nullptr) return false;
        const std::string text = exchange::scene_text(exchange::capture_scene(c.host));
        std::fwrite(text.data(), 1, text.size(), out);
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back({-1, "Wrote " + c.path_of("scene.json") + ": " + what_});
    }

private:
    std::string what_; ///< what the report says the file holds
};

} // namespace

std::unique_ptr<BakeOutput> scene_file_output(std::string what) {
    return std::make_unique<SceneFileOutput>(std::move(what));
}

} // namespace tavencam::cli
