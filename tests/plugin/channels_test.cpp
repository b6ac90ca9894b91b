// The channel table and the operations on an instance's channels, with the stand-in
// host's channel service.
#include "plugin/channels.h"
#include "support/module_services.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavencam {
namespace {

class ChannelsTest : public ::testing::Test {
protected:
    // Dereferences the lookup, so the row must already have a channel.
    host::Channel &channel(int row) { return *services.channels.channel_from(inst->channels[row]); }
    host::ChanGroup *own_group() { return services.channels.find_group(item.group, "Tavencam_v2"); }
    // The sample starts zeroed, so a member that sampling leaves unwritten reads 0.
    ParamSample sample_at(double t) {
        ParamSample s{};
        sample_param_channels(*inst, t, s);
        return s;
    }

    // Declaration order matters: the item comes from services.scene and the instance takes the
    // item's id, and destruction runs in reverse, so the instance goes before the services.
    test::ModuleServices services;
    host::Item &item = services.scene.add_item(LWI_CAMERA, "Camera");
    test::TestInstance inst{item.id};
};

TEST(ChannelTable, RowIStandsForSampleMemberIAndDrivesADoubleOfItsOwn) {
    ParamSample sample{};
    const double *members = reinterpret_cast<const double *>(&sample);
    // Equal size means the struct is kParamCount doubles without padding, which lets the loop
    // compare member addresses with plain array positions.
    static_assert(sizeof(ParamSample) == kParamCount * sizeof(double));
    MotionInstance inst{};
    std::set<const double *> fields;
    std::set<std::string> names;
    for (int i = 0; i < kParamCount; ++i) {
        EXPECT_EQ(&(sample.*kParamChannels[i].sample), members + i) << kParamChannels[i].name;
        EXPECT_EQ(kParamChannels[i].type, 16);
        // Sets drop duplicates, so two rows sharing a field or a name would leave the final size
        // below kParamCount.
        fields.insert(&(inst.*kParamChannels[i].field));
        names.insert(kParamChannels[i].name);
    }
    EXPECT_EQ(fields.size(), static_cast<std::size_t>(kParamCount));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kParamCount));
    EXPECT_STREQ(kParamChannels[0].name, "ShakeAmount");
    EXPECT_EQ(kParamChannels[29].field, &MotionInstance::key_guard_frames);
    EXPECT_EQ(kParamChannels[36].field, &MotionInstance::master_mix);
}

TEST_F(ChannelsTest, WithoutChannelsTheSampleHoldsTheFields) {
    inst->shake_amount = 0.123;
    inst->master_mix = 0.75;
    const ParamSample s = sample_at(3.0);
    for (const ParamChannel &row : kParamChannels) EXPECT_EQ(s.*row.sample, (*inst).*row.field);
    EXPECT_EQ(s.shake_amount, 0.123);
}

TEST_F(ChannelsTest, EnsureCreatesTheGroupAndEachChannelOnce) {
    inst->wobble_amount = 0.7;
    ensure_param_channels(*inst);
    // The second call must find the first call's work; otherwise the group and channel counts
    // below would double.
    ensure_param_channels(*inst);

    ASSERT_EQ(item.group->children.size(), 1u);
    host::ChanGroup *group = own_group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(reinterpret_cast<LWChanGroupID>(group), inst->channel_group);
    ASSERT_EQ(group->channels.size(), static_cast<std::size_t>(kParamCount));
    EXPECT_EQ(services.channels.all_channels().size(), static_cast<std::size_t>(kParamCount));
    for (int row = 0; row < kParamCount; ++row) {
        const host::Channel &ch = channel(row);
        EXPECT_EQ(ch.name, kParamChannels[row].name);
        // Channels join the group in table order, which the failure test relies on to turn
        // creation ordinals into rows.
        EXPECT_EQ(group->channels[row], &ch);
        EXPECT_EQ(ch.plugin_name, "Tavencam_v2");
        EXPECT_EQ(ch.user_data, inst.get());
        EXPECT_EQ(ch.tex_type, -1);
        EXPECT_EQ(ch.base[0], (*inst).*kParamChannels[row].field);
    }
    // A channel created while its field held 0.7 reads 0.7 at every time.
    for (double t : {-1.0, 0.0, 12.5}) EXPECT_EQ(sample_at(t).wobble_amount, 0.7);
    EXPECT_TRUE(services.diagnostics.empty()) << services.diagnostics.summary();
}

TEST_F(ChannelsTest, AFailedGroupLeavesNoChannelsUntilTheNextEnsure) {
    // One failure is queued, so the first ensure stops at the group and the second can succeed.
    services.channels.group_failures().fail_next(1);
    ensure_param_channels(*inst);
    EXPECT_EQ(inst->channel_group, nullptr);
    for (LWVParmID ch : inst->channels) EXPECT_EQ(ch, nullptr);
    EXPECT_TRUE(services.channels.all_channels().empty());

    ensure_param_channels(*inst);
    EXPECT_NE(inst->channel_group, nullptr);
    for (LWVParmID ch : inst->channels) EXPECT_NE(ch, nullptr);
}

