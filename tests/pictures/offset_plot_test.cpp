// The offset plot of known signals: the picture has the size it reports, shows its legend
// and each channel where its values put it (a zero offset as a flat line at zero, a fast
// oscillation over many frames as its full band), and a stream that cannot be written is
// reported. The plot of a walking camera through the module is left in the build tree to
// be looked at (tests/pictures/walk_plot/plot.png and plot.svg).
#include "pictures/offset_plot.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#ifndef TAVENCAM_NO_PICTURES
#include <cairo.h>
#endif

namespace {

using tavencam::pictures::OffsetPlot;

#ifdef TAVENCAM_NO_PICTURES

TEST(OffsetPlot, BuildsWithoutCairoSayTheyCannotDrawIt) {
    EXPECT_FALSE(tavencam::pictures::offset_plot_available());
    OffsetPlot plot({"Camera"}, 1, 10, 30);
    std::string error;
    EXPECT_FALSE(plot.write_png(stdout, error));
    EXPECT_NE(error.find("cairo"), std::string::npos) << error;
}

#else

// What a writer put into a stream, read back whole.
template <class Write>
std::string written(Write write) {
    std::FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::string error;
    EXPECT_TRUE(write(f, error)) << error;
    std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

// A decoded PNG: 0xRRGGBB per pixel, row by row.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned> px;
    unsigned at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

Pixels decode_png(const std::string &png) {
    struct Reader {
        const std::string &data;
        std::size_t at = 0;
    } reader{png};
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(
        [](void *closure, unsigned char *data, unsigned int length) {
            Reader &r = *static_cast<Reader *>(closure);
            if (r.data.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
            std::copy_n(r.data.data() + r.at, length, data);
            r.at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    Pixels p;
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.w = cairo_image_surface_get_width(s);
        p.h = cairo_image_surface_get_height(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                p.px.push_back(
                    reinterpret_cast<const unsigned *>(data + std::size_t(y) * stride)[x] &
                    0xffffffu);
    }
    cairo_surface_destroy(s);
    return p;
}

// Colours of the channels as they are drawn, and whether a pixel shows mostly one of
// them (anti-aliased edges are the colour mixed with the background).
enum class Hue { red, green, blue, other };
Hue hue(unsigned p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (r - std::max(g, b) > 40) return Hue::red;
    if (g - std::max(r, b) > 25) return Hue::green;
    if (b - std::max(r, g) > 25 && r < 0x80) return Hue::blue;
    return Hue::other;
}

constexpr double kFirst = 1, kLast = 240;

// Item 0 ("Camera"): X a slow sine of amplitude 1, Y zero throughout, Z a small cosine;
// item 1 ("Boom"): the same rotated into the rotation panel. The keyed speed ramps up.
OffsetPlot known_signal() {
    OffsetPlot plot({"Camera", "Boom"}, kFirst, kLast, 24);
    for (double f = kFirst; f <= kLast; ++f) {
        const double t = (f - kFirst) / (kLast - kFirst) * 2.0 * std::numbers::pi;
        const double pos[3] = {std::sin(t), 0.0, 0.25 * std::cos(t)};
        const double rot[3] = {3.0 * std::sin(t), -1.0, 0.0};
        const double none[3] = {0.0, 0.0, 0.0};
        plot.add(0, f, pos, none, 0.1 * f);
        plot.add(1, f, none, rot, 2.0);
    }
    return plot;
}

TEST(OffsetPlot, PictureShowsTheLegendAndEachChannelWhereItsValuesAre) {
    const OffsetPlot plot = known_signal();
    const Pixels png =
        decode_png(written([&](std::FILE *f, std::string &e) { return plot.write_png(f, e); }));
    ASSERT_EQ(png.w, plot.width());
    ASSERT_EQ(png.h, plot.height());
    int drawn = 0;
    for (unsigned p : png.px) drawn += p != 0xffffff;
    EXPECT_GT(drawn, png.w * png.h / 20) << "the picture is nearly blank";

    // The legend, above the first item: a swatch of each position channel's colour.
    const int panel_top = static_cast<int>(plot.value_to_y(0, OffsetPlot::position, 1.0)) - 8;
    for (Hue want : {Hue::red, Hue::green, Hue::blue}) {
        int seen = 0;
        for (int y = 0; y < panel_top - 30; ++y)
            for (int x = 0; x < png.w; ++x) seen += hue(png.at(x, y)) == want;
        EXPECT_GT(seen, 20) << "legend colour " << int(want);
    }

    // Item 0's position panel: Y (green) is a flat line at zero across all frames, X (red)
    // spans its whole range from -1 to 1.
    const int x0 = static_cast<int>(plot.frame_to_x(kFirst)),
              x1 = static_cast<int>(plot.frame_to_x(kLast));
    ASSERT_LT(x0 + 700, x1);
    const double zero = plot.value_to_y(0, OffsetPlot::position, 0.0);
    const int top = static_cast<int>(plot.value_to_y(0, OffsetPlot::position, 1.0)) - 2;
    const int bottom = static_cast<int>(plot.value_to_y(0, OffsetPlot::position, -1.0)) + 2;
    int green_columns = 0, red_lo = png.h, red_hi = 0;
    for (int x = x0; x <= x1; ++x) {
        bool green = false;
        for (int y = top; y <= bottom; ++y) {
            const Hue h = hue(png.at(x, y));
            if (h == Hue::green) {
                EXPECT_NEAR(y + 0.5, zero, 2.0) << "green off the zero line at column " << x;
                green = true;
            }
            if (h == Hue::red) {
                red_lo = std::min(red_lo, y);
                red_hi = std::max(red_hi, y);
            }
        }
        green_columns += green;
    }
    EXPECT_GT(green_columns, (x1 - x0) * 9 / 10);
    EXPECT_NEAR(red_lo, top + 2, 3);
    EXPECT_NEAR(red_hi, bottom - 2, 3);
    // The other item's rotation panel has the heading sine, its own scale.
    EXPECT_LT(plot.value_to_y(1, OffsetPlot::rotation, 3.0),
              plot.value_to_y(1, OffsetPlot::rotation, 0.0) - 30);
}

TEST(OffsetPlot, SvgHasTheSizeAndTheText) {
    const OffsetPlot plot = known_signal();
    const std::string svg =
        written([&](std::FILE *f, std::string &e) { return plot.write_svg(f, e); });
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"" + std::to_string(plot.width()) + "px\""), std::string::npos);
    EXPECT_NE(svg.find("height=\"" + std::to_string(plot.height()) + "px\""), std::string::npos);
    EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
    // cairo writes text as glyph outlines: one use of a glyph per letter drawn; the
    // legend, names and axis labels need hundreds.
    std::size_t uses = 0;
    for (std::size_t at = svg.find("xlink:href=\"#glyph"); at != std::string::npos;
         at = svg.find("xlink:href=\"#glyph", at + 1))
        ++uses;
    EXPECT_GT(uses, 300u);
}

TEST(OffsetPlot, ManyFramesShowTheirWholeBandInBoundedColumns) {
    // 4,000 cycles over 100,000 frames: every pixel column holds samples from the whole
    // range, so the curve fills the band between -1 and 1 everywhere.
    constexpr double last = 100000;
    OffsetPlot plot({"Camera"}, 0, last, 30);
    for (double f = 0; f <= last; ++f) {
        const double pos[3] = {std::sin(f / 25.0 * 2.0 * std::numbers::pi), 0.0, 0.0};
        const double rot[3] = {0.0, 0.0, 0.0};
        plot.add(0, f, pos, rot, 1.0);
    }
    const Pixels png =
        decode_png(written([&](std::FILE *f, std::string &e) { return plot.write_png(f, e); }));
    ASSERT_EQ(png.h, plot.height());
    const int top = static_cast<int>(plot.value_to_y(0, OffsetPlot::position, 0.9));
    const int bottom = static_cast<int>(plot.value_to_y(0, OffsetPlot::position, -0.9));
    int full = 0;
    const int x0 = static_cast<int>(plot.frame_to_x(0)),
              x1 = static_cast<int>(plot.frame_to_x(last));
    for (int x = x0; x <= x1; ++x) {
        int red = 0;
        for (int y = top; y <= bottom; ++y) red += hue(png.at(x, y)) == Hue::red;
        full += red > (bottom - top) * 8 / 10;
    }
    EXPECT_GT(full, (x1 - x0) * 9 / 10);
}

TEST(OffsetPlot, PngAndSvgWrittenSideBySideAreTheSameAsOneAfterTheOther) {
    const OffsetPlot plot = known_signal();
    const auto png = [&](std::FILE *f, std::string &e) { return plot.write_png(f, e); };
    const auto svg = [&](std::FILE *f, std::string &e) { return plot.write_svg(f, e); };
    const std::string png_alone = written(png), svg_alone = written(svg);
    std::string png_beside, svg_beside;
    std::thread other([&] { png_beside = written(png); });
    svg_beside = written(svg);
    other.join();
    EXPECT_TRUE(png_beside == png_alone);
    // cairo numbers its drawings through the process ("surface7"); the rest is the same.
    const std::regex surface_number("surface[0-9]+");
    EXPECT_TRUE(std::regex_replace(svg_beside, surface_number, "surface") ==
                std::regex_replace(svg_alone, surface_number, "surface"));
}

// The pictures drawn in parts on several threads are the whole pictures drawn at once,
// byte for byte, for plots that draw differently: nothing but the header, one item with
// smooth curves (few frames) or bars (many), spikes far off the other values, gaps
// between frames, names reaching high and low, many items, and values too large to scale
// (which leave their places, so that both are drawn whole).
TEST(OffsetPlot, PicturesDrawnInPartsAreTheWholePicturesByteForByte) {
    struct Case {
        const char *what;
        int items;
        int last_frame;
        int frame_step;     // frames recorded: every this many
        double spike_every; // a value far off the rest every this many frames (0: none)
        double scale;       // of the offsets
        bool in_parts;      // both pictures, the SVG on a machine of several cores
    };
    const Case cases[] = {
        {"an empty plot", 0, 100, 1, 0, 1.0, false},
        {"one item, smooth curves", 1, 240, 1, 0, 1.0, true},
        {"one item, bars", 1, 10000, 1, 0, 1.0, true},
        {"spikes far off the rest", 2, 3000, 1, 97, 1.0, true},
        {"gaps between frames", 3, 4000, 7, 0, 1.0, true},
        {"sixteen items, bars", 16, 10000, 1, 0, 1.0, true},
        {"many items", 40, 2000, 3, 211, 1.0, true},
        {"values too large to scale", 2, 500, 1, 0, 1e308, false},
    };
    const std::regex surface_number("surface[0-9]+");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> names;
        for (int i = 0; i < k.items; ++i)
            names.push_back(i % 3 == 0   ? "Camera " + std::to_string(i)
                            : i % 3 == 1 ? "\xc3\x85ngstr\xc3\xb6m {jqy|} " + std::to_string(i)
                                         : std::string(80, 'W'));
        OffsetPlot plot(names, 0, k.last_frame, 24);
        for (int f = 0; f <= k.last_frame; f += k.frame_step)
            for (int i = 0; i < k.items; ++i) {
                const double t = f / 24.0 + i;
                const bool spike = k.spike_every > 0 && std::fmod(f, k.spike_every) < 1;
                const double pos[3] = {k.scale * std::sin(3 * t) * (spike ? 40.0 : 1.0),
                                       0.02 * std::cos(5 * t), i % 2 ? 0.0 : 1e-3 * f};
                const double rot[3] = {0.5 * std::sin(2 * t), spike ? -90.0 : 0.3 * std::cos(7 * t),
                                       0.1};
                plot.add(i, f, pos, rot, i == 1 ? 0.0 : 1.0 + std::sin(t / 20));
            }
        using Drawing = OffsetPlot::Drawing;
        const std::string png_whole = written(
            [&](std::FILE *f, std::string &e) { return plot.write_png(f, e, Drawing::whole); });
        const std::string png_parts = written(
            [&](std::FILE *f, std::string &e) { return plot.write_png(f, e, Drawing::in_parts); });
        ASSERT_FALSE(png_whole.empty());
        EXPECT_TRUE(png_parts == png_whole);
        EXPECT_EQ(plot.png_in_bands(), k.in_parts || k.items == 0);
        const std::string svg_whole = written(
            [&](std::FILE *f, std::string &e) { return plot.write_svg(f, e, Drawing::whole); });
        int parts = 0;
        const std::string svg_parts = written([&](std::FILE *f, std::string &e) {
            std::unique_ptr<OffsetPlot::StartedSvg> svg = plot.start_svg(f, e);
            const bool ok = svg != nullptr && svg->write(e, Drawing::in_parts);
            parts = ok ? svg->parts_drawn() : 0;
            return ok;
        });
        // cairo numbers its drawings through the process ("surface7"): the two here are
        // numbered apart.
        EXPECT_TRUE(std::regex_replace(svg_parts, surface_number, "surface") ==
                    std::regex_replace(svg_whole, surface_number, "surface"));
        if (std::thread::hardware_concurrency() > 1) {
            EXPECT_EQ(parts > 1, k.in_parts) << parts << " parts";
        }

        // Parts that do not join: the drawing is redrawn whole under the number of the
        // surface made first. The numbers of two SVGs started one after the other, the
        // first drawn so, are as far apart as those of two drawn whole.
        const auto numbers_apart = [&](Drawing drawing) {
            std::string first, second;
            first = written([&](std::FILE *f, std::string &e) {
                std::unique_ptr<OffsetPlot::StartedSvg> svg = plot.start_svg(f, e);
                second = written([&](std::FILE *g, std::string &e2) {
                    std::unique_ptr<OffsetPlot::StartedSvg> after = plot.start_svg(g, e2);
                    return svg != nullptr && svg->write(e2, drawing) && after != nullptr &&
                           after->write(e2, Drawing::whole);
                });
                return !second.empty();
            });
            std::smatch a, b;
            EXPECT_TRUE(std::regex_search(first, a, surface_number));
            EXPECT_TRUE(std::regex_search(second, b, surface_number));
            if (drawing == Drawing::parts_not_joined) {
                EXPECT_TRUE(std::regex_replace(first, surface_number, "surface") ==
                            std::regex_replace(svg_whole, surface_number, "surface"));
            }
            return a.empty() || b.empty()
                       ? -1
                       : std::stoi(b.str(0).substr(7)) - std::stoi(a.str(0).substr(7));
        };
        EXPECT_EQ(numbers_apart(Drawing::parts_not_joined), numbers_apart(Drawing::whole));
    }
}

TEST(OffsetPlot, AStreamThatCannotBeWrittenIsReported) {
    std::FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    const OffsetPlot plot = known_signal();
    std::string error;
    EXPECT_FALSE(plot.write_png(full, error));
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(plot.write_svg(full, error));
    EXPECT_NE(error.find("SVG"), std::string::npos) << error;
    std::fclose(full);
}

TEST(OffsetPlot, OddRangesAndValuesStillMakeAWholePicture) {
    struct Case {
        const char *what;
        std::vector<std::string> items;
        double first, last, value;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no items", {}, 1, 1, 0.0},
        {"a single frame", {"Camera"}, 5, 5, 0.3},
        {"a reversed range", {"Camera"}, 10, 1, 0.3},
        {"frames too large for their steps to count", {"Camera"}, 1e18, 1e18 + 256, 0.3},
        {"a range that is not a number", {"Camera"}, nan, nan, 0.3},
        {"huge offsets", {"Camera"}, 1, 100, 1e300},
    };
    for (const Case &k : cases) {
        OffsetPlot plot(k.items, k.first, k.last, 24);
        for (int i = 0; i <= 100 && !k.items.empty(); ++i) {
            const double v = i % 2 ? k.value : -k.value;
            const double pos[3] = {v, 0.0, v}, rot[3] = {v, v, 0.0};
            plot.add(0, k.first + i, pos, rot, std::abs(v));
        }
        const Pixels png =
            decode_png(written([&](std::FILE *f, std::string &e) { return plot.write_png(f, e); }));
        EXPECT_EQ(png.w, plot.width()) << k.what;
        EXPECT_EQ(png.h, plot.height()) << k.what;
        EXPECT_TRUE(std::isfinite(plot.frame_to_x(k.first))) << k.what;
    }
}

// A camera that stands for 2 s, walks (about 1.2 units/s) until 6 s, turns and slows
// down until 7.5 s, then runs along +X at 4 units/s until 12 s, at 30 frames per second.
constexpr int kWalkLastFrame = 360;
constexpr double kWalkFrameRate = 30.0;
tavencam::host::Item &walking_camera(tavencam::host::Host &host) {
    host.set_frame_rate(kWalkFrameRate);
    host.set_frame_range(0, kWalkLastFrame);
    tavencam::host::Item &camera = host.scene().add_item(LWI_CAMERA, "Camera");
    const double eye = 1.6;
    camera.key_position(0.0, 0.0, eye, 0.0);
    camera.key_position(2.0, 0.0, eye, 0.0);
    camera.key_position(6.0, 0.9, eye, 4.8);
    camera.key_position(7.5, 1.8, eye, 5.6);
    camera.key_position(12.0, 19.8, eye, 5.6);
    camera.key_rotation(0.0, 0.0, 0.0, 0.0);
    camera.key_rotation(6.0, 0.25, 0.0, 0.0);
    camera.key_rotation(7.5, 1.5707963267948966, 0.0, 0.0);
    return camera;
}

TEST(OffsetPlot, WalkingCameraOffsetsAreDrawnAndLeftToLookAt) {
    using namespace tavencam::host;
    Host host;
    std::string error;
    ASSERT_TRUE(host.load_module(TAVENCAM_MODULE_FILE, error)) << error;
    Item &camera = walking_camera(host);
    MotionModifier *m = host.attach_motion(camera, error, "Tavencam_v2");
    ASSERT_NE(m, nullptr) << error;
    OffsetPlot plot({camera.name}, 0, kWalkLastFrame, kWalkFrameRate);
    double peak_speed = 0.0, slowest = 1e9;
    for (int frame = 0; frame <= kWalkLastFrame; ++frame) {
        host.evaluate_frame(frame);
        add_item_offsets(plot, 0, host.scene(), camera, frame);
        const double t = host.frame_time(frame);
        const Vec3 a = host.scene().world_position(camera, t - 0.5 / kWalkFrameRate);
        const Vec3 b = host.scene().world_position(camera, t + 0.5 / kWalkFrameRate);
        const double speed = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) * kWalkFrameRate;
        peak_speed = std::max(peak_speed, speed);
        slowest = std::min(slowest, speed);
    }
    host.destroy(*m);
    host.unload_module();
    // The camera stands, walks and runs: its keyed speed changes.
    EXPECT_GT(peak_speed, slowest + 1.0);

    const std::filesystem::path dir = std::filesystem::path(TAVENCAM_TEST_OUTPUT_DIR) / "walk_plot";
    std::filesystem::create_directories(dir);
    std::string png;
    for (const char *name : {"plot.png", "plot.svg"}) {
        const std::string content = written([&](std::FILE *f, std::string &e) {
            return name[5] == 'p' ? plot.write_png(f, e) : plot.write_svg(f, e);
        });
        std::FILE *out = std::fopen((dir / name).string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), out), content.size());
        std::fclose(out);
        if (name[5] == 'p') png = content;
    }
    // The hand-held motion moves the camera off its keyed path: position curves leave
    // the zero line by several pixels in many columns.
    const Pixels pic = decode_png(png);
    ASSERT_EQ(pic.h, plot.height());
    const double zero = plot.value_to_y(0, OffsetPlot::position, 0.0);
    const int top = static_cast<int>(zero) - 50, bottom = static_cast<int>(zero) + 50;
    int off_zero = 0;
    for (int x = static_cast<int>(plot.frame_to_x(0)); x <= plot.frame_to_x(kWalkLastFrame); ++x)
        for (int y = std::max(top, 0); y <= bottom; ++y)
            if (hue(pic.at(x, y)) != Hue::other && std::abs(y + 0.5 - zero) > 4.0) {
                ++off_zero;
                break;
            }
    EXPECT_GT(off_zero, 250); // the walk, frames 60 to 225
}

