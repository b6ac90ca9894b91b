// The built module as the host sees it: loaded through the platform loader, reached only
// through `_mod_descrip`, its servers activated by the stand-in host.
#include "host/host.h"
#include "plugin/instance.h"
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavencam {
namespace {

// Checks what activation writes or leaves alone, which globals it asks the host for and keeps, and
// how attached instances behave during evaluation, copying and destruction. Each test has its own
// host, with the module loaded in SetUp before the body runs. The lookup log in the global
// registry makes caching visible: a test clears it, activates again and compares the names asked
// for. Some tests also read and change the module's record through the opaque instance pointer, so
// test and module must agree on the layout of MotionInstance.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure during set-up makes googletest skip the test body, so no test goes on
        // without a loaded module.
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    }

    /// Activates the motion server into `handler` (whose `inst` points at `funcs`).
    int activate_motion(int version, LWItemMotionHandler &handler) {
        // The tests expect 0 for success, 1 for a version the server does not accept and 2 for a
        // missing required global. The motion server accepts version 5.
        return host.activate("ItemMotionHandler", "Tavencam_v2", version, &handler);
    }
    host::MotionModifier &attach(host::Item &item) {
        std::string error;
        host::MotionModifier *m = host.attach_motion(item, error, tavencam::kServerName);
        EXPECT_NE(m, nullptr) << error;
        return *m;
    }
    /// The module's record behind an instance, read for the test's checks.
    static MotionInstance &record(host::MotionModifier &m) {
        return *static_cast<MotionInstance *>(m.instance);
    }

    host::Host host;
    // Must stay declared after host: members are initialised in order of declaration, and this one
    // refers into it.
    host::GlobalRegistry &globals = host.globals();
};

LWItemID fake_item(std::uintptr_t n) {
    return reinterpret_cast<LWItemID>(n);
}

TEST_F(ModuleTest, DescriptorAndServerTable) {
    const ModuleDescriptor &d = host.module()->descriptor();
    EXPECT_EQ(d.sysSync, 0x04121994u);
    EXPECT_EQ(d.sysVersion, 3u);
    EXPECT_EQ(d.sysMachine, 0x300u);
    EXPECT_EQ(host.module()->server_data(), reinterpret_cast<void *>(std::uintptr_t{4}));

    struct Row {
        const char *class_name, *name;
    };
    const Row expected[] = {{"ItemMotionHandler", "Tavencam_v2"},
                            {"ItemMotionInterface", "Tavencam_v2"},
                            {"CustomObjHandler", "TC_MotionTrail"}};
    for (int i = 0; i < 3; ++i) {
        const ServerRecord &s = d.serverDefs[i];
        EXPECT_STREQ(s.className, expected[i].class_name);
        EXPECT_STREQ(s.name, expected[i].name);
        EXPECT_NE(s.activate, nullptr);
        EXPECT_EQ(s.tagInfo, nullptr);
    }
    // A record of nulls ends the server table, so a reader can walk it without a count; a server
    // added to the table has to go before this record.
    const ServerRecord &end = d.serverDefs[3];
    EXPECT_TRUE(end.className == nullptr && end.name == nullptr && end.activate == nullptr &&
                end.tagInfo == nullptr);
}

TEST_F(ModuleTest, MotionActivationChecksTheVersionFirst) {
    // The accepted version is 5, so these are its two neighbours and zero.
    for (int version : {4, 6, 0}) {
        LWInstanceFuncs funcs;
        LWItemMotionHandler handler;
        // Non-zero patterns reveal any write by a refused activation, including one that merely
        // clears a field. The inst pointer is set before the snapshots are taken, since it is part
        // of the bytes compared.
        std::memset(&funcs, 0x11, sizeof funcs);
        std::memset(&handler, 0x22, sizeof handler);
        handler.inst = &funcs;
        const LWItemMotionHandler handler_before = handler;
        const LWInstanceFuncs funcs_before = funcs;
        globals.clear_lookups();
        EXPECT_EQ(activate_motion(version, handler), 1) << version;
        EXPECT_EQ(std::memcmp(&handler, &handler_before, sizeof handler), 0) << version;
        EXPECT_EQ(std::memcmp(&funcs, &funcs_before, sizeof funcs), 0) << version;
        EXPECT_TRUE(globals.lookups().empty()) << version;
    }
}

