// The seven stateless motion layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/layers.h"
#include "engine/noise.h"
#include "engine/default_sample.h"

namespace tavencam {
namespace {

using test::sample_of;

// Offsets that already hold something when a layer adds to them. The start values are nonzero so
// that a layer which overwrites instead of adding shows up. The -0.0 catches even an added zero,
// since -0.0 + 0.0 is +0.0, which has other bits.
struct Offsets {
    double pos[3] = {0.25, -1.5, 3.0};
    double rot[3] = {-0.0, 0.125, 7.0};
    // Compares bits, not values: == on doubles would take -0.0 and +0.0 as equal and miss a layer
    // that added zero.
    bool operator==(const Offsets &o) const {
        return std::memcmp(pos, o.pos, sizeof pos) == 0 && std::memcmp(rot, o.rot, sizeof rot) == 0;
    }
};

// Gives each test fresh defaults with fixed noise seeds. `sample` is a snapshot of the settings,
// so a test that later changes an animatable setting must change `sample`; flags and the shake
// seed are read from `inst`.
class LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::set_engine_defaults(inst);
        // Set after the defaults, which reset the whole instance, state included. With the seeds
        // pinned, the noise is the same on every run.
        inst.state.noise_seed_a = 42.0;
        inst.state.noise_seed_b = 137.0;
        inst.state.startup_time = 0.0;
        sample = sample_of(inst);
    }
    test::EngineInstance inst{};
    ParamSample sample{};
};

// Every layer with its amount just below the threshold leaves the offsets, and its state,
// bit for bit as they were.
TEST_F(LayersTest, AmountsBelowThresholdChangeNothing) {
    // One layer: `quiet` lowers the one amount that should silence it, `run` calls it. Fatigue has
    // two cases because either its rate or its maximum alone must switch it off.
    struct Case {
        const char *name;
        std::function<void(ParamSample &)> quiet;
        std::function<void(Offsets &, const ParamSample &, MotionState &)> run;
    };
    const double t = 0.73, L = 0.8, dt = 1.0 / 30.0;
    const Case cases[] = {
        {"shake", [](ParamSample &s) { s.shake_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &) {
             shake_layer(o.rot, t, L, s, inst);
         }},
        {"wobble", [](ParamSample &s) { s.wobble_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &) {
             wobble_layer(o.rot, t, L, s, inst);
         }},
        {"micro", [](ParamSample &s) { s.micro_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &) {
             micro_layer(o.rot, t, L, s, inst, inst.state);
         }},
        {"gait", [](ParamSample &s) { s.gait_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &) {
             gait_layer(o.pos, o.rot, t, L, s, inst);
         }},
        {"wind", [](ParamSample &s) { s.wind_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) { wind_layer(o.rot, t, s, st); }},
        {"terrain", [](ParamSample &s) { s.terrain_roughness = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             terrain_layer(o.pos, t, L, s, st);
         }},
        {"startup", [](ParamSample &s) { s.startup_duration = 0.0099; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             startup_layer(o.rot, t, s, st);
         }},
        {"breathing", [](ParamSample &s) { s.breathing_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             breathing_layer(o.pos, o.rot, L, dt, s, st);
         }},
        {"heartbeat", [](ParamSample &s) { s.heartbeat_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             heartbeat_layer(o.rot, L, dt, s, st);
         }},
        {"fatigue rate", [](ParamSample &s) { s.fatigue_rate = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             fatigue_layer(o.rot, t, dt, s, st);
         }},
        {"fatigue max", [](ParamSample &s) { s.fatigue_max = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             fatigue_layer(o.rot, t, dt, s, st);
         }},
        {"banking", [](ParamSample &s) { s.banking_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             banking_layer(o.rot, dt, s, st);
         }},
        {"lean", [](ParamSample &s) { s.anticipation_amount = 9e-7; },
         [&](Offsets &o, const ParamSample &s, MotionState &st) {
             anticipation_layer(o.pos, 3.0, dt, s, st);
         }},
    };
    MotionState &st = inst.state;
    // Gives the stateful layers something to work with: phases and a lean they could advance, a
    // turn to bank into, and a speed that differs from the previous one. With an all-zero state, a
    // layer that wrongly ran could leave no trace.
    st.turn_rate = 2.0;
    st.turn_tilt = 0.5;
    st.lean = 0.01;
    st.speed = 3.0;
    st.prev_speed = 1.0;
    st.breath_phase = 0.3;
    st.heart_phase = 0.05;
    st.fatigue_time = 12.0;
    for (const Case &c : cases) {
        ParamSample quiet = sample;
        // At the default gustiness the wind stays calm whatever its amount. Raising it makes the
        // tiny amount the only reason for silence.
        quiet.wind_gustiness = 0.95;
        c.quiet(quiet);
        Offsets before, after;
        const MotionState saved = st;
        c.run(after, quiet, st);
        EXPECT_TRUE(before == after) << c.name;
        // Covers the whole state, so a phase or fatigue clock that advances while its layer is off
        // fails here, even if the offsets stay the same.
        EXPECT_EQ(std::memcmp(&saved, &st, sizeof st), 0) << c.name;
        // The same layer at its normal amount does add something here.
        Offsets loud;
        ParamSample on = sample;
        on.wind_gustiness = 0.95;
        on.terrain_roughness = 1.0;
        // Proves that the quiet run was not silent for some other reason. For the start-up layer
        // this needs t = 0.73 to lie within twice the default duration after startup_time 0, so a
        // default below 0.365 s would fail here.
        c.run(loud, on, st);
        // The loud run may advance phases, lean or fatigue; restoring the state lets each case
        // start from the same values, whatever its place in the table.
        st = saved;
        EXPECT_FALSE(before == loud) << c.name;
    }
}

