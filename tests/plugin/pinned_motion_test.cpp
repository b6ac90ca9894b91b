// Pinned motion: long evaluated sequences of the built module through the stand-in host,
// reduced to one hash each. Every frame the module writes in playback, jumps, rewinds,
// repeats and sub-frame steps, with every layer, a target, curves, envelopes, limits and
// the rig profiles, goes into a hash; a change of any bit of any frame changes it.
//
// The hashes hold for the C library these tests are built against on Linux (the last
// bits of sin, exp and tanh are the library's); other platforms skip the comparison.
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "plugin/channels.h"
#include "plugin/instance.h"
#include "support/every_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavencam {
namespace {

/// FNV-1a over the bits of every written position and rotation, in evaluation order.
class MotionHash {
public:
    void add(const host::FinalMotion &f) {
        const double v[7] = {f.time,       f.position.x, f.position.y, f.position.z,
                             f.rotation.x, f.rotation.y, f.rotation.z};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

/// The times of one long sequence: playback from `first`, then a fixed pseudo-random mix
/// of short plays, forward jumps, rewinds, repeats and a few times between frames, and a
/// jump of nearly 5000 frames.
std::vector<double> sequence(int first, int last, double fps) {
    std::vector<double> times;
    for (int n = first; n <= last; ++n) times.push_back(n / fps);
    std::uint32_t x = 12345u;
    auto next = [&x](std::uint32_t mod) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % mod;
    };
    int n = last;
    for (int k = 0; k < 300; ++k) {
        switch (next(6)) {
        case 0:
            n = static_cast<int>(next(static_cast<std::uint32_t>(last + 1)));
            break; // anywhere
        case 1:
            n += 1 + static_cast<int>(next(40));
            break; // jump on
        case 2:
            n -= 1 + static_cast<int>(next(30));
            break; // back
        case 3:
            break; // again
        case 4:
            times.push_back((n + 0.5) / fps);
            break; // sub-frame
        default:
            for (int r = 0; r < 8; ++r) times.push_back((n + r) / fps);
            n += 8;
            break;
        }
        if (n < 0) n = 0;
        if (n > last) n = last;
        times.push_back(n / fps);
    }
    times.push_back(5000.0 / fps); // a long jump
    times.push_back(10.0 / fps);
    return times;
}

class PinnedMotion : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error; }
    MotionInstance &attach(host::Item &item) {
        host::MotionModifier *m = host.attach_motion(item, error, tavencam::kServerName);
        EXPECT_NE(m, nullptr) << error;
        return *static_cast<MotionInstance *>(m->instance);
    }
    /// Keys a channel of the instance (created by its first evaluation).
    void key(MotionInstance &inst, const char *name,
             std::initializer_list<std::pair<double, double>> keys) {
        for (int row = 0; row < kParamCount; ++row) {
            if (std::strcmp(kParamChannels[row].name, name) != 0) continue;
            host::Channel *ch = host.channels().channel_from(inst.channels[row]);
            ASSERT_NE(ch, nullptr) << name;
            for (const auto &[t, v] : keys) ch->envelope.keys.set_key(t, v);
            return;
        }
        FAIL() << "no channel " << name;
    }
    std::uint64_t run(host::Item &item, const std::vector<double> &times) {
        MotionHash h;
        for (double t : times) {
            host.evaluate(t);
            EXPECT_TRUE(item.final_motion.evaluated);
            h.add(item.final_motion);
        }
        return h.value();
    }
    void expect_pinned(std::uint64_t got, std::uint64_t pinned) {
#if defined(__linux__)
        EXPECT_EQ(got, pinned) << "hash 0x" << std::hex << got;
#else
        (void)got;
        (void)pinned;
        GTEST_SKIP() << "pinned for the Linux C library";
#endif
    }

    host::Host host;
    std::string error;
};

/// Every layer acting, both curves shaped, the walk cycle and shake at rest too.
void every_layer(MotionInstance &inst) {
    test::set_every_layer_acting(inst);
    insert_curve_point(inst.phys_pos_curve, 3.0, 0.3);
    insert_curve_point(inst.phys_rot_curve, 45.0, 1.6);
}

