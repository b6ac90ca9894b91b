// The envelope and variant-parameter services.
//
// Index
//   "Animation Envelopes 3"      the envelope function table the module calls
//   "LWVParmFuncs 3"             the variant-parameter function table
//   Helpers                      describing a channel, parsing a value text, creation
//                                failures on request, the service's construction
//   Host side                    groups, and the checks that a handle is live
//   Envelope service             groups, envelopes, keys and their evaluation
//   Variant-parameter service    channels: creation, copy, load, save, values, envelopes
//   A channel's own data         a channel's part of the saved state
#include "host/channels.h"

#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace tavencam::host {

namespace {

// Serves the module's envelope and variant-parameter calls from records the service owns. The SDK
// functions carry no host argument, so each forwarder finds the service through the current host,
// which must exist by then. Handles for channels, envelopes and groups are record addresses,
// checked before use; key handles are one-based positions. A channel is created first, then set up
// once to get its name and group; its base values and the keys of its own envelope are what copy,
// load and save carry. Destroyed records stay owned here, so that a late call can be recognised
// and reported.
ChannelService &service() {
    return Host::current()->channels();
}

// --- "Animation Envelopes 3" ---------------------------------------------------------
LWEnvelopeID env_create(LWChanGroupID group, const char *name, int type) {
    return service().create_envelope(group, name, type);
}
void env_destroy(LWEnvelopeID env) {
    service().destroy_envelope(env);
}
LWChanGroupID env_create_group(LWChanGroupID parent, const char *name) {
    return service().create_group(parent, name);
}
void env_destroy_group(LWChanGroupID group) {
    service().destroy_group(group);
}
double env_evaluate(LWEnvelopeID env, LWTime t) {
    return service().evaluate_envelope(env, t);
}
LWEnvKeyframeID env_create_key(LWEnvelopeID env, LWTime t, double value) {
    return service().create_key(env, t, value);
}
void env_destroy_key(LWEnvelopeID env, LWEnvKeyframeID key) {
    service().destroy_key(env, key);
}
LWEnvKeyframeID env_next_key(LWEnvelopeID env, LWEnvKeyframeID key) {
    return service().next_key(env, key);
}

// --- "LWVParmFuncs 3" ----------------------------------------------------------------
LWVParmID vp_create(int env_type, int tex_type) {
    return service().create_vparm(env_type, tex_type);
}
void vp_destroy(LWVParmID parm) {
    service().destroy_vparm(parm);
}
void vp_setup(LWVParmID parm, const char *channel_name, LWChanGroupID group, LWTxtrContextID,
              LWVP_EventFunc *, const char *plugin_name, void *user_data) {
    // The texture context and the event function are dropped here; the service gets neither.
    service().setup_vparm(parm, channel_name, group, plugin_name, user_data);
}
LWError vp_copy(LWVParmID to, LWVParmID from) {
    return service().copy_vparm(to, from);
}
LWError vp_load(LWVParmID parm, const LWLoadState *load) {
    return service().load_vparm(parm, load);
}
LWError vp_save(LWVParmID parm, const LWSaveState *save) {
    return service().save_vparm(parm, save);
}
double vp_get_val(LWVParmID parm, LWTime t, LWMicropolID, double *result) {
    // The micropolygon argument is not used: a value depends on the channel and the time alone.
    return service().get_val(parm, t, result);
}
int vp_set_val(LWVParmID parm, double *value) {
    return service().set_val(parm, value);
}
int vp_get_state(LWVParmID) {
    // Channel state is not kept: reading it gives 0 whatever vp_set_state was given.
    return 0;
}
void vp_set_state(LWVParmID, int) {}
void vp_edit_env(LWVParmID) {}
void vp_get_env(LWVParmID parm, LWEnvelopeID envs[3]) {
    service().get_env(parm, envs);
}

std::string describe(const Channel &c) {
    return c.name.empty() ? std::string("an unnamed channel") : "channel \"" + c.name + "\"";
}

constexpr const char *kChannelDataTag = "TCVP";
// load_channel refuses any other number, so a change to what save_channel writes needs a new
// version here and a reader for the old one if saved scenes are to load.
constexpr int kChannelDataVersion = 1;
// Big enough for the header string: tag, version, three %.17g numbers and a count.
constexpr int kChannelStringMax = 256;

/// Parses exactly `count` doubles separated by single spaces from `text`; false when the
/// text holds anything else.
bool parse_numbers(const char *text, double *values, int count) {
    const char *p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ' ') return false;
            ++p;
        }
        // strtod skips leading blanks by itself, so a doubled space has to be refused before the
        // call.
        if (*p == '\0' || *p == ' ') return false;
        char *end = nullptr;
        // strtod also reads "inf" and "nan", so callers must test the values for being finite. On
        // failure the earlier entries of values have already been written.
        values[i] = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
    }
    // Text after the last number is a refusal: "1 2 3" with a count of 2 stops at the second space
    // and gives false.
    return *p == '\0';
}

} // namespace

