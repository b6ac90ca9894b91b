// The replay over skipped time and the key guard, through the pipeline with the stand-in
// host's scene behind the global cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/key_guard.h"
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "plugin/evaluate.h"
#include "plugin/globals.h"
#include "support/allocation_counter.h"
#include "support/module_services.h"
#include "plugin/instance.h"

namespace tavencam {
namespace {

using test::evaluate_at;
using test::ModuleServices;
using test::TestInstance;
using test::Written;

double frame(int n) {
    return n / 30.0;
}

/// Wraps the scene's item service and records the time of every world-position read:
/// one per evaluation, one per replayed step.
class ReadLog {
public:
    explicit ReadLog(const LWItemInfo *inner) {
        inner_ = inner;
        log_ = this;
        wrapped_ = *inner;
        wrapped_.param = &ReadLog::param;
        host_globals.item_info = &wrapped_;
        times.reserve(8192);
    }
    ~ReadLog() {
        host_globals.item_info = const_cast<LWItemInfo *>(inner_);
        log_ = nullptr;
    }
    ReadLog(const ReadLog &) = delete;
    ReadLog &operator=(const ReadLog &) = delete;

    std::vector<double> times;

private:
    static void param(LWItemID id, LWItemParam code, LWTime t, LWDVector out) {
        if (code == LWIP_W_POSITION && log_ != nullptr) log_->times.push_back(t);
        inner_->param(id, code, t, out);
    }
    static inline const LWItemInfo *inner_ = nullptr;
    static inline ReadLog *log_ = nullptr;
    LWItemInfo wrapped_{};
};

class TimeJumpTest : public ::testing::Test {
protected:
    TimeJumpTest() {
        // Walks +X at 1 unit per second for 1000 seconds.
        cam.key_position(0.0, 0.0, 1.5, 0.0);
        cam.key_position(1000.0, 1000.0, 1.5, 0.0);
    }
    Written eval(TestInstance &i, host::Item &item, double t) {
        return evaluate_at(*i, item, services.scene, t);
    }
    Written eval(double t) { return eval(inst, cam, t); }
    void play(int from, int to) {
        for (int n = from; n <= to; ++n) eval(frame(n));
    }

    ModuleServices services;
    host::Item &cam = services.scene.add_item(LWI_CAMERA, "Camera");
    TestInstance inst{cam.id};
    MotionState &state = inst->state;
};

/// The frames of the logged reads, from index `first` on.
std::vector<int> frames_read(const ReadLog &log, std::size_t first) {
    std::vector<int> out;
    for (std::size_t i = first; i < log.times.size(); ++i) {
        const double f = log.times[i] * 30.0;
        const int n = static_cast<int>(std::lround(f));
        EXPECT_NEAR(f, n, 1e-6);
        out.push_back(n);
    }
    return out;
}

std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
}

TEST_F(TimeJumpTest, JumpFromFrame10To40ReplaysFrames11To39) {
    eval(frame(10));
    ReadLog log(services.scene.item_info());
    eval(frame(40));
    ASSERT_FALSE(log.times.empty());
    EXPECT_DOUBLE_EQ(log.times[0], frame(40)); // the evaluation's own read
    EXPECT_EQ(frames_read(log, 1), range(11, 39));
    // Frames 1..9 were replayed from the origin at the first evaluation.
    EXPECT_EQ(state.step_count, 1 + 9 + 1 + 29 + 1);
    EXPECT_DOUBLE_EQ(state.last_time, frame(40));
    EXPECT_NEAR(state.velocity[0], 1.0, 1e-9); // frame 40 was a step of 1/30 s
}

TEST_F(TimeJumpTest, LongJumpReplaysEveryFrame) {
    eval(frame(0));
    ReadLog log(services.scene.item_info());
    eval(frame(10000));
    EXPECT_EQ(frames_read(log, 1), range(1, 9999));
    EXPECT_EQ(state.step_count, 1 + 9999 + 1);
    EXPECT_DOUBLE_EQ(state.last_time, frame(10000));
    EXPECT_DOUBLE_EQ(state.prev_position[0], frame(10000));
    EXPECT_EQ(state.guard_active, 0) << "the walk is not a cut";
    EXPECT_NEAR(state.velocity[0], 1.0, 1e-9);
}

TEST_F(TimeJumpTest, ReplayedFramesAreTheScenesFramesStrictlyBetween) {
    eval(frame(0));
    ReadLog log(services.scene.item_info());
    eval(5.2 / 30.0); // frames 1..5, then 5.2 itself on a copy
    eval(frame(7));   // frame 6
    eval(frame(8));   // next frame: nothing replayed
    ASSERT_EQ(log.times.size(), 1u + 5u + 1u + 1u + 1u);
    const std::vector<double> want = {5.2 / 30.0, 1 / 30.0, 2 / 30.0, 3 / 30.0, 4 / 30.0,
                                      5 / 30.0,   7 / 30.0, 6 / 30.0, 8 / 30.0};
    // Each replayed time is the host's own frame time, n / fps, to the last bit.
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(log.times[i], want[i]) << i;
    EXPECT_EQ(state.step_count, 1 + 5 + 1 + 1 + 1) << "the time between frames is no step";

    services.withhold_item_info();
    eval(frame(20));
    EXPECT_EQ(state.step_count, 10) << "no replay without the item service";
}

TEST_F(TimeJumpTest, RewindReplaysFromTimeZero) {
    eval(frame(5));
    play(6, 40);
    ReadLog log(services.scene.item_info());
    const Written rewound = eval(frame(20));
    // Frame 20 itself, the item at the origin, then frames 1..19.
    std::vector<int> want{20, 0};
    for (int n = 1; n <= 19; ++n) want.push_back(n);
    EXPECT_EQ(frames_read(log, 0), want);
    EXPECT_EQ(state.step_count, 1 + 19 + 1);
    EXPECT_EQ(state.startup_time, 0.0) << "the warm-up counts from the origin";

    TestInstance fresh{cam.id};
    Written played{};
    for (int n = 0; n <= 20; ++n) played = eval(fresh, cam, frame(n));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rewound.pos[i], played.pos[i]);
        EXPECT_EQ(rewound.rot[i], played.rot[i]);
    }
}

