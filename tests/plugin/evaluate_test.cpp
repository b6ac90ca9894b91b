// The evaluation pipeline through the module's static library, with the stand-in host's
// channel service and scene behind the global cache.
//
// Index
//   Fixture                a camera walking and turning under one instance, and a switch
//                          for every layer and spring
//   Time                   the first evaluation, playback, the same time again, jumps and
//                          rewinds, copied state, the global switch
//   Frame rate and rig     the scene's frame rate, the rig profile's scaling and jitter
//   Influence and limits   per-axis influence, the angle, speed and rate limits
//   Trail                  the ring of the last final positions
//   Bad input              null arguments, times that name no frame, no item service
//   Allocation             an evaluation allocates nothing
#include "engine/noise.h"
#include "plugin/evaluate.h"
#include "plugin/channels.h"
#include "support/allocation_counter.h"
#include "support/module_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavencam {
namespace {

using test::evaluate_at;
using test::ModuleServices;
using test::TestInstance;
using test::Written;

// --- fixture ---------------------------------------------------------------------------

constexpr double kFps = 30.0;

double frame(int n, double fps = kFps) {
    return n / fps;
}

/// Switches off every layer and both springs: only the pipeline's own stages act.
void layers_off(MotionInstance &inst) {
    for (int MotionInstance::*flag :
         {&MotionInstance::shake_enable, &MotionInstance::wobble_enable,
          &MotionInstance::gait_enable, &MotionInstance::breathing_enable,
          &MotionInstance::heartbeat_enable, &MotionInstance::fatigue_enable,
          &MotionInstance::banking_enable, &MotionInstance::wind_enable,
          &MotionInstance::terrain_enable, &MotionInstance::anticipation_enable,
          &MotionInstance::startup_enable, &MotionInstance::phys_pos_enable,
          &MotionInstance::phys_rot_enable})
        inst.*flag = 0;
}

class PipelineTest : public ::testing::Test {
protected:
    PipelineTest() {
        // Walks +X at 1 unit per second and turns at 0.1 radians per second.
        cam.key_position(0.0, 0.0, 1.5, 0.0);
        cam.key_position(20.0, 20.0, 1.5, 0.0);
        cam.key_rotation(0.0, 0.0, 0.0, 0.0);
        cam.key_rotation(20.0, 2.0, 0.0, 0.0);
    }

    Written eval(double t) { return evaluate_at(*inst, cam, services.scene, t); }
    Written eval(TestInstance &other, host::Item &item, double t) {
        return evaluate_at(*other, item, services.scene, t);
    }
    void play(int from, int to, double fps = kFps) {
        for (int n = from; n <= to; ++n) eval(frame(n, fps));
    }

    ModuleServices services;
    host::Item &cam = services.scene.add_item(LWI_CAMERA, "Camera");
    TestInstance inst{cam.id};
    MotionState &state = inst->state;
};

// --- time ------------------------------------------------------------------------------

TEST_F(PipelineTest, FirstEvaluationAtZeroInitialisesWithoutAdvancing) {
    inst->shake_seed = 3;
    ASSERT_EQ(inst->channels[0], nullptr) << "channels are created lazily";

    const Written w = eval(frame(0));

    EXPECT_EQ(w.set_calls, 2);
    EXPECT_EQ(state.needs_init, 0);
    EXPECT_EQ(state.step_count, 1);
    EXPECT_EQ(state.last_time, 0.0);
    EXPECT_EQ(state.start_time, 0.0);
    EXPECT_EQ(state.startup_time, 0.0);
    EXPECT_DOUBLE_EQ(state.noise_seed_a, 3 * 7.13 + 42.0);
    EXPECT_DOUBLE_EQ(state.noise_seed_b, 3 * 3.37 + 137.0);
    EXPECT_EQ(state.speed, 0.0) << "dt is 0 on the initialising evaluation";
    for (LWVParmID ch : inst->channels) EXPECT_NE(ch, nullptr);
}

// The origin is time 0: a first evaluation later on (a render node's chunk) is the frame
// played from 0, and so is every frame after it.
TEST_F(PipelineTest, FirstEvaluationLaterReplaysFromZero) {
    TestInstance played{cam.id};
    std::vector<Written> by_play;
    for (int n = 0; n <= 12; ++n) by_play.push_back(eval(played, cam, frame(n)));
    for (int n = 5; n <= 12; ++n) {
        const Written w = eval(frame(n));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.pos[i], by_play[n].pos[i]) << n;
            EXPECT_EQ(w.rot[i], by_play[n].rot[i]) << n;
        }
    }
    EXPECT_EQ(state.start_time, 0.0);
    EXPECT_EQ(state.startup_time, 0.0);
    EXPECT_EQ(state.step_count, played->state.step_count);

    // A time before the scene's first frame is evaluated as a start of its own and
    // leaves the state alone; a scene that starts before 0 has its origin there.
    TestInstance early{cam.id};
    eval(early, cam, -0.5);
    EXPECT_EQ(early->state.needs_init, 1);
    services.host.set_frame_range(-30, 60);
    eval(early, cam, frame(5));
    EXPECT_EQ(early->state.start_time, frame(-30));
    EXPECT_EQ(early->state.step_count, 1 + 35);
}