// Both tables are static and so shared by every ChannelService; each constructor writes the same
// function addresses into them, and the forwarders pick the service at call time.
LWEnvelopeFuncs ChannelService::envelope_funcs_{};
LWVParmFuncs ChannelService::vparm_funcs_{};

bool CreationFailures::next_fails() {
    // The attempt is counted before the lookup, so ordinals start from 1 when attempts_ starts at
    // 0. With fail_next_ at 1 and ordinal 3 listed, attempt 1 fails, 2 succeeds and 3 fails.
    ++attempts_;
    bool fail = false;
    if (fail_next_ > 0) {
        --fail_next_;
        fail = true;
    }
    // An attempt picked by both rules uses up one of fail_next_ but counts as a single failure.
    if (ordinals_.count(attempts_) != 0) fail = true;
    if (fail) ++failures_;
    return fail;
}

ChannelService::ChannelService(Diagnostics &diagnostics) : diagnostics_(diagnostics) {
    envelope_funcs_.create = env_create;
    envelope_funcs_.destroy = env_destroy;
    envelope_funcs_.createGroup = env_create_group;
    envelope_funcs_.destroyGroup = env_destroy_group;
    envelope_funcs_.evaluate = env_evaluate;
    envelope_funcs_.createKey = env_create_key;
    envelope_funcs_.destroyKey = env_destroy_key;
    envelope_funcs_.nextKey = env_next_key;

    vparm_funcs_.create = vp_create;
    vparm_funcs_.destroy = vp_destroy;
    vparm_funcs_.setup = vp_setup;
    vparm_funcs_.copy = vp_copy;
    vparm_funcs_.load = vp_load;
    vparm_funcs_.save = vp_save;
    vparm_funcs_.getVal = vp_get_val;
    vparm_funcs_.setVal = vp_set_val;
    vparm_funcs_.getState = vp_get_state;
    vparm_funcs_.setState = vp_set_state;
    vparm_funcs_.editEnv = vp_edit_env;
    vparm_funcs_.getEnv = vp_get_env;

    // This group stands in wherever a caller gives no parent or group.
    root_.name = "Scene";
}

ChannelService::~ChannelService() = default;

// --- host side -------------------------------------------------------------------------

ChanGroup *ChannelService::make_group(ChanGroup *parent, const std::string &name, void *item) {
    auto group = std::make_unique<ChanGroup>();
    group->name = name;
    group->parent = parent != nullptr ? parent : &root_;
    // A non-null item marks the group as the host's own, which destroy_group refuses to remove.
    group->item = item;
    // The address is taken before ownership moves into groups_. The record itself stays in place
    // on the heap as that list grows, so the pointer can serve as a handle.
    ChanGroup *raw = group.get();
    group->parent->children.push_back(raw);
    groups_.push_back(std::move(group));
    return raw;
}

ChanGroup *ChannelService::find_group(const ChanGroup *parent, const std::string &name) const {
    // Only direct children are searched, and of several with one name the earliest in the list is
    // returned.
    const ChanGroup *p = parent != nullptr ? parent : &root_;
    for (ChanGroup *child : p->children)
        if (child->name == name) return child;
    return nullptr;
}

Channel *ChannelService::find_channel(const ChanGroup *group, const std::string &name) const {
    // Here null finds nothing, unlike in find_group, where it means the root.
    if (group == nullptr) return nullptr;
    for (Channel *c : group->channels)
        if (!c->destroyed && c->name == name) return c;
    return nullptr;
}

