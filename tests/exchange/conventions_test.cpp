// Pose conversions between the host's frame and the right-handed exchange frame, checked
// by direction: a converted camera must look where the host's item service says the item
// looks (LWIP_FORWARD) with its up where the service says (LWIP_UP), mirrored into the
// other frame. The exchange camera's directions are worked out here from its quaternion
// or its Euler angles by rotating vectors, not from the conversion's own matrices.
#include "exchange/conventions.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tavencam::host;
using namespace tavencam::exchange;

constexpr double kTol = 1e-12;

struct V3 {
    double x, y, z;
};

V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// q·v·q* for a unit quaternion (x, y, z, w).
V3 rotate_by_quaternion(const double q[4], V3 v) {
    const V3 u{q[0], q[1], q[2]};
    const V3 t = cross(u, v);
    const V3 t2{2 * t.x, 2 * t.y, 2 * t.z};
    const V3 c = cross(u, t2);
    return {v.x + q[3] * t2.x + c.x, v.y + q[3] * t2.y + c.y, v.z + q[3] * t2.z + c.z};
}

// Counter-clockwise rotation of v by `angle` about a unit axis (Rodrigues), right-handed.
V3 rotate_about(V3 axis, double angle, V3 v) {
    const double c = std::cos(angle), s = std::sin(angle);
    const V3 k = cross(axis, v);
    const double d = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return {v.x * c + k.x * s + axis.x * d * (1 - c), v.y * c + k.y * s + axis.y * d * (1 - c),
            v.z * c + k.z * s + axis.z * d * (1 - c)};
}

// A .chan camera's vector: turned about Z first, then X, then Y (fixed axes).
V3 rotate_by_chan(const double deg[3], V3 v) {
    v = rotate_about({0, 0, 1}, deg[2] * kDeg, v);
    v = rotate_about({1, 0, 0}, deg[0] * kDeg, v);
    return rotate_about({0, 1, 0}, deg[1] * kDeg, v);
}

V3 mirrored(const double host[3]) {
    return {host[0], host[1], -host[2]};
}

