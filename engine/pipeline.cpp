// One evaluation of a motion instance on plain inputs: the state brought to the evaluated
// time, then one frame through every stage. Everything lives on the stack; nothing
// allocates, nothing reads the host.
#include "engine/pipeline.h"

#include "engine/layers.h"
#include "engine/look_at.h"
#include "engine/motion_math.h"
#include "engine/noise.h"
#include "engine/spring.h"
#include "engine/key_guard.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace tavencam {

const RigProfile kRigProfiles[kRigTypeCount] = {
    {1.0, 1.0, 1.0, 1.0, 1.0},     // Handheld
    {0.1, 0.3, 0.1, 3.0, 0.3},     // Shoulder Rig
    {0.02, 0.05, 0.02, 5.0, 0.01}, // Gimbal
    {0.15, 0.2, 0.1, 0.2, 0.2},    // Steadicam
};

namespace {

/// A function whose every call is inlined into it, as far as the compiler sees the callee:
/// the frame's stages are then one body, without the calls' set-up and the reloads of the
/// settings, the sample and the state around each of them. The arithmetic is the same.
#if defined(__GNUC__)
#define TAVENCAM_FLATTEN __attribute__((flatten))
#else
#define TAVENCAM_FLATTEN
#endif

/// The frame rate taken when the scene gives none (or one that is not positive).
constexpr double kDefaultFramesPerSecond = 30.0;

/// The rig profile that shapes the offsets, or null for types that apply none.
const RigProfile *rig_profile(int rig_type) {
    return (rig_type >= 1 && rig_type < kRigTypeCount) ? &kRigProfiles[rig_type] : nullptr;
}

/// Keeps each offset within m of the offset recorded at the last step.
void limit_rate(double offset[3], const double recorded[3], double m) {
    for (int i = 0; i < 3; ++i) {
        const double d = offset[i] - recorded[i];
        if (std::fabs(d) > m) offset[i] = d > 0.0 ? recorded[i] + m : recorded[i] - m;
    }
}

/// Keeps each offset within [-a, a]; a NaN offset becomes -a.
void limit_angle(double offset[3], double a) {
    for (int i = 0; i < 3; ++i) offset[i] = clamp_nan_low(offset[i], -a, a);
}

/// The offset of one axis behind its switch, scaled by its sampled influence.
inline double axis_offset(int enabled, double offset, double influence) {
    return enabled != 0 ? offset * influence : 0.0;
}

/// Runs the layers and the spring stage in their order, each behind its switch. Without
/// `stateless`, the layers that keep no state are left out: a replayed frame whose
/// offsets nobody reads needs only the stages that move the state on.
void add_layers(const MotionSettings &settings, MotionState &s, MotionOffsets &off, double t,
                double L, double dt, const ParamSample &sample, bool stateless) {
    if (stateless) {
        if (settings.gait_enable) gait_layer(off.pos, off.rot, t, L, sample, settings);
        if (settings.shake_enable) shake_layer(off.rot, t, L, sample, settings);
        if (settings.wobble_enable) wobble_layer(off.rot, t, L, sample, settings);
        if (settings.micro_enable) micro_layer(off.rot, t, L, sample, settings, s);
    }
    if (settings.breathing_enable) breathing_layer(off.pos, off.rot, L, dt, sample, s);
    if (settings.heartbeat_enable) heartbeat_layer(off.rot, L, dt, sample, s);
    if (settings.fatigue_enable) fatigue_layer(off.rot, t, dt, sample, s);

    if (s.step_count >= 2) {
        // A switched-off spring runs with weight 0. The sample is copied only then, so that
        // the common case reads the caller's sample as it is.
        if (settings.phys_pos_enable && settings.phys_rot_enable) {
            spring_stage(settings, off.pos, off.rot, dt, sample, s);
        } else {
            ParamSample forced = sample;
            if (!settings.phys_pos_enable) forced.phys_pos_weight = 0.0;
            if (!settings.phys_rot_enable) forced.phys_rot_weight = 0.0;
            spring_stage(settings, off.pos, off.rot, dt, forced, s);
        }
    }

    if (settings.banking_enable) banking_layer(off.rot, dt, sample, s);
    if (stateless && settings.wind_enable) wind_layer(off.rot, t, sample, s);
    if (stateless && settings.terrain_enable) terrain_layer(off.pos, t, L, sample, s);
    if (settings.anticipation_enable) anticipation_layer(off.pos, s.speed, dt, sample, s);
    if (stateless && settings.startup_enable) startup_layer(off.rot, t, sample, s);
}

/// Rig profile, with the rig's own micro jitter and turn tilt on top of the scaling.
void shape_by_rig(const MotionSettings &settings, const MotionState &s, MotionOffsets &off,
                  double t, const ParamSample &sample) {
    apply_rig_type(off.pos, off.rot, settings.rig_type);
    const RigProfile *rig = rig_profile(settings.rig_type);
    if (rig == nullptr) return;

    if (settings.micro_enable) {
        const double k = (rig->micro_factor - 1.0) * sample.micro_amount;
        if (std::fabs(k) > 1e-6) {
            const double ph = sample.micro_freq * t;
            off.rot[0] += seeded_noise(ph, s.noise_seed_b + 0.0) * k * 0.3 * DEG;
            off.rot[1] += seeded_noise(ph * 1.17, s.noise_seed_b + 100.0) * k * 0.2 * DEG;
        }
    }
    const double tilt = rig->bank_factor - rig->rot_scale;
    if (settings.banking_enable && sample.banking_amount > 0.01 && std::fabs(tilt) > 0.01)
        off.rot[2] += sample.banking_amount * s.turn_tilt * tilt * 3.0 * DEG;
}

/// One frame at time t, played or replayed: measurements, key guard, layers, springs, rig,
/// influence, limits and mix, then the trail and the state's advance when the frame is a
/// real step. This is the one place that orders the stages. `offsets` false skips the
/// work whose only product is the frame's offsets (the stateless layers and the shaping);
/// the replay passes false when neither a rate limit nor the trail will read them, and
/// the returned motion is then the keyed one.
TAVENCAM_FLATTEN inline FinalMotion run_frame(const MotionSettings &settings, MotionState &s,
                                              const KeyedMotion &keyed, const ParamSample &sample,
                                              double t, double ft, const AimInputs *aim,
                                              bool offsets) {
    const double *pos = keyed.pos, *rot = keyed.rot, *wpos = keyed.wpos;

    // A real step moves the state on; dt 0 means the same time evaluated again.
    double dt;
    if (t > s.last_time + 1e-6) {
        dt = t - s.last_time;
        if (dt > 2.0 * ft) dt = ft;
    } else if (t >= s.last_time - 0.001) {
        dt = 0.0;
    } else {
        dt = ft;
    }
    const bool real_step = dt > 1e-9;

    if (real_step) measure_step(s, wpos, rot, dt);

    const double factor = key_guard_factor(s, pos, rot, t, dt, sample.key_guard_frames, ft);
    const double L = locomotion(s.speed, sample.speed_walk, sample.speed_run);

    // The rotation written back: the aiming rotation with a target, else the keyed one.
    double out_rot[3];
    copy3(out_rot, rot);
    if (aim != nullptr) aim_at_target(*aim, wpos, out_rot);

    MotionOffsets off{};
    add_layers(settings, s, off, t, L, dt, sample, offsets);
    if (!offsets) {
        FinalMotion out;
        copy3(out.pos, pos);
        copy3(out.rot, rot);
        if (real_step) advance_step(s, pos, rot, wpos, t);
        return out;
    }
    shape_by_rig(settings, s, off, t, sample);

    for (double &v : off.pos) v *= factor;
    for (double &v : off.rot) v *= factor;

    // Each axis by name: a table of member pointers costs loads the compiler cannot fold.
    off.pos[0] = axis_offset(settings.enable_pos_x, off.pos[0], sample.infl_pos_x);
    off.pos[1] = axis_offset(settings.enable_pos_y, off.pos[1], sample.infl_pos_y);
    off.pos[2] = axis_offset(settings.enable_pos_z, off.pos[2], sample.infl_pos_z);
    off.rot[0] = axis_offset(settings.enable_rot_h, off.rot[0], sample.infl_rot_h);
    off.rot[1] = axis_offset(settings.enable_rot_p, off.rot[1], sample.infl_rot_p);
    off.rot[2] = axis_offset(settings.enable_rot_b, off.rot[2], sample.infl_rot_b);

    // The rate limits hold each offset within reach of the one recorded at the last step.
    // Evaluating a time again (dt 0) after a recorded step allows no change at all, so the
    // repeated evaluation writes what the first one wrote.
    const bool recorded = s.step_count >= 2;
    if (settings.limit_speed > 0.0 && (real_step || recorded))
        limit_rate(off.pos, s.prev_pos_offset, real_step ? settings.limit_speed * dt : 0.0);
    if (settings.limit_ang_rate > 0.0 && (real_step || recorded))
        limit_rate(off.rot, s.prev_rot_offset,
                   real_step ? settings.limit_ang_rate * DEG * dt : 0.0);
    if (settings.limit_angle > 0.0) limit_angle(off.rot, settings.limit_angle * DEG);

    // The limits compare unmixed offsets, so the offsets are recorded before the mix.
    double limited_pos[3], limited_rot[3];
    copy3(limited_pos, off.pos);
    copy3(limited_rot, off.rot);

    const double mix = settings.global_enable ? sample.master_mix : 0.0;
    for (double &v : off.pos) v *= mix;
    for (double &v : off.rot) v *= mix;

    FinalMotion out;
    for (int i = 0; i < 3; ++i) {
        out.pos[i] = pos[i] + off.pos[i];
        out.rot[i] = out_rot[i] + off.rot[i];
    }

    if (!real_step) return out;

    if (settings.trail_show) {
        s.trail[s.trail_head] = TrailPoint{out.pos[0], out.pos[1], out.pos[2], t};
        s.trail_head = (s.trail_head + 1) % kTrailSize;
        if (s.trail_count < kTrailSize) ++s.trail_count;
    }

    advance_step(s, pos, rot, wpos, t);
    copy3(s.prev_pos_offset, limited_pos);
    copy3(s.prev_rot_offset, limited_rot);
    return out;
}

// ---- the state's values -----------------------------------------------------------------
// The values of a state are every member before its trail ring. They are copied in 16-byte
// pieces: a copy of this size as one block compiles to a string instruction that costs
// more than the rest of the frame's guard.
static_assert(kStateValueBytes % 16 == 0);

inline void copy_values(unsigned char *to, const unsigned char *from) {
#pragma GCC unroll 64
    for (std::size_t i = 0; i < kStateValueBytes; i += 16) std::memcpy(to + i, from + i, 16);
}

inline void save_values(const MotionState &s, unsigned char *to) {
    copy_values(to, reinterpret_cast<const unsigned char *>(&s));
}

inline void restore_values(MotionState &s, const unsigned char *from) {
    copy_values(reinterpret_cast<unsigned char *>(&s), from);
}

/// Plays a whole frame on the state: run_frame that keeps the state finite, and keeps the
/// values it started from as the state's `before`. A non-finite input (a NaN key, an
/// infinite envelope value) may spoil this frame's output, but it must not stay in the
/// state and spoil every frame after it: when the frame leaves any non-finite value in the
/// state, the state goes back to what the frame before left, trail ring included.
/// `offsets` is run_frame's; as a parameter of the template it leaves the other arguments
/// all in registers, none on the stack.
template <bool offsets = true>
FinalMotion play_frame(const MotionSettings &settings, MotionState &s, const KeyedMotion &keyed,
                       const ParamSample &sample, double n, double t, double ft,
                       const AimInputs *aim) {
    // Everything before the trail ring is kept; of the ring only the entry this frame may
    // overwrite, and its head and count.
    save_values(s, s.before);
    const int head = s.trail_head, count = s.trail_count;
    const TrailPoint entry = s.trail[head];

    const FinalMotion out = run_frame(settings, s, keyed, sample, t, ft, aim, offsets);
    s.frame = n;
    s.before_valid = 1;
    const bool trail_ok = s.trail_head == head || trail_point_is_finite(s.trail[head]);
    if (trail_ok && state_values_are_finite(s)) return out;
    restore_values(s, s.before);
    s.trail_head = head;
    s.trail_count = count;
    s.trail[head] = entry;
    return out;
}

/// Everything a frame played on the state may change, kept so that the state can be put
/// back as it was: its values, the values of the frame before, the grid position and the
/// trail entry the frame may write.
struct KeptState {
    alignas(16) unsigned char values[kStateValueBytes];
    alignas(16) unsigned char before[kStateValueBytes];
    double frame;
    int before_valid, trail_head, trail_count;
    TrailPoint entry;

