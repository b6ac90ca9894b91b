// Aiming at a target on plain inputs: the angles of the main directions, the item's
// forward axis on the target with and without a parent frame, and the cases where there
// is nothing to aim at.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/look_at.h"

namespace tavencam {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2.0;

/// The forward axis (+Z at heading 0) of heading h and pitch p, in the frame they are
/// given in: M = Ry(h)·Rx(p)·Rz(b) applied to (0, 0, 1); bank does not move it.
void forward_of(double h, double p, double out[3]) {
    out[0] = std::sin(h) * std::cos(p);
    out[1] = -std::sin(p);
    out[2] = std::cos(h) * std::cos(p);
}

void unit(const double v[3], double out[3]) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) out[i] = v[i] / len;
}

TEST(LookAt, AnglesOfTheMainDirections) {
    const double wpos[3] = {1.0, 2.0, 3.0};
    struct Case {
        const char *name;
        double dx, dy, dz, h, p, b;
    } cases[] = {
        {"ahead", 0, 0, 5, 0, 0, 0},
        {"along +X", 4, 0, 0, kHalfPi, 0, 0},
        {"along -X", -4, 0, 0, -kHalfPi, 0, 0},
        {"behind", 0, 0, -2, kPi, 0, 0},
        {"straight below", 0, -10, 0, 0, kHalfPi, 0},
        {"straight above", 0, 10, 0, kPi, -kHalfPi, 0},
        {"ahead and down 45 degrees", 0, -3, 3, 0, kHalfPi / 2, 0},
    };
    for (const Case &c : cases) {
        AimInputs aim{};
        aim.target[0] = wpos[0] + c.dx;
        aim.target[1] = wpos[1] + c.dy;
        aim.target[2] = wpos[2] + c.dz;
        double rot[3] = {9.0, 9.0, 9.0};
        aim_at_target(aim, wpos, rot);
        // Headings are compared on the circle: pi and -pi are the same direction.
        EXPECT_NEAR(std::remainder(rot[0] - c.h, 2.0 * kPi), 0.0, 1e-12) << c.name;
        EXPECT_NEAR(rot[1], c.p, 1e-12) << c.name;
        EXPECT_NEAR(rot[2], c.b, 1e-12) << c.name;
    }
}

// In a parent's frame the rotation is the parent's: its forward axis, taken through the
// parent's axes (normalised, whatever their length), points at the target in the world.
TEST(LookAt, ForwardAxisPointsAtTheTargetInTheParentsFrame) {
    const double wpos[3] = {-3.0, 1.5, 2.0};
    // A parent turned 90 degrees to the right and tilted, its axes at lengths 2, 3, 0.5.
    const double c = std::cos(0.4), s = std::sin(0.4);
    const double right[3] = {0.0, 0.0, -2.0};
    const double up[3] = {3.0 * s, 3.0 * c, 0.0};
    const double forward[3] = {0.5 * c, -0.5 * s, 0.0};
    const double targets[][3] = {
        {5, 0, 0}, {-5, 0, 0}, {0, 0, 5}, {0, 0, -5}, {3, 4, 5}, {-2, 1, -7}, {-8, 2, -1},
    };
    for (int has_parent = 0; has_parent < 2; ++has_parent) {
        for (const auto &d : targets) {
            AimInputs aim{};
            for (int i = 0; i < 3; ++i) {
                aim.target[i] = wpos[i] + d[i];
                aim.parent_right[i] = right[i];
                aim.parent_up[i] = up[i];
                aim.parent_forward[i] = forward[i];
            }
            aim.has_parent = has_parent;
            double rot[3] = {0.0, 0.0, 0.0};
            aim_at_target(aim, wpos, rot);
            double local[3], world[3], want[3];
            forward_of(rot[0], rot[1], local);
            if (has_parent != 0) {
                double r[3], u[3], f[3];
                unit(right, r);
                unit(up, u);
                unit(forward, f);
                for (int i = 0; i < 3; ++i)
                    world[i] = r[i] * local[0] + u[i] * local[1] + f[i] * local[2];
            } else {
                for (int i = 0; i < 3; ++i) world[i] = local[i];
            }
            unit(d, want);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(world[i], want[i], 1e-12)
                    << "parent " << has_parent << " target " << d[0] << "," << d[1] << "," << d[2]
                    << " axis " << i;
        }
    }
}

TEST(LookAt, LeavesTheRotationWhenTargetAndItemCoincide) {
    const double wpos[3] = {1.0, 2.0, 3.0};
    AimInputs aim{};
    aim.target[0] = 1.0;
    aim.target[1] = 2.0;
    aim.target[2] = 3.0 + 1e-10;
    double rot[3] = {0.1, 0.2, 0.3};
    aim_at_target(aim, wpos, rot);
    EXPECT_EQ(rot[0], 0.1);
    EXPECT_EQ(rot[1], 0.2);
    EXPECT_EQ(rot[2], 0.3);
}

} // namespace
} // namespace tavencam
