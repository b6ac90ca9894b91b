// The channel table and the five operations on an instance's channels. All of them are
// silent on failure: a missing service or an empty handle leaves the channel absent, and
// absent channels fall back to their fields.
#include "plugin/channels.h"

#include "plugin/globals.h"

namespace tavencam {

#define TC_ROW(name, member)                                                                       \
    { name, LWVP_FLOAT, &MotionInstance::member, &ParamSample::member }

const ParamChannel kParamChannels[kParamCount] = {
    TC_ROW("ShakeAmount", shake_amount),
    TC_ROW("ShakeFrequency", shake_freq),
    TC_ROW("WobbleAmount", wobble_amount),
    TC_ROW("WobbleFrequency", wobble_freq),
    TC_ROW("MicroAmount", micro_amount),
    TC_ROW("MicroFrequency", micro_freq),
    TC_ROW("GaitAmount", gait_amount),
    TC_ROW("GaitFrequency", gait_freq),
    TC_ROW("FootfallImpact", footfall_impact),
    TC_ROW("SpeedWalk", speed_walk),
    TC_ROW("SpeedRun", speed_run),
    TC_ROW("BreathingAmount", breathing_amount),
    TC_ROW("BreathingRate", breathing_rate),
    TC_ROW("HeartbeatAmount", heartbeat_amount),
    TC_ROW("HeartbeatRate", heartbeat_rate),
    TC_ROW("FatigueRate", fatigue_rate),
    TC_ROW("FatigueMax", fatigue_max),
    TC_ROW("BankingAmount", banking_amount),
    TC_ROW("WindAmount", wind_amount),
    TC_ROW("WindGustiness", wind_gustiness),
    TC_ROW("TerrainRoughness", terrain_roughness),
    TC_ROW("AnticipationAmount", anticipation_amount),
    TC_ROW("StartupDuration", startup_duration),
    TC_ROW("InfluencePosX", infl_pos_x),
    TC_ROW("InfluencePosY", infl_pos_y),
    TC_ROW("InfluencePosZ", infl_pos_z),
    TC_ROW("InfluenceRotH", infl_rot_h),
    TC_ROW("InfluenceRotP", infl_rot_p),
    TC_ROW("InfluenceRotB", infl_rot_b),
    TC_ROW("KeyGuardFrames", key_guard_frames),
    TC_ROW("PhysPosWeight", phys_pos_weight),
    TC_ROW("PhysPosSpring", phys_pos_spring),
    TC_ROW("PhysPosDamping", phys_pos_damping),
    TC_ROW("PhysRotWeight", phys_rot_weight),
    TC_ROW("PhysRotSpring", phys_rot_spring),
    TC_ROW("PhysRotDamping", phys_rot_damping),
    TC_ROW("MasterMix", master_mix),
};

#undef TC_ROW

namespace {

/// True when every row has its channel. Counting the missing rows instead of stopping at
/// the first keeps the loop free of branches, so the common case (every evaluation once
/// the channels exist) is 37 handle tests in a straight line.
bool all_channels_exist(const MotionInstance &inst) {
    int missing = 0;
    for (const LWVParmID parm : inst.channels) missing += parm == nullptr ? 1 : 0;
    return missing == 0;
}

/// Creates the group when missing, then every missing channel. Kept apart from
/// ensure_param_channels so that its common case, where nothing is missing, stays small.
void create_missing_channels(MotionInstance &inst, LWEnvelopeFuncs *env, LWVParmFuncs *vp,
                             LWItemInfo *items) {
    if (inst.channel_group == nullptr) {
        inst.channel_group = env->createGroup(items->chanGroup(inst.item_id), kServerName);
        if (inst.channel_group == nullptr) return; // tried again at the next call
    }
    for (int row = 0; row < kParamCount; ++row) {
        if (inst.channels[row] != nullptr) continue;
        const ParamChannel &ch = kParamChannels[row];
        LWVParmID parm = vp->create(ch.type, LWVPDT_NOTXTR);
        if (parm == nullptr) continue;
        inst.channels[row] = parm;
        vp->setup(parm, ch.name, inst.channel_group, nullptr, nullptr, kServerName, &inst);
        double value[3] = {inst.*ch.field, 0.0, 0.0};
        vp->setVal(parm, value);
    }
}

} // namespace

void ensure_param_channels(MotionInstance &inst) {
    LWEnvelopeFuncs *env = host_globals.envelope;
    LWVParmFuncs *vp = host_globals.vparm;
    LWItemInfo *items = host_globals.item_info;
    if (env == nullptr || vp == nullptr || items == nullptr) return;
    // Once everything exists there is nothing to create; a row whose creation failed is
    // still missing, so the next call tries it again.
    if (inst.channel_group != nullptr && all_channels_exist(inst)) return;
    create_missing_channels(inst, env, vp, items);
}

void destroy_param_channels(MotionInstance &inst) {
    LWVParmFuncs *vp = host_globals.vparm;
    if (vp == nullptr) return;
    for (LWVParmID &parm : inst.channels) {
        if (parm == nullptr) continue;
        vp->destroy(parm);
        parm = nullptr;
    }
}

void sample_param_channels(MotionInstance &inst, double time, ParamSample &sample) {
    LWVParmFuncs *vp = host_globals.vparm;
    if (vp == nullptr) return;
    for (int row = 0; row < kParamCount; ++row) {
        const ParamChannel &ch = kParamChannels[row];
        if (inst.channels[row] != nullptr) {
            double result[3] = {0.0, 0.0, 0.0};
            vp->getVal(inst.channels[row], time, nullptr, result);
            sample.*ch.sample = result[0];
        } else {
            sample.*ch.sample = inst.*ch.field;
        }
    }
}

void pull_param_channels(MotionInstance &inst) {
    LWVParmFuncs *vp = host_globals.vparm;
    if (vp == nullptr) return;
    for (int row = 0; row < kParamCount; ++row) {
        if (inst.channels[row] == nullptr) continue;
        double result[3] = {0.0, 0.0, 0.0};
        vp->getVal(inst.channels[row], 0.0, nullptr, result);
        inst.*kParamChannels[row].field = result[0];
    }
}

void push_param_channels(MotionInstance &inst) {
    LWVParmFuncs *vp = host_globals.vparm;
    if (vp == nullptr) return;
    for (int row = 0; row < kParamCount; ++row) {
        if (inst.channels[row] == nullptr) continue;
        double value[3] = {inst.*kParamChannels[row].field, 0.0, 0.0};
        vp->setVal(inst.channels[row], value);
    }
}

} // namespace tavencam
