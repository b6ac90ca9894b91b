// A bake as a list of outputs: every output sees the frames in order between its open and
// its finish, an output that reads the others' files finds them complete, a refusal at any
// step leaves the folder as it was while the outputs before it stop their threads, and
// the report gives the per-item files item by item before the scene's.
#include "support/scratch_folder.h"
#include "cli/bake.h"
#include "cli/bake_output.h"
#include "cli/module_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace tavencam;

// What a recorder saw; it outlives the recorder, which the bake destroys.
struct Seen {
    std::vector<std::string> log; ///< the steps, in order
    std::vector<int> frames;      ///< the frames, in order
    std::string csv;              ///< motion.csv as the recorder's finish read it back
};

// Records what the bake asks of it; refuses at the step `fail_at` names.
class Recorder final : public cli::BakeOutput {
public:
    enum class Step { none, open, finish, job };
    Recorder(Step fail_at, Seen &seen) : fail_at_(fail_at), seen_(seen) {}

    bool open(cli::BakeContext &c, std::string &error) override {
        seen_.log.push_back("open");
        path_ = c.path_of("recorded.txt");
        out_ = c.files.open(path_, error);
        if (out_ == nullptr) return false;
        if (fail_at_ == Step::open) error = "refused at open";
        return fail_at_ != Step::open;
    }
    void frame(const cli::BakeContext &, const cli::BakeFrame &f) override {
        seen_.frames.push_back(f.frame);
        std::fprintf(out_, "%d\n", f.frame);
    }
    bool reads_earlier_outputs() const override { return true; }
    bool finish(cli::BakeContext &c, std::vector<cli::FinishJob> &jobs,
                std::string &error) override {
        seen_.log.push_back("finish");
        // The motion table before it is complete: its thread has written every row.
        if (!c.files.read_back(c.path_of("motion.csv"), seen_.csv, error)) return false;
        if (fail_at_ == Step::finish) {
            error = "refused at finish";
            return false;
        }
        jobs.push_back([this](std::string &e) {
            if (fail_at_ != Step::job) return true;
            e = "refused in a job";
            return false;
        });
        return true;
    }
    void report(const cli::BakeContext &, std::vector<cli::ReportLine> &lines) const override {
        seen_.log.push_back(fs::exists(path_) ? "report after commit" : "report before commit");
        lines.push_back({-1, "Wrote " + path_ + ": what the recorder saw"});
    }

private:
    Step fail_at_;
    Seen &seen_;
    std::string path_;
    std::FILE *out_ = nullptr;
};

class BakeOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
        host.set_frame_rate(24.0);
        host.set_frame_range(0, 30);
    }
    host::Item &modified(const char *name, host::Item *parent = nullptr) {
        host::Item &item = host.scene().add_item(LWI_CAMERA, name, parent);
        item.key_position(0.0, 0.0, 1.6, 0.0);
        item.key_position(1.0, 1.0, 1.6, 2.0);
        std::string error;
        EXPECT_NE(host.attach_motion(item, error, cli::kMotionServerName), nullptr) << error;
        return item;
    }
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    host::Host host;
    tavencam::test::ScratchFolder scratch{"tavencam-bake-outputs"};
    const fs::path dir = scratch.path();
};

TEST_F(BakeOutputs, EachOutputSeesEveryFrameInOrderAndFindsTheOutputsBeforeItComplete) {
    host::Item &camera = modified("Camera");
    Seen seen;
    cli::BakeOutputList list;
    list.push_back(cli::csv_output());
    list.push_back(std::make_unique<Recorder>(Recorder::Step::none, seen));
    cli::BakeOutputs outputs;
    outputs.out_dir = dir.string();
    outputs.frames = cli::FrameRange{5, 24};
    cli::BakeResult result;
    std::string error;
    ASSERT_TRUE(cli::bake_scene(host, {&camera}, outputs, std::move(list), result, error)) << error;

    EXPECT_EQ(seen.log, (std::vector<std::string>{"open", "finish", "report after commit"}));
    std::vector<int> expected;
    for (int f = 5; f <= 24; ++f) expected.push_back(f);
    EXPECT_EQ(seen.frames, expected);
    EXPECT_EQ(std::count(seen.csv.begin(), seen.csv.end(), '\n'), 1 + 20) << "header and rows";
    EXPECT_EQ(folder(), (std::vector<std::string>{"motion.csv", "recorded.txt"}));
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_NE(result.lines[1].find("recorded.txt: what the recorder saw"), std::string::npos);
}

TEST_F(BakeOutputs, ARefusalAtAnyStepLeavesTheFolderAsItWas) {
    host::Item &camera = modified("Camera");
    {
        std::ofstream keep(dir / "motion.csv");
        keep << "earlier\n";
    }
    const struct {
        Recorder::Step step;
        const char *message;
    } cases[] = {{Recorder::Step::open, "refused at open"},
                 {Recorder::Step::finish, "refused at finish"},
                 {Recorder::Step::job, "refused in a job"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        Seen seen;
        cli::BakeOutputList list;
        // Outputs before and after it, with threads of their own that must stop first.
        list.push_back(cli::csv_output());
        list.push_back(cli::chan_output());
        list.push_back(std::make_unique<Recorder>(c.step, seen));
        list.push_back(cli::gltf_output());
        cli::BakeOutputs outputs;
        outputs.out_dir = dir.string();
        cli::BakeResult result;
        std::string error;
        EXPECT_FALSE(cli::bake_scene(host, {&camera}, outputs, std::move(list), result, error));
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(result.lines.empty());
        EXPECT_EQ(folder(), std::vector<std::string>{"motion.csv"}) << "no file, no temporary";
        std::ifstream in(dir / "motion.csv");
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "earlier");
    }
}

TEST_F(BakeOutputs, TheReportGivesEachItemsFilesInTurnThenTheScenes) {
    host::Item &rig = modified("Rig");
    host::Item &cam = modified("Cam", &rig);
    cli::BakeOutputs outputs;
    outputs.out_dir = dir.string();
    outputs.formats = cli::kFormatCsv | cli::kFormatChan | cli::kFormatGltf;
    cli::BakeResult result;
    std::string error;
    ASSERT_TRUE(cli::bake_scene(host, {&rig, &cam}, outputs, result, error)) << error;
    std::vector<std::string> files;
    for (const std::string &line : result.lines) {
        const std::size_t colon = line.find(": ");
        files.push_back(fs::path(line.substr(6, colon - 6)).filename().string());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"motion_Rig.csv", "Rig.chan", "motion_Cam.csv",
                                               "Cam.chan", "shot.gltf", "shot.bin"}));
}

} // namespace
