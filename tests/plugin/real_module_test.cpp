// The built module through the host, as a real host drives it: load, activate, create
// on the demo camera, evaluate every frame, destroy, unload.
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "support/allocation_counter.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

namespace {

using tavencam::host::Host;
using tavencam::host::MotionModifier;

// Frame 0 is evaluated apart from the loop because the first evaluation creates the instance's
// channels and may allocate; from frame 1 on, an evaluation must not.
TEST(RealModule, RunsTheDemoSceneCleanlyAndWithoutAllocating) {
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    ASSERT_NE(host.module()->find_server(LWITEMMOTION_HCLASS, "Tavencam_v2"), nullptr);
    ASSERT_NE(host.module()->find_server(LWITEMMOTION_ICLASS, "Tavencam_v2"), nullptr);

    auto &camera = tavencam::exchange::build_demo_scene(host);
    MotionModifier *m = host.attach_motion(camera, error, tavencam::kServerName);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_STREQ(host.descln(*m), "Tavencam_v2");
    // A lookup count above zero shows that the module really asked the host for the variant
    // parameter service.
    EXPECT_GT(host.globals().lookup_count(LWVPARMFUNCS_GLOBAL), 0u);

    host.evaluate_frame(0);
    // Where allocations cannot be counted, the loop still checks that each frame is evaluated at
    // its time.
    const bool counting = tavencam::test::AllocationCounter::available();
    for (int frame = 1; frame <= tavencam::exchange::kDemoLastFrame; ++frame) {
        // A new counter for each frame lets a failure name the frame that allocated.
        tavencam::test::AllocationCounter counter;
        host.evaluate_frame(frame);
        if (counting) {
            ASSERT_EQ(counter.count(), 0) << "frame " << frame;
        }
        ASSERT_TRUE(camera.final_motion.evaluated);
        ASSERT_EQ(camera.final_motion.time, host.frame_time(frame));
    }
    // The instance goes before the module, whose code has to be loaded to destroy it. Diagnostics
    // are read last so that they cover both steps.
    host.destroy(*m);
    host.unload_module();
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST(RealModule, RefusesToActivateWithoutTheVariantParameterService) {
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    auto &camera = host.scene().add_item(LWI_CAMERA, "Camera");
    host.globals().withhold(LWVPARMFUNCS_GLOBAL);
    EXPECT_EQ(host.attach_motion(camera, error, tavencam::kServerName), nullptr);
    EXPECT_NE(error.find("missing global"), std::string::npos) << error;
    // The same host and module must attach normally once the service is back, so the refusal may
    // leave nothing behind that blocks a later try.
    host.globals().restore_all();
    EXPECT_NE(host.attach_motion(camera, error, tavencam::kServerName), nullptr) << error;
}

} // namespace
