// The evaluate callback: host reads in, one engine step, the final motion out.
#include "plugin/evaluate.h"

#include "engine/motion_math.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"

#include <cmath>

namespace tavencam {
namespace {

/// The item of an instance at any time, through the item service, for replayed frames.
void replay_keyed_at(void *context, double t, KeyedMotion &out) {
    const auto *inst = static_cast<const MotionInstance *>(context);
    const LWItemInfo *items = host_globals.item_info;
    items->param(inst->item_id, LWIP_W_POSITION, t, out.wpos);
    items->param(inst->item_id, LWIP_POSITION, t, out.pos);
    items->param(inst->item_id, LWIP_ROTATION, t, out.rot);
}

/// The instance's settings at any time, for replayed frames.
void replay_sample_at(void *context, double t, ParamSample &out) {
    // Without the variant-parameter service sampling writes nothing: the sample is zero,
    // as a played frame's is.
    if (host_globals.vparm == nullptr) out = ParamSample{};
    sample_param_channels(*static_cast<MotionInstance *>(context), t, out);
}

} // namespace

ReplaySource replay_source(MotionInstance &inst) {
    return ReplaySource{&inst, replay_keyed_at, replay_sample_at};
}

double scene_frames_per_second() {
    const LWSceneInfo *scene = host_globals.scene_info;
    return scene != nullptr ? scene->framesPerSecond : 0.0;
}

int scene_first_frame() {
    const LWSceneInfo *scene = host_globals.scene_info;
    return scene != nullptr ? scene->frameStart : 0;
}

double frame_time() {
    return frame_duration(scene_frames_per_second());
}

bool read_aim_inputs(const MotionInstance &inst, double t, AimInputs &aim) {
    const LWItemInfo *info = host_globals.item_info;
    if (info == nullptr || inst.target_item == nullptr) return false;
    info->param(inst.target_item, LWIP_W_POSITION, t, aim.target);
    const LWItemID parent = info->parent(inst.item_id);
    aim.has_parent = parent != nullptr ? 1 : 0;
    if (parent != nullptr) {
        info->param(parent, LWIP_RIGHT, t, aim.parent_right);
        info->param(parent, LWIP_UP, t, aim.parent_up);
        info->param(parent, LWIP_FORWARD, t, aim.parent_forward);
    }
    return true;
}

void evaluate_motion(LWInstance instance, const LWItemMotionAccess *access) {
    auto *inst = static_cast<MotionInstance *>(instance);
    if (inst == nullptr || access == nullptr) return;
    resolve_loaded_target(*inst); // a target name read from the scene finds its item

    const double t = access->time;
    // A time that is not a number or not finite names no frame; nothing is written.
    if (!std::isfinite(t)) return;

    StepInputs in{};
    in.time = t;
    in.frames_per_second = scene_frames_per_second();
    in.first_frame = scene_first_frame();

    // The keyed motion at t; the world position through the item service when present.
    access->getParam(LWIP_POSITION, t, in.keyed.pos);
    access->getParam(LWIP_ROTATION, t, in.keyed.rot);
    LWItemInfo *items = host_globals.item_info;
    if (items != nullptr)
        items->param(inst->item_id, LWIP_W_POSITION, t, in.keyed.wpos);
    else
        copy3(in.keyed.wpos, in.keyed.pos);

    ensure_param_channels(*inst);
    sample_param_channels(*inst, t, in.sample);

    AimInputs aim{};
    if (inst->target_index > 0 && read_aim_inputs(*inst, t, aim)) in.aim = &aim;

    // Without the item service there is no way to read skipped frames: nothing is replayed.
    const ReplaySource replay = replay_source(*inst);
    if (items != nullptr) in.replay = &replay;

    const FinalMotion out = evaluate_step(*inst, inst->state, in);
    access->setParam(LWIP_POSITION, out.pos);
    access->setParam(LWIP_ROTATION, out.rot);
}

} // namespace tavencam
