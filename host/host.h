/// The stand-in host: one process-wide `Host` that loads a plug-in module, serves it the
/// host globals, keeps a scene and runs the module's motion modifiers on its items.
///
/// A global lookup function has no context pointer, so the host is process-wide: the
/// most recently constructed `Host` is current, and the lookup and every service record
/// reach it through `Host::current()`. The service records themselves are process-wide
/// (a module caches them for its whole life, possibly across hosts) and forward to the
/// current host; "LW Scene Info 11" shows the current host's settings. The host serves "LW Item
/// Info 8" (the scene), "LW Scene Info 11" (frame rate and range), "Animation Envelopes 3" and
/// "LWVParmFuncs 3" (channels), "Info Messages 3", "Directory Info" and "Instance Update"; other
/// parts of the host register further globals (the panel toolkit: "LWXPanel 2") with
/// `globals().provide`.
///
/// Motion modifiers: `attach_motion` activates the module's "ItemMotionHandler" server
/// (version 5) with a handler record the host keeps, and creates an instance for the
/// item. The host then calls the instance callbacks as a real host does (`destroy`,
/// `copy`, `load`, `save`, `descln`, `use_items`, `change_id`, `flags`, `evaluate`).
/// `evaluate(time)` evaluates every item, parents before children: each item's final
/// motion starts as its keyed motion and every attached modifier's `evaluate` gets an
/// access record whose `getParam` returns the item's keyed values and whose `setParam`
/// stores the final ones. Every modifier of an item reads the keyed motion and the
/// last `setParam` wins. Evaluation allocates nothing.
///
/// "Instance Update" records each call and marks the instance's item for evaluation
/// again; `evaluate_updates` evaluates the marked items at the last evaluated time.
/// The host checks the module as it serves it and records its findings in
/// `diagnostics()` (see diagnostics.h).
#ifndef TAVENCAM_HOST_HOST_H
#define TAVENCAM_HOST_HOST_H

#include "host/channels.h"
#include "host/diagnostics.h"
#include "host/globals.h"
#include "host/messages.h"
#include "host/module_file.h"
#include "host/scene.h"
#include "sdk/lwsdk.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavencam::host {

/// The frame rate of a new scene, and the rate at which the host steps a scene whose rate
/// is not positive (frame times and frame numbers), as the module takes such a scene.
inline constexpr double kDefaultFrameRate = 30.0;

/// One motion modifier on an item: the handler record its activation filled, and the
/// instance `create` returned. The host keeps the record after destroy (marked).
struct MotionModifier {
    Item *item = nullptr;
    std::string server;            ///< server name
    LWInstanceFuncs inst_funcs{};  ///< filled by the activation; `priv` is set by the host
    LWItemMotionHandler handler{}; ///< filled by the activation
    LWInstance instance = nullptr;
    bool destroyed = false;
    bool update_pending = false; ///< "Instance Update" asked for another evaluation
};

/// One call of "Instance Update".
struct InstanceUpdateCall {
    std::string class_name;
    void *instance;
};

class Host {
public:
    /// Creates a host with an empty scene at 30 frames per second and makes it current.
    Host();
    /// Destroys the live instances, unloads the module and hands "current" back to the
    /// host that was current before this one.
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    /// The current host; null when none exists.
    static Host *current() { return current_; }
    /// The global lookup handed to every activation.
    static GlobalFunc *global_func();

    Scene &scene() { return scene_; }
    ChannelService &channels() { return channels_; }
    MessageService &messages() { return messages_; }
    GlobalRegistry &globals() { return globals_; }
    Diagnostics &diagnostics() { return diagnostics_; }

    // --- scene settings ------------------------------------------------------------
    /// This host's scene settings (the record "LW Scene Info 11" shows while it is current).
    const LWSceneInfo &scene_info() const { return scene_info_; }
    /// Frames per second as the scene info reports it (any value, tests use 0 and less).
    void set_frame_rate(double fps);
    double frame_rate() const { return scene_info_.framesPerSecond; }
    void set_frame_range(int start, int end);
    /// Seconds of a frame at the scene's rate (frame / fps; at kDefaultFrameRate when the
    /// rate is not positive).
    double frame_time(int frame) const;
    /// The directory "Directory Info" answers for "Content"; unset answers null.
    void set_content_directory(std::optional<std::string> path) { content_dir_ = std::move(path); }
    /// Answer of "Directory Info" for a kind.
    const char *directory(const char *kind) const;

