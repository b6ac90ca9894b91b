// The rules of a scene's values and the numbers of messages.
#include "host/value_rules.h"

#include <charconv>
#include <cmath>

namespace tavencam::host {

std::string message_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
    std::string text(buffer, end.ptr);
    // Whole numbers up to 1e15 and fractions down to 1e-4 read better without an exponent.
    const double magnitude = std::fabs(value);
    if (text.find('e') != std::string::npos && magnitude >= 1e-4 && magnitude < 1e15) {
        const auto fixed =
            std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
        text.assign(buffer, fixed.ptr);
    }
    return text;
}

std::string frame_rate_problem(double fps, const std::string &written) {
    if (std::isfinite(fps) && fps >= kLowestFrameRate && fps <= kHighestFrameRate) return "";
    return "the frame rate must be from " + message_number(kLowestFrameRate) + " to " +
           message_number(kHighestFrameRate) + " frames per second, not " +
           (written.empty() ? message_number(fps) : cut_for_message(written, 40));
}

bool key_value_allowed(double value) {
    return std::isfinite(value);
}

std::string valid_utf8(const std::string &name) {
    std::string out;
    out.reserve(name.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = byte(i);
        // The length of the sequence and the range of its second byte (RFC 3629): no
        // overlong forms, no surrogates, nothing beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        bool whole = length > 0 && i + length <= name.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const unsigned char next = byte(i + k);
            whole = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (whole) {
            out.append(name, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string cut_for_message(const std::string &text, std::size_t longest) {
    if (text.size() <= longest) return text;
    std::size_t end = longest;
    // Back to the start of a UTF-8 sequence, so the cut text stays valid.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "... (" + std::to_string(text.size() - end) + " more bytes)";
}

} // namespace tavencam::host
