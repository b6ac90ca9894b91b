// Wiring the stand-in host's services into the module's cache for direct unit tests.
#include "support/module_services.h"

#include "plugin/evaluate.h"
#include "plugin/globals.h"

namespace tavencam::test {

ModuleServices::ModuleServices() {
    // The records the host serves through its global lookup, as an activation fetches them.
    host.set_frame_rate(30.0);
    auto fetch = [this](const char *name) { return host.lookup_global(name, GFUSE_TRANSIENT); };
    // Starts from an empty cache, so a service not fetched below stays null for the module.
    host_globals = HostGlobals{};
    host_globals.envelope = static_cast<LWEnvelopeFuncs *>(fetch(LWENVELOPEFUNCS_GLOBAL));
    host_globals.vparm = static_cast<LWVParmFuncs *>(fetch(LWVPARMFUNCS_GLOBAL));
    host_globals.item_info = static_cast<LWItemInfo *>(fetch(LWITEMINFO_GLOBAL));
    host_globals.scene_info = static_cast<LWSceneInfo *>(fetch(LWSCENEINFO_GLOBAL));
    // Forgets the lookups made here, so that a test sees only those that come later.
    host.globals().clear_lookups();
}

ModuleServices::~ModuleServices() {
    // The cached pointers come from host, which is destroyed right after this body, so they must
    // not outlive it.
    host_globals = HostGlobals{};
}

// The service stays out until the next ModuleServices fills the cache again.
void ModuleServices::withhold_item_info() {
    host_globals.item_info = nullptr;
}
void ModuleServices::withhold_scene_info() {
    host_globals.scene_info = nullptr;
}
void ModuleServices::withhold_envelopes() {
    host_globals.envelope = nullptr;
}
void ModuleServices::withhold_vparm() {
    host_globals.vparm = nullptr;
}

TestInstance::TestInstance(LWItemID item) {
    LWError err = nullptr;
    inst_ = static_cast<MotionInstance *>(instance_create(nullptr, item, &err));
}

TestInstance::~TestInstance() {
    instance_destroy(inst_);
}

namespace {

// The access record's functions take no user data: they read the evaluation in progress.
struct Current {
    const host::Scene *scene;
    const host::Item *item;
    Written *out;
};
// One evaluation at a time: evaluate_at fills this before the call and clears it afterwards.
Current current{};

void access_get(LWItemParam code, LWTime t, LWDVector out) {
    current.scene->param(*current.item, code, t, out);
}

void access_set(LWItemParam code, const LWDVector v) {
    // Any code other than position is stored as rotation.
    double *to = code == LWIP_POSITION ? current.out->pos : current.out->rot;
    for (int i = 0; i < 3; ++i) to[i] = v[i];
    ++current.out->set_calls;
}

} // namespace

Written evaluate_at(MotionInstance &inst, const host::Item &item, const host::Scene &scene,
                    double t) {
    // Zeroed, so an evaluation that writes nothing leaves set_calls at 0 and the final motion at
    // zero, not at the keyed motion.
    Written w{};
    scene.param(item, LWIP_POSITION, t, w.keyed_pos);
    scene.param(item, LWIP_ROTATION, t, w.keyed_rot);
    current = Current{&scene, &item, &w};
    LWItemMotionAccess access{};
    access.item = item.id;
    access.time = t;
    access.getParam = access_get;
    access.setParam = access_set;
    evaluate_motion(&inst, &access);
    // Drops the pointer to the local w before it goes out of scope.
    current = Current{};
    return w;
}

} // namespace tavencam::test
