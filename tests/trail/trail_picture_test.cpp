// The trail of the demo camera through the built module and the stand-in host: the
// motion modifier records the ring while the scene plays, the trail object placed in the
// scene draws it, and the host turns the drawing into a viewport picture with its views'
// captions, written whole or not at all.
#include "host/custom_obj.h"
#include "pictures/viewport.h"
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "plugin/instance.h"

#include <tavencam_win32_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace tavencam::host;
using namespace tavencam::exchange;
using namespace tavencam::pictures;

namespace {

constexpr int kFrames = 300;

} // namespace

TEST(TrailThroughHost, DrawsTheLastRecordedPositionsAndWritesThePicture) {
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    Item &camera = build_demo_scene(host);
    MotionModifier *m = host.attach_motion(camera, error, tavencam::kServerName);
    ASSERT_NE(m, nullptr) << error;
    // The "Motion Trail" option, as the panel sets it.
    static_cast<tavencam::MotionInstance *>(m->instance)->trail_show = 1;

    std::vector<Vec3> written;
    for (int frame = 0; frame <= kFrames; ++frame) {
        host.evaluate_frame(frame);
        written.push_back(camera.final_motion.position);
    }

    auto trail = CustomObject::place(host, "TC_MotionTrail", &camera, error);
    ASSERT_NE(trail, nullptr) << error;
    EXPECT_STREQ(trail->descln(), "TC Motion Trail");
    EXPECT_EQ(trail->flags(), unsigned(LWCOF_OVERLAY));
    CustomObjViewport view;
    trail->draw(view);
    const auto lines = view.calls_of(CustomObjCall::Kind::Line);
    ASSERT_EQ(lines.size(), 255u);
    // the oldest of the last 256 evaluations first, the newest last
    const Vec3 &oldest = written[written.size() - 256];
    EXPECT_EQ(lines.front().a.x, oldest.x);
    EXPECT_EQ(lines.front().a.z, oldest.z);
    EXPECT_EQ(lines.back().b.x, written.back().x);
    EXPECT_EQ(lines.back().b.y, written.back().y);

    const std::string path = ::testing::TempDir() + "trail_view.png";
    ASSERT_TRUE(write_viewport_png(host.scene(), view, path, error)) << error;
    int w = 0, h = 0;
    ASSERT_EQ(tcw_read_png(path.c_str(), &w, &h, nullptr, 0), 1);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    ASSERT_EQ(tcw_read_png(path.c_str(), &w, &h, pixels.data(), pixels.size()), 1);
    EXPECT_EQ(w, 3 * 12 + 2 * kViewSize);
    EXPECT_EQ(h, 2 * 12 + kViewCaptionHeight + kViewSize);
    // Each view's caption: light text pixels in the row above the view.
    for (int left : {12, 2 * 12 + kViewSize}) {
        int text = 0;
        for (int y = 12; y < 12 + kViewCaptionHeight; ++y)
            for (int x = left; x < left + kViewSize; ++x)
                if (((pixels[static_cast<size_t>(y) * w + x] >> 8) & 0xff) > 0x80) ++text;
        EXPECT_GT(text, 50) << "caption above the view at x " << left;
    }
    int bluish = 0; // trail pixels: blue channel above red and green
    for (uint32_t p : pixels) {
        const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (b > 120 && b > r + 20 && b >= g) ++bluish;
    }
    EXPECT_GT(bluish, 100);

    trail.reset();
    host.destroy(*m);
    host.unload_module();
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST(TrailThroughHost, UnwritablePictureLeavesNoFile) {
    Host host;
    CustomObjViewport view;
    std::string error;
    const std::string path = ::testing::TempDir() + "no_such_dir/trail.png";
    EXPECT_FALSE(write_viewport_png(host.scene(), view, path, error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}