std::vector<Channel *> ChannelService::live_channels(const void *owner) const {
    // A null owner selects the live channels of all owners, in the order of their creation.
    std::vector<Channel *> list;
    for (const auto &c : channels_)
        if (!c->destroyed && (owner == nullptr || c->owner == owner)) list.push_back(c.get());
    return list;
}

Channel *ChannelService::channel_from(LWVParmID id) const {
    // The handle is only compared with the addresses owned here and never read through, so an
    // unknown value simply gives null. A destroyed channel is still found, since its record
    // remains.
    auto *c = reinterpret_cast<Channel *>(id);
    if (c == nullptr) return nullptr;
    for (const auto &own : channels_)
        if (own.get() == c) return c;
    return nullptr;
}

ChanGroup *ChannelService::group_from(LWChanGroupID id) const {
    auto *g = reinterpret_cast<ChanGroup *>(id);
    if (g == nullptr) return nullptr;
    // The root is a member and not in groups_, so it needs a test of its own.
    if (g == &root_) return g;
    for (const auto &own : groups_)
        if (own.get() == g) return g;
    return nullptr;
}

Channel *ChannelService::live_channel(LWVParmID parm, const char *what) {
    // Tells an unknown handle from a destroyed channel, so that each gets its own diagnostic. The
    // second can name the channel because destroy_vparm leaves the record in channels_. Callers
    // must stop on null; the report has been made by then.
    auto *c = reinterpret_cast<Channel *>(parm);
    if (c == nullptr || c->magic != Channel::kMagic) {
        diagnostics_.report(check::kBadHandle,
                            std::string(what) + " was given a channel the host never created");
        return nullptr;
    }
    if (c->destroyed) {
        diagnostics_.report(check::kDestroyedChannel,
                            std::string(what) + " was called on destroyed " + describe(*c));
        return nullptr;
    }
    return c;
}

Envelope *ChannelService::live_envelope(LWEnvelopeID env, const char *what) {
    auto *e = reinterpret_cast<Envelope *>(env);
    if (e == nullptr || e->magic != Envelope::kMagic) {
        diagnostics_.report(check::kBadHandle,
                            std::string(what) + " was given an envelope the host never created");
        return nullptr;
    }
    // destroy_vparm marks only the channel, so an envelope that belongs to a channel has to be
    // judged by the channel's mark as well as its own.
    if (e->destroyed || (e->channel != nullptr && e->channel->destroyed)) {
        diagnostics_.report(check::kDestroyedChannel,
                            std::string(what) + " was called on a destroyed envelope");
        return nullptr;
    }
    return e;
}

ChanGroup *ChannelService::known_group(LWChanGroupID group, const char *what) {
    // A null handle is a valid request for the root and is not reported. A null result therefore
    // means only that the group is unknown.
    if (group == nullptr) return &root_;
    ChanGroup *g = group_from(group);
    if (g == nullptr)
        diagnostics_.report(check::kBadHandle,
                            std::string(what) + " was given a group the host never created");
    return g;
}

// --- envelope service --------------------------------------------------------------------

LWChanGroupID ChannelService::create_group(LWChanGroupID parent, const char *name) {
    ChanGroup *p = known_group(parent, "createGroup");
    if (p == nullptr) return nullptr;
    // Asked after the parent is checked, so a call refused for a bad parent does not use up a
    // requested failure.
    if (group_failures_.next_fails()) return nullptr;
    // The null item marks the group as the module's, which lets destroy_group accept it later.
    return reinterpret_cast<LWChanGroupID>(make_group(p, name != nullptr ? name : "", nullptr));
}

void ChannelService::destroy_group(LWChanGroupID group) {
    ChanGroup *g = group_from(group);
    // The root and groups tied to an item belong to the host, so they are refused in the same way
    // as an unknown handle.
    if (g == nullptr || g == &root_ || g->item != nullptr) {
        diagnostics_.report(check::kBadHandle,
                            "destroyGroup was given a group the module did not create");
        return;
    }
    // The record stays (handles must not dangle); it leaves its parent's list.
    auto &siblings = g->parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (*it == g) {
            siblings.erase(it);
            break;
        }
    }
}

