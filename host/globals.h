/// The host's global lookup: the table of named service records a module can ask for.
///
/// Every lookup is recorded by name. A name can be withheld (the lookup then answers
/// null, as a host without that service would), and any part of the host can register
/// a record under a name (the panel toolkit registers "LWXPanel 2" this way).
#ifndef TAVENCAM_HOST_GLOBALS_H
#define TAVENCAM_HOST_GLOBALS_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavencam::host {

class GlobalRegistry {
public:
    /// Serves `record` under `name` (replacing an earlier one); null removes the entry.
    void provide(const std::string &name, void *record);
    /// Answers null for `name` until restored, whether or not it is provided.
    void withhold(const std::string &name) { withheld_.insert(name); }
    void restore(const std::string &name) { withheld_.erase(name); }
    void restore_all() { withheld_.clear(); }
    bool provided(const std::string &name) const { return records_.count(name) != 0; }

    /// The lookup itself: records the name and answers the record or null.
    void *lookup(const char *name, int use_flags);

    /// Names asked for, in order (a null name is recorded as "").
    const std::vector<std::string> &lookups() const { return lookups_; }
    /// How many times `name` was asked for.
    std::size_t lookup_count(const std::string &name) const;
    void clear_lookups() { lookups_.clear(); }

private:
    std::map<std::string, void *> records_;
    std::set<std::string> withheld_;
    std::vector<std::string> lookups_;
};

} // namespace tavencam::host

#endif
