// The stand-in host: global lookup, module, motion modifiers and evaluation.
//
// Index
//   Records        the global lookup, directory and instance-update functions and the
//                  motion access record the module calls, forwarding to the host
//   Host           construction, the scene info record, frame rate and range
//   Module         loading and unloading the module, activations, leaked channels
//   Modifiers      attaching, the call-order checks, destroy, copy, load, save and the
//                  other instance callbacks, opening the settings
//   Evaluation     evaluating one modifier or a whole frame, instance updates, the
//                  motion access record's get and set
#include "host/host.h"

#include <cmath>
#include <cstring>

namespace tavencam::host {

// Runs a loaded module as its host. The module calls free functions without a context pointer, and
// these reach the newest Host through current_. Attaching lets the module fill a handler record
// kept here, creates an instance and links it to its item; evaluation then resets the item's final
// motion and lets the item's modifiers overwrite it through one shared access record. Instance
// callbacks run inside a Serving scope, which names the owner for channels created meanwhile, so
// that leftovers can be reported after destroy. Destroyed modifiers stay listed, which is how late
// calls on them are recognised.
Host *Host::current_ = nullptr;
LWSceneInfo Host::shared_scene_info_{};

namespace {

void *host_global(const char *name, int use_flags) {
    Host *host = Host::current();
    return host != nullptr ? host->lookup_global(name, use_flags) : nullptr;
}

const char *host_directory(const char *kind) {
    Host *host = Host::current();
    return host != nullptr ? host->directory(kind) : nullptr;
}

int host_instance_update(const char *class_name, void *instance) {
    Host *host = Host::current();
    return host != nullptr ? host->instance_update(class_name, instance) : 0;
}

void access_get_param(LWItemParam code, LWTime time, LWDVector out) {
    Host::current()->access_get_param(code, time, out);
}

void access_set_param(LWItemParam code, const LWDVector value) {
    Host::current()->access_set_param(code, value);
}

const char *activation_reason(int result) {
    switch (result) {
    case AFUNC_BADVERSION:
        return "bad version";
    case AFUNC_BADGLOBAL:
        return "missing global";
    case AFUNC_BADLOCAL:
        return "bad local record";
    case AFUNC_BADAPP:
        return "wrong application";
    default:
        return "unknown result";
    }
}

template <class F>
void *function_record(F *function) {
    // The registry stores void pointers, and a function pointer converts to one only by
    // reinterpret_cast.
    return reinterpret_cast<void *>(function);
}

} // namespace

/// Attributes the channels created during a call into the module to an instance.
class Host::Serving {
public:
    // Remembers the instance served so far, so that after a nested call into the module the outer
    // instance is the owner again.
    Serving(Host &host, void *instance) : host_(host), previous_(host.serving_) {
        host_.serving_ = instance;
        host_.channels_.set_current_owner(instance);
    }
    ~Serving() {
        host_.serving_ = previous_;
        host_.channels_.set_current_owner(previous_);
    }
    // A copy would run the restoring destructor a second time.
    Serving(const Serving &) = delete;
    Serving &operator=(const Serving &) = delete;

private:
    Host &host_;
    void *previous_;
};

GlobalFunc *Host::global_func() {
    return host_global;
}

// channels_ and scene_ are handed members declared before them. Members are built in declaration
// order, so diagnostics_, channels_ and scene_ must keep that order in the class.
Host::Host() : channels_(diagnostics_), scene_(channels_, diagnostics_) {
    previous_ = current_;
    // Has to precede publish_scene_info below, which does nothing for a host that is not current.
    current_ = this;

    // Both strings are literals, so the pointers copied into the process-wide record outlive this
    // host.
    scene_info_.name = "Untitled";
    scene_info_.filename = "";
    scene_info_.frameStart = 0;
    scene_info_.frameEnd = 60;
    scene_info_.frameStep = 1;
    scene_info_.framesPerSecond = kDefaultFrameRate;
    scene_info_.frameWidth = 640;
    scene_info_.frameHeight = 480;
    scene_info_.pixelAspect = 1.0;

    globals_.provide(LWITEMINFO_GLOBAL, scene_.item_info());
    publish_scene_info();
    globals_.provide(LWSCENEINFO_GLOBAL, &shared_scene_info_);
    globals_.provide(LWENVELOPEFUNCS_GLOBAL, channels_.envelope_funcs());
    globals_.provide(LWVPARMFUNCS_GLOBAL, channels_.vparm_funcs());
    globals_.provide(LWMESSAGEFUNCS_GLOBAL, messages_.funcs());
    globals_.provide(LWDIRINFOFUNC_GLOBAL, function_record<LWDirInfoFunc>(host_directory));
    globals_.provide(LWINSTUPDATE_GLOBAL, function_record<LWInstUpdate>(host_instance_update));

    // The qualified names pick the free functions; unqualified ones would find the member
    // functions of the same name.
    access_.getParam = tavencam::host::access_get_param;
    access_.setParam = tavencam::host::access_set_param;
}

Host::~Host() {
    // Runs while this host can still be current, because destroy callbacks and the module's
    // shutdown may call services that go through current_.
    unload_module();
    if (current_ == this) {
        current_ = previous_;
        // The shared record still shows this host's settings until the older host copies its own
        // over them.
        if (current_ != nullptr) current_->publish_scene_info();
    }
}

void Host::publish_scene_info() {
    // Changes to a host that is not current stay in its own scene_info_ and are published when it
    // becomes current again.
    if (current_ == this) shared_scene_info_ = scene_info_;
}

void Host::set_frame_rate(double fps) {
    scene_info_.framesPerSecond = fps;
    publish_scene_info();
}

void Host::set_frame_range(int start, int end) {
    scene_info_.frameStart = start;
    scene_info_.frameEnd = end;
    publish_scene_info();
}

double Host::step_rate() const {
    const double fps = scene_info_.framesPerSecond;
    // The test also fails for NaN, which therefore steps at the default rate like zero and
    // negative rates.
    return fps > 0.0 ? fps : kDefaultFrameRate;
}

double Host::frame_time(int frame) const {
    // Divides as double: frame 45 at 30 frames per second is 1.5 seconds, and so it is at a rate
    // of 0, which steps at 30.
    return frame / step_rate();
}

const char *Host::directory(const char *kind) const {
    // The match is case-sensitive. The answer points into content_dir_, so it holds only until the
    // directory is set again or the host is gone.
    if (kind != nullptr && std::strcmp(kind, "Content") == 0 && content_dir_)
        return content_dir_->c_str();
    return nullptr;
}

// --- module ---------------------------------------------------------------------------------

bool Host::load_module(const std::string &path, std::string &error) {
    // The old module goes first, so a failed load leaves the host without a module.
    unload_module();
    module_ = ModuleFile::open(path, error);
    return module_ != nullptr;
}

void Host::unload_module() {
    if (!module_) return;
    // Must come before close, since the destroy callbacks are the module's code. destroy only
    // marks the entry in modifiers_, so the list does not change under this loop.
    for (const auto &m : modifiers_)
        if (!m->destroyed) destroy(*m);
    report_leaked_channels(nullptr, "the module was unloaded");
    module_->close();
    module_.reset();
}

int Host::activate(const char *class_name, const char *server_name, int version, void *local) {
    if (!module_) return -1;
    return module_->activate(class_name, server_name, version, global_func(), local);
}

void Host::report_leaked_channels(const void *owner, const std::string &when) {
    std::vector<Channel *> left = channels_.live_channels(owner);
    if (left.empty()) return;
    std::string names;
    for (Channel *c : left) {
        if (!names.empty()) names += ", ";
        names += c->name.empty() ? "(unnamed)" : c->name;
        c->owner = nullptr; // reported once; an instance at the same address is not blamed
    }
    // With two channels left, one of them unnamed, the text reads like "2 channel(s) left alive
    // when the module was unloaded: Focus, (unnamed)".
    diagnostics_.report(check::kChannelLeak, std::to_string(left.size()) +
                                                 " channel(s) left alive when " + when + ": " +
                                                 names);
}

// --- motion modifiers ---------------------------------------------------------------------

MotionModifier *Host::attach_motion(Item &item, std::string &error, const char *server_name) {
    if (!module_) {
        error = "no module is loaded";
        return nullptr;
    }
    // Allocated on its own so that its address stays fixed while modifiers_ grows: the handler
    // record and the item both keep pointers into it or to it. A failed attach frees it on return.
    auto m = std::make_unique<MotionModifier>();
    m->item = &item;
    m->server = server_name;
    // Must be set before the activation, which fills the instance callbacks through this pointer.
    m->handler.inst = &m->inst_funcs;
    const int result =
        activate(LWITEMMOTION_HCLASS, server_name, LWITEMMOTION_VERSION, &m->handler);
    if (result < 0) {
        error = module_->path() + ": has no " LWITEMMOTION_HCLASS " server \"" + server_name + "\"";
        return nullptr;
    }
    if (result != AFUNC_OK) {
        error = std::string(LWITEMMOTION_HCLASS " \"") + server_name + "\" refused activation (" +
                std::to_string(result) + ", " + activation_reason(result) + ")";
        return nullptr;
    }
    // These three are called later without a null test, so they are required here; the optional
    // callbacks are tested at their calls.
    if (m->inst_funcs.create == nullptr || m->inst_funcs.destroy == nullptr ||
        m->handler.evaluate == nullptr) {
        error = std::string(LWITEMMOTION_HCLASS " \"") + server_name +
                "\" left its handler record unfilled";
        return nullptr;
    }
    LWError create_error = nullptr;
    {
        // The instance has no address before create returns, so the scope runs with a null owner,
        // which also keeps an outer instance from being named.
        Serving serving(*this, nullptr);
        m->instance = m->inst_funcs.create(m->inst_funcs.priv, item.id, &create_error);
    }
    // The returned pointer alone decides success; the message is read only when it is null.
    if (m->instance == nullptr) {
        error = create_error != nullptr ? create_error : "create returned no instance";
        return nullptr;
    }
    // Taken before the move empties `m`. modifiers_ owns the record, the item merely refers to it.
    MotionModifier *raw = m.get();
    modifiers_.push_back(std::move(m));
    item.modifiers.push_back(raw);
    return raw;
}

MotionModifier *Host::modifier_of(const void *instance) const {
    if (instance == nullptr) return nullptr;
    // Destroyed entries are skipped because a new instance may be created at a freed one's
    // address.
    for (const auto &m : modifiers_)
        if (!m->destroyed && m->instance == instance) return m.get();
    return nullptr;
}

// Not a plain query: a failed check adds a finding. Callers test it before looking for an optional
// callback, so a late call is reported even if the module has no such callback.
bool Host::check_live(const MotionModifier &m, const char *what) {
    if (!m.destroyed) return true;
    diagnostics_.report(check::kDestroyedInstance,
                        std::string(what) + " was asked for an instance that was destroyed");
    return false;
}

void Host::destroy(MotionModifier &m) {
    if (!check_live(m, "destroy")) return;
    {
        Serving serving(*this, m.instance);
        m.inst_funcs.destroy(m.instance);
    }
    // Set after the callback, so an Instance Update made from inside it still finds the modifier
    // live; the mark such a call leaves is dropped on the next line.
    m.destroyed = true;
    m.update_pending = false;
    auto &list = m.item->modifiers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == &m) {
            // erase invalidates the iterator, so the loop has to end here. Off this list, the
            // modifier is no longer reached by scene evaluation.
            list.erase(it);
            break;
        }
    }
    // Asked after the callback, which had its chance to free the channels. The instance pointer is
    // stale by now and serves only as a key for comparison.
    report_leaked_channels(m.instance, "an instance on \"" + m.item->name + "\" was destroyed");
}

