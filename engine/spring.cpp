// Spring follow-through: three damped oscillators on the position and three on the
// rotation, kicked by the change of the item's velocity and stepped by the exact solution
// of x'' + 2 zeta omega x' + omega^2 x = 0.
#include "engine/spring.h"

#include <cmath>

#include "engine/motion_math.h"
#include "engine/response_curve.h"

namespace tavencam {
namespace {

/// The terms of one exact oscillator step that do not depend on the displacement and the
/// velocity. The three springs of a part share omega, zeta and dt, so the stage computes
/// them once and applies them per axis; the arithmetic per axis is that of spring_step.
struct StepTerms {
    enum Kind { kHold, kFree, kUnder, kCritical, kOver } kind;
    double dt;
    double omega;
    double zw;     // zeta * omega (underdamped)
    double wd;     // damped frequency (underdamped)
    double e;      // decay of the free, underdamped and critical branches
    double c, s;   // cos and sin of wd * dt (underdamped)
    double r1, r2; // roots (overdamped)
    double e1, e2; // exp(r1 dt), exp(r2 dt) (overdamped)
    bool decays;   // the free branch damps its velocity
};

StepTerms step_terms(double omega, double zeta, double dt) {
    StepTerms m{};
    m.dt = dt;
    m.omega = omega;
    if (!(dt > 0.0)) {
        m.kind = StepTerms::kHold;
        return m;
    }
    if (omega < 0.01) {
        // No stiffness: the spring drifts with a velocity that decays at rate 8 zeta.
        m.kind = StepTerms::kFree;
        m.decays = zeta * 8.0 > kNegligible;
        if (m.decays) m.e = std::exp(-zeta * 8.0 * dt);
        return m;
    }
    // Negative damping feeds energy in and the spring grows without bound (below -1 it has
    // no underdamped solution at all). An envelope or a preset file can hold any value, so
    // every negative damping is stepped undamped, which keeps the spring bounded.
    if (zeta < 0.0) zeta = 0.0;
    if (zeta < 0.9999) {
        m.kind = StepTerms::kUnder;
        m.wd = std::sqrt(1.0 - zeta * zeta) * omega;
        m.zw = zeta * omega;
        m.e = std::exp(-zeta * omega * dt);
        m.c = std::cos(m.wd * dt);
        m.s = std::sin(m.wd * dt);
    } else if (zeta < 1.0001) {
        m.kind = StepTerms::kCritical;
        m.e = std::exp(-omega * dt);
    } else {
        m.kind = StepTerms::kOver;
        const double q = std::sqrt(zeta * zeta - 1.0);
        m.r1 = -omega * (zeta - q);
        m.r2 = -omega * (zeta + q);
        m.e1 = std::exp(m.r1 * dt);
        m.e2 = std::exp(m.r2 * dt);
    }
    return m;
}

// Inline: the stage applies it to each of the six springs at every evaluation.
inline void apply_step(const StepTerms &m, double &x, double &v) {
    const double x0 = x;
    const double v0 = v;
    switch (m.kind) {
    case StepTerms::kHold:
        return;
    case StepTerms::kFree:
        if (m.decays) v = m.e * v0;
        x = x0 + m.dt * v;
        return;
    case StepTerms::kUnder:
        x = ((m.zw * x0 + v0) / m.wd * m.s + m.c * x0) * m.e;
        v = (m.c * v0 - (m.omega * m.omega * x0 + m.zw * v0) / m.wd * m.s) * m.e;
        return;
    case StepTerms::kCritical:
        x = ((x0 * m.omega + v0) * m.dt + x0) * m.e;
        v = (v0 - (x0 * m.omega + v0) * m.omega * m.dt) * m.e;
        return;
    case StepTerms::kOver: {
        const double B = (v0 - m.r1 * x0) / (m.r2 - m.r1);
        const double A = x0 - B;
        x = A * m.e1 + B * m.e2;
        v = A * m.r1 * m.e1 + B * m.r2 * m.e2;
        return;
    }
    }
}

/// Kicks each of the three springs against the change of its rate, then steps it.
void kick_and_step(double disp[3], double vel[3], const double rate[3], const double prev_rate[3],
                   double k, double omega, double zeta, double dt) {
    const StepTerms m = step_terms(omega, zeta, dt);
    for (int i = 0; i < 3; ++i) {
        vel[i] -= (rate[i] - prev_rate[i]) / dt * k * dt;
        apply_step(m, disp[i], vel[i]);
    }
}

} // namespace

void spring_step(double &x, double &v, double omega, double zeta, double dt) {
    apply_step(step_terms(omega, zeta, dt), x, v);
}

void spring_stage(const MotionSettings &inst, double pos[3], double rot[3], double dt,
                  const ParamSample &sample, MotionState &state) {
    if (sample.phys_pos_weight > kNegligible) {
        double g = 1.0;
        if (inst.phys_pos_curve_en != 0 && inst.phys_pos_curve.count >= 2)
            g = evaluate_curve(inst.phys_pos_curve, state.speed);
        if (dt > kMinStep) {
            const double zeta = sample.phys_pos_damping * 0.9 + 0.1;
            const double omega = sample.phys_pos_spring * 17.0;
            const double k = clamp_nan_low(g, 0.0, 2.0) * (sample.phys_pos_weight * 0.15);
            kick_and_step(state.spring_pos, state.spring_pos_vel, state.velocity,
                          state.prev_velocity, k, omega, zeta, dt);
        }
        for (int i = 0; i < 3; ++i) pos[i] += state.spring_pos[i];
    }
    if (sample.phys_rot_weight > kNegligible) {
        double g = 1.0;
        if (inst.phys_rot_curve_en != 0 && inst.phys_rot_curve.count >= 2) {
            const double *w = state.ang_velocity;
            const double r = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            g = evaluate_curve(inst.phys_rot_curve, r * kDegreesPerRadian);
        }
        if (dt > kMinStep) {
            const double k = clamp_nan_low(g, 0.0, 2.0) * (sample.phys_rot_weight * 0.08);
            const double zeta = sample.phys_rot_damping * 0.9 + 0.1;
            const double omega = sample.phys_rot_spring * 21.0;
            kick_and_step(state.spring_rot, state.spring_rot_vel, state.ang_velocity,
                          state.prev_ang_velocity, k, omega, zeta, dt);
        }
        for (int i = 0; i < 3; ++i) rot[i] += state.spring_rot[i];
    }
}

} // namespace tavencam
