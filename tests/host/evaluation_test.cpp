// Motion modifiers through the host, with the fixture module: attaching, evaluating into
// the final motion, the instance callbacks, "Instance Update", the host's checks on the
// module, and evaluation without allocation.
#include "host/host.h"
#include "support.h"
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

namespace {

using tavencam::host::Host;
using tavencam::host::Item;
using tavencam::host::MotionModifier;
namespace check = tavencam::host::check;

// Loads the fixture module into a fresh host for each test and takes its motion modifiers through
// attaching, evaluation, copying, saving and destruction. An evaluation starts from the item's
// keyed values, and the attached modifier's result lands in final_motion, where the tests compare
// it with worked numbers. The module makes its Gain channel during an evaluation, so a test has to
// evaluate before it changes that channel. Faults are collected in host.diagnostics(), which a
// test expects to be empty or counts by check.
struct FixtureModule : ::testing::Test {
    Host host;
    // Declared after host because members initialize in declaration order and this one calls into
    // it.
    Item &camera = host.scene().add_item(LWI_CAMERA, "Camera");

    // The keys are linear with easy midpoints: at 0.5 s the position is (1, 1, 2) and the first
    // rotation angle is 0.5.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load_module(HOST_FIXTURE_MODULE, error)) << error;
        camera.key_position(0.0, 0.0, 1.0, 0.0);
        camera.key_position(1.0, 2.0, 1.0, 4.0);
        camera.key_rotation(0.0, 0.0, 0.0, 0.0);
        camera.key_rotation(1.0, 1.0, 0.0, 0.0);
    }
    // ASSERT macros need a function returning void, so a failed attach is recorded here and the
    // null pointer still goes back to the caller.
    MotionModifier *attach(Item &item, const char *server = "Fixture") {
        std::string error;
        MotionModifier *m = host.attach_motion(item, error, server);
        EXPECT_NE(m, nullptr) << error;
        return m;
    }
    // Looked up afresh on each call, since the channel appears with an evaluation and can go away
    // with its instance; null means it does not exist now.
    tavencam::host::Channel *gain(Item &item) {
        return host.channels().find_channel(host.channels().find_group(item.group, "Fixture"),
                                            "Gain");
    }
};

