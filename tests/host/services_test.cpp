// The global lookup (recording, withholding, registering), scene info, directory info,
// instance update and the message service with scripted answers.
#include "host/host.h"

#include <gtest/gtest.h>

namespace {

using tavencam::host::Host;
using tavencam::host::MessageKind;

// The lookup function is static, so no host is named here: the newest living host answers. Each
// call is recorded, even one that returns null, so an extra call would upset the count in the
// first test.
void *lookup(const char *name) {
    return Host::global_func()(name, GFUSE_TRANSIENT);
}

TEST(Globals, ServesRecordsRecordsLookupsAndWithholdsOnDemand) {
    Host host;
    const char *served[] = {LWITEMINFO_GLOBAL,   LWSCENEINFO_GLOBAL,    LWENVELOPEFUNCS_GLOBAL,
                            LWVPARMFUNCS_GLOBAL, LWMESSAGEFUNCS_GLOBAL, LWDIRINFOFUNC_GLOBAL,
                            LWINSTUPDATE_GLOBAL};
    for (const char *name : served) {
        EXPECT_NE(lookup(name), nullptr) << name;
        // A name is restored before the loop moves on, so no more than one is withheld at a time.
        host.globals().withhold(name);
        EXPECT_EQ(lookup(name), nullptr) << name;
        host.globals().restore(name);
    }
    EXPECT_EQ(lookup(LWXPANELFUNCS_GLOBAL), nullptr); // until the panel toolkit registers it
    int panel_record = 0;
    host.globals().provide(LWXPANELFUNCS_GLOBAL, &panel_record);
    EXPECT_EQ(lookup(LWXPANELFUNCS_GLOBAL), &panel_record);
    EXPECT_EQ(lookup("No Such Global"), nullptr);
    // The loop looks up each of the 7 names twice, which makes 14; two lookups of the panel
    // toolkit's global and one of the unknown name bring it to 17. Lookups that returned null
    // count too.
    EXPECT_EQ(host.globals().lookups().size(), 2 * std::size(served) + 3);
    EXPECT_EQ(host.globals().lookups().front(), LWITEMINFO_GLOBAL);
    EXPECT_EQ(host.globals().lookup_count(LWXPANELFUNCS_GLOBAL), 2u);
}

TEST(Globals, TheNewestHostIsCurrentUntilItEnds) {
    Host outer;
    // The pointer is fetched once, under the outer host, and not looked up again. Reading 24
    // through it while the inner host lives, and 30 afterwards, shows that the record follows
    // whichever host is current.
    auto *outer_info = lookup(LWSCENEINFO_GLOBAL);
    {
        Host inner;
        EXPECT_EQ(Host::current(), &inner);
        inner.set_frame_rate(24.0);
        EXPECT_EQ(static_cast<LWSceneInfo *>(outer_info)->framesPerSecond, 24.0);
    }
    EXPECT_EQ(Host::current(), &outer);
    EXPECT_EQ(static_cast<LWSceneInfo *>(outer_info)->framesPerSecond, 30.0);
}

TEST(Globals, SceneInfoAndDirectoryInfoFollowTheSettings) {
    Host host;
    auto *scene = static_cast<LWSceneInfo *>(lookup(LWSCENEINFO_GLOBAL));
    EXPECT_EQ(scene->framesPerSecond, 30.0);
    host.set_frame_rate(25.0);
    host.set_frame_range(10, 250);
    EXPECT_EQ(scene->framesPerSecond, 25.0);
    EXPECT_EQ(scene->frameStart, 10);
    EXPECT_EQ(scene->frameEnd, 250);
    // 50 / 25 = 2 seconds. Time counts from frame 0, not from the start of the range, which would
    // give (50 - 10) / 25 = 1.6.
    EXPECT_DOUBLE_EQ(host.frame_time(50), 2.0);
    // A rate that is not positive is stepped at the default rate, as the module takes it.
    for (const double fps : {0.0, -24.0}) {
        host.set_frame_rate(fps);
        // The record reports the rate exactly as set; the fallback is applied in frame_time().
        EXPECT_EQ(scene->framesPerSecond, fps);
        EXPECT_DOUBLE_EQ(host.frame_time(50), 50.0 / tavencam::host::kDefaultFrameRate) << fps;
    }

    // This global is itself a function, not a record of functions, hence the reinterpret_cast.
    auto *dir = reinterpret_cast<LWDirInfoFunc *>(lookup(LWDIRINFOFUNC_GLOBAL));
    EXPECT_EQ(dir("Content"), nullptr);
    host.set_content_directory("/tmp/content");
    EXPECT_STREQ(dir("Content"), "/tmp/content");
    EXPECT_EQ(dir("Plugins"), nullptr);
    host.set_content_directory(std::nullopt);
    EXPECT_EQ(dir("Content"), nullptr);
}

TEST(Globals, InstanceUpdateIsRecordedAndUnknownInstancesDiagnosed) {
    Host host;
    auto *update = reinterpret_cast<LWInstUpdate *>(lookup(LWINSTUPDATE_GLOBAL));
    // The address of a local serves as an instance the host never created. The update is recorded
    // all the same, with one bad-handle diagnostic beside it.
    int stranger = 0;
    update(LWITEMMOTION_HCLASS, &stranger);
    ASSERT_EQ(host.instance_updates().size(), 1u);
    EXPECT_EQ(host.instance_updates()[0].class_name, LWITEMMOTION_HCLASS);
    EXPECT_EQ(host.instance_updates()[0].instance, &stranger);
    EXPECT_EQ(host.diagnostics().count(tavencam::host::check::kBadHandle), 1u);
}

TEST(Messages, ScriptedAnswersAreTakenInOrderAndEveryMessageIsRecorded) {
    Host host;
    auto &service = host.messages();
    service.set_quiet(true);
    service.set_interactive(false);
    auto *m = static_cast<LWMessageFuncs *>(lookup(LWMESSAGEFUNCS_GLOBAL));

    // Answers are queued before the calls that use them. info() takes none, so the "yes" is still
    // waiting when yesNo() asks.
    service.answer_yes();
    service.answer_text("My Preset");
    service.answer_cancel_text();
    m->info("Preset saved", nullptr);
    EXPECT_EQ(m->yesNo("Overwrite", "Preset exists.", "Replace it?"), 1);
    EXPECT_STREQ(m->askText("Save Preset", "Name:", "Preset 1"), "My Preset");
    EXPECT_EQ(m->askText("Save Preset", "Name:", ""), nullptr);
    // Nothing scripted and no terminal: questions answer no, prompts cancel.
    EXPECT_EQ(m->yesNo("Delete", "Delete it?", nullptr), 0);
    EXPECT_EQ(m->askText("Rename", "Name:", "x"), nullptr);
    m->error("Cannot write", "/tmp/x");
    m->warning("Careful", nullptr);

    const auto &shown = service.shown();
    // The loop below indexes expected by the size of shown, so a different count has to stop the
    // test here.
    ASSERT_EQ(shown.size(), 8u);
    const struct {
        MessageKind kind;
        const char *title, *line1, *line2;
        int answer;
    } expected[] = {
        {MessageKind::Info, "", "Preset saved", "", 0},
        {MessageKind::YesNo, "Overwrite", "Preset exists.", "Replace it?", 1},
        {MessageKind::AskText, "Save Preset", "Name:", "Preset 1", 1},
        {MessageKind::AskText, "Save Preset", "Name:", "", 0},
        {MessageKind::YesNo, "Delete", "Delete it?", "", 0},
        {MessageKind::AskText, "Rename", "Name:", "x", 0},
        {MessageKind::Error, "", "Cannot write", "/tmp/x", 0},
        {MessageKind::Warning, "", "Careful", "", 0},
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].kind, expected[i].kind);
        EXPECT_EQ(shown[i].title, expected[i].title);
        EXPECT_EQ(shown[i].line1, expected[i].line1);
        EXPECT_EQ(shown[i].line2, expected[i].line2);
        EXPECT_EQ(shown[i].answer, expected[i].answer);
    }
    // The reply is kept in text, while line2 keeps the default the prompt offered, here "Preset
    // 1".
    EXPECT_EQ(shown[2].text, "My Preset");
    EXPECT_EQ(service.scripted_left(), 0u);
}

} // namespace