TEST_F(PinnedMotion, DemoAtDefaults) {
    host::Item &cam = exchange::build_demo_scene(host);
    attach(cam);
    expect_pinned(run(cam, sequence(0, exchange::kDemoLastFrame, 30.0)), 0xca303c369bd7218full);
}

TEST_F(PinnedMotion, EveryLayerWithTargetParentAndEnvelopes) {
    host::Item &cam = exchange::build_demo_scene(host);
    // A rig the camera rides on, turning slowly, and a target moving across the scene.
    host::Item &dolly = host.scene().add_item(LWI_OBJECT, "Dolly");
    dolly.key_position(0.0, 0.5, 0.0, -1.0);
    dolly.key_rotation(0.0, 0.0, 0.0, 0.0);
    dolly.key_rotation(12.0, 0.6, 0.05, 0.02);
    ASSERT_TRUE(host.scene().set_parent(cam, &dolly));
    host::Item &target = host.scene().add_item(LWI_OBJECT, "Target");
    target.key_position(0.0, 3.0, 1.0, 10.0);
    target.key_position(12.0, 20.0, 2.0, 4.0);
    MotionInstance &inst = attach(cam);
    every_layer(inst);
    inst.target_item = target.id;
    inst.target_index = 1;
    host.evaluate(0.0); // creates the channels
    key(inst, "ShakeAmount", {{0.0, 1.0}, {4.0, 2.5}, {9.0, 0.2}});
    key(inst, "PhysPosDamping", {{0.0, 0.4}, {6.0, 0.05}});
    key(inst, "PhysRotWeight", {{0.0, 0.3}, {5.0, 0.9}});
    key(inst, "BreathingRate", {{0.0, 0.25}, {8.0, 0.6}});
    key(inst, "MasterMix", {{0.0, 1.0}, {10.0, 0.5}});
    expect_pinned(run(cam, sequence(0, exchange::kDemoLastFrame, 30.0)), 0x6f842ed9fa348e23ull);
}

TEST_F(PinnedMotion, LimitsRigsAndACut) {
    // A walk cut 2 units forward at frame 90, under binding rate and angle limits, on
    // three items with the three rig profiles.
    host.set_frame_rate(25.0);
    const int rigs[] = {1, 2, 3};
    std::vector<host::Item *> items;
    for (int rig : rigs) {
        host::Item &cam = host.scene().add_item(LWI_CAMERA, "Cam" + std::to_string(rig));
        for (int n = 0; n <= 400; n += 5) {
            const double t = n / 25.0;
            const double cut = n >= 90 ? 2.0 : 0.0;
            cam.key_position(t, 1.2 * t + cut + 0.3 * std::sin(0.8 * t), 1.6,
                             0.5 * std::sin(0.3 * t * rig));
            cam.key_rotation(t, 0.7 * std::sin(0.4 * t), 0.08 * std::sin(t), 0.0);
        }
        MotionInstance &inst = attach(cam);
        every_layer(inst);
        inst.rig_type = rig;
        inst.limit_speed = 0.05;
        inst.limit_ang_rate = 4.0;
        inst.limit_angle = 1.5;
        inst.trail_show = 1;
        items.push_back(&cam);
    }
    MotionHash h;
    for (double t : sequence(0, 400, 25.0)) {
        host.evaluate(t);
        for (host::Item *item : items) h.add(item->final_motion);
    }
    expect_pinned(h.value(), 0x7e968ba08ff9ea2cull);
}

TEST_F(PinnedMotion, FirstEvaluatedLateWithWarmUp) {
    // A render node's chunk: the first evaluation at frame 120, then its frames, then a
    // scrub back before it.
    host::Item &cam = exchange::build_demo_scene(host);
    MotionInstance &inst = attach(cam);
    every_layer(inst);
    std::vector<double> times;
    for (int n = 120; n <= 240; ++n) times.push_back(n / 30.0);
    for (int n : {60, 61, 62, 200, 10, 300}) times.push_back(n / 30.0);
    expect_pinned(run(cam, times), 0x07860af45f622d9dull);
}

} // namespace
} // namespace tavencam