TEST_F(ModuleTest, MotionActivationFillsTheHandlerRecord) {
    int priv_marker = 0;
    LWInstanceFuncs funcs{};
    funcs.priv = &priv_marker;
    LWItemMotionHandler handler{};
    handler.inst = &funcs;
    ASSERT_EQ(activate_motion(5, handler), 0);
    EXPECT_EQ(funcs.priv, &priv_marker) << "the private data stays as the host set it";
    EXPECT_TRUE(funcs.create && funcs.destroy && funcs.copy && funcs.load && funcs.save &&
                funcs.descln);
    ASSERT_NE(handler.item, nullptr);
    EXPECT_TRUE(handler.item->useItems && handler.item->changeID);
    ASSERT_NE(handler.evaluate, nullptr);
    ASSERT_NE(handler.flags, nullptr);
    // The flags callback, like the description below, has to answer without an instance.
    EXPECT_EQ(handler.flags(nullptr), 0u);
    EXPECT_STREQ(funcs.descln(nullptr), "Tavencam_v2");
}

TEST_F(ModuleTest, MissingRequiredGlobalFailsButKeepsWhatWasFetched) {
    for (const char *required : {"LWVParmFuncs 3", "LW Item Info 8"}) {
        SCOPED_TRACE(required);
        std::string error;
        // Without a new load the second pass would find every global already cached from the
        // first, and withholding one would have no effect.
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error; // fresh cache
        globals.withhold(required);
        globals.clear_lookups();
        LWInstanceFuncs funcs{};
        LWItemMotionHandler handler{};
        handler.inst = &funcs;
        EXPECT_EQ(activate_motion(5, handler), 2);
        EXPECT_EQ(funcs.create, nullptr);
        EXPECT_EQ(handler.evaluate, nullptr);
        EXPECT_EQ(handler.item, nullptr);
        // All five are asked for, in this order, even though the second or third is missing. A
        // failed activation therefore still caches the other four, and the next one has a single
        // name left to fetch.
        const std::vector<std::string> all = {"Animation Envelopes 3", "LWVParmFuncs 3",
                                              "LW Item Info 8", "LW Scene Info 11",
                                              "Info Messages 3"};
        EXPECT_EQ(globals.lookups(), all);

        // The host gains the service: only the global still missing is asked for again.
        globals.restore_all();
        globals.clear_lookups();
        EXPECT_EQ(activate_motion(5, handler), 0);
        EXPECT_EQ(globals.lookups(), std::vector<std::string>{required});
        EXPECT_NE(funcs.create, nullptr);
    }
}

TEST_F(ModuleTest, MissingOptionalGlobalsDoNotFailAndAreAskedForAgain) {
    const std::vector<std::string> optional = {"Animation Envelopes 3", "LW Scene Info 11",
                                               "Info Messages 3"};
    for (const std::string &name : optional) globals.withhold(name);
    LWInstanceFuncs funcs{};
    LWItemMotionHandler handler{};
    handler.inst = &funcs;
    EXPECT_EQ(activate_motion(5, handler), 0);
    // The first activation cached the two required globals but had nothing to keep for the three
    // optional ones, so the second asks for exactly those three again, in the same order.
    globals.clear_lookups();
    EXPECT_EQ(activate_motion(5, handler), 0);
    EXPECT_EQ(globals.lookups(), optional);
}

