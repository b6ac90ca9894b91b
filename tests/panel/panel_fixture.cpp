// The panel tests' fixture.
#include "panel_fixture.h"
#include "plugin/instance.h"

#include <unistd.h>

namespace panel_test {

// The order matters: the module is loaded before its motion is attached, and the content directory
// is set before the panel opens. A failed ASSERT stops the setup, leaving later pointers null.
void PanelFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(host_.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    host_.messages().set_interactive(false);
    host_.messages().set_quiet(true);
    object1_ = &host_.scene().add_item(LWI_OBJECT, "Ground");
    object2_ = &host_.scene().add_item(LWI_OBJECT, "Crate");
    light_ = &host_.scene().add_item(LWI_LIGHT, "Key Light");
    camera_ = &host_.scene().add_item(LWI_CAMERA, "Camera");
    modifier_ = host_.attach_motion(*camera_, error, tavencam::kServerName);
    ASSERT_NE(modifier_, nullptr) << error;
    // This is the module's own object, not a copy, so tests can read and change its fields
    // directly.
    inst_ = static_cast<tavencam::MotionInstance *>(modifier_->instance);

    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel runs apart; leftovers are removed so that popup
    // lists are exact.
    content_ = std::filesystem::temp_directory_path() /
               ("tavencam-panel-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(content_);
    std::filesystem::create_directories(content_);
    host_.set_content_directory(content_.string());

    ASSERT_EQ(host_.open_settings(*modifier_, ui_), AFUNC_OK);
    panel_ = toolkit_.panel_from(ui_.panel);
    ASSERT_NE(panel_, nullptr);
    host_.clear_instance_updates();
}

void PanelFixture::TearDown() {
    // The panel goes first, while the module that holds its callbacks is still loaded.
    if (panel_ != nullptr) toolkit_.destroy(ui_.panel);
    host_.unload_module();
    // Checked after unloading, so complaints raised by the unload itself also fail the test.
    EXPECT_TRUE(host_.diagnostics().empty()) << host_.diagnostics().summary();
    std::error_code ignored;
    std::filesystem::remove_all(content_, ignored);
}

const host::PanelControl &PanelFixture::control(const std::string &ref) {
    std::string error;
    const host::PanelControl *c = toolkit_.find_control(*panel_, ref, error);
    if (c == nullptr) {
        ADD_FAILURE() << error;
        // An empty control keeps the returned reference valid; the failure is already recorded.
        static const host::PanelControl kNone{};
        return kNone;
    }
    return *c;
}

const host::ShownValue &PanelFixture::shown(const std::string &ref) {
    return panel_->shown(control(ref).id);
}

host::Channel *PanelFixture::channel(const std::string &name) {
    // Searched afresh on each call, so the result reflects the channels as they are now.
    const host::ChanGroup *group = host_.channels().find_group(camera_->group, "Tavencam_v2");
    return group != nullptr ? host_.channels().find_channel(group, name) : nullptr;
}

int PanelFixture::raw_set_int(unsigned long id, int value) {
    return panel_->set_function()(inst_, id, &value);
}

void *PanelFixture::raw_get(unsigned long id) {
    return panel_->get_function()(inst_, id);
}

} // namespace panel_test
