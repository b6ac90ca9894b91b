// Filling the preview page template with a baked shot.
#include "exchange/preview_page.h"
#include "files/files.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace tavencam::exchange {

using files::read_whole_file;

namespace {

using json = nlohmann::json;

// The template has to spell both markers exactly like this: find_once() searches for the text, and
// fill_preview_page() takes the number of characters to replace from its length.
constexpr const char *kShotMarker = "@@TAVENCAM_SHOT@@";
constexpr const char *kMetaMarker = "@@TAVENCAM_META@@";

// Whatever message read_whole_file() gave is replaced by one fixed form starting with the path,
// which read_preview_shot() can build into a longer sentence.
bool read_shot_file(const std::filesystem::path &path, std::string &content, std::string &error) {
    if (read_whole_file(path, content, error)) return true;
    error = path.string() + ": cannot be read";
    return false;
}

// The JSON text to place inside a <script> element. '<' can only occur inside JSON
// strings, where \u003c means the same character, so the text can never close the
// element or open a comment, whatever the names hold.
std::string script_safe(const json &value) {
    const std::string text = value.dump();
    std::string safe;
    safe.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan a long URI.
bool is_data_uri(const std::string &uri) {
    return uri.rfind("data:", 0) == 0;
}

// The glTF with every buffer that names a file carrying its bytes as a data URI instead.
bool embed_buffers(const PreviewShot &shot, json &gltf, std::string &error) {
    // With exceptions turned off, bad text comes back as a discarded value instead of a throw, so
    // that has to be tested before the value is used.
    gltf = json::parse(shot.gltf, nullptr, false);
    if (gltf.is_discarded() || !gltf.is_object()) {
        error = "the shot is not a glTF JSON object";
        return false;
    }
    // A shot without buffers has nothing to embed and passes unchanged.
    if (!gltf.contains("buffers")) return true;
    json &buffers = gltf["buffers"];
    if (!buffers.is_array()) {
        error = "the shot's /buffers is not an array";
        return false;
    }
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        json &buffer = buffers[i];
        const std::string where = "the shot's /buffers/" + std::to_string(i);
        if (!buffer.is_object() || !buffer.contains("uri")) continue; // a GLB's own chunk
        if (!buffer["uri"].is_string()) {
            error = where + "/uri is not a string";
            return false;
        }
        const std::string uri = buffer["uri"].get<std::string>();
        // Bytes that already sit in the JSON stay as they are, and their length is not compared
        // with byteLength.
        if (is_data_uri(uri)) continue;
        const auto found = shot.buffers.find(uri);
        if (found == shot.buffers.end()) {
            error = where + " names '" + uri + "', which was not read";
            return false;
        }
        // The order matters: presence, then type, then value. The parser stores a whole number
        // without a minus sign as unsigned, so 1200 can match while 1200.0 and -1 are refused. A
        // .bin file that was cut short is caught here.
        if (!buffer.contains("byteLength") || !buffer["byteLength"].is_number_unsigned() ||
            buffer["byteLength"].get<std::uint64_t>() != found->second.size()) {
            error = where + ": '" + uri + "' holds " + std::to_string(found->second.size()) +
                    " bytes, not the byteLength the shot gives";
            return false;
        }
        buffer["uri"] = "data:application/octet-stream;base64," + base64_encode(found->second);
    }
    return true;
}

bool make_meta(const PreviewShot &shot, json &meta, std::string &error) {
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(shot.fps) || shot.fps <= 0.0) {
        error = "the frame rate is not a positive number";
        return false;
    }
    // Both ends belong to the range: [5, 5] is a shot of one frame, [5, 4] is refused.
    if (shot.last_frame < shot.first_frame) {
        error = "the frame range [" + std::to_string(shot.first_frame) + ", " +
                std::to_string(shot.last_frame) + "] holds no frame";
        return false;
    }
    meta = json::object();
    meta["fps"] = shot.fps;
    meta["first_frame"] = shot.first_frame;
    meta["last_frame"] = shot.last_frame;
    meta["items"] = shot.items;
    // An empty camera, input or settings block leaves its entry out altogether, while a shot
    // without a plot gets an explicit null. The page's script has to cope with both forms.
    if (!shot.camera.empty()) meta["camera"] = shot.camera;
    if (!shot.input.empty()) meta["input"] = shot.input;
    if (!shot.settings_block.empty()) {
        // The block is parsed straight into its place and checked there. On failure `meta` stays
        // half filled, which does no harm because fill_preview_page() then drops it.
        meta["engine"] = json::parse(shot.settings_block, nullptr, false);
        if (meta["engine"].is_discarded() || !meta["engine"].is_object()) {
            error = "the settings block is not a JSON object";
            return false;
        }
    }
    if (shot.plot) {
        const PreviewPlot &p = *shot.plot;
        // The pixel columns must be finite because JSON has no NaN or infinity; the library would
        // write null for them.
        if (p.png.empty() || p.width <= 0 || p.height <= 0 || !std::isfinite(p.first_x) ||
            !std::isfinite(p.last_x)) {
            error = "the offset plot has no image or no size";
            return false;
        }
        meta["plot"] = {{"image", "data:image/png;base64," + base64_encode(p.png)},
                        {"width", p.width},
                        {"height", p.height},
                        {"first_frame_x", p.first_x},
                        {"last_frame_x", p.last_x}};
    } else {
        meta["plot"] = nullptr;
    }
    return true;
}

