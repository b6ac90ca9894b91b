// Filling the preview page template: where the shot and its metadata land, that names
// cannot break out of the page's script elements, that buffers travel inside the page,
// and the refusals that leave the page as it was.
#include "support/scratch_folder.h"
#include "exchange/preview_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tavencam::exchange::fill_preview_page;
using tavencam::exchange::PreviewPlot;
using tavencam::exchange::PreviewShot;

// Each placeholder stands here exactly once, in an element whose id is its last attribute;
// element_text relies on that position, and the refusal cases break the count on purpose.
const std::string kTemplate = "<html><script type=\"application/json\" id=\"m\">@@TAVENCAM_META@@"
                              "</script><script type=\"application/json\" "
                              "id=\"s\">@@TAVENCAM_SHOT@@</script></html>";

// Four bytes with the high bit set, so that a sign-extension slip in the encoder shows.
const std::string kBin("\x00\x80\xff\x7f", 4);

// A shot that fills without error, which the tests then alter one thing at a time. The declared
// byteLength of 4 has to equal the size of kBin, or the fill would be refused for its buffer
// instead of for what a test changed.
PreviewShot small_shot() {
    PreviewShot shot;
    shot.gltf = R"({"asset":{"version":"2.0"},"buffers":[{"uri":"shot.bin","byteLength":4}],)"
                R"("nodes":[{"name":"Camera","camera":0}]})";
    shot.buffers["shot.bin"] = kBin;
    shot.fps = 30.0;
    shot.first_frame = 1;
    shot.last_frame = 90;
    shot.items = {"Camera"};
    shot.camera = "Camera";
    return shot;
}

// The text between the element's opening tag and the next "</script>".
std::string element_text(const std::string &page, const std::string &id) {
    // The closing quote and bracket are part of the search, so an element is found only if id is
    // the last attribute of its tag. A missing element gives an empty text, which json::parse then
    // rejects.
    const std::string open = "id=\"" + id + "\">";
    const std::size_t start = page.find(open);
    if (start == std::string::npos) return "";
    const std::size_t from = start + open.size();
    // If no closing tag follows, find gives npos and the length becomes huge; substr cuts it at
    // the end of the page, so the rest of the page comes back.
    return page.substr(from, page.find("</script>", from) - from);
}

std::size_t count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count as well: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PreviewPage, Base64MatchesTheStandardVectors) {
    // The inputs cover every remainder of the length by three, so both kinds of padding and none
    // appear. Explicit lengths keep the zero byte in kBin, whose first three bytes 00 80 ff split
    // into the six-bit values 0, 8, 3 and 63, giving "AID/".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\xfd", 3), "//79"},
        {kBin, "AID/fw=="},
    };
    for (const auto &[bytes, encoded] : cases)
        EXPECT_EQ(tavencam::exchange::base64_encode(bytes), encoded)
            << "for " << bytes.size() << " bytes";
}

TEST(PreviewPage, FillsTheShotWithItsBufferInsideAndTheMetadata) {
    PreviewShot shot = small_shot();
    // The image need not be a real PNG: its bytes are only expected back in base64 behind a data
    // URI prefix.
    shot.plot = PreviewPlot{"PNGDATA", 800, 300, 60.5, 780.25};
    std::string page, error;
    ASSERT_TRUE(fill_preview_page(kTemplate, shot, page, error)) << error;
    // Searching for the shared prefix catches either placeholder if it is left behind.
    EXPECT_EQ(page.find("@@TAVENCAM_"), std::string::npos);

    const json gltf = json::parse(element_text(page, "s"));
    // Only the uri changes, from a file name to the bytes themselves; byteLength still describes
    // the decoded four bytes.
    EXPECT_EQ(gltf["buffers"][0]["uri"], "data:application/octet-stream;base64,AID/fw==");
    EXPECT_EQ(gltf["buffers"][0]["byteLength"], 4);
    EXPECT_EQ(gltf["nodes"][0]["name"], "Camera");

    const json meta = json::parse(element_text(page, "m"));
    EXPECT_EQ(meta["fps"], 30.0);
    EXPECT_EQ(meta["first_frame"], 1);
    EXPECT_EQ(meta["last_frame"], 90);
    EXPECT_EQ(meta["items"], json::array({"Camera"}));
    EXPECT_EQ(meta["camera"], "Camera");
    EXPECT_EQ(meta["plot"]["image"],
              "data:image/png;base64," + tavencam::exchange::base64_encode("PNGDATA"));
    EXPECT_EQ(meta["plot"]["width"], 800);
    EXPECT_EQ(meta["plot"]["first_frame_x"], 60.5);
    EXPECT_EQ(meta["plot"]["last_frame_x"], 780.25);

    // The same page string is filled again, so this also shows that a fill replaces the old
    // content: had it appended, element_text would find the first element with its plot. A plot
    // key that is absent passes too, because operator[] yields null for it.
    shot.plot.reset();
    ASSERT_TRUE(fill_preview_page(kTemplate, shot, page, error)) << error;
    EXPECT_TRUE(json::parse(element_text(page, "m"))["plot"].is_null());
}