TEST_F(LayersTest, AtRestOnlyTheFlaggedLayersAct) {
    sample.terrain_roughness = 1.0;
    const double t = 1.37;
    Offsets before, o;
    // All four layers write to the same `o`, so one comparison covers them. It must still be
    // untouched when the micro layer runs on it below, or the exact match with `full` would fail.
    shake_layer(o.rot, t, 0.0, sample, inst);
    wobble_layer(o.rot, t, 0.0, sample, inst);
    gait_layer(o.pos, o.rot, t, 0.0, sample, inst);
    terrain_layer(o.pos, t, 0.0, sample, inst.state);
    EXPECT_TRUE(before == o);

    ASSERT_EQ(inst.always_micro, 1); // default
    micro_layer(o.rot, t, 0.0, sample, inst, inst.state);
    EXPECT_FALSE(before == o);
    Offsets full;
    micro_layer(full.rot, t, 1.0, sample, inst, inst.state);
    EXPECT_TRUE(o == full); // micro jitter at rest uses L' = 1 exactly

    inst.always_shake = inst.always_wobble = inst.always_gait = 1;
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda has its own type and the braced list has no common element type. Capturing nothing is
    // also why the time is repeated as a literal and the instance is passed in.
    for (auto run :
         {+[](double *p, double *r, double L, const ParamSample &s, const test::EngineInstance &i) {
              (void)p;
              shake_layer(r, 1.37, L, s, i);
          },
          +[](double *p, double *r, double L, const ParamSample &s, const test::EngineInstance &i) {
              (void)p;
              wobble_layer(r, 1.37, L, s, i);
          },
          +[](double *p, double *r, double L, const ParamSample &s, const test::EngineInstance &i) {
              gait_layer(p, r, 1.37, L, s, i);
          }}) {
        Offsets rest;
        run(rest.pos, rest.rot, 0.0, sample, inst);
        EXPECT_FALSE(before == rest);
    }
}

