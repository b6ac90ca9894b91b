// The .chan output: ITEM.chan per item, its world motion right-handed (exchange/chan_file.h),
// written on a thread of its own.
#include "cli/bake_output.h"
#include "cli/handoff.h"
#include "exchange/chan_file.h"

namespace tavencam::cli {

namespace {

class ChanOutput final : public BakeOutput {
public:
    bool open(BakeContext &c, std::string &error) override {
        std::set<std::string> taken;
        for (host::Item *item : c.items) {
            const std::string path = c.path_of(unique_file(taken, safe_name(item->name), ".chan"));
            std::FILE *out = c.files.open(path, error);
            if (out == nullptr) return false;
            paths_.push_back(path);
            writers_.push_back(std::make_unique<exchange::ChanWriter>(out));
        }
        rows_ = std::make_unique<Handoff<Record>>(
            kBatchFrames * writers_.size(), [this](const std::vector<Record> &batch) {
                for (const Record &r : batch)
                    writers_[r.item]->write(static_cast<double>(r.frame), r.world);
            });
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        for (std::size_t i = 0; i < c.items.size(); ++i)
            rows_->add(Record{f.frame, i, world_motion(*c.items[i], f.time)});
    }
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override {
        rows_->finish();
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            lines.push_back(
                {static_cast<int>(i), "Wrote " + paths_[i] + ": \"" + c.items[i]->name +
                                          "\" in world space, right-handed, Y up, degrees"});
    }

private:
    struct Record {
        int frame;
        std::size_t item; ///< index of the item's file
        exchange::Pose world;
    };
    std::vector<std::string> paths_; ///< per item
    std::vector<std::unique_ptr<exchange::ChanWriter>> writers_;
    std::unique_ptr<Handoff<Record>> rows_;
};

} // namespace

std::unique_ptr<BakeOutput> chan_output() {
    return std::make_unique<ChanOutput>();
}

} // namespace tavencam::cli
