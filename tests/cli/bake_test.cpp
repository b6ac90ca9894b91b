// Baking through the library the command runs: the baked scene file plays the final motion
// back bit for bit, chunks start where a farm node starts, settings reach the module
// through its panel, and a failed bake leaves the folder as it was.
#include "cli/bake.h"
#include "cli/motion_csv.h"
#include "host/demo_scene.h"
#include "host/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace tavencam;

constexpr double kDeg = 0.017453292519943295;

class Bake : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Loads the module into `host` or fails the test.
    void load(host::Host &host) {
        std::string error;
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    }
    std::string read(const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every line of a CSV file after the header, split at its commas, numbers read back.
    std::vector<std::vector<double>> rows(const fs::path &p) {
        std::vector<std::vector<double>> out;
        std::istringstream in(read(p));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<double> row;
            std::istringstream fields(line);
            std::string field;
            while (std::getline(fields, field, ','))
                row.push_back(std::strtod(field.c_str(), nullptr));
            out.push_back(row);
        }
        return out;
    }
    // A parent "Rig" and its child "Cam", both modified, walking and turning over 2 s at
    // 24 fps, with an object beside them that keeps its keys.
    void build_rig(host::Host &host) {
        host::Item &rig = host.scene().add_item(LWI_OBJECT, "Rig");
        rig.key_position(0.0, 0.0, 0.0, 0.0);
        rig.key_position(2.0, 1.0, 0.0, 3.0);
        rig.key_rotation(0.0, 0.0, 0.0, 0.0);
        rig.key_rotation(2.0, 1.2, 0.0, 0.0);
        host::Item &cam = host.scene().add_item(LWI_CAMERA, "Cam", &rig);
        cam.key_position(0.0, 0.0, 1.6, 0.0);
        cam.key_rotation(0.0, 0.0, 0.2, 0.1);
        host::Item &crate = host.scene().add_item(LWI_OBJECT, "Crate");
        crate.key_position(0.0, 2.0, 0.0, 5.0);
        host.set_frame_rate(24.0);
        host.set_frame_range(0, 48);
        std::string error;
        ASSERT_NE(host.attach_motion(rig, error), nullptr) << error;
        ASSERT_NE(host.attach_motion(cam, error), nullptr) << error;
    }
    bool bake(host::Host &host, const std::vector<host::Item *> &items, unsigned formats,
              std::string &error, std::optional<cli::FrameRange> frames = std::nullopt) {
        cli::BakeOutputs out;
        out.out_dir = dir.string();
        out.formats = formats;
        out.frames = frames;
        cli::BakeResult result;
        return cli::bake_scene(host, items, out, result, error);
    }

    fs::path dir = fs::temp_directory_path() /
                   ("tavencam-bake-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(Bake, BakedSceneKeysGiveTheFinalMotionBackBitForBit) {
    std::vector<std::vector<double>> rig_rows, cam_rows;
    {
        host::Host host;
        load(host);
        build_rig(host);
        std::vector<host::Item *> items;
        std::string error;
        ASSERT_TRUE(cli::choose_bake_items(host, "", items, error)) << error;
        ASSERT_EQ(items.size(), 2u);
        ASSERT_TRUE(bake(host, items, cli::kFormatCsv | cli::kFormatScene, error)) << error;
        rig_rows = rows(dir / "motion_Rig.csv");
        cam_rows = rows(dir / "motion_Cam.csv");
    }
    ASSERT_EQ(rig_rows.size(), 49u);
    host::Host host;
    load(host);
    std::string error;
    ASSERT_TRUE(host::load_scene_file(host, (dir / "baked.json").string(), error)) << error;
    for (const auto &item : host.scene().items())
        EXPECT_TRUE(item->modifiers.empty()) << item->name;
    const host::Item *rig = host.scene().find("Rig");
    const host::Item *cam = host.scene().find("Cam");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(cam->parent, rig);
    // The object without a modifier keeps its own keys.
    EXPECT_EQ(host.scene().find("Crate")->keyed_position(1.0).z, 5.0);
    for (const auto *pair : {&rig_rows, &cam_rows}) {
        const host::Item *item = pair == &rig_rows ? rig : cam;
        for (const std::vector<double> &row : *pair) {
            const int frame = static_cast<int>(row[0]);
            const double t = host.frame_time(frame);
            ASSERT_EQ(t, row[1]);
            const host::Vec3 p = item->keyed_position(t), r = item->keyed_rotation(t);
            EXPECT_EQ(p.x, row[2]) << item->name << " frame " << frame;
            EXPECT_EQ(p.y, row[3]) << item->name << " frame " << frame;
            EXPECT_EQ(p.z, row[4]) << item->name << " frame " << frame;
            EXPECT_EQ(r.x / kDeg, row[5]) << item->name << " frame " << frame;
            EXPECT_EQ(r.y / kDeg, row[6]) << item->name << " frame " << frame;
            EXPECT_EQ(r.z / kDeg, row[7]) << item->name << " frame " << frame;
        }
    }
}

