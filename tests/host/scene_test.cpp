// The scene and the item service: enumeration, keys, parent-space and world values, and
// the world axes convention (forward +Z at heading 0, positive pitch tilts it down, bank
// turns about forward).
#include "host/host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDeg = 0.017453292519943295; // radians per degree

using tavencam::host::Host;
using tavencam::host::Item;
using tavencam::host::KeyTrack;

constexpr double kTol = 1e-12;

LWItemInfo *item_info() {
    return static_cast<LWItemInfo *>(Host::global_func()(LWITEMINFO_GLOBAL, GFUSE_TRANSIENT));
}

void expect_vec(const double *v, double x, double y, double z) {
    EXPECT_NEAR(v[0], x, kTol);
    EXPECT_NEAR(v[1], y, kTol);
    EXPECT_NEAR(v[2], z, kTol);
}

TEST(Keys, LinearBetweenKeysAndHeldOutside) {
    KeyTrack track;
    EXPECT_EQ(track.value(1.0, 7.5), 7.5); // no keys: the fallback
    track.set_key(3.0, 6.0);
    track.set_key(1.0, 2.0); // inserted before
    const struct {
        double t, v;
    } cases[] = {{-10.0, 2.0}, {1.0, 2.0}, {1.5, 3.0}, {2.0, 4.0}, {3.0, 6.0}, {99.0, 6.0}};
    for (const auto &c : cases) EXPECT_DOUBLE_EQ(track.value(c.t), c.v) << "t=" << c.t;

    track.set_key(3.0, 10.0); // replaces the key at 3
    EXPECT_EQ(track.size(), 2u);
    EXPECT_DOUBLE_EQ(track.value(2.0), 6.0);
    EXPECT_TRUE(track.remove_key(1.0));
    EXPECT_FALSE(track.remove_key(1.0));
    EXPECT_DOUBLE_EQ(track.value(0.0), 10.0); // a single key holds everywhere
}

// A track remembers its last value and segment; neither may ever change an answer. Each
// read is compared with a track that has just been built from the same keys.
TEST(Keys, RememberedValueAndSegmentNeverChangeAResult) {
    KeyTrack track;
    for (int k = 0; k <= 40; ++k) track.set_key(k * 0.5, std::sin(k * 0.7));
    const auto fresh = [&track](double t) {
        KeyTrack copy;
        copy.assign(track.keys());
        return copy.value(t);
    };
    const double times[] = {0.01,  0.2,  0.2,  0.5, 0.51, 0.99, 1.0,  1.7, 7.3,  0.3,  -1.0,
                            19.99, 20.0, 25.0, 4.0, 4.0,  4.01, 3.99, 0.0, -0.0, 12.25};
    for (double t : times) EXPECT_EQ(track.value(t), fresh(t)) << "t=" << t;

    // Every change of the keys is seen at the time read last.
    EXPECT_EQ(track.value(4.25), fresh(4.25));
    track.set_key(4.25, 9.0);
    EXPECT_EQ(track.value(4.25), 9.0);
    track.set_key(4.5, -3.0);
    EXPECT_EQ(track.value(4.4), fresh(4.4));
    EXPECT_TRUE(track.remove_key(4.25));
    EXPECT_EQ(track.value(4.25), fresh(4.25));
    track.assign({{0.0, 1.0}, {1.0, 3.0}});
    EXPECT_EQ(track.value(0.5), 2.0);
    track.clear();
    EXPECT_EQ(track.value(0.5, -7.0), -7.0);
}

TEST(ItemService, EnumeratesByTypeInCreationOrder) {
    Host host;
    auto &scene = host.scene();
    Item &o1 = scene.add_item(LWI_OBJECT, "Box");
    Item &l1 = scene.add_item(LWI_LIGHT, "Key Light");
    Item &c1 = scene.add_item(LWI_CAMERA, "Camera");
    Item &o2 = scene.add_item(LWI_OBJECT, "Ball", &o1);
    LWItemInfo *info = item_info();
    ASSERT_NE(info, nullptr);

    EXPECT_EQ(info->first(LWI_OBJECT, nullptr), o1.id);
    EXPECT_EQ(info->next(o1.id), o2.id);
    EXPECT_EQ(info->next(o2.id), nullptr);
    EXPECT_EQ(info->first(LWI_LIGHT, nullptr), l1.id);
    EXPECT_EQ(info->next(l1.id), nullptr);
    EXPECT_EQ(info->first(LWI_CAMERA, nullptr), c1.id);
    EXPECT_EQ(info->first(LWI_BONE, nullptr), nullptr);

    EXPECT_STREQ(info->name(l1.id), "Key Light");
    EXPECT_EQ(info->type(c1.id), LWI_CAMERA);
    EXPECT_EQ(info->parent(o2.id), o1.id);
    EXPECT_EQ(info->parent(o1.id), nullptr);
    EXPECT_EQ(info->firstChild(o1.id), o2.id);
    EXPECT_EQ(info->nextChild(o1.id, o2.id), nullptr);

    // Every item has its own channel group, named after it.
    EXPECT_NE(info->chanGroup(o1.id), nullptr);
    EXPECT_NE(info->chanGroup(o1.id), info->chanGroup(o2.id));
    EXPECT_EQ(host.channels().group_from(info->chanGroup(c1.id))->name, "Camera");
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();

    // The evaluation order puts parents first even when a parent comes later.
    Item &rig = scene.add_item(LWI_OBJECT, "Rig");
    ASSERT_TRUE(scene.set_parent(c1, &rig));
    const auto &order = scene.evaluation_order();
    auto pos = [&](const Item &i) {
        return std::find(order.begin(), order.end(), &i) - order.begin();
    };
    EXPECT_LT(pos(rig), pos(c1));
    EXPECT_LT(pos(o1), pos(o2));
    EXPECT_FALSE(scene.set_parent(rig, &c1)); // a cycle
}

