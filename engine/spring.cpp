// Spring follow-through: three damped oscillators on the position and three on the
// rotation, kicked by the change of the item's velocity and stepped by the exact solution
// of x'' + 2 zeta omega x' + omega^2 x = 0.
#include "engine/spring.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/motion_math.h"
#include "engine/response_curve.h"

namespace tavencam {
namespace {

using StepTerms = SpringStepTerms;

/// The terms of one exact oscillator step by dt at stiffness omega and damping zeta.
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

/// The step terms for (omega, zeta, dt): from the memo when a slot holds these inputs,
/// else computed into the next slot. The three springs of a part share omega, zeta and dt,
/// so the terms serve all three axes.
const StepTerms &memo_terms(SpringTermsMemo &memo, double omega, double zeta, double dt) {
    const std::uint64_t w = std::bit_cast<std::uint64_t>(omega);
    const std::uint64_t z = std::bit_cast<std::uint64_t>(zeta);
    const std::uint64_t d = std::bit_cast<std::uint64_t>(dt);
    const int filled = memo.filled < kSpringTermSlots ? memo.filled : kSpringTermSlots;
    // At most one slot holds these inputs: a slot is filled only when none holds them. Both
    // slots are tested and the one that holds them is chosen without a branch: playing, the
    // step takes its two values in no regular order, and a branch on which slot holds it
    // would be mispredicted on many frames.
    static_assert(kSpringTermSlots == 2);
    const auto holds = [&](int i) {
        const std::uint64_t *key = memo.key[i];
        return i < filled && ((key[0] ^ w) | (key[1] ^ z) | (key[2] ^ d)) == 0;
    };
    const bool in_second = holds(1);
    if (holds(0) || in_second) return memo.terms[in_second ? 1 : 0];
    const int slot = memo.next & (kSpringTermSlots - 1);
    static_assert((kSpringTermSlots & (kSpringTermSlots - 1)) == 0);
    memo.terms[slot] = step_terms(omega, zeta, dt);
    memo.key[slot][0] = w;
    memo.key[slot][1] = z;
    memo.key[slot][2] = d;
    memo.next = slot + 1;
    if (filled < kSpringTermSlots) memo.filled = filled + 1;
    return memo.terms[slot];
}

/// Kicks each of the three springs against the change of its rate, then steps it. The
/// branch is chosen once for the three axes, so that each branch is straight-line
/// arithmetic over the axes that the compiler can run on two axes at once.
void kick_and_step(double disp[3], double vel[3], const double rate[3], const double prev_rate[3],
                   double k, const StepTerms &m) {
    const double dt = m.dt;
#if defined(__GNUC__)
    if (m.kind == StepTerms::kUnder) {
        // The common branch: the first two axes side by side, each lane rounding as the
        // scalar arithmetic below does, operation by operation, then the third.
        using Pair = double __attribute__((vector_size(16)));
        Pair x0, v, r, p;
        std::memcpy(&x0, disp, sizeof x0);
        std::memcpy(&v, vel, sizeof v);
        std::memcpy(&r, rate, sizeof r);
        std::memcpy(&p, prev_rate, sizeof p);
        const Pair v0 = v - (r - p) / dt * k * dt;
        const Pair x1 = ((m.zw * x0 + v0) / m.wd * m.s + m.c * x0) * m.e;
        const Pair v1 = (m.c * v0 - (m.omega * m.omega * x0 + m.zw * v0) / m.wd * m.s) * m.e;
        std::memcpy(disp, &x1, sizeof x1);
        std::memcpy(vel, &v1, sizeof v1);
        const double x2 = disp[2];
        const double v2 = vel[2] - (rate[2] - prev_rate[2]) / dt * k * dt;
        disp[2] = ((m.zw * x2 + v2) / m.wd * m.s + m.c * x2) * m.e;
        vel[2] = (m.c * v2 - (m.omega * m.omega * x2 + m.zw * v2) / m.wd * m.s) * m.e;
        return;
    }
#endif
    double x[3], v[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = disp[i];
        v[i] = vel[i] - (rate[i] - prev_rate[i]) / dt * k * dt;
    }
    if (m.kind == StepTerms::kUnder) {
        // The common branch, written out here; the others go through apply_step.
        for (int i = 0; i < 3; ++i) {
            const double x0 = x[i], v0 = v[i];
            disp[i] = ((m.zw * x0 + v0) / m.wd * m.s + m.c * x0) * m.e;
            vel[i] = (m.c * v0 - (m.omega * m.omega * x0 + m.zw * v0) / m.wd * m.s) * m.e;
        }
        return;
    }
    for (int i = 0; i < 3; ++i) {
        apply_step(m, x[i], v[i]);
        disp[i] = x[i];
        vel[i] = v[i];
    }
}

} // namespace

void spring_step(double &x, double &v, double omega, double zeta, double dt) {
    apply_step(step_terms(omega, zeta, dt), x, v);
}

void spring_stage(const MotionSettings &settings, double pos[3], double rot[3], double dt,
                  const ParamSample &sample, MotionState &state) {
    if (sample.phys_pos_weight > kNegligible) {
        double g = 1.0;
        if (settings.phys_pos_curve_en != 0 && settings.phys_pos_curve.count >= 2)
            g = evaluate_curve(settings.phys_pos_curve, state.speed);
        if (dt > kMinStep) {
            const double zeta = sample.phys_pos_damping * 0.9 + 0.1;
            const double omega = sample.phys_pos_spring * 17.0;
            const double k = clamp_nan_low(g, 0.0, 2.0) * (sample.phys_pos_weight * 0.15);
            kick_and_step(state.spring_pos, state.spring_pos_vel, state.velocity,
                          state.prev_velocity, k,
                          memo_terms(state.pos_spring_terms, omega, zeta, dt));
        }
        const double *d = state.spring_pos;
        const double dx = d[0], dy = d[1], dz = d[2];
        pos[0] += dx;
        pos[1] += dy;
        pos[2] += dz;
    }
    if (sample.phys_rot_weight > kNegligible) {
        double g = 1.0;
        if (settings.phys_rot_curve_en != 0 && settings.phys_rot_curve.count >= 2) {
            const double *w = state.ang_velocity;
            const double r = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            g = evaluate_curve(settings.phys_rot_curve, r * kDegreesPerRadian);
        }
        if (dt > kMinStep) {
            const double k = clamp_nan_low(g, 0.0, 2.0) * (sample.phys_rot_weight * 0.08);
            const double zeta = sample.phys_rot_damping * 0.9 + 0.1;
            const double omega = sample.phys_rot_spring * 21.0;
            kick_and_step(state.spring_rot, state.spring_rot_vel, state.ang_velocity,
                          state.prev_ang_velocity, k,
                          memo_terms(state.rot_spring_terms, omega, zeta, dt));
        }
        const double *d = state.spring_rot;
        const double dx = d[0], dy = d[1], dz = d[2];
        rot[0] += dx;
        rot[1] += dy;
        rot[2] += dz;
    }
}

} // namespace tavencam
