// The twelve scene blocks of a motion instance, and the look-up of a loaded target name.
#include "presets/scene_blocks.h"

#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"
#include "presets/conversions.h"

#include <cstring>

namespace tavencam {

namespace {

// Block identifier lists: one tag each, ended by an empty entry, in writing order.
enum BlockIndex { kH, kM, kB, kR, kY, kG, kF, kV, kO, kP, kT, kE, kBlockCount };

const LWBlockIdent kBlockIds[kBlockCount][2] = {
    {{LWID_('T', 'C', '3', 'H'), "TC3H"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'M'), "TC3M"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'B'), "TC3B"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'R'), "TC3R"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'Y'), "TC3Y"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'G'), "TC3G"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'F'), "TC3F"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'V'), "TC3V"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'O'), "TC3O"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'P'), "TC3P"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'T'), "TC3T"}, {0, nullptr}},
    {{LWID_('T', 'C', '3', 'E'), "TC3E"}, {0, nullptr}},
};

float f32(double v) {
    return static_cast<float>(v);
}
float f32(int v) {
    return static_cast<float>(v);
}
int as_int(float v) {
    return truncate_to_int(static_cast<double>(v));
}

void write_block(const LWSaveState &s, BlockIndex b, const float *vals, int n) {
    s.beginBlk(s.writeData, kBlockIds[b], 0);
    s.writeFP(s.writeData, vals, n);
    s.endBlk(s.writeData);
}

/// Finds a block and leaves it open for reading; false when absent.
bool find_block(const LWLoadState &l, BlockIndex b) {
    return l.findBlk(l.readData, kBlockIds[b]) != 0;
}

/// Reads `n` values of the open block into `vals`, cleared first so that a shorter block
/// leaves zeros.
void read_values(const LWLoadState &l, float *vals, int n) {
    for (int i = 0; i < n; ++i) vals[i] = 0.0f;
    l.readFP(l.readData, vals, n);
}

/// Reads `n` values of a whole block and closes it; false when the block is absent.
bool read_block(const LWLoadState &l, BlockIndex b, float *vals, int n) {
    if (!find_block(l, b)) return false;
    read_values(l, vals, n);
    l.endBlk(l.readData);
    return true;
}

void write_curve_points(const LWSaveState &s, const ResponseCurve &c, int n) {
    for (int i = 0; i < n; ++i) {
        const float pt[2] = {f32(c.points[i].x), f32(c.points[i].value)};
        s.writeFP(s.writeData, pt, 2);
    }
}

void read_curve_points(const LWLoadState &l, ResponseCurve &c, int n) {
    for (int i = 0; i < n; ++i) {
        float pt[2];
        read_values(l, pt, 2);
        c.points[i].x = pt[0];
        c.points[i].value = pt[1];
    }
    c.selected = -1;
}

/// One value of a numeric block: a real or an integer member of the instance. A value
/// with neither is written as 0 and ignored on reading.
struct BlockValue {
    double MotionInstance::*real;
    int MotionInstance::*integer;
};

constexpr BlockValue real(double MotionInstance::*member) {
    return {member, nullptr};
}
constexpr BlockValue integer(int MotionInstance::*member) {
    return {nullptr, member};
}
constexpr BlockValue kIgnored{nullptr, nullptr};

/// A block of plain values, written by one writeFP call and read back by one readFP call.
struct ValueBlock {
    BlockIndex block;
    int count;
    BlockValue values[16];
};

using MI = MotionInstance;

// The numeric blocks, value by value; the writer and the reader both use these.
constexpr ValueBlock kMainLayers{kM,
                                 10,
                                 {real(&MI::shake_amount), real(&MI::shake_freq),
                                  integer(&MI::shake_seed), real(&MI::wobble_amount),
                                  real(&MI::wobble_freq), real(&MI::micro_amount),
                                  real(&MI::micro_freq), real(&MI::gait_amount),
                                  real(&MI::gait_freq), real(&MI::footfall_impact)}};