// With the flag set, the layer uses min(L + 0.4, 1). L 0.8 would give 1.2 and L 1.0 would give
// 1.4, so both end at exactly 1 and match bit for bit.
TEST_F(LayersTest, AtRestBoostIsClamped) {
    inst.always_shake = 1;
    Offsets boosted, full;
    shake_layer(boosted.rot, 2.1, 0.8, sample, inst);
    shake_layer(full.rot, 2.1, 1.0, sample, inst);
    EXPECT_TRUE(boosted == full);
    // Below the clamp the boost is 0.4: L 0.2 acts like L 0.6 without the flag.
    Offsets low, plain;
    shake_layer(low.rot, 2.1, 0.2, sample, inst);
    inst.always_shake = 0;
    // The odd literal is what 0.2 + 0.4 gives in doubles. The tolerance of 1e-15 leaves room for
    // about one rounding step on the start value 7.0, where neighbouring doubles lie about 8.9e-16
    // apart.
    shake_layer(plain.rot, 2.1, 0.6000000000000001, sample, inst);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(low.rot[i], plain.rot[i], 1e-15);
}

TEST_F(LayersTest, ShakeFollowsItsSeedAtOnce) {
    Offsets a, b;
    shake_layer(a.rot, 0.4, 1.0, sample, inst);
    inst.shake_seed = 5;
    shake_layer(b.rot, 0.4, 1.0, sample, inst);
    EXPECT_FALSE(a == b);
    // The shake reaches at most half its amount in degrees on heading.
    for (double t = 0.0; t < 5.0; t += 0.01) {
        // Starts from zero, so the array holds the bare shake. The bounds below are fixed numbers
        // that do not read shake_amount, so they rest on its default.
        double rot[3] = {0, 0, 0};
        shake_layer(rot, t, 1.0, sample, inst);
        ASSERT_LE(std::fabs(rot[0]), 0.5 * DEG + 1e-15);
        ASSERT_LE(std::fabs(rot[1]), 0.4 * DEG + 1e-15);
        ASSERT_LE(std::fabs(rot[2]), 0.2 * DEG + 1e-15);
    }
}

// The footfall's own contribution: gait with the footfall on minus gait with it off.
struct Footfall {
    double drop, pitch;
};
// Takes the sample by value, so switching the footfall off stays local. Subtracting the two runs
// cancels the start offsets, the bounce and the sway. The footfall lowers Y, so the drop is off
// minus on and comes out positive.
Footfall footfall_at(const test::EngineInstance &inst, ParamSample sample, double t, double L) {
    Offsets on, off;
    gait_layer(on.pos, on.rot, t, L, sample, inst);
    sample.footfall_impact = 0.0;
    gait_layer(off.pos, off.rot, t, L, sample, inst);
    return {off.pos[1] - on.pos[1], on.rot[1] - off.rot[1]};
}

// The pulse p climbs from 0 to 1 over g = 0..0.15, falls back to 0 at 0.35 and stays there for the
// rest of the cycle. At t = 0.25, p = (0.35 - 0.25) / 0.2 = 0.5.
TEST_F(LayersTest, FootfallPulseShape) {
    // gait_freq 0.5 makes the cycle position g equal to t modulo 2.
    sample.gait_freq = 0.5;
    sample.footfall_impact = 0.8;
    const double L = 1.0;
    struct Case {
        double t, p;
    } cases[] = {
        {0.0, 0.0},    {0.075, 0.5}, {0.1499, 0.1499 / 0.15},
        {0.15, 1.0},   {0.25, 0.5},  {0.3499, 0.0005},
        {0.35, 0.0},   {1.0, 0.0},   {1.999, 0.0},
        {2.075, 0.5},  // next cycle
        {-1.925, 0.5}, // before time 0 the pulse repeats with the same shape
        {-1.85, 1.0},  {-0.5, 0.0},
    };
    for (const Case &c : cases) {
        // The pulse acts squared: p = 0.5 gives k = 0.25 * 0.8 = 0.2, thus a pitch of 0.2 degrees
        // and a drop of 0.001 units.
        const double k = c.p * c.p * 0.8 * L;
        const Footfall f = footfall_at(inst, sample, c.t, L);
        EXPECT_NEAR(f.pitch, k * DEG, 1e-12) << c.t;
        EXPECT_NEAR(f.drop, k * 0.005, 1e-12) << c.t;
    }
    // footfall_impact must exceed 0.01.
    sample.footfall_impact = 0.01;
    // Taken at t = 0.15, the peak of the pulse, so the exact zeros can only come from the
    // threshold on the impact.
    const Footfall none = footfall_at(inst, sample, 0.15, L);
    EXPECT_EQ(none.pitch, 0.0);
    EXPECT_EQ(none.drop, 0.0);
}

