// Reading and writing .chan camera moves.
#include "exchange/chan_file.h"

#include "files/files.h"
#include "files/input_gate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tavencam::exchange {

using files::read_whole_file;

namespace {

constexpr const char *kFieldNames[] = {
    "frame",    "translate x", "translate y", "translate z",
    "rotate x", "rotate y",    "rotate z",    "vertical field of view"};
constexpr int kRequiredFields = 7;
constexpr int kMaxFields = 8;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// A whole field as a double: an optional sign, then what std::from_chars reads, and
// nothing after it.
bool parse_number(std::string_view field, double &value) {
    std::string_view digits = field;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) return false;
    }
    const char *end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Beyond a double: too large is not finite; too small is the nearest double, 0.
        const std::string copy(digits);
        value = std::fabs(std::strtod(copy.c_str(), nullptr)) >= 1.0
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    } else if (ec != std::errc() || ptr != end) {
        return false;
    }
    if (negative) value = -value;
    return true;
}

std::string shown(std::string_view field) {
    constexpr std::size_t kLongest = 40;
    // Appended piece by piece: GCC 12's optimiser warns, wrongly, of overlapping copies
    // in "'" + std::string(...) at -O3.
    std::string text(1, '\'');
    text.append(field.substr(0, kLongest));
    text.append(field.size() <= kLongest ? "'" : "...'");
    return text;
}

// Writes the shortest text that reads back as `value` (a negative zero as "0") at `at`,
// which has room for 32 characters; returns the end.
char *put_number(char *at, double value) {
    return std::to_chars(at, at + 32, value + 0.0).ptr;
}

std::string number_text(double value) {
    char buffer[32];
    return std::string(buffer, put_number(buffer, value));
}

// The common file in one pass, each number read where it stands: true with the samples
// (appended to `samples`) when each line is blank, a comment, or 7 or 8 finite numbers
// (one sign at most, the field of view in range) with frames increasing. False on anything
// else, for the full reader below to find and name; what this accepts, that reads the same.
bool parse_plain_chan(std::string_view text, std::vector<ChanSample> &samples,
                      const ChanOrder &order) {
    const char *at = text.data(), *const end = text.data() + text.size();
    const auto ends_field = [&](const char *p) {
        return p == end || is_blank(*p) || *p == '\n' || *p == '#';
    };
    while (at < end) {
        double values[kMaxFields];
        int count = 0;
        for (;;) {
            while (at < end && is_blank(*at) && *at != '\r') ++at;
            if (at == end || *at == '\n' || *at == '\r') break;
            if (*at == '#') {
                while (at < end && *at != '\n' && *at != '\r') ++at;
                break;
            }
            if (count == kMaxFields) return false;
            bool negative = false;
            if (*at == '+' || *at == '-') {
                negative = *at == '-';
                ++at;
                if (at < end && (*at == '+' || *at == '-')) return false;
            }
            double value = 0.0;
            const auto [ptr, ec] = std::from_chars(at, end, value);
            if (ec != std::errc() || ptr == at || !ends_field(ptr) || !std::isfinite(value))
                return false;
            values[count++] = negative ? -value : value;
            at = ptr;
        }
        if (at < end) ++at; // the line's end: LF, CR, or CR LF
        if (at < end && at[-1] == '\r' && *at == '\n') ++at;
        if (count == 0) continue;
        if (count < kRequiredFields) return false;
        ChanSample sample{};
        sample.frame = values[0];
        sample.pose = from_chan(values + 1, values + 4, order);
        sample.vertical_fov_deg = std::numeric_limits<double>::quiet_NaN();
        if (count == kMaxFields) {
            if (!(values[7] > 0.0 && values[7] < 180.0)) return false;
            sample.vertical_fov_deg = values[7];
        }
        if (!samples.empty() && !(sample.frame > samples.back().frame)) return false;
        samples.push_back(sample);
    }
    return true;
}

} // namespace

bool parse_chan(std::string_view text, const std::string &name, std::vector<ChanSample> &out,
                std::string &error, const ChanOrder &order) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<ChanSample> samples;
    samples.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    if (parse_plain_chan(text, samples, order) && !samples.empty()) {
        out = std::move(samples);
        return true;
    }
    samples.clear();
    std::size_t line_start = 0;
    int line_number = 0;
    int previous_line = 0;
    const auto fail = [&](const std::string &problem) {
        error = name + ":" + std::to_string(line_number) + ": " + problem;
        return false;
    };
    while (line_start < text.size()) {
        ++line_number;
        // A line ends in LF, CR LF, or CR alone (as old Mac programs write).
        // (A plain scan: string_view's find_first_of calls memchr once per character.)
        std::size_t line_end = line_start;
        while (line_end < text.size() && text[line_end] != '\n' && text[line_end] != '\r')
            ++line_end;
        std::string_view line = text.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        if (line_end < text.size() && text[line_end] == '\r' && line_start < text.size() &&
            text[line_start] == '\n')
            ++line_start;
        const std::size_t comment = line.find('#');
        if (comment != std::string_view::npos) line = line.substr(0, comment);

        std::string_view fields[kMaxFields + 1];
        int count = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i == line.size()) break;
            const std::size_t start = i;
            while (i < line.size() && !is_blank(line[i])) ++i;
            if (count <= kMaxFields) fields[count] = line.substr(start, i - start);
            ++count;
        }
        if (count == 0) continue;
        if (count < kRequiredFields || count > kMaxFields) {
            return fail("expected 7 or 8 numbers (frame, translate x y z, rotate x y z in "
                        "degrees, optional vertical field of view in degrees), found " +
                        std::to_string(count) + " fields");
        }
        double values[kMaxFields];
        for (int f = 0; f < count; ++f) {
            if (!parse_number(fields[f], values[f])) {
                return fail(std::string(kFieldNames[f]) + " is not a number: " + shown(fields[f]));
            }
            if (!std::isfinite(values[f])) {
                return fail(std::string(kFieldNames[f]) +
                            " is not a finite number: " + shown(fields[f]));
            }
        }
        ChanSample sample{};
        sample.frame = values[0];
        sample.pose = from_chan(values + 1, values + 4, order);
        sample.vertical_fov_deg = std::numeric_limits<double>::quiet_NaN();
        if (count == kMaxFields) {
            if (!(values[7] > 0.0 && values[7] < 180.0)) {
                return fail("vertical field of view " + std::string(fields[7]) +
                            " is not between 0 and 180 degrees");
            }
            sample.vertical_fov_deg = values[7];
        }
        if (!samples.empty() && !(sample.frame > samples.back().frame)) {
            return fail("frame " + std::string(fields[0]) + " does not come after frame " +
                        number_text(samples.back().frame) + " of line " +
                        std::to_string(previous_line) + " (frames must increase)");
        }
        previous_line = line_number;
        samples.push_back(sample);
    }
    if (samples.empty()) {
        error = name + ": no samples (the file holds only blank lines and comments)";
        return false;
    }
    out = std::move(samples);
    return true;
}

