/// The host's scene: objects, lights and cameras with names, parents and keyed motion,
/// and the item service "LW Item Info 8" that answers for them.
///
/// Each item has six key tracks (position X, Y, Z in scene units; rotation H, P, B in
/// radians, parent space), its own channel group, the motion modifiers attached to it
/// and its final motion: what the modifiers wrote at the last evaluation, kept beside
/// the keyed motion. The item service's `param` answers with the keyed motion:
/// parent-space position and rotation, world position and the world axes through the
/// parent chain. Axes of a rotation (H, P, B): with bank 0, right
/// R0 = (cos H, 0, -sin H), up U0 = (sin H sin P, cos P, cos H sin P), forward
/// F0 = (sin H cos P, -sin P, cos H cos P), so forward is +Z at heading 0 and a positive
/// pitch tilts it down; bank turns about forward: R = cos B R0 + sin B U0,
/// U = -sin B R0 + cos B U0. A child's world axes and position are its local ones
/// expressed through its parent's world axes (no scaling).
///
/// Items are enumerated by type in creation order. Item ids are numbers the host can
/// change (`renumber`); the scene file writer walks `items()` and each item's keys.
#ifndef TAVENCAM_HOST_SCENE_H
#define TAVENCAM_HOST_SCENE_H

#include "host/channels.h"
#include "host/diagnostics.h"
#include "host/keys.h"
#include "sdk/lwrender.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavencam::host {

struct MotionModifier;

/// Three reals: a position (scene units), a rotation (H, P, B, radians) or an axis.
struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

/// What the motion modifiers wrote for an item at the last evaluation.
struct FinalMotion {
    bool evaluated = false; ///< false until the item's first evaluation
    double time = 0.0;      ///< seconds
    Vec3 position;          ///< parent space
    Vec3 rotation;          ///< H, P, B in radians, parent space
    Vec3 scaling{1.0, 1.0, 1.0};
};

/// A camera's lens as the files from other tools describe it. The host keeps it with the
/// item and carries it through every file unchanged; the module never reads or changes it.
struct Lens {
    /// What a camera without a lens of its own has: 40 degrees vertical, 16:9, planes at
    /// 0.01 and 1000 scene units.
    static constexpr double kDefaultVerticalFovDeg = 40.0;
    static constexpr double kDefaultAspectRatio = 16.0 / 9.0;
    static constexpr double kDefaultNear = 0.01;
    static constexpr double kDefaultFar = 1000.0;

    KeyTrack vertical_fov_deg; ///< vertical field of view (degrees); no keys: the default
    double aspect_ratio = kDefaultAspectRatio; ///< width over height
    double near_plane = kDefaultNear;          ///< scene units
    double far_plane = kDefaultFar;            ///< scene units

    /// The vertical field of view at `time` (seconds), in degrees.
    double vertical_fov_at(double time) const {
        return vertical_fov_deg.value(time, kDefaultVerticalFovDeg);
    }
};

struct Item {
    LWItemID id = nullptr;
    LWItemType type = LWI_OBJECT;
    std::string name;
    Item *parent = nullptr;
    KeyTrack position[3]; ///< X, Y, Z keys; a track without keys reads 0
    KeyTrack rotation[3]; ///< H, P, B keys in radians
    ChanGroup *group = nullptr;
    std::vector<MotionModifier *> modifiers; ///< live modifiers, in the order attached
    FinalMotion final_motion;
    Lens lens; ///< a camera's lens (other items keep the default, unused)

    /// Keys all three position tracks at `time` (seconds).
    void key_position(double time, double x, double y, double z);
    /// Keys all three rotation tracks at `time`; angles in radians.
    void key_rotation(double time, double h, double p, double b);
    Vec3 keyed_position(double time) const;
    Vec3 keyed_rotation(double time) const;
};

