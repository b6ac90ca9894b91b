/// Channel groups, envelopes and variant parameters: the host's "Animation Envelopes 3"
/// and "LWVParmFuncs 3" services.
///
/// Groups form a tree: every scene item owns a group (created with the item), a module
/// creates groups of its own under it with `createGroup`. A variant parameter
/// (`Channel`) holds a base value and an envelope of keys; its value at a time is the
/// envelope's when the envelope has keys, else the base value. `setVal` changes only the
/// base value: keys rule `getVal` (a keyed channel keeps following its keys).
///
/// `save` writes a channel's own data as text strings through the given LWSaveState:
/// first "TCVP 1 <base0> <base1> <base2> <key count>", then one "<time> <value>" string per
/// key, every number printed with "%.17g" so that `load` restores it bit for bit. `load`
/// reads the same strings and changes the channel only when all of them parsed.
///
/// Channels and groups are never freed while the service lives: a destroyed channel
/// stays as a marked record, so that a late call on it is reported as a diagnostic
/// instead of touching freed memory. Tests and the scene file reach channels through
/// `find_group`, `find_channel` and the public records. Group and channel creation can
/// be told to fail (`group_failures`, `channel_failures`) so that a module's failure
/// paths can be taken.
#ifndef TAVENCAM_HOST_CHANNELS_H
#define TAVENCAM_HOST_CHANNELS_H

#include "host/diagnostics.h"
#include "host/keys.h"
#include "sdk/lwenvel.h"
#include "sdk/lwvparm.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavencam::host {

struct Channel;

// Handles given to the module (LWChanGroupID, LWEnvelopeID, LWVParmID) are the
// addresses of these records; each starts with a magic word checked on every call.
// An envelope key handle is the key's position in its envelope plus one, valid until
// the envelope's keys change.

/// A channel group; `item` is the scene item whose own group this is (null otherwise).
struct ChanGroup {
    static constexpr std::uint32_t kMagic = 0x43475250u;
    std::uint32_t magic = kMagic;
    std::string name;
    ChanGroup *parent = nullptr;
    std::vector<ChanGroup *> children; ///< in creation order
    std::vector<Channel *> channels;   ///< channels set up in this group, in order
    void *item = nullptr;
};

/// An envelope: a named key track. A channel's envelope is embedded in the channel.
struct Envelope {
    static constexpr std::uint32_t kMagic = 0x43454E56u;
    std::uint32_t magic = kMagic;
    std::string name;
    ChanGroup *group = nullptr;
    KeyTrack keys;
    Channel *channel = nullptr; ///< the owning channel, null for a free envelope
    bool destroyed = false;
};

/// A variant parameter (type LWVP_FLOAT: one element used, elements 1 and 2 are kept).
struct Channel {
    static constexpr std::uint32_t kMagic = 0x43565052u;
    std::uint32_t magic = kMagic;
    int type = LWVP_FLOAT;
    int tex_type = LWVPDT_NOTXTR;
    std::string name;           ///< set by setup
    ChanGroup *group = nullptr; ///< set by setup
    std::string plugin_name;
    void *user_data = nullptr;
    void *owner = nullptr; ///< the instance that was being served when it was created
    double base[3] = {0.0, 0.0, 0.0};
    Envelope envelope;
    bool destroyed = false;

    bool keyed() const { return !envelope.keys.empty(); }
    /// Value of element 0 at `time`: the keys when keyed, else the base value.
    double value(double time) const { return envelope.keys.value(time, base[0]); }
};

/// Makes creations fail on demand. Attempts are counted from 1 over the life of the plan
/// (failed attempts included); an attempt fails when it falls in the "fail next" window
/// or its ordinal was listed.
class CreationFailures {
public:
    /// The next `n` attempts fail.
    void fail_next(int n) { fail_next_ = n; }
    /// The attempts with these ordinals fail.
    void fail_ordinals(std::set<long> ordinals) { ordinals_ = std::move(ordinals); }
    void clear() {
        fail_next_ = 0;
        ordinals_.clear();
    }
    long attempts() const { return attempts_; }
    long failures() const { return failures_; }
    /// Counts one attempt; true when it is to fail.
    bool next_fails();

private:
    int fail_next_ = 0;
    std::set<long> ordinals_;
    long attempts_ = 0;
    long failures_ = 0;
};

