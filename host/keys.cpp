// Linear key interpolation with held ends.
#include "host/keys.h"

#include <algorithm>

namespace tavencam::host {

namespace {

bool key_before(const Key &key, double time) {
    return key.time < time;
}

/// Index of the first key at or after `time`, for a time strictly between the first and
/// the last key of a track sorted by strictly increasing time: the key std::lower_bound
/// finds. `hint` is the index found last; playback asks for increasing times, so the
/// segment it ends and the next one are tried before a binary search.
std::size_t key_after(const std::vector<Key> &keys, std::size_t &hint, double time) {
    // Key h is the first at or after `time` exactly when key h - 1 lies before it and key
    // h does not.
    const auto ends_segment = [&keys, time](std::size_t h) {
        return h >= 1 && h < keys.size() && keys[h - 1].time < time && !(keys[h].time < time);
    };
    std::size_t h = hint;
    if (!ends_segment(h)) {
        ++h;
        if (!ends_segment(h))
            h = static_cast<std::size_t>(
                std::lower_bound(keys.begin(), keys.end(), time, key_before) - keys.begin());
    }
    hint = h;
    return h;
}

} // namespace

void KeyTrack::set_key(double time, double value) {
    forget();
    // Keys set in time order (an imported move, one per frame) go on the end.
    if (keys_.empty() || keys_.back().time < time) {
        keys_.push_back(Key{time, value});
        return;
    }
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time, key_before);
    if (at != keys_.end() && at->time == time)
        at->value = value;
    else
        keys_.insert(at, Key{time, value});
}

bool KeyTrack::remove_key(double time) {
    forget();
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time, key_before);
    if (at == keys_.end() || at->time != time) return false;
    keys_.erase(at);
    return true;
}

void KeyTrack::clear() {
    forget();
    keys_.clear();
}

void KeyTrack::assign(const std::vector<Key> &keys) {
    clear();
    for (const Key &key : keys) set_key(key.time, key.value);
}

double KeyTrack::interpolate(double time) const {
    double v;
    if (!(time > keys_.front().time)) {
        v = keys_.front().value;
    } else if (!(time < keys_.back().time)) {
        v = keys_.back().value;
    } else {
        const std::size_t next = key_after(keys_, last_after_, time);
        const Key &b = keys_[next];
        if (b.time == time) {
            v = b.value;
        } else {
            const Key &a = keys_[next - 1];
            const double u = (time - a.time) / (b.time - a.time);
            v = a.value + (b.value - a.value) * u;
        }
    }
    memo_time_ = time;
    memo_value_ = v;
    return v;
}

} // namespace tavencam::host
