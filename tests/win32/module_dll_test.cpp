// The module as the platform loads it: a DLL whose descriptor is found by name, with the
// three servers in their order. (On other systems the host tests load the module.)
#ifdef _WIN32
#include "sdk/lwsdk.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(ModuleDll, ExportsTheDescriptorWithItsServers) {
    HMODULE dll = LoadLibraryA(TAVENCAM_MODULE_FILE);
    ASSERT_NE(dll, nullptr) << TAVENCAM_MODULE_FILE << " error " << GetLastError();
    const auto *desc =
        reinterpret_cast<const ModuleDescriptor *>(GetProcAddress(dll, MOD_DESCRIPTOR_SYMBOL));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->sysSync, MOD_SYSSYNC);
    EXPECT_EQ(desc->sysVersion, MOD_SYSVER);
    EXPECT_EQ(desc->sysMachine, MOD_MACHINE);
    const char *classes[] = {LWITEMMOTION_HCLASS, LWITEMMOTION_ICLASS, LWCUSTOMOBJ_HCLASS};
    const char *names[] = {"Tavencam_v2", "Tavencam_v2", "TC_MotionTrail"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(desc->serverDefs[i].className, classes[i]);
        EXPECT_STREQ(desc->serverDefs[i].name, names[i]);
    }
    EXPECT_EQ(desc->serverDefs[3].className, nullptr);
    void *server_data = desc->startup();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(server_data), 4u);
    // the trail server answers only its own version
    LWInstanceFuncs funcs{};
    LWCustomObjHandler handler{};
    handler.inst = &funcs;
    EXPECT_EQ(desc->serverDefs[2].activate(6, nullptr, &handler, server_data), AFUNC_BADVERSION);
    EXPECT_EQ(desc->serverDefs[2].activate(LWCUSTOMOBJ_VERSION, nullptr, &handler, server_data),
              AFUNC_OK);
    EXPECT_STREQ(funcs.descln(nullptr), "TC Motion Trail");
    desc->shutdown(server_data);
    FreeLibrary(dll);
}
#endif
