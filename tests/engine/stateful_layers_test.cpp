// Breathing, heartbeat, fatigue, turn tilt and momentum lean: their state and offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/layers.h"
#include "engine/default_sample.h"

namespace tavencam {
namespace {

using test::sample_of;

class StatefulLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::set_engine_defaults(inst);
        sample = sample_of(inst);
    }
    MotionState &st() { return inst.state; }
    test::EngineInstance inst{};
    ParamSample sample{};
    double pos[3] = {0, 0, 0};
    double rot[3] = {0, 0, 0};
};

TEST_F(StatefulLayersTest, BreathPhaseWrapsOnlyAboveAMillion) {
    sample.breathing_rate = 0.25; // with L 0 and dt 1 the phase advances by 0.25
    struct Case {
        double before, after;
    } cases[] = {
        {1000000.0, 0.25},
        {999999.0, 999999.25},
        {999999.75, 1000000.0}, // reaching the threshold is not exceeding it
    };
    for (const Case &c : cases) {
        st().breath_phase = c.before;
        breathing_layer(pos, rot, 0.0, 1.0, sample, st());
        EXPECT_EQ(st().breath_phase, c.after) << c.before;
    }
    st().heart_phase = 1000000.0 - 0.5;
    sample.heartbeat_rate = 1.0;
    heartbeat_layer(rot, 0.0, 0.75, sample, st());
    EXPECT_EQ(st().heart_phase, 0.25);
}

TEST_F(StatefulLayersTest, BreathingIsFasterAndShallowerWhenMoving) {
    sample.breathing_rate = 0.25;
    sample.breathing_amount = 0.5;
    // L 1: the phase advances 1.5 times as fast; the depth halves.
    breathing_layer(pos, rot, 1.0, 2.0 / 3.0, sample, st()); // phase 0.25: sin = 1
    EXPECT_NEAR(st().breath_phase, 0.25, 1e-15);
    EXPECT_NEAR(pos[1], 0.5 * 0.001 * 0.5, 1e-15);
    EXPECT_NEAR(rot[1], 0.5 * 0.001 * 0.5 * 80.0, 1e-13);
}

TEST_F(StatefulLayersTest, HeartbeatIsADoublePulse) {
    sample.heartbeat_amount = 0.4;
    const double full = 0.4 * 0.15 * DEG;
    struct Case {
        double phase, gain;
    } cases[] = {{0.05, 1.0}, {7.05, 1.0}, {0.15, 0.25}, {0.0, 0.0},
                 {0.1, 0.0},  {0.2, 0.0},  {0.5, 0.0},   {0.95, 0.0}};
    for (const Case &c : cases) {
        st().heart_phase = c.phase;
        double r[3] = {0, 0, 0};
        heartbeat_layer(r, 0.5, 0.0, sample, st()); // dt 0: the phase stays
        EXPECT_EQ(st().heart_phase, c.phase);
        EXPECT_NEAR(r[1], c.gain * full, 1e-15) << c.phase;
        EXPECT_EQ(r[0], 0.0);
        EXPECT_EQ(r[2], 0.0);
    }
    // Moving speeds the beat up by L * 0.8.
    st().heart_phase = 0.0;
    sample.heartbeat_rate = 1.0;
    heartbeat_layer(rot, 1.0, 0.5, sample, st());
    EXPECT_NEAR(st().heart_phase, 0.9, 1e-15);
}

TEST_F(StatefulLayersTest, FatigueGrowsWithTimeAndClampsItsRate) {
    sample.fatigue_max = 1.0;
    // Rate 1: after 300 s the fatigue is tanh(1) of its maximum. The noise terms are
    // probed by comparing against a sample with fatigue_max scaled.
    auto fatigue_after = [&](double rate, double seconds) {
        MotionState s = st();
        s.fatigue_time = 0.0;
        ParamSample p = sample;
        p.fatigue_rate = rate;
        double r[3] = {0, 0, 0};
        fatigue_layer(r, 3.7, seconds, p, s);
        EXPECT_EQ(s.fatigue_time, seconds);
        return r[1];
    };
    const double unit = fatigue_after(1e9, 1e9); // tanh = 1: the full noise term
    ASSERT_NE(unit, 0.0);
    EXPECT_NEAR(fatigue_after(1.0, 300.0) / unit, std::tanh(1.0), 1e-12);
    EXPECT_EQ(fatigue_after(5.0, 100.0), fatigue_after(2.0, 100.0)); // onset 150 s
    EXPECT_NEAR(fatigue_after(2.0, 150.0) / unit, std::tanh(1.0), 1e-12);
    EXPECT_EQ(fatigue_after(0.05, 100.0), fatigue_after(0.1, 100.0)); // onset 3000 s
    EXPECT_NEAR(fatigue_after(0.1, 3000.0) / unit, std::tanh(1.0), 1e-12);
    // Fatigue accumulates whether or not the item moves, and only while the layer acts.
    st().fatigue_time = 1.0;
    fatigue_layer(rot, 0.0, 0.5, sample, st());
    EXPECT_EQ(st().fatigue_time, 1.5);
}

