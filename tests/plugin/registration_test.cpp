// The adapter linked alone: no layer above it is in this executable. It runs under this
// file's registration table, whose entries record what the adapter hands them, and
// reaches the panel, the scene blocks and the curve editor only through the table.
#include "host/xpanel.h"
#include "plugin/registration.h"
#include "support/module_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The module's exported descriptor, declared here with C linkage so that the test can compare its
// server list with the table below.
extern "C" ModuleDescriptor _mod_descrip;

namespace tavencam {
namespace {

// Holds only the addresses the adapter passed. They are compared and not followed, so they may
// outlive what they point to.
struct Calls {
    MotionInstance *panel_for = nullptr;
    LWXPanelID panel = nullptr; ///< what the panel entry returns
    MotionInstance *saved = nullptr;
    const LWSaveState *save = nullptr;
    MotionInstance *loaded = nullptr;
    const LWLoadState *load = nullptr;
    std::vector<ResponseCurve *> closed;
};
// The table's entries are plain functions without a user pointer, so they share this one record;
// tests reset it between steps.
Calls calls;

LWXPanelID record_panel(GlobalFunc *, MotionInstance *inst) {
    calls.panel_for = inst;
    return calls.panel;
}
// The save and load recorders return different non-null strings, so a test sees that the adapter
// passes on the result of the right entry.
LWError record_save(MotionInstance *inst, const LWSaveState *save) {
    calls.saved = inst;
    calls.save = save;
    return "saved";
}
LWError record_load(MotionInstance *inst, const LWLoadState *load) {
    calls.loaded = inst;
    calls.load = load;
    return "loaded";
}
void record_close(ResponseCurve *curve) {
    calls.closed.push_back(curve);
}

} // namespace

// Stands outside the unnamed namespace because the adapter links to it by name. The all-null row
// ends the server list.
ModuleRegistration module_registration = {
    {
        {LWITEMMOTION_HCLASS, kServerName, motion_activate, nullptr},
        {LWITEMMOTION_ICLASS, kServerName, interface_activate, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    },
    record_panel,
    record_save,
    record_load,
    record_close,
};

namespace {

// Tests null out single entries of the global table; the fixture copies it before the test body
// and puts it back afterwards, so tests do not depend on their order.
class AdapterAlone : public ::testing::Test {
protected:
    AdapterAlone() { calls = Calls{}; }
    ~AdapterAlone() override { module_registration = kTable; }

    const ModuleRegistration kTable = module_registration;
    test::ModuleServices services;
    host::Item &item = services.scene.add_item(LWI_CAMERA, "Camera");
};

TEST_F(AdapterAlone, TheDescriptorListsTheTablesServers) {
    // Compares addresses: the descriptor must point at this table's own array and not at a copy.
    EXPECT_EQ(_mod_descrip.serverDefs, module_registration.servers);
    EXPECT_STREQ(_mod_descrip.serverDefs[0].className, LWITEMMOTION_HCLASS);
    EXPECT_STREQ(_mod_descrip.serverDefs[1].className, LWITEMMOTION_ICLASS);
    EXPECT_EQ(_mod_descrip.serverDefs[2].className, nullptr);
}

TEST_F(AdapterAlone, SaveAndLoadPassTheInstanceToTheTable) {
    test::TestInstance inst{item.id};
    LWSaveState save{};
    LWLoadState load{};
    EXPECT_STREQ(instance_save(inst.get(), &save), "saved");
    EXPECT_EQ(calls.saved, inst.get());
    EXPECT_EQ(calls.save, &save);
    EXPECT_STREQ(instance_load(inst.get(), &load), "loaded");
    EXPECT_EQ(calls.loaded, inst.get());
    EXPECT_EQ(calls.load, &load);

    // A table without scene blocks: nothing is written or read, and nothing fails.
    module_registration.save_scene_blocks = nullptr;
    module_registration.load_scene_blocks = nullptr;
    // Without this reset the pointers recorded above would remain, and the null checks below could
    // not show that no recorder ran.
    calls = Calls{};
    // A null LWError means success.
    EXPECT_EQ(instance_save(inst.get(), &save), nullptr);
    EXPECT_EQ(instance_load(inst.get(), &load), nullptr);
    EXPECT_EQ(calls.saved, nullptr);
    EXPECT_EQ(calls.loaded, nullptr);
}

TEST_F(AdapterAlone, DestroyClosesTheEditorOfEveryCurve) {
    LWError err = nullptr;
    auto *inst = static_cast<MotionInstance *>(instance_create(nullptr, item.id, &err));
    ASSERT_NE(inst, nullptr);
    // The addresses are taken while the instance still exists. Comparing vectors also fixes the
    // order, position curve first, and that each is closed once.
    const std::vector<ResponseCurve *> curves = {&inst->phys_pos_curve, &inst->phys_rot_curve};
    instance_destroy(inst);
    EXPECT_EQ(calls.closed, curves);

    // With no editor entry in the table, destroying an instance must simply skip the closing step.
    module_registration.close_curve_editor = nullptr;
    calls = Calls{};
    inst = static_cast<MotionInstance *>(instance_create(nullptr, item.id, &err));
    instance_destroy(inst);
    EXPECT_TRUE(calls.closed.empty());
}

TEST_F(AdapterAlone, TheInterfaceShowsThePanelTheTableBuilds) {
    host::PanelToolkit toolkit{services.host}; // serves the toolkit the activation asks for
    test::TestInstance inst{item.id};
    // A made-up non-null handle; this test only checks that the same value comes back.
    const auto panel = reinterpret_cast<LWXPanelID>(std::uintptr_t{0x5000});
    struct Case {
        const char *what;
        bool has_entry;
        LWXPanelID built;
        int result;
    } cases[] = {
        {"a panel", true, panel, AFUNC_OK},
        {"no panel built", true, nullptr, AFUNC_BADGLOBAL},
        {"no panel entry", false, nullptr, AFUNC_BADGLOBAL},
    };
    for (const Case &c : cases) {
        calls = Calls{};
        // Set after the reset, which would clear it; record_panel returns this value.
        calls.panel = c.built;
        module_registration.build_settings_panel = c.has_entry ? record_panel : nullptr;
        // The panel field starts null, so in the two failing cases it must still be null after the
        // call.
        LWInterface iface{inst.get(), nullptr, nullptr, nullptr};
        EXPECT_EQ(interface_activate(LWITEMMOTION_INTERFACE_VERSION, host::Host::global_func(),
                                     &iface, nullptr),
                  c.result)
            << c.what;
        EXPECT_EQ(iface.panel, c.built) << c.what;
        // Both failing cases give the same result code; this tells them apart, since the entry is
        // called when it builds no panel and cannot be called when it is absent.
        EXPECT_EQ(calls.panel_for, c.has_entry ? inst.get() : nullptr) << c.what;
    }
}

} // namespace
} // namespace tavencam
