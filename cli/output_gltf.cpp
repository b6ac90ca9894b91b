// The glTF output: shot.gltf + shot.bin, every item of the scene as a node under its parent
// (exchange/gltf_writer.h). The samples go into the buffer on a thread of their own while
// the frames come; the JSON is written at the end.
#include "cli/bake_output.h"
#include "cli/handoff.h"
#include "exchange/gltf_writer.h"

namespace tavencam::cli {

namespace {

class GltfOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &error) override {
        gltf_path_ = c.path_of("shot.gltf");
        bin_path_ = c.path_of("shot.bin");
        std::vector<exchange::ShotItem> shot_items;
        for (host::Item *item : c.scene_items) {
            int parent = -1;
            for (std::size_t j = 0; j < c.scene_items.size(); ++j)
                if (c.scene_items[j] == item->parent) parent = static_cast<int>(j);
            // The host has no lens: the writer gives cameras its default view.
            shot_items.push_back(exchange::ShotItem{item->name, parent, item->type == LWI_CAMERA,
                                                    0.0, !item->modifiers.empty()});
        }
        std::FILE *bin = c.files.open(bin_path_, error);
        if (bin == nullptr) return false;
        shot_ = std::make_unique<exchange::GltfShotWriter>(std::move(shot_items), c.fps,
                                                           c.frame_count, bin, "shot.bin");
        // Per frame, every scene item's final pose, then its keyed pose.
        const std::size_t count = c.scene_items.size();
        poses_ = std::make_unique<Handoff<exchange::Pose>>(
            kBatchFrames * 2 * count, [this, count, next = static_cast<double>(c.range.first)](
                                          const std::vector<exchange::Pose> &batch) mutable {
                for (std::size_t i = 0; i + 2 * count <= batch.size(); i += 2 * count)
                    shot_->frame(next++, &batch[i], &batch[i + count]);
            });
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        for (const host::Item *item : c.scene_items) poses_->add(local_motion(*item, f.time));
        for (const host::Item *item : c.scene_items) poses_->add(keyed_motion(*item, f.time));
    }
    bool finish(BakeContext &c, std::vector<FinishJob> &jobs, std::string &error) override {
        poses_->finish();
        std::FILE *gltf = c.files.open(gltf_path_, error);
        if (gltf == nullptr) return false;
        jobs.push_back([this, gltf](std::string &e) { return shot_->finish(gltf, e); });
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back(
            {-1, "Wrote " + gltf_path_ + ": every item of the scene, " + c.frames_text()});
        lines.push_back({-1, "Wrote " + bin_path_ + ": the samples of shot.gltf"});
    }

private:
    std::string gltf_path_, bin_path_;
    std::unique_ptr<exchange::GltfShotWriter> shot_;
    std::unique_ptr<Handoff<exchange::Pose>> poses_;
};

} // namespace

std::unique_ptr<BakeOutput> gltf_output() {
    return std::make_unique<GltfOutput>();
}

} // namespace tavencam::cli
