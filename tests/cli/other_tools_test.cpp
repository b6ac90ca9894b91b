// Camera moves written by another tool: Blender 3.4's glTF and .chan exporters, every way
// a user may set them (tests/fixtures/blender/make_fixtures.py), baked with the hand-held
// motion off. Each must give back, on every frame from the first to the last, the world
// transform and lens Blender itself printed for the camera (ROT_truth.txt).
#include "support/scratch_folder.h"
#include "cli/bake.h"
#include "exchange/chan_file.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tavencam;

constexpr double kPi = 3.141592653589793;
const std::string kBlender = std::string(TAVENCAM_FIXTURES) + "/blender/";

// One frame as Blender printed it: glTF's frame, the camera looking down its -Z.
struct Truth {
    double position[3], quat[4], vfov_deg, aspect, near_plane, far_plane;
};

std::map<int, Truth> read_truth(const std::string &file) {
    std::map<int, Truth> frames;
    std::ifstream in(kBlender + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double frame = 0;
        Truth t{};
        fields >> frame >> t.position[0] >> t.position[1] >> t.position[2] >> t.quat[0] >>
            t.quat[1] >> t.quat[2] >> t.quat[3] >> t.vfov_deg >> t.aspect >> t.near_plane >>
            t.far_plane;
        frames[static_cast<int>(frame)] = t;
    }
    return frames;
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix &a, const Matrix &b) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

Matrix axis(int which, double deg) {
    const double a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
    Matrix r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const int u = (which + 1) % 3, v = (which + 2) % 3;
    r[u][u] = c, r[u][v] = -s, r[v][u] = s, r[v][v] = c;
    return r;
}

Matrix of_quaternion(const double q_in[4]) {
    const double n =
        std::sqrt(q_in[0] * q_in[0] + q_in[1] * q_in[1] + q_in[2] * q_in[2] + q_in[3] * q_in[3]);
    const double x = q_in[0] / n, y = q_in[1] / n, z = q_in[2] / n, w = q_in[3] / n;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// The angle (degrees) of the rotation from a to b, accurate for small angles.
double angle_between(const Matrix &a, const Matrix &b) {
    Matrix d{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) d[i][j] += a[k][i] * b[k][j];
    const double sx = d[2][1] - d[1][2], sy = d[0][2] - d[2][0], sz = d[1][0] - d[0][1];
    return std::atan2(std::sqrt(sx * sx + sy * sy + sz * sz), d[0][0] + d[1][1] + d[2][2] - 1) *
           180 / kPi;
}

// The .chan angles (degrees, ZXY: Ry·Rx·Rz) the bake writes, as a matrix.
Matrix of_chan_zxy(const double deg[3]) {
    return multiply(axis(1, deg[1]), multiply(axis(0, deg[0]), axis(2, deg[2])));
}

struct Fixture {
    const char *file;
    const char *truth;
    double fps;        ///< --fps, 0 for none
    const char *order; ///< --chan-order
    /// The frames where the file holds Blender's rotation exactly; empty: every frame.
    std::vector<int> exact_frames;
    const char *item = ""; ///< --item
};

class OtherTools : public ::testing::TestWithParam<Fixture> {
protected:
    tavencam::test::ScratchFolder scratch{"tavencam-other-tools"};
    const fs::path dir = scratch.path();
};

// Baked with the hand-held motion off, every frame from the first to the last is the
// camera's world transform as Blender printed it, within 1e-5 units and 1e-4 degrees, and
// its lens within 1e-6 (the .chan output's eighth column, the glTF camera's entries).
TEST_P(OtherTools, BakeGivesBlendersCameraBack) {
    const Fixture &f = GetParam();
    const std::map<int, Truth> truth = read_truth(f.truth);
    ASSERT_EQ(truth.size(), 120u);
    std::string error;
    host::Host host;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    cli::BakeInputOptions options;
    if (f.fps > 0) options.fps = f.fps;
    options.item = f.item;
    ASSERT_TRUE(exchange::parse_chan_order(f.order, options.chan_order));
    cli::BakeInput input;
    ASSERT_TRUE(cli::load_bake_input(host, kBlender + f.file, options, input, error)) << error;
    std::vector<host::Item *> items;
    ASSERT_TRUE(cli::choose_bake_items(host, "", items, error)) << error;
    cli::BakeSettings off;
    off.sets = {"Mix=0"};
    ASSERT_TRUE(cli::apply_bake_settings(host, items, off, error)) << error;
    cli::BakeOutputs outputs;
    outputs.out_dir = dir.string();
    outputs.formats = cli::kFormatChan | cli::kFormatGltf;
    outputs.name = "shot";
    cli::BakeResult result;
    ASSERT_TRUE(cli::bake_scene(host, items, outputs, result, error)) << error;
    EXPECT_EQ(host.frame_rate(), 24.0);

    std::vector<exchange::ChanSample> baked;
    ASSERT_TRUE(exchange::read_chan_file((dir / "shot.chan").string(), baked, error)) << error;
    ASSERT_EQ(baked.size(), 120u); // frames 1 to 120, none lost to single-precision times
    std::ifstream in(dir / "shot.chan");
    double worst_position = 0, worst_angle = 0, worst_fov = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double v[8];
        for (double &x : v) fields >> x;
        const int frame = static_cast<int>(v[0]);
        ASSERT_EQ(truth.count(frame), 1u) << frame;
        const Truth &t = truth.at(frame);
        const bool exact =
            f.exact_frames.empty() ||
            std::find(f.exact_frames.begin(), f.exact_frames.end(), frame) != f.exact_frames.end();
        if (!exact) continue;
        for (int i = 0; i < 3; ++i)
            worst_position = std::max(worst_position, std::abs(v[1 + i] - t.position[i]));
        worst_angle =
            std::max(worst_angle, angle_between(of_chan_zxy(v + 4), of_quaternion(t.quat)));
        worst_fov = std::max(worst_fov, std::abs(v[7] - t.vfov_deg));
    }
    EXPECT_EQ(baked.front().frame, 1);
    EXPECT_EQ(baked.back().frame, 120);
    EXPECT_LE(worst_position, 1e-5);
    EXPECT_LE(worst_angle, 1e-4);
    EXPECT_LE(worst_fov, 1e-6);

    // The glTF shot's camera: the lens at the first frame, in the file's own units.
    std::ifstream gltf(dir / "shot.gltf");
    std::stringstream text;
    text << gltf.rdbuf();
    const std::string doc = text.str();
    const Truth &first = truth.at(1);
    const auto number_after = [&doc](const std::string &key) {
        const std::size_t at = doc.find("\"" + key + "\"");
        return at == std::string::npos ? std::nan("")
                                       : std::strtod(doc.c_str() + doc.find(':', at) + 1, nullptr);
    };
    EXPECT_NEAR(number_after("yfov") * 180 / kPi, first.vfov_deg, 1e-6);
    if (std::string(f.file).find(".chan") == std::string::npos) {
        EXPECT_NEAR(number_after("aspectRatio"), first.aspect, 1e-6);
        EXPECT_NEAR(number_after("znear"), first.near_plane, 1e-6);
        EXPECT_NEAR(number_after("zfar"), first.far_plane, 1e-6);
    }
}