TEST(PreviewPage, NamesCannotCloseTheScriptElements) {
    PreviewShot shot = small_shot();
    // The name holds two closing tags and a comment opener. It has to come back unchanged from the
    // JSON, so the page must escape these characters, not drop them.
    const std::string hostile = "Cam</script><script>alert(1)</script><!--";
    shot.gltf =
        R"({"asset":{"version":"2.0"},"nodes":[{"name":"Cam</script><script>alert(1)</script><!--"}]})";
    shot.buffers.clear();
    shot.items = {hostile};
    shot.camera = hostile;
    std::string page, error;
    ASSERT_TRUE(fill_preview_page(kTemplate, shot, page, error)) << error;
    // Both closing tags belong to the template. The name goes into the glTF, the items and the
    // camera, so unescaped it would add two in each place and make eight.
    EXPECT_EQ(count(page, "</script>"), 2u) << page;
    // Inside a script element "<!--" followed by "<script" makes an HTML parser pass over the next
    // closing tag, so the opener must not appear raw either.
    EXPECT_EQ(count(page, "<!--"), 0u) << page;
    EXPECT_EQ(json::parse(element_text(page, "s"))["nodes"][0]["name"], hostile);
    EXPECT_EQ(json::parse(element_text(page, "m"))["camera"], hostile);
}

TEST(PreviewPage, RefusesAndLeavesThePageAsItWas) {
    struct Case {
        const char *what;
        std::string page_template;
        // A plain function pointer is enough because the lambdas capture nothing; the template
        // cases leave the shot alone.
        void (*spoil)(PreviewShot &);
        const char *message;
    };
    const std::string no_shot = "<html>@@TAVENCAM_META@@</html>";
    const std::string two_metas = kTemplate + "@@TAVENCAM_META@@";
    // Each case has one fault, and its message is a fragment the error must contain. The longer
    // buffer has 4 + 1 = 5 bytes against a declared 4, and a last frame of 0 against a first of 1
    // gives "[1, 0]". NaN has its own case because a test such as fps <= 0 is false for it.
    const Case cases[] = {
        {"template without the shot placeholder", no_shot, [](PreviewShot &) {},
         "@@TAVENCAM_SHOT@@"},
        {"template with a placeholder twice", two_metas, [](PreviewShot &) {}, "exactly once"},
        {"glTF that is not JSON", kTemplate, [](PreviewShot &s) { s.gltf = "{\"asset\":"; },
         "not a glTF"},
        {"buffer not read", kTemplate, [](PreviewShot &s) { s.buffers.clear(); }, "shot.bin"},
        {"buffer of another length", kTemplate,
         [](PreviewShot &s) { s.buffers["shot.bin"] += "x"; }, "5 bytes"},
        {"zero frame rate", kTemplate, [](PreviewShot &s) { s.fps = 0.0; }, "frame rate"},
        {"frame rate not a number", kTemplate, [](PreviewShot &s) { s.fps = std::nan(""); },
         "frame rate"},
        {"reversed frame range", kTemplate, [](PreviewShot &s) { s.last_frame = 0; }, "[1, 0]"},
        {"plot without an image", kTemplate,
         [](PreviewShot &s) {
             s.plot = PreviewPlot{"", 10, 10, 0.0, 9.0};
         },
         "plot"},
    };
    for (const Case &c : cases) {
        // A fresh shot for each case keeps one fault from hiding behind another.
        PreviewShot shot = small_shot();
        c.spoil(shot);
        std::string page = "before", error;
        EXPECT_FALSE(fill_preview_page(c.page_template, shot, page, error)) << c.what;
        EXPECT_EQ(page, "before") << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PreviewPage, ReadsTheShotWithTheBuffersItNames) {
    const tavencam::test::ScratchFolder scratch("tavencam-preview-page");
    const fs::path &dir = scratch.path();
    const PreviewShot model = small_shot();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // read below.
    std::ofstream(dir / "shot.gltf", std::ios::binary) << model.gltf;

    PreviewShot shot;
    std::string error;
    // The glTF is there but its buffer is not yet, so the error has to name the buffer file.
    EXPECT_FALSE(tavencam::exchange::read_preview_shot((dir / "shot.gltf").string(), shot, error));
    EXPECT_NE(error.find("shot.bin"), std::string::npos) << error;

    std::ofstream(dir / "shot.bin", std::ios::binary) << kBin;
    ASSERT_TRUE(tavencam::exchange::read_preview_shot((dir / "shot.gltf").string(), shot, error))
        << error;
    // Reading keeps the text as it was, with the uri still a file name; the buffer is embedded
    // only when the page is filled.
    EXPECT_EQ(shot.gltf, model.gltf);
    // The count comes first because operator[] on a map would insert an empty entry for a missing
    // name.
    ASSERT_EQ(shot.buffers.count("shot.bin"), 1u);
    EXPECT_EQ(shot.buffers["shot.bin"], kBin);
}

} // namespace