constexpr ValueBlock kLocomotion{kB,
                                 7,
                                 {real(&MI::speed_walk), real(&MI::speed_run),
                                  integer(&MI::always_shake), integer(&MI::always_wobble),
                                  integer(&MI::always_gait), integer(&MI::always_micro),
                                  integer(&MI::rig_type)}};
constexpr ValueBlock kDetail{
    kR,
    12,
    {real(&MI::breathing_amount), real(&MI::breathing_rate), real(&MI::heartbeat_amount),
     real(&MI::heartbeat_rate), real(&MI::fatigue_rate), real(&MI::fatigue_max),
     real(&MI::banking_amount), real(&MI::wind_amount), real(&MI::wind_gustiness),
     real(&MI::terrain_roughness), real(&MI::anticipation_amount), real(&MI::startup_duration)}};
constexpr ValueBlock kSprings{kY,
                              6,
                              {real(&MI::phys_pos_weight), real(&MI::phys_pos_spring),
                               real(&MI::phys_pos_damping), real(&MI::phys_rot_weight),
                               real(&MI::phys_rot_spring), real(&MI::phys_rot_damping)}};
constexpr ValueBlock kGlobal{kG, 2, {integer(&MI::global_enable), real(&MI::master_mix)}};
constexpr ValueBlock kSwitches{
    kF,
    16,
    {integer(&MI::shake_enable), integer(&MI::wobble_enable), integer(&MI::micro_enable),
     integer(&MI::gait_enable), integer(&MI::breathing_enable), integer(&MI::heartbeat_enable),
     integer(&MI::fatigue_enable), integer(&MI::banking_enable), integer(&MI::wind_enable),
     integer(&MI::terrain_enable), integer(&MI::anticipation_enable), integer(&MI::startup_enable),
     integer(&MI::phys_pos_enable), integer(&MI::phys_rot_enable), integer(&MI::trail_show),
     kIgnored}};
constexpr ValueBlock kOutput{
    kO,
    16,
    {integer(&MI::enable_pos_x), integer(&MI::enable_pos_y), integer(&MI::enable_pos_z),
     integer(&MI::enable_rot_h), integer(&MI::enable_rot_p), integer(&MI::enable_rot_b),
     real(&MI::infl_pos_x), real(&MI::infl_pos_y), real(&MI::infl_pos_z), real(&MI::infl_rot_h),
     real(&MI::infl_rot_p), real(&MI::infl_rot_b), real(&MI::limit_speed),
     real(&MI::limit_ang_rate), real(&MI::limit_angle), real(&MI::key_guard_frames)}};
constexpr ValueBlock kPopups{
    kP, 2, {integer(&MI::builtin_preset_index), integer(&MI::user_preset_index)}};

/// The numeric blocks before the curves, and after them, in writing order.
constexpr const ValueBlock *kBlocksBeforeCurves[] = {&kMainLayers, &kLocomotion, &kDetail,
                                                     &kSprings,    &kGlobal,     &kSwitches};
constexpr const ValueBlock *kBlocksAfterCurves[] = {&kOutput, &kPopups};

void write_value_block(const LWSaveState &s, const MotionInstance &m, const ValueBlock &b) {
    float vals[16];
    for (int i = 0; i < b.count; ++i) {
        const BlockValue &v = b.values[i];
        vals[i] = v.real != nullptr      ? f32(m.*v.real)
                  : v.integer != nullptr ? f32(m.*v.integer)
                                         : 0.0f;
    }
    write_block(s, b.block, vals, b.count);
}

/// Reads a numeric block into the instance; false when the block is absent.
bool read_value_block(const LWLoadState &l, MotionInstance &m, const ValueBlock &b) {
    float vals[16];
    if (!read_block(l, b.block, vals, b.count)) return false;
    for (int i = 0; i < b.count; ++i) {
        const BlockValue &v = b.values[i];
        if (v.real != nullptr) {
            m.*v.real = vals[i];
        } else if (v.integer != nullptr) {
            m.*v.integer = as_int(vals[i]);
        }
    }
    return true;
}

} // namespace

LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save) {
    if (inst == nullptr || save == nullptr) return nullptr;
    MotionInstance &m = *inst;
    const LWSaveState &s = *save;
    pull_param_channels(m);

    const float h[] = {f32(kSceneBlockVersion)};
    write_block(s, kH, h, 1);
    for (const ValueBlock *b : kBlocksBeforeCurves) write_value_block(s, m, *b);

    // Curves: a group of four, then one group of two per point.
    const int n = curve_point_count(m.phys_pos_curve);
    const int k = curve_point_count(m.phys_rot_curve);
    s.beginBlk(s.writeData, kBlockIds[kV], 0);
    const float head[] = {f32(m.phys_pos_curve_en), f32(n), f32(m.phys_rot_curve_en), f32(k)};
    s.writeFP(s.writeData, head, 4);
    write_curve_points(s, m.phys_pos_curve, n);
    write_curve_points(s, m.phys_rot_curve, k);
    s.endBlk(s.writeData);

    for (const ValueBlock *b : kBlocksAfterCurves) write_value_block(s, m, *b);

    if (m.target_name[0] != '\0') {
        char name[kTargetNameSize];
        std::memcpy(name, m.target_name, sizeof name);
        name[kTargetNameSize - 1] = '\0';
        s.beginBlk(s.writeData, kBlockIds[kT], 0);
        s.writeStr(s.writeData, name);
        s.endBlk(s.writeData);
    }

    s.beginBlk(s.writeData, kBlockIds[kE], 0);
    if (LWVParmFuncs *vp = host_globals.vparm) {
        for (LWVParmID ch : m.channels)
            if (ch != nullptr) vp->save(ch, save);
    }
    s.endBlk(s.writeData);
    return nullptr;
}

LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load) {
    if (inst == nullptr || load == nullptr) return nullptr;
    MotionInstance &m = *inst;
    const LWLoadState &l = *load;
    int version = 1;
    float v[4];

    if (read_block(l, kH, v, 1)) version = as_int(v[0]);
    for (const ValueBlock *b : kBlocksBeforeCurves) {
        const bool found = read_value_block(l, m, *b);
        // A rig type this module does not know loads as "Handheld".
        if (found && b == &kLocomotion && (m.rig_type < 0 || m.rig_type > 3)) m.rig_type = 0;
    }
    if (find_block(l, kV)) {
        if (version >= 2) {
            read_values(l, v, 4);
            const int n = truncate_clamped(static_cast<double>(v[1]), 0, kMaxCurvePoints);
            const int k = truncate_clamped(static_cast<double>(v[3]), 0, kMaxCurvePoints);
            m.phys_pos_curve_en = as_int(v[0]);
            m.phys_pos_curve.count = n;
            m.phys_rot_curve_en = as_int(v[2]);
            m.phys_rot_curve.count = k;
            read_curve_points(l, m.phys_pos_curve, n);
            read_curve_points(l, m.phys_rot_curve, k);
        }
        l.endBlk(l.readData);
    }
    for (const ValueBlock *b : kBlocksAfterCurves) read_value_block(l, m, *b);
    if (find_block(l, kT)) {
        char name[kTargetNameSize] = {};
        l.readStr(l.readData, name, kTargetNameSize);
        name[kTargetNameSize - 1] = '\0';
        std::memcpy(m.target_name, name, sizeof name);
        // The item is found again by name once the scene's items are all loaded.
        m.target_item = nullptr;
        m.target_index = 0;
        l.endBlk(l.readData);
    }
    // Channels made before this load (loading into a live instance) start from the fields
    // just loaded as well, so a stream without envelope data for them replaces their
    // old values instead of leaving them in force.
    push_param_channels(m);
    if (find_block(l, kE)) {
        if (LWVParmFuncs *vp = host_globals.vparm) {
            ensure_param_channels(m); // new channels start from the fields just loaded
            for (LWVParmID ch : m.channels)
                if (ch != nullptr) vp->load(ch, load);
        }
        l.endBlk(l.readData);
    }
    return nullptr;
}

} // namespace tavencam