TEST_F(StatefulLayersTest, TurnTiltIsClampedTo15Degrees) {
    sample.banking_amount = 2.0;
    struct Case {
        double tilt, bank_deg;
    } cases[] = {{40.0 / 6.0, 15.0}, {-40.0 / 6.0, -15.0}, {100.0, 15.0}, {1.0, 6.0}, {-0.5, -3.0}};
    for (const Case &c : cases) {
        st().turn_tilt = c.tilt;
        double r[3] = {0, 0, 0};
        banking_layer(r, 0.0, sample, st());
        EXPECT_NEAR(r[2], c.bank_deg * DEG, 1e-15) << c.tilt;
        EXPECT_EQ(st().turn_tilt, c.tilt);
    }
    st().turn_tilt = std::nan("");
    double r[3] = {0, 0, 0};
    banking_layer(r, 0.0, sample, st());
    EXPECT_EQ(r[2], -15.0 * DEG); // the clamp maps NaN to its lower bound
}

TEST_F(StatefulLayersTest, TurnTiltSettlesAtThreeDegreesPerRadianPerSecond) {
    sample.banking_amount = 1.0;
    st().turn_rate = 1.0;
    const double dt = 1.0 / 30.0;
    for (int i = 0; i < 200; ++i) {
        double r[3] = {0, 0, 0};
        banking_layer(r, dt, sample, st());
    }
    double r[3] = {0, 0, 0};
    banking_layer(r, dt, sample, st());
    EXPECT_NEAR(r[2], 3.0 * DEG, 1e-6 * DEG);
    // One step of the low pass moves a fraction dt / (dt + 0.15) of the way.
    st().turn_tilt = 0.0;
    banking_layer(r, dt, sample, st());
    EXPECT_NEAR(st().turn_tilt, dt / (dt + 0.15), 1e-15);
}

TEST_F(StatefulLayersTest, LeanKicksOnlyAboveOneHundredthPerStep) {
    sample.anticipation_amount = 1.0;
    const double dt = 1.0 / 30.0;
    struct Case {
        double prev, speed, lean;
    } cases[] = {
        {0.0, 0.01, 0.0}, // exactly 0.01: no kick
        {1.0, 1.0, 0.0},  // steady
        {0.0, 0.02, 0.0002 * std::exp(-5.0 * dt)},
        {0.5, 0.48, -0.0002 * std::exp(-5.0 * dt)}, // slowing down pulls back
    };
    for (const Case &c : cases) {
        st().lean = 0.0;
        st().prev_speed = c.prev;
        double p[3] = {0, 0, 0};
        anticipation_layer(p, c.speed, dt, sample, st());
        EXPECT_NEAR(st().lean, c.lean, 1e-17) << c.prev << " " << c.speed;
        EXPECT_EQ(p[2], st().lean);
        EXPECT_EQ(p[0], 0.0);
        EXPECT_EQ(p[1], 0.0);
    }
    // A lean of 1e-9 or less does not decay.
    st().lean = 1e-9;
    st().prev_speed = 1.0;
    anticipation_layer(pos, 1.0, dt, sample, st());
    EXPECT_EQ(st().lean, 1e-9);
}

// With dt 0 (the same time again) no layer changes its state and each adds what it added.
TEST_F(StatefulLayersTest, ZeroStepChangesNoState) {
    sample.fatigue_max = 1.0;
    MotionState &s = st();
    s.breath_phase = 0.3;
    s.heart_phase = 4.05;
    s.fatigue_time = 20.0;
    s.turn_rate = 1.5;
    s.turn_tilt = 0.2;
    s.lean = 0.004;
    s.speed = s.prev_speed = 1.2; // the pipeline copies speed after every real step
    auto run_all = [&](double dt, double p[3], double r[3]) {
        breathing_layer(p, r, 0.5, dt, sample, s);
        heartbeat_layer(r, 0.5, dt, sample, s);
        fatigue_layer(r, 2.0, dt, sample, s);
        banking_layer(r, dt, sample, s);
        anticipation_layer(p, s.speed, dt, sample, s);
    };
    const MotionState before = s;
    double p1[3] = {0, 0, 0}, r1[3] = {0, 0, 0}, p2[3] = {0, 0, 0}, r2[3] = {0, 0, 0};
    run_all(0.0, p1, r1);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    run_all(0.0, p2, r2);
    EXPECT_EQ(std::memcmp(p1, p2, sizeof p1), 0);
    EXPECT_EQ(std::memcmp(r1, r2, sizeof r1), 0);
    run_all(1.0 / 30.0, p2, r2);
    EXPECT_NE(std::memcmp(&before, &s, sizeof s), 0);
}

} // namespace
} // namespace tavencam
