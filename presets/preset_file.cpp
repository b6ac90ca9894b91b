// User preset file format: the key table, the line writer and the line reader.
#include "presets/preset_file.h"

#include "presets/conversions.h"

#include <cstring>

namespace tavencam {

// ---------------------------------------------------------------------------------------
// The key table: one row per line of a preset file, in the order the lines are written.
// Int and Real rows are named after their member; a curve has a count row and a point row.

#define TC_INT(member)                                                                             \
    { #member, PresetKeyKind::Int, &MotionInstance::member, nullptr, nullptr }
#define TC_REAL(member)                                                                            \
    { #member, PresetKeyKind::Real, nullptr, &MotionInstance::member, nullptr }
#define TC_CURVE(key, kind, member)                                                                \
    { key, kind, nullptr, nullptr, &MotionInstance::member }

const PresetKey kPresetKeys[kPresetKeyCount] = {
    TC_INT(global_enable),
    TC_REAL(master_mix),
    TC_REAL(shake_amount),
    TC_REAL(shake_freq),
    TC_INT(shake_seed),
    TC_REAL(wobble_amount),
    TC_REAL(wobble_freq),
    TC_REAL(micro_amount),
    TC_REAL(micro_freq),
    TC_REAL(gait_amount),
    TC_REAL(gait_freq),
    TC_REAL(footfall_impact),
    TC_REAL(speed_walk),
    TC_REAL(speed_run),
    TC_INT(always_shake),
    TC_INT(always_wobble),
    TC_INT(always_gait),
    TC_INT(always_micro),
    TC_INT(rig_type),
    TC_REAL(breathing_amount),
    TC_REAL(breathing_rate),
    TC_REAL(heartbeat_amount),
    TC_REAL(heartbeat_rate),
    TC_REAL(fatigue_rate),
    TC_REAL(fatigue_max),
    TC_REAL(banking_amount),
    TC_REAL(wind_amount),
    TC_REAL(wind_gustiness),
    TC_REAL(terrain_roughness),
    TC_REAL(anticipation_amount),
    TC_REAL(startup_duration),
    TC_REAL(phys_pos_weight),
    TC_REAL(phys_pos_spring),
    TC_REAL(phys_pos_damping),
    TC_REAL(phys_rot_weight),
    TC_REAL(phys_rot_spring),
    TC_REAL(phys_rot_damping),
    TC_INT(enable_pos_x),
    TC_INT(enable_pos_y),
    TC_INT(enable_pos_z),
    TC_INT(enable_rot_h),
    TC_INT(enable_rot_p),
    TC_INT(enable_rot_b),
    TC_REAL(infl_pos_x),
    TC_REAL(infl_pos_y),
    TC_REAL(infl_pos_z),
    TC_REAL(infl_rot_h),
    TC_REAL(infl_rot_p),
    TC_REAL(infl_rot_b),
    TC_REAL(limit_speed),
    TC_REAL(limit_ang_rate),
    TC_REAL(limit_angle),
    TC_REAL(key_guard_frames),
    TC_INT(shake_enable),
    TC_INT(wobble_enable),
    TC_INT(micro_enable),
    TC_INT(gait_enable),
    TC_INT(breathing_enable),
    TC_INT(heartbeat_enable),
    TC_INT(fatigue_enable),
    TC_INT(banking_enable),
    TC_INT(wind_enable),
    TC_INT(terrain_enable),
    TC_INT(anticipation_enable),
    TC_INT(startup_enable),
    TC_INT(phys_pos_enable),
    TC_INT(phys_rot_enable),
    TC_INT(trail_show),
    TC_INT(phys_pos_curve_en),
    TC_INT(phys_rot_curve_en),
    TC_CURVE("phys_pos_curve_count", PresetKeyKind::Count, phys_pos_curve),
    TC_CURVE("phys_pos_curve_pt", PresetKeyKind::Point, phys_pos_curve),
    TC_CURVE("phys_rot_curve_count", PresetKeyKind::Count, phys_rot_curve),
    TC_CURVE("phys_rot_curve_pt", PresetKeyKind::Point, phys_rot_curve),
};

#undef TC_INT
#undef TC_REAL
#undef TC_CURVE

// ---------------------------------------------------------------------------------------
// Writer and reader.

namespace {

constexpr int kLineChunk = 512; // 511 characters and the terminator
constexpr int kKeyMax = 127;

void write_key_line(std::FILE *f, const MotionInstance &inst, const PresetKey &k) {
    switch (k.kind) {
    case PresetKeyKind::Int:
        std::fprintf(f, "%s %d\n", k.key, inst.*k.integer);
        break;
    case PresetKeyKind::Real:
        std::fprintf(f, "%s %.6f\n", k.key, inst.*k.real);
        break;
    case PresetKeyKind::Count:
        std::fprintf(f, "%s %d\n", k.key, curve_point_count(inst.*k.curve));
        break;
    case PresetKeyKind::Point: {
        const ResponseCurve &c = inst.*k.curve;
        const int n = curve_point_count(c);
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%s %.8f %.8f\n", k.key, c.points[i].x, c.points[i].value);
        break;
    }
    }
}

const PresetKey *find_key(const char *key) {
    for (const PresetKey &k : kPresetKeys)
        if (std::strcmp(k.key, key) == 0) return &k;
    return nullptr;
}

} // namespace

bool write_preset_lines(std::FILE *file, const MotionInstance &inst) {
    for (const PresetKey &k : kPresetKeys) write_key_line(file, inst, k);
    return std::ferror(file) == 0;
}

void apply_preset_stream(MotionInstance &inst, std::FILE *file) {
    int next_point[2] = {0, 0}; // running counters of the position and rotation curves
    char line[kLineChunk];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char key[kKeyMax + 1];
        double a = 0.0, b = 0.0;
        const int got = std::sscanf(line, "%127s %lf %lf", key, &a, &b);
        if (got < 2) continue;
        const PresetKey *k = find_key(key);
        if (k == nullptr) continue;
        int *counter = nullptr;
        if (k->curve != nullptr)
            counter = &next_point[k->curve == &MotionInstance::phys_pos_curve ? 0 : 1];
        switch (k->kind) {
        case PresetKeyKind::Int:
            inst.*k->integer = truncate_to_int(a);
            break;
        case PresetKeyKind::Real:
            inst.*k->real = a;
            break;
        case PresetKeyKind::Count: {
            ResponseCurve &c = inst.*k->curve;
            c.count = truncate_clamped(a, 0, kMaxCurvePoints);
            c.selected = -1;
            *counter = 0;
            break;
        }
        case PresetKeyKind::Point: {
            ResponseCurve &c = inst.*k->curve;
            if (got < 3 || *counter >= curve_point_count(c)) break;
            c.points[*counter] = CurvePoint{a, b};
            ++*counter;
            break;
        }
        }
    }
}

} // namespace tavencam
