// The scene blocks of a motion instance. Which setting goes into which block, and where,
// is the settings table's scene slot; a setting added after the twelve fixed blocks were
// laid out goes into the extension block, at the next slot.
#include "presets/scene_blocks.h"

#include "engine/setting_limits.h"

#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"
#include "presets/conversions.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace tavencam {

namespace {

// Block identifier lists: one tag each, ended by an empty entry, in writing order.
enum BlockIndex { kH, kM, kB, kR, kY, kG, kF, kV, kO, kP, kT, kE, kX, kBlockCount };

constexpr LWBlockIdent kBlockIds[kBlockCount][2] = {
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
    {{LWID_('T', 'C', '3', 'X'), "TC3X"}, {0, nullptr}},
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
    double MotionInstance::*real; ///< a real member, stored at single precision
    int MotionInstance::*integer; ///< an integer member, stored as a float and truncated back
    const SettingRow *row;        ///< its setting, whose limits a loaded value must keep
};

/// Most values a numeric block holds.
constexpr int kMaxBlockValues = 16;

/// A block of plain values, written by one writeFP call and read back by one readFP call.
struct ValueBlock {
    BlockIndex block;                   ///< which block
    int count;                          ///< values written and read
    BlockValue values[kMaxBlockValues]; ///< the members, by slot
};

/// The last letter of a block's tag, which the settings table's scene slots name.
constexpr char block_letter(BlockIndex block) {
    return kBlockIds[block][0].token[3];
}

/// The block of `count` values: each setting whose scene slot lies in it at its slot; a
/// slot without a setting is written as 0 and ignored on reading.
constexpr ValueBlock settings_block(BlockIndex block, int count) {
    if (count > kMaxBlockValues) throw "block too long";
    const char letter = block_letter(block);
    ValueBlock b{block, count, {}};
    for (const SettingRow &row : kSettings) {
        if (row.scene.block != letter) continue;
        if (row.scene.slot >= count) throw "scene slot beyond its block";
        b.values[row.scene.slot] = {row.real, row.integer, &row};
    }
    return b;
}

// The numeric blocks; the writer and the reader both use these.
constexpr ValueBlock kMainLayers = settings_block(kM, 10);
constexpr ValueBlock kLocomotion = settings_block(kB, 7);
constexpr ValueBlock kDetail = settings_block(kR, 12);
constexpr ValueBlock kSprings = settings_block(kY, 6);
constexpr ValueBlock kGlobal = settings_block(kG, 2);
constexpr ValueBlock kSwitches = settings_block(kF, 16);
constexpr ValueBlock kOutput = settings_block(kO, 16);
/// The popup selections are the instance's, not settings.
constexpr ValueBlock kPopups{kP,
                             2,
                             {{nullptr, &MotionInstance::builtin_preset_index, nullptr},
                              {nullptr, &MotionInstance::user_preset_index, nullptr}}};

/// The curve block opens with a group of four: the settings of slots 0 to 3 of "TC3V",
/// where a curve stands for its point count; the curves' points follow in slot order.
constexpr int kCurveHeadCount = 4;
struct CurveHead {
    int MotionSettings::*flag[kCurveHeadCount];            ///< slots holding a switch
    ResponseCurve MotionSettings::*curve[kCurveHeadCount]; ///< slots holding a curve's count
};
constexpr CurveHead curve_head() {
    CurveHead h{};
    for (const SettingRow &row : kSettings) {
        if (row.scene.block != block_letter(kV)) continue;
        if (row.scene.slot >= kCurveHeadCount) throw "scene slot beyond the curve head";
        h.flag[row.scene.slot] = row.integer;
        h.curve[row.scene.slot] = row.curve;
    }
    return h;
}
constexpr CurveHead kCurveHead = curve_head();

constexpr int filled_values(const ValueBlock &b) {
    int n = 0;
    for (int i = 0; i < b.count; ++i)
        n += b.values[i].real != nullptr || b.values[i].integer != nullptr;
    return n;
}
constexpr int filled_head_slots() {
    int n = 0;
    for (int i = 0; i < kCurveHeadCount; ++i)
        n += kCurveHead.flag[i] != nullptr || kCurveHead.curve[i] != nullptr;
    return n;
}
static_assert(filled_values(kMainLayers) + filled_values(kLocomotion) + filled_values(kDetail) +
                      filled_values(kSprings) + filled_values(kGlobal) + filled_values(kSwitches) +
                      filled_values(kOutput) + filled_head_slots() +
                      scene_extension_detail::stored_settings(kSettings) ==
                  kSettingCount,
              "every setting is stored in exactly one block");
static_assert(scene_extension_detail::extension_length(kSettings) <= kMaxExtensionValues,
              "the extension block's slots lie within it");

/// The numeric blocks before the curves, and after them, in writing order.
constexpr const ValueBlock *kBlocksBeforeCurves[] = {&kMainLayers, &kLocomotion, &kDetail,
                                                     &kSprings,    &kGlobal,     &kSwitches};
constexpr const ValueBlock *kBlocksAfterCurves[] = {&kOutput, &kPopups};

void write_value_block(const LWSaveState &s, const MotionInstance &m, const ValueBlock &b) {
    float vals[kMaxBlockValues];
    for (int i = 0; i < b.count; ++i) {
        const BlockValue &v = b.values[i];
        vals[i] = v.real != nullptr      ? f32(m.*v.real)
                  : v.integer != nullptr ? f32(m.*v.integer)
                                         : 0.0f;
    }
    write_block(s, b.block, vals, b.count);
}

/// The first refusal of a load, kept for the host until the next load.
char load_refusal[320];

/// Keeps the first refusal of this load: "block TC3M: " and the problem.
void refuse(const char *&error, BlockIndex b, const char *problem) {
    if (error != nullptr) return;
    print_cut(load_refusal, sizeof load_refusal, "block %s: %s", kBlockIds[b][0].token, problem);
    error = load_refusal;
}

/// Whether a loaded value is one its setting can hold; a value it cannot hold is refused
/// (the first refusal kept in `error`) and leaves the setting as it was. A popup's index
/// has no setting row and is the popup's matter.
bool allowed(const BlockValue &v, float value, BlockIndex b, const char *&error) {
    if (v.row == nullptr || v.row->control.style == PanelStyle::popup) return true;
    if (setting_value_allowed(*v.row, static_cast<double>(value))) return true;
    char problem[256];
    refuse(error, b,
           describe_refused_setting(*v.row, static_cast<double>(value), nullptr, problem,
                                    sizeof problem));
    return false;
}

/// Reads a numeric block into the instance; false when the block is absent.
bool read_value_block(const LWLoadState &l, MotionInstance &m, const ValueBlock &b,
                      const char *&error) {
    float vals[kMaxBlockValues];
    if (!read_block(l, b.block, vals, b.count)) return false;
    for (int i = 0; i < b.count; ++i) {
        const BlockValue &v = b.values[i];
        if (!allowed(v, vals[i], b.block, error)) continue;
        if (v.real != nullptr) {
            m.*v.real = vals[i];
        } else if (v.integer != nullptr) {
            m.*v.integer = as_int(vals[i]);
        }
    }
    return true;
}

/// Reads the extension block of `rows`, refusing as the other blocks do (the first
/// refusal of the load kept in `error`).
void read_extension(const LWLoadState &l, MotionSettings &settings,
                    std::span<const SettingRow> rows, const char *&error) {
    if (!find_block(l, kX)) return;
    // A block written before a setting was added is shorter: the settings beyond its end
    // keep their values. Values beyond the settings this module knows are left unread.
    float vals[kMaxExtensionValues];
    const int count = scene_extension_detail::extension_length(rows);
    const int got = count > 0 ? l.readFP(l.readData, vals, count) : 0;
    for (const SettingRow &row : rows) {
        if (row.scene.block != kExtensionBlock || row.scene.slot >= got) continue;
        const BlockValue v{row.real, row.integer, &row};
        if (!allowed(v, vals[row.scene.slot], kX, error)) continue;
        if (row.real != nullptr) {
            settings.*row.real = vals[row.scene.slot];
        } else if (row.integer != nullptr) {
            settings.*row.integer = as_int(vals[row.scene.slot]);
        }
    }
    l.endBlk(l.readData);
}

/// Per channel row: whether its setting is stored in the extension block, that is was
/// added after the fixed blocks were laid out (and after every channel stored before it).
constexpr std::array<bool, kParamCount> channels_added_since() {
    std::array<bool, kParamCount> added{};
    for (const SettingRow &row : kSettings)
        if (row.channel_row >= 0) added[row.channel_row] = row.scene.block == kExtensionBlock;
    return added;
}
constexpr std::array<bool, kParamCount> kChannelAddedSince = channels_added_since();
static_assert(
    [] {
        for (int row = 1; row < kParamCount; ++row)
            if (kChannelAddedSince[row - 1] && !kChannelAddedSince[row]) return false;
        return true;
    }(),
    "the channels of settings in the extension block come after every other channel: a new "
    "animatable row goes after the last of them");

} // namespace

LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save) {
    if (inst == nullptr || save == nullptr) return nullptr;
    MotionInstance &m = *inst;
    const LWSaveState &s = *save;
    pull_param_channels(m);

    const float h[] = {f32(kSceneBlockVersion)};
    write_block(s, kH, h, 1);
    for (const ValueBlock *b : kBlocksBeforeCurves) write_value_block(s, m, *b);

    // Curves: a group of four, then one group of two per point of each curve.
    float head[kCurveHeadCount];
    for (int i = 0; i < kCurveHeadCount; ++i) {
        head[i] = kCurveHead.curve[i] != nullptr  ? f32(curve_point_count(m.*kCurveHead.curve[i]))
                  : kCurveHead.flag[i] != nullptr ? f32(m.*kCurveHead.flag[i])
                                                  : 0.0f;
    }
    s.beginBlk(s.writeData, kBlockIds[kV], 0);
    s.writeFP(s.writeData, head, kCurveHeadCount);
    for (ResponseCurve MotionSettings::*curve : kCurveHead.curve) {
        if (curve != nullptr) write_curve_points(s, m.*curve, curve_point_count(m.*curve));
    }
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

    write_extension_block(s, m, kSettings);
    return nullptr;
}

void write_extension_block(const LWSaveState &s, const MotionSettings &settings,
                           std::span<const SettingRow> rows) {
    const int count = scene_extension_detail::extension_length(rows);
    if (count == 0) return;
    float vals[kMaxExtensionValues] = {};
    for (const SettingRow &row : rows) {
        if (row.scene.block != kExtensionBlock) continue;
        vals[row.scene.slot] = row.real != nullptr      ? f32(settings.*row.real)
                               : row.integer != nullptr ? f32(settings.*row.integer)
                                                        : 0.0f;
    }
    write_block(s, kX, vals, count);
}

