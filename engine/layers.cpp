// The seven stateless motion layers: hand shake, body sway, micro jitter, walk cycle with
// footfalls, wind gusts, ground roughness and warm up.
#include "engine/layers.h"

#include <cmath>

#include "engine/motion_math.h"
#include "engine/noise.h"

namespace tavencam {
namespace {

/// Locomotion of a layer with an "At Rest" flag: boosted and clamped when the flag is set.
double at_rest_locomotion(int always, double L, double boost) {
    return always != 0 ? clamp_nan_low(L + boost, 0.0, 1.0) : L;
}

/// Footfall pulse at cycle position g (two units per cycle): rises linearly to 1 over
/// [0, 0.15), falls back to 0 over [0.15, 0.35), silent for the rest of the cycle.
double footfall_pulse(double g) {
    if (g < 0.15) return g / 0.15;
    if (g < 0.35) return 1.0 - (g - 0.15) / 0.2;
    return 0.0;
}

} // namespace

void shake_layer(double rot[3], double t, double L, const ParamSample &sample,
                 const MotionSettings &settings) {
    const double Lp = at_rest_locomotion(settings.always_shake, L, 0.4);
    const double A = Lp * sample.shake_amount;
    if (A < kNegligible) return;
    const double a = A * 0.5;
    const double w = sample.shake_freq * kTwoPi;
    const double s = static_cast<double>(settings.shake_seed);
    rot[0] += std::sin(w * t + s * 1.17) * a * DEG;
    rot[1] += std::sin(w * 1.13 * t + s * 2.31 + 0.7) * a * 0.8 * DEG;
    rot[2] += std::sin(w * 0.87 * t + s * 3.47 + 1.4) * a * 0.4 * DEG;
}

void wobble_layer(double rot[3], double t, double L, const ParamSample &sample,
                  const MotionSettings &settings) {
    const double Lp = at_rest_locomotion(settings.always_wobble, L, 0.3);
    const double A = Lp * sample.wobble_amount;
    if (A < kNegligible) return;
    const double w = sample.wobble_freq * kTwoPi;
    rot[0] += std::sin(w * t) * A * DEG;
    rot[1] += std::sin(w * 0.71 * t + 1.3) * A * 0.6 * DEG;
    rot[2] += std::sin(w * 0.53 * t + 2.7) * A * 0.3 * DEG;
}

void micro_layer(double rot[3], double t, double L, const ParamSample &sample,
                 const MotionSettings &settings, const MotionState &state) {
    const double Lp = settings.always_micro != 0 ? 1.0 : L;
    const double A = Lp * sample.micro_amount;
    if (A < kNegligible) return;
    const double u = t * sample.micro_freq;
    const double a = A * 0.3;
    const double b = state.noise_seed_b;
    rot[0] += seeded_noise(u, b) * a * DEG;
    rot[1] += seeded_noise(u * 1.17, b + 100.0) * a * 0.7 * DEG;
    rot[2] += seeded_noise(u * 0.89, b + 200.0) * a * 0.4 * DEG;
}

void gait_layer(double pos[3], double rot[3], double t, double L, const ParamSample &sample,
                const MotionSettings &settings) {
    const double Lp = at_rest_locomotion(settings.always_gait, L, 0.3);
    const double A = Lp * sample.gait_amount;
    if (A < kNegligible) return;
    const double phi = sample.gait_freq * kTwoPi * t;
    const double c = A * 0.02;
    double y = std::sin(phi);
    if (!(y > 0.0)) y *= 0.7;
    pos[1] += y * c;
    pos[0] += std::sin(phi * 0.5) * c * 0.2;
    rot[1] += std::sin(phi + 0.3) * (Lp * sample.gait_amount * 0.5) * DEG;
    if (sample.footfall_impact > 0.01) {
        // Position within the cycle, two units per cycle. The remainder keeps the sign of
        // phi; before time 0 it is carried into [0, 2) as well, so the pulse repeats with
        // the same shape at negative times and never exceeds its peak of 1.
        double g = std::fmod(phi / kPi, 2.0);
        if (g < 0.0) g += 2.0;
        const double p = footfall_pulse(g);
        const double k = p * p * sample.footfall_impact * Lp;
        pos[1] -= k * 0.005;
        rot[1] += k * DEG;
    }
}

void wind_layer(double rot[3], double t, const ParamSample &sample, const MotionState &state) {
    const double W = sample.wind_amount;
    if (W < kNegligible) return;
    const double g = gradient_noise(t * 0.3 + state.noise_seed_a);
    const double G = clamp_nan_low(sample.wind_gustiness, 0.05, 0.95);
    const double h = 1.0 - G;
    if (g < h) return;
    const double f = (g - h) / (1.0 - h);
    const double k = W * 1.5 * (f * f);
    rot[0] += gradient_noise(2.0 * t + state.noise_seed_a + 10.0) * k * DEG;
    rot[1] += gradient_noise(1.5 * t + state.noise_seed_a + 30.0) * k * 0.5 * DEG;
}

void terrain_layer(double pos[3], double t, double L, const ParamSample &sample,
                   const MotionState &state) {
    const double R = sample.terrain_roughness;
    if (R < kNegligible || L < kNegligible) return;
    const double x = t * 3.0 + state.noise_seed_b;
    // Three octaves; the octave frequency scales the seed term too.
    const double S =
        gradient_noise(x) + gradient_noise(2.0 * x) * 0.5 + gradient_noise(4.0 * x) * 0.25;
    const double k = R * L * 0.003;
    pos[1] += k * S;
    pos[0] += gradient_noise(t * 2.5 + state.noise_seed_b + 500.0) * k * 0.3;
}

void startup_layer(double rot[3], double t, const ParamSample &sample, const MotionState &state) {
    const double D = sample.startup_duration;
    if (D < 0.01) return;
    const double u = t - state.startup_time;
    if (u < 0.0 || u > 2.0 * D) return;
    const double tau = clamp_nan_low(D, 0.1, 5.0);
    const double k = 2.0 * std::exp(-u / tau);
    rot[0] += gradient_noise(t * 3.0 + 200.0) * k * DEG;
    rot[1] += gradient_noise(t * 2.5 + 300.0) * k * 0.7 * DEG;
}

} // namespace tavencam
