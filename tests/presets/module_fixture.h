// Module functions linked directly, served by a stand-in host's services: the module's
// global cache points at the host's records, as an activation would leave it.
#ifndef TAVENCAM_TESTS_PRESETS_MODULE_FIXTURE_H
#define TAVENCAM_TESTS_PRESETS_MODULE_FIXTURE_H

#include "host/block_io.h"
#include "host/host.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tavencam::testing {

// Base for tests that call the module's functions without going through plugin activation. The
// constructor points host_globals at this fixture's own host, and the destructor clears it again,
// so one test's pointers do not reach the next.
class ModuleFixture : public ::testing::Test {
protected:
    ModuleFixture() {
        // Clears the whole cache first, so a service not looked up below stays at its initial
        // value and does not keep a pointer to an earlier host.
        host_globals = HostGlobals{};
        auto lookup = [&](const char *name) { return host.lookup_global(name, 0); };
        host_globals.envelope = static_cast<LWEnvelopeFuncs *>(lookup(LWENVELOPEFUNCS_GLOBAL));
        host_globals.vparm = static_cast<LWVParmFuncs *>(lookup(LWVPARMFUNCS_GLOBAL));
        host_globals.item_info = static_cast<LWItemInfo *>(lookup(LWITEMINFO_GLOBAL));
        host_globals.messages = static_cast<LWMessageFuncs *>(lookup(LWMESSAGEFUNCS_GLOBAL));
        host.messages().set_interactive(false);
        host.messages().set_quiet(true);
    }
    // Instances go first, while host_globals still points at live services. The host member itself
    // is destroyed after this body has run, so the order holds for it too.
    ~ModuleFixture() override {
        for (MotionInstance *inst : made) instance_destroy(inst);
        host_globals = HostGlobals{};
    }

    /// A new instance (defaults) on a new camera of that name.
    MotionInstance &make_instance(const std::string &item_name = "Camera") {
        host::Item &item = host.scene().add_item(LWI_CAMERA, item_name);
        LWError err = nullptr;
        auto *inst = static_cast<MotionInstance *>(instance_create(nullptr, item.id, &err));
        // Hands the instance to the destructor for cleanup; a test must not destroy it itself. The
        // reference returned stays valid when later calls grow the vector, because the vector
        // holds pointers.
        made.push_back(inst);
        return *inst;
    }

    // The host's own record behind the channel of that settings row, through which tests set keys
    // and read values.
    host::Channel *channel(const MotionInstance &inst, int row) {
        return host.channels().channel_from(inst.channels[row]);
    }

    // Runs the instance's save handler against an in-memory writer. A returned error is a
    // non-fatal test failure, so the stream comes back even then and may be incomplete.
    host::BlockStream save(MotionInstance &inst) {
        host::BlockWriter writer(host.diagnostics(), "test");
        EXPECT_EQ(instance_save(&inst, writer.state()), nullptr);
        return writer.finish();
    }

    // For streams that must be accepted: a refusal fails the test and its text appears in the
    // failure message. Use load_refusal when a refusal is expected.
    void load(MotionInstance &inst, const host::BlockStream &stream) {
        EXPECT_EQ(load_refusal(inst, stream), "");
    }
    /// Loads and returns the load's refusal, "" when it took everything.
    std::string load_refusal(MotionInstance &inst, const host::BlockStream &stream) {
        host::BlockReader reader(stream, host.diagnostics(), "test");
        // A null result means that the load was accepted. It becomes an empty string on return, so
        // tests can compare text without a null check.
        const char *refused = instance_load(&inst, reader.state());
        reader.finish();
        return refused != nullptr ? refused : "";
    }

    host::Host host;
    // Plain pointers without ownership of their own; the destructor's loop is what frees the
    // instances.
    std::vector<MotionInstance *> made;
};

// Builders of hand-made streams.
inline host::BlockItem floats(std::initializer_list<float> values) {
    host::BlockItem item;
    item.kind = host::BlockItem::Kind::Floats;
    item.floats = values;
    return item;
}
inline host::BlockItem text(const std::string &s) {
    host::BlockItem item;
    item.kind = host::BlockItem::Kind::Text;
    item.text = s;
    return item;
}
// Wraps the items in a single tagged block. Since the result is a BlockItem too, calls can be
// nested to build blocks within blocks.
inline host::BlockItem block(const char *tag, std::vector<host::BlockItem> items) {
    host::BlockItem item;
    item.kind = host::BlockItem::Kind::Nested;
    item.nested.push_back(host::Block{host::block_id(tag), 0, std::move(items)});
    return item;
}

} // namespace tavencam::testing

#endif
