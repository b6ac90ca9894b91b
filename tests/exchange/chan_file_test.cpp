// .chan camera moves: what the reader accepts, what it refuses and how it says so, and a
// written move read back giving the same motion.
#include "support/scratch_folder.h"
#include "exchange/chan_file.h"
#include "exchange/conventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace tavencam::exchange;

struct ChanFiles : ::testing::Test {
    tavencam::test::ScratchFolder scratch{"tavencam-chan"};
    const fs::path dir = scratch.path();
    static std::string read(const fs::path &path) { return tavencam::test::read_file(path); }
};

const std::string kFixtures = std::string(TAVENCAM_FIXTURES) + "/exchange/";

TEST(ChanRead, CommentsBlankLinesLineEndsAndNumberForms) {
    std::vector<ChanSample> samples;
    std::string error;
    ASSERT_TRUE(read_chan_file(kFixtures + "camera.chan", samples, error)) << error;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].frame, 1.0);
    EXPECT_EQ(samples[1].frame, 2.0);
    EXPECT_EQ(samples[2].frame, 2.5);
    EXPECT_EQ(samples[0].vertical_fov_deg, 40.0);
    EXPECT_TRUE(std::isnan(samples[1].vertical_fov_deg));
    EXPECT_EQ(samples[2].vertical_fov_deg, 38.5);
    // Line "2 +0.25 1.5 -9.5 -2.5 30 1e-1" in host terms: Z mirrored; heading, pitch and
    // bank from rotate y, x and z (the directions are checked in conventions_test).
    const Pose &p = samples[1].pose;
    EXPECT_EQ(p.position[0], 0.25);
    EXPECT_EQ(p.position[1], 1.5);
    EXPECT_EQ(p.position[2], 9.5);
    EXPECT_DOUBLE_EQ(p.hpb[0], -30 * kDeg);
    EXPECT_DOUBLE_EQ(p.hpb[1], 2.5 * kDeg);
    EXPECT_DOUBLE_EQ(p.hpb[2], 0.1 * kDeg);
}

// Line endings of every platform read alike (CR alone included, with its lines counted),
// and a number below the smallest double is that double's nearest, 0.
TEST(ChanRead, LineEndingsAndTinyNumbersReadAsWritten) {
    for (const char *text :
         {"1 0 1.6 0 0 0 0\n2 1e-400 1.6 0 0 0 0\n", "1 0 1.6 0 0 0 0\r\n2 1e-400 1.6 0 0 0 0\r\n",
          "1 0 1.6 0 0 0 0\r2 -1e-400 1.6 0 0 0 0\r"}) {
        SCOPED_TRACE(text);
        std::vector<ChanSample> samples;
        std::string error;
        ASSERT_TRUE(parse_chan(text, "shot.chan", samples, error)) << error;
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(samples[1].frame, 2.0);
        EXPECT_EQ(samples[1].pose.position[0], 0.0);
        EXPECT_EQ(samples[1].pose.position[1], 1.6);
    }
    std::vector<ChanSample> samples;
    std::string error;
    EXPECT_FALSE(parse_chan("1 0 0 0 0 0 0\r2 0 0 0\r", "shot.chan", samples, error));
    EXPECT_NE(error.find("shot.chan:2: expected 7 or 8 numbers"), std::string::npos) << error;
}

