// The trail object through the built module and the stand-in host, without pictures: the
// host's refusals when the server answers no or is not there.
#include "host/custom_obj.h"
#include "host/host.h"

#include <gtest/gtest.h>

using namespace tavencam::host;

TEST(TrailThroughHost, RefusedVersionAndMissingServerAreReported) {
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    EXPECT_EQ(CustomObject::place(host, "TC_MotionTrail", nullptr, error, 6), nullptr);
    EXPECT_NE(error.find("TC_MotionTrail"), std::string::npos);
    EXPECT_EQ(CustomObject::place(host, "NoSuchTrail", nullptr, error), nullptr);
    host.unload_module();
}