    explicit KeptState(const MotionState &s)
        : frame(s.frame), before_valid(s.before_valid), trail_head(s.trail_head),
          trail_count(s.trail_count), entry(s.trail[s.trail_head]) {
        save_values(s, values);
        copy_values(before, s.before);
    }
    void put_back(MotionState &s) const {
        restore_values(s, values);
        copy_values(s.before, before);
        s.frame = frame;
        s.before_valid = before_valid;
        s.trail_head = trail_head;
        s.trail_count = trail_count;
        s.trail[trail_head] = entry;
    }
};

/// One evaluation that leaves the state as it was: the frame is played on the state's
/// values (or, with `from_before`, on the values of the frame before), and everything it
/// changed is put back. The springs' kept step terms may gain an entry, which is never
/// wrong.
FinalMotion discarded_frame(const MotionSettings &settings, MotionState &s, const StepInputs &in,
                            double ft, bool from_before) {
    const KeptState kept(s);
    if (from_before) restore_values(s, s.before);
    const FinalMotion out =
        play_frame(settings, s, in.keyed, in.sample, s.frame, in.time, ft, in.aim);
    kept.put_back(s);
    return out;
}

bool keyed_is_finite(const KeyedMotion &k) {
    double z = 0.0;
    for (int i = 0; i < 3; ++i) z += (k.wpos[i] + k.pos[i] + k.rot[i]) * 0.0;
    return z == 0.0;
}

/// The values of a run that starts at time t from the keyed motion `keyed`: the
/// measurements, springs, phases and the key guard at rest, the warm-up counting from t.
/// The trail and the frame grid's members are not touched.
void start_values(const MotionSettings &settings, MotionState &s, const KeyedMotion &keyed,
                  double t) {
    auto *bytes = reinterpret_cast<unsigned char *>(&s);
    const std::size_t from = offsetof(MotionState, velocity);
    std::memset(bytes + from, 0, offsetof(MotionState, lean) + sizeof(double) - from);
    s.startup_time = t;
    s.noise_seed_a = static_cast<double>(settings.shake_seed) * 7.13 + 42.0;
    s.noise_seed_b = static_cast<double>(settings.shake_seed) * 3.37 + 137.0;
    s.start_time = t;
    copy3(s.prev_world_position, keyed.wpos);
    copy3(s.prev_position, keyed.pos);
    copy3(s.prev_rotation, keyed.rot);
    s.needs_init = 0;
    s.step_count = 1;
    s.last_time = t;
    s.guard_start = kNoTime;
    s.guard_pace = -1.0;
    s.guard_active = 0;
    s.guard_mended = 0;
}

/// The evaluation of a time as the first of a run started there, on a copy: a time before
/// the origin, or the run's own first frame evaluated again. The state is left as it was.
/// A non-finite keyed motion comes back as it is.
FinalMotion fresh_frame(const MotionSettings &settings, MotionState &s, const StepInputs &in,
                        double ft) {
    FinalMotion out;
    copy3(out.pos, in.keyed.pos);
    copy3(out.rot, in.keyed.rot);
    if (!keyed_is_finite(in.keyed)) return out;
    const KeptState kept(s);
    start_values(settings, s, in.keyed, in.time);
    out = play_frame(settings, s, in.keyed, in.sample, s.frame, in.time, ft, in.aim);
    kept.put_back(s);
    return out;
}

/// Starts the run at whole frame n from the keyed motion there: the state afresh, its
/// values those of a start at n / fps.
void start_run(const MotionSettings &settings, MotionState &s, const KeyedMotion &keyed, double n,
               double fps) {
    if (s.needs_init == 0) reset_motion_state(s);
    start_values(settings, s, keyed, n / fps);
    s.frame = n;
    s.before_valid = 0;
}

/// The source's item and settings at whole frame n, and the frame's time n / fps as the
/// host computes it.
struct ReplayedInputs {
    KeyedMotion item;
    ParamSample sample;
    double t;

