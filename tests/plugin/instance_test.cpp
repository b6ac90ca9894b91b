// The instance record, its registry and its callbacks, through the static library.
#include "plugin/channels.h"
#include "plugin/instance.h"
#include "support/module_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tavencam {
namespace {

// Calls the instance callbacks directly, partly on bare records and partly on records with a scene
// and channel services behind them. An Owned handle destroys its record when it goes out of scope,
// which also gives back its registry slot; the registry test depends on that, since it begins by
// asserting an empty table. Many item ids here are small integers cast to the pointer type: the
// tests compare them and never look behind them.
LWItemID fake_item(std::uintptr_t n) {
    return reinterpret_cast<LWItemID>(n);
}

// unique_ptr does not call its deleter for a null pointer, so these handles never pass null to
// instance_destroy; that case is tested on its own.
struct Destroy {
    void operator()(MotionInstance *inst) const { instance_destroy(inst); }
};
using Owned = std::unique_ptr<MotionInstance, Destroy>;

Owned create(LWItemID item = fake_item(0x10)) {
    LWError err = nullptr;
    return Owned(static_cast<MotionInstance *>(instance_create(nullptr, item, &err)));
}

// Gives the table index of the instance, or -1 if it is not registered, which is how an instance
// created while the table is full shows up.
int slot_of(const MotionInstance *inst) {
    for (int i = 0; i < kRegistrySize; ++i)
        if (instance_registry[i] == inst) return i;
    return -1;
}

TEST(InstanceDefaults, OverwriteWhateverTheRecordHeld) {
    auto inst = std::make_unique<MotionInstance>();
    // Every byte starts non-zero, so a field that the defaults forget keeps the 0x5A pattern and
    // fails its check instead of passing on memory that happened to be zero.
    std::memset(static_cast<void *>(inst.get()), 0x5A, sizeof(MotionInstance));
    set_instance_defaults(*inst);

    EXPECT_EQ(inst->global_enable, 1);
    EXPECT_EQ(inst->always_micro, 1);
    EXPECT_EQ(inst->always_shake, 0);
    EXPECT_EQ(inst->master_mix, 1.0);
    EXPECT_EQ(inst->micro_freq, 12.0);
    EXPECT_EQ(inst->key_guard_frames, 5.0);
    EXPECT_EQ(inst->phys_rot_damping, 0.5);
    EXPECT_EQ(inst->limit_angle, 0.0);
    EXPECT_EQ(inst->phys_pos_curve.count, 2);
    EXPECT_EQ(inst->phys_pos_curve.points[1].x, 5.0);
    EXPECT_EQ(inst->phys_rot_curve.points[1].x, 90.0);
    EXPECT_EQ(inst->phys_rot_curve.points[1].value, 1.0);
    // The curve has two points in use, yet the entries past its count must be cleared as well; the
    // last trail entry below is checked for the same reason.
    EXPECT_EQ(inst->phys_rot_curve.points[31].x, 0.0);
    EXPECT_EQ(inst->phys_rot_curve.selected, -1);
    EXPECT_EQ(inst->phys_rot_curve.editor_window, nullptr);
    EXPECT_EQ(inst->target_item, nullptr);
    EXPECT_EQ(inst->target_name[0], '\0');
    EXPECT_EQ(inst->item_id, nullptr);
    EXPECT_EQ(inst->inst_update, nullptr);
    for (LWVParmID ch : inst->channels) EXPECT_EQ(ch, nullptr);
    EXPECT_EQ(inst->state.last_time, -1e9);
    EXPECT_EQ(inst->state.startup_time, -1000.0);
    EXPECT_EQ(inst->state.needs_init, 1);
    EXPECT_EQ(inst->state.grid_fps, 0.0);
    EXPECT_EQ(inst->state.guard_start, 0.0);
    EXPECT_EQ(inst->state.trail[255].time, 0.0);
}

TEST(InstanceRegistry, SixteenSlotsLowestFreeSlotFirst) {
    for (MotionInstance *slot : instance_registry) ASSERT_EQ(slot, nullptr);
    std::vector<Owned> live;
    for (int i = 0; i < kRegistrySize; ++i) {
        live.push_back(create());
        EXPECT_EQ(slot_of(live.back().get()), i);
    }
    Owned seventeenth = create();
    ASSERT_NE(seventeenth, nullptr) << "a full registry is not an error";
    EXPECT_EQ(slot_of(seventeenth.get()), -1);

    // Slot 7 is released before slot 3, so reuse in order of release would hand out 7 first; the
    // lowest free slot is 3.
    live[7].reset();
    live[3].reset();
    EXPECT_EQ(instance_registry[3], nullptr);
    Owned a = create();
    Owned b = create();
    EXPECT_EQ(slot_of(a.get()), 3);
    EXPECT_EQ(slot_of(b.get()), 7);

    seventeenth.reset(); // an unregistered instance leaves the table as it is
    EXPECT_EQ(instance_registry[3], a.get());
    // By now this vector owns fourteen instances and two empty handles; the refilled slots 3 and 7
    // belong to a and b, so the table is empty only after all three are released.
    live.clear();
    a.reset();
    b.reset();
    for (MotionInstance *slot : instance_registry) EXPECT_EQ(slot, nullptr);
}

// Creation alone makes no channels. They come later, from ensure_param_channels, so an instance
// that is only created and destroyed has none.
TEST(InstanceCreate, SetsTheItemAndNoChannels) {
    Owned inst = create(fake_item(0x42));
    EXPECT_EQ(inst->item_id, fake_item(0x42));
    EXPECT_EQ(inst->state.needs_init, 1);
    for (LWVParmID ch : inst->channels) EXPECT_EQ(ch, nullptr);
}

TEST(InstanceCopy, KeepsTheDestinationsOwnHandlesAndRestartsItsState) {
    test::ModuleServices services;
    host::Item &src_item = services.scene.add_item(LWI_CAMERA, "Source");
    host::Item &dst_item = services.scene.add_item(LWI_CAMERA, "Destination");
    test::TestInstance src{src_item.id};
    test::TestInstance dst{dst_item.id};
    // Both sides need real channels before the copy: with null ids on either side, the check that
    // the destination kept its own would prove little.
    ensure_param_channels(*src);
    ensure_param_channels(*dst);
    // The address of a local serves as a recognisable non-null pointer. The test compares it after
    // the copy and never calls it.
    int update_marker = 0;
    auto *update = reinterpret_cast<LWInstUpdate *>(&update_marker);
    dst->inst_update = update;
    const LWChanGroupID dst_group = dst->channel_group;
    LWVParmID dst_channels[kParamCount];
    std::memcpy(dst_channels, dst->channels, sizeof dst_channels);

    src->shake_amount = 2.5;
    src->rig_type = 3;
    src->target_item = fake_item(0x77);
    std::strcpy(src->target_name, "Null");
    src->target_index = 2;
    src->phys_pos_curve.points[1].value = 1.7;
    int window_marker = 0;
    src->phys_pos_curve.editor_window = &window_marker;
    src->phys_rot_curve.editor_window = &window_marker;
    // The destination's own open window edits the destination's curve: it stays, so that
    // destroying the destination still closes it.
    int dst_window_marker = 0;
    dst->phys_rot_curve.editor_window = &dst_window_marker;
    // Running state that a plain copy of the whole record would carry over as 9, 0 and 4; after
    // the copy the destination must instead read 0 steps, needs_init 1 and an empty trail.
    src->state.step_count = 9;
    src->state.needs_init = 0;
    src->state.trail_count = 4;

    EXPECT_EQ(instance_copy(dst.get(), src.get()), nullptr);

    EXPECT_EQ(dst->item_id, dst_item.id);
    EXPECT_EQ(dst->channel_group, dst_group);
    EXPECT_EQ(dst->inst_update, update);
    EXPECT_EQ(std::memcmp(dst->channels, dst_channels, sizeof dst_channels), 0);
    EXPECT_EQ(dst->shake_amount, 2.5);
    EXPECT_EQ(dst->rig_type, 3);
    EXPECT_EQ(dst->target_item, fake_item(0x77));
    EXPECT_STREQ(dst->target_name, "Null");
    EXPECT_EQ(dst->target_index, 2);
    EXPECT_EQ(dst->phys_pos_curve.points[1].value, 1.7);
    EXPECT_EQ(dst->phys_pos_curve.editor_window, nullptr);
    EXPECT_EQ(dst->phys_rot_curve.editor_window, &dst_window_marker);
    EXPECT_EQ(src->phys_pos_curve.editor_window, &window_marker);
    EXPECT_EQ(dst->state.needs_init, 1);
    EXPECT_EQ(dst->state.step_count, 0);
    EXPECT_EQ(dst->state.trail_count, 0);
    // The copied settings reach the destination's own channels.
    EXPECT_EQ(services.channels.channel_from(dst->channels[0])->base[0], 2.5);
    // The assignment to src->shake_amount above changed the field alone, so the source's channel
    // still holds the default 1.0 while the destination's received 2.5.
    EXPECT_EQ(services.channels.channel_from(src->channels[0])->base[0], 1.0);

    src->phys_pos_curve.editor_window = nullptr;
    src->phys_rot_curve.editor_window = nullptr;
    dst->phys_rot_curve.editor_window = nullptr; // not real windows: nothing to close
    EXPECT_EQ(instance_copy(nullptr, src.get()), nullptr);
    EXPECT_EQ(instance_copy(dst.get(), nullptr), nullptr);
}

TEST(InstanceItems, UseItemsListsTheTargetOnly) {
    Owned inst = create();
    EXPECT_EQ(instance_use_items(nullptr), nullptr);
    EXPECT_EQ(instance_use_items(inst.get()), nullptr) << "no target: null, not an empty list";
    inst->target_item = fake_item(0x99);
    const LWItemID *list = instance_use_items(inst.get());
    // The list is a buffer inside the instance, ended by a null, so the caller has nothing to free
    // and the pointer is good only while the instance exists.
    ASSERT_EQ(list, inst->used_items);
    EXPECT_EQ(list[0], fake_item(0x99));
    EXPECT_EQ(list[1], nullptr);
}

TEST(InstanceItems, ChangeIdFollowsTheFirstPairOfTheTarget) {
    const LWItemID A = fake_item(1), B = fake_item(2), T = fake_item(3), U = fake_item(4),
                   V = fake_item(5);
    struct Case {
        std::vector<LWItemID> pairs; // ended by a null old id
        LWItemID expected;
    };
    // The ids come as old and new in turn. In the first case T is paired with U and then with V,
    // and U wins. A null new id is a valid replacement and clears the target, as the pair T, null
    // shows; only a null old id ends the list.
    for (const Case &c :
         {Case{{A, B, T, U, T, V, nullptr, nullptr}, U}, Case{{A, B, nullptr, nullptr}, T},
          Case{{nullptr, nullptr}, T}, Case{{T, nullptr, nullptr, nullptr}, nullptr},
          // a pair after the end marker is not read
          Case{{A, B, nullptr, nullptr, T, U}, T}}) {
        Owned inst = create();
        inst->target_item = T;
        inst->target_index = 4;
        std::strcpy(inst->target_name, "Target");
        instance_change_id(inst.get(), c.pairs.data());
        EXPECT_EQ(inst->target_item, c.expected);
        // Only the id follows the change. The stored index and name stay, even when the target
        // itself has become null.
        EXPECT_EQ(inst->target_index, 4);
        EXPECT_STREQ(inst->target_name, "Target");
    }
    Owned inst = create();
    instance_change_id(inst.get(), nullptr);
    instance_change_id(nullptr, nullptr);
}

TEST(InstanceDescription, IsTheServerName) {
    Owned inst = create();
    EXPECT_STREQ(instance_descln(inst.get()), "Tavencam_v2");
    // The description is a fixed name that does not depend on the record, so asking without an
    // instance works too.
    EXPECT_STREQ(instance_descln(nullptr), "Tavencam_v2");
}

TEST(InstanceDestroy, NullIsIgnoredAndChannelsGoWithTheInstance) {
    instance_destroy(nullptr);
    test::ModuleServices services;
    host::Item &item = services.scene.add_item(LWI_OBJECT, "Thing");
    {
        // The inner scope ends the instance while the services are still alive, so the channel
        // list can be read after destruction.
        test::TestInstance inst{item.id};
        ensure_param_channels(*inst);
        EXPECT_EQ(services.channels.live_channels().size(), static_cast<std::size_t>(kParamCount));
    }
    EXPECT_TRUE(services.channels.live_channels().empty());
    EXPECT_TRUE(services.diagnostics.empty()) << services.diagnostics.summary();
}

} // namespace
} // namespace tavencam
