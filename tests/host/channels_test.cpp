// The envelope and variant-parameter services: groups, channel values and keys, a
// channel's own data saved and loaded bit for bit, injected creation failures, and the
// checks on handles.
#include "host/host.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using tavencam::host::Channel;
using tavencam::host::Host;
using tavencam::host::Item;
namespace check = tavencam::host::check;

// Asks the host for a service by name, as a plugin does. The cast is unchecked, so T must be the
// type that belongs to the name.
template <class T>
T *global(const char *name) {
    return static_cast<T *>(Host::global_func()(name, GFUSE_TRANSIENT));
}

// Members are initialised in the order they are declared, so host has to stay first: the item and
// the service tables come from it. Every test gets its own Host, and with it diagnostics and
// failure counts that start afresh.
struct ChannelFixture : ::testing::Test {
    Host host;
    Item &item = host.scene().add_item(LWI_CAMERA, "Camera");
    LWEnvelopeFuncs *env = global<LWEnvelopeFuncs>(LWENVELOPEFUNCS_GLOBAL);
    LWVParmFuncs *vp = global<LWVParmFuncs>(LWVPARMFUNCS_GLOBAL);
    LWItemInfo *info = global<LWItemInfo>(LWITEMINFO_GLOBAL);

    LWChanGroupID make_group(const char *name) {
        return env->createGroup(info->chanGroup(item.id), name);
    }
    // Creates the parameter, then names it and puts it in the group, then sets its base value. A
    // refused creation returns null before setup can touch the handle.
    LWVParmID make_channel(LWChanGroupID group, const char *name, double base) {
        LWVParmID parm = vp->create(LWVP_FLOAT, LWVPDT_NOTXTR);
        if (parm == nullptr) return nullptr;
        vp->setup(parm, name, group, nullptr, nullptr, "Test", nullptr);
        // setVal takes three components; a float channel's value is the first, and the others stay
        // zero.
        double value[3] = {base, 0.0, 0.0};
        vp->setVal(parm, value);
        return parm;
    }
};

