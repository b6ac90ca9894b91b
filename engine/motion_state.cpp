// Setting up and restarting the runtime state of a motion instance.
#include "engine/motion_state.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/motion_math.h"

namespace tavencam {

void init_motion_state(MotionState &state) {
    state = MotionState{};
    state.last_time = kNoTime;
    state.startup_time = -1000.0;
    state.needs_init = 1;
}

void reset_motion_state(MotionState &state) {
    // The seeds and the warm-up's start survive a restart until the next start sets them
    // again; the frame grid's rate, origin and the frames known not to start a run stay.
    const double startup_time = state.startup_time;
    const double seed_a = state.noise_seed_a;
    const double seed_b = state.noise_seed_b;
    const double start_time = state.start_time;
    const double grid_fps = state.grid_fps;
    const double origin_frame = state.origin_frame;
    const double unstarted_until = state.unstarted_until;

    state = MotionState{};
    state.last_time = kNoTime;
    state.startup_time = startup_time;
    state.noise_seed_a = seed_a;
    state.noise_seed_b = seed_b;
    state.start_time = start_time;
    state.grid_fps = grid_fps;
    state.origin_frame = origin_frame;
    state.unstarted_until = unstarted_until;
    state.needs_init = 1;
    state.guard_start = kNoTime;
    state.guard_pace = -1.0;
}

namespace {

// The reals of the state from last_time to start_time lie side by side; the finiteness
// test reads them as one run of 64-bit words.
constexpr std::size_t kRealRun = offsetof(MotionState, needs_init) / sizeof(double);
static_assert(offsetof(MotionState, last_time) == 0);
static_assert(offsetof(MotionState, start_time) == (kRealRun - 1) * sizeof(double));

/// The exponent field of w plus one unit of it: bit 63 is set exactly when the exponent
/// is all ones, that is for NaN and the infinities. Or-ed over many values, bit 63 tells
/// whether any of them is not finite; each term is independent of the others.
inline std::uint64_t non_finite_flag(std::uint64_t w) {
    constexpr std::uint64_t kExponent = 0x7ff0000000000000ull;
    constexpr std::uint64_t kUnit = 0x0010000000000000ull;
    return (w & kExponent) + kUnit;
}

/// The exact test: every word's exponent field, one by one.
bool words_are_finite(const MotionState &s) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
    std::uint64_t flags = non_finite_flag(std::bit_cast<std::uint64_t>(s.guard_start)) |
                          non_finite_flag(std::bit_cast<std::uint64_t>(s.guard_pace));
    for (std::size_t i = 0; i < kRealRun; ++i) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i * sizeof(double), sizeof w);
        flags |= non_finite_flag(w);
    }
    return (flags >> 63) == 0;
}

} // namespace

bool state_values_are_finite(const MotionState &s) {
    // The step runs this test on every frame, so it first adds the reals up: once a term
    // is infinite the sum stays infinite or turns NaN (against an opposite infinity), and
    // a NaN term keeps it NaN, so a finite sum means finite terms. A sum that is not
    // finite may also be an overflow of finite terms; the exact test decides then.
    double sum = s.guard_start + s.guard_pace;
    std::size_t i = 0;
#if defined(__GNUC__)
    // Two reals at a time in two sums, the loop written out. The state is aligned to 16
    // bytes, so each pair is added straight from memory.
    const auto *bytes = static_cast<const unsigned char *>(__builtin_assume_aligned(&s, 16));
    using Pair = double __attribute__((vector_size(16)));
    static_assert(kRealRun >= 4);
    Pair a, b;
    std::memcpy(&a, bytes, sizeof a);
    std::memcpy(&b, bytes + 2 * sizeof(double), sizeof b);
    i = 4;
#pragma GCC unroll 32
    for (; i + 4 <= kRealRun; i += 4) {
        Pair x, y;
        std::memcpy(&x, bytes + i * sizeof(double), sizeof x);
        std::memcpy(&y, bytes + (i + 2) * sizeof(double), sizeof y);
        a += x;
        b += y;
    }
    a += b;
    sum += a[0] + a[1];
#else
    const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
#endif
    for (; i < kRealRun; ++i) {
        double v;
        std::memcpy(&v, bytes + i * sizeof(double), sizeof v);
        sum += v;
    }
    return std::isfinite(sum) || words_are_finite(s);
}

bool trail_point_is_finite(const TrailPoint &p) {
    const std::uint64_t flags = non_finite_flag(std::bit_cast<std::uint64_t>(p.x)) |
                                non_finite_flag(std::bit_cast<std::uint64_t>(p.y)) |
                                non_finite_flag(std::bit_cast<std::uint64_t>(p.z)) |
                                non_finite_flag(std::bit_cast<std::uint64_t>(p.time));
    return (flags >> 63) == 0;
}

void clear_spring_state(MotionState &state) {
    for (int i = 0; i < 3; ++i) {
        state.spring_pos[i] = 0.0;
        state.spring_pos_vel[i] = 0.0;
        state.spring_rot[i] = 0.0;
        state.spring_rot_vel[i] = 0.0;
    }
}

} // namespace tavencam
