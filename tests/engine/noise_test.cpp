// The shared gradient noise and the locomotion intensity.
#include "engine/noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

// The noise as its formula states it, the cell hash computed afresh with this platform's
// sin on every call.
double formula_noise(double x) {
    const auto gradient = [](int k) {
        const double h = std::sin(static_cast<double>(k) * 12.9898 + 78.233) * 43758.5453;
        return 2.0 * (h - std::floor(h)) - 1.0;
    };
    const double i = std::floor(x);
    const double f = x - i;
    const double cell = i - std::floor(i * 1.52587890625e-05) * 65536.0;
    const int n = (cell >= 0.0 && cell < 65536.0) ? static_cast<int>(cell) : 0;
    const double s = (3.0 - 2.0 * f) * (f * f);
    return gradient(n + 1) * (f - 1.0) * s + gradient(n) * f * (1.0 - s);
}

// The lattice's gradients come from a table filled once and the cell from the integer
// part's low bits; every cell, the last one with its unwrapped neighbour 65536 included,
// and the ends of the integer conversion must give the formula's bits, the sign of a zero
// result included.
TEST(GradientNoise, GivesTheBitsOfItsFormula) {
    for (int n = 0; n < 65536; ++n) {
        for (double f : {0.25, 0.5}) {
            // Cell n is reached from x = n + f and from one lattice period further down.
            for (double x : {n + f, n - 65536.0 + f}) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(gradient_noise(x)),
                          std::bit_cast<std::uint64_t>(formula_noise(x)))
                    << x;
            }
        }
    }
    const double two52 = 4503599627370496.0;
    for (double x :
         {0.0,         -0.0,    -0.25,       -1.0,           -1.5,   0.999999999,
          -65536.75,   65535.9, two52 - 0.5, -(two52 - 0.5), two52,  -two52,
          two52 + 2.0, 9.3e18,  -9.3e18,     1e300,          -1e300, std::nextafter(-two52, 0.0),
          5e-324,      -5e-324}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(gradient_noise(x)),
                  std::bit_cast<std::uint64_t>(formula_noise(x)))
            << x;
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