// A remainder that kept the sign of a negative time would break the pulse: g = -1.925 on the
// rising line gives p of about -12.8, and squaring makes that about 165 times the peak. The fine
// step lands close to the narrow peaks.
TEST_F(LayersTest, FootfallNeverExceedsItsPeakAtNegativeTimes) {
    sample.footfall_impact = 1.0;
    for (double t = -50.0; t < 0.0; t += 0.0013) {
        const Footfall f = footfall_at(inst, sample, t, 1.0);
        ASSERT_LE(f.pitch, DEG * (1.0 + 1e-9)) << t;
        ASSERT_GE(f.pitch, -1e-15) << t;
    }
}

TEST_F(LayersTest, BounceIsFlattenedBelowTheMiddle) {
    sample.footfall_impact = 0.0;
    sample.gait_freq = 0.5; // phi = pi t
    Offsets up, down;
    gait_layer(up.pos, up.rot, 0.5, 1.0, sample, inst);     // sin = 1
    gait_layer(down.pos, down.rot, 1.5, 1.0, sample, inst); // sin = -1
    const Offsets zero;
    // The bounce is 0.02 units up at the top but only 0.014 down at the bottom. Both numbers rest
    // on the default gait_amount.
    EXPECT_NEAR(up.pos[1] - zero.pos[1], 0.02, 1e-15);
    EXPECT_NEAR(down.pos[1] - zero.pos[1], -0.7 * 0.02, 1e-15);
}

// The threshold is 1 minus the gustiness. At 0.5 it is 0.5, which the noise stays below; at 0.6 it
// is 0.4.
TEST_F(LayersTest, WindActsOnlyAboveItsThreshold) {
    const MotionState &st = inst.state;
    // Gustiness 0.5 (the default) or below puts the threshold out of the noise's reach.
    for (double gust : {0.0, 0.3, 0.5}) {
        sample.wind_gustiness = gust;
        for (double t = 0.0; t < 400.0; t += 0.05) {
            Offsets before, o;
            wind_layer(o.rot, t, sample, st);
            ASSERT_TRUE(before == o) << gust << " " << t;
        }
    }
    // Gustiness 0.6: a gust whenever the slow noise is at or above 0.4.
    sample.wind_gustiness = 0.6;
    int gusts = 0, calm = 0;
    for (double t = 0.0; t < 400.0; t += 0.05) {
        // Repeats the layer's own slow noise, so the frequency 0.3 and the use of seed A must
        // match the layer, or calm and gusty times would no longer line up.
        const double g = gradient_noise(t * 0.3 + st.noise_seed_a);
        Offsets before, o;
        wind_layer(o.rot, t, sample, st);
        if (g < 0.4) {
            ASSERT_TRUE(before == o) << t;
            ++calm;
        } else {
            // The gust grows from zero at the threshold, so it sets in without a step. For g =
            // 0.46, f = 0.06 / 0.6 = 0.1 and k is 0.015 times the wind amount.
            const double f = (g - 0.4) / 0.6;
            const double k = sample.wind_amount * 1.5 * f * f;
            EXPECT_LE(std::fabs(o.rot[0] - before.rot[0]), 0.5 * k * DEG + 1e-15);
            EXPECT_NE(o.rot[1], before.rot[1]);
            ++gusts;
        }
    }
    // Without these counts the loop could pass with one of its branches never reached.
    EXPECT_GT(gusts, 0);
    EXPECT_GT(calm, gusts);
    // Gustiness is clamped to 0.95: 5 gives the same gusts as 0.95.
    Offsets high, clamped;
    // Offsets pile up over all 400 times, so the single bitwise comparison after the loop covers
    // the whole run.
    for (double t = 0.0; t < 100.0; t += 0.25) {
        sample.wind_gustiness = 5.0;
        wind_layer(high.rot, t, sample, st);
        sample.wind_gustiness = 0.95;
        wind_layer(clamped.rot, t, sample, st);
    }
    EXPECT_TRUE(high == clamped);
}

