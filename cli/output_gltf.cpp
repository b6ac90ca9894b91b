// The glTF outputs: shot.gltf + shot.bin, or shot.glb, every item of the scene as a node under its
// parent (exchange/gltf_writer.h). The samples go into the buffer on a reader of the bake's feed
// while the frames come; the JSON is written at the end.
#include "files/staged_platform.h"
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "exchange/gltf_writer.h"

#include <cstdio>
#include <filesystem>

namespace tavencam::cli {

namespace {

// The shot as shot.gltf with shot.bin, or as one shot.glb (`binary`): the buffer then
// goes to a scratch file while the frames come and into the .glb after the JSON.
class GltfOutput final : public BakeOutput {
public:
    explicit GltfOutput(bool binary) : binary_(binary) {}
    ~GltfOutput() override {
        shot_.reset(); // the feed's reader, which writes into the scratch file, is done
        if (scratch_ != nullptr) std::fclose(scratch_);
    }
    bool open(BakeContext &c, std::string &error) override {
        const std::string stem = c.stem("shot");
        gltf_path_ = c.path_of(stem + (binary_ ? ".glb" : ".gltf"));
        bin_path_ = c.path_of(stem + ".bin");
        std::vector<exchange::ShotItem> shot_items;
        const std::vector<int> parents = scene_parents(c);
        for (std::size_t i = 0; i < c.scene_items.size(); ++i) {
            const host::Item *item = c.scene_items[i];
            const int parent = parents[i];
            // A camera's lens as it is at the first frame: a glTF camera holds one.
            const host::Lens &lens = item->lens;
            const double yfov = lens.vertical_fov_at(c.host.frame_time(c.range.first));
            shot_items.push_back(exchange::ShotItem{
                item->name, parent, item->type == LWI_CAMERA, yfov * exchange::kDeg,
                !item->modifiers.empty(), lens.aspect_ratio, lens.near_plane, lens.far_plane});
        }
        std::FILE *bin = nullptr;
        if (binary_) {
            scratch_ = files::platform::scratch_stream();
            bin = scratch_;
            if (bin == nullptr) {
                error = gltf_path_ + ": cannot make a scratch file for its buffer";
                return false;
            }
        } else {
            bin = c.files.open(bin_path_, error);
            if (bin == nullptr) return false;
        }
        shot_ = std::make_unique<exchange::GltfShotWriter>(std::move(shot_items), c.fps,
                                                           c.frame_count, bin, stem + ".bin");
        // Per frame, every scene item's final pose as the feed holds it, and its keyed pose
        // from the reader's own copy of the keys.
        const std::vector<const host::Item *> items(c.scene_items.begin(), c.scene_items.end());
        c.feed.subscribe(FrameFeed::kLocal, [this, keyed = host::KeyCopies(items),
                                             poses = std::vector<exchange::Pose>(items.size())](
                                                const FeedBatch &b) mutable {
            for (std::size_t f = 0; f < b.frames; ++f) {
                for (std::size_t i = 0; i < poses.size(); ++i)
                    poses[i] = keyed_motion(keyed[i], b.time[f]);
                shot_->frame(static_cast<double>(b.frame[f]), b.local(f), poses.data());
            }
        });
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool finish(BakeContext &c, std::vector<FinishJob> &jobs, std::string &error) override {
        std::FILE *out = c.files.open(gltf_path_, error);
        if (out == nullptr) return false;
        if (binary_)
            jobs.push_back([this, out](std::string &e) { return shot_->finish_glb(out, e); });
        else
            jobs.push_back([this, out](std::string &e) { return shot_->finish(out, e); });
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        lines.push_back(
            {-1, "Wrote " + gltf_path_ + ": every item of the scene, " + c.frames_text()});
        if (!binary_)
            lines.push_back({-1, "Wrote " + bin_path_ + ": the samples of " +
                                     std::filesystem::path(gltf_path_).filename().string()});
    }

private:
    bool binary_;
    std::string gltf_path_, bin_path_;
    std::FILE *scratch_ = nullptr; ///< a .glb's buffer until it is copied in
    std::unique_ptr<exchange::GltfShotWriter> shot_;
};

} // namespace

std::unique_ptr<BakeOutput> gltf_output() {
    return std::make_unique<GltfOutput>(false);
}

std::unique_ptr<BakeOutput> glb_output() {
    return std::make_unique<GltfOutput>(true);
}

} // namespace tavencam::cli