TEST_F(ChannelFixture, ChannelHoldsItsBaseValueUntilKeyedAndThenFollowsItsKeys) {
    LWChanGroupID group = make_group("Tavencam_v2");
    ASSERT_NE(group, nullptr);
    LWVParmID parm = make_channel(group, "ShakeAmount", 0.7);
    ASSERT_NE(parm, nullptr);

    // The host finds it under the item's group.
    auto *g = host.channels().find_group(item.group, "Tavencam_v2");
    // A handle is the address of the host's own object, so the two can be compared after a cast.
    ASSERT_EQ(reinterpret_cast<LWChanGroupID>(g), group);
    Channel *ch = host.channels().find_channel(g, "ShakeAmount");
    ASSERT_EQ(reinterpret_cast<LWVParmID>(ch), parm);
    EXPECT_EQ(ch->plugin_name, "Test");

    // Starting from -1 shows that getVal also writes the value to the array, besides returning it.
    double result[3] = {-1, -1, -1};
    for (double t : {-5.0, 0.0, 3.3}) {
        EXPECT_EQ(vp->getVal(parm, t, nullptr, result), 0.7);
        EXPECT_EQ(result[0], 0.7);
    }
    // getEnv fills an array of three, so a single pointer would be overrun. The first entry stays
    // null until the channel has keys.
    LWEnvelopeID envs[3];
    vp->getEnv(parm, envs);
    EXPECT_EQ(envs[0], nullptr);

    // Between the keys (0, 1) and (2, 3) the value runs linearly, so time 1 gives 2 and time 0.5
    // gives 1.5. Outside them the nearest key holds: 1 at time -1 and 3 at time 9.
    ch->envelope.keys.set_key(0.0, 1.0);
    ch->envelope.keys.set_key(2.0, 3.0);
    EXPECT_EQ(vp->getVal(parm, -1.0, nullptr, result), 1.0);
    EXPECT_EQ(vp->getVal(parm, 1.0, nullptr, result), 2.0);
    EXPECT_EQ(vp->getVal(parm, 9.0, nullptr, result), 3.0);
    vp->getEnv(parm, envs);
    ASSERT_NE(envs[0], nullptr);
    EXPECT_EQ(env->evaluate(envs[0], 0.5), 1.5);

    // setVal on a keyed channel changes its base value only; the keys keep ruling.
    double value[3] = {9.0, 0.0, 0.0};
    vp->setVal(parm, value);
    EXPECT_EQ(ch->base[0], 9.0);
    EXPECT_EQ(vp->getVal(parm, 1.0, nullptr, result), 2.0);
    // With the keys gone the base value set meanwhile, 9, comes through.
    ch->envelope.keys.clear();
    EXPECT_EQ(vp->getVal(parm, 1.0, nullptr, result), 9.0);

    // Destroying the parameter also takes it out of its group, so the lookup by name finds
    // nothing.
    vp->destroy(parm);
    EXPECT_EQ(host.channels().find_channel(g, "ShakeAmount"), nullptr);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(ChannelFixture, EnvelopeServiceKeysAndEnumeratesKeys) {
    LWEnvelopeID e = env->create(make_group("G"), "Curve", LWET_FLOAT);
    ASSERT_NE(e, nullptr);
    // The later key is made first, yet the enumeration below starts with the one at 0, so keys are
    // ordered by time and not by creation. Halfway between 10 and 20 the curve gives 15.
    EXPECT_NE(env->createKey(e, 2.0, 20.0), nullptr);
    EXPECT_NE(env->createKey(e, 0.0, 10.0), nullptr);
    EXPECT_EQ(env->evaluate(e, 1.0), 15.0);
    int keys = 0;
    for (LWEnvKeyframeID k = env->nextKey(e, nullptr); k != nullptr; k = env->nextKey(e, k)) ++keys;
    EXPECT_EQ(keys, 2);
    env->destroyKey(e, env->nextKey(e, nullptr)); // the key at 0
    // The key at 2 is the only one left, so its value 20 holds at earlier times too.
    EXPECT_EQ(env->evaluate(e, 0.0), 20.0);
    env->destroy(e);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
    // Deliberate use of a destroyed handle: the host records it, which is why the empty
    // diagnostics are checked before this call.
    env->evaluate(e, 0.0);
    EXPECT_EQ(host.diagnostics().count(check::kDestroyedChannel), 1u);
}

TEST_F(ChannelFixture, SaveAndLoadRestoreAChannelBitForBit) {
    LWChanGroupID group = make_group("G");
    // The sum is not exactly 0.3, so a save that rounds to a few digits would lose its last bits.
    LWVParmID parm = make_channel(group, "A", 0.1 + 0.2);
    Channel *ch = host.channels().channel_from(parm);
    // Negative zero compares equal to zero, so only the byte comparison below can tell whether its
    // sign survived.
    ch->base[1] = -0.0;
    ch->base[2] = 1e-310; // subnormal
    ch->envelope.keys.set_key(1.0 / 3.0, std::nextafter(1.0, 2.0));
    ch->envelope.keys.set_key(-2.5, -1e300);
    ch->envelope.keys.set_key(7.0, std::numeric_limits<double>::max());

    host_test::StringStore store;
    EXPECT_EQ(vp->save(parm, &store.save()), nullptr);
    ASSERT_EQ(store.strings.size(), 4u); // header + three keys

    LWVParmID copy = make_channel(group, "B", 5.0);
    Channel *back = host.channels().channel_from(copy);
    // The saved channel has no key at 0, so a load that merged instead of replacing would leave
    // four keys, not three.
    back->envelope.keys.set_key(0.0, 42.0); // replaced by the load
    EXPECT_EQ(vp->load(copy, &store.load()), nullptr);
    EXPECT_EQ(std::memcmp(back->base, ch->base, sizeof ch->base), 0);
    const auto &a = ch->envelope.keys.keys();
    const auto &b = back->envelope.keys.keys();
    ASSERT_EQ(a.size(), b.size());
    // Comparing raw bytes works only while the key type has no padding.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]), 0);

    // A value that is not finite, in the header or a key, is refused and changes nothing.
    for (const char *planted : {"nan", "inf", "-inf"}) {
        for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
            host_test::StringStore one;
            one.strings = store.strings;
            // Index 0 rewrites the header but keeps its count of 3, giving "TCVP 1 nan 0 0 3";
            // index 2 rewrites the second key as "0.5 nan". The number is thus the only fault.
            one.strings[i] =
                (i == 0 ? "TCVP 1 " : "0.5 ") + std::string(planted) + (i == 0 ? " 0 0 3" : "");
            EXPECT_NE(vp->load(copy, &one.load()), nullptr) << one.strings[i];
            // When the bad value sits in a key, the header and the first key have already been
            // read, so nothing may be applied until the whole set has proved good.
            EXPECT_EQ(std::memcmp(back->base, ch->base, sizeof ch->base), 0) << one.strings[i];
            ASSERT_EQ(back->envelope.keys.keys().size(), a.size()) << one.strings[i];
        }
    }

    // A channel without keys round-trips as well.
    ch->envelope.keys.clear();
    // The copy still holds three keys here, so loading a count of zero has to remove them.
    host_test::StringStore plain;
    vp->save(parm, &plain.save());
    EXPECT_EQ(vp->load(copy, &plain.load()), nullptr);
    EXPECT_FALSE(back->keyed());
    EXPECT_EQ(back->base[0], 0.1 + 0.2);
}

