// The motion trail object: its instance callbacks and the drawing of every shown ring.
#include "trail/trail.h"

#include "plugin/instance.h"

#include <new>

namespace tavencam {

namespace {

// The trail object asks the host to draw it as an overlay.
constexpr unsigned int kTrailFlags = LWCOF_OVERLAY;
// Recorded times closer together than this are drawn as if they spanned one second.
constexpr double kMinTrailSpan = 1e-6;

LWInstance trail_create(void *, void *context, LWError *err) {
    auto *t = new (std::nothrow) TrailInstance{};
    if (t == nullptr) {
        if (err != nullptr) *err = "TC_MotionTrail: alloc failed";
        return nullptr;
    }
    t->context = context;
    return t;
}

void trail_destroy(LWInstance inst) {
    delete static_cast<TrailInstance *>(inst);
}

LWError trail_copy(LWInstance to, LWInstance from) {
    if (to != nullptr && from != nullptr)
        static_cast<TrailInstance *>(to)->context = static_cast<TrailInstance *>(from)->context;
    return nullptr;
}

// The object stores nothing with the scene.
LWError trail_load(LWInstance, const LWLoadState *) {
    return nullptr;
}
LWError trail_save(LWInstance, const LWSaveState *) {
    return nullptr;
}

const char *trail_descln(LWInstance) {
    return "TC Motion Trail";
}

unsigned int trail_flags(LWInstance) {
    return kTrailFlags;
}

/// Draws one ring: c points give c - 1 segments, oldest first, each coloured by the age
/// of its middle (u from 0, oldest, to 1, newest).
void draw_trail(const MotionState &st, const LWCustomObjAccess &access) {
    const int c = st.trail_count;
    const int s = (st.trail_head - c + kTrailSize) % kTrailSize;
    const int n = (st.trail_head + kTrailSize - 1) % kTrailSize;
    const double t0 = st.trail[s].time;
    double span = st.trail[n].time - t0;
    if (span < kMinTrailSpan) span = 1.0;
    for (int k = 0; k < c - 1; ++k) {
        const TrailPoint &a = st.trail[(s + k) % kTrailSize];
        const TrailPoint &b = st.trail[(s + k + 1) % kTrailSize];
        const double u = ((a.time - t0) / span + (b.time - t0) / span) * 0.5;
        float rgba[4] = {static_cast<float>(u * 0.8 + 0.2), static_cast<float>(u * 0.5 + 0.5), 1.0f,
                         static_cast<float>(u * 0.7 + 0.3)};
        access.setColor(access.dispData, rgba);
        double pa[3] = {a.x, a.y, a.z};
        double pb[3] = {b.x, b.y, b.z};
        access.line(access.dispData, pa, pb, LWCSYS_WORLD);
    }
}

void trail_evaluate(LWInstance inst, const LWCustomObjAccess *access) {
    if (inst == nullptr || access == nullptr) return;
    for (const MotionInstance *mi : instance_registry) {
        if (mi == nullptr || mi->trail_show == 0 || mi->state.trail_count < 2) continue;
        draw_trail(mi->state, *access);
    }
}

} // namespace

int trail_activate(int version, GlobalFunc *, void *local, void *) {
    if (version != LWCUSTOMOBJ_VERSION) return AFUNC_BADVERSION;
    auto *handler = static_cast<LWCustomObjHandler *>(local);
    LWInstanceFuncs *funcs = handler->inst;
    funcs->create = trail_create;
    funcs->destroy = trail_destroy;
    funcs->copy = trail_copy;
    funcs->load = trail_load;
    funcs->save = trail_save;
    funcs->descln = trail_descln;
    handler->evaluate = trail_evaluate;
    handler->flags = trail_flags;
    return AFUNC_OK;
}

} // namespace tavencam