LWError Host::copy(MotionModifier &to, MotionModifier &from) {
    // Stops at the first destroyed modifier, so one call yields at most one finding.
    if (!check_live(to, "copy") || !check_live(from, "copy")) return "copy of a destroyed instance";
    if (to.inst_funcs.copy == nullptr) return nullptr;
    // The target is the owner, because channels made during the copy are for it.
    Serving serving(*this, to.instance);
    return to.inst_funcs.copy(to.instance, from.instance);
}

LWError Host::load(MotionModifier &m, const LWLoadState &state) {
    if (!check_live(m, "load")) return "load of a destroyed instance";
    if (m.inst_funcs.load == nullptr) return nullptr;
    Serving serving(*this, m.instance);
    return m.inst_funcs.load(m.instance, &state);
}

LWError Host::save(MotionModifier &m, const LWSaveState &state) {
    if (!check_live(m, "save")) return "save of a destroyed instance";
    if (m.inst_funcs.save == nullptr) return nullptr;
    Serving serving(*this, m.instance);
    return m.inst_funcs.save(m.instance, &state);
}

const char *Host::descln(MotionModifier &m) {
    if (!check_live(m, "descln") || m.inst_funcs.descln == nullptr) return nullptr;
    Serving serving(*this, m.instance);
    return m.inst_funcs.descln(m.instance);
}

