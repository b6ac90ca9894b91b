// The scene blocks through the host's block writer and reader: a full round trip, and
// hand-made streams for the loader's rules.
#include "module_fixture.h"
#include "presets/scene_blocks.h"
#include "plugin/target.h"

#include <array>
#include <cmath>
#include <span>
#include <cstring>

namespace tavencam::testing {
namespace {

using host::BlockItem;
using host::BlockStream;

/// Every number setting of the settings table, as doubles, for comparisons.
std::vector<double> settings_of(const MotionInstance &inst) {
    std::vector<double> v;
    for (const SettingRow &row : kSettings) {
        if (row.integer != nullptr) v.push_back(inst.*row.integer);
        if (row.real != nullptr) v.push_back(inst.*row.real);
    }
    return v;
}

// Channel rows of the settings the tests key.
constexpr int kMixRow = setting_row(&MotionSettings::master_mix).channel_row;
constexpr int kShakeRow = setting_row(&MotionSettings::shake_amount).channel_row;

class SceneBlocks : public ModuleFixture {};

TEST_F(SceneBlocks, FullyNonDefaultInstanceComesBackAtSinglePrecision) {
    MotionInstance &src = make_instance("Camera");
    int n = 0;
    for (const SettingRow &row : kSettings) {
        ++n;
        if (row.integer != nullptr) src.*row.integer = n % 2; // flags flipped mostly
        if (row.real != nullptr) src.*row.real = 0.1 * n + 0.0123456789;
    }
    for (int *flag : {&src.shake_enable, &src.phys_rot_enable, &src.enable_rot_b, &src.trail_show})
        *flag = 1 - *flag;
    src.shake_seed = 16777217;
    src.rig_type = 2;
    src.builtin_preset_index = 5;
    src.user_preset_index = 7;
    src.phys_pos_curve.count = 5;
    for (int i = 0; i < 5; ++i) src.phys_pos_curve.points[i] = {0.3 * i, 0.1 + 0.37 * i};
    src.phys_rot_curve.count = 1;
    src.phys_rot_curve.points[0] = {45.1, 1.9};
    std::strcpy(src.target_name, "Crate");
    src.master_mix = 0.1;

    // Channels exist; one is keyed: its time-0 value is what the numeric block carries.
    ensure_param_channels(src);
    host::Channel *mix = channel(src, kMixRow);
    ASSERT_NE(mix, nullptr);
    mix->envelope.keys.set_key(0.0, 0.75);
    mix->envelope.keys.set_key(2.0, 1.25);
    const BlockStream stream = save(src);

    // Twelve blocks in order, each one writeFP call (TC3V one per group), then the
    // extension block when a setting is stored there.
    const char *tags[] = {"TC3H", "TC3M", "TC3B", "TC3R", "TC3Y", "TC3G", "TC3F",
                          "TC3V", "TC3O", "TC3P", "TC3T", "TC3E", "TC3X"};
    const std::size_t extension = scene_extension_detail::extension_length(kSettings);
    const std::size_t sizes[] = {1, 10, 7, 12, 6, 2, 16, 0, 16, 2, 0, 0, extension};
    ASSERT_EQ(stream.size(), extension > 0 ? 13u : 12u);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        ASSERT_EQ(stream[i].kind, BlockItem::Kind::Nested);
        const host::Block &b = stream[i].nested.front();
        EXPECT_EQ(host::block_tag(b.id), tags[i]);
        EXPECT_EQ(b.leaf, 0);
        if (sizes[i] == 0) continue;
        ASSERT_EQ(b.items.size(), 1u) << tags[i];
        EXPECT_EQ(b.items[0].floats.size(), sizes[i]) << tags[i];
    }
    EXPECT_EQ(stream[0].nested.front().items[0].floats[0], 2.0f);
    EXPECT_EQ(stream[7].nested.front().items.size(), 1u + 5u + 1u);
    // One header per channel, and the keyed channel's two keys.
    EXPECT_EQ(stream[11].nested.front().items.size(), static_cast<std::size_t>(kParamCount) + 2u);
    EXPECT_EQ(src.master_mix, 0.75); // the pull replaced the field

    MotionInstance &dst = make_instance("Other");
    load(dst, stream);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();