void expect_v3(V3 got, V3 want, const char *what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

LWItemInfo *item_info() {
    return static_cast<LWItemInfo *>(Host::global_func()(LWITEMINFO_GLOBAL, GFUSE_TRANSIENT));
}

// World position, forward and up of an item as the item service answers them.
struct ServiceView {
    double position[3], forward[3], up[3];
};

ServiceView service_view(const Item &item) {
    ServiceView view{};
    LWItemInfo *info = item_info();
    info->param(item.id, LWIP_W_POSITION, 0.0, view.position);
    info->param(item.id, LWIP_FORWARD, 0.0, view.forward);
    info->param(item.id, LWIP_UP, 0.0, view.up);
    return view;
}

// Both exchange forms of a world pose look and stand where the service's item does.
void expect_same_view(const Pose &world, const ServiceView &want) {
    double pos[3], quat[4];
    to_right_handed(world, pos, quat);
    expect_v3({pos[0], pos[1], pos[2]}, mirrored(want.position), "glTF position");
    expect_v3(rotate_by_quaternion(quat, {0, 0, -1}), mirrored(want.forward), "glTF camera -Z");
    expect_v3(rotate_by_quaternion(quat, {0, 1, 0}), mirrored(want.up), "glTF camera +Y");

    double chan_pos[3], deg[3];
    to_chan(world, chan_pos, deg);
    expect_v3({chan_pos[0], chan_pos[1], chan_pos[2]}, mirrored(want.position), ".chan position");
    expect_v3(rotate_by_chan(deg, {0, 0, -1}), mirrored(want.forward), ".chan camera -Z");
    expect_v3(rotate_by_chan(deg, {0, 1, 0}), mirrored(want.up), ".chan camera +Y");
}

struct Angles {
    double h, p, b; // degrees
};

const Angles kRotations[] = {
    {0, 0, 0},      {35, 0, 0},      {-120, 0, 0}, {0, 25, 0},     {0, -70, 0},
    {0, 0, 40},     {0, 0, -150},    {30, 20, 10}, {-75, -35, 60}, {160, 80, -25},
    {200, 10, 370}, {45, 89.999, 5}, {10, 90, 0},  {-60, -90, 30}, {0, 135, 0},
};

TEST(Conventions, ExportedCameraLooksWhereTheHostItemLooks) {
    Host host;
    Item &camera = host.scene().add_item(LWI_CAMERA, "Camera");
    for (const Angles &a : kRotations) {
        SCOPED_TRACE(testing::Message() << "H " << a.h << " P " << a.p << " B " << a.b);
        const Pose pose{{1.5, -2.0, 7.25}, {a.h * kDeg, a.p * kDeg, a.b * kDeg}};
        camera.key_position(0.0, pose.position[0], pose.position[1], pose.position[2]);
        camera.key_rotation(0.0, pose.hpb[0], pose.hpb[1], pose.hpb[2]);
        expect_same_view(pose, service_view(camera));
    }
}

TEST(Conventions, ThroughARotatedParentTheWorldPoseLooksWhereTheChildLooks) {
    Host host;
    Item &rig = host.scene().add_item(LWI_OBJECT, "Rig");
    Item &camera = host.scene().add_item(LWI_CAMERA, "Camera", &rig);
    const Pose parent_local{{4, 1, -3}, {50 * kDeg, -20 * kDeg, 15 * kDeg}};
    rig.key_position(0.0, 4, 1, -3);
    rig.key_rotation(0.0, parent_local.hpb[0], parent_local.hpb[1], parent_local.hpb[2]);
    for (const Angles &a : kRotations) {
        SCOPED_TRACE(testing::Message() << "H " << a.h << " P " << a.p << " B " << a.b);
        const Pose local{{0.5, 2, -1}, {a.h * kDeg, a.p * kDeg, a.b * kDeg}};
        camera.key_position(0.0, local.position[0], local.position[1], local.position[2]);
        camera.key_rotation(0.0, local.hpb[0], local.hpb[1], local.hpb[2]);
        const Pose world = compose(parent_local, local);
        expect_same_view(world, service_view(camera));

        // And back into the parent's space: the same rotation as the child's keys.
        const Pose back = relative(parent_local, world);
        double r1[3], u1[3], f1[3], r2[3], u2[3], f2[3];
        host_axes(local, r1, u1, f1);
        host_axes(back, r2, u2, f2);
        expect_v3({f2[0], f2[1], f2[2]}, {f1[0], f1[1], f1[2]}, "local forward");
        expect_v3({u2[0], u2[1], u2[2]}, {u1[0], u1[1], u1[2]}, "local up");
        expect_v3({back.position[0], back.position[1], back.position[2]}, {0.5, 2, -1},
                  "local position");
    }
}

// Importing: a camera described in the exchange frame, turned by rotations built here,
// becomes a host item that the service shows looking the same way.
TEST(Conventions, ImportedCameraLooksWhereTheFileCameraLooks) {
    Host host;
    Item &camera = host.scene().add_item(LWI_CAMERA, "Camera");
    const struct {
        V3 axis;
        double angle_deg;
    } cases[] = {{{0, 1, 0}, 30},        {{1, 0, 0}, -50},         {{0, 0, 1}, 120},
                 {{0.6, 0.8, 0}, 200},   {{0.48, -0.6, 0.64}, 75}, {{1, 0, 0}, 90},
                 {{0, 0.6, -0.8}, -170}, {{0, 1, 0}, 180}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle_deg);
        const double half = c.angle_deg * kDeg / 2;
        const double quat[4] = {c.axis.x * std::sin(half), c.axis.y * std::sin(half),
                                c.axis.z * std::sin(half), std::cos(half)};
        const double pos[3] = {-3, 4, 9};
        const Pose pose = from_right_handed(pos, quat);
        camera.key_position(0.0, pose.position[0], pose.position[1], pose.position[2]);
        camera.key_rotation(0.0, pose.hpb[0], pose.hpb[1], pose.hpb[2]);
        const ServiceView view = service_view(camera);
        expect_v3(mirrored(view.forward), rotate_about(c.axis, c.angle_deg * kDeg, {0, 0, -1}),
                  "forward");
        expect_v3(mirrored(view.up), rotate_about(c.axis, c.angle_deg * kDeg, {0, 1, 0}), "up");
        expect_v3(mirrored(view.position), {-3, 4, 9}, "position");
    }
    const double chan_cases[][3] = {{10, 20, 30}, {-80, 135, -45}, {90, 0, 0}, {5, -400, 720}};
    for (const auto &deg : chan_cases) {
        SCOPED_TRACE(testing::Message() << "rotate " << deg[0] << " " << deg[1] << " " << deg[2]);
        const double pos[3] = {1, 2, 3};
        const Pose pose = from_chan(pos, deg);
        camera.key_rotation(0.0, pose.hpb[0], pose.hpb[1], pose.hpb[2]);
        const ServiceView view = service_view(camera);
        expect_v3(mirrored(view.forward), rotate_by_chan(deg, {0, 0, -1}), "forward");
        expect_v3(mirrored(view.up), rotate_by_chan(deg, {0, 1, 0}), "up");
    }
}

// Angles read back from a matrix or a quaternion are the angles that went in, pitch
// included up to the vertical, where an arcsine would lose half its digits. Near the
// vertical heading and bank turn about almost the same axis and only the rotation they
// make together is defined to the last digits.
TEST(Conventions, AnglesComeBackFromMatrixAndQuaternion) {
    const double pitches[] = {0.0, 0.3, -1.2, 1.5, 1.5707963, -1.57079632679, 1.5707963267948966};
    for (double p : pitches) {
        SCOPED_TRACE(testing::Message() << "pitch " << p);
        const Pose pose{{1, 2, 3}, {0.4, p, -2.2}};
        double from_matrix[3];
        hpb_from_rotation(rotation_from_hpb(pose.hpb), from_matrix);
        double pos[3], quat[4];
        to_right_handed(pose, pos, quat);
        const Pose back = from_right_handed(pos, quat);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(back.position[i], pose.position[i]) << i;

        const double *const results[] = {from_matrix, back.hpb};
        for (const double *hpb : results) {
            EXPECT_NEAR(hpb[1], p, kTol);
            if (std::abs(p) <= 1.5) {
                EXPECT_NEAR(hpb[0], 0.4, kTol);
                EXPECT_NEAR(hpb[2], -2.2, kTol);
            }
            const Rotation want = rotation_from_hpb(pose.hpb), got = rotation_from_hpb(hpb);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], kTol) << i << j;
            }
        }
    }
}

