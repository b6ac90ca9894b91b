// The damped oscillator step and the spring follow-through stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/default_sample.h"
#include "engine/spring.h"

namespace tavencam {
namespace {

using test::sample_of;

/// x'' + 2 zeta omega x' + omega^2 x = 0 integrated with many small Runge-Kutta steps.
void reference_step(double &x, double &v, double omega, double zeta, double dt) {
    // Small enough steps make the Runge-Kutta error negligible beside the tolerances below: even
    // the longest case, 0.7 s, is cut into steps of 3.5e-5 s. The method needs no case split on
    // zeta, so it is independent of the branches it checks.
    const int n = 20000;
    const double h = dt / n;
    auto acc = [&](double xx, double vv) { return -2.0 * zeta * omega * vv - omega * omega * xx; };
    for (int i = 0; i < n; ++i) {
        // The slopes are all taken from the old x and v before either is updated; the two midpoint
        // slopes count double in the average.
        const double k1x = v, k1v = acc(x, v);
        const double k2x = v + 0.5 * h * k1v, k2v = acc(x + 0.5 * h * k1x, v + 0.5 * h * k1v);
        const double k3x = v + 0.5 * h * k2v, k3v = acc(x + 0.5 * h * k2x, v + 0.5 * h * k2v);
        const double k4x = v + h * k3v, k4v = acc(x + h * k3x, v + h * k3v);
        x += h / 6.0 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += h / 6.0 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
}

TEST(SpringStep, EveryBranchSolvesTheOscillatorExactly) {
    struct Case {
        const char *branch;
        double omega, zeta, dt;
    } cases[] = {
        {"underdamped", 8.5, 0.46, 1.0 / 30.0},
        {"underdamped, long step", 8.5, 0.46, 0.7},
        {"undamped", 12.6, 0.0, 0.1},
        {"just under critical", 8.5, 0.99989, 0.2},
        {"critical", 8.5, 1.0, 0.2},
        {"critical band", 8.5, 1.00009, 0.2},
        {"overdamped", 8.5, 1.0001, 0.2},
        {"overdamped", 8.5, 3.0, 0.5},
    };
    for (const Case &c : cases) {
        // The equation is linear, so a pure displacement and a pure velocity already span its
        // solutions; the third start mixes them with opposite signs.
        for (auto [x0, v0] : {std::pair{1.0, 0.0}, std::pair{0.0, -0.075}, std::pair{-0.3, 2.0}}) {
            double x = x0, v = v0, rx = x0, rv = v0;
            spring_step(x, v, c.omega, c.zeta, c.dt);
            reference_step(rx, rv, c.omega, c.zeta, c.dt);
            // The tolerance grows with the start values, and the velocity's is wider by omega
            // because velocities are about omega times displacements. For x0 = -0.3, v0 = 2 the
            // scale is 3.3, giving 3.3e-9 for x and about 2.8e-8 for v at omega 8.5.
            const double scale = 1.0 + std::fabs(x0) + std::fabs(v0);
            // The narrow critical band uses the zeta = 1 solution for zeta near 1.
            const double tol = std::fabs(c.zeta - 1.0) < 1e-3 ? 2e-4 * scale : 1e-9 * scale;
            EXPECT_NEAR(x, rx, tol) << c.branch << " zeta " << c.zeta << " x0 " << x0;
            EXPECT_NEAR(v, rv, tol * c.omega) << c.branch << " zeta " << c.zeta << " x0 " << x0;
        }
    }
}

TEST(SpringStep, WithoutStiffnessItDriftsAndDoesNotReturn) {
    double x = 0.5, v = 1.0;
    // An omega this small counts as no stiffness, and the velocity then decays by exp(-8 zeta dt),
    // here exp(-0.4) = 0.670 per step.
    spring_step(x, v, 0.005, 0.5, 0.1);
    EXPECT_DOUBLE_EQ(v, std::exp(-4.0 * 0.1));
    EXPECT_DOUBLE_EQ(x, 0.5 + 0.1 * v); // moved with the new velocity
    for (int i = 0; i < 1000; ++i) spring_step(x, v, 0.005, 0.5, 0.1);
    // The drift has a finite limit: 0.1 * (0.670 + 0.670^2 + ...) is about 0.203, so x comes to
    // rest near 0.703, just above the bound.
    EXPECT_GT(x, 0.5 + 0.2); // no pull back towards 0
    // Damping of 1e-7 (8 zeta not above 1e-6) keeps the velocity.
    x = 0.0;
    v = 1.0;
    spring_step(x, v, 0.0, 1.25e-7, 0.5);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(x, 0.5);
}

TEST(SpringStep, ZeroOrNegativeStepChangesNothing) {
    for (double dt : {0.0, -0.1}) {
        double x = 0.25, v = -3.0;
        spring_step(x, v, 8.5, 0.46, dt);
        EXPECT_EQ(x, 0.25);
        EXPECT_EQ(v, -3.0);
    }
}

TEST(SpringStep, NegativeDampingIsSteppedUndampedAndStaysBounded) {
    for (double zeta : {-1e-9, -0.3, -0.99, -1.0, -1.0000001, -1.2, -5.0, -1e6}) {
        double x = 0.1, v = 1.0;
        // Undamped, the amplitude is sqrt(x0^2 + (v0 / omega)^2) = 0.1487 for ever.
        const double amplitude = std::sqrt(0.1 * 0.1 + (1.0 / 8.5) * (1.0 / 8.5));
        double largest = 0.0;
        // 100000 steps cover about 3333 s, long enough to expose even zeta = -1e-9: applied as
        // given, it would grow the amplitude by about 2.8e-5, well over the 1e-6 allowed for
        // rounding.
        for (int i = 0; i < 100000; ++i) {
            spring_step(x, v, 8.5, zeta, 1.0 / 30.0);
            largest = std::fmax(largest, std::fabs(x));
        }
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(v)) << zeta;
        EXPECT_LT(largest, amplitude * (1.0 + 1e-6)) << zeta;
        double ux = 0.1, uv = 1.0;
        spring_step(ux, uv, 8.5, 0.0, 1.0 / 30.0);
        double zx = 0.1, zv = 1.0;
        spring_step(zx, zv, 8.5, zeta, 1.0 / 30.0);
        // Exact equality, because a negative zeta must take the same path as zeta = 0, not merely
        // come close to it.
        EXPECT_EQ(ux, zx);
        EXPECT_EQ(uv, zv);
    }
}

// Drives spring_stage on one instance. Settings such as weight, damping and stiffness are changed
// in sample, while the gain curves are changed in inst. Tests call SetUp again to start a new case
// from rest; it does not clear pos and rot, which the stage adds to, so later cases check the
// state instead.
class SpringStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::set_engine_defaults(inst);
        sample = sample_of(inst);
    }
    MotionState &st() { return inst.state; }
    void stage(double step) { spring_stage(inst, pos, rot, step, sample, st()); }
    test::EngineInstance inst{};
    ParamSample sample{};
    double pos[3] = {0, 0, 0};
    double rot[3] = {0, 0, 0};
    const double dt = 1.0 / 30.0;
};