#endif

// The copies the bake reads its offsets from on another thread: the same numbers as the
// scene's items, to the bit, for items at the root and deep in a chain of parents, an item
// that is also a parent of another, and the same item twice, at times before, between and
// after the keys, asked in any order.
TEST(KeyedMotion, CopiesGiveTheScenesOffsetsExactly) {
    using namespace tavencam::host;
    Host host;
    Scene &scene = host.scene();
    Item &rig = scene.add_item(LWI_OBJECT, "Rig");
    Item &arm = scene.add_item(LWI_OBJECT, "Arm", &rig);
    Item &camera = scene.add_item(LWI_CAMERA, "Camera", &arm);
    Item &other = scene.add_item(LWI_CAMERA, "Other");
    rig.key_position(0.0, 1.0, 0.0, 2.0);
    rig.key_position(4.0, 3.0, 0.5, -2.0);
    rig.key_rotation(1.0, 0.3, 0.0, 0.1);
    rig.key_rotation(3.0, -0.7, 0.2, 0.0);
    arm.key_position(0.5, 0.0, 1.5, 0.25);
    arm.key_rotation(2.0, 0.0, 0.4, -0.3);
    arm.key_rotation(2.5, 1.1, 0.4, -0.2);
    camera.key_position(0.0, 0.1, 0.2, 0.3);
    camera.key_position(1.0 / 3.0, 0.4, 0.1, 0.9);
    camera.key_rotation(0.2, 0.05, -0.02, 0.01);
    other.key_position(2.0, -5.0, 1.0, 7.0);
    const std::vector<Item *> items{&camera, &arm, &other, &camera};
    const tavencam::pictures::KeyedMotion keyed(items);

    const auto same = [](const tavencam::pictures::ItemOffsets &a,
                         const tavencam::pictures::ItemOffsets &b) {
        for (int i = 0; i < 3; ++i)
            if (a.pos[i] != b.pos[i] || a.rot_deg[i] != b.rot_deg[i]) return false;
        return a.keyed_speed == b.keyed_speed;
    };
    const double times[] = {-1.0, 0.0, 0.41, 2.2, 2.2, 1.7, 3.999, 10.0, 0.41};
    for (double fps : {30.0, 23.976, 0.0}) {
        for (double t : times) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                Item &item = *items[i];
                item.final_motion.time = t;
                item.final_motion.position = Vec3{0.1 * t, -0.2, 3.0 + t};
                item.final_motion.rotation = Vec3{0.01 * t, 0.5, -0.25};
                const tavencam::pictures::ItemOffsets from_scene =
                    tavencam::pictures::item_offsets(scene, item, fps);
                EXPECT_TRUE(same(keyed.offsets(i, item.final_motion, fps), from_scene))
                    << "item " << i << " at " << t << " s, " << fps << " fps";
                if (fps == 0.0) {
                    EXPECT_EQ(from_scene.keyed_speed, 0.0);
                }
            }
        }
    }
}

} // namespace