TEST_F(PipelineTest, PlaybackMeasuresTheKeyedMotionAndAdvances) {
    play(0, 10);

    EXPECT_EQ(state.step_count, 11);
    EXPECT_DOUBLE_EQ(state.last_time, frame(10));
    EXPECT_NEAR(state.velocity[0], 1.0, 1e-9);
    EXPECT_NEAR(state.speed, 1.0, 1e-9);
    EXPECT_NEAR(state.prev_speed, 1.0, 1e-9);
    EXPECT_NEAR(state.turn_rate, 0.1, 1e-9);
    EXPECT_NEAR(state.ang_velocity[0], 0.1, 1e-9);
    EXPECT_NEAR(state.prev_velocity[0], 1.0, 1e-9);
    EXPECT_NEAR(state.prev_position[0], 10.0 / 30.0, 1e-12);
    EXPECT_NEAR(state.prev_rotation[0], 0.1 * (10.0 / 30.0), 1e-12);
}

TEST_F(PipelineTest, EvaluatingTheSameTimeAgainLeavesTheStateAlone) {
    play(0, 6);
    const MotionState before = state;
    eval(frame(6));
    eval(frame(6) - 0.0005); // between frames: a step from frame 5 on a copy
    EXPECT_EQ(state.step_count, before.step_count);
    EXPECT_EQ(state.last_time, before.last_time);
    EXPECT_EQ(state.velocity[0], before.velocity[0]);
    EXPECT_EQ(state.trail_count, before.trail_count);
}

TEST_F(PipelineTest, ForwardJumpEndsAtTheNewTime) {
    play(0, 10);
    eval(frame(40));
    EXPECT_EQ(state.needs_init, 0);
    EXPECT_DOUBLE_EQ(state.last_time, frame(40));
    EXPECT_GE(state.step_count, 12);
    EXPECT_DOUBLE_EQ(state.start_time, 0.0);
}

TEST_F(PipelineTest, RewindRestartsAndReplaysFromTheOrigin) {
    inst->trail_show = 1;
    eval(frame(5));
    play(6, 40);
    eval(frame(20));

    EXPECT_EQ(state.needs_init, 0);
    EXPECT_EQ(state.start_time, 0.0) << "the origin stays";
    EXPECT_EQ(state.startup_time, 0.0) << "a rewind does not restart the warm-up";
    EXPECT_DOUBLE_EQ(state.last_time, frame(20));
    EXPECT_EQ(state.step_count, 1 + 19 + 1);
    // The trail starts afresh and holds the replayed frames, as after playing them.
    EXPECT_EQ(state.trail_count, 20);
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(state.trail[n - 1].time, frame(n)) << n;
}

// A scene that starts at frame 0 is the common case: its start time is 0 and must still
// count as set, so a rewind replays instead of restarting cold.
TEST_F(PipelineTest, RewindInASceneStartingAtZeroReplaysFromZero) {
    play(0, 40);
    eval(frame(20));

    EXPECT_DOUBLE_EQ(state.start_time, 0.0);
    EXPECT_GE(state.step_count, 2);
    EXPECT_DOUBLE_EQ(state.last_time, frame(20));
    EXPECT_GT(state.speed, 0.5) << "the rewound frame measured a real step";
}