TEST_F(SpringStageTest, AccelerationKicksThePositionSpringBack) {
    st().velocity[0] = 1.0; // from 0 to 1 in one step, default settings
    stage(dt);
    double x = 0.0, v = -0.075; // the kick: -(1 / dt) * 0.075 * dt
    // The defaults map to omega = 0.5 * 17 = 8.5 and zeta = 0.4 * 0.9 + 0.1 = 0.46. The kick goes
    // into the velocity before the step, so it already moves the spring in the same frame.
    spring_step(x, v, 0.5 * 17.0, 0.4 * 0.9 + 0.1, dt);
    EXPECT_NEAR(st().spring_pos_vel[0], v, 1e-17);
    EXPECT_NEAR(st().spring_pos[0], x, 1e-17);
    EXPECT_LT(st().spring_pos[0], 0.0);
    EXPECT_EQ(pos[0], st().spring_pos[0]);
    EXPECT_EQ(st().spring_pos[1], 0.0);
    EXPECT_EQ(st().spring_pos[2], 0.0);
    // Left alone the spring overshoots and settles.
    double lowest = 0.0, highest = 0.0;
    // With both velocities equal there is no acceleration left; without this line each pass would
    // kick the spring again and it would not settle.
    st().prev_velocity[0] = 1.0;
    for (int i = 0; i < 120; ++i) {
        // Fresh arrays per pass, since the stage adds its displacement to what it is given and a
        // reused array would accumulate.
        double p[3] = {0, 0, 0}, r[3] = {0, 0, 0};
        spring_stage(inst, p, r, dt, sample, st());
        lowest = std::fmin(lowest, p[0]);
        highest = std::fmax(highest, p[0]);
    }
    EXPECT_LT(lowest, 0.0);
    EXPECT_GT(highest, 0.0);
    EXPECT_LT(std::fabs(st().spring_pos[0]), 1e-6);
}

