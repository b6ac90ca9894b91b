// The host's block reader and writer, and its scene file through the built module.
#include "host/block_io.h"
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "exchange/scene_file.h"
#include "plugin/instance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tavencam::host;
using namespace tavencam::exchange;

// Writes data through the host's block layer and scene file layer, reads it back, and checks that
// nothing is lost and that bad input is refused with a message that says where. The block tests
// drive the writer and reader through their callback tables, sharing one Diagnostics that collects
// faults. The scene file tests start from one text, made by building, changing and running the
// demo scene; they reload it, or alter a snippet of it and expect a given error. Because those
// edits search for exact snippets, a change to the demo scene or to how its text is written has to
// be matched in the edit tables.
std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each list ends with an entry of id 0. The reader test also uses that terminator alone, as kC +
// 1, to pass a list with no tags in it.
const LWBlockIdent kA[] = {{LWID_('A', 'A', 'A', 'A'), "AAAA"}, {0, nullptr}};
const LWBlockIdent kB[] = {{LWID_('B', 'B', 'B', 'B'), "BBBB"}, {0, nullptr}};
const LWBlockIdent kC[] = {{LWID_('C', 'C', 'C', 'C'), "CCCC"}, {0, nullptr}};

// The stream holds AAAA with two float runs and a string, then BBBB and CCCC, both empty. Two
// readers go over the same stream: the first checks how a search moves through the blocks, the
// second how values are taken out of one.
TEST(BlockIo, FindPassesOverOtherTagsAndAMissingTagKeepsThePlace) {
    Diagnostics diag;
    BlockWriter w(diag, "test");
    const LWSaveState &s = *w.state();
    const float one[] = {1.0f, 2.0f, 3.0f};
    s.beginBlk(s.writeData, kA, 0);
    s.writeFP(s.writeData, one, 3);
    s.writeFP(s.writeData, one, 2);
    s.writeStr(s.writeData, "hello world");
    s.endBlk(s.writeData);
    s.beginBlk(s.writeData, kB, 1);
    // Depth counts the blocks still open: AAAA is closed by now, so BBBB alone gives 1.
    EXPECT_EQ(s.depth(s.writeData), 1);
    s.endBlk(s.writeData);
    s.beginBlk(s.writeData, kC, 0);
    s.endBlk(s.writeData);
    const BlockStream stream = w.finish();
    EXPECT_TRUE(diag.empty());

    BlockReader r(stream, diag, "test");
    const LWLoadState &l = *r.state();
    // A successful find also enters the block, so each one needs its own endBlk before the search
    // can go on among the blocks beside it.
    EXPECT_EQ(l.findBlk(l.readData, kB), kB[0].id); // passes over AAAA
    l.endBlk(l.readData);
    // Searching goes forward from the current place. The failed search for AAAA must not use up
    // what is left, or CCCC would not be found next.
    EXPECT_EQ(l.findBlk(l.readData, kA), 0u); // behind us now: not found, place kept
    EXPECT_EQ(l.findBlk(l.readData, kC), kC[0].id);
    l.endBlk(l.readData);
    r.finish();
    EXPECT_TRUE(diag.empty()) << diag.summary();

    BlockReader again(stream, diag, "test");
    const LWLoadState &g = *again.state();
    EXPECT_EQ(g.findBlk(g.readData, kC + 1), 0u); // empty list
    ASSERT_EQ(g.findBlk(g.readData, kA), kA[0].id);
    float vals[8] = {};
    // The runs are 1, 2, 3 and 1, 2. Four values take the whole first run and the first value of
    // the second, so vals[3] is 1.0 and a single 2.0 is left for the next read.
    EXPECT_EQ(g.readFP(g.readData, vals, 4), 4); // across the two runs
    EXPECT_EQ(vals[3], 1.0f);
    EXPECT_EQ(g.readFP(g.readData, vals, 4), 1);  // what is there
    // A read that finds no float at its place gives -1 and leaves the string where it is, since
    // the readStr below still gets it.
    EXPECT_EQ(g.readFP(g.readData, vals, 1), -1); // a string is next
    // Room for five characters and the terminator: "hello world" is cut to "hello" and the result
    // is the length stored, 5. The cut string counts as read, so the next readStr finds nothing
    // and gives -1.
    char text[6];
    EXPECT_EQ(g.readStr(g.readData, text, sizeof text), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(g.readStr(g.readData, text, sizeof text), -1);
    g.endBlk(g.readData);
    // BBBB is entered without a matching endBlk, so finish has one open block to report. The
    // diagnostics were empty before this reader, which makes the count exactly 1.
    EXPECT_EQ(g.findBlk(g.readData, kB), kB[0].id);
    again.finish(); // left open
    EXPECT_EQ(diag.count(check::kUnbalancedBlocks), 1u);
}

// Two faults give two reports: an endBlk with nothing open, then finish with AAAA and BBBB both
// open. The second is a single report for both blocks, and its text names the inner one, BBBB.
TEST(BlockIo, UnbalancedWritingIsReported) {
    Diagnostics diag;
    BlockWriter w(diag, "modifier 0 of \"Camera\"");
    const LWSaveState &s = *w.state();
    s.endBlk(s.writeData);
    s.beginBlk(s.writeData, kA, 0);
    s.beginBlk(s.writeData, kB, 0);
    const BlockStream stream = w.finish();
    ASSERT_EQ(diag.count(check::kUnbalancedBlocks), 2u);
    EXPECT_NE(diag.all()[1].text.find("\"BBBB\""), std::string::npos);
    // Finish still hands back a well-formed tree: one top-level item holding AAAA, whose one item
    // holds BBBB.
    ASSERT_EQ(stream.size(), 1u);
    EXPECT_EQ(stream[0].nested.front().items.size(), 1u);
}

// Gives each test a folder of its own for the files it writes. The test framework builds a new
// fixture object per test, so the folder is made before the test body and removed with its
// contents after it.
class SceneFile : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    SceneFile() : dir(fs::temp_directory_path() / ("tavencam-scene-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
    }
    ~SceneFile() override { fs::remove_all(dir); }

    /// The demo scene after its run, as a file text.
    static std::string demo_text() {
        Host host;
        std::string error;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
        Item &camera = build_demo_scene(host);
        MotionModifier *m = host.attach_motion(camera, error, tavencam::kServerName);
        EXPECT_NE(m, nullptr) << error;
        auto *inst = static_cast<tavencam::MotionInstance *>(m->instance);
        inst->shake_amount = 0.1; // not a float: comes back rounded
        // The count goes up along with the new point, since index 2 is the third point of the
        // curve.
        inst->phys_rot_curve.count = 3;
        inst->phys_rot_curve.points[2] = {120.5, 1.7};
        std::strcpy(inst->target_name, "Signpost");
        // A lens of its own: a keyed field of view, a wide frame and near and far planes.
        camera.lens.vertical_fov_deg.set_key(0.0, 35.5);
        // The two keys make the value between them checkable: at time 2.5, halfway, the reload
        // test expects (35.5 + 52.25) / 2 = 43.875.
        camera.lens.vertical_fov_deg.set_key(5.0, 52.25);
        camera.lens.aspect_ratio = 2.35;
        camera.lens.near_plane = 0.125;
        camera.lens.far_plane = 640.0;
        for (int frame = 0; frame <= 30; ++frame) host.evaluate_frame(frame);
        const std::string text = scene_text(capture_scene(host));
        EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
        return text;
    }

    fs::path dir;
};

TEST_F(SceneFile, ReloadedSceneSavesTheSameFileByteForByte) {
    const std::string first = demo_text();
    const fs::path a = dir / "a.json", b = dir / "b.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(a, std::ios::binary) << first;

    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    ASSERT_TRUE(load_scene_file(host, a.string(), error)) << error;
    // What came back: settings, keys, parents, and the target found by name.
    EXPECT_EQ(host.frame_rate(), kDemoFrameRate);
    EXPECT_EQ(host.scene_info().frameEnd, kDemoLastFrame);
    Item *camera = host.scene().find("Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->modifiers.size(), 1u);
    auto *inst = static_cast<tavencam::MotionInstance *>(camera->modifiers[0]->instance);
    // The blocks hold 32-bit floats, so 0.1 comes back as the nearest float widened to double,
    // about 0.1000000015, and comparing with plain 0.1 would fail. 120.5 below is exact as a float
    // and comes back unchanged.
    EXPECT_EQ(inst->shake_amount, static_cast<double>(0.1f)); // until the save pulls the channel
    EXPECT_EQ(inst->phys_rot_curve.points[2].x, 120.5);
    EXPECT_EQ(camera->position[0].size(), 8u);
    // Loading restores the target's name but not the item. The item is looked up by that name when
    // a frame is evaluated, so it is null here and set after frame 0.
    EXPECT_EQ(inst->target_item, nullptr);
    host.evaluate_frame(0);
    EXPECT_EQ(inst->target_item, host.scene().find("Signpost")->id);
    EXPECT_EQ(inst->target_index, 3);
    // The lens as it went in; the module leaves it alone.
    EXPECT_EQ(camera->lens.vertical_fov_at(2.5), (35.5 + 52.25) / 2);
    EXPECT_EQ(camera->lens.aspect_ratio, 2.35);
    EXPECT_EQ(camera->lens.near_plane, 0.125);
    EXPECT_EQ(camera->lens.far_plane, 640.0);

    // The first text was taken after frame 30 and this one after frame 0, so equal bytes also
    // require that the saved text does not depend on which frame was evaluated last.
    ASSERT_TRUE(save_scene_file(host, b.string(), error)) << error;
    EXPECT_EQ(read_file(b), first);
    EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
}

// Works on SceneData and text alone, with no host, so values can be used that no running scene
// would hold.
TEST_F(SceneFile, FloatsAndDoublesComeBackBitForBit) {
    SceneData data;
    data.frame_rate = 29.97;
    data.frame_start = -5;
    data.frame_end = 100;
    SceneItemData item;
    // The quotes and the newline have to be escaped in the JSON text and restored on reading.
    item.name = "Odd \"name\"\n";
    item.type = LWI_LIGHT;
    // Each key is a time and a value. The times are deliberately not ascending: the list keeps its
    // order, so the key with -0.0 is still at index 1 when its sign is checked.
    item.position[1] = {{0.1, 1.0 / 3.0}, {1e-300, -0.0}, {2.5, DBL_MAX}};
    BlockItem run;
    run.kind = BlockItem::Kind::Floats;
    // Edges of the 32-bit float: 16777216 is 2^24, above which not every whole number fits,
    // followed by negative zero, the largest finite value and the smallest subnormal. JSON has no
    // number for NaN or infinity, yet block data must carry them, unlike keys, where they are
    // refused.
    run.floats = {0.1f, 1.0f / 3.0f, 16777216.0f, -0.0f, 3.4028235e38f, 1e-45f, NAN, -INFINITY};
    BlockItem nested;
    nested.kind = BlockItem::Kind::Nested;
    nested.nested.push_back(Block{block_id("TC3M"), 1, {run}});
    item.modifiers.push_back(SceneModifierData{"Tavencam_v2", {nested, run}});
    data.items.push_back(item);
    SceneItemData child;
    child.name = "Child";
    // A parent is an index into the item list, so 0 means the item pushed just before.
    child.parent = 0;
    data.items.push_back(child);

    const std::string text = scene_text(data);
    SceneData back;
    std::string error;
    ASSERT_TRUE(parse_scene_text(text, "x.json", back, error)) << error;
    EXPECT_EQ(scene_text(back), text);
    // The run holds a NaN, which is unequal to itself under ==, so this passes only if block
    // comparison treats equal NaNs as equal.
    EXPECT_EQ(back.items[0].modifiers[0].blocks, data.items[0].modifiers[0].blocks);
    EXPECT_EQ(back.items[0].name, item.name);
    EXPECT_EQ(back.items[1].parent, 0);
    EXPECT_EQ(back.frame_rate, 29.97);
    // -0.0 == 0.0 is true, so an equality check would miss a lost sign.
    EXPECT_TRUE(std::signbit(back.items[0].position[1][1].value));
    EXPECT_NE(text.find("0.1, "), std::string::npos) << "floats in their shortest form";
}

TEST_F(SceneFile, MalformedFilesAreRefusedWithThePlaceAndNothingChanges) {
    const std::string good = demo_text();
    struct Case {
        std::string text;
        // Matched anywhere in the message, so a case can pin down just the path, the position or
        // the wording it is about.
        std::string expected; ///< part of the message
    };
    // Replaces the first occurrence in the good text, so a snippet that appears more than once
    // changes the earliest one: "type": "light" is the item at index 3, as the expected paths
    // show. A snippet that is not found fails the test by name and leaves the text unchanged.
    auto edit = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const Case cases[] = {
        {"{\n  \"format\": \"tavencam-scene\",\n  \"version\": 1,,\n}", "line 3, column 16"},
        {"", "line 1, column 1"},
        {edit("\"tavencam-scene\"", "\"other\""), "at /format: not a scene file"},
        {edit("\"version\": 1", "\"version\": 2"), "version 2 is newer"},
        {edit("\"frame_rate\"", "\"frame_rat\""), "unknown entry \"frame_rat\""},
        {edit("\"type\": \"light\"", "\"type\": \"bone\""), "at /items/3/type: unknown item type"},
        {edit("\"type\": \"light\"", "\"type\": \"light\", \"parent\": 9"), "at /items/3/parent"},
        {edit("\"type\": \"light\"", "\"type\": \"light\", \"parent\": 3"), "cycle"},
        {edit("\"TC3H\"", "\"TC3\""), "at /items/4/modifiers/0/blocks/0/tag"},
        {edit("[[2.0]]", "[[\"two\"]]"), "blocks/0/data/0/0: expected a number, got the text"},
        {edit("[[2.0]]", "[[1e39]]"), "too large for a 32-bit float"},
        {edit("[[0.0, 2.5]]", "[[\"nan\", 2.5]]"), "a key's time must be finite"},
        {edit("[[0.0, 2.5]]", "[[0.0, \"-inf\"]]"), "a key's value must be finite, not -inf"},
        // Nesting that would run a recursive reader out of stack is refused before parsing.
        {edit("[[2.0]]", std::string(200, '[') + std::string(200, ']')),
         "JSON nested deeper than 128 levels"},
        {edit("\"Tavencam_v2\"", "\"Nope\""), "does not activate the motion modifier \"Nope\""},
        {edit("[[2.0]]", "[" + std::string(20, '{') + "]"), "expected"},
        // A number no double holds is placed like a syntax error.
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": 1e309"),
         "line 4, column 17: number overflow parsing '1e309'"},
        {edit("[[0.0, 2.5]]", "[[0.0, -1e309]]"), "number overflow"},
        // Frame rates that would give no time, negative or infinite times.
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": 0"), "at /frame_rate: the frame rate"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": -24"),
         "from 1 to 1000 frames per second, not -24"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": 1e-308"), "at /frame_rate"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": 0.999"), "at /frame_rate"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": 1000.5"), "at /frame_rate"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": \"nan\""), "at /frame_rate"},
        {edit("\"frame_rate\": 30.0", "\"frame_rate\": \"inf\""), "at /frame_rate"},
        // A range too long to render in reasonable memory and time.
        {edit("[0, 360]", "[0, 1000000]"), "at /frame_range: the range [0, 1000000] holds "
                                           "1000001 frames; a scene holds at most 1000000"},
        {edit("[0, 360]", "[-2147483648, 2147483647]"), "holds 4294967296 frames"},
        // A lens entry that is not finite and positive, or unknown.
        {edit("[[0.0, 35.5], [5.0, 52.25]]", "-5"),
         "/lens/vertical_fov: a lens entry must be a finite positive number below 180 "
         "(degrees), not -5"},
        {edit("[[0.0, 35.5], [5.0, 52.25]]", "[[0.0, 35.5], [5.0, 180]]"),
         "/lens/vertical_fov/1/1: a lens entry"},
        {edit("\"near\": 0.125", "\"near\": 0"), "/lens/near: a lens entry must be a finite "
                                                 "positive number, not 0"},
        {edit("\"far\": 640.0", "\"far\": \"inf\""), "/lens/far: a lens entry"},
        {edit("\"aspect_ratio\": 2.35", "\"aspect_ratio\": -2.35"), "/lens/aspect_ratio"},
        {edit("\"near\": 0.125", "\"near\": 0.125, \"zoom\": 2"), "unknown entry \"zoom\""},
    };
    for (const Case &c : cases) {
        const fs::path p = dir / "bad.json";
        std::ofstream(p, std::ios::binary) << c.text;
        // A new host per case, so the checks for an empty scene below cannot be affected by an
        // earlier case.
        Host host;
        std::string error;
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
        EXPECT_FALSE(load_scene_file(host, p.string(), error)) << c.expected;
        // Searching backward from position 0 can match only at the start, so this says the message
        // begins with the file's path.
        EXPECT_EQ(error.rfind(p.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Loading is all or nothing: even a fault deep in a modifier's blocks, or a server the
        // host cannot activate, must leave no items and no modifiers behind.
        EXPECT_TRUE(host.scene().items().empty()) << c.expected;
        EXPECT_TRUE(host.modifiers().empty()) << c.expected;
    }

    // A file that is not there, a folder, and a scene that is already there.
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    EXPECT_FALSE(load_scene_file(host, (dir / "missing.json").string(), error));
    EXPECT_NE(error.find("missing.json: cannot open (No such file or directory)"),
              std::string::npos)
        << error;
    EXPECT_FALSE(load_scene_file(host, dir.string(), error));
    EXPECT_NE(error.find("is not a regular file (it is a folder)"), std::string::npos) << error;
#ifdef __linux__
    // A file that opens but fails to read (here with EIO, as a failing disk does) is a
    // read error, not the syntax error of an empty text.
    EXPECT_FALSE(load_scene_file(host, "/proc/self/mem", error));
    // The whole message is compared, so a line and column of a syntax error tacked onto it would
    // fail the test.
    EXPECT_EQ(error, "/proc/self/mem: cannot read (Input/output error)");
#endif
    EXPECT_TRUE(host.scene().items().empty());
    host.scene().add_item(LWI_OBJECT, "Mine");
    // The text is the unedited good one, so the item already in the scene is the reason for the
    // refusal, and that item must still be the only one afterwards.
    std::ofstream(dir / "good.json") << good;
    EXPECT_FALSE(load_scene_file(host, (dir / "good.json").string(), error));
    EXPECT_EQ(host.scene().items().size(), 1u);
}

TEST_F(SceneFile, TheLimitsOfFrameRateAndRangeAreAccepted) {
    const std::string good = demo_text();
    // The accepted side of the limits tested above: 1 and 1000 pass where 0.999 and 1000.5 do not,
    // and [-500000, 499999] holds 499999 + 500000 + 1 = 1000000 frames, exactly the most allowed.
    const std::pair<const char *, const char *> edits[] = {
        {"\"frame_rate\": 30.0", "\"frame_rate\": 1"},
        {"\"frame_rate\": 30.0", "\"frame_rate\": 1000"},
        {"[0, 360]", "[-500000, 499999]"},
    };
    for (const auto &[from, to] : edits) {
        std::string text = good;
        // A snippet missing from the text would make replace throw std::out_of_range, so each one
        // must match the demo text exactly.
        text.replace(text.find(from), std::string(from).size(), to);
        SceneData out;
        std::string error;
        EXPECT_TRUE(parse_scene_text(text, "edge.json", out, error)) << to << ": " << error;
    }
}

TEST_F(SceneFile, DeeplyNestedBlocksAreRefused) {
    std::string blocks = "[]";
    // Each turn wraps the list in one more block, giving 20 levels against a limit of 16. A level
    // costs an array and an object, about 46 JSON levels with the outer ones, well under the 128
    // at which the general nesting check would answer first.
    for (int i = 0; i < 20; ++i) blocks = "[{\"tag\": \"NEST\", \"data\": " + blocks + "}]";
    const std::string text = "{\"format\": \"tavencam-scene\", \"version\": 1, \"frame_rate\": 30,"
                             " \"frame_range\": [0, 1], \"items\": [{\"name\": \"A\", \"type\":"
                             " \"object\", \"modifiers\": [{\"server\": \"S\", \"blocks\": " +
                             blocks + "}]}]}";
    SceneData out;
    std::string error;
    EXPECT_FALSE(parse_scene_text(text, "deep.json", out, error));
    EXPECT_NE(error.find("nested deeper than 16"), std::string::npos) << error;
}

// Old files kept as they were written: one per block format version.
TEST_F(SceneFile, FixturesOfEveryBlockVersionLoad) {
    struct Fixture {
        const char *file;
        int rot_points; ///< version 1 has no curves: the defaults stay
    };
    // Both files hold the same settings apart from the rotation curve: version 2 stores three
    // points, while version 1 stores none and keeps the two a new instance starts with.
    for (const Fixture f :
         {Fixture{"scene_blocks_v1.json", 2}, Fixture{"scene_blocks_v2.json", 3}}) {
        Host host;
        std::string error;
        ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
        ASSERT_TRUE(
            load_scene_file(host, std::string(TAVENCAM_FIXTURES) + "/scenes/" + f.file, error))
            << error;
        Item *camera = host.scene().find("Camera");
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->modifiers.size(), 1u);
        auto *inst = static_cast<tavencam::MotionInstance *>(camera->modifiers[0]->instance);
        EXPECT_EQ(inst->shake_amount, 1.25) << f.file;
        EXPECT_EQ(inst->rig_type, 1) << f.file;
        EXPECT_EQ(inst->phys_rot_curve.count, f.rot_points) << f.file;
        EXPECT_STREQ(inst->target_name, "Crate") << f.file;
        // Files from before the lens give the camera the default one.
        EXPECT_EQ(camera->lens.vertical_fov_at(0.0), 40.0);
        EXPECT_EQ(camera->lens.aspect_ratio, 16.0 / 9.0);
        // The keyed "MasterMix" channel is back with its envelope.
        ChanGroup *group = host.channels().find_group(camera->group, "Tavencam_v2");
        // Channels are found by group first and then by name, and either lookup can come back
        // null, so both are checked before the value is read.
        ASSERT_NE(group, nullptr);
        Channel *mix = host.channels().find_channel(group, "MasterMix");
        ASSERT_NE(mix, nullptr);
        EXPECT_EQ(mix->value(1.0), 0.5) << f.file;
        // The target's item is resolved from its name during evaluation, so a frame has to run
        // before it can be compared.
        host.evaluate_frame(15);
        EXPECT_EQ(inst->target_item, host.scene().find("Crate")->id);
        EXPECT_TRUE(host.diagnostics().empty()) << host.diagnostics().summary();
    }
}

} // namespace