LWEnvelopeID ChannelService::create_envelope(LWChanGroupID group, const char *name, int) {
    ChanGroup *g = known_group(group, "envelope create");
    if (g == nullptr) return nullptr;
    // The envelope stands alone: it is not tied to a channel here, and the requested type is not
    // kept.
    auto env = std::make_unique<Envelope>();
    env->name = name != nullptr ? name : "";
    env->group = g;
    Envelope *raw = env.get();
    envelopes_.push_back(std::move(env));
    return reinterpret_cast<LWEnvelopeID>(raw);
}

void ChannelService::destroy_envelope(LWEnvelopeID env) {
    Envelope *e = live_envelope(env, "envelope destroy");
    if (e == nullptr) return;
    // A channel's envelope is part of the Channel record and goes with it through destroy_vparm,
    // so it cannot be destroyed by itself.
    if (e->channel != nullptr) {
        diagnostics_.report(check::kBadHandle,
                            "envelope destroy was given the envelope of " + describe(*e->channel));
        return;
    }
    e->destroyed = true;
}

double ChannelService::evaluate_envelope(LWEnvelopeID env, LWTime t) {
    Envelope *e = live_envelope(env, "envelope evaluate");
    if (e == nullptr) return 0.0;
    // An envelope tied to a channel answers with the channel's value, so that evaluate and getVal
    // agree; one standing alone is read from its keys, with 0.0 as the value to fall back on.
    if (e->channel != nullptr) return e->channel->value(t);
    return e->keys.value(t, 0.0);
}

LWEnvKeyframeID ChannelService::create_key(LWEnvelopeID env, LWTime t, double value) {
    Envelope *e = live_envelope(env, "createKey");
    if (e == nullptr) return nullptr;
    e->keys.set_key(t, value);
    const auto &keys = e->keys.keys();
    // The list is searched for the time just set, and the handle is the index plus one because 0
    // would read as null: a key found at index 1 gets handle 2. As a position, a handle does not
    // follow its key when keys are added or removed before it.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].time == t) return reinterpret_cast<LWEnvKeyframeID>(i + 1);
    // Reached when no key has exactly this time, as with a NaN, which equals nothing.
    return nullptr;
}

void ChannelService::destroy_key(LWEnvelopeID env, LWEnvKeyframeID key) {
    Envelope *e = live_envelope(env, "destroyKey");
    if (e == nullptr) return;
    const auto index = reinterpret_cast<std::uintptr_t>(key);
    if (index == 0 || index > e->keys.size()) {
        diagnostics_.report(check::kBadHandle, "destroyKey was given a key the envelope lacks");
        return;
    }
    // Keys are removed by time, so the one-based handle is first turned back into its key: handle
    // 2 reads the time at index 1.
    e->keys.remove_key(e->keys.keys()[index - 1].time);
}

LWEnvKeyframeID ChannelService::next_key(LWEnvelopeID env, LWEnvKeyframeID key) {
    Envelope *e = live_envelope(env, "nextKey");
    if (e == nullptr) return nullptr;
    const auto index = reinterpret_cast<std::uintptr_t>(key); // 0 asks for the first key
    // The handle of a key is also the zero-based index of the one after it. With three keys the
    // calls go from 0 to 1, 2 and 3, and then give null.
    if (index >= e->keys.size()) return nullptr;
    return reinterpret_cast<LWEnvKeyframeID>(index + 1);
}

// --- variant-parameter service -------------------------------------------------------------

LWVParmID ChannelService::create_vparm(int env_type, int tex_type) {
    if (env_type != LWVP_FLOAT) {
        diagnostics_.report(check::kOutOfOrder, "variant parameter create was asked for type " +
                                                    std::to_string(env_type) +
                                                    "; this host serves type 16 only");
        return nullptr;
    }
    // Asked only once the type is accepted, so a refused type does not count as an attempt.
    if (channel_failures_.next_fails()) return nullptr;
    auto channel = std::make_unique<Channel>();
    channel->type = env_type;
    channel->tex_type = tex_type;
    // May be null when no owner is current; setup_vparm then takes the user data as owner.
    channel->owner = current_owner_;
    // The link leads from the envelope back to its channel. It stays right after the move below,
    // since only the owning pointer moves and not the record.
    channel->envelope.channel = channel.get();
    Channel *raw = channel.get();
    channels_.push_back(std::move(channel));
    return reinterpret_cast<LWVParmID>(raw);
}

