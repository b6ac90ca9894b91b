// The frames' motion, read once by the loop and shared by the outputs' threads.
#include "cli/frame_feed.h"
#include "cli/bake_output.h"

#include <limits>

namespace tavencam::cli {

FrameFeed::FrameFeed(const std::vector<host::Item *> &items) : items_(items) {
    for (const host::Item *item : items_) cameras_.push_back(item->type == LWI_CAMERA ? 1 : 0);
}

FrameFeed::~FrameFeed() {
    stop();
}

std::unique_ptr<FeedBatch> FrameFeed::fresh() const {
    auto b = std::make_unique<FeedBatch>();
    b->items = items_.size();
    b->frame.resize(kBatchFrames);
    b->time.resize(kBatchFrames);
    b->poses.resize(kBatchFrames * items_.size());
    // The fields of view of items that are not cameras stay NaN: only the cameras' are
    // written, frame by frame.
    b->fov.assign(kBatchFrames * items_.size(), std::numeric_limits<double>::quiet_NaN());
    return b;
}

void FrameFeed::subscribe(unsigned needs, Reader reader) {
    needs_ |= needs;
    Slot &slot = slots_.emplace_back();
    slot.read = std::move(reader);
    slot.thread = std::thread([this, &slot] { run(slot); });
}

void FrameFeed::capture(int frame, double time) {
    if (slots_.empty()) return;
    if (filling_ == nullptr) filling_ = fresh();
    FeedBatch &b = *filling_;
    const std::size_t f = b.frames;
    const std::size_t n = items_.size();
    b.frame[f] = frame;
    b.time[f] = time;
    exchange::Pose *local = b.poses.data() + n * f;
    for (std::size_t i = 0; i < n; ++i) local[i] = local_motion(*items_[i], time);
    if ((needs_ & kFov) != 0) {
        double *fov = b.fov.data() + n * f;
        for (std::size_t i = 0; i < n; ++i)
            if (cameras_[i] != 0) fov[i] = items_[i]->lens.vertical_fov_at(time);
    }
    ++frames_;
    if (++b.frames == kBatchFrames) hand_over();
}

void FrameFeed::hand_over() {
    if (filling_ == nullptr || filling_->frames == 0) return;
    filling_->first = static_cast<long long>(frames_ - filling_->frames);
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return stopped_ || waiting_.size() < kWaiting; });
    if (stopped_) {
        filling_->frames = 0;
        return;
    }
    waiting_.push_back(std::move(filling_));
    // A batch every reader is done with is filled again: a fresh one would be new pages
    // for the loop to fault in, batch after batch.
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
        filling_->frames = 0;
    }
    // The loop wakes one sleeping reader, which wakes the next, and so on: waking every
    // thread at once would cost the loop a call into the system per reader.
    Slot *first = sleeper_after(nullptr);
    lock.unlock();
    if (first != nullptr) first->wake.notify_one();
}

FrameFeed::Slot *FrameFeed::sleeper_after(const Slot *after) {
    bool past = after == nullptr;
    for (Slot &s : slots_) {
        if (past && s.sleeping) return &s;
        if (&s == after) past = true;
    }
    return nullptr;
}

void FrameFeed::wake_all() {
    for (Slot &s : slots_) s.wake.notify_all();
}

bool FrameFeed::release() {
    bool freed = false;
    while (!waiting_.empty()) {
        for (const Slot &s : slots_)
            if (s.next <= first_waiting_) return freed;
        // Kept to be filled again: no more batches are ever made than wait at once, plus
        // the one being filled.
        spare_.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
        ++first_waiting_;
        freed = true;
    }
    return freed;
}

void FrameFeed::run(Slot &slot) {
    for (;;) {
        const FeedBatch *batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stopped_ && !done_ && slot.next >= first_waiting_ + waiting_.size()) {
                slot.sleeping = true;
                slot.wake.wait(lock);
                slot.sleeping = false;
                // The wake goes on to the next reader that sleeps, whether this one found a
                // batch or not: it goes from reader to reader in one direction, so it ends,
                // and no reader that sleeps while a batch waits for it is passed over (a
                // reader that is busy looks for the batch itself before it sleeps).
                if (Slot *next = sleeper_after(&slot)) next->wake.notify_one();
            }
            if (stopped_ || slot.next >= first_waiting_ + waiting_.size()) return;
            batch = waiting_[slot.next - first_waiting_].get();
        }
        slot.read(*batch);
        bool freed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++slot.next;
            freed = release();
        }
        // Only the loop waits for room, and only the reader that frees a batch makes it.
        if (freed) room_.notify_one();
    }
}

void FrameFeed::finish() {
    hand_over();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_all();
    for (Slot &s : slots_)
        if (s.thread.joinable()) s.thread.join();
}

void FrameFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_all();
    room_.notify_all();
    for (Slot &s : slots_)
        if (s.thread.joinable()) s.thread.join();
}

} // namespace tavencam::cli
