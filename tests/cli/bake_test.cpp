// Baking through the library the command runs: the baked scene file plays the final motion
// back bit for bit, the .chan and glTF files hold the world motion through moving parents,
// chunks start where a farm node starts, settings reach the module through its panel, a
// failed bake leaves the folder as it was, and messages show names without acting on the
// terminal.
#include "support/scratch_folder.h"
#include "cli/bake.h"
#include "cli/module_names.h"
#include "cli/commands.h"
#include "cli/motion_csv.h"
#include "exchange/chan_file.h"
#include "exchange/demo_scene.h"
#include "exchange/gltf_reader.h"
#include "exchange/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace tavencam;

// Radians per degree. The motion tables hold degrees and the items hold radians, so the tests
// divide by it to get an expected table value and multiply by it to take a table value back. Where
// bits are compared, the expected value must use that same single operation, since multiplying by
// a rounded reciprocal can give a different last bit.
constexpr double kDeg = 0.017453292519943295;

// Each test gets a scratch folder of its own and creates its own hosts, which it passes to the
// helpers. A test can therefore bake with one host and read the result back in a second one that
// shares nothing with the first but the files.
class Bake : public ::testing::Test {
protected:
    // Loads the module into `host` or fails the test.
    void load(host::Host &host) {
        std::string error;
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void and why a value-returning helper has to use EXPECT instead.
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    }
    std::string read(const fs::path &p) { return tavencam::test::read_file(p); }
    // Every line of a CSV file after the header, split at its commas, numbers read back.
    std::vector<std::vector<double>> rows(const fs::path &p) {
        std::vector<std::vector<double>> out;
        std::istringstream in(read(p));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<double> row;
            // As the tests use them, the columns are 0 frame, 1 time in seconds, 2 to 4 position
            // and 5 to 7 rotation in degrees.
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
        // The references to the rig and the camera are used again after further items are added,
        // so this relies on the scene keeping its items at fixed addresses.
        host::Item &rig = host.scene().add_item(LWI_OBJECT, "Rig");
        rig.key_position(0.0, 0.0, 0.0, 0.0);
        rig.key_position(2.0, 1.0, 0.0, 3.0);
        rig.key_rotation(0.0, 0.0, 0.0, 0.0);
        rig.key_rotation(2.0, 1.2, 0.0, 0.0);
        host::Item &cam = host.scene().add_item(LWI_CAMERA, "Cam", &rig);
        // One key per channel: the camera's keyed movement in the world comes from the rig that
        // carries it, so an output that dropped the parent would show a standing camera.
        cam.key_position(0.0, 0.0, 1.6, 0.0);
        cam.key_rotation(0.0, 0.0, 0.2, 0.1);
        host::Item &crate = host.scene().add_item(LWI_OBJECT, "Crate");
        crate.key_position(0.0, 2.0, 0.0, 5.0);
        host.set_frame_rate(24.0);
        // Both ends are baked: frames 0 to 48 make 49 rows, and frame 48 at 24 fps is 2 s, the
        // time of the rig's last keys.
        host.set_frame_range(0, 48);
        std::string error;
        ASSERT_NE(host.attach_motion(rig, error, tavencam::cli::kMotionServerName), nullptr)
            << error;
        ASSERT_NE(host.attach_motion(cam, error, tavencam::cli::kMotionServerName), nullptr)
            << error;
    }
    // Bakes into the fixture's folder and drops the report. Without a frame range the host's whole
    // range is baked. Successive calls in one test write under the same names, so a file has to be
    // read before the next bake replaces it.
    bool bake(host::Host &host, const std::vector<host::Item *> &items, unsigned formats,
              std::string &error, std::optional<cli::FrameRange> frames = std::nullopt) {
        cli::BakeOutputs out;
        out.out_dir = dir.string();
        out.formats = formats;
        out.frames = frames;
        cli::BakeResult result;
        return cli::bake_scene(host, items, out, result, error);
    }

    // Must stay declared before the path below, which is initialised from it; members are
    // initialised in the order of their declaration.
    tavencam::test::ScratchFolder scratch{"tavencam-bake"};
    const fs::path dir = scratch.path();
};

