// glTF camera moves: reading a node's world motion through its parents and samplers, the
// files refused and how, the shot the writer makes (checked against the rules a glTF
// reader relies on) and an exported shot read back as the keyed motion that went in.
//
// Index
//   Reading   a world motion through the parent, with linear and step keys, from both
//             file forms; bad files refused naming the file, the JSON path and the problem;
//             small files in memory: an animation per node, single-precision key times,
//             CUBICSPLINE, scale and the lens
//   Writing   a shot in a scratch folder: read back as the keyed motion, checked against
//             the rules a glTF reader relies on, and a writer given wrong frames or items
#include "support/scratch_folder.h"
#include "exchange/gltf_reader.h"
#include "exchange/gltf_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tavencam::exchange;
using json = nlohmann::json;

const std::string kFixtures = std::string(TAVENCAM_FIXTURES) + "/exchange/";

void expect_near3(const double *got, std::initializer_list<double> want, double tol,
                  const char *what) {
    int i = 0;
    for (double w : want) EXPECT_NEAR(got[i++], w, tol) << what << " " << i - 1;
}

// --- reading ---------------------------------------------------------------------------

// The camera of camera_rig: see make_gltf_fixtures.py. A rig at (1, 0, 0) turned 90
// degrees about +Y carries a camera that slides 2 units along its rig's -Z (LINEAR) and
// tilts up 60 degrees at 0.5 s (STEP). Expected values worked out by hand in the host's
// frame (Z mirrored).
TEST(GltfRead, WorldMotionThroughTheParentWithLinearAndStepKeys) {
    for (const char *file : {"camera_rig.gltf", "camera_rig.glb"}) {
        SCOPED_TRACE(file);
        GltfImport got;
        std::string error;
        ASSERT_TRUE(read_gltf_file(kFixtures + file, "", got, error)) << error;
        EXPECT_EQ(got.name, "Shot camera");
        EXPECT_TRUE(got.camera);
        EXPECT_TRUE(got.lens.perspective);
        EXPECT_EQ(got.lens.yfov_rad, 0.5);
        EXPECT_EQ(got.lens.znear, 0.1);
        EXPECT_EQ(got.lens.aspect_ratio, 0.0);                      // none in the file
        EXPECT_EQ(got.lens.zfar, 0.0);                              // none: infinite
        ASSERT_EQ(got.times, (std::vector<double>{0.0, 0.5, 1.0})); // both tracks' times
        EXPECT_TRUE(got.regular);
        EXPECT_EQ(got.spacing_s, 0.5);
        ASSERT_EQ(got.world.size(), 3u);
        const double tol = 1e-6; // the file's keys are single precision
        const double c60 = 0.5, s60 = std::sqrt(3.0) / 2;
        const struct {
            std::initializer_list<double> position, forward, up;
        } want[] = {
            {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
            {{0, 0, 0}, {-c60, s60, 0}, {s60, c60, 0}},
            {{-1, 0, 0}, {-c60, s60, 0}, {s60, c60, 0}},
        };
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            double right[3], up[3], forward[3];
            host_axes(got.world[k], right, up, forward);
            expect_near3(got.world[k].position, want[k].position, tol, "position");
            expect_near3(forward, want[k].forward, tol, "forward");
            expect_near3(up, want[k].up, tol, "up");
        }
    }
}