TEST_F(Bake, ChunkStartsAtItsFirstFrame) {
    host::Host host;
    load(host);
    host::Item &camera = host::build_demo_scene(host);
    std::string error;
    ASSERT_NE(host.attach_motion(camera, error), nullptr) << error;
    ASSERT_TRUE(bake(host, {&camera}, cli::kFormatCsv | cli::kFormatScene, error,
                     cli::FrameRange{100, 199}))
        << error;
    const auto got = rows(dir / "motion.csv");
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front()[0], 100.0);
    EXPECT_EQ(got.back()[0], 199.0);
    // The baked scene spans the chunk alone.
    host::SceneData baked;
    ASSERT_TRUE(host::parse_scene_text(read(dir / "baked.json"), "baked.json", baked, error));
    EXPECT_EQ(baked.frame_start, 100);
    EXPECT_EQ(baked.frame_end, 199);
    for (const host::SceneItemData &item : baked.items) {
        if (item.name == camera.name) {
            EXPECT_EQ(item.position[0].size(), 100u);
        }
    }

    // Outside the input's range: refused, nothing written.
    fs::remove_all(dir);
    EXPECT_FALSE(bake(host, {&camera}, cli::kAllFormats, error, cli::FrameRange{300, 400}));
    EXPECT_NE(error.find("outside the input's frames 0 to 360"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Bake, FailedBakeLeavesEarlierFilesAsTheyWere) {
    // A folder named as one of the outputs makes that output fail after the others were
    // written beside their names.
    std::ofstream(dir / "motion.csv", std::ios::binary) << "earlier\n";
    fs::create_directory(dir / "baked.json");
    host::Host host;
    load(host);
    host::Item &camera = host::build_demo_scene(host);
    std::string error;
    ASSERT_NE(host.attach_motion(camera, error), nullptr) << error;
    EXPECT_FALSE(bake(host, {&camera}, cli::kFormatCsv | cli::kFormatScene, error));
    EXPECT_NE(error.find("baked.json"), std::string::npos) << error;
    EXPECT_EQ(read(dir / "motion.csv"), "earlier\n");
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"baked.json", "motion.csv"}));
}

TEST_F(Bake, SettingsReachTheModuleThroughItsPanel) {
    // The same change three ways: a control value, a preset file holding it, and no change;
    // only the last differs from the others.
    auto baked = [&](const cli::BakeSettings &settings) {
        host::Host host;
        load(host);
        host::Item &camera = host::build_demo_scene(host);
        std::string error;
        EXPECT_NE(host.attach_motion(camera, error), nullptr) << error;
        EXPECT_TRUE(cli::apply_bake_settings(host, {&camera}, settings, error)) << error;
        EXPECT_TRUE(bake(host, {&camera}, cli::kFormatCsv, error)) << error;
        return read(dir / "motion.csv");
    };
    const std::string plain = baked({});
    const fs::path preset = dir / "strong-pulse.txt";
    std::ofstream(preset) << "heartbeat_amount 2.000000\n";
    const std::string by_file = baked({"", preset.string(), {}});
    const std::string by_control = baked({"", "", {"Pulse Amount=2"}});
    EXPECT_TRUE(plain != by_control);
    EXPECT_TRUE(plain != by_file);
    const std::string walk = baked({"Walk", "", {}});
    EXPECT_TRUE(walk != plain);
    // A preset and then a control on top of it: the control wins over the preset's value.
    EXPECT_TRUE(baked({"Walk", "", {"Shake Amount=0"}}) != walk);
}

