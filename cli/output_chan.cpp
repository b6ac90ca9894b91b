// The .chan output: ITEM.chan per item, its world motion right-handed (exchange/chan_file.h),
// written by readers of the bake's feed, on up to two threads, items dealt out among them.
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "exchange/chan_file.h"

#include <algorithm>

namespace tavencam::cli {

namespace {

class ChanOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &error) override {
        std::set<std::string> taken;
        for (host::Item *item : c.items) {
            // ITEM.chan; with --name, STEM.chan, or STEM_ITEM.chan for several items.
            const std::string stem = c.name.empty()        ? safe_name(item->name)
                                     : c.items.size() == 1 ? c.name
                                                           : c.name + "_" + safe_name(item->name);
            const std::string path = c.path_of(unique_file(taken, stem, ".chan"));
            std::FILE *out = c.files.open(path, error);
            if (out == nullptr) return false;
            paths_.push_back(path);
            writers_.push_back(std::make_unique<exchange::ChanWriter>(out, c.chan_order));
        }
        // An item's world pose is made from the local poses of the item and its parents, as
        // world_motion makes it from the scene.
        const std::vector<int> parents = scene_parents(c);
        const std::vector<std::size_t> scene_index = scene_places(c);
        // The items are dealt out over a few of the feed's readers, each writing the files
        // of its own items, so that the text keeps up with the frame loop. A camera's
        // vertical field of view goes out per frame, keyed or not.
        const std::size_t threads = std::min(writers_.size(), kThreads);
        for (std::size_t t = 0; t < threads; ++t) {
            c.feed.subscribe(
                FrameFeed::kFov, [this, t, threads, parents, scene_index](const FeedBatch &b) {
                    for (std::size_t i = t; i < writers_.size(); i += threads) {
                        const std::size_t s = scene_index[i];
                        for (std::size_t f = 0; f < b.frames; ++f)
                            writers_[i]->write(static_cast<double>(b.frame[f]),
                                               world_of(parents, b.local(f), s), b.fov_of(f, s));
                    }
                });
        }
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override { return true; }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            lines.push_back({static_cast<int>(i),
                             "Wrote " + paths_[i] + ": \"" + c.items[i]->name +
                                 "\" in world space, right-handed, Y up, degrees " +
                                 exchange::chan_order_name(c.chan_order) + ", " + c.frames_text()});
    }

private:
    /// Scene item `i`'s world pose from the local poses of every scene item.
    static exchange::Pose world_of(const std::vector<int> &parents, const exchange::Pose *local,
                                   std::size_t i) {
        if (parents[i] < 0) return local[i];
        return exchange::compose(world_of(parents, local, static_cast<std::size_t>(parents[i])),
                                 local[i]);
    }

    std::vector<std::string> paths_; ///< per item
    std::vector<std::unique_ptr<exchange::ChanWriter>> writers_;
    static constexpr std::size_t kThreads = 2; ///< most threads writing the files
};

} // namespace

std::unique_ptr<BakeOutput> chan_output() {
    return std::make_unique<ChanOutput>();
}

} // namespace tavencam::cli