TEST_F(ChannelsTest, FailedChannelsSampleTheirFieldsAndAreTriedAgain) {
    // Ordinals count creations from 1 while rows count from 0, so failing the 1st, 5th and 37th
    // creation leaves rows 0, 4 and 36 empty.
    services.channels.channel_failures().fail_ordinals({1, 5, 37});
    ensure_param_channels(*inst);
    const std::set<int> missing = {0, 4, 36};
    for (int row = 0; row < kParamCount; ++row)
        EXPECT_EQ(inst->channels[row] == nullptr, missing.count(row) == 1) << row;

    // Fields changed after creation: only rows without a channel follow them.
    double created[kParamCount];
    for (int row = 0; row < kParamCount; ++row) {
        // Keeps the value the channel was seeded with before the field is overwritten. Row 4,
        // without a channel, must then sample 104, while row 5 must still sample its old value.
        created[row] = (*inst).*kParamChannels[row].field;
        (*inst).*kParamChannels[row].field = 100.0 + row;
    }
    const ParamSample s = sample_at(1.0);
    for (int row = 0; row < kParamCount; ++row)
        EXPECT_EQ(s.*kParamChannels[row].sample, missing.count(row) ? 100.0 + row : created[row])
            << row;

    // The retry fills the gaps from the fields as they are now, so row 0 is seeded with 100, not
    // with its value at the first ensure.
    ensure_param_channels(*inst);
    for (LWVParmID ch : inst->channels) EXPECT_NE(ch, nullptr);
    EXPECT_EQ(channel(0).base[0], inst->shake_amount) << "seeded with the field's current value";
}

TEST_F(ChannelsTest, PullTakesTheValueAtTimeZeroOfAnAnimatedChannel) {
    ensure_param_channels(*inst);
    channel(0).envelope.keys.set_key(0.0, 1.0);
    channel(0).envelope.keys.set_key(2.0, 2.0);
    // A field value that matches neither key shows that sampling reads the channel, and that the
    // pull really overwrites the field.
    inst->shake_amount = 5.0;

    // Halfway between the key of 1 at time 0 and the key of 2 at time 2 gives 1.5.
    EXPECT_DOUBLE_EQ(sample_at(1.0).shake_amount, 1.5);
    EXPECT_DOUBLE_EQ(sample_at(2.0).shake_amount, 2.0);
    pull_param_channels(*inst);
    EXPECT_EQ(inst->shake_amount, 1.0);
    EXPECT_EQ(inst->shake_freq, 4.0) << "unkeyed channels give their base value";
}

TEST_F(ChannelsTest, PushGivesEveryChannelItsField) {
    ensure_param_channels(*inst);
    // Writing the fields alone leaves the channels at their seeds; the push is what carries 0.25
    // over.
    for (const ParamChannel &row : kParamChannels) (*inst).*row.field = 0.25;
    push_param_channels(*inst);
    for (int row = 0; row < kParamCount; ++row) EXPECT_EQ(channel(row).base[0], 0.25) << row;
}

TEST_F(ChannelsTest, DestroyRemovesEveryChannelButNotTheGroup) {
    destroy_param_channels(*inst); // none yet: nothing happens
    EXPECT_TRUE(services.channels.all_channels().empty());
    ensure_param_channels(*inst);
    destroy_param_channels(*inst);
    for (LWVParmID ch : inst->channels) EXPECT_EQ(ch, nullptr);
    EXPECT_TRUE(services.channels.live_channels().empty());
    // The group is still found by name under the item's group after its channels are gone.
    EXPECT_NE(own_group(), nullptr);
    EXPECT_TRUE(services.diagnostics.empty()) << services.diagnostics.summary();
}

TEST_F(ChannelsTest, MissingServicesMakeEveryOperationANoOp) {
    struct Case {
        const char *withheld;
        void (test::ModuleServices::*withhold)();
    };
    for (const Case &c : {Case{"envelopes", &test::ModuleServices::withhold_envelopes},
                          Case{"item info", &test::ModuleServices::withhold_item_info},
                          Case{"vparm", &test::ModuleServices::withhold_vparm}}) {
        // Each case gets its own services, so exactly one service is withheld at a time.
        test::ModuleServices fresh;
        host::Item &thing = fresh.scene.add_item(LWI_OBJECT, "Thing");
        test::TestInstance other{thing.id};
        (fresh.*c.withhold)();
        ensure_param_channels(*other);
        EXPECT_EQ(other->channel_group, nullptr) << c.withheld;
        EXPECT_TRUE(fresh.channels.all_channels().empty()) << c.withheld;
    }
    // This instance has no channels either, yet its fields are not copied as they are when the
    // service is present: sampling leaves the whole sample alone.
    services.withhold_vparm();
    ParamSample s{};
    sample_param_channels(*inst, 0.0, s);
    EXPECT_EQ(s.master_mix, 0.0) << "without the service the zeroed sample stays zero";
}

} // namespace
} // namespace tavencam
