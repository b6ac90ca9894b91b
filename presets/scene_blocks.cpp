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

} // namespace

LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save) {
    if (inst == nullptr || save == nullptr) return nullptr;
    MotionInstance &m = *inst;
    const LWSaveState &s = *save;
    pull_param_channels(m);

    const float h[] = {f32(kSceneBlockVersion)};
    write_block(s, kH, h, 1);
    const float main_layers[] = {f32(m.shake_amount),   f32(m.shake_freq),  f32(m.shake_seed),
                                 f32(m.wobble_amount),  f32(m.wobble_freq), f32(m.micro_amount),
                                 f32(m.micro_freq),     f32(m.gait_amount), f32(m.gait_freq),
                                 f32(m.footfall_impact)};
    write_block(s, kM, main_layers, 10);
    const float body[] = {f32(m.speed_walk),    f32(m.speed_run),   f32(m.always_shake),
                          f32(m.always_wobble), f32(m.always_gait), f32(m.always_micro),
                          f32(m.rig_type)};
    write_block(s, kB, body, 7);
    const float detail[] = {
        f32(m.breathing_amount),  f32(m.breathing_rate),      f32(m.heartbeat_amount),
        f32(m.heartbeat_rate),    f32(m.fatigue_rate),        f32(m.fatigue_max),
        f32(m.banking_amount),    f32(m.wind_amount),         f32(m.wind_gustiness),
        f32(m.terrain_roughness), f32(m.anticipation_amount), f32(m.startup_duration)};
    write_block(s, kR, detail, 12);
    const float springs[] = {f32(m.phys_pos_weight),  f32(m.phys_pos_spring),
                             f32(m.phys_pos_damping), f32(m.phys_rot_weight),
                             f32(m.phys_rot_spring),  f32(m.phys_rot_damping)};
    write_block(s, kY, springs, 6);
    const float global[] = {f32(m.global_enable), f32(m.master_mix)};
    write_block(s, kG, global, 2);
    const float flags[] = {f32(m.shake_enable),        f32(m.wobble_enable),
                           f32(m.micro_enable),        f32(m.gait_enable),
                           f32(m.breathing_enable),    f32(m.heartbeat_enable),
                           f32(m.fatigue_enable),      f32(m.banking_enable),
                           f32(m.wind_enable),         f32(m.terrain_enable),
                           f32(m.anticipation_enable), f32(m.startup_enable),
                           f32(m.phys_pos_enable),     f32(m.phys_rot_enable),
                           f32(m.trail_show),          0.0f};
    write_block(s, kF, flags, 16);

    // Curves: a group of four, then one group of two per point.
    const int n = curve_point_count(m.phys_pos_curve);
    const int k = curve_point_count(m.phys_rot_curve);
    s.beginBlk(s.writeData, kBlockIds[kV], 0);
    const float head[] = {f32(m.phys_pos_curve_en), f32(n), f32(m.phys_rot_curve_en), f32(k)};
    s.writeFP(s.writeData, head, 4);
    write_curve_points(s, m.phys_pos_curve, n);
    write_curve_points(s, m.phys_rot_curve, k);
    s.endBlk(s.writeData);

    const float output[] = {
        f32(m.enable_pos_x), f32(m.enable_pos_y),   f32(m.enable_pos_z), f32(m.enable_rot_h),
        f32(m.enable_rot_p), f32(m.enable_rot_b),   f32(m.infl_pos_x),   f32(m.infl_pos_y),
        f32(m.infl_pos_z),   f32(m.infl_rot_h),     f32(m.infl_rot_p),   f32(m.infl_rot_b),
        f32(m.limit_speed),  f32(m.limit_ang_rate), f32(m.limit_angle),  f32(m.key_guard_frames)};
    write_block(s, kO, output, 16);
    const float popups[] = {f32(m.builtin_preset_index), f32(m.user_preset_index)};
    write_block(s, kP, popups, 2);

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
    float v[16];

    if (read_block(l, kH, v, 1)) version = as_int(v[0]);
    if (read_block(l, kM, v, 10)) {
        m.shake_amount = v[0];
        m.shake_freq = v[1];
        m.shake_seed = as_int(v[2]);
        m.wobble_amount = v[3];
        m.wobble_freq = v[4];
        m.micro_amount = v[5];
        m.micro_freq = v[6];
        m.gait_amount = v[7];
        m.gait_freq = v[8];
        m.footfall_impact = v[9];
    }
    if (read_block(l, kB, v, 7)) {
        m.speed_walk = v[0];
        m.speed_run = v[1];
        m.always_shake = as_int(v[2]);
        m.always_wobble = as_int(v[3]);
        m.always_gait = as_int(v[4]);
        m.always_micro = as_int(v[5]);
        m.rig_type = as_int(v[6]);
        if (m.rig_type < 0 || m.rig_type > 3) m.rig_type = 0;
    }
    if (read_block(l, kR, v, 12)) {
        m.breathing_amount = v[0];
        m.breathing_rate = v[1];
        m.heartbeat_amount = v[2];
        m.heartbeat_rate = v[3];
        m.fatigue_rate = v[4];
        m.fatigue_max = v[5];
        m.banking_amount = v[6];
        m.wind_amount = v[7];
        m.wind_gustiness = v[8];
        m.terrain_roughness = v[9];
        m.anticipation_amount = v[10];
        m.startup_duration = v[11];
    }
    if (read_block(l, kY, v, 6)) {
        m.phys_pos_weight = v[0];
        m.phys_pos_spring = v[1];
        m.phys_pos_damping = v[2];
        m.phys_rot_weight = v[3];
        m.phys_rot_spring = v[4];
        m.phys_rot_damping = v[5];
    }
    if (read_block(l, kG, v, 2)) {
        m.global_enable = as_int(v[0]);
        m.master_mix = v[1];
    }
    if (read_block(l, kF, v, 16)) {
        int *const switches[] = {&m.shake_enable,    &m.wobble_enable,       &m.micro_enable,
                                 &m.gait_enable,     &m.breathing_enable,    &m.heartbeat_enable,
                                 &m.fatigue_enable,  &m.banking_enable,      &m.wind_enable,
                                 &m.terrain_enable,  &m.anticipation_enable, &m.startup_enable,
                                 &m.phys_pos_enable, &m.phys_rot_enable,     &m.trail_show};
        int i = 0;
        for (int *sw : switches) *sw = as_int(v[i++]);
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
    if (read_block(l, kO, v, 16)) {
        m.enable_pos_x = as_int(v[0]);
        m.enable_pos_y = as_int(v[1]);
        m.enable_pos_z = as_int(v[2]);
        m.enable_rot_h = as_int(v[3]);
        m.enable_rot_p = as_int(v[4]);
        m.enable_rot_b = as_int(v[5]);
        m.infl_pos_x = v[6];
        m.infl_pos_y = v[7];
        m.infl_pos_z = v[8];
        m.infl_rot_h = v[9];
        m.infl_rot_p = v[10];
        m.infl_rot_b = v[11];
        m.limit_speed = v[12];
        m.limit_ang_rate = v[13];
        m.limit_angle = v[14];
        m.key_guard_frames = v[15];
    }
    if (read_block(l, kP, v, 2)) {
        m.builtin_preset_index = as_int(v[0]);
        m.user_preset_index = as_int(v[1]);
    }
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

bool target_pending(const MotionInstance &inst) {
    return inst.target_name[0] != '\0' && inst.target_index <= 0;
}

void resolve_loaded_target(MotionInstance &inst) {
    if (!target_pending(inst)) return;
    int found_at = 0;
    const LWItemID item = find_listed_item([&](LWItemID id, int position) {
        found_at = position;
        const char *name = host_globals.item_info->name(id);
        return name != nullptr && std::strncmp(name, inst.target_name, kTargetNameSize - 1) == 0;
    });
    if (item == nullptr) return;
    inst.target_item = item;
    inst.target_index = found_at + 1;
}

} // namespace tavencam
