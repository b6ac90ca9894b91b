/// Keyed one-dimensional curves of time, used for item motion and channel envelopes.
///
/// A `KeyTrack` holds keys sorted by time. Its value is linear between neighbouring keys
/// and holds the first key's value before it and the last key's value after it; a track
/// without keys has no value of its own (callers fall back to a base value). Evaluation
/// neither allocates nor fails. A track remembers the value it gave last and the segment
/// it found it in: in one evaluation the host reads an item's motion at the same time
/// several times (its final motion, `getParam`, the world position), and playback reads
/// increasing times, nearly always in the same segment or the next one. These memories
/// change no result; evaluation is single-threaded.
#ifndef TAVENCAM_HOST_KEYS_H
#define TAVENCAM_HOST_KEYS_H

#include <cstddef>
#include <limits>
#include <vector>

namespace tavencam::host {

struct Key {
    double time;  ///< seconds
    double value; ///< the channel's value at `time`
};

class KeyTrack {
public:
    /// Sets the value at `time`: replaces a key at exactly that time, else inserts one.
    void set_key(double time, double value);
    /// Removes the key at exactly `time`; false when there is none.
    bool remove_key(double time);
    void clear();

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    const std::vector<Key> &keys() const { return keys_; }
    /// Makes room for `count` keys (an import that knows how many it will set).
    void reserve(std::size_t count) { keys_.reserve(count); }
    /// Replaces every key; `keys` need not be sorted (a later key at an equal time wins).
    void assign(const std::vector<Key> &keys);

    /// Value at `time` (linear between keys, held outside); `fallback` when there are no keys.
    double value(double time, double fallback = 0.0) const {
        if (keys_.empty()) return fallback;
        if (time == memo_time_) return memo_value_;
        return interpolate(time);
    }

private:
    /// Value of a track with at least one key; remembers it with its time.
    double interpolate(double time) const;
    /// Forgets the remembered value; every change of the keys calls it.
    void forget() { memo_time_ = kNoTime; }

    static constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

    std::vector<Key> keys_;
    /// The time and value `interpolate` gave last; a NaN time equals no time asked.
    /// Interpolating at -0.0 and at +0.0 gives the same value, so `==` is the right test.
    mutable double memo_time_ = kNoTime;
    mutable double memo_value_ = 0.0;
    /// The index of the key that ended the segment used last (the first key at or after
    /// the time). Only a hint: it is checked against the keys at every use.
    mutable std::size_t last_after_ = 1;
};

} // namespace tavencam::host

#endif