TEST(GltfRead, BadFilesAreRefusedNamingFileJsonPathAndProblem) {
    const struct {
        const char *file, *item, *message;
    } cases[] = {
        {"bad_no_camera.gltf", "", "nodes: no camera: no node carries a camera"},
        {"camera_rig.gltf", "Crane",
         "nodes: no node is named 'Crane' (the nodes are 'Rig', "
         "'Shot camera')"},
        {"bad_mismatched.gltf", "",
         "animations[0].samplers[0]: mismatched lengths: the input "
         "has 2 key times, the output 1 values"},
        {"bad_non_finite.gltf", "",
         "animations[0].samplers[0].output (accessors[1]): value 1 "
         "is not finite"},
        {"bad_cubicspline.gltf", "",
         "animations[0].samplers[0]: a CUBICSPLINE sampler holds an in-tangent, a value and "
         "an out-tangent for each key: its 2 key times need 6 output values, it has 2"},
        {"bad_missing_accessor.gltf", "",
         "animations[0].samplers[1].output: refers to accessor "
         "9, which is missing"},
        {"bad_decreasing_times.gltf", "",
         "animations[0].samplers[0].input: key times do not "
         "increase at key 1 (0.5 s after 1 s)"},
        {"bad_rotation_type.gltf", "",
         "animations[0].samplers[1].output (accessors[3]): type "
         "is VEC3, expected VEC4"},
        {"bad_no_buffer_view.gltf", "",
         "animations[0].samplers[0].output (accessors[1]): has "
         "no buffer view"},
        {"bad_huge_count.gltf", "",
         "animations[0].samplers[0].output (accessors[1]): "
         "4611686018427387904 values from byte 0 do not fit in "
         "bufferViews[1] of 24 bytes"},
        {"bad_missing_buffer.gltf", "",
         "buffer \"no_such_buffer.bin\": cannot open (No such file or directory)"},
        {"bad_not_json.gltf", "", "not a readable glTF file"},
        {"no_such_file.gltf", "", "cannot open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        GltfImport got;
        got.name = "untouched";
        std::string error;
        EXPECT_FALSE(read_gltf_file(kFixtures + c.file, c.item, got, error));
        EXPECT_EQ(error.rfind(kFixtures + c.file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(got.name, "untouched");
        EXPECT_TRUE(got.world.empty());
    }
}

// A small glTF in memory: `accessors` are float arrays (count, type) laid one after the
// other in one buffer given as a data URI; nodes, cameras and animations as JSON.
struct Blob {
    std::vector<float> values;
    const char *type; // "SCALAR", "VEC3", "VEC4"
};

std::string base64(const std::string &bytes) {
    static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

std::string small_gltf(const json &nodes, const std::vector<Blob> &blobs, const json &animations,
                       const json &cameras = json::array({{{"type", "perspective"},
                                                           {"perspective",
                                                            {{"yfov", 0.7}, {"znear", 0.1}}}}})) {
    std::string data;
    json views = json::array(), accessors = json::array();
    for (const Blob &b : blobs) {
        const std::size_t width = std::string(b.type) == "SCALAR" ? 1 : b.type[3] - '0';
        views.push_back(
            {{"buffer", 0}, {"byteOffset", data.size()}, {"byteLength", b.values.size() * 4}});
        accessors.push_back({{"bufferView", views.size() - 1},
                             {"componentType", 5126},
                             {"count", b.values.size() / width},
                             {"type", b.type}});
        data.append(reinterpret_cast<const char *>(b.values.data()), b.values.size() * 4);
    }
    json doc = {{"asset", {{"version", "2.0"}}},
                {"nodes", nodes},
                {"cameras", cameras},
                {"buffers",
                 {{{"byteLength", data.size()},
                   {"uri", "data:application/octet-stream;base64," + base64(data)}}}},
                {"bufferViews", views},
                {"accessors", accessors},
                {"animations", animations}};
    return doc.dump();
}

json channel(int sampler, int node, const char *path) {
    return {{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}};
}
json sampler(int input, int output, const char *interpolation = "LINEAR") {
    return {{"input", input}, {"output", output}, {"interpolation", interpolation}};
}

bool parse(const std::string &text, GltfImport &got, std::string &error,
           const std::string &animation = "", const std::string &item = "") {
    GltfReadOptions options;
    options.item = item;
    options.animation = animation;
    return parse_gltf(text, "mem.gltf", ".", options, got, error);
}

// A camera under a rig, each moved by an animation of its own (as Blender writes them by
// default): both motions count. Where two animations move the same node and path, the
// file is refused naming them unless --animation chooses; a name not in the file is
// refused listing the animations; "Keyed" wins in a shot of ours.
TEST(GltfRead, EachNodeTakesTheAnimationThatMovesIt) {
    const json nodes = {{{"name", "Rig"}, {"children", {1}}}, {{"name", "Cam"}, {"camera", 0}}};
    const std::vector<Blob> blobs = {{{0, 1}, "SCALAR"},
                                     {{0, 0, 0, 4, 0, 0}, "VEC3"},   // the rig: +X
                                     {{0, 0, 0, 0, 2, 0}, "VEC3"},   // the camera: +Y
                                     {{0, 0, 0, 0, 0, -6}, "VEC3"}}; // another: -Z
    const auto anim = [](const char *name, int output, int node) {
        return json{{"name", name},
                    {"channels", {channel(0, node, "translation")}},
                    {"samplers", {sampler(0, output)}}};
    };
    const std::string separate =
        small_gltf(nodes, blobs, {anim("RigAction", 1, 0), anim("CamAction", 2, 1)});
    const std::string rival = small_gltf(
        nodes, blobs, {anim("RigAction", 1, 0), anim("CamAction", 2, 1), anim("Other", 3, 1)});
    const std::string ours =
        small_gltf(nodes, blobs, {anim("Hand-held", 3, 1), anim("Keyed", 2, 1)});
    const struct {
        const std::string *file;
        const char *animation;
        double want[3]; // the camera's world position at 1 s (host frame: Z mirrored)
        const char *refusal;
    } cases[] = {
        {&separate, "", {4, 2, 0}, nullptr},
        {&separate, "CamAction", {4, 2, 0}, nullptr},
        {&rival, "CamAction", {4, 2, 0}, nullptr},
        {&rival, "Other", {4, 0, 6}, nullptr},
        {&ours, "", {0, 2, 0}, nullptr},
        {&ours, "Hand-held", {0, 0, 6}, nullptr},
        {&rival,
         "",
         {},
         "mem.gltf: nodes[1] ('Cam'): its translation is moved by several animations, "
         "'CamAction' and 'Other': choose one with --animation NAME"},
        {&rival,
         "RigAction",
         {},
         "mem.gltf: nodes[1] ('Cam'): its translation is moved by several animations, "
         "'CamAction' and 'Other', none of them 'RigAction': choose one"},
        {&separate,
         "Walk",
         {},
         "mem.gltf: animations: no animation is named 'Walk' (the animations are "
         "'RigAction', 'CamAction')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.animation);
        GltfImport got;
        std::string error;
        if (c.refusal != nullptr) {
            EXPECT_FALSE(parse(*c.file, got, error, c.animation));
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(parse(*c.file, got, error, c.animation)) << error;
        EXPECT_EQ(got.name, "Cam");
        Pose at_end{};
        ASSERT_TRUE(gltf_world_at(got, 1.0, at_end, error)) << error;
        expect_near3(at_end.position, {c.want[0], c.want[1], c.want[2]}, 1e-12, "position");
    }
}

// Key times stored in single precision, as Blender stores them, land on whole frames:
// every start and end frame from 1 to 240 at the common rates; times between frames do not.
TEST(GltfRead, SinglePrecisionKeyTimesAreWholeFrames) {
    for (double fps : {24.0, 25.0, 30.0, 30000.0 / 1001.0}) {
        SCOPED_TRACE(fps);
        for (int n = 1; n <= 240; ++n) {
            double frame = 0.0;
            const float time = static_cast<float>(n / fps);
            ASSERT_TRUE(whole_frame_of_time(time, fps, frame)) << n;
            ASSERT_EQ(frame, n);
            const float between = static_cast<float>((n + 0.25) / fps);
            ASSERT_FALSE(whole_frame_of_time(between, fps, frame)) << n;
        }
    }
}

// CUBICSPLINE as glTF 2.0 defines it: keys taken from a cubic, values and slopes per
// second, give the cubic back between keys of unequal spacing; a rotation spline is
// normalised after. Numbers and times are exact in single precision.
TEST(GltfRead, CubicSplineKeysFromACubicGiveTheCubicBack) {
    const auto p = [](double t) { return 0.5 + 1.25 * t - 0.75 * t * t + 0.125 * t * t * t; };
    const auto dp = [](double t) { return 1.25 - 1.5 * t + 0.375 * t * t; };
    const double times[] = {0.0, 0.5, 2.0, 3.0};
    // Per key: in-tangent, value, out-tangent. The translation's x follows the cubic, y
    // twice it, z stays; the rotation is (0, y, 0, w) with y the cubic and w a still 1.
    std::vector<float> translation, rotation;
    for (double t : times) {
        const float v = static_cast<float>(p(t)), d = static_cast<float>(dp(t));
        translation.insert(translation.end(), {d, 2 * d, 0.0f, v, 2 * v, 0.0f, d, 2 * d, 0.0f});
        rotation.insert(rotation.end(),
                        {0.0f, d, 0.0f, 0.0f, 0.0f, v, 0.0f, 1.0f, 0.0f, d, 0.0f, 0.0f});
    }
    const std::vector<Blob> blobs = {
        {{0.0f, 0.5f, 2.0f, 3.0f}, "SCALAR"}, {translation, "VEC3"}, {rotation, "VEC4"}};
    const json animations = {
        {{"channels", {channel(0, 0, "translation"), channel(1, 0, "rotation")}},
         {"samplers", {sampler(0, 1, "CUBICSPLINE"), sampler(0, 2, "CUBICSPLINE")}}}};
    const std::string file = small_gltf({{{"name", "Cam"}, {"camera", 0}}}, blobs, animations);
    GltfImport got;
    std::string error;
    ASSERT_TRUE(parse(file, got, error)) << error;
    EXPECT_EQ(got.times, (std::vector<double>{0.0, 0.5, 2.0, 3.0}));
    for (double t = -0.5; t <= 3.5; t += 0.0625) {
        SCOPED_TRACE(t);
        const double c = std::min(std::max(t, 0.0), 3.0); // held outside the keys
        Pose pose{};
        ASSERT_TRUE(gltf_world_at(got, t, pose, error)) << error;
        expect_near3(pose.position, {p(c), 2 * p(c), 0.0}, 1e-12, "position");
        // The spline of (0, y, 0, 1) normalised: a turn about Y by 2·atan(y).
        double want[4] = {0.0, p(c), 0.0, 1.0}, got_q[4], pos[3];
        const double n = std::sqrt(1.0 + p(c) * p(c));
        for (double &v : want) v /= n;
        to_right_handed(pose, pos, got_q);
        const double sign = got_q[3] * want[3] + got_q[1] * want[1] < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(sign * got_q[i], want[i], 1e-12) << i;
    }
}

// Long tracks (their channels read side by side, the poses sampled on several threads):
// the poses at thousands of times, in order, are gltf_world_at's to the bit, handed on in
// order; where the rig's scale reaches nothing, the failure is the one gltf_world_at meets
// first, and only the runs before it are handed on.
TEST(GltfRead, WorldPosesOnThreadsAreThoseOfEachTimeAlone) {
    constexpr int kRigKeys = 5000, kCamKeys = 3001;
    for (const bool collapses : {false, true}) {
        SCOPED_TRACE(collapses ? "the rig's scale reaches 0" : "a moving rig");
        std::vector<float> rig_times, rig_t, rig_r, rig_s, cam_times, cam_t, cam_r;
        for (int k = 0; k < kRigKeys; ++k) {
            const float t = 0.01f * static_cast<float>(k);
            const float a = 0.002f * static_cast<float>(k);
            rig_times.push_back(t);
            rig_t.insert(rig_t.end(), {std::sin(t), 0.1f * t, -t});
            rig_r.insert(rig_r.end(), {0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2)});
            const float scale = collapses && k >= 4000 ? 0.0f : 1.0f + 0.5f * std::sin(t);
            rig_s.insert(rig_s.end(), {scale, scale, scale});
        }
        for (int k = 0; k < kCamKeys; ++k) {
            const float t = 0.0173f * static_cast<float>(k); // between the rig's keys
            cam_times.push_back(t);
            cam_t.insert(cam_t.end(), {0.0f, 1.6f, std::cos(t)});
            cam_r.insert(cam_r.end(), {std::sin(t / 4), 0.0f, 0.0f, std::cos(t / 4)});
        }
        const std::vector<Blob> blobs = {
            {rig_times, "SCALAR"}, {rig_t, "VEC3"}, {rig_r, "VEC4"}, {rig_s, "VEC3"},
            {cam_times, "SCALAR"}, {cam_t, "VEC3"}, {cam_r, "VEC4"}};
        const json nodes = {{{"name", "Rig"}, {"children", {1}}}, {{"name", "Cam"}, {"camera", 0}}};
        const json animations = {
            {{"channels",
              {channel(0, 0, "translation"), channel(1, 0, "rotation"), channel(2, 0, "scale"),
               channel(3, 1, "translation"), channel(4, 1, "rotation")}},
             {"samplers",
              {sampler(0, 1), sampler(0, 2), sampler(0, 3), sampler(4, 5), sampler(4, 6)}}}};
        const std::string file = small_gltf(nodes, blobs, animations);
        GltfImport threaded, alone;
        GltfReadOptions options;
        options.key_poses = false; // the poses at the key times are not asked for
        std::string error;
        ASSERT_TRUE(parse_gltf(file, "mem.gltf", ".", options, threaded, error)) << error;
        ASSERT_TRUE(parse_gltf(file, "mem.gltf", ".", options, alone, error)) << error;
        std::vector<double> times;
        for (int k = -50; k < 10000; ++k) times.push_back(0.00531 * k);
        std::vector<Pose> poses;
        std::size_t next = 0;
        const auto take = [&](std::size_t first, const Pose *world, std::size_t count) {
            EXPECT_EQ(first, next);
            poses.insert(poses.end(), world, world + count);
            next = first + count;
        };
        std::string threaded_error;
        const bool done = gltf_world_poses(threaded, times, take, threaded_error);
        std::size_t failed_at = times.size();
        std::string alone_error;
        for (std::size_t k = 0; k < times.size(); ++k) {
            Pose pose{};
            if (!gltf_world_at(alone, times[k], pose, alone_error)) {
                failed_at = k;
                break;
            }
            if (k < poses.size()) {
                ASSERT_EQ(std::memcmp(&pose, &poses[k], sizeof pose), 0) << "time " << times[k];
            }
        }
        EXPECT_EQ(done, !collapses);
        if (!collapses) {
            EXPECT_EQ(poses.size(), times.size());
        } else {
            ASSERT_LT(failed_at, times.size());
            EXPECT_EQ(threaded_error, alone_error);
            EXPECT_NE(threaded_error.find("scales to nothing"), std::string::npos);
            EXPECT_LE(poses.size(), failed_at);
        }
    }
}

// A parent's scale applies to the positions below it; the camera's own scale is ignored
// and said so. The lens must be finite and positive.
TEST(GltfRead, ParentScaleMovesTheCameraItsOwnScaleDoesNot) {
    const json nodes = {
        {{"name", "Rig"}, {"scale", {2, 2, 2}}, {"children", {1}}},
        {{"name", "Cam"}, {"camera", 0}, {"translation", {1, 0, 0}}, {"scale", {3, 1, 1}}}};
    const std::vector<Blob> blobs = {{{0, 1}, "SCALAR"}, {{0, 0, 0, 0, 0, -1}, "VEC3"}};
    const json animations = {
        {{"channels", {channel(0, 1, "translation")}}, {"samplers", {sampler(0, 1)}}}};
    GltfImport got;
    std::string error;
    ASSERT_TRUE(parse(small_gltf(nodes, blobs, animations), got, error)) << error;
    Pose pose{};
    ASSERT_TRUE(gltf_world_at(got, 1.0, pose, error)) << error;
    expect_near3(pose.position, {0, 0, 2}, 1e-12, "position"); // (0, 0, -1) twice, mirrored
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_EQ(got.notes[0].rfind("nodes[1] ('Cam'): its own scale is ignored", 0), 0u)
        << got.notes[0];

    const struct {
        json perspective;
        const char *refusal;
    } lenses[] = {
        {{{"yfov", -0.5}, {"znear", 0.1}}, "cameras[0].perspective.yfov: -0.5 is not an angle"},
        {{{"yfov", 0.5}, {"znear", 0.0}},
         "cameras[0].perspective.znear: 0 is not a finite positive"},
        {{{"yfov", 0.5}, {"znear", 0.1}, {"aspectRatio", -1.5}},
         "cameras[0].perspective.aspectRatio: -1.5 is not"},
        {{{"yfov", 0.5}, {"znear", 0.1}, {"zfar", -3}}, "cameras[0].perspective.zfar: -3 is not"},
    };
    for (const auto &l : lenses) {
        SCOPED_TRACE(l.refusal);
        const json cameras = {{{"type", "perspective"}, {"perspective", l.perspective}}};
        EXPECT_FALSE(parse(small_gltf(nodes, blobs, animations, cameras), got, error));
        EXPECT_EQ(error.rfind(std::string("mem.gltf: ") + l.refusal, 0), 0u) << error;
    }
}

// --- writing ---------------------------------------------------------------------------

struct ShotFiles : ::testing::Test {
    tavencam::test::ScratchFolder scratch{"tavencam-gltf"};
    const fs::path dir = scratch.path();
    static std::string read(const fs::path &path) { return tavencam::test::read_file(path); }
};

// A small shot: a dolly (keyed only) carrying a modified camera, and a free witness camera
// turning past half a turn. Keyed motions start with angles in their principal range.
// The camera has a lens of its own; the witness camera's lens is not one (the default).
const std::vector<ShotItem> kItems = {
    {"Dolly", -1, false, 0.0, false},
    {"Camera", 0, true, 0.6, true, 2.39, 0.125, 321.5},
    {"Witness cam", -1, true, std::nan(""), false, -1.0, 0.0, std::nan("")},
};
constexpr double kFps = 24.0;
constexpr int kFirstFrame = -3, kFrames = 300;

Pose keyed_pose(int item, int frame) {
    const double t = frame / kFps;
    switch (item) {
    case 0:
        return Pose{{2.0 * t, 0.0, 5.0 - t}, {0.3 * t, 0.0, 0.0}};
    case 1:
        return Pose{{0.1, 1.6 + 0.01 * t, 0.2}, {-0.2 + 0.1 * t, 0.15 * std::sin(t), 0.05}};
    default:
        return Pose{{-4, 2, 1.5 * t}, {2.5 + 0.12 * t, -0.3, 0.2 * std::cos(t)}};
    }
}

Pose final_pose(int item, int frame) {
    Pose p = keyed_pose(item, frame);
    if (kItems[item].modified) {
        p.position[1] += 0.02 * std::sin(frame * 0.7);
        p.hpb[2] += 0.01 * std::cos(frame * 1.3);
    }
    return p;
}

void write_shot(const fs::path &dir) {
    std::FILE *bin = std::fopen((dir / "shot.bin").string().c_str(), "wb");
    std::FILE *gltf = std::fopen((dir / "shot.gltf").string().c_str(), "wb");
    ASSERT_TRUE(bin && gltf);
    GltfShotWriter writer(kItems, kFps, kFrames, bin, "shot.bin");
    for (int f = kFirstFrame; f < kFirstFrame + kFrames; ++f) {
        Pose final_local[3], keyed_local[3];
        for (int i = 0; i < 3; ++i) {
            final_local[i] = final_pose(i, f);
            keyed_local[i] = keyed_pose(i, f);
        }
        ASSERT_TRUE(writer.frame(f, final_local, keyed_local)) << f;
    }
    std::string error;
    EXPECT_TRUE(writer.finish(gltf, error)) << error;
    EXPECT_EQ(std::fclose(bin), 0);
    EXPECT_EQ(std::fclose(gltf), 0);
}

TEST_F(ShotFiles, ReadingTheShotBackGivesTheKeyedMotion) {
    ASSERT_NO_FATAL_FAILURE(write_shot(dir));
    const std::string path = (dir / "shot.gltf").string();
    const struct {
        const char *item;
        bool camera;
        double yfov, aspect, znear, zfar;
    } reads[] = {{"", true, 0.6, 2.39, 0.125, 321.5}, // the first camera: the modified one
                 {"Dolly", false, 0.0, 0.0, 0.0, 0.0},
                 {"Witness cam", true, 0.6981317007977318, 16.0 / 9.0, 0.01, 1000.0}};
    for (const auto &r : reads) {
        SCOPED_TRACE(r.item);
        GltfImport got;
        std::string error;
        ASSERT_TRUE(read_gltf_file(path, r.item, got, error)) << error;
        EXPECT_EQ(got.camera, r.camera);
        // The lens goes out and back in doubles: unchanged.
        EXPECT_EQ(got.lens.perspective, r.camera);
        EXPECT_EQ(got.lens.yfov_rad, r.yfov);
        EXPECT_EQ(got.lens.aspect_ratio, r.aspect);
        EXPECT_EQ(got.lens.znear, r.znear);
        EXPECT_EQ(got.lens.zfar, r.zfar);
        EXPECT_TRUE(got.regular);
        EXPECT_NEAR(got.spacing_s, 1 / kFps, 1e-12);
        ASSERT_EQ(got.world.size(), static_cast<std::size_t>(kFrames));
        const int item = r.item[0] == 0 ? 1 : r.item[0] == 'D' ? 0 : 2;
        EXPECT_EQ(got.name, kItems[item].name);
        for (int k = 0; k < kFrames; ++k) {
            const int f = kFirstFrame + k;
            ASSERT_EQ(got.times[k], f / kFps) << k;
            Pose want = keyed_pose(item, f);
            if (kItems[item].parent >= 0) want = compose(keyed_pose(kItems[item].parent, f), want);
            for (int i = 0; i < 3; ++i) {
                ASSERT_NEAR(got.world[k].position[i], want.position[i], 1e-12) << k;
            }
            if (kItems[item].parent < 0) {
                // Unparented: the very angles, past half a turn included.
                for (int i = 0; i < 3; ++i)
                    ASSERT_NEAR(got.world[k].hpb[i], want.hpb[i], 1e-12) << k;
            } else {
                const Rotation a = rotation_from_hpb(got.world[k].hpb);
                const Rotation b = rotation_from_hpb(want.hpb);
                for (int i = 0; i < 9; ++i) {
                    ASSERT_NEAR(a.m[i / 3][i % 3], b.m[i / 3][i % 3], 1e-12) << k;
                }
            }
        }
    }
}

// The values of a single-precision accessor, as any glTF reader would take them.
std::vector<float> accessor_values(const json &doc, const std::string &bin, int index) {
    const json &a = doc["accessors"][index];
    const json &v = doc["bufferViews"][a["bufferView"].get<int>()];
    const std::size_t offset = v["byteOffset"].get<std::size_t>() + a.value("byteOffset", 0u);
    const std::size_t n = a["count"].get<std::size_t>() * (a["type"] == "SCALAR" ? 1u
                                                           : a["type"] == "VEC3" ? 3u
                                                                                 : 4u);
    std::vector<float> out(n);
    std::memcpy(out.data(), bin.data() + offset, n * sizeof(float));
    return out;
}

TEST_F(ShotFiles, TheShotKeepsTheRulesAGltfReaderReliesOn) {
    ASSERT_NO_FATAL_FAILURE(write_shot(dir));
    const json doc = json::parse(read(dir / "shot.gltf"));
    const std::string bin = read(dir / "shot.bin");

    EXPECT_EQ(doc["asset"]["version"], "2.0");
    ASSERT_EQ(doc["buffers"].size(), 1u);
    EXPECT_EQ(doc["buffers"][0]["uri"], "shot.bin");
    EXPECT_EQ(doc["buffers"][0]["byteLength"].get<std::size_t>(), bin.size());

    // Nodes: one per item, each child listed once under its parent, roots in the scene.
    ASSERT_EQ(doc["nodes"].size(), kItems.size());
    std::map<int, int> parent_of;
    for (std::size_t n = 0; n < kItems.size(); ++n) {
        EXPECT_EQ(doc["nodes"][n]["name"], kItems[n].name);
        for (const json &c : doc["nodes"][n].value("children", json::array())) {
            EXPECT_TRUE(parent_of.emplace(c.get<int>(), static_cast<int>(n)).second);
        }
        EXPECT_EQ(doc["nodes"][n].contains("camera"), kItems[n].camera);
    }
    for (std::size_t n = 0; n < kItems.size(); ++n) {
        EXPECT_EQ(parent_of.count(static_cast<int>(n)) ? parent_of[static_cast<int>(n)] : -1,
                  kItems[n].parent);
    }
    EXPECT_EQ(doc["scenes"][doc["scene"].get<int>()]["nodes"], json::array({0, 2}));
    for (const json &camera : doc["cameras"]) {
        EXPECT_EQ(camera["type"], "perspective");
        EXPECT_GT(camera["perspective"]["yfov"].get<double>(), 0.0);
        EXPECT_GT(camera["perspective"]["znear"].get<double>(), 0.0);
    }

    // Views inside the buffer, without strides; accessors aligned, with their true bounds.
    for (const json &v : doc["bufferViews"]) {
        EXPECT_LE(v["byteOffset"].get<std::size_t>() + v["byteLength"].get<std::size_t>(),
                  bin.size());
        EXPECT_FALSE(v.contains("byteStride"));
    }
    for (std::size_t a = 0; a < doc["accessors"].size(); ++a) {
        SCOPED_TRACE(a);
        const json &acc = doc["accessors"][a];
        EXPECT_EQ(acc["componentType"], 5126);
        EXPECT_EQ(acc["count"], kFrames);
        EXPECT_EQ(
            doc["bufferViews"][acc["bufferView"].get<int>()]["byteOffset"].get<std::size_t>() % 4,
            0u);
        const std::vector<float> values = accessor_values(doc, bin, static_cast<int>(a));
        const std::size_t c = acc["min"].size();
        ASSERT_EQ(acc["max"].size(), c);
        for (std::size_t i = 0; i < c; ++i) {
            float lo = values[i], hi = values[i];
            for (std::size_t k = i; k < values.size(); k += c) {
                lo = std::min(lo, values[k]);
                hi = std::max(hi, values[k]);
            }
            EXPECT_EQ(acc["min"][i].get<float>(), lo);
            EXPECT_EQ(acc["max"][i].get<float>(), hi);
        }
    }

    // Animations: "Hand-held" moves every item, the modified camera along its final
    // motion; "Keyed" moves only the modified camera, along its keyed motion. Times
    // increase, outputs match inputs in count, one channel per node and path.
    ASSERT_EQ(doc["animations"].size(), 2u);
    EXPECT_EQ(doc["animations"][0]["name"], "Hand-held");
    EXPECT_EQ(doc["animations"][1]["name"], "Keyed");
    for (int anim = 0; anim < 2; ++anim) {
        SCOPED_TRACE(anim);
        const json &animation = doc["animations"][anim];
        std::set<std::pair<int, std::string>> targets;
        for (const json &channel : animation["channels"]) {
            const int node = channel["target"]["node"].get<int>();
            const std::string path = channel["target"]["path"].get<std::string>();
            EXPECT_TRUE(targets.emplace(node, path).second);
            const json &sampler = animation["samplers"][channel["sampler"].get<int>()];
            EXPECT_EQ(sampler["interpolation"], "LINEAR");
            const std::vector<float> times = accessor_values(doc, bin, sampler["input"].get<int>());
            for (std::size_t k = 1; k < times.size(); ++k) ASSERT_GT(times[k], times[k - 1]);
            const std::vector<float> out = accessor_values(doc, bin, sampler["output"].get<int>());
            const std::size_t c = path == "rotation" ? 4 : 3;
            ASSERT_EQ(out.size(), times.size() * c);
            const bool final_motion = anim == 0 && kItems[node].modified;
            for (int k = 0; k < kFrames; k += 37) {
                const Pose pose = final_motion ? final_pose(node, kFirstFrame + k)
                                               : keyed_pose(node, kFirstFrame + k);
                double pos[3], quat[4];
                to_right_handed(pose, pos, quat);
                if (c == 3) {
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(out[k * 3 + i], static_cast<float>(pos[i]));
                } else {
                    // Either sign of the quaternion is the same rotation.
                    const double dot = out[k * 4] * quat[0] + out[k * 4 + 1] * quat[1] +
                                       out[k * 4 + 2] * quat[2] + out[k * 4 + 3] * quat[3];
                    EXPECT_NEAR(std::abs(dot), 1.0, 1e-6);
                }
            }
        }
        EXPECT_EQ(targets.size(), anim == 0 ? 2 * kItems.size() : 2u);
    }
}

TEST_F(ShotFiles, AWriterGivenTheWrongFramesOrItemsSaysSo) {
    const Pose rest[2] = {Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{0, 0, 0}, {0, 0, 0}}};
    const std::vector<ShotItem> two = {{"A", -1, false, 0, false}, {"B", 0, true, 0.5, true}};
    const struct {
        const char *what;
        std::vector<ShotItem> items;
        double fps;
        std::vector<double> frames;
        const char *message;
    } cases[] = {
        {"fewer frames", two, 24, {1, 2}, "2 frames came of the 3 announced"},
        {"more frames", two, 24, {1, 2, 3, 4}, "more frames than the 3 announced"},
        {"frames not in order", two, 24, {1, 3, 2}, "frame 2 does not come after frame 3"},
        {"a cycle",
         {{"A", 1, false, 0, false}, {"B", 0, false, 0, false}},
         24,
         {1},
         "the parents of item 'A' form a cycle"},
        {"a parent out of range",
         {{"A", 2, false, 0, false}, {"B", -1, false, 0, false}},
         24,
         {1},
         "item 'A' has parent 2, which is not another item"},
        {"no frame rate", two, 0, {1}, "frames per second 0 is not a positive number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE *bin = std::fopen((dir / "shot.bin").string().c_str(), "wb");
        std::FILE *gltf = std::fopen((dir / "shot.gltf").string().c_str(), "wb");
        ASSERT_TRUE(bin && gltf);
        GltfShotWriter writer(c.items, c.fps, 3, bin, "shot.bin");
        for (double f : c.frames) writer.frame(f, rest, rest);
        std::string error;
        EXPECT_FALSE(writer.finish(gltf, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        std::fclose(bin);
        std::fclose(gltf);
        EXPECT_EQ(fs::file_size(dir / "shot.gltf"), 0u); // no JSON written
    }
}

} // namespace