TEST_F(ChannelFixture, BadChannelDataIsRefusedAndChangesNothing) {
    LWVParmID parm = make_channel(make_group("G"), "A", 2.0);
    Channel *ch = host.channels().channel_from(parm);
    ch->envelope.keys.set_key(0.0, 1.0);
    // A header is the tag, the version, three base values and the key count, followed by one "time
    // value" string for each key. "Missing key" promises two keys and supplies one.
    const struct {
        const char *what;
        std::vector<std::string> strings;
    } cases[] = {
        {"nothing", {}},
        {"wrong tag", {"XXXX 1 0 0 0 0"}},
        {"unknown version", {"TCVP 2 0 0 0 0"}},
        {"short header", {"TCVP 1 0 0 0"}},
        {"junk after header", {"TCVP 1 0 0 0 0 x"}},
        {"negative count", {"TCVP 1 0 0 0 -1"}},
        {"fractional count", {"TCVP 1 0 0 0 1.5"}},
        {"missing key", {"TCVP 1 0 0 0 2", "0 1"}},
        {"malformed key", {"TCVP 1 0 0 0 1", "0,1"}},
        {"key with three numbers", {"TCVP 1 0 0 0 1", "0 1 2"}},
    };
    // The same channel goes through every case. The headers carry a base of 0, so one applied
    // before the refusal would show as 0 where 2 is expected.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        host_test::StringStore store;
        store.strings = c.strings;
        EXPECT_NE(vp->load(parm, &store.load()), nullptr);
        EXPECT_EQ(ch->base[0], 2.0);
        ASSERT_EQ(ch->envelope.keys.size(), 1u);
        EXPECT_EQ(ch->envelope.keys.keys()[0].value, 1.0);
    }
}

TEST_F(ChannelFixture, GroupAndChannelCreationFailOnDemand) {
    // One failure is armed, so the first call is refused and the second succeeds; attempts counts
    // both.
    host.channels().group_failures().fail_next(1);
    EXPECT_EQ(make_group("G"), nullptr);
    LWChanGroupID group = make_group("G");
    EXPECT_NE(group, nullptr);
    EXPECT_EQ(host.channels().group_failures().attempts(), 2);

    // Ordinals count from 1: of the five creations the second and fourth fail, which are i = 1 and
    // i = 3.
    host.channels().channel_failures().fail_ordinals({2, 4});
    std::vector<bool> made;
    for (int i = 0; i < 5; ++i) made.push_back(vp->create(LWVP_FLOAT, LWVPDT_NOTXTR) != nullptr);
    EXPECT_EQ(made, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(host.channels().channel_failures().failures(), 2);

    // Exactly the next two creations fail and the third succeeds, so the injection ends by itself.
    host.channels().channel_failures().fail_next(2);
    EXPECT_EQ(vp->create(LWVP_FLOAT, LWVPDT_NOTXTR), nullptr);
    EXPECT_EQ(vp->create(LWVP_FLOAT, LWVPDT_NOTXTR), nullptr);
    EXPECT_NE(vp->create(LWVP_FLOAT, LWVPDT_NOTXTR), nullptr);
    // Injected failures are the host's doing, not misuse by the caller, so they leave no
    // diagnostics.
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(ChannelFixture, CallsOnDestroyedOrForeignHandlesAreDiagnosed) {
    LWVParmID parm = make_channel(make_group("G"), "A", 1.0);
    vp->destroy(parm);
    double result[3] = {5, 5, 5};
    EXPECT_EQ(vp->getVal(parm, 0.0, nullptr, result), 0.0);
    vp->destroy(parm);
    // The read and the second destroy count once each; the first destroy was legitimate.
    EXPECT_EQ(host.diagnostics().count(check::kDestroyedChannel), 2u);

    // The address of a local variable stands for a handle the host never gave out. It is refused
    // with null and a diagnostic.
    double not_a_group = 0.0;
    EXPECT_EQ(env->createGroup(reinterpret_cast<LWChanGroupID>(&not_a_group), "X"), nullptr);
    EXPECT_EQ(vp->create(3, LWVPDT_NOTXTR), nullptr); // only plain floats are served
    EXPECT_EQ(host.diagnostics().count(check::kBadHandle), 1u);
    EXPECT_EQ(host.diagnostics().count(check::kOutOfOrder), 1u);
}

} // namespace