class ChannelService {
public:
    explicit ChannelService(Diagnostics &diagnostics);
    ~ChannelService();
    ChannelService(const ChannelService &) = delete;
    ChannelService &operator=(const ChannelService &) = delete;

    /// The service records handed out as globals.
    LWEnvelopeFuncs *envelope_funcs() { return &envelope_funcs_; }
    LWVParmFuncs *vparm_funcs() { return &vparm_funcs_; }

    CreationFailures &group_failures() { return group_failures_; }
    CreationFailures &channel_failures() { return channel_failures_; }

    /// The instance the host is serving now; new channels are attributed to it.
    void set_current_owner(void *instance) { current_owner_ = instance; }

    // --- host side -------------------------------------------------------------------
    /// A group created by the host itself (an item's own group); never fails.
    ChanGroup *make_group(ChanGroup *parent, const std::string &name, void *item);
    /// The child group of `parent` with this name (the first one), or null.
    ChanGroup *find_group(const ChanGroup *parent, const std::string &name) const;
    /// The live channel of `group` with this name, or null.
    Channel *find_channel(const ChanGroup *group, const std::string &name) const;
    /// Every channel ever created, destroyed ones included, in creation order.
    const std::vector<std::unique_ptr<Channel>> &all_channels() const { return channels_; }
    /// Live channels attributed to `owner` (all live channels when owner is null).
    std::vector<Channel *> live_channels(const void *owner = nullptr) const;
    /// Null unless `id` is a channel of this service (destroyed or not).
    Channel *channel_from(LWVParmID id) const;
    ChanGroup *group_from(LWChanGroupID id) const;

    /// Writes a channel's own data through `save` (format in the header comment).
    static void save_channel(const Channel &channel, const LWSaveState &save);
    /// Reads what save_channel wrote; on an error returns its text and leaves the
    /// channel unchanged.
    static const char *load_channel(Channel &channel, const LWLoadState &load);

    // --- service calls (the records' functions forward here) --------------------------
    LWChanGroupID create_group(LWChanGroupID parent, const char *name);
    void destroy_group(LWChanGroupID group);
    LWEnvelopeID create_envelope(LWChanGroupID group, const char *name, int type);
    void destroy_envelope(LWEnvelopeID env);
    double evaluate_envelope(LWEnvelopeID env, LWTime t);
    LWEnvKeyframeID create_key(LWEnvelopeID env, LWTime t, double value);
    void destroy_key(LWEnvelopeID env, LWEnvKeyframeID key);
    LWEnvKeyframeID next_key(LWEnvelopeID env, LWEnvKeyframeID key);

    LWVParmID create_vparm(int env_type, int tex_type);
    void destroy_vparm(LWVParmID parm);
    void setup_vparm(LWVParmID parm, const char *channel_name, LWChanGroupID group,
                     const char *plugin_name, void *user_data);
    LWError copy_vparm(LWVParmID to, LWVParmID from);
    LWError load_vparm(LWVParmID parm, const LWLoadState *load);
    LWError save_vparm(LWVParmID parm, const LWSaveState *save);
    /// Allocation-free: called at every evaluation for every channel.
    double get_val(LWVParmID parm, LWTime t, double *result);
    int set_val(LWVParmID parm, const double *value);
    void get_env(LWVParmID parm, LWEnvelopeID envs[3]);

private:
    /// The live channel behind `parm`; reports and returns null for a foreign or
    /// destroyed handle (`what` names the call).
    Channel *live_channel(LWVParmID parm, const char *what);
    /// getVal on a foreign or destroyed handle: reports it, zeroes `result`, answers 0.
    double refuse_get_val(LWVParmID parm, double *result);
    Envelope *live_envelope(LWEnvelopeID env, const char *what);
    ChanGroup *known_group(LWChanGroupID group, const char *what);

    Diagnostics &diagnostics_;
    // Process-wide: a module may keep these records for its whole life, across hosts.
    static LWEnvelopeFuncs envelope_funcs_;
    static LWVParmFuncs vparm_funcs_;
    CreationFailures group_failures_;
    CreationFailures channel_failures_;
    void *current_owner_ = nullptr;
    ChanGroup root_;
    std::vector<std::unique_ptr<ChanGroup>> groups_;
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<std::unique_ptr<Envelope>> envelopes_;
};

} // namespace tavencam::host

#endif