// The first host bakes the final motion to tables and to a scene file; a second host loads that
// scene, and its plain keys are compared with the tables by exact equality.
TEST_F(Bake, BakedSceneKeysGiveTheFinalMotionBackBitForBit) {
    std::vector<std::vector<double>> rig_rows, cam_rows;
    {
        // This host ends with the block, so only the rows and the files on disk reach the second
        // half of the test.
        host::Host host;
        load(host);
        build_rig(host);
        std::vector<host::Item *> items;
        std::string error;
        ASSERT_TRUE(cli::choose_bake_items(host, "", items, error)) << error;
        // An empty item name chooses the items that carry a motion modifier: Rig and Cam, not
        // Crate.
        ASSERT_EQ(items.size(), 2u);
        ASSERT_TRUE(bake(host, items, cli::kFormatCsv | cli::kFormatScene, error)) << error;
        rig_rows = rows(dir / "motion_Rig.csv");
        cam_rows = rows(dir / "motion_Cam.csv");
    }
    ASSERT_EQ(rig_rows.size(), 49u);
    host::Host host;
    load(host);
    std::string error;
    ASSERT_TRUE(exchange::load_scene_file(host, (dir / "baked.json").string(), error)) << error;
    // The keys already are the final motion, so a modifier left on an item would be applied on top
    // of it a second time.
    for (const auto &item : host.scene().items())
        EXPECT_TRUE(item->modifiers.empty()) << item->name;
    const host::Item *rig = host.scene().find("Rig");
    const host::Item *cam = host.scene().find("Cam");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(cam, nullptr);
    // The baked keys are in the parent's space, as the table's positions are, so they give the
    // right world motion only while the parent link is kept.
    ASSERT_EQ(cam->parent, rig);
    // The object without a modifier keeps its own keys.
    EXPECT_EQ(host.scene().find("Crate")->keyed_position(1.0).z, 5.0);
    for (const auto *pair : {&rig_rows, &cam_rows}) {
        const host::Item *item = pair == &rig_rows ? rig : cam;
        for (const std::vector<double> &row : *pair) {
            const int frame = static_cast<int>(row[0]);
            const double t = host.frame_time(frame);
            // The time has to match to the bit: keys were written at the baked frames' times, and
            // a time slightly off would be read between two keys instead of on one.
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

// The world motion is rebuilt here from the two tables, the child's row carried through the
// parent's row of the same frame, and compared with what the .chan file says. The glTF part
// compares with the host's own keyed world motion instead.
TEST_F(Bake, ExchangeFilesHoldTheWorldMotionThroughTheParents) {
    // The child camera's .chan is its final motion carried through its parent's final
    // motion; the glTF shot's "Keyed" animation gives its keyed world motion back.
    host::Host host;
    load(host);
    build_rig(host);
    std::vector<host::Item *> items;
    std::string error;
    ASSERT_TRUE(cli::choose_bake_items(host, "", items, error)) << error;
    ASSERT_TRUE(bake(host, items, cli::kFormatCsv | cli::kFormatChan | cli::kFormatGltf, error))
        << error;
    const auto rig = rows(dir / "motion_Rig.csv"), cam = rows(dir / "motion_Cam.csv");
    ASSERT_EQ(rig.size(), cam.size());
    std::vector<exchange::ChanSample> chan;
    ASSERT_TRUE(exchange::read_chan_file((dir / "Cam.chan").string(), chan, error)) << error;
    ASSERT_EQ(chan.size(), cam.size());
    // Compares each component within 1e-9. The values went through degrees, axes and angles again,
    // and each conversion rounds, so exact equality cannot be asked for here.
    auto near = [](const host::Vec3 &a, const host::Vec3 &b) {
        return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 &&
               std::fabs(a.z - b.z) < 1e-9;
    };
    // Turns a vector from the space of f into the space f is given in, as the sum of its axes
    // weighted by the components: {0, 0, 1} comes out as f.forward. It neither moves nor scales,
    // so the parent's position is added separately.
    auto through = [](const host::Axes &f, const host::Vec3 &v) {
        return host::Vec3{v.x * f.right.x + v.y * f.up.x + v.z * f.forward.x,
                          v.x * f.right.y + v.y * f.up.y + v.z * f.forward.y,
                          v.x * f.right.z + v.y * f.up.z + v.z * f.forward.z};
    };
    for (std::size_t i = 0; i < cam.size(); ++i) {
        // The rig has no parent, so its table rotation, taken back to radians, gives its world
        // axes directly.
        const host::Axes frame =
            host::axes_of_rotation({rig[i][5] * kDeg, rig[i][6] * kDeg, rig[i][7] * kDeg});
        const host::Axes local =
            host::axes_of_rotation({cam[i][5] * kDeg, cam[i][6] * kDeg, cam[i][7] * kDeg});
        const host::Vec3 offset = through(frame, {cam[i][2], cam[i][3], cam[i][4]});
        const host::Vec3 position{rig[i][2] + offset.x, rig[i][3] + offset.y, rig[i][4] + offset.z};
        // Orientations are compared as axes, not as angles, because different heading, pitch and
        // bank values can describe the same orientation, such as headings half a turn to either
        // side.
        const host::Axes got =
            host::axes_of_rotation({chan[i].pose.hpb[0], chan[i].pose.hpb[1], chan[i].pose.hpb[2]});
        EXPECT_EQ(chan[i].frame, cam[i][0]);
        EXPECT_TRUE(
            near({chan[i].pose.position[0], chan[i].pose.position[1], chan[i].pose.position[2]},
                 position))
            << "frame " << i;
        // Forward and up settle the orientation between them, the right axis being perpendicular
        // to both.
        EXPECT_TRUE(near(got.forward, through(frame, local.forward))) << "frame " << i;
        EXPECT_TRUE(near(got.up, through(frame, local.up))) << "frame " << i;
    }

    exchange::GltfImport keyed;
    ASSERT_TRUE(exchange::read_gltf_file((dir / "shot.gltf").string(), "Cam", keyed, error))
        << error;
    ASSERT_EQ(keyed.times.size(), cam.size());
    const host::Item &camera = *host.scene().find("Cam");
    for (std::size_t i = 0; i < keyed.times.size(); ++i) {
        const double t = keyed.times[i];
        EXPECT_NEAR(t, cam[i][1], 1e-12);
        // Uses the keys of the camera and of its parent at this time, without the modifiers, which
        // is what the "Keyed" animation has to hold.
        const host::Vec3 want = host.scene().world_position(camera, t);
        const host::Axes want_axes = host.scene().world_axes(camera, t);
        const exchange::Pose &p = keyed.world[i];
        const host::Axes got = host::axes_of_rotation({p.hpb[0], p.hpb[1], p.hpb[2]});
        EXPECT_TRUE(near({p.position[0], p.position[1], p.position[2]}, want)) << "time " << t;
        EXPECT_TRUE(near(got.forward, want_axes.forward)) << "time " << t;
        EXPECT_TRUE(near(got.up, want_axes.up)) << "time " << t;
    }
}

TEST_F(Bake, EachFileIsTheOneBakedAloneWhateverIsBakedBesideIt) {
    // Several items share the threads that write the motion tables and the .chan files, and
    // every output reads
    // the same scene in the same loop: each file must come out as it does when its format,
    // or its item, is baked alone.
    host::Host host;
    load(host);
    build_rig(host);
    std::string error;
    // Each walker gets different keys, so two files swapped or mixed between threads would differ
    // from the ones baked alone. The middle key moves with i but stays before the last: for i = 3
    // it is at 1.9 s.
    for (int i = 0; i < 4; ++i) {
        host::Item &cam = host.scene().add_item(LWI_CAMERA, "Walker" + std::to_string(i));
        cam.key_position(0.0, 2.0 * i, 1.6, 0.0);
        cam.key_position(1.0 + 0.3 * i, 2.0 * i + 0.5, 1.6, 1.5 + i);
        cam.key_position(2.0, 2.0 * i, 1.6, 4.0);
        cam.key_rotation(0.0, 0.1 * i, 0.0, 0.0);
        cam.key_rotation(2.0, -0.4, 0.05 * i, 0.0);
        ASSERT_NE(host.attach_motion(cam, error, tavencam::cli::kMotionServerName), nullptr)
            << error;
    }
    std::vector<host::Item *> items;
    ASSERT_TRUE(cli::choose_bake_items(host, "", items, error)) << error;
    // The rig, its camera and the four walkers; the crate has no modifier.
    ASSERT_EQ(items.size(), 6u);
    // The target folder is not created here, so the bake has to make it.
    auto bake_into = [&](const fs::path &out, const std::vector<host::Item *> &which,
                         unsigned formats) {
        cli::BakeOutputs o;
        o.out_dir = out.string();
        o.formats = formats;
        cli::BakeResult result;
        std::string e;
        EXPECT_TRUE(cli::bake_scene(host, which, o, result, e)) << e;
    };
    auto files_of = [&](const fs::path &folder) {
        // cairo numbers the surfaces of a process in its SVG ids: the one number that
        // depends on what the process drew before.
        static const std::regex surface_id("surface[0-9]+");
        std::map<std::string, std::string> files;
        for (const auto &e : fs::directory_iterator(folder)) {
            std::string bytes = read(e.path());
            if (e.path().extension() == ".svg")
                bytes = std::regex_replace(bytes, surface_id, "surface");
            files[e.path().filename().string()] = bytes;
        }
        return files;
    };
    bake_into(dir / "all", items, cli::kAllFormats);
    const auto all = files_of(dir / "all");
    std::size_t compared = 0;
    // Walks the format bits one at a time, which needs them to be consecutive from 1. With bits 1,
    // 2 and 4, for example, the full set would be 7: the loop would run for 4 and stop at 8.
    for (unsigned format = 1; format < cli::kAllFormats; format <<= 1) {
        const fs::path alone = dir / std::to_string(format);
        bake_into(alone, items, format);
        for (const auto &[name, bytes] : files_of(alone)) {
            ASSERT_EQ(all.count(name), 1u) << name;
            // The comparison sits inside EXPECT_TRUE so that a failure prints the file's name and
            // not the bytes of both files.
            EXPECT_TRUE(all.at(name) == bytes) << name << " differs from the one baked alone";
            ++compared;
        }
    }
    // The loop shows that each file baked alone is also in the full bake. The equal count shows
    // the reverse: the full bake holds no further file, and no two formats write the same name,
    // which would be counted twice.
    EXPECT_EQ(compared, all.size());
    // A single item's table is called motion.csv, without the item's name, but its content has to
    // be the same. For Cam this also checks that its .chan still follows the rig's motion when the
    // rig itself is not among the baked items.
    for (host::Item *item : items) {
        const fs::path alone = dir / ("item_" + item->name);
        bake_into(alone, {item}, cli::kFormatCsv | cli::kFormatChan);
        EXPECT_TRUE(read(alone / "motion.csv") == all.at("motion_" + item->name + ".csv"))
            << item->name << "'s table differs from the one baked alone";
        EXPECT_TRUE(read(alone / (item->name + ".chan")) == all.at(item->name + ".chan"))
            << item->name << "'s .chan differs from the one baked alone";
    }
}

// The module leaves a camera's lens alone, and every output carries it unchanged: a keyed
// field of view per frame in the .chan and the baked scene, its first frame's value in
// the glTF camera with the aspect ratio and planes, each to the last bit; read back from
// the shot, the lens is the same to double precision.
TEST_F(Bake, TheLensGoesThroughEveryOutputUnchanged) {
    host::Host host;
    load(host);
    build_rig(host);
    host::Item &cam = *host.scene().find("Cam");
    cam.lens.vertical_fov_deg.set_key(0.0, 32.5);
    // 61/3 has no finite binary or decimal form, so a writer that shortened its digits would fail
    // the exact comparisons below.
    cam.lens.vertical_fov_deg.set_key(2.0, 61.0 / 3.0);
    cam.lens.aspect_ratio = 2.39;
    cam.lens.near_plane = 0.0625;
    cam.lens.far_plane = 2500.5;
    // A copy taken before the bake, so the checks compare with the values set here even if the
    // bake were to alter the camera.
    const host::Lens lens = cam.lens;
    std::vector<host::Item *> items;
    std::string error;
    ASSERT_TRUE(cli::choose_bake_items(host, "Cam", items, error)) << error;
    // Frames 6 to 40 are 35 frames. Starting at 6, or 0.25 s, puts the first value between the two
    // keys, so an output that took the lens at time 0 would be noticed.
    ASSERT_TRUE(bake(host, items, cli::kFormatChan | cli::kFormatGltf | cli::kFormatScene, error,
                     cli::FrameRange{6, 40}))
        << error;
    EXPECT_EQ(cam.lens.vertical_fov_deg.keys().size(), 2u); // the module left it alone

    std::ifstream chan(dir / "Cam.chan");
    int lines = 0;
    for (std::string line; std::getline(chan, line); ++lines) {
        std::istringstream fields(line);
        // Of the eight fields only the first, the frame, and the last, the vertical field of view
        // in degrees, are checked here.
        double v[8];
        for (double &x : v) fields >> x;
        ASSERT_EQ(v[7], lens.vertical_fov_at(host.frame_time(static_cast<int>(v[0])))) << line;
    }
    EXPECT_EQ(lines, 35);

    host::Host baked;
    load(baked);
    ASSERT_TRUE(exchange::load_scene_file(baked, (dir / "baked.json").string(), error)) << error;
    const host::Item &back = *baked.scene().find("Cam");
    ASSERT_EQ(back.lens.vertical_fov_deg.keys().size(), 35u); // one key per baked frame
    // Each host turns the frame into a time with its own rate, so this also needs the scene file
    // to carry the frame rate over.
    for (int f = 6; f <= 40; ++f)
        EXPECT_EQ(back.lens.vertical_fov_at(baked.frame_time(f)),
                  lens.vertical_fov_at(host.frame_time(f)))
            << f;
    EXPECT_EQ(back.lens.aspect_ratio, 2.39);
    EXPECT_EQ(back.lens.near_plane, 0.0625);
    EXPECT_EQ(back.lens.far_plane, 2500.5);

    exchange::GltfImport shot;
    ASSERT_TRUE(exchange::read_gltf_file((dir / "shot.gltf").string(), "Cam", shot, error))
        << error;
    ASSERT_TRUE(shot.lens.perspective);
    // A glTF camera holds one fixed angle, in radians, so the animated field of view is reduced to
    // its value at the first baked frame, 6.
    EXPECT_EQ(shot.lens.yfov_rad, lens.vertical_fov_at(host.frame_time(6)) * kDeg);
    EXPECT_EQ(shot.lens.aspect_ratio, 2.39);
    EXPECT_EQ(shot.lens.znear, 0.0625);
    EXPECT_EQ(shot.lens.zfar, 2500.5);
    host::Host imported;
    load(imported);
    ASSERT_TRUE(
        cli::load_bake_input(imported, (dir / "shot.gltf").string(), std::nullopt, "Cam", error))
        << error;
    const host::Lens &in = imported.scene().find("Cam")->lens;
    // The angle went from degrees to radians and back, which may cost the last bit. The aspect
    // ratio and the planes are not converted and so have to be exact.
    EXPECT_NEAR(in.vertical_fov_at(0.0), lens.vertical_fov_at(host.frame_time(6)), 1e-12);
    EXPECT_EQ(in.aspect_ratio, 2.39);
    EXPECT_EQ(in.near_plane, 0.0625);
    EXPECT_EQ(in.far_plane, 2500.5);
}

// Bakes frames 100 to 199 of a longer shot, as one part of a split job would, and checks that both
// the table and the scene file cover just those 100 frames.
TEST_F(Bake, ChunkStartsAtItsFirstFrame) {
    host::Host host;
    load(host);
    host::Item &camera = exchange::build_demo_scene(host);
    std::string error;
    ASSERT_NE(host.attach_motion(camera, error, tavencam::cli::kMotionServerName), nullptr)
        << error;
    ASSERT_TRUE(bake(host, {&camera}, cli::kFormatCsv | cli::kFormatScene, error,
                     cli::FrameRange{100, 199}))
        << error;
    const auto got = rows(dir / "motion.csv");
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front()[0], 100.0);
    EXPECT_EQ(got.back()[0], 199.0);
    // The baked scene spans the chunk alone.
    exchange::SceneData baked;
    ASSERT_TRUE(exchange::parse_scene_text(read(dir / "baked.json"), "baked.json", baked, error));
    EXPECT_EQ(baked.frame_start, 100);
    EXPECT_EQ(baked.frame_end, 199);
    // The baked camera has one key per frame of the chunk on its position channel; the other items
    // are passed over.
    for (const exchange::SceneItemData &item : baked.items) {
        if (item.name == camera.name) {
            EXPECT_EQ(item.position[0].size(), 100u);
        }
    }

    // Outside the input's range: refused, nothing written.
    fs::remove_all(dir);
    // The range begins inside the input's 0 to 360 but ends outside it, and is refused whole
    // instead of being cut short at 360. The folder was removed first, so its absence afterwards
    // shows that a refused bake does not leave even an empty one.
    EXPECT_FALSE(bake(host, {&camera}, cli::kAllFormats, error, cli::FrameRange{300, 400}));
    EXPECT_NE(error.find("outside the input's frames 0 to 360"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Bake, FailedBakeLeavesEarlierFilesAsTheyWere) {
    // A folder named as one of the outputs makes that output fail after the others were
    // written beside their names.
    std::ofstream(dir / "motion.csv", std::ios::binary) << "earlier\n";
    // A file cannot take the place of a folder, so the scene output fails while the motion table
    // beside it could have succeeded.
    fs::create_directory(dir / "baked.json");
    host::Host host;
    load(host);
    host::Item &camera = exchange::build_demo_scene(host);
    std::string error;
    ASSERT_NE(host.attach_motion(camera, error, tavencam::cli::kMotionServerName), nullptr)
        << error;
    EXPECT_FALSE(bake(host, {&camera}, cli::kFormatCsv | cli::kFormatScene, error));
    EXPECT_NE(error.find("baked.json"), std::string::npos) << error;
    EXPECT_EQ(read(dir / "motion.csv"), "earlier\n");
    // Listing the whole folder also catches temporary files left behind. The names are sorted
    // because directory iteration has no fixed order.
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"baked.json", "motion.csv"}));
}

TEST_F(Bake, SettingsReachTheModuleThroughItsPanel) {
    // The same change three ways: a control value, a preset file holding it, and no change;
    // only the last differs from the others.
    auto baked = [&](const cli::BakeSettings &settings) {
        // A new host for each call keeps the settings of one bake from reaching the next. The
        // table is returned as text because the following call writes the same motion.csv.
        host::Host host;
        load(host);
        host::Item &camera = exchange::build_demo_scene(host);
        std::string error;
        EXPECT_NE(host.attach_motion(camera, error, tavencam::cli::kMotionServerName), nullptr)
            << error;
        EXPECT_TRUE(cli::apply_bake_settings(host, {&camera}, settings, error)) << error;
        EXPECT_TRUE(bake(host, {&camera}, cli::kFormatCsv, error)) << error;
        return read(dir / "motion.csv");
    };
    const std::string plain = baked({});
    const fs::path preset = dir / "strong-pulse.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the bake reads it.
    std::ofstream(preset) << "heartbeat_amount 2.000000\n";
    // The settings are, in order, a built-in preset's name, the path of a preset file, and a list
    // of CONTROL=VALUE texts; an empty one is not applied.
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
    // An empty item stands for all modified items. The message is only part of the expected error,
    // since it is searched for within the text.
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
        // The && skips the settings when the item is refused, so the error still holds the item's
        // message. The last two cases stop at the first call, the others at the second.
        const bool ok = cli::choose_bake_items(host, c.item, items, error) &&
                        cli::apply_bake_settings(host, items, c.settings, error);
        EXPECT_FALSE(ok) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

// A minus sign both separates the ends and marks negative frames: "-10--2" reads as -10 to -2. A
// single number is a range of one frame, while reversed, unfinished, fractional or too large
// numbers are refused with a message.
TEST(BakeArguments, FrameRangesAndFormats) {
    struct Range {
        const char *text;
        bool ok;
        int first, last;
    };
    for (const Range &r :
         {Range{"0-99", true, 0, 99}, Range{"-10--2", true, -10, -2}, Range{"-5-5", true, -5, 5},
          Range{"7-7", true, 7, 7}, Range{"9-3", false, 0, 0}, Range{"", false, 0, 0},
          Range{"12", true, 12, 12}, Range{"-3", true, -3, -3}, Range{"1-", false, 0, 0},
          Range{"a-b", false, 0, 0}, Range{"1.5", false, 0, 0},
          Range{"1-99999999999", false, 0, 0}}) {
        // No accepted case expects -1, so a parser that reported success without setting the range
        // would be caught.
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
    // The order of the names does not matter, as each one sets its own bit.
    EXPECT_EQ(bits, unsigned(cli::kFormatScene | cli::kFormatCsv));
    // An empty entry between two commas is refused, not skipped.
    EXPECT_FALSE(cli::parse_formats("csv,,plot", bits, error));
    EXPECT_FALSE(cli::parse_formats("csv,gltff", bits, error));
    EXPECT_NE(error.find("nearest: \"gltf\""), std::string::npos) << error;
}

TEST(Messages, NamesCannotActOnTheTerminal) {
    // Control characters in a name or path given by the user are shown, never sent.
    const std::pair<std::string, std::string> cases[] = {
        {"Shake Amount", "Shake Amount"},
        {"A\x1b[31m", "A\\x1b[31m"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\nnext\r\t\x7f", "line\\x0anext\\x0d\\x09\\x7f"},
        {"C:\\Shots\\caf\xc3\xa9.chan", "C:\\Shots\\caf\xc3\xa9.chan"},
#ifndef _WIN32
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"\xc2\xa0", "\xc2\xa0"},
#endif
    };
    for (const auto &[given, shown] : cases) EXPECT_EQ(cli::printable(given), shown) << shown;
}

TEST(MotionCsv, NumbersReadBackToTheSameDoubles) {
    // Positions, degrees and offsets from the keyed motion each read back to the double
    // the row was made from, however many digits that takes.
    tavencam::host::Item item;
    // The only keys are at time 0, so the keyed pose at 1/3 s is the same one, and the offsets are
    // simply the final values minus these numbers: 0.3 - 0.1 for x.
    item.key_position(0.0, 0.1, 1e-300, -3.0);
    item.key_rotation(0.0, 0.25, 0.0, 0.0);
    item.final_motion.time = 1.0 / 3.0;
    item.final_motion.position = {0.3, -2.5e-17, 12345.678901234567};
    item.final_motion.rotation = {1e-300, 3.141592653589793, -0.7};
    const tavencam::cli::MotionRow row = tavencam::cli::motion_row(item);
    std::string line;
    tavencam::cli::append_motion_csv_row(line, 10, row);
    std::vector<double> values;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) values.push_back(std::strtod(field.c_str(), nullptr));
    // Frame and time, then four groups of three: position, rotation, position offset and rotation
    // offset, 2 + 12 = 14.
    ASSERT_EQ(values.size(), 14u);
    // The expected values repeat the order of the calculation: a rotation offset is subtracted in
    // radians and then divided once. Converting both angles first could round differently and miss
    // the exact match.
    const double want[14] = {10,
                             1.0 / 3.0,
                             0.3,
                             -2.5e-17,
                             12345.678901234567,
                             1e-300 / kDeg,
                             3.141592653589793 / kDeg,
                             -0.7 / kDeg,
                             0.3 - 0.1,
                             -2.5e-17 - 1e-300,
                             12345.678901234567 + 3.0,
                             (1e-300 - 0.25) / kDeg,
                             3.141592653589793 / kDeg,
                             -0.7 / kDeg};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(values[i], want[i]) << "field " << i;
    // The row brings its own line end, so rows can be appended one after another to the same
    // string.
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
