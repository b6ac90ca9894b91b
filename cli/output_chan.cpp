// The .chan output: ITEM.chan per item, its world motion right-handed (exchange/chan_file.h),
// written on up to two threads of their own, items dealt out among them.
#include "cli/bake_output.h"
#include "cli/handoff.h"
#include "exchange/chan_file.h"

#include <algorithm>
#include <cmath>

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
            cameras_.push_back(item->type == LWI_CAMERA ? item : nullptr);
        }
        // The items are dealt out over a few threads, each writing the files of its own
        // items, so that the text keeps up with the frame loop.
        const std::size_t threads = std::min(writers_.size(), kThreads);
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t items = (writers_.size() - t + threads - 1) / threads;
            rows_.push_back(std::make_unique<Handoff<Record>>(
                kBatchFrames * items, [this](const std::vector<Record> &batch) {
                    for (const Record &r : batch)
                        writers_[r.item]->write(static_cast<double>(r.frame), r.world, r.fov);
                }));
        }
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        // A camera's vertical field of view goes out per frame, keyed or not.
        for (std::size_t i = 0; i < c.items.size(); ++i)
            rows_[i % rows_.size()]->add(Record{
                f.frame, i, world_motion(*c.items[i], f.time),
                cameras_[i] != nullptr ? cameras_[i]->lens.vertical_fov_at(f.time) : std::nan("")});
    }
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override {
        for (auto &rows : rows_) rows->finish();
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            lines.push_back({static_cast<int>(i),
                             "Wrote " + paths_[i] + ": \"" + c.items[i]->name +
                                 "\" in world space, right-handed, Y up, degrees " +
                                 exchange::chan_order_name(c.chan_order) + ", " + c.frames_text()});
    }

private:
    struct Record {
        int frame;
        std::size_t item; ///< index of the item's file
        exchange::Pose world;
        double fov; ///< vertical field of view (degrees) of a camera, else NaN
    };
    std::vector<std::string> paths_;          ///< per item
    std::vector<const host::Item *> cameras_; ///< per item: the item when a camera, else null
    std::vector<std::unique_ptr<exchange::ChanWriter>> writers_;
    static constexpr std::size_t kThreads = 2;           ///< most threads writing the files
    std::vector<std::unique_ptr<Handoff<Record>>> rows_; ///< item i goes to i % size
};

} // namespace

std::unique_ptr<BakeOutput> chan_output() {
    return std::make_unique<ChanOutput>();
}

} // namespace tavencam::cli
