// The motion table output: motion.csv, or motion_ITEM.csv per item when there are several
// (cli/motion_csv.h), its rows formatted and written by readers of the bake's feed, on up to
// three threads, items dealt out among them.
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "cli/motion_csv.h"

#include <algorithm>
#include <cstdio>

namespace tavencam::cli {

namespace {

class CsvOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &error) override {
        std::set<std::string> taken;
        for (host::Item *item : c.items) {
            const std::string path = c.path_of(
                c.items.size() == 1
                    ? unique_file(taken, c.stem("motion"), ".csv")
                    : unique_file(taken, c.stem("motion") + "_" + safe_name(item->name), ".csv"));
            std::FILE *out = c.files.open(path, error);
            if (out == nullptr) return false;
            std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
            std::fputs(kMotionCsvHeader, out);
            paths_.push_back(path);
            files_.push_back(out);
        }
        // Formatting the numbers is the slow part (13 shortest forms a row): the items are
        // dealt out over a few of the feed's readers, each writing the files of its own
        // items, so that the tables keep up with the frame loop.
        const std::vector<std::size_t> scene_index = scene_places(c);
        const std::size_t threads = std::min(files_.size(), kThreads);
        for (std::size_t t = 0; t < threads; ++t) {
            // The reader's items, and their keyed motion from its own copy of their keys.
            std::vector<std::size_t> mine;
            std::vector<const host::Item *> items;
            for (std::size_t i = t; i < files_.size(); i += threads) {
                mine.push_back(i);
                items.push_back(c.items[i]);
            }
            c.feed.subscribe(FrameFeed::kLocal, [this, mine, scene_index,
                                                 keyed = host::KeyCopies(items),
                                                 text = std::string()](const FeedBatch &b) mutable {
                for (std::size_t m = 0; m < mine.size(); ++m) {
                    const std::size_t i = mine[m];
                    text.clear();
                    for (std::size_t f = 0; f < b.frames; ++f) {
                        const exchange::Pose &p = b.local(f)[scene_index[i]];
                        const exchange::Pose k = keyed_motion(keyed[m], b.time[f]);
                        append_motion_csv_row(
                            text, b.frame[f],
                            MotionRow{b.time[f],
                                      {p.position[0], p.position[1], p.position[2]},
                                      {p.hpb[0], p.hpb[1], p.hpb[2]},
                                      {k.position[0], k.position[1], k.position[2]},
                                      {k.hpb[0], k.hpb[1], k.hpb[2]}});
                    }
                    std::fwrite(text.data(), 1, text.size(), files_[i]);
                }
            });
        }
        return true;
    }
    void frame(const BakeContext &, const BakeFrame &) override {}
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override { return true; }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            lines.push_back({static_cast<int>(i), "Wrote " + paths_[i] +
                                                      ": the final motion of \"" +
                                                      c.items[i]->name + "\", " + c.frames_text()});
    }

private:
    std::vector<std::string> paths_;           ///< per item
    std::vector<std::FILE *> files_;           ///< per item, owned by the staged files
    static constexpr std::size_t kThreads = 3; ///< most threads formatting the tables
};

} // namespace

std::unique_ptr<BakeOutput> csv_output() {
    return std::make_unique<CsvOutput>();
}

} // namespace tavencam::cli
