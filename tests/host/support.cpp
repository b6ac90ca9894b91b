// Helpers of the host tests.
#include "support.h"

#include <cstdlib>
#include <cstring>

namespace host_test {

namespace {
thread_local std::size_t allocations = 0;
} // namespace

std::size_t allocation_count() {
    return allocations;
}

// The callbacks are static, so each state carries this store's address as its data. The store has
// to stay where it was built.
StringStore::StringStore() {
    save_.ioMode = LWIO_SCENE;
    save_.writeData = this;
    save_.writeStr = write_str;
    load_.ioMode = LWIO_SCENE;
    load_.readData = this;
    load_.readStr = read_str;
}

const LWLoadState &StringStore::load() {
    next_ = 0;
    return load_;
}

void StringStore::write_str(void *data, const char *text) {
    static_cast<StringStore *>(data)->strings.emplace_back(text);
}

// Returns the bytes copied without the terminator, or -1 at the end. With max 4, "hello" gives
// "hel" and 3; the rest is skipped, not kept for the next call.
int StringStore::read_str(void *data, char *buf, int max) {
    auto *self = static_cast<StringStore *>(data);
    if (self->next_ >= self->strings.size() || max <= 0) return -1;
    const std::string &s = self->strings[self->next_++];
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

} // namespace host_test
