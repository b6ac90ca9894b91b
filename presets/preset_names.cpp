// User preset names: the rule Save and Rename share, and the escaping of shown names.
#include "presets/preset_names.h"

#include "plugin/platform.h"
#include "presets/preset_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tavencam {

namespace {

/// True for a C1 control (U+0080..U+009F) in its UTF-8 form at `c`. Windows passes text
/// in its ANSI code page, where these bytes are letters.
bool c1_control_at([[maybe_unused]] const unsigned char *c) {
#if defined(_WIN32)
    return false;
#else
    return c[0] == 0xC2 && c[1] >= 0x80 && c[1] <= 0x9F;
#endif
}

/// True for a C0 control or DEL.
bool c0_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

int preset_name_length_max(std::size_t folder_length) {
    constexpr int kExtension = static_cast<int>(std::char_traits<char>::length(kPresetExtension));
    const int by_file = kFileNameMax - kExtension - kPresetTempTagLength;
    constexpr int kPathMax =
        kPresetPathMax < platform::kPathMax ? kPresetPathMax : platform::kPathMax;
    const int by_path =
        kPathMax - static_cast<int>(folder_length) - 1 - kExtension - kPresetTempTagLength;
    return by_path < by_file ? by_path : by_file;
}

PresetNameProblem check_preset_name(const char *name, std::size_t folder_length) {
    if (name == nullptr || name[0] == '\0') return PresetNameProblem::Empty;
    if (std::strpbrk(name, "\\/:") != nullptr) return PresetNameProblem::NotPlain;
    for (const auto *c = reinterpret_cast<const unsigned char *>(name); *c != 0; ++c)
        if (c0_control(*c) || c1_control_at(c)) return PresetNameProblem::Control;
    const int longest = preset_name_length_max(folder_length);
    if (longest < 1 || std::strlen(name) > static_cast<std::size_t>(longest))
        return PresetNameProblem::TooLong;
    return PresetNameProblem::None;
}

void escape_for_message(const char *text, char *out, std::size_t size) {
    if (size == 0) return;
    std::size_t n = 0;
    for (const auto *c = reinterpret_cast<const unsigned char *>(text); *c != 0; ++c) {
        char piece[8] = {static_cast<char>(*c), '\0'};
        if (c1_control_at(c)) {
            std::snprintf(piece, sizeof piece, "\\u00%02x", *++c);
        } else if (c0_control(*c)) {
            std::snprintf(piece, sizeof piece, "\\x%02x", *c);
        } else if (*c == '\\') {
            std::snprintf(piece, sizeof piece, "\\\\");
        }
        const std::size_t len = std::strlen(piece);
        if (n + len >= size) break; // cut before the piece that does not fit
        std::memcpy(out + n, piece, len);
        n += len;
    }
    out[n] = '\0';
}

} // namespace tavencam