TEST_F(ModuleTest, LaterActivationsShareTheItemRecordAndFetchNothingCached) {
    LWInstanceFuncs first_funcs{}, second_funcs{};
    LWItemMotionHandler first{}, second{};
    first.inst = &first_funcs;
    second.inst = &second_funcs;
    ASSERT_EQ(activate_motion(5, first), 0);
    ASSERT_NE(first.item, nullptr);

    // Mark the module-wide record: a refill would overwrite the mark.
    const LWItemFuncs original = *first.item;
    first.item->useItems = nullptr;
    globals.clear_lookups();
    ASSERT_EQ(activate_motion(5, second), 0);
    EXPECT_TRUE(globals.lookups().empty());
    // Both handlers point to one item record, so a change made through either is seen by both.
    // That is why the test puts the original contents back afterwards.
    EXPECT_EQ(second.item, first.item);
    EXPECT_EQ(second.item->useItems, nullptr);
    *first.item = original;

    // Both function records began zeroed with a null priv, so equal bytes mean that each
    // activation wrote the same callbacks.
    EXPECT_EQ(std::memcmp(&first_funcs, &second_funcs, sizeof first_funcs), 0);
    EXPECT_EQ(second.evaluate, first.evaluate);
    EXPECT_NE(second.flags, nullptr);
}

class InterfaceTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A toolkit record of our own that cannot create panels: no panel is built.
        panel_funcs.create = [](int, LWXPanelControl *) -> LWXPanelID { return nullptr; };
        if (!globals.provided("LWXPanel 2")) globals.provide("LWXPanel 2", &panel_funcs);
    }
    // Starts from a blank interface record, with options set to a non-null marker so that a test
    // can see the activation clear it. The marker is never called.
    int open(host::MotionModifier &m, int version, LWInterface &ui) {
        ui = LWInterface{};
        ui.inst = m.instance;
        ui.options = reinterpret_cast<LWError (*)(LWInstance)>(&marker);
        return host.activate("ItemMotionInterface", "Tavencam_v2", version, &ui);
    }

    LWXPanelFuncs panel_funcs{};
    int marker = 0;
    // The base class is constructed first, so the host already exists when this initialiser adds
    // the camera to its scene.
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera");
};

TEST_F(InterfaceTest, ChecksTheVersionAndThePanelToolkit) {
    host::MotionModifier &m = attach(cam);
    LWInterface ui;
    // The interface server accepts version 4, one less than the motion server, so the version that
    // suits motion is refused here.
    for (int version : {5, 3}) EXPECT_EQ(open(m, version, ui), 1) << version;

    globals.withhold("LWXPanel 2");
    auto *previous = reinterpret_cast<LWInstUpdate *>(&marker);
    record(m).inst_update = previous;
    EXPECT_EQ(open(m, 4, ui), 2);
    EXPECT_EQ(record(m).inst_update, previous) << "refused before the update function is fetched";
}

TEST_F(InterfaceTest, StoresTheUpdateFunctionEvenWhenNoPanelIsBuilt) {
    host::MotionModifier &m = attach(cam);
    record(m).inst_update = reinterpret_cast<LWInstUpdate *>(&marker);
    LWInterface ui;
    globals.clear_lookups();
    // Result 2 covers a toolkit that cannot create a panel as well as a missing toolkit. The two
    // differ in side effects: here the update function has already been replaced, and options
    // cleared, by the time activation fails.
    EXPECT_EQ(open(m, 4, ui), 2) << "no panel yet";
    EXPECT_EQ(ui.panel, nullptr);
    EXPECT_EQ(ui.options, nullptr);
    EXPECT_EQ(ui.command, nullptr);
    EXPECT_EQ(record(m).inst_update,
              reinterpret_cast<LWInstUpdate *>(globals.lookup("Instance Update", 0)));
    EXPECT_NE(record(m).inst_update, nullptr);

    // The toolkit is fetched at every activation; the other globals once.
    EXPECT_EQ(globals.lookup_count("LWXPanel 2"), 1u);
    EXPECT_EQ(globals.lookup_count("Directory Info"), 1u);
    EXPECT_EQ(globals.lookup_count("LW Item Info 8"), 0u) << "cached by the motion activation";
    // The record now holds a valid function from the first opening. Opening again without the
    // global must overwrite it with null rather than leave the old pointer in place.
    globals.withhold("Instance Update");
    EXPECT_EQ(open(m, 4, ui), 2);
    // The log was not cleared between the two openings, so the counts add up: two fetches of the
    // toolkit, still one of the directory global.
    EXPECT_EQ(globals.lookup_count("LWXPanel 2"), 2u);
    EXPECT_EQ(globals.lookup_count("Directory Info"), 1u);
    EXPECT_EQ(record(m).inst_update, nullptr) << "a missing update function is stored as null";
}