std::vector<LWItemID> Host::use_items(MotionModifier &m) {
    std::vector<LWItemID> items;
    if (!check_live(m, "useItems") || m.handler.item == nullptr ||
        m.handler.item->useItems == nullptr)
        return items;
    const LWItemID *list = nullptr;
    {
        Serving serving(*this, m.instance);
        list = m.handler.item->useItems(m.instance);
    }
    // A null list gives an empty result; a list of a, b, null gives a and b.
    for (; list != nullptr && *list != nullptr; ++list) items.push_back(*list);
    return items;
}

void Host::change_id(MotionModifier &m, const LWItemID *pairs) {
    if (!check_live(m, "changeID") || m.handler.item == nullptr ||
        m.handler.item->changeID == nullptr)
        return;
    Serving serving(*this, m.instance);
    m.handler.item->changeID(m.instance, pairs);
}

unsigned int Host::flags(MotionModifier &m) {
    if (!check_live(m, "flags") || m.handler.flags == nullptr) return 0;
    Serving serving(*this, m.instance);
    return m.handler.flags(m.instance);
}

bool Host::renumber_item(Item &item, LWItemID new_id) {
    // Read before renumber replaces it, as the pair below needs the old id.
    const LWItemID old_id = item.id;
    if (!scene_.renumber(item, new_id)) return false;
    const LWItemID pairs[4] = {old_id, new_id, nullptr, nullptr};
    // Goes to the live instances on other items too, since they may refer to the renumbered one.
    for (const auto &m : modifiers_)
        if (!m->destroyed) change_id(*m, pairs);
    return true;
}