    void read(const ReplaySource &source, double n, double fps) {
        t = n / fps;
        // The source writes every member of both records.
        source.keyed_at(source.context, t, item);
        source.sample_at(source.context, t, sample);
    }
};

/// Plays whole frame n as play_frame does, but keeps of what it started from only the trail
/// entry it may overwrite: false when the frame left a non-finite value in the state, the
/// entry then put back and the values left for replay_frames to take back. Inlined into
/// replay_frames' loops, which make no other call besides the source's and the frame's.
[[gnu::always_inline]] inline bool run_kept_nothing(const MotionSettings &settings, MotionState &s,
                                                    const ReplayedInputs &in, double n, double ft,
                                                    bool offsets) {
    if (settings.trail_show == 0) {
        // Without the trail the frame writes no entry.
        if (offsets)
            run_frame(settings, s, in.item, in.sample, in.t, ft, nullptr, true);
        else
            run_frame(settings, s, in.item, in.sample, in.t, ft, nullptr, false);
        s.frame = n;
        return state_values_are_finite(s);
    }
    const int head = s.trail_head;
    const TrailPoint entry = s.trail[head];
    run_frame(settings, s, in.item, in.sample, in.t, ft, nullptr, true);
    s.frame = n;
    const bool trail_ok = s.trail_head == head || trail_point_is_finite(s.trail[head]);
    if (trail_ok && state_values_are_finite(s)) return true;
    s.trail[head] = entry;
    return false;
}

/// Plays the whole frames `first` to `last` of the scene's grid, frame n at n / fps as the
/// host computes it, each with its output discarded, leaving the state as playing each of
/// them with play_frame leaves it.
///
/// A replayed frame whose values stay finite needs no copy of the values it started from:
/// they are kept once, at a checkpoint (in the state's `before`), and the frames after it
/// are played without a copy. When a frame leaves a non-finite value behind, the state goes
/// back to the checkpoint, the frames from there to the one before the bad one are played
/// again (they stayed finite, and the source gives the same inputs again), and the bad one
/// is played with play_frame, which takes itself back; the next checkpoint is the frame
/// after it. So every frame is played at most twice. The last frame is played with
/// play_frame, which keeps the values of the frame before it.
void replay_frames(const MotionSettings &settings, MotionState &s, const ReplaySource &source,
                   double first, double last, double fps, double ft) {
    if (!(first <= last)) return;
    // The offsets of a replayed frame matter only to the rate limits' reference and to
    // the trail; without either, the stateless work is skipped.
    const bool offsets =
        settings.limit_speed > 0.0 || settings.limit_ang_rate > 0.0 || settings.trail_show;
    ReplayedInputs in;
    const auto play = [&](double n) {
        in.read(source, n, fps);
        if (offsets)
            play_frame<true>(settings, s, in.item, in.sample, n, in.t, ft, nullptr);
        else
            play_frame<false>(settings, s, in.item, in.sample, n, in.t, ft, nullptr);
    };
    double n = first;
    while (n < last) {
        const double checkpoint = n;
        save_values(s, s.before);
        const int head = s.trail_head, count = s.trail_count;
        bool finite = true;
        for (; n < last; n += 1.0) {
            in.read(source, n, fps);
            if (!run_kept_nothing(settings, s, in, n, ft, offsets)) {
                finite = false;
                break;
            }
        }
        if (finite) break;
        restore_values(s, s.before);
        s.trail_head = head;
        s.trail_count = count;
        for (double m = checkpoint; m < n; m += 1.0) {
            in.read(source, m, fps);
            run_kept_nothing(settings, s, in, m, ft, offsets);
        }
        play(n);
        n += 1.0;
    }
    play(last);
}

/// Brings the state to whole frame k: on from where it is, or, after a rewind or before
/// any run, from the origin, where the run starts at the first frame whose keyed motion
/// is finite. False when the run has not started by frame k: every frame from the origin
/// to k has a non-finite keyed motion, or without a source to read them (the state is
/// then left as it was). Without a source a state behind k stays where it is: the frame
/// after it is taken as one step.
bool reach_frame(const MotionSettings &settings, MotionState &s, const ReplaySource *source,
                 double k, double fps, double ft) {
    if (s.needs_init == 0 && s.frame <= k) {
        if (source != nullptr && s.frame < k)
            replay_frames(settings, s, *source, s.frame + 1.0, k, fps, ft);
        return true;
    }
    if (source == nullptr) return false;
    // The frames known not to start a run are not read again.
    double n = s.unstarted_until + 1.0;
    if (n < s.origin_frame) n = s.origin_frame;
    KeyedMotion first;
    for (; n <= k; n += 1.0) {
        source->keyed_at(source->context, n / fps, first);
        if (keyed_is_finite(first)) break;
    }
    if (!(n <= k)) {
        if (k > s.unstarted_until) s.unstarted_until = k;
        return false;
    }
    if (n - 1.0 > s.unstarted_until) s.unstarted_until = n - 1.0;
    start_run(settings, s, first, n, fps);
    replay_frames(settings, s, *source, n + 1.0, k, fps, ft);
    return true;
}

/// The origin of the scene's frames: its first frame when that lies before 0, else 0. A
/// scene numbered from further than kRunFrameLimit / 2 frames after 0 starts its runs at
/// its own first frame, so that no replay spans more than its range.
double origin_of(int first_frame) {
    const double first = first_frame;
    if (first < 0.0 || first > kRunFrameLimit / 2) return first;
    return 0.0;
}

} // namespace