// A rewind to the frame right after the first one replays a single step from the start:
// the frame looks as it did when it was played.
TEST_F(PipelineTest, RewindToTheFrameAfterTheStartIsAStepFromTheStart) {
    eval(frame(0));
    play(1, 40);
    eval(frame(1));

    EXPECT_EQ(state.step_count, 2);
    EXPECT_NEAR(state.velocity[0], 1.0, 1e-9);
    EXPECT_NEAR(state.prev_world_position[0], 1.0 / 30.0, 1e-12);
}

TEST_F(PipelineTest, CopiedStateReplaysFromTheOrigin) {
    eval(frame(5));
    play(6, 12);
    host::Item &other = services.scene.add_item(LWI_CAMERA, "Other");
    other.key_position(0.0, 0.0, 0.0, 0.0);
    other.key_position(10.0, 10.0, 0.0, 0.0);
    TestInstance copy{other.id};
    instance_copy(copy.get(), inst.get());
    EXPECT_EQ(copy->state.needs_init, 1);

    eval(copy, other, frame(12));
    EXPECT_EQ(copy->state.start_time, 0.0);
    EXPECT_EQ(copy->state.step_count, 1 + 11 + 1);
}

TEST_F(PipelineTest, GlobalEnableOffWritesTheKeyedMotionAndKeepsAdvancing) {
    inst->rig_type = 2; // the rig's micro jitter gives offsets even without layers
    inst->micro_amount = 3.0;
    inst->limit_ang_rate = 3.0; // binds: the jitter moves faster
    host::Item &twin_cam = services.scene.add_item(LWI_CAMERA, "Twin");
    twin_cam.key_position(0.0, 0.0, 1.5, 0.0);
    twin_cam.key_position(20.0, 20.0, 1.5, 0.0);
    twin_cam.key_rotation(0.0, 0.0, 0.0, 0.0);
    twin_cam.key_rotation(20.0, 2.0, 0.0, 0.0);
    TestInstance twin{twin_cam.id};
    instance_copy(twin.get(), inst.get());

    inst->global_enable = 0;
    for (int n = 0; n <= 12; ++n) {
        const Written w = eval(frame(n));
        eval(twin, twin_cam, frame(n));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.pos[i], w.keyed_pos[i]);
            EXPECT_EQ(w.rot[i], w.keyed_rot[i]);
        }
    }
    EXPECT_EQ(state.step_count, 13);
    EXPECT_EQ(state.step_count, twin->state.step_count);

    // Switched on again it continues exactly where the never-switched twin is.
    inst->global_enable = 1;
    bool moved = false;
    for (int n = 13; n <= 22; ++n) {
        const Written w = eval(frame(n));
        const Written t = eval(twin, twin_cam, frame(n));
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(w.offset_rot(i), t.offset_rot(i)) << "frame " << n;
            if (w.offset_rot(i) != 0.0) moved = true;
        }
    }
    EXPECT_TRUE(moved);
}

// --- frame rate and rig ----------------------------------------------------------------

TEST(FrameTime, FollowsTheScenesFrameRate) {
    struct Case {
        bool scene_info;
        double fps;
        double expected;
    };
    for (const Case &c :
         {Case{true, 25.0, 0.04}, Case{true, 30.0, 1.0 / 30.0},
          Case{true, 0.0, 0.03333333333333333}, Case{true, -24.0, 0.03333333333333333},
          Case{false, 25.0, 0.03333333333333333}}) {
        ModuleServices services;
        services.set_frames_per_second(c.fps);
        if (!c.scene_info) services.withhold_scene_info();
        EXPECT_DOUBLE_EQ(frame_time(), c.expected) << c.fps << " " << c.scene_info;
    }
}

