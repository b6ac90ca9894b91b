// The channel table and the five operations on an instance's channels. All of them are
// silent on failure: a missing service or an empty handle leaves the channel absent, and
// absent channels fall back to their fields.
#include "plugin/channels.h"

#include "plugin/globals.h"

namespace tavencam {

namespace {

/// True when every row has its channel. Counting the missing rows instead of stopping at
/// the first keeps the loop free of branches, so the common case (every evaluation once
/// the channels exist) is one handle test per channel in a straight line.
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
