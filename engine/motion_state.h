/// The runtime simulation state of one motion instance, and the offsets of one evaluation.
///
/// `MotionState` follows the item from one evaluation to the next: the measurements of
/// the last step, the springs, the phases and accumulators of the stateful layers, the
/// noise seeds, the key guard and the trail ring. It is never stored with the scene.
/// Units: seconds, scene units, radians.
#ifndef TAVENCAM_ENGINE_MOTION_STATE_H
#define TAVENCAM_ENGINE_MOTION_STATE_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tavencam {

/// pi / 180: settings that drive rotation are in degrees and converted with it.
constexpr double DEG = 0.017453292519943295;
/// 180 / pi: an angular rate in radians per second times this is the x of the rotation
/// response curve, in degrees per second.
constexpr double kDegreesPerRadian = 57.29577951308232;

/// A time long before any evaluated time, in seconds: the time of a step or a jump that
/// has not happened yet.
constexpr double kNoTime = -1e9;

/// Number of points in the trail ring.
constexpr int kTrailSize = 256;

/// Bytes of a state's values: every member of `MotionState` before its trail ring.
constexpr std::size_t kStateValueBytes = 448;

/// One recorded final position (parent space, after all offsets) and its time.
struct TrailPoint {
    double x, y, z; ///< final position in parent space, scene units
    double time;    ///< evaluated time, seconds
};

/// The six offsets of one evaluation: position X, Y, Z in scene units and rotation
/// H, P, B in radians. Zeroed by the pipeline; every layer only adds to it.
struct MotionOffsets {
    double pos[3]; ///< position offsets X, Y, Z, scene units
    double rot[3]; ///< rotation offsets H, P, B, radians
};

/// The terms of one exact spring step that depend only on the stiffness omega (radians per
/// second), the damping zeta and the step dt (seconds), not on the displacement and the
/// velocity. The spring stage (engine/spring.cpp) computes and applies them.
struct SpringStepTerms {
    enum Kind { kHold, kFree, kUnder, kCritical, kOver } kind;
    double dt;
    double omega;
    double zw;     ///< zeta * omega (underdamped)
    double wd;     ///< damped frequency (underdamped)
    double e;      ///< decay of the free, underdamped and critical branches
    double c, s;   ///< cos and sin of wd * dt (underdamped)
    double r1, r2; ///< roots (overdamped)
    double e1, e2; ///< exp(r1 dt), exp(r2 dt) (overdamped)
    bool decays;   ///< the free branch damps its velocity
};

/// Slots of a spring part's step terms: playing at unchanged settings, the step n / fps -
/// (n - 1) / fps takes two values in each range of times of one exponent, so two slots
/// hold the terms of nearly every frame.
constexpr int kSpringTermSlots = 2;

/// The step terms of one spring part for the last (omega, zeta, dt) it was stepped with,
/// found again instead of computed again. A slot is keyed by the bits of its inputs, so it
/// holds exactly the terms those inputs give; a slot is never wrong, only missing, and the
/// state's restore after a non-finite frame leaves the slots as they are.
struct SpringTermsMemo {
    std::uint64_t key[kSpringTermSlots][3];  ///< bits of omega, zeta and dt of each slot
    SpringStepTerms terms[kSpringTermSlots]; ///< the terms of each slot
    int filled;                              ///< slots in use, 0..kSpringTermSlots
    int next;                                ///< the slot that new terms go to
};

// Aligned to 16 bytes, as are the values of the frame before (`before`), so that the
// step's copies and sums of the values read and write them in aligned 16-byte pieces.
struct alignas(16) MotionState {
    double last_time;          ///< seconds; the last evaluation that advanced the state, or kNoTime
    double velocity[3];        ///< world velocity, scene units per second
    double speed;              ///< length of velocity, scene units per second
    double prev_speed;         ///< speed of the step before, scene units per second
    double prev_velocity[3];   ///< velocity of the step before, scene units per second
    double turn_rate;          ///< heading rate of the keyed rotation, radians per second
    double turn_tilt;          ///< low-passed turn_rate (turn tilt layer), radians per second
    double prev_position[3];   ///< keyed position (parent space) at the last step, scene units
    double prev_rotation[3];   ///< keyed rotation H, P, B at the last step, radians
    double prev_pos_offset[3]; ///< last step's position offsets, limited, unmixed; scene units
    double prev_rot_offset[3]; ///< last step's rotation offsets, limited, unmixed; radians
    double ang_velocity[3];    ///< rates of the keyed H, P, B, radians per second
    double prev_ang_velocity[3];   ///< ang_velocity of the step before, radians per second
    double spring_pos[3];          ///< position spring displacement, scene units
    double spring_pos_vel[3];      ///< position spring velocity, scene units per second
    double spring_rot[3];          ///< rotation spring displacement, radians
    double spring_rot_vel[3];      ///< rotation spring velocity, radians per second
    double prev_world_position[3]; ///< world position at the last step, scene units
    double breath_phase;           ///< breathing phase, cycles
    double heart_phase;            ///< heartbeat phase, cycles
    double fatigue_time;           ///< seconds accumulated by the fatigue layer
    double lean;                   ///< momentum lean along +Z, scene units
    double startup_time;           ///< seconds; where the warm-up counts from
    double noise_seed_a;           ///< noise input offset: shake_seed * 7.13 + 42.0
    double noise_seed_b;           ///< noise input offset: shake_seed * 3.37 + 137.0
    double start_time;             ///< seconds; the time of the run's first frame
    int needs_init;                ///< non-zero: the run starts again at the next evaluation
    int step_count;                ///< steps since the last (re)initialisation, 1 right after it
    double guard_start;            ///< seconds; time of the last detected jump of the keyed motion
    double guard_pace; ///< slowest speed of the mended steps after a jump's first; < 0: none
    int guard_active;  ///< non-zero while the key guard fade runs
    int guard_mended;  ///< non-zero when the last step was a jump with mended measurements
    TrailPoint trail[kTrailSize];     ///< ring of recorded final positions
    int trail_head;                   ///< next trail entry to write, 0..kTrailSize-1
    int trail_count;                  ///< valid trail entries, 0..kTrailSize
    SpringTermsMemo pos_spring_terms; ///< step terms of the position springs
    SpringTermsMemo rot_spring_terms; ///< step terms of the rotation springs