namespace {

// The common file (as parse_plain_chan takes it) parsed as the gate reads it, a piece at a
// time, its whole text never kept: the pieces are cut after their last line feed, the rest
// carried over to the next. False for anything else, and for a file the gate refuses.
bool read_plain_chan_file(const std::string &path, std::vector<ChanSample> &samples,
                          const ChanOrder &order) {
    std::string pending; // bytes after the last line feed; at first, the first bytes
    bool started = false;
    std::size_t size = 0;
    const auto feed = [&](std::string_view bytes) {
        const std::size_t last = bytes.rfind('\n');
        if (last == std::string_view::npos) {
            pending.append(bytes);
            return true;
        }
        if (pending.empty()) {
            if (!parse_plain_chan(bytes.substr(0, last + 1), samples, order)) return false;
        } else {
            pending.append(bytes.substr(0, last + 1));
            if (!parse_plain_chan(pending, samples, order)) return false;
            pending.clear();
        }
        pending.assign(bytes.substr(last + 1));
        return true;
    };
    const auto piece = [&](std::string_view bytes) {
        if (started) return feed(bytes);
        // The byte-order mark, once three bytes are there; room for the lines of a file
        // of the size it had (a line of ours is longer than 32 bytes).
        pending.append(bytes);
        if (pending.size() < 3) return true;
        started = true;
        samples.reserve(size / 32 + 16);
        std::string first;
        first.swap(pending);
        std::string_view text = first;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        return feed(text);
    };
    std::string ignored;
    if (!files::read_input_pieces(path, "", files::InputRules{}, piece, ignored, &size))
        return false;
    return parse_plain_chan(pending, samples, order) && !samples.empty();
}

} // namespace

bool read_chan_file(const std::string &path, std::vector<ChanSample> &out, std::string &error,
                    const ChanOrder &order) {
    // Most files are read as they come; one with a line the quick reader does not take, or
    // one the gate refuses, is read whole and parsed again, which names the problem.
    std::vector<ChanSample> samples;
    if (read_plain_chan_file(path, samples, order)) {
        out = std::move(samples);
        return true;
    }
    std::string content;
    if (!read_whole_file(path, content, error)) return false;
    return parse_chan(content, path, out, error, order);
}

ChanWriter::ChanWriter(std::FILE *out, const ChanOrder &order) : out_(out), order_(order) {}

bool ChanWriter::write(double frame, const Pose &world, double vertical_fov_deg) {
    if (failed_) return false;
    double position[3], rotation[3];
    if (is_default_chan_order(order_)) {
        // The angles map one to one onto heading, pitch and bank: continuity is kept there.
        Pose pose = world;
        if (has_previous_) nearest_equivalent_hpb(pose.hpb, previous_hpb_);
        for (int i = 0; i < 3; ++i) previous_hpb_[i] = pose.hpb[i];
        to_chan(pose, position, rotation);
    } else {
        // In another order the same rule holds for its first, middle and last angles: the
        // other solution of a rotation is (first + pi, pi - middle, last + pi).
        to_chan(world, order_, position, rotation);
        double angles[3];
        for (int i = 0; i < 3; ++i) angles[i] = rotation[order_.axes[i]] * kDeg;
        if (has_previous_) nearest_equivalent_hpb(angles, previous_angles_);
        for (int i = 0; i < 3; ++i) {
            previous_angles_[i] = angles[i];
            rotation[order_.axes[i]] = angles[i] / kDeg;
        }
    }
    has_previous_ = true;
    // Eight numbers of at most 32 characters with their separators.
    char line[8 * 33 + 1];
    char *at = put_number(line, frame);
    for (double v : position) {
        *at++ = '\t';
        at = put_number(at, v);
    }
    for (double v : rotation) {
        *at++ = '\t';
        at = put_number(at, v);
    }
    if (std::isfinite(vertical_fov_deg)) {
        *at++ = '\t';
        at = put_number(at, vertical_fov_deg);
    }
    *at++ = '\n';
    const std::size_t size = static_cast<std::size_t>(at - line);
    if (std::fwrite(line, 1, size, out_) != size) failed_ = true;
    return !failed_;
}

} // namespace tavencam::exchange
