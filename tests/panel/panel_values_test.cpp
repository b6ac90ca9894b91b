// Values between the panel and the instance: every control against the member it stands
// for, the shared int cell, and the special cases of target, presets and text.
#include "panel/panel_tables.h"
#include "panel_fixture.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace panel_test {
namespace {

using tavencam::MotionInstance;
using Values = PanelFixture;

// Checks the panel's get and set functions against the instance behind them. One expected list,
// kMap, is built from the settings table plus three popups; the first two tests walk it, one
// writing members and reading the panel, the other storing through the panel and reading members.
// The remaining tests take single controls whose behaviour the list cannot express, such as the
// target popup, the presets and the text. Each test drives the fixture's panel and counts the
// updates the host was told of.
enum class Kind { integer, animated, plain };

struct Expected {
    unsigned long id;
    const char *label; // as the control list shows it
    Kind kind;
    int MotionInstance::*int_member;       // integer controls
    double MotionInstance::*double_member; // animated and plain controls
    const char *channel;                   // animated: the channel's name
};

// Every setting with a control, as the settings table describes it, and the three popups
// that choose instance members of their own.
std::vector<Expected> expected_controls() {
    std::vector<Expected> map;
    for (const tavencam::SettingRow &row : tavencam::kSettings) {
        // An id of 0 marks a setting without a control, so it has no place in the map.
        if (row.control.id == 0) continue;
        // The order of the tests matters: a row with a channel also has a real member, and counts
        // as animated. Only a row with neither an integer nor a channel is plain.
        const Kind kind = row.integer != nullptr   ? Kind::integer
                          : row.channel != nullptr ? Kind::animated
                                                   : Kind::plain;
        map.push_back(
            {row.control.id, row.control.label, kind, row.integer, row.real, row.channel});
    }
    map.push_back(
        {0x8207, "Target", Kind::integer, &MotionInstance::target_index, nullptr, nullptr});
    map.push_back(
        {0x8500, "Preset", Kind::integer, &MotionInstance::builtin_preset_index, nullptr, nullptr});
    map.push_back(
        {0x8501, "Preset", Kind::integer, &MotionInstance::user_preset_index, nullptr, nullptr});
    return map;
}

const std::vector<Expected> kMap = expected_controls();

// The kind must be checked first: int_member is null for animated and plain entries, and going
// through a null member pointer is undefined. The same holds for double_at with integer entries.
int &int_at(MotionInstance *inst, const Expected &e) {
    return inst->*e.int_member;
}
double &double_at(MotionInstance *inst, const Expected &e) {
    return inst->*e.double_member;
}

TEST_F(Values, EveryControlShowsTheMemberTheMapNames) {
    ASSERT_EQ(kMap.size() + 1, tavencam::kPanelValues.size()); // and the text control
    // Give every member (and every channel) a value of its own, then let the panel read.
    for (std::size_t i = 0; i < kMap.size(); ++i) {
        // The position makes each value distinct, so a control wired to a neighbour's member
        // fails. At i = 3 an integer member gets 1003, a double member 3.25 and a channel 503.5.
        const Expected &e = kMap[i];
        if (e.kind == Kind::integer)
            int_at(inst_, e) = 1000 + static_cast<int>(i);
        else
            double_at(inst_, e) = 0.25 + static_cast<double>(i);
        if (e.kind == Kind::animated) {
            host::Channel *ch = channel(e.channel);
            ASSERT_NE(ch, nullptr) << e.channel;
            ch->base[0] = 500.5 + static_cast<double>(i); // the channel, not the field, shows
        }
    }
    // The panel keeps the values it last read, so the direct writes above show only after a
    // refresh.
    toolkit_.refresh(*panel_);
    for (std::size_t i = 0; i < kMap.size(); ++i) {
        const Expected &e = kMap[i];
        const host::PanelControl *c = panel_->model().control(e.id);
        ASSERT_NE(c, nullptr) << e.label;
        EXPECT_EQ(c->label, e.label);
        const host::ShownValue &v = panel_->shown(e.id);
        switch (e.kind) {
        case Kind::integer:
            EXPECT_EQ(c->datatype, "integer") << e.label;
            EXPECT_EQ(v.kind, host::ShownValue::Kind::integer) << e.label;
            EXPECT_EQ(v.integer, 1000 + static_cast<int>(i)) << e.label;
            break;
        case Kind::animated:
            EXPECT_EQ(c->datatype, "float-env") << e.label;
            EXPECT_EQ(v.kind, host::ShownValue::Kind::channel) << e.label;
            // The member holds 0.25 + i at this point, so 500.5 + i can only have come from the
            // channel.
            EXPECT_EQ(v.number, 500.5 + static_cast<double>(i)) << e.label;
            EXPECT_EQ(raw_get(e.id), static_cast<void *>(channel(e.channel))) << e.label;
            break;
        case Kind::plain:
            EXPECT_EQ(c->datatype, "float") << e.label;
            EXPECT_EQ(v.kind, host::ShownValue::Kind::number) << e.label;
            EXPECT_EQ(v.number, 0.25 + static_cast<double>(i)) << e.label;
            // The get function hands out the address of the member, not of a copy.
            EXPECT_EQ(raw_get(e.id), &double_at(inst_, e)) << e.label;
            break;
        }
    }
}

TEST_F(Values, EveryPlainControlStoresIntoItsMember) {
    for (std::size_t i = 0; i < kMap.size(); ++i) {
        const Expected &e = kMap[i];
        if (e.id == 0x8207 || e.id == 0x8500) continue; // special cases, tested below
        // The reference is the identifier in hexadecimal, such as "0x8102", because a label can
        // belong to two controls, as "Preset" does.
        const std::string ref = "0x" + [&] {
            char text[16];
            std::snprintf(text, sizeof text, "%lX", e.id);
            return std::string(text);
        }();
        // Emptied on each pass, so that the count at the end belongs to this one store.
        host_.clear_instance_updates();
        if (e.kind == Kind::integer) {
            const int value = 7 + static_cast<int>(i);
            const int code = raw_set_int(e.id, value);
            EXPECT_EQ(code, 1) << e.label;
            EXPECT_EQ(int_at(inst_, e), value) << e.label;
        } else {
            // The value must survive std::to_string, which prints six decimals. An eighth plus a
            // whole number does so exactly: i = 2 gives 5.125, sent as "5.125000", so the
            // comparisons below need no tolerance.
            const double value = 3.125 + static_cast<double>(i);
            const host::PanelOutcome out = toolkit_.set_value(*panel_, ref, std::to_string(value));
            ASSERT_TRUE(out.ok) << out.error;
            EXPECT_EQ(out.refresh, 1) << e.label;
            EXPECT_EQ(double_at(inst_, e), value) << e.label;
            if (e.kind == Kind::animated) {
                // A store has to reach both places: the member just checked and the base value of
                // the channel.
                EXPECT_EQ(channel(e.channel)->base[0], value) << e.label;
            }
        }
        // Every store tells the host, except the user preset choice.
        EXPECT_EQ(host_.instance_updates().size(), e.id == 0x8501 ? 0u : 1u) << e.label;
    }
}

TEST_F(Values, IntegerReadsShareOneCell) {
    inst_->global_enable = 1;
    inst_->shake_seed = 4242;
    void *enable = raw_get(0x8050);
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(*static_cast<int *>(enable), 1);
    // This read overwrites what the first pointer sees, so the value of `enable` had to be checked
    // before it. A caller must copy an integer before asking for the next.
    void *seed = raw_get(0x8102);
    EXPECT_EQ(seed, enable);
    EXPECT_EQ(*static_cast<int *>(seed), 4242);
    // Identifiers without a value: buttons and unknown ones.
    EXPECT_EQ(raw_get(0x8600), nullptr);
    EXPECT_EQ(raw_get(0x1234), nullptr);
    int value = 1;
    // The code 0 says that nothing was stored; a valid int is passed so that only the identifier
    // can be the cause.
    EXPECT_EQ(panel_->set_function()(inst_, 0x8707, &value), 0);
    EXPECT_EQ(panel_->set_function()(inst_, 0x1234, &value), 0);
}

TEST_F(Values, MaxSpeedIsTheMemberItself) {
    const host::PanelOutcome out = toolkit_.set_value(*panel_, "Max Speed", "3.5");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.refresh, 1);
    EXPECT_EQ(inst_->limit_speed, 3.5);
    // Unlike the integers, a double is not read through the shared cell: the pointer is the
    // member's own address and stays valid across other reads.
    EXPECT_EQ(raw_get(0x840C), &inst_->limit_speed);
    EXPECT_EQ(shown("Max Speed").number, 3.5);
    EXPECT_EQ(host_.instance_updates().size(), 1u);
    EXPECT_EQ(host_.instance_updates()[0].class_name, "ItemMotionHandler");
    EXPECT_EQ(host_.instance_updates()[0].instance, inst_);
}

