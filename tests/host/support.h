// Shared helpers of the host tests: an in-memory scene reader and writer of strings.
#ifndef TAVENCAM_TESTS_HOST_SUPPORT_H
#define TAVENCAM_TESTS_HOST_SUPPORT_H

#include "sdk/lwio.h"

#include <cstddef>
#include <string>
#include <vector>

namespace host_test {

/// Strings written through `save` and read back through `load`, in order.
class StringStore {
public:
    StringStore();
    const LWSaveState &save() const { return save_; }
    /// A reader positioned at the first string.
    const LWLoadState &load();
    std::vector<std::string> strings;

private:
    static void write_str(void *data, const char *text);
    static int read_str(void *data, char *buf, int max);
    LWSaveState save_{};
    LWLoadState load_{};
    std::size_t next_ = 0;
};

} // namespace host_test

#endif
