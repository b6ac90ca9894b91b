// The motion engine for the preview page: a C interface over engine/ alone, built for
// WebAssembly (preview/CMakeLists.txt), that runs a modified item over a whole shot as the
// module runs it for played frames.
//
// The page hands in, for one item, its settings in the settings table's row order, its
// response curves, and per frame the keyed motion, the sampled animatable settings and,
// with a look-at target, the target and the parent's axes, all in buffers of this module's
// memory (tc_alloc). tc_run starts a fresh state and evaluates the frames from
// `played_from` on, one after the other, exactly as the host's bake calls the module's
// evaluate for each frame of the shot: the same StepInputs, and a replay source that reads
// the frames before `played_from` (the lead-in from the scene's origin, which the state
// replays when the shot starts later) from the same buffers.
#include "engine/pipeline.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace tavencam;

/// Doubles of one frame's keyed motion: position, rotation (H, P, B), world position.
constexpr int kKeyedValues = 9;
/// Doubles of one frame's look-at inputs: target, has_parent, parent right, up, forward.
constexpr int kAimValues = 13;
/// Doubles of one response curve: its point count, then x and value of each of its slots.
constexpr int kCurveValues = 1 + 2 * kMaxCurvePoints;
/// Doubles of one frame's final motion: position, rotation (H, P, B).
constexpr int kFinalValues = 6;

/// The frames of one run, as the replay source reads them.
struct Frames {
    double fps;
    int first_frame; ///< the scene frame of index 0
    int count;       ///< frames in the buffers
    const double *keyed;
    const double *samples;
};

int index_of(const Frames &f, double t) {
    const long frame = std::lround(t * f.fps) - f.first_frame;
    if (frame < 0) return 0;
    return frame >= f.count ? f.count - 1 : static_cast<int>(frame);
}

void read_keyed(const double *v, KeyedMotion &out) {
    for (int i = 0; i < 3; ++i) {
        out.pos[i] = v[i];
        out.rot[i] = v[3 + i];
        out.wpos[i] = v[6 + i];
    }
}

void read_sample(const double *v, ParamSample &out) {
    for (const SettingRow &row : kSettings)
        if (row.sample != nullptr) out.*row.sample = v[row.channel_row];
}

void read_aim(const double *v, AimInputs &out) {
    for (int i = 0; i < 3; ++i) {
        out.target[i] = v[i];
        out.parent_right[i] = v[4 + i];
        out.parent_up[i] = v[7 + i];
        out.parent_forward[i] = v[10 + i];
    }
    out.has_parent = v[3] != 0.0 ? 1 : 0;
}

void replay_keyed_at(void *context, double t, KeyedMotion &out) {
    const Frames &f = *static_cast<const Frames *>(context);
    read_keyed(f.keyed + index_of(f, t) * kKeyedValues, out);
}

void replay_sample_at(void *context, double t, ParamSample &out) {
    const Frames &f = *static_cast<const Frames *>(context);
    read_sample(f.samples + index_of(f, t) * kParamCount, out);
}

/// The settings record from one number per row of the table (a flag or an integer as a
/// whole number; a curve's row unused) and the curves' values, curve rows in table order.
void read_settings(const double *values, const double *curves, MotionSettings &s) {
    set_setting_defaults(s);
    int curve = 0;
    for (const SettingRow &row : kSettings) {
        const double v = values[row.index];
        switch (row.kind) {
        case SettingKind::flag:
        case SettingKind::integer:
            s.*row.integer = static_cast<int>(v);
            break;
        case SettingKind::real:
            s.*row.real = v;
            break;
        case SettingKind::curve: {
            const double *c = curves + curve++ * kCurveValues;
            ResponseCurve &r = s.*row.curve;
            const double count = c[0];
            r.count = count >= 0.0 && count <= kMaxCurvePoints ? static_cast<int>(count) : 0;
            for (int i = 0; i < kMaxCurvePoints; ++i) r.points[i] = {c[1 + 2 * i], c[2 + 2 * i]};
            r.selected = -1;
            r.editor_window = nullptr;
            break;
        }
        }
    }
}

} // namespace

extern "C" {

/// A buffer of `bytes` bytes in this module's memory, or null.
__attribute__((export_name("tc_alloc"))) void *tc_alloc(int bytes) {
    return bytes > 0 ? std::malloc(static_cast<std::size_t>(bytes)) : nullptr;
}

__attribute__((export_name("tc_free"))) void tc_free(void *buffer) {
    std::free(buffer);
}

/// Rows of the settings table; of them, animatable ones (a sample's doubles) and curves.
__attribute__((export_name("tc_setting_count"))) int tc_setting_count() {
    return kSettingCount;
}
__attribute__((export_name("tc_param_count"))) int tc_param_count() {
    return kParamCount;
}
__attribute__((export_name("tc_curve_values"))) int tc_curve_values() {
    return kCurveValues;
}

/// Evaluates one item over `count` consecutive frames, frame `first_frame + i` at time
/// (first_frame + i) / fps, in a scene whose first frame is `scene_first_frame`: `settings`
/// (tc_setting_count doubles), `curves` (tc_curve_values doubles per curve row, in table order),
/// `keyed` (9 doubles a frame), `samples` (tc_param_count doubles a frame), `aim` (13 doubles a
/// frame, or null without a target). Frames before `played_from` are read only by the state's
/// replay; the frames from `played_from` on are played in order and their final motion (position,
/// rotation H, P, B) written to `out`, 6 doubles a frame. Returns the frames written, or -1 for
/// arguments that name no run.
__attribute__((export_name("tc_run"))) int tc_run(const double *settings, const double *curves,
                                                  double fps, int scene_first_frame,
                                                  int first_frame, int count, int played_from,
                                                  const double *keyed, const double *samples,
                                                  const double *aim, double *out) {
    if (settings == nullptr || curves == nullptr || keyed == nullptr || samples == nullptr ||
        out == nullptr || count <= 0 || played_from < 0 || played_from >= count || !(fps > 0.0))
        return -1;
    static MotionSettings s;
    read_settings(settings, curves, s);
    static MotionState state;
    init_motion_state(state);

    const Frames frames{fps, first_frame, count, keyed, samples};
    const ReplaySource replay{const_cast<Frames *>(&frames), replay_keyed_at, replay_sample_at};
    AimInputs target{};
    for (int i = played_from; i < count; ++i) {
        StepInputs in{};
        in.time = static_cast<double>(first_frame + i) / fps;
        in.frames_per_second = fps;
        in.first_frame = scene_first_frame;
        read_keyed(keyed + i * kKeyedValues, in.keyed);
        read_sample(samples + i * kParamCount, in.sample);
        if (aim != nullptr) {
            read_aim(aim + i * kAimValues, target);
            in.aim = &target;
        }
        in.replay = &replay;
        const FinalMotion m = evaluate_step(s, state, in);
        double *o = out + (i - played_from) * kFinalValues;
        for (int k = 0; k < 3; ++k) {
            o[k] = m.pos[k];
            o[3 + k] = m.rot[k];
        }
    }
    return count - played_from;
}

} // extern "C"