    const std::vector<double> before = settings_of(src), after = settings_of(dst);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], static_cast<double>(static_cast<float>(before[i]))) << i;
    EXPECT_EQ(dst.shake_seed, 16777216);
    EXPECT_EQ(dst.rig_type, 2);
    EXPECT_EQ(dst.builtin_preset_index, 5);
    EXPECT_EQ(dst.user_preset_index, 7);
    EXPECT_EQ(dst.phys_pos_curve.count, 5);
    EXPECT_EQ(dst.phys_pos_curve.selected, -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dst.phys_pos_curve.points[i].x, static_cast<float>(0.3 * i));
        EXPECT_EQ(dst.phys_pos_curve.points[i].value, static_cast<float>(0.1 + 0.37 * i));
    }
    EXPECT_EQ(dst.phys_rot_curve.count, 1);
    EXPECT_EQ(dst.phys_rot_curve.points[0].x, 45.1f);
    EXPECT_STREQ(dst.target_name, "Crate");
    EXPECT_EQ(dst.target_item, nullptr);
    EXPECT_EQ(dst.target_index, 0);

    // The envelope came back with the channel, the other channels hold their fields.
    host::Channel *loaded_mix = channel(dst, kMixRow);
    ASSERT_NE(loaded_mix, nullptr);
    ASSERT_EQ(loaded_mix->envelope.keys.size(), 2u);
    EXPECT_EQ(loaded_mix->value(2.0), 1.25);
    EXPECT_EQ(channel(dst, kShakeRow)->value(0.0), src.shake_amount);
}

