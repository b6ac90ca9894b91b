// The shared gradient noise and the locomotion intensity.
#include "engine/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavencam {
namespace {

TEST(GradientNoise, IsZeroAtIntegersAndStaysWithinHalf) {
    for (double x : {-70000.0, -3.0, 0.0, 1.0, 65535.0, 65536.0, 1e9})
        EXPECT_EQ(gradient_noise(x), 0.0) << x;
    double largest = 0.0;
    for (int i = -20000; i < 20000; ++i) {
        const double v = gradient_noise(i * 0.0137 + 0.001);
        ASSERT_LT(std::fabs(v), 0.5) << i;
        largest = std::fmax(largest, std::fabs(v));
    }
    EXPECT_GT(largest, 0.1) << "the noise is not flat";
}

TEST(GradientNoise, IsContinuousAcrossCellsAndSeedsShiftIt) {
    const double eps = 1e-9;
    for (double x : {1.0, 65535.0, 65536.0, -1.0}) {
        EXPECT_NEAR(gradient_noise(x - eps), gradient_noise(x + eps), 1e-6) << x;
    }
    EXPECT_EQ(seeded_noise(0.3, 2.0), gradient_noise(2.0 * 137.31 + 0.3));
}

// The lattice's gradients come from a table filled once; every cell, the last one with
// its unwrapped neighbour 65536 included, must give the bits of the hash computed afresh
// with this platform's sin.
TEST(GradientNoise, EveryCellMatchesTheHashComputedAfresh) {
    const auto gradient = [](int k) {
        const double h = std::sin(static_cast<double>(k) * 12.9898 + 78.233) * 43758.5453;
        return 2.0 * (h - std::floor(h)) - 1.0;
    };
    for (int n = 0; n < 65536; ++n) {
        for (double f : {0.25, 0.5}) {
            const double s = (3.0 - 2.0 * f) * (f * f);
            const double expected = gradient(n + 1) * (f - 1.0) * s + gradient(n) * f * (1.0 - s);
            // Cell n is reached from x = n + f and from the same cell one lattice period
            // further down.
            ASSERT_EQ(gradient_noise(n + f), expected) << n << " " << f;
            ASSERT_EQ(gradient_noise(n - 65536.0 + f), expected) << n << " " << f;
        }
    }
}

TEST(GradientNoise, NonFiniteInputGivesNaNWithoutFault) {
    EXPECT_TRUE(std::isnan(gradient_noise(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(gradient_noise(std::numeric_limits<double>::infinity())));
}

TEST(Locomotion, RisesFromRestThroughWalkToRun) {
    struct Case {
        double speed, walk, run, expected;
    };
    for (const Case &c :
         {Case{0.0, 0.5, 2.0, 0.0}, Case{-1.0, 0.5, 2.0, 0.0}, Case{0.25, 0.5, 2.0, 0.25},
          Case{0.5, 0.5, 2.0, 0.5}, Case{1.25, 0.5, 2.0, 0.75}, Case{2.0, 0.5, 2.0, 1.0},
          Case{9.0, 0.5, 2.0, 1.0},
          // a run speed not above the walk speed is taken as walk + 0.1
          Case{1.05, 1.0, 1.0, 0.75}, Case{1.05, 1.0, 0.2, 0.75}}) {
        EXPECT_NEAR(locomotion(c.speed, c.walk, c.run), c.expected, 1e-12)
            << c.speed << " " << c.walk << " " << c.run;
    }
}

} // namespace
} // namespace tavencam