TEST_F(Values, AnimatedControlsEditTheChannel) {
    host::Channel *ch = channel("ShakeAmount");
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Shake Amount", "2.5").ok);
    // Without keys an edit changes the channel's base value, and the member follows it.
    EXPECT_EQ(ch->base[0], 2.5);
    EXPECT_EQ(inst_->shake_amount, 2.5);
    EXPECT_FALSE(shown("Shake Amount").keyed);

    // Keyed: the toolkit shows the channel at its time, and an edit keys that time.
    ch->envelope.keys.set_key(0.0, 1.0);
    // With 1 at time 0 and 3 at time 2, the channel is worth 2 halfway, at time 1.
    ch->envelope.keys.set_key(2.0, 3.0);
    toolkit_.set_time(1.0);
    EXPECT_TRUE(shown("Shake Amount").keyed);
    EXPECT_DOUBLE_EQ(shown("Shake Amount").number, 2.0);
    // Time 1 has no key yet, so the edit adds a third one there and leaves the two others in
    // place.
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Shake Amount", "4").ok);
    EXPECT_EQ(ch->envelope.keys.size(), 3u);
    EXPECT_DOUBLE_EQ(shown("Shake Amount").number, 4.0);
    EXPECT_EQ(inst_->shake_amount, 4.0);
}