// The extension block under two tables: a module with two settings in it, and a later one
// that added a third. Each reads what the other wrote.
TEST_F(SceneBlocks, ExtensionBlockReadsScenesOfEarlierAndLaterTables) {
    auto in_extension = [](const SettingRow &row, int slot) {
        SettingRow moved = row;
        moved.scene = {kExtensionBlock, slot};
        return moved;
    };
    const std::array<SettingRow, 2> earlier = {
        in_extension(setting_row(&MotionSettings::shake_amount), 0),
        in_extension(setting_row(&MotionSettings::shake_seed), 1)};
    const std::array<SettingRow, 3> later = {
        earlier[0], earlier[1], in_extension(setting_row(&MotionSettings::limit_angle), 2)};
    auto written_by = [this](std::span<const SettingRow> rows, const MotionSettings &settings) {
        host::BlockWriter writer(host.diagnostics(), "test");
        write_extension_block(*writer.state(), settings, rows);
        return writer.finish();
    };
    auto read_by = [this](std::span<const SettingRow> rows, const BlockStream &stream,
                          MotionSettings &settings) {
        host::BlockReader reader(stream, host.diagnostics(), "test");
        const LWError refusal = read_extension_block(*reader.state(), settings, rows);
        reader.finish();
        return std::string(refusal != nullptr ? refusal : "");
    };
    MotionSettings source{};
    set_setting_defaults(source);
    source.shake_amount = 2.5;
    source.shake_seed = -7;
    source.limit_angle = 12.0;

    const BlockStream from_later = written_by(later, source);
    EXPECT_EQ(from_later, (BlockStream{block("TC3X", {floats({2.5f, -7.0f, 12.0f})})}));
    MotionSettings old_module{};
    set_setting_defaults(old_module);
    EXPECT_EQ(read_by(earlier, from_later, old_module), ""); // the third is not its to read
    EXPECT_EQ(old_module.shake_amount, 2.5);
    EXPECT_EQ(old_module.shake_seed, -7);
    EXPECT_EQ(old_module.limit_angle, 0.0);

    const BlockStream from_earlier = written_by(earlier, source);
    MotionSettings new_module{};
    set_setting_defaults(new_module);
    new_module.limit_angle = 5.0;
    EXPECT_EQ(read_by(later, from_earlier, new_module), ""); // the added one keeps its value
    EXPECT_EQ(new_module.shake_amount, 2.5);
    EXPECT_EQ(new_module.shake_seed, -7);
    EXPECT_EQ(new_module.limit_angle, 5.0);

    // A value its setting cannot hold is refused as in the other blocks: it keeps its value.
    MotionSettings refusing = new_module;
    const std::string refusal =
        read_by(later, BlockStream{block("TC3X", {floats({NAN, 3.0f})})}, refusing);
    EXPECT_EQ(refusal.rfind("block TC3X: ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("shake_amount"), std::string::npos) << refusal;
    EXPECT_EQ(refusing.shake_amount, 2.5);
    EXPECT_EQ(refusing.shake_seed, 3);

    // A table with nothing in the block writes none; a stream without one changes nothing.
    EXPECT_TRUE(written_by(std::span<const SettingRow>{}, source).empty());
    MotionSettings untouched = new_module;
    EXPECT_EQ(read_by(later, BlockStream{block("TC3E", {})}, untouched), "");
    EXPECT_EQ(std::memcmp(&untouched, &new_module, sizeof untouched), 0);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(SceneBlocks, LoadedTargetNameFindsItsItemOnceItExists) {
    MotionInstance &inst = make_instance("Camera"); // camera 0 of the enumeration's cameras
    host.scene().add_item(LWI_OBJECT, "Ground");
    load(inst, {block("TC3T", {text("Crate")})});
    EXPECT_TRUE(target_pending(inst));
    resolve_loaded_target(inst);
    EXPECT_EQ(inst.target_item, nullptr); // no such item yet: still pending
    EXPECT_TRUE(target_pending(inst));

    host::Item &crate = host.scene().add_item(LWI_OBJECT, "Crate");
    host.scene().add_item(LWI_LIGHT, "Crate"); // a later namesake is not taken
    resolve_loaded_target(inst);
    EXPECT_EQ(inst.target_item, crate.id);
    EXPECT_EQ(inst.target_index, 2); // objects Ground, Crate: position 1, popup entry 2
    EXPECT_FALSE(target_pending(inst));
}

TEST_F(SceneBlocks, TargetNameIsBoundedTo255Characters) {
    MotionInstance &inst = make_instance();
    load(inst, {block("TC3T", {text(std::string(400, 'n'))})});
    EXPECT_EQ(std::strlen(inst.target_name), 255u);
}

// --- the loader's rules on hand-made streams ---------------------------------------------

BlockItem v_block(float n, float m, int points) {
    std::vector<BlockItem> items = {floats({1.0f, n, 1.0f, m})};
    for (int i = 0; i < points; ++i) items.push_back(floats({static_cast<float>(i), 0.5f}));
    return block("TC3V", items);
}

TEST_F(SceneBlocks, StreamWithoutHeaderIsVersionOneAndKeepsTheCurves) {
    MotionInstance &inst = make_instance();
    load(inst, {block("TC3G", {floats({0.0f, 0.5f})}), v_block(3, 3, 6)});
    EXPECT_EQ(inst.global_enable, 0);
    EXPECT_EQ(inst.phys_pos_curve.count, 2);
    EXPECT_EQ(inst.phys_pos_curve.points[1].x, 5.0);
    EXPECT_EQ(inst.phys_pos_curve_en, 0);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(SceneBlocks, RigTypeOutOfRangeLoadsAsHandheld) {
    for (float rig : {7.0f, -1.0f, 3.0f, 1e30f}) {
        MotionInstance &inst = make_instance();
        load(inst, {block("TC3B", {floats({1, 2, 1, 1, 1, 0, rig})})});
        EXPECT_EQ(inst.rig_type, rig == 3.0f ? 3 : 0) << rig;
        EXPECT_EQ(inst.speed_run, 2.0);
        EXPECT_EQ(inst.always_micro, 0);
    }
}

// The curve block holds both curves' points one after the other: a count beyond a curve's
// 32 slots is refused with the block and the count, never cut (which would read the
// second curve from the first one's extra points). Counts within the slots read both
// curves exactly.
TEST_F(SceneBlocks, CurveCountsBeyondTheSlotsAreRefusedAndNeverShiftTheOtherCurve) {
    struct Case {
        float position_count, rotation_count;
        const char *refusal; // "" when both curves load
    };
    const Case cases[] = {
        {2, 3, ""},
        {0, 32, ""},
        {10000, 2, "block TC3V: phys_pos_curve holds 10000 points; a curve holds 0 to 32"},
        {2, 40, "block TC3V: phys_rot_curve holds 40 points; a curve holds 0 to 32"},
        {-4, 1, "block TC3V: phys_pos_curve holds -4 points"},
        {NAN, 1, "block TC3V: phys_pos_curve holds nan points"},
    };
    for (const Case &c : cases) {
        MotionInstance &inst = make_instance();
        const MotionInstance before = inst;
        const int pos = c.position_count >= 0 && c.position_count <= 32 ? int(c.position_count) : 0;
        const int rot = c.rotation_count >= 0 && c.rotation_count <= 32 ? int(c.rotation_count) : 0;
        // Position points have value 0.25, rotation points 0.75; x counts on across both.
        std::vector<BlockItem> items = {floats({1.0f, c.position_count, 1.0f, c.rotation_count})};
        const int written = c.refusal[0] == '\0' ? pos + rot : 64;
        for (int i = 0; i < written; ++i)
            items.push_back(floats({static_cast<float>(i), i < pos ? 0.25f : 0.75f}));
        const std::string refusal =
            load_refusal(inst, {block("TC3H", {floats({2})}), block("TC3V", items)});
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        if (c.refusal[0] != '\0') {
            EXPECT_EQ(std::memcmp(&inst.phys_pos_curve, &before.phys_pos_curve,
                                  sizeof inst.phys_pos_curve),
                      0);
            EXPECT_EQ(std::memcmp(&inst.phys_rot_curve, &before.phys_rot_curve,
                                  sizeof inst.phys_rot_curve),
                      0);
            continue;
        }
        ASSERT_EQ(inst.phys_pos_curve.count, pos);
        ASSERT_EQ(inst.phys_rot_curve.count, rot);
        for (int i = 0; i < pos; ++i) EXPECT_EQ(inst.phys_pos_curve.points[i].value, 0.25);
        for (int i = 0; i < rot; ++i) {
            EXPECT_EQ(inst.phys_rot_curve.points[i].x, pos + i);
            EXPECT_EQ(inst.phys_rot_curve.points[i].value, 0.75);
        }
    }
}

TEST_F(SceneBlocks, ShortBlocksReadZerosAndFifteenSwitchesLoadAsWritten) {
    MotionInstance &inst = make_instance();
    load(inst, {block("TC3F", {floats({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1})}),
                block("TC3O", {floats({0, 1, 0})})});
    const int expected[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
    const int got[] = {inst.shake_enable,    inst.wobble_enable,       inst.micro_enable,
                       inst.gait_enable,     inst.breathing_enable,    inst.heartbeat_enable,
                       inst.fatigue_enable,  inst.banking_enable,      inst.wind_enable,
                       inst.terrain_enable,  inst.anticipation_enable, inst.startup_enable,
                       inst.phys_pos_enable, inst.phys_rot_enable,     inst.trail_show};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(inst.enable_pos_y, 1);
    EXPECT_EQ(inst.enable_rot_h, 0);
    EXPECT_EQ(inst.key_guard_frames, 0.0);
    EXPECT_EQ(inst.infl_pos_x, 0.0);
}

TEST_F(SceneBlocks, UnknownBlocksAndMissingOnesHideNothing) {
    MotionInstance &inst = make_instance();
    load(inst, {floats({9, 9}), block("XXXX", {floats({1}), text("junk")}),
                block("TC3M", {floats({2.5f, 3, -7.9f})}), block("TC3Q", {}),
                block("TC3P", {floats({4, 2})}), text("stray")});
    EXPECT_EQ(inst.shake_amount, 2.5);
    EXPECT_EQ(inst.shake_seed, -7);
    EXPECT_EQ(inst.wobble_amount, 0.0); // short block
    EXPECT_EQ(inst.speed_walk, 0.5);    // TC3B absent: kept
    EXPECT_EQ(inst.builtin_preset_index, 4);
    EXPECT_EQ(inst.user_preset_index, 2);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(SceneBlocks, ChannelBlockWithoutTargetBlockRestoresTheEnvelopes) {
    MotionInstance &src = make_instance();
    ensure_param_channels(src);
    channel(src, kShakeRow)->envelope.keys.set_key(1.0, 4.0);
    const BlockStream stream = save(src);
    for (const BlockItem &item : stream) EXPECT_NE(host::block_tag(item.nested.front().id), "TC3T");

    MotionInstance &dst = make_instance("Second");
    load(dst, stream);
    ASSERT_NE(channel(dst, kShakeRow), nullptr);
    EXPECT_EQ(channel(dst, kShakeRow)->value(1.0), 4.0);
    EXPECT_EQ(dst.target_name[0], '\0');

    // Loading again into an instance that has all its channels creates none.
    const std::size_t channels_before = host.channels().all_channels().size();
    load(dst, stream);
    EXPECT_EQ(host.channels().all_channels().size(), channels_before);
    EXPECT_EQ(channel(dst, kShakeRow)->value(1.0), 4.0);
}

TEST_F(SceneBlocks, LoadIntoLiveChannelsReplacesTheirValues) {
    // An instance evaluated with an infinite amount has made its channels from it; a later
    // load of finite settings whose stream carries no envelope data must put the loaded
    // values in force, not leave the infinite one in the channel.
    MotionInstance &inst = make_instance();
    inst.shake_amount = INFINITY;
    ensure_param_channels(inst);
    ASSERT_NE(channel(inst, 0), nullptr);
    struct Case {
        BlockStream stream;
        double loaded;
    };
    const Case cases[] = {
        {{block("TC3M", {floats({2.5f})}), block("TC3E", {})}, 2.5}, // an empty channel block
        {{block("TC3M", {floats({3.5f})})}, 3.5},                    // no channel block at all
    };
    for (const Case &c : cases) {
        load(inst, c.stream);
        EXPECT_EQ(inst.shake_amount, c.loaded);
        EXPECT_EQ(channel(inst, 0)->value(0.5), c.loaded);
    }
}

// A stored value its setting cannot hold is refused, naming the block and the setting, and
// the setting keeps its value; the popups' indices stay the popups' matter.
TEST_F(SceneBlocks, ValuesASettingCannotHoldAreRefusedAndKeepTheSetting) {
    struct Case {
        BlockStream stream;
        const char *refusal;
    };
    const Case cases[] = {
        {{block("TC3M", {floats({1, 4, NAN})})}, "block TC3M: Seed (shake_seed): nan is not"},
        {{block("TC3G", {floats({1, NAN})})}, "block TC3G: Mix (master_mix): nan is not"},
        {{block("TC3G", {floats({-1e30f, 1})})},
         "block TC3G: Enable (global_enable): -1.0000000150474662e+30 is beyond a switch"},
        {{block("TC3M", {floats({1, 1e30f})})},
         "block TC3M: Shake Speed (shake_freq): 1.0000000150474662e+30 is beyond a rate's range, "
         "-1000 to 1000 hertz"},
        {{block("TC3Y", {floats({0.5f, INFINITY})})},
         "block TC3Y: Pos Stiffness (phys_pos_spring): inf is not a finite number"},
    };
    for (const Case &c : cases) {
        MotionInstance &inst = make_instance();
        const MotionInstance before = inst;
        const std::string refusal = load_refusal(inst, c.stream);
        EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
        EXPECT_EQ(inst.shake_seed, before.shake_seed);
        EXPECT_EQ(inst.master_mix, before.master_mix);
        EXPECT_EQ(inst.global_enable, before.global_enable);
        EXPECT_EQ(inst.shake_freq, before.shake_freq);
        EXPECT_EQ(inst.phys_pos_spring, before.phys_pos_spring);
    }
    MotionInstance &inst = make_instance();
    load(inst, {block("TC3P", {floats({INFINITY, 3e9f})})});
    EXPECT_EQ(inst.builtin_preset_index, INT_MAX);
    EXPECT_EQ(inst.user_preset_index, INT_MAX);
}

// A channel the host refuses (a key that is not finite) refuses the load, naming the
// channel; the channel keeps the value the blocks gave it.
TEST_F(SceneBlocks, ChannelDataTheHostRefusesRefusesTheLoad) {
    MotionInstance &src = make_instance();
    ensure_param_channels(src);
    channel(src, kShakeRow)->envelope.keys.set_key(1.0, 4.0);
    BlockStream stream = save(src);
    bool planted = false;
    for (BlockItem &item : stream) {
        host::Block &b = item.nested.front();
        if (host::block_tag(b.id) != "TC3E") continue;
        for (BlockItem &data : b.items) {
            if (!planted && data.kind == BlockItem::Kind::Text && data.text == "1 4") {
                data.text = "1 nan";
                planted = true;
            }
        }
    }
    ASSERT_TRUE(planted) << "the saved key's text";
    MotionInstance &dst = make_instance("Second");
    const std::string refusal = load_refusal(dst, stream);
    EXPECT_EQ(refusal.rfind("block TC3E: channel ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("not a finite number"), std::string::npos) << refusal;
    EXPECT_TRUE(std::isfinite(channel(dst, kShakeRow)->value(1.0)));
}

TEST_F(SceneBlocks, NullArgumentsDoNothing) {
    MotionInstance &inst = make_instance();
    EXPECT_EQ(save_scene_blocks(nullptr, nullptr), nullptr);
    EXPECT_EQ(save_scene_blocks(&inst, nullptr), nullptr);
    EXPECT_EQ(load_scene_blocks(&inst, nullptr), nullptr);
    EXPECT_EQ(inst.channels[0], nullptr);
}

} // namespace
} // namespace tavencam::testing
