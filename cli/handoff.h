/// Work handed from a bake's frame loop to a thread of its own (see cli/bake_output.h).
#ifndef TAVENCAM_CLI_HANDOFF_H
#define TAVENCAM_CLI_HANDOFF_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavencam::cli {

// Work handed from the frame loop to a thread of its own, in batches of records: the
// loop hands each frame's numbers over and goes on evaluating while the thread turns them
// into text and writes them, so formatting and writing cost the loop next to nothing. At
// most a few batches wait at a time, so memory stays flat.
template <class Record>
class Handoff {
public:
    /// Called on the thread with each batch, batches in the order they were filled.
    using Consume = std::function<void(const std::vector<Record> &)>;
    Handoff(std::size_t batch, Consume consume) : batch_(batch), consume_(std::move(consume)) {
        filling_.reserve(batch_);
        worker_ = std::thread([this] { run(); });
    }
    ~Handoff() { finish(); }
    Handoff(const Handoff &) = delete;
    Handoff &operator=(const Handoff &) = delete;

    void add(const Record &r) {
        filling_.push_back(r);
        if (filling_.size() >= batch_) hand_over();
    }
    /// Hands over what is left and waits for the thread.
    void finish() {
        if (!worker_.joinable()) return;
        hand_over();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

private:
    static constexpr std::size_t kWaiting = 4; ///< batches that may wait at once

    void hand_over() {
        if (filling_.empty()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
        waiting_.push_back(std::move(filling_));
        // A batch the thread is done with is filled again: a fresh one of this size
        // would be new pages for the loop to fault in, batch after batch.
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        } else {
            filling_ = std::vector<Record>();
        }
        lock.unlock();
        changed_.notify_all();
        filling_.clear();
        filling_.reserve(batch_);
    }
    void run() {
        for (;;) {
            std::vector<Record> batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return done_ || !waiting_.empty(); });
                if (waiting_.empty()) return;
                batch = std::move(waiting_.front());
                waiting_.pop_front();
            }
            changed_.notify_all();
            consume_(batch);
            std::lock_guard<std::mutex> lock(mutex_);
            if (spare_.size() < 2) spare_.push_back(std::move(batch));
        }
    }

    const std::size_t batch_; ///< records per batch
    const Consume consume_;
    std::vector<Record> filling_;
    std::deque<std::vector<Record>> waiting_;
    std::vector<std::vector<Record>> spare_; ///< batches consumed, kept to be filled again
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread worker_;
};

/// Frames per handed-over batch.
inline constexpr std::size_t kBatchFrames = 256;

} // namespace tavencam::cli

#endif