TEST(ItemService, UnknownItemsAreReportedAndAnswerNothing) {
    Host host;
    LWItemInfo *info = item_info();
    auto *bogus = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(0x7777));
    double v[3] = {1, 2, 3};
    info->param(bogus, LWIP_POSITION, 0.0, v);
    expect_vec(v, 0, 0, 0);
    EXPECT_EQ(info->name(bogus), nullptr);
    EXPECT_EQ(info->next(bogus), nullptr);
    EXPECT_EQ(host.diagnostics().count(tavencam::host::check::kBadHandle), 3u);
}

TEST(ItemService, RenumberingChangesTheIdEverywhere) {
    Host host;
    auto &scene = host.scene();
    Item &parent = scene.add_item(LWI_OBJECT, "Parent");
    Item &child = scene.add_item(LWI_OBJECT, "Child", &parent);
    const LWItemID old_id = parent.id;
    auto *new_id = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(0x10000999));
    ASSERT_TRUE(host.renumber_item(parent, new_id));
    EXPECT_EQ(scene.item_from(old_id), nullptr);
    EXPECT_EQ(scene.item_from(new_id), &parent);
    EXPECT_EQ(item_info()->parent(child.id), new_id);
    EXPECT_FALSE(scene.renumber(child, new_id)); // taken
    EXPECT_FALSE(scene.renumber(child, nullptr));
}

