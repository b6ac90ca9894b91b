/// Host diagnostics: faults of the module that the stand-in host notices while serving it.
///
/// The host checks what a careful real host checks: channels a module leaves alive when
/// an instance is destroyed or the module unloads, calls on destroyed instances or
/// channels, service calls made out of order (an access record used outside its
/// evaluation, a handle the host never gave out). Each finding is recorded under the
/// name of its check; tests assert that the list stays empty. The scene writer adds its
/// own check (unbalanced blocks) through the same `report`.
#ifndef TAVENCAM_HOST_DIAGNOSTICS_H
#define TAVENCAM_HOST_DIAGNOSTICS_H

#include <cstddef>
#include <string>
#include <vector>

namespace tavencam::host {

/// Names of the host's checks.
namespace check {
inline constexpr const char *kChannelLeak = "channel-leak"; ///< channels left alive
inline constexpr const char *kDestroyedInstance =
    "destroyed-instance"; ///< call on a destroyed instance
inline constexpr const char *kDestroyedChannel =
    "destroyed-channel";                                   ///< call on a destroyed channel
inline constexpr const char *kBadHandle = "bad-handle";    ///< a handle the host never gave out
inline constexpr const char *kOutOfOrder = "out-of-order"; ///< a call the host did not expect now
inline constexpr const char *kUnbalancedBlocks = "unbalanced-blocks"; ///< block writer nesting
} // namespace check

struct Diagnostic {
    std::string check; ///< one of the names in `check`
    std::string text;  ///< what happened, for people
};

class Diagnostics {
public:
    void report(const char *check_name, std::string text);
    const std::vector<Diagnostic> &all() const { return list_; }
    bool empty() const { return list_.empty(); }
    /// Number of findings of one check.
    std::size_t count(const char *check_name) const;
    void clear() { list_.clear(); }
    /// Every finding on a line of its own ("check: text"); empty when there are none.
    std::string summary() const;

private:
    std::vector<Diagnostic> list_;
};

} // namespace tavencam::host

#endif