double frame_duration(double frames_per_second) {
    return 1.0 / (frames_per_second > 0.0 ? frames_per_second : kDefaultFramesPerSecond);
}

void apply_rig_type(double pos[3], double rot[3], int rig_type) {
    const RigProfile *rig = rig_profile(rig_type);
    if (rig == nullptr) return;
    for (int i = 0; i < 3; ++i) rot[i] *= rig->rot_scale;
    pos[0] *= rig->pos_xz_scale;
    pos[1] *= rig->pos_y_scale;
    pos[2] *= rig->pos_xz_scale;
}

namespace {

/// Every evaluation but the next frame of playback on an unchanged grid (evaluate_step's
/// own), which this takes as well. Out of line, so that the playback step sets up none of
/// the registers and stack the other cases need.
[[gnu::noinline]] FinalMotion evaluate_other(const MotionSettings &settings, MotionState &s,
                                             const StepInputs &in) {
    const double t = in.time;
    FinalMotion keyed;
    copy3(keyed.pos, in.keyed.pos);
    copy3(keyed.rot, in.keyed.rot);
    // A time that is not a number or not finite names no frame: taking a step to it would
    // turn last_time and every measurement into NaN for good. It is not evaluated at all.
    if (!std::isfinite(t)) return keyed;
    const double fps = in.frames_per_second > 0.0 ? in.frames_per_second : kDefaultFramesPerSecond;
    const double ft = frame_duration(in.frames_per_second);

    // Frames are counted on the grid of this rate from this origin; another grid makes
    // the values mean other frames.
    const double origin = origin_of(in.first_frame);
    if (s.grid_fps != fps || s.origin_frame != origin) {
        if (s.needs_init == 0) reset_motion_state(s);
        s.grid_fps = fps;
        s.origin_frame = origin;
        s.unstarted_until = origin - 1.0;
    }

    // The next frame of playback, at the time the host gives it, needs no more than this.
    if (s.needs_init == 0) {
        const double next = s.frame + 1.0;
        if (t == next / fps && next - origin <= kRunFrameLimit)
            return play_frame(settings, s, in.keyed, in.sample, next, t, ft, in.aim);
    }

    // Where t lies on the grid: on whole frame n (within the step's tolerance of a time
    // evaluated again), or after whole frame `base`.
    const double x = t * fps;
    if (!(std::fabs(x) < 1e15)) return fresh_frame(settings, s, in, ft);
    // Rounded and floored through a whole number: within 1e15 the conversion is exact and
    // costs one instruction, where the library's rounding is a call on every evaluation.
    const auto below = static_cast<double>(static_cast<long long>(x) - (x < 0.0 ? 1 : 0));
    const double lower = below + 1.0 <= x ? below + 1.0 : below; // floor(x)
    const double n = x - lower < 0.5 ? lower : lower + 1.0;
    const bool whole = std::fabs(t - n / fps) <= 1e-6;
    const double base = whole ? n - 1.0 : lower;
    // Times before the origin, and times further after it than any run reaches, are
    // evaluated as the first frame of a run of their own.
    if (base + 1.0 < origin || base + 1.0 - origin > kRunFrameLimit)
        return fresh_frame(settings, s, in, ft);

    if (whole) {
        // The next frame, at a time within the tolerance of its own.
        if (s.needs_init == 0 && s.frame == base)
            return play_frame(settings, s, in.keyed, in.sample, n, t, ft, in.aim);
        if (s.needs_init == 0 && s.frame == n) {
            // The frame again: the same step from the same values.
            if (s.before_valid != 0) return discarded_frame(settings, s, in, ft, true);
            return fresh_frame(settings, s, in, ft);
        }
        if (reach_frame(settings, s, in.replay, base, fps, ft))
            return play_frame(settings, s, in.keyed, in.sample, n, t, ft, in.aim);
        // The run starts at this frame.
        if (!keyed_is_finite(in.keyed)) {
            if (in.replay != nullptr && n > s.unstarted_until) s.unstarted_until = n;
            return keyed;
        }
        start_run(settings, s, in.keyed, n, fps);
        return fresh_frame(settings, s, in, ft);
    }

    // Between frames: one step from the state at `base`, on a copy.
    if (s.needs_init == 0 && s.frame == base) return discarded_frame(settings, s, in, ft, false);
    if (s.needs_init == 0 && s.frame == base + 1.0 && s.before_valid != 0)
        return discarded_frame(settings, s, in, ft, true);
    if (reach_frame(settings, s, in.replay, base, fps, ft))
        return discarded_frame(settings, s, in, ft, false);
    return fresh_frame(settings, s, in, ft);
}

} // namespace

FinalMotion evaluate_step(const MotionSettings &settings, MotionState &s, const StepInputs &in) {
    // The next frame of playback, on the grid the state counts its frames on, is played at
    // once, as evaluate_other would play it; everything else goes there.
    const double t = in.time;
    const double fps = in.frames_per_second > 0.0 ? in.frames_per_second : kDefaultFramesPerSecond;
    if (std::isfinite(t) && s.needs_init == 0 && s.grid_fps == fps &&
        s.origin_frame == origin_of(in.first_frame)) {
        const double next = s.frame + 1.0;
        if (t == next / fps && next - s.origin_frame <= kRunFrameLimit)
            return play_frame(settings, s, in.keyed, in.sample, next, t,
                              frame_duration(in.frames_per_second), in.aim);
    }
    return evaluate_other(settings, s, in);
}

} // namespace tavencam