    // --- module -----------------------------------------------------------------------
    /// Loads (and starts) a module, replacing a loaded one. False with a message naming
    /// the file and the reason when the file cannot serve as a module.
    bool load_module(const std::string &path, std::string &error);
    ModuleFile *module() { return module_.get(); }
    /// Destroys the live instances, reports channels left alive, calls the module's
    /// shutdown and unloads it. No-op without a module.
    void unload_module();
    /// Activates a server of the loaded module; -1 when there is no such server.
    int activate(const char *class_name, const char *server_name, int version, void *local);

    // --- motion modifiers ----------------------------------------------------------------
    /// Activates the module's motion server `server_name` (version 5) and creates an
    /// instance for `item`. On failure returns null and sets `error` (activation result,
    /// or create's message).
    MotionModifier *attach_motion(Item &item, std::string &error, const char *server_name);
    /// Every modifier ever attached, destroyed ones included, in attach order.
    const std::vector<std::unique_ptr<MotionModifier>> &modifiers() const { return modifiers_; }
    /// The live modifier whose instance this is, or null.
    MotionModifier *modifier_of(const void *instance) const;

    /// Instance callbacks, called as a real host does. Each reports a diagnostic and
    /// does nothing when the modifier was destroyed.
    void destroy(MotionModifier &m);
    LWError copy(MotionModifier &to, MotionModifier &from);
    LWError load(MotionModifier &m, const LWLoadState &state);
    LWError save(MotionModifier &m, const LWSaveState &state);
    const char *descln(MotionModifier &m);
    /// The items the instance depends on (the list up to its null end); empty for none.
    std::vector<LWItemID> use_items(MotionModifier &m);
    /// Hands a list of (old, new) id pairs ended by a null old id to the instance.
    void change_id(MotionModifier &m, const LWItemID *pairs);
    unsigned int flags(MotionModifier &m);
    /// Evaluates one modifier at `time` (its item's final motion starts from the keyed).
    void evaluate(MotionModifier &m, double time);

    /// Gives an item a new id and tells every live instance (changeID with one pair).
    bool renumber_item(Item &item, LWItemID new_id);

    /// Activates the interface server (version 4) for the modifier with an LWInterface
    /// whose instance is the modifier's; returns the activation result (-1 when the
    /// module has no interface server) and leaves the record in `ui`.
    int open_settings(MotionModifier &m, LWInterface &ui);

    // --- evaluation -------------------------------------------------------------------------
    /// Evaluates every item with modifiers at `time` (seconds), parents first.
    void evaluate(double time);
    void evaluate_frame(int frame) { evaluate(frame_time(frame)); }
    /// Evaluates again the items whose instances asked for it, at the last evaluated
    /// time; returns how many modifiers were evaluated.
    int evaluate_updates();
    double last_time() const { return last_time_; }

    /// Calls of "Instance Update", in order.
    const std::vector<InstanceUpdateCall> &instance_updates() const { return updates_; }
    void clear_instance_updates() { updates_.clear(); }

    // Service entries reached from the records (public for the trampolines).
    void *lookup_global(const char *name, int use_flags) {
        return globals_.lookup(name, use_flags);
    }
    int instance_update(const char *class_name, void *instance);
    void access_get_param(LWItemParam code, LWTime time, double *out);
    void access_set_param(LWItemParam code, const double *value);

private:
    /// The rate frames are stepped at: the scene's, or kDefaultFrameRate when not positive.
    double step_rate() const;
    /// Calls into the module on behalf of an instance: new channels are attributed to it.
    class Serving;
    bool check_live(const MotionModifier &m, const char *what);
    void start_final_motion(Item &item, double time);
    void run_evaluate(MotionModifier &m, double time);
    void report_leaked_channels(const void *owner, const std::string &when);

    static Host *current_;
    Host *previous_ = nullptr;

    Diagnostics diagnostics_;
    GlobalRegistry globals_;
    ChannelService channels_;
    Scene scene_;
    MessageService messages_;
    LWSceneInfo scene_info_{};
    /// The record handed out as "LW Scene Info 11": process-wide, because a module keeps
    /// the pointer for its whole life; it shows the current host's settings.
    static LWSceneInfo shared_scene_info_;
    void publish_scene_info();
    std::optional<std::string> content_dir_;
    std::unique_ptr<ModuleFile> module_;
    std::vector<std::unique_ptr<MotionModifier>> modifiers_;
    std::vector<InstanceUpdateCall> updates_;

    // The evaluation in progress: the access record's getParam and setParam act on it.
    Item *eval_item_ = nullptr;
    void *serving_ = nullptr; ///< the instance the module is being called for
    LWItemMotionAccess access_{};
    double last_time_ = 0.0;
};

} // namespace tavencam::host

#endif