TEST_F(SpringStageTest, ConstantVelocityGivesNoKick) {
    for (int i = 0; i < 3; ++i) {
        // The item moves and turns steadily with a non-zero speed, so a kick taken from velocity
        // instead of its change would show. Equal values subtract to exactly 0, which allows the
        // exact checks.
        st().velocity[i] = st().prev_velocity[i] = 1.0 + i;
        st().ang_velocity[i] = st().prev_ang_velocity[i] = 0.5 * i;
    }
    st().speed = std::sqrt(14.0);
    for (int k = 0; k < 10; ++k) stage(dt);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(st().spring_pos[i], 0.0);
        EXPECT_EQ(st().spring_rot[i], 0.0);
        EXPECT_EQ(pos[i], 0.0);
        EXPECT_EQ(rot[i], 0.0);
    }
}

TEST_F(SpringStageTest, RotationKickUsesItsOwnGainAndSpring) {
    st().ang_velocity[2] = 2.0;
    stage(dt);
    // The rotation gain is 0.3 * 0.08 = 0.024, so the kick is -0.048; its spring has omega 0.6 *
    // 21 = 12.6 and zeta 0.5 * 0.9 + 0.1 = 0.55.
    double x = 0.0, v = -2.0 * 0.3 * 0.08;
    spring_step(x, v, 0.6 * 21.0, 0.5 * 0.9 + 0.1, dt);
    EXPECT_NEAR(st().spring_rot_vel[2], v, 1e-16);
    EXPECT_NEAR(st().spring_rot[2], x, 1e-17);
    EXPECT_EQ(rot[2], st().spring_rot[2]);
    EXPECT_EQ(st().spring_pos[2], 0.0);
}

TEST_F(SpringStageTest, DampingSettingSelectsTheBranch) {
    // Damping 1 gives zeta exactly 1 (critically damped); damping 0 gives 0.1.
    for (auto [damping, zeta] : {std::pair{1.0, 1.0}, std::pair{0.0, 0.1}}) {
        // The expected values start from x = 0, so the previous case's swing has to be gone before
        // each pass.
        SetUp();
        sample.phys_pos_damping = damping;
        st().velocity[1] = -2.0;
        stage(dt);
        double x = 0.0, v = 2.0 * 0.075;
        spring_step(x, v, 8.5, zeta, dt);
        EXPECT_EQ(st().spring_pos[1], x) << damping;
        EXPECT_EQ(st().spring_pos_vel[1], v) << damping;
    }
    // Stiffness below 0.01 / 17 drifts without return.
    SetUp();
    // omega = 0.0005 * 17 = 0.0085, below the 0.01 at which the spring starts to pull back.
    sample.phys_pos_spring = 0.0005;
    st().velocity[0] = 1.0;
    stage(dt);
    st().prev_velocity[0] = 1.0;
    for (int i = 0; i < 300; ++i) stage(dt);
    // Sum of dt * v0 * q^k over the steps, q the decay per step: it stays there.
    const double q = std::exp(-8.0 * 0.46 * dt);
    // The sum starts at k = 1 because the velocity decays before it moves the spring. With q =
    // 0.8846 the rest position is about -0.0192.
    const double rest = -0.075 * q / (1.0 - q) * dt;
    EXPECT_NEAR(st().spring_pos[0], rest, 1e-4 * std::fabs(rest));
    for (int i = 0; i < 300; ++i) stage(dt);
    EXPECT_NEAR(st().spring_pos[0], rest, 1e-4 * std::fabs(rest));
}