TEST_F(Bake, UnknownNamesAreRefusedWithTheNearestValidOnes) {
    struct Case {
        cli::BakeSettings settings;
        std::string item;
        const char *message;
    };
    const Case cases[] = {
        {{"Wlak", "", {}}, "", "no built-in preset \"Wlak\"; nearest: \"Walk\""},
        {{"", "", {"Shake Amont=2"}}, "", "no control \"Shake Amont\"; nearest: \"Shake Amount\""},
        {{"", "", {"Shake Amount=lots"}}, "", "\"Shake Amount\" takes a number, not \"lots\""},
        {{"", "", {"Shake Amount"}}, "", "--set takes CONTROL=VALUE"},
        {{"", "/nowhere/preset.txt", {}}, "", "/nowhere/preset.txt: no such preset file"},
        {{}, "Cma", "--item: no item \"Cma\"; nearest: \"Cam\""},
        {{}, "Crate", "--item: \"Crate\" carries no motion modifier; nearest: \"Cam\", \"Rig\""},
    };
    for (const Case &c : cases) {
        host::Host host;
        load(host);
        build_rig(host);
        std::vector<host::Item *> items;
        std::string error;
        const bool ok = cli::choose_bake_items(host, c.item, items, error) &&
                        cli::apply_bake_settings(host, items, c.settings, error);
        EXPECT_FALSE(ok) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(BakeArguments, FrameRangesAndFormats) {
    struct Range {
        const char *text;
        bool ok;
        int first, last;
    };
    for (const Range &r :
         {Range{"0-99", true, 0, 99}, Range{"-10--2", true, -10, -2}, Range{"-5-5", true, -5, 5},
          Range{"7-7", true, 7, 7}, Range{"9-3", false, 0, 0}, Range{"", false, 0, 0},
          Range{"12", false, 0, 0}, Range{"1-", false, 0, 0}, Range{"a-b", false, 0, 0},
          Range{"1-99999999999", false, 0, 0}}) {
        cli::FrameRange got{-1, -1};
        std::string error;
        EXPECT_EQ(cli::parse_frame_range(r.text, got, error), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(got.first, r.first) << r.text;
            EXPECT_EQ(got.last, r.last) << r.text;
        } else {
            EXPECT_FALSE(error.empty()) << r.text;
        }
    }
    unsigned bits = 0;
    std::string error;
    EXPECT_TRUE(cli::parse_formats("scene,csv", bits, error));
    EXPECT_EQ(bits, unsigned(cli::kFormatScene | cli::kFormatCsv));
    EXPECT_FALSE(cli::parse_formats("csv,,plot", bits, error));
    EXPECT_FALSE(cli::parse_formats("csv,gltff", bits, error));
    EXPECT_NE(error.find("nearest: \"gltf\""), std::string::npos) << error;
}

TEST(MotionCsv, NumbersReadBackToTheSameDoubles) {
    tavencam::host::Item item;
    item.final_motion.time = 1.0 / 3.0;
    item.final_motion.position = {0.1, -2.5e-17, 12345.678901234567};
    item.final_motion.rotation = {1e-300, 3.141592653589793, -0.7};
    std::string line;
    tavencam::cli::append_motion_csv_row(line, 10, item);
    std::vector<double> values;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) values.push_back(std::strtod(field.c_str(), nullptr));
    ASSERT_EQ(values.size(), 14u);
    EXPECT_EQ(values[1], 1.0 / 3.0);
    EXPECT_EQ(values[2], 0.1);
    EXPECT_EQ(values[3], -2.5e-17);
    EXPECT_EQ(values[4], 12345.678901234567);
    EXPECT_EQ(values[5], 1e-300 / kDeg);
    EXPECT_EQ(values[6], 3.141592653589793 / kDeg);
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
