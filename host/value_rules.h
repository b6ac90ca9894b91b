/// The rules of the values a scene is made of, each written once and applied wherever the
/// value comes from: a frame rate (a scene file, `--fps`, a glTF file's sample spacing)
/// and a key value (a scene file's keys, a channel's keys, an imported move's samples).
/// Messages show numbers in their shortest form that reads back the same.
#ifndef TAVENCAM_HOST_VALUE_RULES_H
#define TAVENCAM_HOST_VALUE_RULES_H

#include <cstddef>
#include <string>

namespace tavencam::host {

/// Frame rates a scene may have, in frames per second.
inline constexpr double kLowestFrameRate = 1.0;
inline constexpr double kHighestFrameRate = 1000.0;

/// "" when `fps` is a frame rate a scene may have (finite, from kLowestFrameRate to
/// kHighestFrameRate), else the problem: "the frame rate must be from 1 to 1000 frames per
/// second, not 0.5". `written` is the rate as its source wrote it ("" shows `fps`).
std::string frame_rate_problem(double fps, const std::string &written = "");

/// Whether a key value (a position in scene units, an angle) is one a scene may hold:
/// finite.
bool key_value_allowed(double value);

/// `name` as valid UTF-8: each byte that does not belong to a well-formed sequence (a
/// Latin-1 file name, a cut sequence) becomes U+FFFD, as the scene file's writer replaces
/// it; valid text comes back as it was. Every item name the command makes from a file
/// goes through it, so that no writer meets text it cannot encode.
std::string valid_utf8(const std::string &name);

/// A number as a message shows it: its shortest form that reads back the same ("1001",
/// "0.1", "1e-07"), "nan", "inf", "-inf".
std::string message_number(double value);

/// `text` cut to `longest` bytes (never inside a UTF-8 sequence), with "..." and the
/// number of bytes left out when it was longer, for a name or value a message repeats.
std::string cut_for_message(const std::string &text, std::size_t longest = 120);

} // namespace tavencam::host

#endif
