// Scene items, their keyed motion in parent and world space, and the item service.
#include "host/scene.h"

#include "host/host.h"

#include <cmath>

namespace tavencam::host {

namespace {

// Holds the scene's items, works out their keyed motion and answers the item service. The
// service's plain functions carry no scene pointer, so each that needs the scene fetches it from
// the current host, which must exist, and forwards to a Scene method. That method turns the id
// into an item through known() and reads the item list or the key tracks. World values are
// computed afresh up the parent chain on each request. items_ owns the items, while by_id_ and
// order_ only point at them and are kept in step by add_item, set_parent and renumber.
Scene &scene() {
    return Host::current()->scene();
}

LWItemID ii_first(LWItemType type, LWItemID owner) {
    return scene().first(type, owner);
}
LWItemID ii_next(LWItemID item) {
    return scene().next(item);
}
LWItemID ii_first_child(LWItemID parent) {
    return scene().first_child(parent);
}
LWItemID ii_next_child(LWItemID parent, LWItemID previous) {
    return scene().next_child(parent, previous);
}
LWItemID ii_parent(LWItemID item) {
    return scene().parent_of(item);
}
// Serves both the target and the goal entry: the scene keeps neither relation.
LWItemID ii_none(LWItemID) {
    return nullptr;
}
LWItemType ii_type(LWItemID item) {
    return scene().type_of(item);
}
const char *ii_name(LWItemID item) {
    return scene().name_of(item);
}
void ii_param(LWItemID item, LWItemParam code, LWTime time, LWDVector out) {
    scene().param_of(item, code, time, out);
}
// Returns 0 and leaves both vectors unwritten, whatever the item or parameter.
unsigned int ii_limits(LWItemID, LWItemParam, LWDVector, LWDVector) {
    return 0;
}
LWChanGroupID ii_chan_group(LWItemID item) {
    return scene().chan_group_of(item);
}

// Adds up v's components along the frame's axes, which turns a vector from the frame's space to
// the space the axes are given in. With right (0, 0, -1), up (0, 1, 0) and forward (1, 0, 0), the
// vector (0, 0, 5) becomes (5, 0, 0).
Vec3 combine(const Axes &frame, const Vec3 &v) {
    return Vec3{frame.right.x * v.x + frame.up.x * v.y + frame.forward.x * v.z,
                frame.right.y * v.x + frame.up.y * v.y + frame.forward.y * v.z,
                frame.right.z * v.x + frame.up.z * v.y + frame.forward.z * v.z};
}

void put(const Vec3 &v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

void Item::key_position(double time, double x, double y, double z) {
    position[0].set_key(time, x);
    position[1].set_key(time, y);
    position[2].set_key(time, z);
}

void Item::key_rotation(double time, double h, double p, double b) {
    rotation[0].set_key(time, h);
    rotation[1].set_key(time, p);
    rotation[2].set_key(time, b);
}

Vec3 Item::keyed_position(double time) const {
    return Vec3{position[0].value(time), position[1].value(time), position[2].value(time)};
}

Vec3 Item::keyed_rotation(double time) const {
    return Vec3{rotation[0].value(time), rotation[1].value(time), rotation[2].value(time)};
}

Axes axes_of_rotation(const Vec3 &hpb) {
    const double ch = std::cos(hpb.x), sh = std::sin(hpb.x);
    const double cp = std::cos(hpb.y), sp = std::sin(hpb.y);
    const double cb = std::cos(hpb.z), sb = std::sin(hpb.z);
    // Right and up before the bank. They are unit length and perpendicular, and the mixing below
    // keeps them so; combine() therefore turns vectors without scaling them. A heading of 90
    // degrees alone gives right (0, 0, -1) and forward (1, 0, 0).
    const Vec3 r0{ch, 0.0, -sh};
    const Vec3 u0{sh * sp, cp, ch * sp};
    Axes a;
    a.right = Vec3{cb * r0.x + sb * u0.x, cb * r0.y + sb * u0.y, cb * r0.z + sb * u0.z};
    a.up = Vec3{-sb * r0.x + cb * u0.x, -sb * r0.y + cb * u0.y, -sb * r0.z + cb * u0.z};
    a.forward = Vec3{sh * cp, -sp, ch * cp};
    return a;
}

KeyCopies::KeyCopies(const std::vector<const Item *> &items) {
    copy(items);
}

KeyCopies::KeyCopies(const std::vector<Item *> &items) {
    copy(std::vector<const Item *>(items.begin(), items.end()));
}

// The members start out empty through their initializers, so the assignment can do all the work.
KeyCopies::KeyCopies(const KeyCopies &other) {
    *this = other;
}

KeyCopies &KeyCopies::operator=(const KeyCopies &other) {
    // copy() clears copies_ first, which on self-assignment would destroy the items about to be
    // read.
    if (this == &other) return *this;
    std::vector<const Item *> items;
    // Passes only the items originally given; copy() finds their parents again through the copies'
    // own parent pointers.
    for (std::size_t i = 0; i < other.count_; ++i) items.push_back(other.copies_[i].get());
    copy(items);
    return *this;
}

KeyCopies::~KeyCopies() = default;

// The pointers must not be null, and must not point into this object's own copies_, which is
// cleared before they are read.
void KeyCopies::copy(const std::vector<const Item *> &items) {
    copies_.clear();
    count_ = items.size();
    std::vector<const Item *> originals;
    std::unordered_map<const Item *, Item *> copy_of;
    const auto add = [&](const Item &item) {
        auto c = std::make_unique<Item>();
        for (int i = 0; i < 3; ++i) {
            c->position[i] = item.position[i];
            c->rotation[i] = item.rotation[i];
        }
        // emplace keeps the first entry, so when an item is given twice its children attach to the
        // first copy. For {A, A, B} with A the parent of B, copy 2 has copy 0 as its parent.
        copy_of.emplace(&item, c.get());
        originals.push_back(&item);
        copies_.push_back(std::move(c));
    };
    // Every item given gets a copy of its own, in order, even one given twice; the
    // parents' copies follow, one for each parent not given.
    for (const Item *item : items) {
        add(*item);
    }
    // add() appends to copies_ while this loop runs, so it goes by index and reads the size
    // afresh. Added parents get their turn as well, up to the root: given only C, with parent B
    // and grandparent A, it adds B at i = 0 and A at i = 1. originals[i] stays the source of
    // copies_[i] throughout.
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        const Item *parent = originals[i]->parent;
        if (parent == nullptr) continue;
        if (copy_of.find(parent) == copy_of.end()) add(*parent);
        // The copies live on the heap, so this pointer survives growth of copies_ and a move of
        // the whole object.
        copies_[i]->parent = copy_of.at(parent);
    }
}

LWItemInfo Scene::item_info_{};

Scene::Scene(ChannelService &channels, Diagnostics &diagnostics)
    : channels_(channels), diagnostics_(diagnostics) {
    // Every scene fills the shared record with the same functions, so constructing another one
    // changes nothing in it.
    item_info_.first = ii_first;
    item_info_.next = ii_next;
    item_info_.firstChild = ii_first_child;
    item_info_.nextChild = ii_next_child;
    item_info_.parent = ii_parent;
    item_info_.target = ii_none;
    item_info_.goal = ii_none;
    item_info_.type = ii_type;
    item_info_.name = ii_name;
    item_info_.param = ii_param;
    item_info_.limits = ii_limits;
    item_info_.chanGroup = ii_chan_group;
}

Scene::~Scene() = default;

Item &Scene::add_item(LWItemType type, const std::string &name, Item *parent) {
    auto item = std::make_unique<Item>();
    // The type plus one sits from bit 28 up and the serial below it: type value 1 with serial 5
    // gives 0x20000005. The serial starts at 1 and is shared by all types, so ids differ even
    // between types, as long as it stays below 2^28.
    const auto id = (static_cast<std::uintptr_t>(type + 1) << 28) | next_serial_++;
    item->id = reinterpret_cast<LWItemID>(id);
    item->type = type;
    item->name = name;
    item->group = channels_.make_group(nullptr, name, item.get());
    // Taken before the move below empties `item`; the object itself stays where it is, so the
    // pointers in by_id_ and the channel group's owner argument remain good.
    Item &ref = *item;
    by_id_[id] = item.get();
    items_.push_back(std::move(item));
    if (parent != nullptr) set_parent(ref, parent);
    // set_parent rebuilds only when it succeeds, so an item without a parent, or whose parent was
    // refused, still needs this to enter order_.
    rebuild_order();
    return ref;
}

bool Scene::set_parent(Item &item, Item *parent) {
    if (parent != nullptr) {
        // Compares the item found, not just the id: each scene numbers its items from 1, so an
        // item of another scene can carry an id that exists here.
        if (item_from(parent->id) != parent) return false;
        // Climbs from the new parent to its root. Meeting `item` there means it would become its
        // own ancestor, and world_position and world_axes, which recurse up the parents, would
        // never end.
        for (const Item *p = parent; p != nullptr; p = p->parent)
            if (p == &item) return false;
    }
    item.parent = parent;
    rebuild_order();
    return true;
}

bool Scene::renumber(Item &item, LWItemID new_id) {
    const auto key = reinterpret_cast<std::uintptr_t>(new_id);
    // The item's present id counts as in use, so renumbering an item to the id it has returns
    // false too.
    if (key == 0 || by_id_.count(key) != 0) return false;
    // The old entry has to go while item.id still holds its key.
    by_id_.erase(reinterpret_cast<std::uintptr_t>(item.id));
    item.id = new_id;
    by_id_[key] = &item;
    return true;
}

void Scene::rebuild_order() {
    // Depth first from each root, roots in creation order: every parent precedes its
    // children, and siblings keep creation order.
    order_.clear();
    // Pushing in reverse makes the earliest created item come off the stack first. With roots A
    // and D, and B and C under A, the stack goes D, A, then D, C, B, and the order is A, B, C, D.
    // Each item popped scans the whole list, so the work grows with the square of the item count.
    std::vector<Item *> stack;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->parent == nullptr) stack.push_back(it->get());
    while (!stack.empty()) {
        Item *item = stack.back();
        stack.pop_back();
        order_.push_back(item);
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if ((*it)->parent == item) stack.push_back(it->get());
    }
}

Item *Scene::item_from(LWItemID id) const {
    auto found = by_id_.find(reinterpret_cast<std::uintptr_t>(id));
    return found != by_id_.end() ? found->second : nullptr;
}

Item *Scene::find(const std::string &name) const {
    for (const auto &item : items_)
        if (item->name == name) return item.get();
    return nullptr;
}

Item *Scene::known(LWItemID id, const char *what) const {
    Item *item = item_from(id);
    // A null id is passed over quietly, since the service itself returns null for "no item"; only
    // an id that matches nothing is reported.
    if (item == nullptr && id != nullptr)
        diagnostics_.report(check::kBadHandle,
                            std::string(what) + " was given an item the scene does not have");
    return item;
}

std::size_t Scene::index_of(const Item &item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &item) return i;
    // One past the last index, so that callers searching from the result plus one find nothing.
    return items_.size();
}

