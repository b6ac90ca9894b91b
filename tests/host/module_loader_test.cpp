// The module loader: refusals name the file and the reason; a good module is started,
// its servers found and activated, and it is shut down and unloaded.
#include "host/host.h"
#include "host/module_file.h"

#include <gtest/gtest.h>

namespace {

using tavencam::host::Host;
using tavencam::host::ModuleFile;

// Opens module files directly with ModuleFile and again through Host, which must refuse a bad file
// with the same message. For the good module it looks servers up by class and name and activates
// them, which fills the handler structures the caller passes in. The last test makes activation
// fail inside Host::attach_motion and checks that the item can still be attached to afterwards.
struct Refusal {
    const char *what;
    std::string path;
    const char *reason; // a piece of the message
};

TEST(ModuleLoader, RefusesFilesThatAreNotModulesNamingFileAndReason) {
    const Refusal cases[] = {
        {"missing file", "/nonexistent/dir/tavencam.so", "no such module file"},
        {"directory", TAVENCAM_FIXTURES, "not a regular file"},
        {"text file", HOST_FIXTURE_TEXT_FILE, "not a loadable module"},
        {"library without descriptor", HOST_FIXTURE_NO_DESCRIPTOR, "does not export _mod_descrip"},
        {"wrong sync word", HOST_FIXTURE_WRONG_SYNC, "wrong sync word 0x19941204"},
        {"wrong descriptor version", HOST_FIXTURE_WRONG_VERSION, "descriptor version 7"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(ModuleFile::open(c.path, error), nullptr);
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;

        Host host;
        std::string host_error;
        EXPECT_FALSE(host.load_module(c.path, host_error));
        // The host passes the loader's message on unchanged, so both routes report a file alike.
        EXPECT_EQ(host_error, error);
        EXPECT_EQ(host.module(), nullptr);
    }
}

TEST(ModuleLoader, FindsAndActivatesServersOfAGoodModule) {
    std::string error;
    auto module = ModuleFile::open(HOST_FIXTURE_MODULE, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->descriptor().sysSync, MOD_SYSSYNC);
    EXPECT_NE(module->server_data(), nullptr);

    const auto servers = module->servers();
    ASSERT_EQ(servers.size(), 4u);
    EXPECT_STREQ(servers[0]->name, "Fixture");
    // Servers 0 and 3 share the name "Fixture", so a lookup has to match the class as well as the
    // name.
    EXPECT_EQ(module->find_server(LWITEMMOTION_ICLASS, "Fixture"), servers[3]);
    EXPECT_EQ(module->find_server(LWITEMMOTION_ICLASS, "FixtureLeaky"), nullptr);
    EXPECT_EQ(module->find_server("NoSuchClass", "Fixture"), nullptr);

    Host host;
    LWInstanceFuncs funcs{};
    LWItemMotionHandler handler{};
    // Activation reaches the instance callbacks through this pointer, so it has to be set before
    // the call.
    handler.inst = &funcs;
    EXPECT_EQ(module->activate(LWITEMMOTION_HCLASS, "Fixture", 4, Host::global_func(), &handler),
              AFUNC_BADVERSION);
    // A refused version leaves the callbacks unfilled; version 5 below fills them.
    EXPECT_EQ(funcs.create, nullptr);
    EXPECT_EQ(module->activate(LWITEMMOTION_HCLASS, "Fixture", 5, Host::global_func(), &handler),
              AFUNC_OK);
    EXPECT_NE(funcs.create, nullptr);
    EXPECT_NE(handler.evaluate, nullptr);
    // An unknown server gives -1, which sets it apart from the codes a server's own activation
    // returns, such as AFUNC_BADVERSION above.
    EXPECT_EQ(module->activate(LWITEMMOTION_HCLASS, "Nope", 5, Host::global_func(), &handler), -1);

    module->close();
    EXPECT_FALSE(module->is_open());
    EXPECT_TRUE(module->servers().empty());
    // After close the same request that succeeded before finds no server and gives -1.
    EXPECT_EQ(module->activate(LWITEMMOTION_HCLASS, "Fixture", 5, Host::global_func(), &handler),
              -1);
    module->close(); // idempotent
}

TEST(ModuleLoader, AttachReportsActivationFailures) {
    Host host;
    std::string error;
    auto &item = host.scene().add_item(LWI_CAMERA, "Camera");
    EXPECT_EQ(host.attach_motion(item, error, "Fixture"), nullptr);
    EXPECT_EQ(error, "no module is loaded");

    ASSERT_TRUE(host.load_module(HOST_FIXTURE_MODULE, error)) << error;
    EXPECT_EQ(host.attach_motion(item, error, "Missing"), nullptr);
    EXPECT_NE(error.find("has no ItemMotionHandler server \"Missing\""), std::string::npos)
        << error;

    // With this global withheld the server is found but declines to activate, a different failure
    // from the missing server above.
    host.globals().withhold(LWVPARMFUNCS_GLOBAL);
    EXPECT_EQ(host.attach_motion(item, error, "Fixture"), nullptr);
    EXPECT_NE(error.find("refused activation (2, missing global)"), std::string::npos) << error;
    // A failed attach adds no modifier to the item, and once the globals are restored the same
    // call succeeds.
    EXPECT_TRUE(item.modifiers.empty());
    host.globals().restore_all();
    EXPECT_NE(host.attach_motion(item, error, "Fixture"), nullptr) << error;
}

} // namespace
