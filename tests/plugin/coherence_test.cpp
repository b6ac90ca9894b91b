// Frame coherence: a frame looks the same however the host reached it. Random orders of
// evaluation over a smooth keyed path, every layer and both springs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "support/every_layer.h"
#include "support/module_services.h"

namespace tavencam {
namespace {

using test::evaluate_at;
using test::ModuleServices;
using test::TestInstance;
using test::Written;

constexpr int kFrames = 600;
double frame(int n) {
    return n / 30.0;
}

class CoherenceTest : public ::testing::Test {
protected:
    CoherenceTest() {
        // A walk that speeds up and slows down, bobs and turns: keys on every frame of a
        // smooth curve.
        for (int n = 0; n <= kFrames + 10; ++n) {
            const double t = frame(n);
            cam.key_position(t, 2.0 * t + 1.5 * std::sin(0.7 * t), 1.6 + 0.05 * std::sin(3.0 * t),
                             0.8 * std::sin(0.4 * t));
            cam.key_rotation(t, 0.6 * std::sin(0.5 * t), 0.1 * std::sin(0.9 * t),
                             0.05 * std::sin(1.3 * t));
        }
    }
    /// Output of each frame when every frame is played in order from frame 0.
    std::vector<Written> played(bool warm_up) {
        TestInstance ref{cam.id};
        test::set_every_layer_acting(*ref);
        ref->startup_enable = warm_up;
        std::vector<Written> out;
        for (int n = 0; n <= kFrames; ++n)
            out.push_back(evaluate_at(*ref, cam, services.scene, frame(n)));
        return out;
    }
    /// Evaluates the frames in the given order on a fresh instance, first at frame 0, and
    /// compares each output with the played one.
    void check_order(const std::vector<int> &order, const std::vector<Written> &ref, bool warm_up,
                     int trial) {
        TestInstance inst{cam.id};
        test::set_every_layer_acting(*inst);
        inst->startup_enable = warm_up;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int n = order[k];
            const Written w = evaluate_at(*inst, cam, services.scene, frame(n));
            for (int i = 0; i < 3; ++i) {
                ASSERT_NEAR(w.pos[i], ref[n].pos[i], 1e-9)
                    << "trial " << trial << " step " << k << " frame " << n << " pos " << i;
                ASSERT_NEAR(w.rot[i], ref[n].rot[i], 1e-9)
                    << "trial " << trial << " step " << k << " frame " << n << " rot " << i;
            }
        }
    }

    ModuleServices services;
    host::Item &cam = services.scene.add_item(LWI_CAMERA, "Camera");
};

TEST_F(CoherenceTest, JumpingForwardGivesThePlayedFrame) {
    const std::vector<Written> ref = played(true);
    // The offsets are not trivially small: the comparison means something.
    double largest = 0.0;
    for (const Written &w : ref) largest = std::max(largest, std::fabs(w.offset_rot(0)));
    ASSERT_GT(largest, 1e-3);
    std::mt19937 rng(20240601);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<int> order{0};
        std::uniform_int_distribution<int> step(0, trial % 4 == 0 ? 120 : 12);
        while (true) {
            const int next = order.back() + step(rng); // 0: the same frame again
            if (next > kFrames) break;
            order.push_back(next);
        }
        check_order(order, ref, true, trial);
    }
}

TEST_F(CoherenceTest, AnyOrderGivesThePlayedFrameWithoutWarmUp) {
    const std::vector<Written> ref = played(false);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> any(0, kFrames);
    for (int trial = 0; trial < 25; ++trial) {
        std::vector<int> order{0};
        for (int k = 0; k < 40; ++k) {
            // Mostly short plays, then a jump anywhere, forwards or back.
            int n = any(rng);
            const int run = static_cast<int>(rng() % 6);
            for (int r = 0; r < run && n <= kFrames; ++r) order.push_back(n++);
        }
        check_order(order, ref, false, trial);
    }
}

// A renderer with motion blur evaluates the camera between frames too. Its samples leave
// every whole frame as played, and a sample gives the same motion whenever it is taken.
TEST_F(CoherenceTest, MotionBlurSamplesLeaveThePlayedFrames) {
    const std::vector<Written> ref = played(true);
    TestInstance blurred{cam.id}, late{cam.id};
    test::set_every_layer_acting(*blurred);
    test::set_every_layer_acting(*late);
    std::vector<Written> samples;
    for (int n = 0; n <= kFrames; ++n) {
        samples.push_back(evaluate_at(*blurred, cam, services.scene, (n - 0.25) / 30.0));
        const Written w = evaluate_at(*blurred, cam, services.scene, frame(n));
        samples.push_back(evaluate_at(*blurred, cam, services.scene, (n + 0.25) / 30.0));
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(w.pos[i], ref[n].pos[i]) << "frame " << n;
            ASSERT_EQ(w.rot[i], ref[n].rot[i]) << "frame " << n;
        }
    }
    // The same samples taken backwards, each far from the one before.
    for (int n = kFrames; n >= 0; n -= 37) {
        const Written after = evaluate_at(*late, cam, services.scene, (n + 0.25) / 30.0);
        const Written before = evaluate_at(*late, cam, services.scene, (n - 0.25) / 30.0);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(after.pos[i], samples[2 * n + 1].pos[i]) << "frame " << n << " + 0.25";
            ASSERT_EQ(before.rot[i], samples[2 * n].rot[i]) << "frame " << n << " - 0.25";
        }
    }
}

/// FNV-1a over the bits of every written value.
std::uint64_t hash_outputs(const std::vector<Written> &outputs) {
    std::uint64_t h = 1469598103934665603ull;
    for (const Written &w : outputs) {
        unsigned char bytes[6 * sizeof(double)];
        std::memcpy(bytes, w.pos, sizeof w.pos);
        std::memcpy(bytes + sizeof w.pos, w.rot, sizeof w.rot);
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// The same evaluations give the same bits, whatever else is evaluated in between.
TEST_F(CoherenceTest, EvaluationIsDeterministic) {
    std::vector<int> order;
    std::mt19937 rng(5);
    for (int k = 0; k < 3000; ++k) order.push_back(static_cast<int>(rng() % (kFrames + 1)));
    std::sort(order.begin(), order.begin() + 1500); // a long play, then scrubbing
    auto run = [&](bool interleave) {
        TestInstance inst{cam.id}, other{cam.id};
        test::set_every_layer_acting(*inst);
        std::vector<Written> out;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (interleave)
                evaluate_at(*other, cam, services.scene, frame(order[order.size() - 1 - k]));
            out.push_back(evaluate_at(*inst, cam, services.scene, frame(order[k])));
        }
        return hash_outputs(out);
    };
    const std::uint64_t alone = run(false);
    EXPECT_EQ(run(false), alone);
    EXPECT_EQ(run(true), alone);
}

} // namespace
} // namespace tavencam