// A motion that turns several times round and pitches over the top comes back, after
// the quaternion trip, as the same continuous angles once each sample is taken nearest
// the one before.
TEST(Conventions, NearestEquivalentKeepsAContinuousMotionsAngles) {
    double previous[3] = {0, 0, 0};
    for (int k = 0; k <= 400; ++k) {
        const double t = k / 400.0;
        const double want[3] = {4 * 3.141592653589793 * t, 0.3 * std::sin(9 * t),
                                -7 * t + 0.1 * std::cos(5 * t)};
        double pos[3], quat[4];
        to_right_handed(Pose{{0, 0, 0}, {want[0], want[1], want[2]}}, pos, quat);
        Pose back = from_right_handed(pos, quat);
        if (k > 0) nearest_equivalent_hpb(back.hpb, previous);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NEAR(back.hpb[i], want[i], 1e-11) << "sample " << k << " angle " << i;
            previous[i] = back.hpb[i];
        }
    }
    // Pitching over the top picks the other solution (H + pi, pi - P, B + pi) when that
    // stays nearer.
    double hpb[3] = {0.0 + 3.141592653589793, 3.141592653589793 - 1.6,
                     0.0 + 3.141592653589793}; // the same rotation as (0, 1.6, 0)
    const double before[3] = {0.0, 1.55, 0.0};
    nearest_equivalent_hpb(hpb, before);
    EXPECT_NEAR(hpb[0], 0.0, kTol);
    EXPECT_NEAR(hpb[1], 1.6, kTol);
    EXPECT_NEAR(hpb[2], 0.0, kTol);
}

// Every .chan rotation order: the camera the angles describe, turned here about fixed axes
// in the order named, looks where the host item made of them looks; angles written in an
// order and read back in it give the same camera, through the axis locks of each order;
// the default order writes the angles of the one-to-one mapping; and the names parse.
TEST(Conventions, EveryChanOrderLooksWhereItsAnglesTurnTheCamera) {
    Host host;
    Item &camera = host.scene().add_item(LWI_CAMERA, "Camera");
    const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const char *name : {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"}) {
        SCOPED_TRACE(name);
        ChanOrder order;
        ASSERT_TRUE(parse_chan_order(name, order));
        EXPECT_EQ(chan_order_name(order), name);
        const auto turned = [&](const double deg[3], V3 v) {
            for (int axis : order.axes) v = rotate_about(axes[axis], deg[axis] * kDeg, v);
            return v;
        };
        const double cases[][3] = {{10, 20, 30}, {-80, 135, -45}, {90, 0, 0},
                                   {0, 90, 0},   {0, 0, -90},     {5, -400, 720},
                                   {33, 90, 7},  {-12, -90, 64},  {179, 1, -179}};
        for (const auto &deg : cases) {
            SCOPED_TRACE(testing::Message() << deg[0] << " " << deg[1] << " " << deg[2]);
            const double pos[3] = {1, 2, 3};
            const Pose pose = from_chan(pos, deg, order);
            camera.key_rotation(0.0, pose.hpb[0], pose.hpb[1], pose.hpb[2]);
            const ServiceView view = service_view(camera);
            expect_v3(mirrored(view.forward), turned(deg, {0, 0, -1}), "forward");
            expect_v3(mirrored(view.up), turned(deg, {0, 1, 0}), "up");

            double pos_back[3], deg_back[3];
            to_chan(pose, order, pos_back, deg_back);
            expect_v3({pos_back[0], pos_back[1], pos_back[2]}, {1, 2, 3}, "position");
            expect_v3(turned(deg_back, {0, 0, -1}), turned(deg, {0, 0, -1}), "forward back");
            expect_v3(turned(deg_back, {0, 1, 0}), turned(deg, {0, 1, 0}), "up back");
            // The default order maps angles one to one and keeps them as they are.
            if (!is_default_chan_order(order)) {
                EXPECT_LE(std::abs(deg_back[order.axes[1]]), 90.0);
            }
        }
    }
    ChanOrder order;
    ASSERT_TRUE(parse_chan_order("zxy", order));
    EXPECT_TRUE(is_default_chan_order(order));
    const Pose pose{{0, 0, 0}, {0.3, -0.2, 1.1}};
    double pos[3], by_order[3], one_to_one[3];
    to_chan(pose, order, pos, by_order);
    to_chan(pose, pos, one_to_one);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(by_order[a], one_to_one[a]);
    for (const char *bad : {"", "XY", "XXY", "XYZW", "ABC", "X Y"})
        EXPECT_FALSE(parse_chan_order(bad, order)) << bad;
}

} // namespace
