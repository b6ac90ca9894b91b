// Render-farm chunks through the host: a fresh host that evaluates only its own chunk of
// frames writes, bit for bit, what one host playing every frame from 0 writes.
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavencam {
namespace {

/// The written position and rotation of every frame from `first` to `last` of the demo,
/// in a host of its own that evaluates nothing else. `prepare` adjusts the instance.
template <class Prepare>
std::vector<host::FinalMotion> render_chunk(int first, int last, Prepare prepare,
                                            int scene_first = 0) {
    host::Host host;
    std::string error;
    EXPECT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    host::Item &cam = exchange::build_demo_scene(host);
    host.set_frame_range(scene_first, exchange::kDemoLastFrame);
    host::MotionModifier *m = host.attach_motion(cam, error, tavencam::kServerName);
    EXPECT_NE(m, nullptr) << error;
    if (m == nullptr) return {};
    prepare(*static_cast<MotionInstance *>(m->instance));
    std::vector<host::FinalMotion> out;
    for (int n = first; n <= last; ++n) {
        host.evaluate_frame(n);
        out.push_back(cam.final_motion);
    }
    return out;
}

/// Compares a chunk from frame `first` with the full render from frame `whole_first`.
void expect_same_frames(const std::vector<host::FinalMotion> &whole, int first,
                        const std::vector<host::FinalMotion> &chunk, const char *what,
                        int whole_first = 0) {
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const host::FinalMotion &a = chunk[i], &b = whole[first - whole_first + i];
        const int n = first + static_cast<int>(i);
        ASSERT_EQ(a.time, b.time) << what << " frame " << n;
        ASSERT_EQ(a.position.x, b.position.x) << what << " frame " << n;
        ASSERT_EQ(a.position.y, b.position.y) << what << " frame " << n;
        ASSERT_EQ(a.position.z, b.position.z) << what << " frame " << n;
        ASSERT_EQ(a.rotation.x, b.rotation.x) << what << " frame " << n;
        ASSERT_EQ(a.rotation.y, b.rotation.y) << what << " frame " << n;
        ASSERT_EQ(a.rotation.z, b.rotation.z) << what << " frame " << n;
    }
}

TEST(FarmChunks, EachChunkAloneWritesTheFramesOfOneFullRender) {
    struct Setting {
        const char *name;
        void (*prepare)(MotionInstance &);
    } settings[] = {
        {"defaults", [](MotionInstance &) {}},
        {"rate limits and warm-up",
         [](MotionInstance &inst) {
             inst.limit_speed = 0.05;
             inst.limit_ang_rate = 4.0;
             inst.startup_enable = 1;
             inst.trail_show = 1;
         }},
    };
    const int chunks[][2] = {{0, 99}, {100, 199}, {200, exchange::kDemoLastFrame}};
    for (const Setting &s : settings) {
        const std::vector<host::FinalMotion> whole =
            render_chunk(0, exchange::kDemoLastFrame, s.prepare);
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(exchange::kDemoLastFrame + 1));
        for (const auto &c : chunks) {
            expect_same_frames(whole, c[0], render_chunk(c[0], c[1], s.prepare), s.name);
            if (HasFatalFailure()) return;
        }
    }
}

// A scene whose frames start before 0 starts the motion at its first frame: a chunk
// anywhere in it gives the frames of the full render from there, read from the scene's
// range as the host gives it.
TEST(FarmChunks, AChunkOfASceneStartingBeforeZeroWritesTheFramesOfTheFullRender) {
    constexpr int kFirst = -48;
    const auto defaults = [](MotionInstance &) {};
    const std::vector<host::FinalMotion> whole =
        render_chunk(kFirst, exchange::kDemoLastFrame, defaults, kFirst);
    for (int first : {-20, 1, 100, 200}) {
        expect_same_frames(whole, first, render_chunk(first, first + 40, defaults, kFirst),
                           "scene from -48", kFirst);
        if (HasFatalFailure()) return;
    }
    // The origin is not 0: the same chunk in a scene that starts at 0 differs.
    const std::vector<host::FinalMotion> from_zero = render_chunk(100, 100, defaults);
    EXPECT_NE(from_zero[0].rotation.x, whole[100 - kFirst].rotation.x);
}

} // namespace
} // namespace tavencam
