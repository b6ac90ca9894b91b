// The frames' motion a bake's loop reads once and its outputs' threads share: every reader
// reads every frame once, in order, with the motion the scene had at that frame, however
// far behind the loop it falls; a copy of the keys gives a reader the scene's keyed motion.
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "host/host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace tavencam;

// What one reader read, frame by frame.
struct Read {
    std::vector<long long> firsts; ///< each batch's first frame index
    std::vector<int> frames;
    std::vector<double> times;
    std::vector<exchange::Pose> local, keyed; ///< per frame, every item
    host::KeyCopies keys;                     ///< the reader's copy of the items' keys
    std::vector<double> fov;                  ///< per frame, every item
};

void record(Read &r, const cli::FeedBatch &b) {
    r.firsts.push_back(b.first);
    for (std::size_t f = 0; f < b.frames; ++f) {
        r.frames.push_back(b.frame[f]);
        r.times.push_back(b.time[f]);
        for (std::size_t i = 0; i < b.items; ++i) {
            r.local.push_back(b.local(f)[i]);
            r.keyed.push_back(cli::keyed_motion(r.keys[i], b.time[f]));
            r.fov.push_back(b.fov_of(f, i));
        }
    }
}

bool same(const exchange::Pose &a, const exchange::Pose &b) {
    for (int c = 0; c < 3; ++c)
        if (a.position[c] != b.position[c] || a.hpb[c] != b.hpb[c]) return false;
    return true;
}

TEST(FrameFeed, EveryReaderReadsEveryFrameInOrderWhateverItsPace) {
    host::Host host;
    host::Item &rig = host.scene().add_item(LWI_OBJECT, "Rig");
    rig.key_position(0.0, 0.0, 0.0, 0.0);
    rig.key_position(40.0, 5.0, 1.0, -2.0);
    rig.key_rotation(0.0, 0.0, 0.1, 0.0);
    rig.key_rotation(40.0, 1.0, -0.2, 0.3);
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Cam", &rig);
    cam.key_position(0.0, 0.0, 1.6, 0.0);
    cam.key_position(40.0, 0.0, 1.6, 9.0);
    cam.lens.vertical_fov_deg.set_key(0.0, 40.0);
    cam.lens.vertical_fov_deg.set_key(40.0, 65.0);
    const std::vector<host::Item *> items{&rig, &cam};

    // One reader keeps up, one falls behind by more batches than may wait: the loop then
    // waits for it, and neither loses, repeats or mixes up a frame. The last batch is a
    // short one.
    // Each reads the keyed motion from its own copy of the keys, on its own thread.
    Read fast, slow;
    fast.keys = slow.keys = host::KeyCopies(items);
    const int first = -7;
    const int count = static_cast<int>(5 * cli::kBatchFrames + 17);
    {
        cli::FrameFeed feed(items);
        feed.subscribe(cli::FrameFeed::kFov, [&](const cli::FeedBatch &b) { record(fast, b); });
        feed.subscribe(cli::FrameFeed::kFov, [&](const cli::FeedBatch &b) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            record(slow, b);
        });
        for (int f = first; f < first + count; ++f) feed.capture(f, f / 24.0);
        feed.finish();
    }
    for (const Read *r : {&fast, &slow}) {
        SCOPED_TRACE(r == &fast ? "the reader that keeps up" : "the reader that falls behind");
        ASSERT_EQ(r->frames.size(), static_cast<std::size_t>(count));
        // Whole batches, then what is left.
        ASSERT_EQ(r->firsts.size(), 6u);
        for (std::size_t b = 0; b < r->firsts.size(); ++b)
            EXPECT_EQ(r->firsts[b], static_cast<long long>(b * cli::kBatchFrames));
        for (std::size_t k = 0; k < r->frames.size(); ++k) {
            const int frame = first + static_cast<int>(k);
            const double time = frame / 24.0;
            ASSERT_EQ(r->frames[k], frame);
            ASSERT_EQ(r->times[k], time);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::size_t at = k * items.size() + i;
                // Items without modifiers move by their keys.
                ASSERT_TRUE(same(r->local[at], cli::local_motion(*items[i], time))) << k;
                ASSERT_TRUE(same(r->keyed[at], cli::keyed_motion(*items[i], time))) << k;
                if (items[i] == &cam)
                    ASSERT_EQ(r->fov[at], cam.lens.vertical_fov_at(time)) << k;
                else
                    ASSERT_TRUE(std::isnan(r->fov[at])) << k;
            }
        }
    }
}

} // namespace