TEST_F(TimeJumpTest, RewindInASceneStartingAtZeroReplaysFrames1To19) {
    eval(frame(0));
    play(1, 40);
    ReadLog log(services.scene.item_info());
    eval(frame(20));
    std::vector<int> want{20, 0};
    for (int n = 1; n <= 19; ++n) want.push_back(n);
    EXPECT_EQ(frames_read(log, 0), want);
    EXPECT_DOUBLE_EQ(state.start_time, 0.0);
}

TEST_F(TimeJumpTest, SwitchedOffSpringStaysAtRestInAReplay) {
    // Stands still for a second, then walks: the start kicks the position spring.
    host::Item &walker = services.scene.add_item(LWI_CAMERA, "Walker");
    walker.key_position(0.0, 0.0, 0.0, 0.0);
    walker.key_position(1.0, 0.0, 0.0, 0.0);
    walker.key_position(100.0, 99.0, 0.0, 0.0);
    TestInstance played{walker.id}, jumped{walker.id};
    played->phys_pos_enable = jumped->phys_pos_enable = 0;
    Written by_play{};
    for (int n = 0; n <= 45; ++n) by_play = eval(played, walker, frame(n));
    eval(jumped, walker, frame(0));
    const Written by_jump = eval(jumped, walker, frame(45));
    EXPECT_EQ(played->state.spring_pos[0], 0.0);
    EXPECT_EQ(jumped->state.spring_pos[0], 0.0);
    EXPECT_EQ(jumped->state.spring_pos_vel[0], 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(by_jump.pos[i], by_play.pos[i]) << i;
}

TEST_F(TimeJumpTest, ReplayRewindAndTimesBetweenFramesAllocateNothing) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocator owned by the sanitizer";
    host::Item &target = services.scene.add_item(LWI_OBJECT, "Target");
    target.key_position(0.0, 3.0, 1.0, 10.0);
    inst->target_item = target.id;
    inst->target_index = 1;
    inst->terrain_roughness = 1.0;
    inst->wind_gustiness = 0.8;
    inst->trail_show = 1;
    eval(frame(0)); // creates the channels
    for (double t : {frame(40), frame(4100), 4100.25 / 30.0, frame(4101), 4100.75 / 30.0,
                     frame(300), frame(8000), 2.5 / 30.0, frame(2)}) {
        test::AllocationCounter counter;
        eval(t);
        EXPECT_EQ(counter.count(), 0) << "at t = " << t;
    }
}