int Host::open_settings(MotionModifier &m, LWInterface &ui) {
    // Cleared first, so a destroyed modifier leaves an empty record and no data of an earlier
    // opening remains.
    ui = LWInterface{};
    if (!check_live(m, "open settings")) return -1;
    ui.inst = m.instance;
    Serving serving(*this, m.instance);
    return activate(LWITEMMOTION_ICLASS, m.server.c_str(), LWITEMMOTION_INTERFACE_VERSION, &ui);
}

// --- evaluation --------------------------------------------------------------------------

void Host::start_final_motion(Item &item, double time) {
    FinalMotion &f = item.final_motion;
    f.evaluated = true;
    f.time = time;
    f.position = item.keyed_position(time);
    f.rotation = item.keyed_rotation(time);
    // Scaling starts neutral instead of keyed, so it stays 1, 1, 1 unless a modifier sets it.
    f.scaling = Vec3{1.0, 1.0, 1.0};
}

void Host::run_evaluate(MotionModifier &m, double time) {
    access_.item = m.item->id;
    // Rounded because a time made by frame_time can come back slightly under its frame: 28.9999
    // would be cut to 28, while lround gives 29.
    access_.frame = static_cast<LWFrame>(std::lround(time * step_rate()));
    access_.time = time;
    // Set only for the length of the callback; getParam and setParam use it to tell a call in turn
    // from one made later with a kept access record.
    eval_item_ = m.item;
    {
        Serving serving(*this, m.instance);
        m.handler.evaluate(m.instance, &access_);
    }
    eval_item_ = nullptr;
}