    // The frame grid. The values above (everything before `trail`) are the state at the
    // whole frame `frame`: the run started at the scene's origin and played every frame
    // up to it. The step keeps the values at the frame before it too, so that an
    // evaluation just before the frame, or the frame again, needs no replay.
    double grid_fps;        ///< frames per second the frames are counted at; 0 before any
    double origin_frame;    ///< the scene's origin, frame number
    double unstarted_until; ///< frames from the origin to this one have non-finite keys
    double frame;           ///< frame number of the values, valid while needs_init is 0
    int before_valid;       ///< non-zero when `before` holds the values at `frame` - 1
    alignas(16) unsigned char before[kStateValueBytes]; ///< the values at `frame` - 1, as bytes
};

static_assert(offsetof(MotionState, trail) == kStateValueBytes,
              "kStateValueBytes is the size of the state's values, everything before the trail");

/// Sets the state of a new instance: last_time kNoTime, startup_time -1000, needs_init 1,
/// every other field 0.
void init_motion_state(MotionState &state);

/// Measures one real step of dt seconds (dt > 0) ending at the keyed world position wpos
/// and rotation rot: velocity, speed, ang_velocity and turn_rate. Inline: the step makes it
/// on every frame.
inline void measure_step(MotionState &state, const double wpos[3], const double rot[3], double dt) {
    // The inputs are read first: they lie outside the state, and read so the compiler
    // needs no test of whether the writes below change them.
    const double w[3] = {wpos[0], wpos[1], wpos[2]};
    const double r[3] = {rot[0], rot[1], rot[2]};
    for (int i = 0; i < 3; ++i) {
        state.velocity[i] = (w[i] - state.prev_world_position[i]) / dt;
        state.ang_velocity[i] = (r[i] - state.prev_rotation[i]) / dt;
    }
    state.speed =
        std::sqrt(state.velocity[0] * state.velocity[0] + state.velocity[1] * state.velocity[1] +
                  state.velocity[2] * state.velocity[2]);
    state.turn_rate = state.ang_velocity[0];
}

/// Ends a real step at time t: the keyed position, rotation and world position of the step
/// and its measurements become the previous step's, and step_count grows by one. Inline:
/// the step makes it on every frame.
inline void advance_step(MotionState &state, const double pos[3], const double rot[3],
                         const double wpos[3], double t) {
    const double r[3] = {rot[0], rot[1], rot[2]};
    const double p[3] = {pos[0], pos[1], pos[2]};
    const double w[3] = {wpos[0], wpos[1], wpos[2]};
    for (int i = 0; i < 3; ++i) state.prev_rotation[i] = r[i];
    for (int i = 0; i < 3; ++i) state.prev_position[i] = p[i];
    for (int i = 0; i < 3; ++i) state.prev_world_position[i] = w[i];
    state.last_time = t;
    for (int i = 0; i < 3; ++i) state.prev_velocity[i] = state.velocity[i];
    for (int i = 0; i < 3; ++i) state.prev_ang_velocity[i] = state.ang_velocity[i];
    state.step_count += 1;
    state.prev_speed = state.speed;
}

/// True when every real of the state's values (the members before the trail ring) is
/// finite: the measurements, springs, phases, accumulators and times. The step keeps it so, with
/// the trail point it writes (trail_point_is_finite): a frame that would leave a non-finite value
/// behind leaves the state as the frame before left it.
bool state_values_are_finite(const MotionState &state);

/// True when the point's position and time are finite.
bool trail_point_is_finite(const TrailPoint &point);

/// Zeroes the spring follow-through state (`spring_pos`, `spring_pos_vel`, `spring_rot`,
/// `spring_rot_vel`), leaving the rest of the runtime state as it was: the springs start
/// again from rest after a jump of the keyed motion and when a preset is applied.
void clear_spring_state(MotionState &state);

/// Starts the state afresh (copy, rewind): clears measurements, springs, phases, the key
/// guard and the trail, marks it for initialisation. Keeps startup_time, the noise seeds,
/// start_time and the frame grid's rate, origin and known unstarted frames.
void reset_motion_state(MotionState &state);

} // namespace tavencam

#endif