TEST_F(LayersTest, TerrainScalesWithRoughnessAndLocomotion) {
    sample.terrain_roughness = 2.0;
    Offsets zero, a, b;
    terrain_layer(a.pos, 3.3, 0.5, sample, inst.state);
    terrain_layer(b.pos, 3.3, 1.0, sample, inst.state);
    // Doubling L from 0.5 to 1.0 must double the offset on X and Y. Z is compared exactly, because
    // terrain leaves it alone.
    for (int i : {0, 1}) EXPECT_NEAR(b.pos[i] - zero.pos[i], 2.0 * (a.pos[i] - zero.pos[i]), 1e-15);
    EXPECT_EQ(a.pos[2], zero.pos[2]);
    // Three octaves of noise below 0.5 each: |S| < 0.875, so |Y| < k * 0.875.
    for (double t = 0.0; t < 50.0; t += 0.01) {
        double pos[3] = {0, 0, 0};
        terrain_layer(pos, t, 1.0, sample, inst.state);
        // With roughness 2 and L 1 the limit on Y is 0.00525 units. X has a single noise below 0.5
        // and a factor of 0.3, so its limit is 0.0009.
        ASSERT_LT(std::fabs(pos[1]), 2.0 * 0.003 * 0.875);
        ASSERT_LT(std::fabs(pos[0]), 2.0 * 0.003 * 0.3 * 0.5);
    }
}

TEST_F(LayersTest, WarmUpWindow) {
    // A start other than zero shows that the window is measured from startup_time. For a duration
    // of 1 it runs from 10.1, included, to 12.1; for 8 it runs to 26.1. The case at 10.101 would
    // lie inside its window of 0.0198 s, so only the minimum duration keeps it quiet.
    inst.state.startup_time = 10.1;
    struct Case {
        double duration, t;
        bool acts;
    } cases[] = {
        {1.0, 10.099, false}, {1.0, 10.1, true},       {1.0, 11.9, true}, {1.0, 12.09, true},
        {1.0, 12.11, false},  {8.0, 25.95, true}, // window 2D uses the unclamped duration
        {8.0, 26.2, false},   {0.0099, 10.101, false},
    };
    for (const Case &c : cases) {
        sample.startup_duration = c.duration;
        Offsets before, o;
        startup_layer(o.rot, c.t, sample, inst.state);
        EXPECT_EQ(!(before == o), c.acts) << c.duration << " " << c.t;
    }
    // The decay uses the duration clamped to 5 s: at D 8 and D 5 the same time gives the
    // same jitter.
    Offsets d8, d5;
    sample.startup_duration = 8.0;
    // 13.05 is 2.95 s after the start, inside both windows (16 s and 10 s), so the equality
    // compares two running jitters and not two silent layers.
    startup_layer(d8.rot, 13.05, sample, inst.state);
    sample.startup_duration = 5.0;
    startup_layer(d5.rot, 13.05, sample, inst.state);
    EXPECT_TRUE(d8 == d5);
    // At the start it reaches at most 2 degrees (noise below 0.5, so 1 degree).
    sample.startup_duration = 1.0;
    for (double t = 10.1; t < 12.1; t += 0.001) {
        double rot[3] = {0, 0, 0};
        startup_layer(rot, t, sample, inst.state);
        ASSERT_LT(std::fabs(rot[0]), 1.0 * DEG);
        ASSERT_LT(std::fabs(rot[1]), 0.7 * DEG);
    }
}

} // namespace
} // namespace tavencam