// Where the marker is in the template; npos with a message unless it is there once.
std::size_t find_once(const std::string &text, const char *marker, std::string &error) {
    // The second search starts one character after the first match, so a repeated marker is
    // refused rather than left standing in the page.
    const std::size_t at = text.find(marker);
    if (at == std::string::npos || text.find(marker, at + 1) != std::string::npos) {
        error = std::string("the page template does not hold the placeholder ") + marker +
                " exactly once (is it the page that preview/ builds?)";
        return std::string::npos;
    }
    return at;
}

} // namespace

// Three bytes make 24 bits, which are cut into four groups of six, each an index into the
// alphabet. Empty input gives an empty string.
std::string base64_encode(const std::string &bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The group count is rounded up, so this is the exact final length: 3 bytes give 5 / 3 * 4 = 4
    // characters, 4 bytes give 6 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the casts a byte above 127 would be sign-extended where char is signed, and its
        // high bits would spoil the other groups.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes can remain. They fill the top of the 24 bits and '=' pads the result to
    // four characters: "Ma" becomes "TWE=", "M" becomes "TQ==".
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += left == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Text and buffers are collected in locals and moved into `shot` at the end, so a failure leaves
// `shot` untouched. The other fields, such as frame rate and items, are the caller's to fill.
bool read_preview_shot(const std::string &gltf_path, PreviewShot &shot, std::string &error) {
    std::string text;
    if (!read_shot_file(gltf_path, text, error)) return false;
    const json gltf = json::parse(text, nullptr, false);
    if (gltf.is_discarded() || !gltf.is_object()) {
        error = gltf_path + ": is not a glTF JSON object";
        return false;
    }
    std::map<std::string, std::string> buffers;
    // Malformed buffer entries are passed over here; embed_buffers() parses the same text again
    // and reports those it cannot use.
    if (gltf.contains("buffers") && gltf["buffers"].is_array()) {
        const std::filesystem::path folder = std::filesystem::path(gltf_path).parent_path();
        for (const json &buffer : gltf["buffers"]) {
            if (!buffer.is_object() || !buffer.contains("uri") || !buffer["uri"].is_string())
                continue;
            const std::string uri = buffer["uri"].get<std::string>();
            // Two buffers may name the same file; it is read once and both find it under the same
            // key.
            if (is_data_uri(uri) || buffers.count(uri) != 0) continue;
            std::string bytes;
            if (!read_shot_file(folder / uri, bytes, error)) {
                // The message nests: "a/shot.gltf: its buffer a/shot.bin: cannot be read".
                error = gltf_path + ": its buffer " + error;
                return false;
            }
            buffers.emplace(uri, std::move(bytes));
        }
    }
    shot.gltf = std::move(text);
    shot.buffers = std::move(buffers);
    return true;
}

bool fill_preview_page(const std::string &page_template, const PreviewShot &shot, std::string &page,
                       std::string &error) {
    json gltf, meta;
    // Everything that can be refused is checked before `page` is assigned in the last step, which
    // is what keeps it unchanged on failure.
    if (!embed_buffers(shot, gltf, error) || !make_meta(shot, meta, error)) return false;
    const std::size_t shot_at = find_once(page_template, kShotMarker, error);
    if (shot_at == std::string::npos) return false;
    const std::size_t meta_at = find_once(page_template, kMetaMarker, error);
    if (meta_at == std::string::npos) return false;

    // Replace the later placeholder first so the earlier one's position stays valid.
    std::string filled = page_template;
    // The template may hold the markers in either order. The same flag picks position, text and
    // marker length, so the three stay paired.
    const bool shot_first = shot_at < meta_at;
    const std::size_t later = shot_first ? meta_at : shot_at;
    const std::size_t earlier = shot_first ? shot_at : meta_at;
    const std::string later_text = script_safe(shot_first ? meta : gltf);
    const std::string earlier_text = script_safe(shot_first ? gltf : meta);
    filled.replace(later, std::char_traits<char>::length(shot_first ? kMetaMarker : kShotMarker),
                   later_text);
    filled.replace(earlier, std::char_traits<char>::length(shot_first ? kShotMarker : kMetaMarker),
                   earlier_text);
    page = std::move(filled);
    return true;
}

} // namespace tavencam::exchange