TEST(WorldAxes, FollowTheHeadingPitchBankConvention) {
    const struct {
        const char *what;
        double h, p, b;
        double right[3], up[3], forward[3];
    } cases[] = {
        {"rest", 0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"heading 90", 90, 0, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"pitch 90 looks down", 0, 90, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"bank 90", 0, 0, 90, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"heading 90 pitch 90", 90, 90, 0, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    Host host;
    Item &item = host.scene().add_item(LWI_CAMERA, "Camera");
    LWItemInfo *info = item_info();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        item.key_rotation(0.0, c.h * kDeg, c.p * kDeg, c.b * kDeg);
        double v[3];
        info->param(item.id, LWIP_RIGHT, 0.0, v);
        expect_vec(v, c.right[0], c.right[1], c.right[2]);
        info->param(item.id, LWIP_UP, 0.0, v);
        expect_vec(v, c.up[0], c.up[1], c.up[2]);
        info->param(item.id, LWIP_FORWARD, 0.0, v);
        expect_vec(v, c.forward[0], c.forward[1], c.forward[2]);
    }
    // A general rotation gives an orthonormal right-handed frame (right x up = forward).
    item.key_rotation(0.0, 0.7, -0.4, 1.1);
    double r[3], u[3], f[3];
    info->param(item.id, LWIP_RIGHT, 0.0, r);
    info->param(item.id, LWIP_UP, 0.0, u);
    info->param(item.id, LWIP_FORWARD, 0.0, f);
    expect_vec(f, r[1] * u[2] - r[2] * u[1], r[2] * u[0] - r[0] * u[2], r[0] * u[1] - r[1] * u[0]);
    EXPECT_NEAR(r[0] * u[0] + r[1] * u[1] + r[2] * u[2], 0.0, kTol);
}

TEST(ItemService, ParentSpaceAndWorldValuesThroughAParentChain) {
    Host host;
    auto &scene = host.scene();
    // A at (10, 0, 0) turned to heading 90 (its forward is world +X).
    Item &a = scene.add_item(LWI_OBJECT, "A");
    a.key_position(0.0, 10, 0, 0);
    a.key_position(2.0, 20, 0, 0);
    a.key_rotation(0.0, 90 * kDeg, 0, 0);
    // B two units ahead of A, pitched 90 (looking down).
    Item &b = scene.add_item(LWI_OBJECT, "B", &a);
    b.key_position(0.0, 0, 0, 2);
    b.key_rotation(0.0, 0, 90 * kDeg, 0);
    // C at (1, 2, 3) in B's frame.
    Item &c = scene.add_item(LWI_CAMERA, "C", &b);
    c.key_position(0.0, 1, 2, 3);

    LWItemInfo *info = item_info();
    double v[3];
    info->param(c.id, LWIP_POSITION, 0.0, v);
    expect_vec(v, 1, 2, 3);
    info->param(b.id, LWIP_ROTATION, 0.0, v);
    expect_vec(v, 0, 90 * kDeg, 0);

    // B: world = A + F_A * 2 = (12, 0, 0); axes R = (0,0,-1), U = (1,0,0), F = (0,-1,0).
    info->param(b.id, LWIP_W_POSITION, 0.0, v);
    expect_vec(v, 12, 0, 0);
    info->param(b.id, LWIP_RIGHT, 0.0, v);
    expect_vec(v, 0, 0, -1);
    info->param(b.id, LWIP_UP, 0.0, v);
    expect_vec(v, 1, 0, 0);
    info->param(b.id, LWIP_FORWARD, 0.0, v);
    expect_vec(v, 0, -1, 0);
    // C: (12,0,0) + 1*(0,0,-1) + 2*(1,0,0) + 3*(0,-1,0) = (14, -3, -1); C's axes are B's.
    info->param(c.id, LWIP_W_POSITION, 0.0, v);
    expect_vec(v, 14, -3, -1);
    info->param(c.id, LWIP_FORWARD, 0.0, v);
    expect_vec(v, 0, -1, 0);
    // At t = 1 A has moved halfway to (20, 0, 0): everything below follows.
    info->param(c.id, LWIP_W_POSITION, 1.0, v);
    expect_vec(v, 19, -3, -1);
    info->param(c.id, LWIP_W_POSITION, 50.0, v); // held after the last key
    expect_vec(v, 24, -3, -1);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

// Copies of keys read on another thread: each copy's parents are copies of its own, a copy
// of the copies shares nothing with them, and every copy reads as the scene does, however
// the scene's keys change afterwards.
TEST(KeyCopies, ReadAsTheSceneAndShareNothing) {
    Host host;
    auto &scene = host.scene();
    Item &rig = scene.add_item(LWI_OBJECT, "Rig");
    rig.key_position(0.0, 1, 2, 3);
    rig.key_position(2.0, 5, 2, -1);
    rig.key_rotation(0.0, 0.3, 0.1, 0);
    rig.key_rotation(2.0, -0.4, 0, 0.2);
    Item &arm = scene.add_item(LWI_OBJECT, "Arm", &rig);
    arm.key_position(0.0, 0, 1, 0);
    arm.key_rotation(1.0, 0, 0.5, 0);
    Item &cam = scene.add_item(LWI_CAMERA, "Cam", &arm);
    cam.key_position(0.0, 0.5, 0, 2);
    cam.key_position(1.5, -0.5, 0.2, 2);
    cam.key_rotation(0.0, 0.1, 0, 0);

    // The camera given twice and before its grandparent, the arm not at all.
    const tavencam::host::KeyCopies copies(std::vector<Item *>{&cam, &rig, &cam});
    const tavencam::host::KeyCopies again = copies;
    ASSERT_EQ(copies.size(), 3u);
    ASSERT_EQ(again.size(), 3u);
    for (const tavencam::host::KeyCopies *k : {&copies, &again}) {
        const Item &c = (*k)[0];
        ASSERT_NE(c.parent, nullptr);         // a copy of the arm
        ASSERT_NE(c.parent->parent, nullptr); // the rig's copy, given second
        EXPECT_EQ(c.parent->parent, &(*k)[1]);
        EXPECT_EQ((*k)[2].parent, c.parent); // the second camera shares its parents
        EXPECT_NE(&c, &cam);
    }
    EXPECT_NE(&again[0], &copies[0]);
    EXPECT_NE(again[0].parent, copies[0].parent);

    for (double t : {-1.0, 0.0, 0.25, 1.0, 1.75, 3.0})
        for (const Item *c : {&copies[0], &again[2]}) {
            const tavencam::host::Vec3 a = tavencam::host::Scene::world_position(cam, t);
            const tavencam::host::Vec3 b = tavencam::host::Scene::world_position(*c, t);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
            const tavencam::host::Vec3 r = c->keyed_rotation(t), q = cam.keyed_rotation(t);
            EXPECT_EQ(r.x, q.x);
            EXPECT_EQ(r.y, q.y);
            EXPECT_EQ(r.z, q.z);
        }
    // The copies keep the keys they were made with.
    rig.key_position(1.0, 100, 100, 100);
    EXPECT_EQ(tavencam::host::Scene::world_position(copies[1], 1.0).x, 3.0);
}

} // namespace