/// Copies of some items' keys and of their parents', for reading on another thread while
/// the scene goes on evaluating: a key track remembers the value it gave last, so one
/// thread at a time reads a track. Copy `i` is an item holding the keys of the `i`th item
/// given, its parent a copy of the item's parent (copied once, after the items), so
/// Item::keyed_position and Scene::world_position read it as they read the item. The
/// copies hold the keys alone (no name, lens, modifiers or final motion). Copying the
/// copies copies them again: two copies are never one.
class KeyCopies {
public:
    KeyCopies() = default;
    explicit KeyCopies(const std::vector<const Item *> &items);
    explicit KeyCopies(const std::vector<Item *> &items);
    KeyCopies(const KeyCopies &other);
    KeyCopies &operator=(const KeyCopies &other);
    KeyCopies(KeyCopies &&) noexcept = default;
    KeyCopies &operator=(KeyCopies &&) noexcept = default;
    ~KeyCopies();

    /// The copy of the `i`th item given.
    const Item &operator[](std::size_t i) const { return *copies_[i]; }
    /// Items given.
    std::size_t size() const { return count_; }

private:
    void copy(const std::vector<const Item *> &items);
    std::vector<std::unique_ptr<Item>> copies_; ///< the items given, then their parents
    std::size_t count_ = 0;                     ///< items given
};

/// The three world axes of an item.
struct Axes {
    Vec3 right, up, forward;
};

/// Axes of a heading, pitch and bank (radians) in the convention above.
Axes axes_of_rotation(const Vec3 &hpb);

class Scene {
public:
    Scene(ChannelService &channels, Diagnostics &diagnostics);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    /// The item service record handed out as "LW Item Info 8".
    LWItemInfo *item_info() { return &item_info_; }

    /// Adds an item of a type (LWI_OBJECT, LWI_LIGHT, LWI_CAMERA) with its own channel
    /// group named after it; the parent, when given, must be an item of this scene.
    Item &add_item(LWItemType type, const std::string &name, Item *parent = nullptr);
    /// Sets the parent (null for none). Refuses (false) a parent outside the scene or one
    /// that would make a cycle.
    bool set_parent(Item &item, Item *parent);
    /// Gives the item a new id. Refuses (false) a null id or one already in use.
    bool renumber(Item &item, LWItemID new_id);

    /// Items in creation order.
    const std::vector<std::unique_ptr<Item>> &items() const { return items_; }
    /// Items with every parent before its children (creation order otherwise).
    const std::vector<Item *> &evaluation_order() const { return order_; }
    /// The item with this id, or null. Allocation-free.
    Item *item_from(LWItemID id) const;
    /// The first item with this name, or null.
    Item *find(const std::string &name) const;

    /// Keyed value of a parameter code at `time` into `out` (three reals); zeros and a
    /// diagnostic for codes the host does not serve. Allocation-free.
    void param(const Item &item, LWItemParam code, double time, double out[3]) const;
    /// The keyed world position and axes of `item` through its parents. They read the
    /// item and its parents alone, so they serve items copied out of a scene too.
    static Vec3 world_position(const Item &item, double time);
    static Axes world_axes(const Item &item, double time);

    // Item service entries (the record's functions forward here).
    LWItemID first(LWItemType type, LWItemID owner) const;
    LWItemID next(LWItemID item) const;
    LWItemID first_child(LWItemID parent) const;
    LWItemID next_child(LWItemID parent, LWItemID previous) const;
    LWItemID parent_of(LWItemID item) const;
    LWItemType type_of(LWItemID item) const;
    const char *name_of(LWItemID item) const;
    void param_of(LWItemID item, LWItemParam code, LWTime time, LWDVector out) const;
    LWChanGroupID chan_group_of(LWItemID item) const;

private:
    /// The item behind an id the module passed; reports a diagnostic for an unknown one.
    Item *known(LWItemID id, const char *what) const;
    void rebuild_order();
    std::size_t index_of(const Item &item) const;

    ChannelService &channels_;
    Diagnostics &diagnostics_;
    static LWItemInfo item_info_; ///< process-wide, like every service record
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<Item *> order_;
    std::unordered_map<std::uintptr_t, Item *> by_id_;
    std::uintptr_t next_serial_ = 1;
};

} // namespace tavencam::host

#endif
