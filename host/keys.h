/// Keyed one-dimensional curves of time, used for item motion and channel envelopes.
///
/// A `KeyTrack` holds keys sorted by time. Its value is linear between neighbouring keys
/// and holds the first key's value before it and the last key's value after it; a track
/// without keys has no value of its own (callers fall back to a base value). Evaluation
/// neither allocates nor fails; it remembers the segment it used last, so reading a track
/// at increasing times (playback) costs a few comparisons instead of a search.
#ifndef TAVENCAM_HOST_KEYS_H
#define TAVENCAM_HOST_KEYS_H

#include <cstddef>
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
    void clear() { keys_.clear(); }

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    const std::vector<Key> &keys() const { return keys_; }
    /// Replaces every key; `keys` need not be sorted (a later key at an equal time wins).
    void assign(const std::vector<Key> &keys);

    /// Value at `time` (linear between keys, held outside); `fallback` when there are no keys.
    double value(double time, double fallback = 0.0) const {
        return keys_.empty() ? fallback : interpolate(time);
    }

private:
    /// Value of a track with at least one key.
    double interpolate(double time) const;
    /// Index of the first key at or after `time`, for a time strictly between the first
    /// and the last key: the key std::lower_bound finds.
    std::size_t key_after(double time) const;

    std::vector<Key> keys_;
    /// The index `key_after` found last. Playback asks for increasing times, nearly
    /// always inside the same segment or the next one, so those are tried before a
    /// binary search. Only a hint: it is checked against the keys at every use, so a
    /// change of the keys needs no bookkeeping. Evaluation is single-threaded.
    mutable std::size_t last_after_ = 1;
};

} // namespace tavencam::host

#endif
