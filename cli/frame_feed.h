/// The motion of a bake's frames, read once by the frame loop and shared by the threads of
/// the outputs that write while the frames come (see cli/bake_output.h).
///
/// Several outputs need the same numbers every frame (an item's final pose in its parent's
/// space); what each makes of them (offsets from the keys, world poses) it makes itself.
/// The feed reads every scene item's motion once per frame into a batch that all its readers
/// read, each on a thread of its own, at its own pace, so that the loop does not read and
/// copy the same motion once per output into memory the other threads have just read. A
/// batch is filled again once every reader is done with it. At most a few batches wait at a
/// time, so memory stays flat, and the loop waits only when the slowest reader falls that
/// far behind.
#ifndef TAVENCAM_CLI_FRAME_FEED_H
#define TAVENCAM_CLI_FRAME_FEED_H

#include "exchange/conventions.h"
#include "host/host.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavencam::cli {

/// Frames per batch.
inline constexpr std::size_t kBatchFrames = 256;

/// A run of frames of every scene item's motion, in the order of the scene's items.
struct FeedBatch {
    std::size_t items = 0;    ///< scene items
    std::size_t frames = 0;   ///< frames held
    long long first = 0;      ///< index of the first frame held, counted from the bake's first
    std::vector<int> frame;   ///< per frame: its number
    std::vector<double> time; ///< per frame: its time in seconds
    std::vector<exchange::Pose> poses; ///< per frame: every item's local pose
    std::vector<double> fov;           ///< per frame and item: a camera's vertical field of view

    /// Every item's motion in its parent's space at frame `f` of the batch: the final
    /// motion of an item with modifiers, else its keys (local_motion, cli/bake_output.h).
    const exchange::Pose *local(std::size_t f) const { return poses.data() + items * f; }
    /// Item `i`'s vertical field of view (degrees) at frame `f` when a camera and the
    /// readers asked for it, else NaN.
    double fov_of(std::size_t f, std::size_t i) const { return fov[items * f + i]; }
};

class FrameFeed {
public:
    /// Called on the reader's thread with each batch, batches in frame order.
    using Reader = std::function<void(const FeedBatch &)>;
    /// What a reader needs besides the local poses.
    enum Needs : unsigned { kLocal = 0u, kFov = 1u };

    /// For `items`, the scene's in scene order.
    explicit FrameFeed(const std::vector<host::Item *> &items);
    ~FrameFeed();
    FrameFeed(const FrameFeed &) = delete;
    FrameFeed &operator=(const FrameFeed &) = delete;

    /// Adds a reader, on a thread of its own, before the first frame.
    void subscribe(unsigned needs, Reader reader);
    /// Reads the motion of the frame just evaluated, `frame` at `time` (on the loop's
    /// thread); nothing when there is no reader.
    void capture(int frame, double time);
    /// Hands the last frames over and waits until every reader has read them.
    void finish();
    /// Stops the readers after the batch each is reading (a bake that fails).
    void stop();

private:
    static constexpr std::size_t kWaiting = 4; ///< batches that may wait at once
    struct Slot {
        Reader read;
        std::size_t next = 0;         ///< sequence number of the next batch it reads
        bool sleeping = false;        ///< waiting for a batch (under the lock)
        std::condition_variable wake; ///< what it waits on
        std::thread thread;
    };
    void hand_over();
    void run(Slot &slot);
    /// Lets go of the batches every reader has read (under the lock); true when it did.
    bool release();
    /// The first reader after `after` (from the first when null) that sleeps, or null
    /// (under the lock).
    Slot *sleeper_after(const Slot *after);
    /// Wakes every reader.
    void wake_all();
    std::unique_ptr<FeedBatch> fresh() const;

    std::vector<host::Item *> items_;
    std::vector<char> cameras_; ///< per item: a camera
    unsigned needs_ = 0;
    std::size_t frames_ = 0; ///< frames read so far
    std::unique_ptr<FeedBatch> filling_;
    std::deque<std::unique_ptr<FeedBatch>> waiting_; ///< batches not read by every reader yet
    std::size_t first_waiting_ = 0;                  ///< sequence number of waiting_.front()
    std::vector<std::unique_ptr<FeedBatch>> spare_;  ///< read by all, to be filled again
    std::deque<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable room_; ///< a batch was let go (the loop waits)
    bool done_ = false;            ///< no more batches come
    bool stopped_ = false;         ///< the readers stop without reading what is left
};

} // namespace tavencam::cli

#endif