TEST_F(SpringStageTest, CurveGainShapesTheKick) {
    inst.phys_pos_curve_en = 1;
    ResponseCurve &c = inst.phys_pos_curve;
    c.count = 0;
    insert_curve_point(c, 0.0, 0.0);
    insert_curve_point(c, 2.0, 0.0);
    insert_curve_point(c, 4.0, 2.0);
    // Copied because c refers into inst, and the later SetUp restores the default settings.
    const ResponseCurve curve = c;
    // Earlier motion keeps the spring swinging.
    st().spring_pos[0] = 0.01;
    st().spring_pos_vel[0] = 0.1;
    // The curve is read at speed, which is set apart from velocity here: the change in velocity
    // would still give a kick of -0.075, and only the gain of 0 removes it.
    st().speed = 1.0; // gain 0 here
    st().velocity[0] = 1.0;
    stage(dt);
    double x = 0.01, v = 0.1;
    spring_step(x, v, 8.5, 0.46, dt);
    EXPECT_EQ(st().spring_pos[0], x);
    EXPECT_EQ(st().spring_pos_vel[0], v);
    EXPECT_EQ(pos[0], x); // still added
    // At 5 units per second the gain is 2 (held beyond the last point).
    SetUp();
    inst.phys_pos_curve_en = 1;
    inst.phys_pos_curve = curve;
    st().speed = 5.0;
    st().velocity[0] = 1.0;
    stage(dt);
    x = 0.0;
    v = -0.15;
    spring_step(x, v, 8.5, 0.46, dt);
    EXPECT_NEAR(st().spring_pos_vel[0], v, 1e-17);
    // A curve of one point is not used: gain 1.
    SetUp();
    inst.phys_pos_curve_en = 1;
    inst.phys_pos_curve.count = 1;
    // The single point's value 0 would suppress the kick if the curve were read, so the full
    // -0.075 expected below proves it is ignored.
    inst.phys_pos_curve.points[0] = CurvePoint{0.0, 0.0};
    st().velocity[0] = 1.0;
    stage(dt);
    x = 0.0;
    v = -0.075;
    spring_step(x, v, 8.5, 0.46, dt);
    EXPECT_NEAR(st().spring_pos_vel[0], v, 1e-17);
}

TEST_F(SpringStageTest, RotationCurveReadsDegreesPerSecond) {
    inst.phys_rot_curve_en = 1;
    ResponseCurve &c = inst.phys_rot_curve;
    c.count = 0;
    insert_curve_point(c, 50.0, 0.0);
    insert_curve_point(c, 60.0, 2.0);
    const ResponseCurve curve = c;
    // Both rates lie far below 50 in radians, so reading the curve without converting would give
    // gain 0 twice. In degrees they fall on either side of the segment from 50 to 60, and 1.1
    // gives a kick of -1.1 * 2 * 0.024 = -0.0528.
    for (auto [rate, gain] : {std::pair{0.8, 0.0}, std::pair{1.1, 2.0}}) { // 45.8, 63.0 deg/s
        SetUp();
        inst.phys_rot_curve_en = 1;
        inst.phys_rot_curve = curve;
        st().ang_velocity[0] = rate; // from rest
        stage(dt);
        double x = 0.0, v = -rate * gain * 0.024;
        spring_step(x, v, 12.6, 0.55, dt);
        EXPECT_NEAR(st().spring_rot_vel[0], v, 1e-16) << rate;
    }
}

TEST_F(SpringStageTest, WeightOfOneMillionthSwitchesAPartOff) {
    // The limit itself counts as off. A part switched off is frozen, not decayed: the displacement
    // and velocity set below must survive the step unchanged and must not be added to the output.
    sample.phys_pos_weight = 1e-6;
    sample.phys_rot_weight = 1e-6;
    st().velocity[0] = 3.0;
    st().ang_velocity[1] = 3.0;
    st().spring_pos[0] = 0.02;
    st().spring_rot[1] = 0.01;
    st().spring_rot_vel[1] = 0.5;
    const MotionState before = st();
    stage(dt);
    EXPECT_EQ(std::memcmp(&before, &st(), sizeof before), 0);
    EXPECT_EQ(pos[0], 0.0);
    EXPECT_EQ(rot[1], 0.0);
}

TEST_F(SpringStageTest, ZeroStepAddsTheSameDisplacementAndKeepsTheState) {
    st().velocity[0] = 1.0;
    st().ang_velocity[0] = 1.0;
    stage(dt);
    const MotionState before = st();
    double p1[3] = {0, 0, 0}, r1[3] = {0, 0, 0};
    // The velocities still differ from the previous ones, so a kick would be due; a step of zero
    // length must neither apply it nor divide by the step, yet the stored displacement still
    // reaches the output.
    spring_stage(inst, p1, r1, 0.0, sample, st());
    EXPECT_EQ(std::memcmp(&before, &st(), sizeof before), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p1[i], before.spring_pos[i]);
        EXPECT_EQ(r1[i], before.spring_rot[i]);
    }
}

} // namespace
} // namespace tavencam
