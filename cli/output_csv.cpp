// The motion table output: motion.csv, or motion_ITEM.csv per item when there are several
// (cli/motion_csv.h), its rows formatted and written on a thread of their own.
#include "cli/bake_output.h"
#include "cli/handoff.h"
#include "cli/motion_csv.h"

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
        rows_ = std::make_unique<Handoff<Record>>(
            kBatchFrames * files_.size(), [this](const std::vector<Record> &batch) {
                std::string line;
                line.reserve(512);
                for (const Record &r : batch) {
                    line.clear();
                    append_motion_csv_row(line, r.frame, r.row);
                    std::fwrite(line.data(), 1, line.size(), files_[r.item]);
                }
            });
        return true;
    }
    void frame(const BakeContext &c, const BakeFrame &f) override {
        for (std::size_t i = 0; i < c.items.size(); ++i)
            rows_->add(Record{f.frame, i, motion_row(*c.items[i])});
    }
    bool finish(BakeContext &, std::vector<FinishJob> &, std::string &) override {
        rows_->finish();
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
    std::vector<std::string> paths_; ///< per item
    std::vector<std::FILE *> files_; ///< per item, owned by the staged files
    std::unique_ptr<Handoff<Record>> rows_;
};

} // namespace

std::unique_ptr<BakeOutput> csv_output() {
    return std::make_unique<CsvOutput>();
}

} // namespace tavencam::cli