void Host::evaluate(MotionModifier &m, double time) {
    if (!check_live(m, "evaluate")) return;
    // Resets the whole item, so values that its other modifiers set earlier are lost.
    start_final_motion(*m.item, time);
    run_evaluate(m, time);
    last_time_ = time;
}

void Host::evaluate(double time) {
    for (Item *item : scene_.evaluation_order()) {
        if (item->modifiers.empty()) continue;
        // Once per item, ahead of its modifiers; inside the inner loop it would discard what the
        // earlier ones set.
        start_final_motion(*item, time);
        for (MotionModifier *m : item->modifiers) {
            // Cleared before the callback, so an update requested for this modifier during its own
            // evaluation stays marked for evaluate_updates.
            m->update_pending = false;
            run_evaluate(*m, time);
        }
    }
    last_time_ = time;
}

int Host::evaluate_updates() {
    int count = 0;
    for (Item *item : scene_.evaluation_order()) {
        bool pending = false;
        for (MotionModifier *m : item->modifiers) pending = pending || m->update_pending;
        // One mark is enough to run the item's whole list again, because the reset discards the
        // results of all its modifiers. With three modifiers and one marked, the count grows by 3.
        if (!pending) continue;
        start_final_motion(*item, last_time_);
        for (MotionModifier *m : item->modifiers) {
            m->update_pending = false;
            run_evaluate(*m, last_time_);
            ++count;
        }
    }
    return count;
}

int Host::instance_update(const char *class_name, void *instance) {
    // Logged before the instance is looked up, so calls with unknown handles appear in the list as
    // well.
    updates_.push_back(InstanceUpdateCall{class_name != nullptr ? class_name : "", instance});
    if (MotionModifier *m = modifier_of(instance)) {
        m->update_pending = true;
        return 0;
    }
    bool was_destroyed = false;
    // Live modifiers were ruled out above, so a match here can only be a destroyed one, whose
    // instance pointer was kept.
    for (const auto &m : modifiers_) was_destroyed = was_destroyed || m->instance == instance;
    if (was_destroyed)
        diagnostics_.report(check::kDestroyedInstance,
                            "Instance Update was called for an instance that was destroyed");
    else
        diagnostics_.report(check::kBadHandle,
                            "Instance Update was called for an instance the host does not know");
    return 0;
}

void Host::access_get_param(LWItemParam code, LWTime time, double *out) {
    if (out == nullptr) return;
    if (eval_item_ == nullptr) {
        // Gives the caller defined values even though no item is being evaluated.
        out[0] = out[1] = out[2] = 0.0;
        diagnostics_.report(check::kOutOfOrder, "getParam was called outside an evaluation");
        return;
    }
    // Uses the time the module asks for, which need not be the one being evaluated.
    scene_.param(*eval_item_, code, time, out);
}

void Host::access_set_param(LWItemParam code, const double *value) {
    if (value == nullptr) return;
    if (eval_item_ == nullptr) {
        diagnostics_.report(check::kOutOfOrder, "setParam was called outside an evaluation");
        return;
    }
    // Only the final motion is written, so a later modifier replaces the whole vector of an
    // earlier one instead of adding to it.
    FinalMotion &f = eval_item_->final_motion;
    Vec3 *target = code == LWIP_POSITION   ? &f.position
                   : code == LWIP_ROTATION ? &f.rotation
                   : code == LWIP_SCALING  ? &f.scaling
                                           : nullptr;
    if (target == nullptr) {
        diagnostics_.report(check::kBadHandle, "setParam was given parameter code " +
                                                   std::to_string(code) +
                                                   ", which a motion modifier cannot set");
        return;
    }
    *target = Vec3{value[0], value[1], value[2]};
}

} // namespace tavencam::host
