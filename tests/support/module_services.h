/// The host's services wired straight into the module's global cache, for unit tests
/// that link the module's static library and call its functions directly.
///
/// `ModuleServices` owns a stand-in `host::Host` (current while it lives) and puts its
/// channel services, item service and scene info into `tavencam::host_globals` (any of
/// them can be withheld); its destructor empties the cache again. `KeyedAccess` builds the motion
/// access record an evaluation receives: its `getParam` reads the item's keyed motion
/// from the scene, its `setParam` keeps the final motion for the test to read.
#ifndef TAVENCAM_TESTS_SUPPORT_MODULE_SERVICES_H
#define TAVENCAM_TESTS_SUPPORT_MODULE_SERVICES_H

#include "host/host.h"
#include "plugin/instance.h"

namespace tavencam::test {

class ModuleServices {
public:
    /// Serves every service at 30 frames per second.
    ModuleServices();
    ~ModuleServices();
    ModuleServices(const ModuleServices &) = delete;
    ModuleServices &operator=(const ModuleServices &) = delete;

    void set_frames_per_second(double fps) { host.set_frame_rate(fps); }
    /// Takes a service out of the module's cache (as if the host had none).
    void withhold_item_info();
    void withhold_scene_info();
    void withhold_envelopes();
    void withhold_vparm();

    host::Host host;
    host::Diagnostics &diagnostics = host.diagnostics();
    host::ChannelService &channels = host.channels();
    host::Scene &scene = host.scene();
};

/// A motion instance created through the module's create callback and destroyed with it.
class TestInstance {
public:
    explicit TestInstance(LWItemID item);
    ~TestInstance();
    TestInstance(const TestInstance &) = delete;
    TestInstance &operator=(const TestInstance &) = delete;

    MotionInstance &operator*() const { return *inst_; }
    MotionInstance *operator->() const { return inst_; }
    MotionInstance *get() const { return inst_; }

private:
    MotionInstance *inst_;
};

/// The final motion written by one evaluation, beside the keyed motion it started from.
struct Written {
    double pos[3];
    double rot[3];
    double keyed_pos[3];
    double keyed_rot[3];
    int set_calls; ///< number of setParam calls the evaluation made
    double offset_pos(int i) const { return pos[i] - keyed_pos[i]; }
    double offset_rot(int i) const { return rot[i] - keyed_rot[i]; }
};

/// Evaluates `inst` for `item` at time t (seconds) through `evaluate_motion`.
Written evaluate_at(MotionInstance &inst, const host::Item &item, const host::Scene &scene,
                    double t);

} // namespace tavencam::test

#endif