TEST_F(Values, TargetListAndResolution) {
    // Entry 0 is "<None>", so scene item n stands at entry n + 1: "Key Light", the third item, is
    // entry 3.
    EXPECT_EQ(toolkit_.popup_entries(control("Target")),
              (std::vector<std::string>{"<None>", "Ground", "Crate", "Key Light", "Camera"}));

    host::PanelOutcome out = toolkit_.choose(*panel_, "Target", "3");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.refresh, 1);
    EXPECT_EQ(inst_->target_index, 3);
    EXPECT_EQ(inst_->target_item, light_->id);
    EXPECT_STREQ(inst_->target_name, "Key Light");
    EXPECT_EQ(host_.instance_updates().size(), 1u);

    // Past the last item: no item, the name stays.
    EXPECT_EQ(raw_set_int(0x8207, 9), 1);
    EXPECT_EQ(inst_->target_item, nullptr);
    EXPECT_STREQ(inst_->target_name, "Key Light");

    // Back to a real entry, then to "<None>": item and name cleared.
    ASSERT_TRUE(toolkit_.choose(*panel_, "Target", "Crate").ok);
    EXPECT_EQ(inst_->target_item, object2_->id);
    ASSERT_TRUE(toolkit_.choose(*panel_, "Target", "<None>").ok);
    EXPECT_EQ(inst_->target_index, 0);
    // Choosing entry 0 clears the name as well, which an index past the end does not.
    EXPECT_EQ(inst_->target_item, nullptr);
    EXPECT_STREQ(inst_->target_name, "");
}

