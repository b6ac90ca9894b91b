// Aiming an item at a target through the host: the target and the parent's axes read
// from the scene, checked against the stand-in host's own world axes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/look_at.h"
#include "plugin/evaluate.h"
#include "support/module_services.h"

namespace tavencam {
namespace {

using test::ModuleServices;
using test::TestInstance;

/// Aims as an evaluation at time 0 does: the target and the parent's axes read from the
/// host, then the engine's aiming. Leaves rot when there is nothing to aim at.
void aim_through_host(const MotionInstance &inst, const double wpos[3], double rot[3]) {
    AimInputs aim{};
    if (read_aim_inputs(inst, 0.0, aim)) aim_at_target(aim, wpos, rot);
}

class LookAtTest : public ::testing::Test {
protected:
    LookAtTest() {
        cam.key_position(0.0, 1.0, 2.0, 3.0);
        inst->target_item = target.id;
        inst->target_index = 1;
    }
    void aim(double rot[3]) {
        double wpos[3];
        services.scene.param(cam, LWIP_W_POSITION, 0.0, wpos);
        aim_through_host(*inst, wpos, rot);
    }
    void place_target(double x, double y, double z) { target.key_position(0.0, x, y, z); }

    ModuleServices services;
    host::Item &cam = services.scene.add_item(LWI_CAMERA, "Camera");
    host::Item &target = services.scene.add_item(LWI_OBJECT, "Target");
    TestInstance inst{cam.id};
};

// With no target item, or no item info to read it with, the rotation stays keyed.
TEST_F(LookAtTest, LeavesTheRotationWhenItCannotAim) {
    const double keyed[3] = {0.1, 0.2, 0.3};
    double rot[3] = {keyed[0], keyed[1], keyed[2]};
    place_target(5.0, 5.0, 5.0);
    inst->target_item = nullptr;
    aim(rot);
    EXPECT_EQ(rot[0], keyed[0]);
    inst->target_item = target.id;
    services.withhold_item_info();
    aim(rot);
    EXPECT_EQ(rot[0], keyed[0]);
    EXPECT_EQ(rot[2], keyed[2]);
}

/// Keys the item with the aimed rotation and checks the host's forward axis for it
/// points at the target, its right axis level, the frame right-handed as the host's.
void expect_aimed(ModuleServices &services, MotionInstance &inst, host::Item &item,
                  host::Item &target, const char *what) {
    double wpos[3], rot[3] = {0.0, 0.0, 0.0};
    services.scene.param(item, LWIP_W_POSITION, 0.0, wpos);
    aim_through_host(inst, wpos, rot);
    item.key_rotation(0.0, rot[0], rot[1], rot[2]);
    const host::Vec3 p = services.scene.world_position(item, 0.0);
    const host::Vec3 t = services.scene.world_position(target, 0.0);
    double d[3] = {t.x - p.x, t.y - p.y, t.z - p.z};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double fwd[3], right[3];
    services.scene.param(item, LWIP_FORWARD, 0.0, fwd);
    services.scene.param(item, LWIP_RIGHT, 0.0, right);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fwd[i], d[i] / len, 1e-9) << what << " axis " << i;
    if (std::fabs(d[1] / len) < 0.999) {
        EXPECT_NEAR(right[1], 0.0, 1e-9) << what << " right level";
    }
}

TEST_F(LookAtTest, HostForwardAxisPointsAtTheTarget) {
    const double targets[][3] = {
        {5, 0, 0}, {-5, 0, 0},  {0, 5, 0},      {0, -5, 0},   {0, 0, 5},       {0, 0, -5},
        {3, 4, 5}, {-2, 1, -7}, {0.5, -6, 0.1}, {0.05, 9, 0}, {-3, -0.2, 0.4},
    };
    for (const auto &d : targets) {
        place_target(1.0 + d[0], 2.0 + d[1], 3.0 + d[2]);
        expect_aimed(services, *inst, cam, target, "unparented");
    }
}

TEST_F(LookAtTest, AimsInTheParentsFrame) {
    host::Item &rig = services.scene.add_item(LWI_OBJECT, "Rig");
    rig.key_position(0.0, -4.0, 1.0, 2.0);
    rig.key_rotation(0.0, 0.7, -0.3, 0.4);
    host::Item &child = services.scene.add_item(LWI_CAMERA, "Child", &rig);
    child.key_position(0.0, 1.0, 0.5, -2.0);
    TestInstance on_child{child.id};
    on_child->target_item = target.id;
    on_child->target_index = 1;
    const double targets[][3] = {{5, 0, 0}, {0, 0, 5}, {0, -5, 0}, {3, 4, 5}, {-8, 2, -1}};
    for (const auto &d : targets) {
        place_target(d[0], d[1], d[2]);
        expect_aimed(services, *on_child, child, target, "parented");
    }
}

} // namespace
} // namespace tavencam
