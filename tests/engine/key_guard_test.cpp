// The key guard on its own: the jump thresholds, the fade window and its factor for a
// given state.
#include <gtest/gtest.h>

#include "engine/time_jump.h"

namespace tavencam {
namespace {

// key_guard_factor on its own: the window and the fade for a given state.
TEST(KeyGuardFactor, FadeWindowIsKeyGuardFramesLong) {
    MotionState s{};
    init_motion_state(s);
    s.needs_init = 0;
    s.step_count = 10;
    s.prev_speed = 1.0;
    const double zero[3] = {0, 0, 0};
    const double cut[3] = {2.0, 0, 0};
    const double ft = 1.0 / 30.0;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 1.0, ft, 5.0, ft), 0.0);
    s.prev_position[0] = 2.0;
    struct Case {
        double t, dt, kgf, ft, factor;
        int active;
    } cases[] = {
        {1.0 + 2 * ft, ft, 5.0, ft, 0.16, 1},
        {1.0 + 2 * ft, 0.0, 5.0, ft, 0.16, 1},    // the same time again
        {1.0 + 2 * ft, ft / 4, 5.0, ft, 0.16, 1}, // a short step
        {1.0 + 2 * ft, ft, 10.0, ft, 0.04, 1},
        {1.005, ft, 0.5, 1.0 / 60.0, 0.25, 1}, // 0.5 frame is below the 0.01 s floor
        {1.0 + 5.5 * ft, ft, 5.0, ft, 1.0, 0}, // the fade is over
        {1.0 + 2 * ft, ft, 5.0, ft, 1.0, 0},   // and stays over
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(key_guard_factor(s, cut, zero, c.t, c.dt, c.kgf, c.ft), c.factor, 1e-12)
            << c.t << " " << c.dt << " " << c.kgf;
        EXPECT_EQ(s.guard_active, c.active);
    }
    // Switched off below half a frame, and never while the state awaits initialisation.
    s.prev_position[0] = 0.0;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 2.0, ft, 0.4, ft), 1.0);
    s.needs_init = 1;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 2.0, ft, 5.0, ft), 1.0);
    EXPECT_EQ(s.guard_active, 0);
}

TEST(KeyGuardFactor, ThresholdsOfPositionAndRotation) {
    const double ft = 1.0 / 30.0;
    struct Case {
        const char *name;
        int step_count;
        double prev_speed, dpos, drot;
        bool jump;
    } cases[] = {
        {"2 units at 1 unit/s", 2, 1.0, 2.0, 0.0, true},
        {"within three steps of motion", 2, 1.0, 0.1, 0.0, false},
        {"beyond three steps of motion", 2, 1.0, 0.111, 0.0, true},
        {"below 0.05 units", 2, 0.0, 0.049, 0.0, false},
        {"fast motion", 2, 30.0, 2.0, 0.0, false},
        {"first step after a start", 1, 1.0, 2.0, 0.0, false},
        {"rotation on the first step", 1, 0.0, 0.0, 0.151, true},
        {"rotation of 0.15", 5, 0.0, 0.0, 0.15, false},
    };
    for (const Case &c : cases) {
        MotionState s{};
        init_motion_state(s);
        s.needs_init = 0;
        s.step_count = c.step_count;
        s.prev_speed = c.prev_speed;
        s.speed = 61.0; // this step's own measurement, cut included
        s.spring_pos[1] = s.spring_rot_vel[2] = 0.5;
        const double pos[3] = {0, -c.dpos, 0};
        const double rot[3] = {0, 0, c.drot};
        const double f = key_guard_factor(s, pos, rot, 3.0, ft, 5.0, ft);
        EXPECT_EQ(f, c.jump ? 0.0 : 1.0) << c.name;
        EXPECT_EQ(s.guard_active, c.jump ? 1 : 0) << c.name;
        EXPECT_EQ(s.spring_pos[1], c.jump ? 0.0 : 0.5) << c.name;
        EXPECT_EQ(s.spring_rot_vel[2], c.jump ? 0.0 : 0.5) << c.name;
        EXPECT_EQ(s.speed, c.jump ? c.prev_speed : 61.0) << c.name;
    }
}

} // namespace
} // namespace tavencam