void ChannelService::destroy_vparm(LWVParmID parm) {
    Channel *c = live_channel(parm, "destroy");
    if (c == nullptr) return;
    // The record is marked and not freed, so that live_channel can report later uses of the
    // handle.
    c->destroyed = true;
    // A channel that was never set up is in no group's list.
    if (c->group != nullptr) {
        auto &list = c->group->channels;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == c) {
                list.erase(it);
                break;
            }
        }
    }
}

void ChannelService::setup_vparm(LWVParmID parm, const char *channel_name, LWChanGroupID group,
                                 const char *plugin_name, void *user_data) {
    Channel *c = live_channel(parm, "setup");
    if (c == nullptr) return;
    ChanGroup *g = known_group(group, "setup");
    if (g == nullptr) return;
    // The group doubles as the sign that setup has run: a null handle was turned into the root
    // above, so every channel that was set up has one. A second setup would enter the channel into
    // a group's list twice.
    if (c->group != nullptr) {
        diagnostics_.report(check::kOutOfOrder, "setup was called twice on " + describe(*c));
        return;
    }
    c->name = channel_name != nullptr ? channel_name : "";
    c->envelope.name = c->name;
    c->group = g;
    c->envelope.group = g;
    c->plugin_name = plugin_name != nullptr ? plugin_name : "";
    c->user_data = user_data;
    // An owner recorded at creation takes precedence over the user data.
    if (c->owner == nullptr) c->owner = user_data;
    g->channels.push_back(c);
}

LWError ChannelService::copy_vparm(LWVParmID to, LWVParmID from) {
    Channel *dst = live_channel(to, "copy");
    Channel *src = live_channel(from, "copy");
    // Both handles are looked up before this test, so that two bad ones are both reported.
    if (dst == nullptr || src == nullptr) return "copy: not a live channel";
    for (int i = 0; i < 3; ++i) dst->base[i] = src->base[i];
    // Only base values and keys are copied; the target keeps its own name, group, owner and user
    // data.
    dst->envelope.keys = src->envelope.keys;
    return nullptr;
}

LWError ChannelService::load_vparm(LWVParmID parm, const LWLoadState *load) {
    Channel *c = live_channel(parm, "load");
    if (c == nullptr) return "load: not a live channel";
    if (load == nullptr || load->readStr == nullptr) return "load: no scene reader";
    return load_channel(*c, *load);
}

LWError ChannelService::save_vparm(LWVParmID parm, const LWSaveState *save) {
    Channel *c = live_channel(parm, "save");
    if (c == nullptr) return "save: not a live channel";
    if (save == nullptr || save->writeStr == nullptr) return "save: no scene writer";
    save_channel(*c, *save);
    return nullptr;
}

double ChannelService::get_val(LWVParmID parm, LWTime t, double *result) {
    auto *c = reinterpret_cast<Channel *>(parm);
    // A module samples every channel at every evaluation, so a live channel is served
    // straight away; anything else takes the reporting path out of line.
    if (c == nullptr || c->magic != Channel::kMagic || c->destroyed)
        return refuse_get_val(parm, result);
    const double v = c->value(t);
    // The caller may pass null when it needs the returned value alone. Only the first component
    // follows the time; the other two are the base values as they were set.
    if (result != nullptr) {
        result[0] = v;
        result[1] = c->base[1];
        result[2] = c->base[2];
    }
    return v;
}

double ChannelService::refuse_get_val(LWVParmID parm, double *result) {
    live_channel(parm, "getVal"); // reports the handle
    // Zeros are written so that a caller which ignores the refusal does not read unset numbers.
    if (result != nullptr) result[0] = result[1] = result[2] = 0.0;
    return 0.0;
}