// The child's offset is turned by the parent's world axes and added to the parent's world
// position. A parent at (10, 0, 0) with heading 90 degrees puts a child at local (0, 0, 5) at (15,
// 0, 0). Each level asks for world axes, which climb to the root again, so deep chains cost more
// than their length suggests.
Vec3 Scene::world_position(const Item &item, double time) {
    const Vec3 local = item.keyed_position(time);
    if (item.parent == nullptr) return local;
    const Vec3 base = world_position(*item.parent, time);
    const Vec3 offset = combine(world_axes(*item.parent, time), local);
    return Vec3{base.x + offset.x, base.y + offset.y, base.z + offset.z};
}

Axes Scene::world_axes(const Item &item, double time) {
    const Axes local = axes_of_rotation(item.keyed_rotation(time));
    if (item.parent == nullptr) return local;
    const Axes frame = world_axes(*item.parent, time);
    return Axes{combine(frame, local.right), combine(frame, local.up),
                combine(frame, local.forward)};
}

void Scene::param(const Item &item, LWItemParam code, double time, double out[3]) const {
    switch (code) {
    case LWIP_POSITION:
        put(item.keyed_position(time), out);
        return;
    case LWIP_ROTATION:
        put(item.keyed_rotation(time), out);
        return;
    case LWIP_W_POSITION:
        put(world_position(item, time), out);
        return;
    // The plain and the W_ axis codes get the same answer, the axes in world space.
    case LWIP_RIGHT:
    case LWIP_W_RIGHT:
        put(world_axes(item, time).right, out);
        return;
    case LWIP_UP:
    case LWIP_W_UP:
        put(world_axes(item, time).up, out);
        return;
    case LWIP_FORWARD:
    case LWIP_W_FORWARD:
        put(world_axes(item, time).forward, out);
        return;
    // Scaling and pivot have no key tracks, so these are constants at every time.
    case LWIP_SCALING:
        put(Vec3{1.0, 1.0, 1.0}, out);
        return;
    case LWIP_PIVOT:
        put(Vec3{}, out);
        return;
    default:
        // Written before the report, so the caller gets defined numbers for an unknown code as
        // well.
        put(Vec3{}, out);
        diagnostics_.report(check::kBadHandle, "param was asked for parameter code " +
                                                   std::to_string(code) +
                                                   ", which the host does not serve");
    }
}