// ---- key guard ---------------------------------------------------------------------------

/// Two items walking +X at 1 unit per second; `jumper` is cut 2 units forward between
/// frames 29 and 30 (and turned by `turn` radians at the same cut).
class KeyGuardTest : public TimeJumpTest {
protected:
    void make_paths(double turn = 0.0) {
        smooth.key_position(0.0, 0.0, 0.0, 0.0);
        smooth.key_position(100.0, 100.0, 0.0, 0.0);
        jumper.key_position(0.0, 0.0, 0.0, 0.0);
        jumper.key_position(frame(29), frame(29), 0.0, 0.0);
        jumper.key_position(frame(30), frame(30) + 2.0, 0.0, 0.0);
        jumper.key_position(100.0, 102.0, 0.0, 0.0);
        if (turn != 0.0) {
            jumper.key_rotation(frame(29), 0.0, 0.0, 0.0);
            jumper.key_rotation(frame(30), turn, 0.0, 0.0);
        }
    }
    host::Item &smooth = services.scene.add_item(LWI_CAMERA, "Smooth");
    host::Item &jumper = services.scene.add_item(LWI_CAMERA, "Jumper");
    TestInstance on_smooth{smooth.id};
    TestInstance on_jumper{jumper.id};
};

void expect_scaled(const Written &w, const Written &ref, double factor, const char *what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(w.offset_pos(i), factor * ref.offset_pos(i), 1e-12) << what << " pos " << i;
        EXPECT_NEAR(w.offset_rot(i), factor * ref.offset_rot(i), 1e-12) << what << " rot " << i;
    }
}

TEST_F(KeyGuardTest, ACutOfTwoUnitsFadesTheOffsetsBackIn) {
    make_paths();
    ASSERT_EQ(on_jumper->key_guard_frames, 5.0);
    for (int n = 0; n <= 29; ++n) {
        const Written a = eval(on_jumper, jumper, frame(n));
        expect_scaled(a, eval(on_smooth, smooth, frame(n)), 1.0, "before");
    }
    EXPECT_EQ(on_jumper->state.guard_active, 0);
    // The jump frame: threshold from the previous speed, (1 + 0.1) * dt * 3 = 0.11 units.
    const Written cut = eval(on_jumper, jumper, frame(30));
    const Written ref = eval(on_smooth, smooth, frame(30));
    EXPECT_EQ(on_jumper->state.guard_active, 1);
    EXPECT_DOUBLE_EQ(on_jumper->state.guard_start, frame(30));
    expect_scaled(cut, ref, 0.0, "cut");
    for (int k = 1; k <= 8; ++k) {
        const Written a = eval(on_jumper, jumper, frame(30 + k));
        const Written b = eval(on_smooth, smooth, frame(30 + k));
        const double x = k < 5 ? k / 5.0 : 1.0;
        expect_scaled(a, b, x * x, "fade");
    }
    EXPECT_EQ(on_jumper->state.guard_active, 0);
}

// The cut is not motion: the springs, the turn tilt and the lean go on from rest, as on
// the path without the cut.
TEST_F(KeyGuardTest, SpringsRestartFromRestAfterACut) {
    make_paths(0.3);
    for (int n = 0; n <= 40; ++n) {
        eval(on_jumper, jumper, frame(n));
        eval(on_smooth, smooth, frame(n));
        const MotionState &a = on_jumper->state;
        const MotionState &b = on_smooth->state;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NEAR(a.spring_pos[i], b.spring_pos[i], 1e-12) << n;
            ASSERT_NEAR(a.spring_pos_vel[i], b.spring_pos_vel[i], 1e-12) << n;
            ASSERT_NEAR(a.spring_rot[i], b.spring_rot[i], 1e-12) << n;
            ASSERT_NEAR(a.spring_rot_vel[i], b.spring_rot_vel[i], 1e-12) << n;
        }
        ASSERT_NEAR(a.turn_tilt, b.turn_tilt, 1e-12) << n;
        ASSERT_NEAR(a.lean, b.lean, 1e-12) << n;
        if (n == 30) {
            EXPECT_NEAR(a.velocity[0], 1.0, 1e-9) << "the cut's own velocity is not measured";
            EXPECT_NEAR(a.speed, 1.0, 1e-9);
            EXPECT_EQ(a.ang_velocity[0], 0.0);
            EXPECT_EQ(a.turn_rate, 0.0);
        }
    }
}