// Every way Blender 3.4 writes the move (see make_fixtures.py). With Euler rotations and
// sampling off, Blender's exporter turns each key into a quaternion and its spline between
// keys is its own approximation of Blender's curve: that file holds the camera exactly only
// where every key lies, at the first and last frames.
INSTANTIATE_TEST_SUITE_P(
    Blender, OtherTools,
    ::testing::Values(Fixture{"euler_default.glb", "euler_truth.txt", 0, "ZXY", {}},
                      Fixture{"euler_default.gltf", "euler_truth.txt", 0, "ZXY", {}},
                      Fixture{"euler_merged.glb", "euler_truth.txt", 0, "ZXY", {}},
                      Fixture{"quat_default.glb", "quat_truth.txt", 0, "ZXY", {}, "Camera"},
                      Fixture{"euler_cubic.glb", "euler_truth.txt", 24, "ZXY", {1, 120}},
                      Fixture{"quat_default.glb", "quat_truth.txt", 0, "ZXY", {}},
                      Fixture{"quat_default.gltf", "quat_truth.txt", 0, "ZXY", {}},
                      Fixture{"quat_merged.glb", "quat_truth.txt", 0, "ZXY", {}},
                      Fixture{"quat_cubic.glb", "quat_truth.txt", 24, "ZXY", {}},
                      Fixture{"euler_xyz.chan", "euler_truth.txt", 24, "XYZ", {}},
                      Fixture{"euler_zxy.chan", "euler_truth.txt", 24, "ZXY", {}},
                      Fixture{"quat_xyz.chan", "quat_truth.txt", 24, "XYZ", {}},
                      Fixture{"quat_zxy.chan", "quat_truth.txt", 24, "ZXY", {}}),
    [](const ::testing::TestParamInfo<Fixture> &param) {
        std::string name = param.param.file;
        if (param.param.item[0] != 0) name += std::string("_item_") + param.param.item;
        for (char &c : name)
            if (c == '.') c = '_';
        return name;
    });

} // namespace