// --- item service -------------------------------------------------------------------------

LWItemID Scene::first(LWItemType type, LWItemID) const {
    for (const auto &item : items_)
        if (item->type == type) return item->id;
    return nullptr;
}

LWItemID Scene::next(LWItemID id) const {
    const Item *item = known(id, "next");
    if (item == nullptr) return nullptr;
    // Goes on from the item's own place and skips other types: after an object, a light and an
    // object, next of the first object is the third item. Null after the last one ends the
    // caller's loop.
    for (std::size_t i = index_of(*item) + 1; i < items_.size(); ++i)
        if (items_[i]->type == item->type) return items_[i]->id;
    return nullptr;
}

LWItemID Scene::first_child(LWItemID parent) const {
    const Item *p = known(parent, "firstChild");
    if (p == nullptr) return nullptr;
    for (const auto &item : items_)
        if (item->parent == p) return item->id;
    return nullptr;
}

LWItemID Scene::next_child(LWItemID parent, LWItemID previous) const {
    const Item *p = known(parent, "nextChild");
    const Item *prev = known(previous, "nextChild");
    // A null `previous` gives null, not the first child, so a walk has to start with first_child.
    if (p == nullptr || prev == nullptr) return nullptr;
    for (std::size_t i = index_of(*prev) + 1; i < items_.size(); ++i)
        if (items_[i]->parent == p) return items_[i]->id;
    return nullptr;
}

LWItemID Scene::parent_of(LWItemID id) const {
    const Item *item = known(id, "parent");
    return item != nullptr && item->parent != nullptr ? item->parent->id : nullptr;
}

LWItemType Scene::type_of(LWItemID id) const {
    const Item *item = known(id, "type");
    // An id without an item gets the same answer as a real object, so the type alone does not show
    // that the item exists.
    return item != nullptr ? item->type : LWI_OBJECT;
}

const char *Scene::name_of(LWItemID id) const {
    const Item *item = known(id, "name");
    // Points into the item's own string, so it holds only until the name changes or the item is
    // destroyed.
    return item != nullptr ? item->name.c_str() : nullptr;
}

void Scene::param_of(LWItemID id, LWItemParam code, LWTime time, LWDVector out) const {
    if (out == nullptr) return;
    const Item *item = known(id, "param");
    if (item == nullptr) {
        // Gives a null or unknown item zeros, so the caller does not read an unset vector.
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    param(*item, code, time, out);
}

LWChanGroupID Scene::chan_group_of(LWItemID id) const {
    const Item *item = known(id, "chanGroup");
    return item != nullptr ? reinterpret_cast<LWChanGroupID>(item->group) : nullptr;
}

} // namespace tavencam::host
