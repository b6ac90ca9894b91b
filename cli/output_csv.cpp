// The motion table output: motion.csv, or motion_ITEM.csv per item when there are several
// (cli/motion_csv.h), its rows formatted and written on a thread of their own.
#include "cli/bake_output.h"
#include "cli/handoff.h"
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
        // dealt out over a few threads, each with the files of its own items, so that the
        // tables keep up with the frame loop.
        const std::size_t threads = std::min(files_.size(), kThreads);
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t items = (files_.size() - t + threads - 1) / threads;
            rows_.push_back(std::make_unique<Handoff<Record>>(
                kBatchFrames * items, [this](const std::vector<Record> &batch) {
                    std::string line;
                    line.reserve(512);
                    for (const Record &r : batch) {
                        line.clear();
                        append_motion_csv_row(line, r.frame, r.row);
                        std::fwrite(line.data(), 1, line.size(), files_[r.item]);
                    }
                }));
        }
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        for (std::size_t i = 0; i < c.items.size(); ++i)
            rows_[i % rows_.size()]->add(Record{f.frame, i, motion_row(*c.items[i])});
    }
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override {
        for (auto &rows : rows_) rows->finish();
        return true;
    }
    void report(const BakeContext &c, std::vector<ReportLine> &lines) const override {
        for (std::size_t i = 0; i < paths_.size(); ++i)
            lines.push_back({static_cast<int>(i), "Wrote " + paths_[i] +
                                                      ": the final motion of \"" +
                                                      c.items[i]->name + "\", " + c.frames_text()});
    }

private:
    struct Record {
        int frame;
        std::size_t item; ///< index of the item's file
        MotionRow row;
    };
    std::vector<std::string> paths_;                     ///< per item
    std::vector<std::FILE *> files_;                     ///< per item, owned by the staged files
    static constexpr std::size_t kThreads = 2;           ///< most threads formatting the tables
    std::vector<std::unique_ptr<Handoff<Record>>> rows_; ///< item i goes to i % size
};

} // namespace

std::unique_ptr<BakeOutput> csv_output() {
    return std::make_unique<CsvOutput>();
}

} // namespace tavencam::cli
