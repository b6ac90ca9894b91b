// One-dimensional gradient noise and the locomotion intensity.
#include "engine/noise.h"

#include <cmath>
#include <cstdint>

#include "engine/motion_math.h"

namespace tavencam {

namespace {

/// Cells of the noise's lattice: a cell index is always 0..65535, and a cell's right
/// neighbour 65536 is not wrapped.
constexpr int kCells = 65536;

double cell_hash(int k) {
    return fract(std::sin(static_cast<double>(k) * 12.9898 + 78.233) * 43758.5453);
}

/// The gradient 2 hash(k) - 1 of every lattice point k = 0..65536, filled once when the
/// module is loaded (by the static initialiser below), before any evaluation, with the
/// same sin the hash would call: each platform's noise keeps the bits it had when the hash
/// was computed on every call. Read-only afterwards, so instances evaluating at once share
/// it without a lock; nothing evaluates the noise during static initialisation.
double gradients[kCells + 1];

struct GradientTable {
    GradientTable() {
        for (int k = 0; k <= kCells; ++k) gradients[k] = 2.0 * cell_hash(k) - 1.0;
    }
};
const GradientTable fill_gradients;

} // namespace

double gradient_noise(double x) {
    double i, f;
    int n;
    if (std::fabs(x) < 4503599627370496.0) {
        // Below 2^52 the integer part converts exactly, and the cell is its low 16 bits:
        // i - floor(i / 65536) * 65536 is exact, so it is i modulo 65536 in two's
        // complement too. The sum with 0 turns the fraction of -0 (the one x whose floor
        // the conversion gives as +0) into the +0 that x - floor(x) gives.
        std::int64_t k = static_cast<std::int64_t>(x);
        i = static_cast<double>(k);
        if (i > x) {
            i -= 1.0;
            k -= 1;
        }
        f = (x - i) + 0.0;
        n = static_cast<int>(k & 0xffff);
    } else {
        i = std::floor(x);
        f = x - i;
        // Scaling by powers of two is exact, so every finite x lands in 0..65535; a NaN or
        // infinite x takes cell 0 (its result is NaN through f anyway) instead of an
        // undefined conversion.
        const double cell = i - std::floor(i * 1.52587890625e-05) * 65536.0;
        n = (cell >= 0.0 && cell < 65536.0) ? static_cast<int>(cell) : 0;
    }
    const double g0 = gradients[n];
    const double g1 = gradients[n + 1];
    const double s = (3.0 - 2.0 * f) * (f * f);
    return g1 * (f - 1.0) * s + g0 * f * (1.0 - s);
}

double seeded_noise(double x, double seed) {
    return gradient_noise(seed * 137.31 + x);
}

} // namespace tavencam