TEST_F(FixtureModule, EvaluationWritesTheFinalMotionBesideTheKeyedMotion) {
    MotionModifier *m = attach(camera);
    Item &still = host.scene().add_item(LWI_OBJECT, "Still");
    host.evaluate(0.5);
    const auto &f = camera.final_motion;
    EXPECT_TRUE(f.evaluated);
    EXPECT_EQ(f.time, 0.5);
    EXPECT_DOUBLE_EQ(f.position.x, 1.0 + 1.0); // keyed 1.0 plus the gain 1.0
    EXPECT_DOUBLE_EQ(f.position.z, 2.0);
    EXPECT_DOUBLE_EQ(f.rotation.x, 0.5 + 0.5);
    EXPECT_DOUBLE_EQ(camera.keyed_position(0.5).x, 1.0); // the keys are untouched
    EXPECT_FALSE(still.final_motion.evaluated);

    // The channel the module made lives under the item's group and drives the output.
    ASSERT_NE(gain(camera), nullptr);
    gain(camera)->envelope.keys.set_key(0.0, 10.0);
    host.evaluate_frame(15); // 0.5 s at 30 fps
    // f refers into the camera, so it shows this second evaluation: keyed 1.0 plus the gain's new
    // 10.0.
    EXPECT_DOUBLE_EQ(f.position.x, 11.0);

    EXPECT_STREQ(host.descln(*m), "Fixture motion");
    EXPECT_EQ(host.flags(*m), 0u);
    EXPECT_TRUE(host.use_items(*m).empty());
    host.destroy(*m);
    EXPECT_EQ(gain(camera), nullptr);
    EXPECT_TRUE(camera.modifiers.empty());
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(FixtureModule, AFailedChannelCreationLeavesTheKeyedMotionAndIsRetried) {
    attach(camera);
    // One group creation fails, so the first pass gives the keyed 2.0 alone; the second pass
    // succeeds and adds the gain of 1.0.
    host.channels().group_failures().fail_next(1);
    host.evaluate(1.0);
    EXPECT_DOUBLE_EQ(camera.final_motion.position.x, 2.0); // the module wrote nothing
    EXPECT_EQ(gain(camera), nullptr);
    host.evaluate(1.0);
    EXPECT_DOUBLE_EQ(camera.final_motion.position.x, 3.0);
    EXPECT_NE(gain(camera), nullptr);
}

TEST_F(FixtureModule, CopySaveAndLoadReachTheInstance) {
    Item &other = host.scene().add_item(LWI_OBJECT, "Other");
    MotionModifier *a = attach(camera);
    MotionModifier *b = attach(other);
    host.evaluate(0.0); // both make their channels
    gain(camera)->envelope.keys.set_key(0.0, 3.0);
    gain(camera)->envelope.keys.set_key(1.0, 5.0);
    // The destination comes first: b receives the two keys of a.
    EXPECT_EQ(host.copy(*b, *a), nullptr);
    EXPECT_EQ(gain(other)->envelope.keys.size(), 2u);

    host_test::StringStore store;
    EXPECT_EQ(host.save(*a, store.save()), nullptr);
    // Emptied so that the 5.0 expected at 1.0 s can only come from the loaded data.
    gain(camera)->envelope.keys.clear();
    EXPECT_EQ(host.load(*a, store.load()), nullptr);
    host.evaluate(1.0);
    EXPECT_DOUBLE_EQ(camera.final_motion.position.x, 2.0 + 5.0);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(FixtureModule, OpeningTheSettingsAndInstanceUpdateEvaluateTheItemAgain) {
    MotionModifier *m = attach(camera);
    host.evaluate(1.0);
    // The channel has no keys, so its base value counts: the result goes from 2.0 + 1.0 to 2.0 +
    // 4.0, but only once the item is evaluated again.
    gain(camera)->base[0] = 4.0;
    LWInterface ui{};
    EXPECT_EQ(host.open_settings(*m, ui), AFUNC_OK);
    EXPECT_EQ(ui.inst, m->instance);
    ASSERT_EQ(host.instance_updates().size(), 1u);
    EXPECT_EQ(host.instance_updates()[0].class_name, LWITEMMOTION_HCLASS);
    EXPECT_EQ(host.instance_updates()[0].instance, m->instance);
    EXPECT_DOUBLE_EQ(camera.final_motion.position.x, 3.0); // not yet evaluated again
    EXPECT_EQ(host.evaluate_updates(), 1);
    EXPECT_DOUBLE_EQ(camera.final_motion.position.x, 6.0);
    // The call before emptied the queue, so no update is handled twice.
    EXPECT_EQ(host.evaluate_updates(), 0);
}

TEST_F(FixtureModule, RenumberingTellsEveryInstance) {
    MotionModifier *m = attach(camera);
    auto *new_id = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(0x30000777));
    ASSERT_TRUE(host.renumber_item(camera, new_id));
    host.evaluate(0.0); // the fixture finds the item's group by its new id
    EXPECT_NE(gain(camera), nullptr);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
    host.destroy(*m);
}

TEST_F(FixtureModule, HostChecksCatchTheModulesFaults) {
    // Channels left alive by destroy.
    MotionModifier *leaky = attach(camera, "FixtureLeaky");
    host.evaluate(0.0);
    host.destroy(*leaky);
    ASSERT_EQ(host.diagnostics().count(check::kChannelLeak), 1u);
    EXPECT_NE(host.diagnostics().all()[0].text.find("Gain"), std::string::npos);

    // An access record used after its evaluation.
    Item &other = host.scene().add_item(LWI_OBJECT, "Other");
    MotionModifier *stale = attach(other, "FixtureStale");
    host.evaluate(0.0);
    host.destroy(*stale);
    EXPECT_EQ(host.diagnostics().count(check::kOutOfOrder), 1u);

    // Calls on a destroyed instance are refused.
    host.evaluate(*stale, 0.0);
    // The evaluation above and this second destroy add one refusal each, hence the count of 2.
    host.destroy(*stale);
    EXPECT_EQ(host.diagnostics().count(check::kDestroyedInstance), 2u);

    // The leaked channel is reported once more when the module unloads.
    host.unload_module();
    EXPECT_EQ(host.diagnostics().count(check::kChannelLeak), 2u);
}

TEST_F(FixtureModule, UnloadingDestroysLiveInstancesCleanly) {
    attach(camera);
    host.evaluate(0.0);
    host.unload_module();
    EXPECT_EQ(host.module(), nullptr);
    EXPECT_TRUE(host.channels().live_channels().empty());
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(FixtureModule, EvaluationAllocatesNothing) {
    std::vector<Item *> items{&camera};
    for (int i = 1; i < 16; ++i) {
        // An even-numbered item hangs under the one made just before it, so item 2 is a child of
        // item 1, while odd-numbered items have no parent.
        Item &item = host.scene().add_item(LWI_OBJECT, "Item " + std::to_string(i),
                                           i % 2 == 0 ? items.back() : nullptr);
        item.key_position(0.0, i, 0, 0);
        // Frames 1 to 30 end at 1.0 s, so each one falls between these two keys and has to
        // interpolate.
        item.key_position(2.0, i, 1, 0);
        items.push_back(&item);
    }
    for (Item *item : items) attach(*item);
    host.evaluate_frame(0); // channels come into being here
    if (!tavencam::test::AllocationCounter::available()) GTEST_SKIP() << "no allocation counter";
    for (int frame = 1; frame <= 30; ++frame) {
        // A new counter for each frame lets a failure name the frame that allocated.
        tavencam::test::AllocationCounter counter;
        host.evaluate_frame(frame);
        EXPECT_EQ(counter.count(), 0) << "frame " << frame;
    }
}

} // namespace