TEST(ChanRead, BadLinesAreRefusedNamingFileLineAndProblem) {
    const struct {
        const char *text;
        const char *message; // expected part of the error after "NAME:"
    } cases[] = {
        {"1 0 0 0 0 0 0\n2 0 0 0 0 0\n", "2: expected 7 or 8 numbers"},
        {"1 0 0 0 0 0 0 45 9\n", "1: expected 7 or 8 numbers (frame, translate x y z, rotate x y "
                                 "z in degrees, optional vertical field of view in degrees), "
                                 "found 9 fields"},
        {"# header\n\n1 0 0 zero 0 0 0\n", "3: translate z is not a number: 'zero'"},
        {"1 0 0 0 0 0 0\n2 0 0 0 1.5.2 0 0\n", "2: rotate x is not a number: '1.5.2'"},
        {"1 0 0 0 0 0 0\n2 0 0 0 0 0 --1\n", "2: rotate z is not a number: '--1'"},
        {"1 0,5 0 0 0 0 0\n", "1: translate x is not a number: '0,5'"},
        {"1 0 nan 0 0 0 0\n", "1: translate y is not a finite number: 'nan'"},
        {"1 0 0 0 0 -inf 0\n", "1: rotate y is not a finite number: '-inf'"},
        {"1 1e999 0 0 0 0 0\n", "1: translate x is not a finite number: '1e999'"},
        {"1 0 0 0 0 0 0 0\n", "1: vertical field of view 0 is not between 0 and 180 degrees"},
        {"1 0 0 0 0 0 0 180\n", "1: vertical field of view 180 is not between 0 and 180"},
        {"1 0 0 0 0 0 0\n3 0 0 0 0 0 0\n# gap\n3 0 0 0 0 0 0\n",
         "4: frame 3 does not come after frame 3 of line 2"},
        {"5 0 0 0 0 0 0\n4 0 0 0 0 0 0\n", "2: frame 4 does not come after frame 5 of line 1"},
        {"# nothing but a comment\n\n   \n", "no samples"},
        {"", "no samples"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ChanSample> samples(2);
        samples[0].frame = 99.0;
        std::string error;
        EXPECT_FALSE(parse_chan(c.text, "shot.chan", samples, error));
        EXPECT_EQ(error.rfind("shot.chan:", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        ASSERT_EQ(samples.size(), 2u); // left as it was
        EXPECT_EQ(samples[0].frame, 99.0);
    }
}

TEST(ChanRead, FileErrorsNameTheFile) {
    std::vector<ChanSample> samples;
    std::string error;
    EXPECT_FALSE(read_chan_file(kFixtures + "short_line.chan", samples, error));
    EXPECT_EQ(error.rfind(kFixtures + "short_line.chan:2: expected 7 or 8 numbers", 0), 0u)
        << error;
    EXPECT_FALSE(read_chan_file(kFixtures + "missing.chan", samples, error));
    EXPECT_EQ(error.rfind(kFixtures + "missing.chan: cannot open", 0), 0u) << error;
    EXPECT_TRUE(samples.empty());
}

// A file is read as it comes, in pieces cut after line feeds: long files whose lines,
// comments and CR LF pairs straddle the pieces read as the whole text parses, and a fault
// far into one is named as the whole text names it (its line, its field).
TEST_F(ChanFiles, ALongFileReadsAsItsWholeTextParses) {
    // Line ends of every kind in turn, comments, blank lines; about 400 kB.
    std::string lines = "\xEF\xBB\xBF# made by hand\n";
    const char *ends[] = {"\n", "\r\n", "\r", "  # a note\n", "\n\n"};
    for (int k = 0; k < 6000; ++k) {
        lines += std::to_string(k) + "\t" + std::to_string(0.001 * k) + " -1.25e-3\t" +
                 std::to_string(k % 7) + ".5 " + std::to_string(-0.37 * k) +
                 "\t0.0000000001 +179.99999999999997" + (k % 3 ? " 40.5" : " 41") + ends[k % 5];
    }
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"a long file", lines},
        {"no line feed at its end", lines + "6000 0 0 0 0 0 0"},
        {"a bad field far in", lines + "6001 0 0 0 0 0 0x1\n"},
        {"a frame out of order", lines + "17 0 0 0 0 0 0\n"},
        {"a short line far in", lines.substr(0, 300000) + "\n1 2 3\n"},
        {"a field of view out of range", lines + "7000 0 0 0 0 0 0 180\n"},
        {"a CR alone before the end", "1 0 0 0 0 0 0\r2 0 0 0 0 0 0\r"},
        {"only a mark and a comment", "\xEF\xBB\xBF#"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir / "long.chan";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.text;
        }
        std::vector<ChanSample> whole, read;
        std::string whole_error, read_error;
        const bool parsed = parse_chan(c.text, path.string(), whole, whole_error);
        EXPECT_EQ(read_chan_file(path.string(), read, read_error), parsed);
        EXPECT_EQ(read_error, whole_error);
        ASSERT_EQ(read.size(), whole.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(std::memcmp(&read[i], &whole[i], sizeof read[i]), 0) << "sample " << i;
        }
    }
}

TEST_F(ChanFiles, WrittenLinesAreShortestNumbersSeparatedByTabs) {
    const fs::path path = dir / "camera.chan";
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        ChanWriter writer(file);
        EXPECT_TRUE(writer.write(3, Pose{{0.1, -2, 1e-7}, {0, 0, 0}}));
        EXPECT_TRUE(writer.write(4.5, Pose{{0, 0, 0}, {0, 0, 0}}, 39.6));
    }
    std::fclose(file);
    EXPECT_EQ(read(path), "3\t0.1\t-2\t-1e-07\t0\t0\t0\n4.5\t0\t0\t0\t0\t0\t0\t39.6\n");
}

