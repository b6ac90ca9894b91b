// The baked scene output: baked.json, our scene file with the final motion as one key per
// frame and the modifiers removed (cli/baked_scene.h): its keys' text is made by readers of
// the bake's feed as the frames come, and the file is put together from it at the end.
#include "cli/bake_output.h"
#include "cli/baked_scene.h"

namespace tavencam::cli {

namespace {

class BakedSceneOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &) override {
        writer_ = std::make_unique<BakedSceneWriter>(c.host, c.range.first, c.range.last, c.feed);
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool finish(BakeContext &c, std::vector<FinishJob> &jobs, std::string &error) override {
        std::FILE *out = c.files.open(c.path_of(c.stem("baked") + ".json"), error);
        if (out == nullptr) return false;
        jobs.push_back([this, out](std::string &e) { return writer_->finish(out, e); });
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back({-1, "Wrote " + c.path_of(c.stem("baked") + ".json") +
                                 ": the scene with the final motion as keys, modifiers removed"});
    }

private:
    std::unique_ptr<BakedSceneWriter> writer_;
};

} // namespace

std::unique_ptr<BakeOutput> baked_scene_output() {
    return std::make_unique<BakedSceneOutput>();
}

} // namespace tavencam::cli
