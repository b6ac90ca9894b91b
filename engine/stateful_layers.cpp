// The five stateful motion layers: breathing, heartbeat, fatigue, turn tilt and momentum
// lean. Each advances its own field of the state by dt and adds into the offsets; dt 0 or
// an amount below kNegligible leaves the state as it was.
#include <cmath>

#include "engine/layers.h"
#include "engine/motion_math.h"
#include "engine/noise.h"

namespace tavencam {
namespace {

/// Phases are kept small so that their fraction keeps its precision.
constexpr double kPhaseWrap = 1000000.0;

void advance_phase(double &phase, double step) {
    phase += step;
    if (phase > kPhaseWrap) phase = fract(phase);
}

} // namespace

void breathing_layer(double pos[3], double rot[3], double L, double dt, const ParamSample &sample,
                     MotionState &state) {
    const double A = sample.breathing_amount;
    if (A < kNegligible) return;
    const double h = L * 0.5;
    advance_phase(state.breath_phase, (h + 1.0) * sample.breathing_rate * dt);
    const double y = std::sin(state.breath_phase * kTwoPi) * (A * 0.001 * (1.0 - h));
    pos[1] += y;
    rot[1] += y * 80.0;
}

void heartbeat_layer(double rot[3], double L, double dt, const ParamSample &sample,
                     MotionState &state) {
    const double A = sample.heartbeat_amount;
    if (A < kNegligible) return;
    advance_phase(state.heart_phase, (L * 0.8 + 1.0) * sample.heartbeat_rate * dt);
    const double c = fract(state.heart_phase);
    // A double pulse in the first fifth of the beat: a full one, then one of half height.
    double p = 0.0;
    if (c < 0.1) {
        p = std::sin(c / 0.1 * kPi);
    } else if (c < 0.2) {
        p = std::sin((c - 0.1) / 0.1 * kPi) * 0.5;
    }
    rot[1] += p * p * (A * 0.15) * DEG;
}

void fatigue_layer(double rot[3], double t, double dt, const ParamSample &sample,
                   MotionState &state) {
    if (sample.fatigue_rate < kNegligible || sample.fatigue_max < kNegligible) return;
    state.fatigue_time += dt;
    const double r = clamp_nan_low(sample.fatigue_rate, 0.1, 2.0);
    const double F = std::tanh(state.fatigue_time / (300.0 / r)) * sample.fatigue_max;
    rot[0] += gradient_noise(t * 0.5 + 50.0) * F * 0.5 * DEG;
    rot[1] += gradient_noise(t * 0.4 + 80.0) * F * 0.3 * DEG;
    rot[2] += gradient_noise(t * 0.3 + 120.0) * F * 0.2 * DEG;
}

void banking_layer(double rot[3], double dt, const ParamSample &sample, MotionState &state) {
    const double A = sample.banking_amount;
    if (A < kNegligible) return;
    // One-pole low pass of the heading rate, time constant 0.15 s.
    if (dt > 0.0) state.turn_tilt += dt / (dt + 0.15) * (state.turn_rate - state.turn_tilt);
    const double b = clamp_nan_low(state.turn_tilt * A * 3.0, -15.0, 15.0);
    rot[2] += b * DEG;
}

void anticipation_layer(double pos[3], double speed, double dt, const ParamSample &sample,
                        MotionState &state) {
    const double A = sample.anticipation_amount;
    if (A < kNegligible) return;
    const double d = speed - state.prev_speed;
    if (std::fabs(d) > 0.01) state.lean += A * d * 0.01;
    if (dt > 0.0 && std::fabs(state.lean) > 1e-9) state.lean *= std::exp(-5.0 * dt);
    pos[2] += state.lean;
}

} // namespace tavencam
