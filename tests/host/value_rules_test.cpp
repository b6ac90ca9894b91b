// The rules of a scene's values and the text of messages.
#include "host/value_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tavencam::host;

TEST(ValueRules, FrameRatesFromOneToAThousand) {
    for (double fps : {1.0, 23.976, 1000.0}) EXPECT_EQ(frame_rate_problem(fps), "") << fps;
    EXPECT_EQ(frame_rate_problem(0.5),
              "the frame rate must be from 1 to 1000 frames per second, not 0.5");
    EXPECT_EQ(frame_rate_problem(1e6),
              "the frame rate must be from 1 to 1000 frames per second, not 1000000");
    EXPECT_EQ(frame_rate_problem(1e-7),
              "the frame rate must be from 1 to 1000 frames per second, not 1e-07");
    EXPECT_NE(frame_rate_problem(std::nan("")).find("not nan"), std::string::npos);
    EXPECT_NE(frame_rate_problem(1000.5, "1000.50").find("not 1000.50"), std::string::npos)
        << "the rate as it was written";
}

// Invalid bytes become U+FFFD one by one; valid text, of every length, stays.
TEST(ValueRules, NamesBecomeValidUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Camera", "Camera"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5"},
        {"caf\xE9", "caf" + fffd},                       // Latin-1
        {"\xC0\xAF", fffd + fffd},                       // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},            // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // beyond U+10FFFF
        {"\xE2\x82", fffd + fffd},                       // cut short
        {"a\x80z", "a" + fffd + "z"},                    // a lone continuation byte
    };
    for (const Case &c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
}

TEST(ValueRules, MessagesShowShortNumbersAndCutLongValues) {
    EXPECT_EQ(message_number(1001.0), "1001");
    EXPECT_EQ(message_number(0.1), "0.1");
    EXPECT_EQ(message_number(-0.0), "0");
    EXPECT_EQ(message_number(1e308), "1e+308");
    EXPECT_EQ(message_number(-INFINITY), "-inf");
    EXPECT_EQ(cut_for_message("short"), "short");
    EXPECT_EQ(cut_for_message(std::string(200, 'n'), 10), "nnnnnnnnnn... (190 more bytes)");
    // Never inside a UTF-8 sequence: "é" is two bytes, the cut falls before it.
    EXPECT_EQ(cut_for_message("abc\xC3\xA9xyz", 4), "abc... (5 more bytes)");
}

} // namespace