// The exported move read back is the move that went in, in every rotation order: frames,
// positions and fields of view exactly, rotations to 1e-12 (the very angles in the default
// order, the same rotation in the others), headings past half a turn included; and the
// written angles stay continuous from line to line in every order.
TEST_F(ChanFiles, AWrittenMoveReadsBackAsTheSameMotion) {
    std::vector<ChanSample> want;
    for (int k = 0; k < 240; ++k) {
        const double t = k / 24.0;
        ChanSample s{};
        s.frame = k - 10;
        s.pose = Pose{{std::sin(t) * 3.1, 1.7 + 0.01 * k, -0.3 * t * t},
                      {0.9 * t - 2.0, 0.4 * std::sin(2 * t), -0.05 * t}};
        s.vertical_fov_deg = k % 3 == 0 ? 25.0 + 0.1 * k : std::nan("");
        want.push_back(s);
    }
    for (const char *name : {"ZXY", "XYZ", "XZY", "YXZ", "YZX", "ZYX"}) {
        SCOPED_TRACE(name);
        ChanOrder order;
        ASSERT_TRUE(parse_chan_order(name, order));
        const fs::path path = dir / (std::string(name) + ".chan");
        std::FILE *file = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ChanWriter writer(file, order);
        for (const ChanSample &s : want)
            ASSERT_TRUE(writer.write(s.frame, s.pose, s.vertical_fov_deg));
        ASSERT_EQ(std::fclose(file), 0);

        std::vector<ChanSample> got;
        std::string error;
        ASSERT_TRUE(read_chan_file(path.string(), got, error, order)) << error;
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k].frame, want[k].frame);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(got[k].pose.position[i], want[k].pose.position[i]);
            if (is_default_chan_order(order)) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[k].pose.hpb[i], want[k].pose.hpb[i], 1e-12);
            } else {
                const Rotation a = rotation_from_hpb(got[k].pose.hpb);
                const Rotation b = rotation_from_hpb(want[k].pose.hpb);
                for (int i = 0; i < 9; ++i)
                    EXPECT_NEAR(a.m[i / 3][i % 3], b.m[i / 3][i % 3], 1e-12);
            }
            if (std::isnan(want[k].vertical_fov_deg)) {
                EXPECT_TRUE(std::isnan(got[k].vertical_fov_deg));
            } else {
                EXPECT_EQ(got[k].vertical_fov_deg, want[k].vertical_fov_deg);
            }
        }
        // Between lines 1/24 s apart no angle jumps (by a turn or to the other solution),
        // except where the order loses an axis (its middle angle near 90 degrees, which
        // this move passes in XYZ), where the first and last angles turn fast.
        std::istringstream lines(read(path));
        std::string line;
        double previous[3] = {0, 0, 0};
        for (int k = 0; std::getline(lines, line); ++k) {
            std::istringstream fields(line);
            double v[7];
            for (double &x : v) fields >> x;
            const double middle = std::abs(std::remainder(v[4 + order.axes[1]], 180.0));
            for (int i = 0; i < 3 && k > 0 && middle < 80.0; ++i)
                EXPECT_LT(std::abs(v[4 + i] - previous[i]), 20.0) << "line " << k << " axis " << i;
            for (int i = 0; i < 3; ++i) previous[i] = v[4 + i];
        }
    }
}

// World poses of a parented item come with angles in their principal range; the writer
// keeps the written rotation continuous where the heading passes half a turn.
TEST_F(ChanFiles, RotationsStayContinuousAcrossHalfATurn) {
    const fs::path path = dir / "turn.chan";
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ChanWriter writer(file);
    const double headings_deg[] = {170, 178, -176, -170, 179};
    int frame = 0;
    for (double h : headings_deg) writer.write(frame++, Pose{{0, 0, 0}, {h * kDeg, 0, 0}});
    ASSERT_EQ(std::fclose(file), 0);
    std::vector<ChanSample> got;
    std::string error;
    ASSERT_TRUE(read_chan_file(path.string(), got, error)) << error;
    const double want_deg[] = {170, 178, 184, 190, 179};
    ASSERT_EQ(got.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k].pose.hpb[0], want_deg[k] * kDeg, 1e-12) << k;
}

} // namespace
