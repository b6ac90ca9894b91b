// The named service table behind the global lookup.
#include "host/globals.h"

namespace tavencam::host {

// Maps names to records it does not own, and logs a lookup before choosing its answer, so withheld
// and unknown names are counted too.
void GlobalRegistry::provide(const std::string &name, void *record) {
    if (record == nullptr)
        records_.erase(name);
    else
        records_[name] = record;
}

void *GlobalRegistry::lookup(const char *name, int) {
    const std::string key = name != nullptr ? name : "";
    lookups_.push_back(key);
    // Withholding leaves the record in place, so restoring the name serves the same pointer again.
    if (withheld_.count(key) != 0) return nullptr;
    auto found = records_.find(key);
    return found != records_.end() ? found->second : nullptr;
}

std::size_t GlobalRegistry::lookup_count(const std::string &name) const {
    std::size_t n = 0;
    for (const std::string &asked : lookups_)
        if (asked == name) ++n;
    return n;
}

} // namespace tavencam::host