TEST_F(Values, BuiltinNoneChangesNothing) {
    std::vector<unsigned char> before(sizeof(MotionInstance));
    // The snapshot covers the whole instance, so a change to any member would show, not just to
    // those with controls.
    std::memcpy(before.data(), static_cast<const void *>(inst_), before.size());
    const host::PanelOutcome out = toolkit_.choose(*panel_, "Main/Preset", "None");
    ASSERT_TRUE(out.ok) << out.error;
    // Code 4 makes the panel read all its controls again, even though this choice changed nothing.
    EXPECT_EQ(out.refresh, 4);
    EXPECT_EQ(panel_->full_refreshes(), 1);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void *>(inst_), before.size()), 0);
    EXPECT_TRUE(host_.instance_updates().empty());
}

TEST_F(Values, UserPresetChoiceOnlyStoresTheIndex) {
    std::vector<unsigned char> before(sizeof(MotionInstance));
    // The index is fixed at 0 before the snapshot and put back to 0 before the comparison, which
    // removes the one expected difference. Whatever else the store touched would remain visible.
    inst_->user_preset_index = 0;
    std::memcpy(before.data(), static_cast<const void *>(inst_), before.size());
    EXPECT_EQ(raw_set_int(0x8501, 2), 1);
    EXPECT_EQ(inst_->user_preset_index, 2);
    inst_->user_preset_index = 0;
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void *>(inst_), before.size()), 0);
    EXPECT_TRUE(host_.instance_updates().empty());
}

TEST_F(Values, EmptyPresetFolderShowsOneEntry) {
    // The popup is given a placeholder entry rather than none. The group is part of the reference
    // because "Preset" alone would fit two controls.
    EXPECT_EQ(toolkit_.popup_entries(control("User/Preset")),
              (std::vector<std::string>{"<No user presets>"}));
}

TEST_F(Values, PopupNamesOutOfRangeAreEmpty) {
    for (const char *ref : {"Rig Type", "Main/Preset"}) {
        const host::PanelControl &c = control(ref);
        // Valid entries run from 0 to count - 1, so -1 and count are the nearest indices outside
        // on either side.
        const int count = c.pop_count(nullptr);
        EXPECT_STREQ(c.pop_name(nullptr, -1), "") << ref;
        EXPECT_STREQ(c.pop_name(nullptr, count), "") << ref;
        EXPECT_STREQ(c.pop_name(nullptr, 1000), "") << ref;
    }
    // The target popup answers "<None>" for anything it cannot name.
    const host::PanelControl &target = control("Target");
    EXPECT_STREQ(target.pop_name(nullptr, -1), "<None>");
    // The fixture's scene fills entries 1 to 4, which makes 5 the first index without an item.
    EXPECT_STREQ(target.pop_name(nullptr, 5), "<None>");
}

TEST_F(Values, TheTextControlTakesNoValue) {
    const host::PanelOutcome out = toolkit_.set_value(*panel_, "0x8601", "Other");
    ASSERT_TRUE(out.ok) << out.error;
    // The call succeeds, but refresh code 0 means nothing was taken: the text stays as it was and
    // the host hears nothing.
    EXPECT_EQ(out.refresh, 0);
    EXPECT_EQ(shown("0x8601").text, "Tavencam V2.0");
    EXPECT_TRUE(host_.instance_updates().empty());
}

TEST_F(Values, SwitchingALayerOffLeavesItsValuesEditable) {
    // The toolkit turns "off" into 0 for a switch. The edit after it must still succeed, so the
    // set function may not depend on the layer being on.
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Hand Shake", "off").ok);
    EXPECT_EQ(inst_->shake_enable, 0);
    ASSERT_TRUE(toolkit_.set_value(*panel_, "Shake Speed", "6").ok);
    EXPECT_EQ(inst_->shake_freq, 6.0);
}

} // namespace
} // namespace panel_test
