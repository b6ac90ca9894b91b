// Linear key interpolation with held ends.
#include "host/keys.h"

#include <algorithm>

namespace tavencam::host {

namespace {

bool key_before(const Key &key, double time) {
    return key.time < time;
}

} // namespace

void KeyTrack::set_key(double time, double value) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time, key_before);
    if (at != keys_.end() && at->time == time)
        at->value = value;
    else
        keys_.insert(at, Key{time, value});
}

bool KeyTrack::remove_key(double time) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time, key_before);
    if (at == keys_.end() || at->time != time) return false;
    keys_.erase(at);
    return true;
}

void KeyTrack::assign(const std::vector<Key> &keys) {
    keys_.clear();
    for (const Key &key : keys) set_key(key.time, key.value);
}

double KeyTrack::interpolate(double time) const {
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (!(time < keys_.back().time)) return keys_.back().value;
    const std::size_t next = key_after(time);
    const Key &b = keys_[next];
    if (b.time == time) return b.value;
    const Key &a = keys_[next - 1];
    const double u = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * u;
}

std::size_t KeyTrack::key_after(double time) const {
    // Keys are sorted by strictly increasing time, so key h is the first at or after
    // `time` exactly when key h - 1 lies before it and key h does not.
    const auto is_after = [this, time](std::size_t h) {
        return h >= 1 && h < keys_.size() && keys_[h - 1].time < time && !(keys_[h].time < time);
    };
    std::size_t h = last_after_;
    if (!is_after(h)) {
        ++h;
        if (!is_after(h)) {
            auto next = std::lower_bound(keys_.begin(), keys_.end(), time, key_before);
            h = static_cast<std::size_t>(next - keys_.begin());
        }
    }
    last_after_ = h;
    return h;
}

} // namespace tavencam::host