TEST_F(InterfaceTest, ResolvesANamedTargetAgainByItsIndex) {
    host::Scene &scene = host.scene();
    host::Item &box = scene.add_item(LWI_OBJECT, "Box");
    host::Item &lamp = scene.add_item(LWI_LIGHT, "Lamp");
    scene.add_item(LWI_OBJECT, "Ball"); // objects come before lights in the enumeration
    host::MotionModifier &m = attach(cam);
    MotionInstance &inst = record(m);
    LWInterface ui;

    struct Case {
        const char *name;
        int index;
        LWItemID expected_item;
        const char *expected_name;
    };
    const LWItemID before = fake_item(0x5151);
    // The index counts from 1 through the enumeration: Box is 1, Ball 2 and Lamp 3, although Lamp
    // was added before Ball. An empty name or an index of 0 leaves the target alone. Index 9 is
    // past the end, so the id becomes null while the old name is kept.
    for (const Case &c :
         {Case{"", 3, before, ""}, Case{"Old", 0, before, "Old"}, Case{"Old", 1, box.id, "Box"},
          Case{"Old", 3, lamp.id, "Lamp"}, Case{"Old", 9, nullptr, "Old"}}) {
        SCOPED_TRACE(c.index);
        // Opening may change the id and the name, so all three fields are set afresh for each
        // case.
        inst.target_item = before;
        std::strcpy(inst.target_name, c.name);
        inst.target_index = c.index;
        // The result is not checked, since this toolkit never yields a panel; the target is
        // resolved even so.
        open(m, 4, ui);
        EXPECT_EQ(inst.target_item, c.expected_item);
        EXPECT_STREQ(inst.target_name, c.expected_name);
    }
    (void)box;
}