TEST_F(KeyGuardTest, FirstStepAfterAStartTestsOnlyTheRotation) {
    // Cut between frames 0 and 1: no previous speed exists yet on frame 1.
    host::Item &early = services.scene.add_item(LWI_CAMERA, "Early");
    early.key_position(0.0, 0.0, 0.0, 0.0);
    early.key_position(frame(1), 2.0, 0.0, 0.0);
    TestInstance on_early{early.id};
    eval(on_early, early, frame(0));
    eval(on_early, early, frame(1));
    EXPECT_EQ(on_early->state.guard_active, 0);
    early.key_rotation(0.0, 0.0, 0.0, 0.0);
    early.key_rotation(frame(1), 0.0, 0.16, 0.0);
    TestInstance turned{early.id};
    eval(turned, early, frame(0));
    eval(turned, early, frame(1));
    EXPECT_EQ(turned->state.guard_active, 1);
}

// The fade lasts key_guard_frames frames whatever the step: evaluating a time again, or a
// sub-frame step, neither ends nor shortens it.
TEST_F(KeyGuardTest, RepeatedAndSubFrameEvaluationsKeepTheFade) {
    make_paths();
    for (int n = 0; n <= 31; ++n) {
        eval(on_jumper, jumper, frame(n));
        eval(on_smooth, smooth, frame(n));
    }
    const Written first = eval(on_jumper, jumper, frame(32));
    const Written ref = eval(on_smooth, smooth, frame(32));
    const Written again = eval(on_jumper, jumper, frame(32));
    EXPECT_EQ(on_jumper->state.guard_active, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.pos[i], again.pos[i]);
        EXPECT_EQ(first.rot[i], again.rot[i]);
    }
    expect_scaled(again, ref, 0.4 * 0.4, "again");
    // A motion-blur step half a frame on: still (2.5 / 5)^2.
    const double half = (32.5) / 30.0;
    expect_scaled(eval(on_jumper, jumper, half), eval(on_smooth, smooth, half), 0.25, "half");
    expect_scaled(eval(on_jumper, jumper, frame(33)), eval(on_smooth, smooth, frame(33)), 0.6 * 0.6,
                  "after");
}

TEST_F(KeyGuardTest, FewerThanHalfAFrameSwitchesTheGuardOff) {
    make_paths();
    on_jumper->key_guard_frames = 0.4;
    for (int n = 0; n <= 30; ++n) eval(on_jumper, jumper, frame(n));
    EXPECT_EQ(on_jumper->state.guard_active, 0);
    EXPECT_NE(on_jumper->state.spring_pos[0], 0.0) << "the cut kicks the spring";
}

// The demo's camera slows into its turn and breaks into a run at 7.5 s (frame 225): the
// change of pace reads as a jump on frame 226 and is guarded, then the offsets come back
// and stay for the rest of the run.
TEST(KeyGuardOnTheDemo, TheRunAfterTheTurnKeepsItsOffsets) {
    host::Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    host::Item &cam = exchange::build_demo_scene(host);
    ASSERT_NE(host.attach_motion(cam, error, tavencam::kServerName), nullptr) << error;
    std::vector<int> without_offsets;
    for (int n = 0; n <= exchange::kDemoLastFrame; ++n) {
        host.evaluate_frame(n);
        const double t = host.frame_time(n);
        const host::Vec3 pos = cam.keyed_position(t), rot = cam.keyed_rotation(t);
        const host::FinalMotion &f = cam.final_motion;
        const double offsets[6] = {f.position.x - pos.x, f.position.y - pos.y,
                                   f.position.z - pos.z, f.rotation.x - rot.x,
                                   f.rotation.y - rot.y, f.rotation.z - rot.z};
        double largest = 0.0;
        for (double v : offsets) largest = std::fmax(largest, std::fabs(v));
        if (n >= 226 && largest < 1e-6) without_offsets.push_back(n);
    }
    EXPECT_LE(without_offsets.size(), 1u) << "from frame " << without_offsets.front();
}

} // namespace
} // namespace tavencam