TEST(RigProfile, ScalesOffsetsOfRigTypesOneToThreeOnly) {
    struct Case {
        int rig_type;
        double rot, xz, y;
    };
    for (const Case &c :
         {Case{0, 1.0, 1.0, 1.0}, Case{1, 0.1, 0.3, 0.1}, Case{2, 0.02, 0.05, 0.02},
          Case{3, 0.15, 0.2, 0.1}, Case{4, 1.0, 1.0, 1.0}, Case{-1, 1.0, 1.0, 1.0}}) {
        double pos[3] = {2.0, 3.0, 4.0};
        double rot[3] = {5.0, 6.0, 7.0};
        apply_rig_type(pos, rot, c.rig_type);
        EXPECT_DOUBLE_EQ(pos[0], 2.0 * c.xz) << c.rig_type;
        EXPECT_DOUBLE_EQ(pos[1], 3.0 * c.y) << c.rig_type;
        EXPECT_DOUBLE_EQ(pos[2], 4.0 * c.xz) << c.rig_type;
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(rot[i], (5.0 + i) * c.rot) << c.rig_type;
    }
}

// The rig's own terms, found as the difference from a "Handheld" twin whose offsets the
// rig scales: micro jitter with k = (micro_factor - 1) * micro_amount, and turn tilt.
TEST_F(PipelineTest, RigAddsItsMicroJitterAndTiltAfterScaling) {
    struct Case {
        int rig_type;
        double k_per_amount;
        double rot_scale;
        double tilt_factor; // bank_factor - rot_scale, 0 where the tilt is not applied
    };
    const double t = frame(7);
    for (const Case &c :
         {Case{1, 2.0, 0.1, 0.2}, Case{2, 4.0, 0.02, 0.0}, Case{3, -0.8, 0.15, 0.05}}) {
        SCOPED_TRACE(c.rig_type);
        host::Item &a = services.scene.add_item(LWI_CAMERA, "A");
        host::Item &b = services.scene.add_item(LWI_CAMERA, "B");
        TestInstance rig{a.id}, handheld{b.id};
        for (TestInstance *i : {&rig, &handheld}) {
            layers_off(**i);
            (*i)->banking_enable = 1;
            (*i)->micro_amount = 0.7;
            (*i)->micro_freq = 9.0;
            (*i)->shake_seed = 5;
            (*i)->state.turn_tilt = 0.4;
        }
        rig->rig_type = c.rig_type;
        const Written h = eval(handheld, b, t);
        const Written r = eval(rig, a, t);

        const double k = c.k_per_amount * 0.7;
        const double ph = 9.0 * t;
        const double seed_b = rig->state.noise_seed_b;
        const double jitter_h = seeded_noise(ph, seed_b) * k * 0.3 * DEG;
        const double jitter_p = seeded_noise(ph * 1.17, seed_b + 100.0) * k * 0.2 * DEG;
        const double tilt = 0.5 * rig->state.turn_tilt * c.tilt_factor * 3.0 * DEG;
        EXPECT_NEAR(r.offset_rot(0), h.offset_rot(0) * c.rot_scale + jitter_h, 1e-15);
        EXPECT_NEAR(r.offset_rot(1), h.offset_rot(1) * c.rot_scale + jitter_p, 1e-15);
        EXPECT_NEAR(r.offset_rot(2), h.offset_rot(2) * c.rot_scale + tilt, 1e-15);
        EXPECT_NE(jitter_h, 0.0);

        rig->micro_enable = 0;
        handheld->micro_enable = 0;
        const Written r2 = eval(rig, a, t);
        const Written h2 = eval(handheld, b, t);
        EXPECT_NEAR(r2.offset_rot(0), h2.offset_rot(0) * c.rot_scale, 1e-15);
    }
}

// --- influence and limits --------------------------------------------------------------

TEST_F(PipelineTest, InfluenceSwitchesAndScalesEachAxis) {
    layers_off(*inst);
    inst->rig_type = 2;
    inst->micro_amount = 1.0;
    const Written full = eval(frame(3));
    ASSERT_NE(full.offset_rot(0), 0.0);
    ASSERT_NE(full.offset_rot(1), 0.0);
    inst->enable_rot_h = 0;
    inst->infl_rot_p = 0.5;
    push_param_channels(*inst); // the channel, created at the first evaluation, rules
    const Written shaped = eval(frame(3));
    EXPECT_EQ(shaped.offset_rot(0), 0.0);
    EXPECT_NEAR(shaped.offset_rot(1), 0.5 * full.offset_rot(1), 1e-15);
}