int ChannelService::set_val(LWVParmID parm, const double *value) {
    Channel *c = live_channel(parm, "setVal");
    if (c == nullptr || value == nullptr) return 0;
    // Reads three doubles, so value must point to at least that many. The keys are left as they
    // are.
    for (int i = 0; i < 3; ++i) c->base[i] = value[i];
    return 1;
}

void ChannelService::get_env(LWVParmID parm, LWEnvelopeID envs[3]) {
    if (envs == nullptr) return;
    // Cleared before the handle is checked, so the caller finds nulls after a refusal too.
    envs[0] = envs[1] = envs[2] = nullptr;
    Channel *c = live_channel(parm, "getEnv");
    // A channel without keys shows no envelope, and one with keys shows it in the first slot only,
    // as a channel here has a single envelope.
    if (c != nullptr && c->keyed()) envs[0] = reinterpret_cast<LWEnvelopeID>(&c->envelope);
}

// --- a channel's own data --------------------------------------------------------------------

void ChannelService::save_channel(const Channel &channel, const LWSaveState &save) {
    char text[kChannelStringMax];
    const auto &keys = channel.envelope.keys.keys();
    // One header string holds the tag, version, three base values and key count, and one string
    // per key follows. A channel with base 1.5, 0, 0 and two keys starts with "TCVP 1 1.5 0 0 2".
    // Seventeen significant digits are enough for strtod to give back the same double.
    std::snprintf(text, sizeof text, "%s %d %.17g %.17g %.17g %llu", kChannelDataTag,
                  kChannelDataVersion, channel.base[0], channel.base[1], channel.base[2],
                  static_cast<unsigned long long>(keys.size()));
    save.writeStr(save.writeData, text);
    for (const Key &key : keys) {
        std::snprintf(text, sizeof text, "%.17g %.17g", key.time, key.value);
        save.writeStr(save.writeData, text);
    }
}

// Reads and checks everything into local storage before touching the channel, so a refusal leaves
// the channel as it was, though the reader has moved on. Returns null on success, else the reason.
const char *ChannelService::load_channel(Channel &channel, const LWLoadState &load) {
    char text[kChannelStringMax];
    const int length = load.readStr(load.readData, text, kChannelStringMax);
    if (length < 0) return "channel data is missing";
    text[kChannelStringMax - 1] = '\0';
    const std::size_t tag_length = std::strlen(kChannelDataTag);
    // The space is required too, so a longer word that merely begins with the tag is refused.
    if (std::strncmp(text, kChannelDataTag, tag_length) != 0 || text[tag_length] != ' ')
        return "channel data does not start with its tag";
    // Filled in the order save_channel writes: version, the three base values, key count.
    double header[5];
    if (!parse_numbers(text + tag_length + 1, header, 5)) return "channel data header is malformed";
    // A channel's values keep the rule of every key value: finite.
    for (int i = 1; i <= 3; ++i)
        if (!std::isfinite(header[i])) return "the channel's value is not a finite number";
    if (header[0] != kChannelDataVersion) return "channel data has an unknown version";
    const double count = header[4];
    // Written as a negation so that a NaN count is refused too. The upper limit is tested before
    // the cast, which keeps the cast within the range of long and bounds the reserve below; the
    // last test refuses fractions, as 2.5 would become 2.
    if (!(count >= 0.0) || count > 1e7 || count != static_cast<double>(static_cast<long>(count)))
        return "channel data has a bad key count";
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < static_cast<long>(count); ++i) {
        // The count in the header is a promise: fewer strings than that, or another kind of item
        // among them, refuses the whole channel.
        if (load.readStr(load.readData, text, kChannelStringMax) < 0)
            return "channel data ends before its last key";
        text[kChannelStringMax - 1] = '\0';
        double pair[2];
        if (!parse_numbers(text, pair, 2)) return "channel data has a malformed key";
        if (!std::isfinite(pair[0]) || !std::isfinite(pair[1]))
            return "a key of the channel is not a finite number";
        keys.push_back(Key{pair[0], pair[1]});
    }
    // From here on nothing can be refused, so base values and keys change together.
    channel.base[0] = header[1];
    channel.base[1] = header[2];
    channel.base[2] = header[3];
    channel.envelope.keys.assign(keys);
    return nullptr;
}

} // namespace tavencam::host