LWError read_extension_block(const LWLoadState &l, MotionSettings &settings,
                             std::span<const SettingRow> rows) {
    const char *error = nullptr;
    read_extension(l, settings, rows, error);
    return error;
}

LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load) {
    if (inst == nullptr || load == nullptr) return nullptr;
    MotionInstance &m = *inst;
    const LWLoadState &l = *load;
    int version = 1;
    float v[4];
    const char *error = nullptr;

    if (read_block(l, kH, v, 1)) version = as_int(v[0]);
    for (const ValueBlock *b : kBlocksBeforeCurves) {
        const bool found = read_value_block(l, m, *b, error);
        // A rig type this module does not know loads as "Handheld".
        if (found && b == &kLocomotion && (m.rig_type < 0 || m.rig_type >= kRigTypeCount))
            m.rig_type = 0;
    }
    if (find_block(l, kV)) {
        if (version >= 2) {
            read_values(l, v, kCurveHeadCount);
            // A count beyond the curve's slots is refused, not cut: the points after it
            // would be read as the next curve's.
            bool counts_fit = true;
            for (int i = 0; i < kCurveHeadCount; ++i) {
                if (kCurveHead.curve[i] == nullptr) continue;
                const double count = static_cast<double>(v[i]);
                if (!(count >= 0.0 && count <= kMaxCurvePoints)) {
                    char problem[200];
                    print_cut(problem, sizeof problem,
                              "%s holds %.9g points; a curve holds 0 to %d",
                              setting_row(kCurveHead.curve[i]).name, count, kMaxCurvePoints);
                    refuse(error, kV, problem);
                    counts_fit = false;
                }
            }
            for (int i = 0; i < kCurveHeadCount && counts_fit; ++i) {
                if (kCurveHead.flag[i] != nullptr &&
                    allowed({nullptr, nullptr, &setting_row(kCurveHead.flag[i])}, v[i], kV, error))
                    m.*kCurveHead.flag[i] = as_int(v[i]);
                if (kCurveHead.curve[i] != nullptr) {
                    (m.*kCurveHead.curve[i]).count =
                        truncate_clamped(static_cast<double>(v[i]), 0, kMaxCurvePoints);
                }
            }
            for (int i = 0; i < kCurveHeadCount && counts_fit; ++i) {
                ResponseCurve MotionSettings::*curve = kCurveHead.curve[i];
                if (curve == nullptr) continue;
                read_curve_points(l, m.*curve, (m.*curve).count);
                const SettingRow &row = setting_row(curve);
                for (int p = 0; p < (m.*curve).count; ++p) {
                    const CurvePoint &pt = (m.*curve).points[p];
                    if (!setting_value_allowed(row, pt.x) ||
                        !setting_value_allowed(row, pt.value)) {
                        char problem[256];
                        const double bad = setting_value_allowed(row, pt.x) ? pt.value : pt.x;
                        describe_refused_setting(row, bad, nullptr, problem, sizeof problem);
                        refuse(error, kV, problem);
                        set_default_curve(m.*curve, row.default_value);
                        break;
                    }
                }
            }
        }
        l.endBlk(l.readData);
    }
    for (const ValueBlock *b : kBlocksAfterCurves) read_value_block(l, m, *b, error);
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
            // A block whose every channel fails to load holds no channel data (a stream
            // written without the host's channels); the channels keep the fields just
            // loaded. The channels of settings added since a scene was written (those
            // stored in the extension block, which come last) find no data in it: when
            // they are the only ones refused, at the end, the scene predates them and they
            // keep their fields too. Otherwise the first channel the host refused is the
            // load's refusal.
            char first_refusal[256] = "";
            int first_refused_row = -1;
            int predating_from = kParamCount; // the trailing run of refused added channels
            bool any_loaded = false;
            for (int row = 0; row < kParamCount; ++row) {
                if (m.channels[row] == nullptr) continue;
                const char *refused = vp->load(m.channels[row], load);
                any_loaded = any_loaded || refused == nullptr;
                if (refused == nullptr) {
                    predating_from = kParamCount;
                } else if (predating_from == kParamCount && kChannelAddedSince[row]) {
                    predating_from = row;
                }
                if (refused != nullptr && first_refusal[0] == '\0') {
                    first_refused_row = row;
                    print_cut(first_refusal, sizeof first_refusal, "channel %s: %s",
                              kParamChannels[row].name, refused);
                }
            }
            if (any_loaded && first_refusal[0] != '\0' && first_refused_row < predating_from)
                refuse(error, kE, first_refusal);
        }
        l.endBlk(l.readData);
    }
    // A channel's value as loaded (at time 0) keeps its setting's limits too.
    LWVParmFuncs *vp = host_globals.vparm;
    for (int row = 0; row < kParamCount && error == nullptr && vp != nullptr; ++row) {
        if (m.channels[row] == nullptr) continue;
        const SettingRow *setting = nullptr;
        for (const SettingRow &r : kSettings)
            if (r.channel_row == row) setting = &r;
        double result[3] = {0.0, 0.0, 0.0};
        vp->getVal(m.channels[row], 0.0, nullptr, result);
        const double value = result[0];
        if (setting != nullptr && !setting_value_allowed(*setting, value)) {
            char problem[256];
            refuse(error, kE,
                   describe_refused_setting(*setting, value, nullptr, problem, sizeof problem));
        }
    }
    read_extension(l, m, kSettings, error);
    return error;
}

} // namespace tavencam