TEST_F(PipelineTest, AngleLimitBoundsRotationOffsetsAndMapsNaNToTheLowerBound) {
    struct Case {
        double mix;
    };
    for (const Case &c : {Case{1.0}, Case{0.5}}) {
        SCOPED_TRACE(c.mix);
        host::Item &item = services.scene.add_item(LWI_CAMERA, "Limited");
        TestInstance limited{item.id};
        layers_off(*limited);
        limited->rig_type = 2;
        limited->micro_amount = 20.0; // jitter of up to 12 degrees
        limited->limit_angle = 2.0;
        limited->master_mix = c.mix;
        limited->infl_rot_b = std::numeric_limits<double>::quiet_NaN();
        bool reached = false;
        for (int n = 0; n < 30; ++n) {
            const Written w = eval(limited, item, frame(n));
            const double a = 2.0 * DEG * c.mix;
            for (int i = 0; i < 2; ++i) {
                EXPECT_LE(std::fabs(w.offset_rot(i)), a + 1e-15);
                if (std::fabs(w.offset_rot(i)) > a - 1e-12) reached = true;
            }
            EXPECT_NEAR(w.offset_rot(2), -a, 1e-15) << "NaN becomes the lower bound";
        }
        EXPECT_TRUE(reached);
    }
}

// The speed limit holds a position offset within limit_speed * dt of the offset recorded
// at the last step: at 25 frames per second, 0.5 units per second is 0.02 per frame.
TEST_F(PipelineTest, SpeedLimitAtTwentyFiveFramesPerSecond) {
    services.set_frames_per_second(25.0);
    layers_off(*inst);
    inst->limit_speed = 0.5;
    play(0, 1, 25.0);
    // As if the last step had written these offsets; the layers now give 0.
    state.prev_pos_offset[0] = 1.0;
    state.prev_pos_offset[1] = -1.0;
    state.prev_pos_offset[2] = 0.01;

    const Written w = eval(frame(2, 25.0));
    EXPECT_NEAR(w.offset_pos(0), 0.98, 1e-12);
    EXPECT_NEAR(w.offset_pos(1), -0.98, 1e-12);
    EXPECT_NEAR(w.offset_pos(2), 0.0, 1e-12) << "a change within the limit passes";
    const Written next = eval(frame(3, 25.0));
    EXPECT_NEAR(next.offset_pos(0), 0.96, 1e-12);
}

// With a master mix below 1 a binding limit still bounds the rate of the offset: the
// offsets are recorded before the mix, so each step compares like with like.
TEST_F(PipelineTest, RateLimitsCompareUnmixedOffsets) {
    services.set_frames_per_second(25.0);
    layers_off(*inst);
    inst->limit_speed = 0.5;
    inst->master_mix = 0.5;
    play(0, 1, 25.0);
    state.prev_pos_offset[0] = 1.0;

    const Written first = eval(frame(2, 25.0));
    EXPECT_NEAR(first.offset_pos(0), 0.49, 1e-12);
    EXPECT_NEAR(state.prev_pos_offset[0], 0.98, 1e-12);
    const Written second = eval(frame(3, 25.0));
    EXPECT_NEAR(second.offset_pos(0), 0.48, 1e-12);
    EXPECT_NEAR(state.prev_pos_offset[0], 0.96, 1e-12);
}

// The host evaluates a frame more than once (viewport, render): the repeat must write what
// the first evaluation wrote, binding rate limits included.
TEST_F(PipelineTest, RepeatedEvaluationWritesTheSameOffsetsUnderRateLimits) {
    layers_off(*inst);
    inst->rig_type = 2;
    inst->micro_amount = 1.0;
    inst->limit_ang_rate = 1.0; // far below the jitter's rate: the limit binds
    inst->limit_speed = 0.5;
    play(0, 5);
    state.prev_pos_offset[0] = 0.5; // a position offset the limit is still walking back
    const Written first = eval(frame(6));
    ASSERT_NE(first.offset_pos(0), 0.0);
    const Written repeat = eval(frame(6));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(repeat.pos[i], first.pos[i]) << i;
        EXPECT_EQ(repeat.rot[i], first.rot[i]) << i;
    }
    // Just before the frame, between frames: a step from frame 5 that runs into the
    // frame's offsets, the same however often it is evaluated, and the frame after it is
    // still the one first written.
    const Written near = eval(frame(6) - 1e-4);
    EXPECT_NEAR(near.offset_pos(0), first.offset_pos(0), 1e-4);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(near.offset_rot(i), first.offset_rot(i), 1e-4) << i;
    const Written near_again = eval(frame(6) - 1e-4);
    const Written last = eval(frame(6));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(near_again.pos[i], near.pos[i]) << i;
        EXPECT_EQ(near_again.rot[i], near.rot[i]) << i;
        EXPECT_EQ(last.pos[i], first.pos[i]) << i;
        EXPECT_EQ(last.rot[i], first.rot[i]) << i;
    }
}