TEST_F(ModuleTest, InstanceCallbacksThroughTheHost) {
    host::Scene &scene = host.scene();
    host::Item &cam = scene.add_item(LWI_CAMERA, "Camera");
    host::Item &other = scene.add_item(LWI_CAMERA, "Other");
    host::Item &target = scene.add_item(LWI_OBJECT, "Target");
    host::MotionModifier &a = attach(cam);
    host::MotionModifier &b = attach(other);

    EXPECT_STREQ(host.descln(a), "Tavencam_v2");
    EXPECT_TRUE(host.use_items(a).empty());
    record(a).target_item = target.id;
    record(a).target_index = 1;
    EXPECT_EQ(host.use_items(a), std::vector<LWItemID>{target.id});

    // The host renumbers the target: the instance follows it.
    ASSERT_TRUE(host.renumber_item(target, fake_item(0x7000)));
    EXPECT_EQ(record(a).target_item, fake_item(0x7000));

    record(a).shake_amount = 3.25;
    host.evaluate(0.0); // both instances create their channels
    // Read after the evaluation, because before it the id is still null. The copy must leave this
    // id in place and put the 3.25 from the other instance on the channel behind it.
    const LWVParmID b_channels0 = record(b).channels[0];
    EXPECT_EQ(host.copy(b, a), nullptr);
    EXPECT_EQ(record(b).item_id, other.id);
    EXPECT_EQ(record(b).channels[0], b_channels0);
    EXPECT_EQ(record(b).target_item, fake_item(0x7000));
    EXPECT_EQ(record(b).state.needs_init, 1);
    EXPECT_EQ(host.channels().channel_from(b_channels0)->base[0], 3.25);
    EXPECT_EQ(host.flags(a), 0u);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(ModuleTest, ChannelsAreCreatedAtTheFirstEvaluation) {
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera");
    host::MotionModifier &m = attach(cam);
    for (LWVParmID ch : record(m).channels) EXPECT_EQ(ch, nullptr);
    host.evaluate(0.0);
    // Counted for this instance here, but over all instances after the destroy, so a channel that
    // lost its owner would still be noticed.
    EXPECT_EQ(host.channels().live_channels(m.instance).size(),
              static_cast<std::size_t>(kParamCount));
    host.destroy(m);
    EXPECT_TRUE(host.channels().live_channels().empty());
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

TEST_F(ModuleTest, FirstEvaluationAndGlobalEnableThroughTheHost) {
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera");
    cam.key_position(0.0, 0.0, 1.6, 0.0);
    cam.key_position(10.0, 10.0, 1.6, 5.0);
    cam.key_rotation(0.0, 0.0, 0.0, 0.0);
    cam.key_rotation(10.0, 1.0, 0.2, 0.0);
    host::MotionModifier &m = attach(cam);
    MotionInstance &inst = record(m);

    host.evaluate_frame(12); // the first evaluation replays frames 1..11 from time 0
    // One step starts the motion at time 0, eleven replay frames 1 to 11 and one is frame 12
    // itself, 13 in all. At 30 frames per second the last time is then 0.4 seconds.
    EXPECT_EQ(inst.state.step_count, 1 + 11 + 1);
    EXPECT_DOUBLE_EQ(inst.state.last_time, 12.0 / 30.0);
    EXPECT_TRUE(cam.final_motion.evaluated);

    inst.rig_type = 2; // the rig's jitter moves the item even without layers
    inst.global_enable = 0;
    for (int f = 13; f <= 20; ++f) {
        host.evaluate_frame(f);
        // While disabled, the output must equal the keyed motion exactly, not just closely, so the
        // comparisons use no tolerance.
        const host::Vec3 keyed = cam.keyed_position(f / 30.0);
        const host::Vec3 keyed_rot = cam.keyed_rotation(f / 30.0);
        EXPECT_EQ(cam.final_motion.position.x, keyed.x);
        EXPECT_EQ(cam.final_motion.position.z, keyed.z);
        EXPECT_EQ(cam.final_motion.rotation.x, keyed_rot.x);
        EXPECT_EQ(cam.final_motion.rotation.y, keyed_rot.y);
    }
    // The simulation keeps stepping while its output is switched off: frames 13 to 20 add 8 steps
    // to the earlier 13, giving 21. The state is therefore up to date when the effect is switched
    // on again at frame 21.
    EXPECT_EQ(inst.state.step_count, 13 + 8);
    inst.global_enable = 1;
    host.evaluate_frame(21);
    EXPECT_NE(cam.final_motion.rotation.x, cam.keyed_rotation(21 / 30.0).x);
}

TEST_F(ModuleTest, EvaluationThroughTheHostAllocatesNothing) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocator owned by the sanitizer";
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera");
    cam.key_position(0.0, 0.0, 0.0, 0.0);
    cam.key_position(10.0, 10.0, 0.0, 0.0);
    host::MotionModifier &m = attach(cam);
    // The trail, a rig and the angle limit are switched on so that their code runs under the
    // counter too.
    record(m).trail_show = 1;
    record(m).rig_type = 3;
    record(m).limit_angle = 1.0;
    // Evaluated outside the counter because the first evaluation creates the channels, which may
    // allocate.
    host.evaluate_frame(0);
    // Covers a plain step, a repeated frame, a jump forward from 2 to 40, a jump back to 7 and a
    // plain step after it; replaying skipped frames must not allocate either.
    for (int f : {1, 2, 2, 40, 7, 8}) {
        // A new counter for each frame covers the evaluation alone, and its count is read before
        // any failure message is built.
        test::AllocationCounter counter;
        host.evaluate_frame(f);
        EXPECT_EQ(counter.count(), 0) << "frame " << f;
    }
}

} // namespace
} // namespace tavencam
