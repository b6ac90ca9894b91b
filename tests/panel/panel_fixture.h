// A host with the panel toolkit, the built module loaded, a scene of two objects, a light
// and a camera carrying the motion modifier, and the modifier's settings panel open.
#ifndef TAVENCAM_TESTS_PANEL_PANEL_FIXTURE_H
#define TAVENCAM_TESTS_PANEL_PANEL_FIXTURE_H

#include "host/host.h"
#include "host/xpanel.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace panel_test {

namespace host = tavencam::host;

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The control's value as the panel shows it now.
    const host::ShownValue &shown(const std::string &ref);
    const host::PanelControl &control(const std::string &ref);
    /// The live channel of the instance with this name, or null.
    host::Channel *channel(const std::string &name);
    /// Calls the module's set function directly with an int or a double (values the
    /// toolkit's popups would refuse, such as entries past the end).
    int raw_set_int(unsigned long id, int value);
    /// The module's get function, directly.
    void *raw_get(unsigned long id);

    host::Host host_;
    host::PanelToolkit toolkit_{host_};
    host::Item *object1_ = nullptr;
    host::Item *object2_ = nullptr;
    host::Item *light_ = nullptr;
    host::Item *camera_ = nullptr;
    host::MotionModifier *modifier_ = nullptr;
    tavencam::MotionInstance *inst_ = nullptr;
    LWInterface ui_{};
    host::XPanel *panel_ = nullptr;
    std::filesystem::path content_;
};

} // namespace panel_test

#endif