// --- trail -----------------------------------------------------------------------------

TEST_F(PipelineTest, TrailRingKeepsTheLast256FinalPositions) {
    layers_off(*inst); // the trail then holds the keyed positions
    inst->trail_show = 1;
    play(0, 299);
    eval(frame(299)); // a repeated evaluation records nothing
    // Frames 1..299 are real steps (the initialising frame 0 records nothing).
    EXPECT_EQ(state.trail_count, 256);
    EXPECT_EQ(state.trail_head, 299 % 256);
    const TrailPoint &last = state.trail[(299 - 1) % 256];
    EXPECT_DOUBLE_EQ(last.time, frame(299));
    EXPECT_NEAR(last.x, 299.0 / 30.0, 1e-12);
    EXPECT_NEAR(last.y, 1.5, 1e-12);
}

// --- bad input -------------------------------------------------------------------------

TEST_F(PipelineTest, NullArgumentsWriteNothing) {
    evaluate_motion(nullptr, nullptr);
    evaluate_motion(inst.get(), nullptr);
    EXPECT_EQ(state.needs_init, 1);
}

TEST_F(PipelineTest, TimesThatNameNoFrameLeaveTheStateAsItWas) {
    play(0, 6);
    const MotionState before = state;
    for (double t :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        const Written w = eval(t);
        EXPECT_EQ(w.set_calls, 0) << "at t = " << t;
        EXPECT_EQ(std::memcmp(&state, &before, sizeof before), 0) << "at t = " << t;
    }
    // Huge times and times before the scene's first frame are times: they are evaluated,
    // each as the start of a run of its own, and leave the state as it was.
    for (double t : {1e300, -5.0, frame(-1), frame(2000001)}) {
        const Written w = eval(t);
        EXPECT_EQ(w.set_calls, 2) << "at t = " << t;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(w.pos[i]) && std::isfinite(w.rot[i])) << "at t = " << t;
        EXPECT_EQ(std::memcmp(&state, &before, sizeof before), 0) << "at t = " << t;
    }
    eval(frame(7));
    EXPECT_DOUBLE_EQ(state.last_time, frame(7));
}

TEST_F(PipelineTest, WithoutItemServiceTheKeyedPositionStandsForTheWorldPosition) {
    host::Item &child = services.scene.add_item(LWI_OBJECT, "Child", &cam);
    child.key_position(0.0, 0.0, 0.0, 0.0);
    child.key_position(1.0, 2.0, 0.0, 0.0);
    TestInstance on_child{child.id};
    services.withhold_item_info();
    eval(on_child, child, frame(0));
    eval(on_child, child, frame(1));
    EXPECT_NEAR(on_child->state.velocity[0], 2.0, 1e-9) << "parent motion not included";
}

// --- allocation ------------------------------------------------------------------------

TEST_F(PipelineTest, EvaluationAllocatesNothing) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocator owned by the sanitizer";
    inst->trail_show = 1;
    inst->rig_type = 1;
    inst->limit_speed = 1.0;
    inst->limit_ang_rate = 30.0;
    inst->limit_angle = 5.0;
    eval(frame(0)); // creates the channels
    for (double t : {frame(1), frame(2), frame(2), frame(30), frame(10), frame(11)}) {
        test::AllocationCounter counter;
        eval(t);
        EXPECT_EQ(counter.count(), 0) << "at t = " << t;
    }
}

} // namespace
} // namespace tavencam
