/// A small in-process scene for the motion engine's unit tests.
///
/// It stands in for the host's item service and scene info through the module-wide cache
/// of globals, and for the motion access record of one evaluation, so that the engine's
/// functions can be driven directly with keyed paths written as functions of time. It
/// counts and records every world-position read, which is how the tests see the replay.
/// Without the variant-parameter services the channels are not created and every sample
/// holds the instance's own field values.
#ifndef TAVENCAM_TESTS_ENGINE_SCENE_FIXTURE_H
#define TAVENCAM_TESTS_ENGINE_SCENE_FIXTURE_H

#include <cmath>
#include <functional>
#include <vector>

#include "engine/pipeline.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/instance.h"

namespace tavencam::test {

using Path = std::function<void(double t, double out[3])>;

inline Path constant_path(double x, double y, double z) {
    return [x, y, z](double, double out[3]) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    };
}

/// World axes of an item with rotation (H, P, B), in the stand-in host's convention:
/// right (cos H, 0, -sin H), up (sin H sin P, cos P, cos H sin P), forward
/// (sin H cos P, -sin P, cos H cos P) at bank 0, the bank turning right and up about
/// the forward axis.
inline void axes_of_rotation(const double r[3], double right[3], double up[3], double fwd[3]) {
    const double ch = std::cos(r[0]), sh = std::sin(r[0]);
    const double cp = std::cos(r[1]), sp = std::sin(r[1]);
    const double cb = std::cos(r[2]), sb = std::sin(r[2]);
    const double r0[3] = {ch, 0.0, -sh};
    const double u0[3] = {sh * sp, cp, ch * sp};
    for (int i = 0; i < 3; ++i) {
        right[i] = cb * r0[i] + sb * u0[i];
        up[i] = -sb * r0[i] + cb * u0[i];
    }
    fwd[0] = sh * cp;
    fwd[1] = -sp;
    fwd[2] = ch * cp;
}

struct FakeItem {
    Path position = constant_path(0, 0, 0); ///< keyed, parent space
    Path rotation = constant_path(0, 0, 0); ///< keyed H, P, B
    FakeItem *parent = nullptr;
};

class FakeScene {
public:
    explicit FakeScene(double fps = 30.0) {
        current_ = this;
        saved_ = host_globals;
        host_globals = HostGlobals{};
        scene_info_ = LWSceneInfo{};
        scene_info_.framesPerSecond = fps;
        item_info_ = LWItemInfo{};
        item_info_.param = &FakeScene::param;
        item_info_.parent = &FakeScene::parent_of;
        host_globals.item_info = &item_info_;
        host_globals.scene_info = &scene_info_;
    }
    ~FakeScene() {
        host_globals = saved_;
        current_ = nullptr;
    }
    FakeScene(const FakeScene &) = delete;
    FakeScene &operator=(const FakeScene &) = delete;

    /// Removes the item service, as a host without "LW Item Info 8" would.
    void drop_item_service() { host_globals.item_info = nullptr; }

    static LWItemID id(FakeItem &item) { return reinterpret_cast<LWItemID>(&item); }

    double frame_time() const { return 1.0 / scene_info_.framesPerSecond; }
    double time_of(int frame) const { return frame / scene_info_.framesPerSecond; }

    /// Evaluates the instance at t as the host would, and returns the written motion.
    void evaluate(MotionInstance &inst, double t, double out_pos[3], double out_rot[3]) {
        FakeItem *item = reinterpret_cast<FakeItem *>(inst.item_id);
        access_item_ = item;
        written_pos_ = out_pos;
        written_rot_ = out_rot;
        LWItemMotionAccess access{};
        access.item = inst.item_id;
        access.time = t;
        access.frame = static_cast<LWFrame>(std::floor(t * scene_info_.framesPerSecond + 0.5));
        access.getParam = &FakeScene::get_param;
        access.setParam = &FakeScene::set_param;
        evaluate_motion(&inst, &access);
        written_pos_ = written_rot_ = nullptr;
    }
    void evaluate_frame(MotionInstance &inst, int frame, double out_pos[3], double out_rot[3]) {
        evaluate(inst, time_of(frame), out_pos, out_rot);
    }

    /// Times at which the world position of an item was read since the last clear.
    std::vector<double> world_reads;
    void clear_reads() { world_reads.clear(); }

private:
    static void world_position(FakeItem *item, double t, double out[3]) {
        item->position(t, out);
        if (item->parent == nullptr) return;
        double local[3] = {out[0], out[1], out[2]};
        double pw[3], pr[3], pu[3], pf[3], prot[3];
        world_position(item->parent, t, pw);
        item->parent->rotation(t, prot);
        axes_of_rotation(prot, pr, pu, pf);
        for (int i = 0; i < 3; ++i)
            out[i] = pw[i] + local[0] * pr[i] + local[1] * pu[i] + local[2] * pf[i];
    }
    static void param(LWItemID id, LWItemParam which, LWTime t, LWDVector out) {
        FakeItem *item = reinterpret_cast<FakeItem *>(id);
        double rot[3], right[3], up[3], fwd[3];
        switch (which) {
        case LWIP_POSITION:
            item->position(t, out);
            return;
        case LWIP_ROTATION:
            item->rotation(t, out);
            return;
        case LWIP_W_POSITION:
            current_->world_reads.push_back(t);
            world_position(item, t, out);
            return;
        case LWIP_RIGHT:
        case LWIP_UP:
        case LWIP_FORWARD: {
            // Only unparented items carry axes here; enough for a parent frame.
            item->rotation(t, rot);
            axes_of_rotation(rot, right, up, fwd);
            const double *axis = which == LWIP_RIGHT ? right : which == LWIP_UP ? up : fwd;
            for (int i = 0; i < 3; ++i) out[i] = axis[i];
            return;
        }
        default:
            out[0] = out[1] = out[2] = 0.0;
        }
    }
    static LWItemID parent_of(LWItemID id) {
        FakeItem *item = reinterpret_cast<FakeItem *>(id);
        return item->parent == nullptr ? nullptr : FakeScene::id(*item->parent);
    }
    static void get_param(LWItemParam which, LWTime t, LWDVector out) {
        FakeItem *item = current_->access_item_;
        if (which == LWIP_POSITION)
            item->position(t, out);
        else
            item->rotation(t, out);
    }
    static void set_param(LWItemParam which, const LWDVector value) {
        double *to = which == LWIP_POSITION ? current_->written_pos_ : current_->written_rot_;
        if (to == nullptr) return;
        for (int i = 0; i < 3; ++i) to[i] = value[i];
    }

    static inline FakeScene *current_ = nullptr;
    HostGlobals saved_{};
    LWSceneInfo scene_info_{};
    LWItemInfo item_info_{};
    FakeItem *access_item_ = nullptr;
    double *written_pos_ = nullptr;
    double *written_rot_ = nullptr;
};

/// An instance with the default settings on the given item.
inline void make_instance(MotionInstance &inst, FakeItem &item) {
    set_instance_defaults(inst);
    inst.item_id = FakeScene::id(item);
}

/// The settings of the instance as the engine samples them without channels.
inline ParamSample sample_of(MotionInstance &inst, double t = 0.0) {
    ParamSample s{};
    sample_param_channels(inst, t, s);
    return s;
}

} // namespace tavencam::test

#endif
