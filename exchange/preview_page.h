/// The preview page: fills a baked shot into the page template that preview/ builds.
///
/// The template (preview/dist/preview.html, built by esbuild from preview/src) holds the
/// page, its style and its script. It carries two placeholders, each inside a
/// `<script type="application/json">` element: @@TAVENCAM_SHOT@@ for the shot (the bake's
/// shot.gltf with each of its buffers turned into a base64 data URI, so the page needs no
/// other file) and @@TAVENCAM_META@@ for the metadata the page cannot read from the glTF
/// (frame rate, frame range, item names, the camera to look through, the offset plot
/// with the pixel columns of its first and last frame, the baked input's name and the
/// settings block the page's engine tunes, which cli/preview_settings.h describes). `tavencam
/// preview` bakes, reads the shot back with read_preview_shot() and writes fill_preview_page()'s
/// result. No script is generated here: the page reads both blocks as JSON.
#ifndef TAVENCAM_EXCHANGE_PREVIEW_PAGE_H
#define TAVENCAM_EXCHANGE_PREVIEW_PAGE_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavencam::exchange {

/// The bake's offset plot, shown under the views with a cursor at the shown frame.
struct PreviewPlot {
    std::string png;      ///< the PNG file's bytes
    int width = 0;        ///< image width, pixels
    int height = 0;       ///< image height, pixels
    double first_x = 0.0; ///< pixel column of the first frame, pixels from the left edge
    double last_x = 0.0;  ///< pixel column of the last frame, pixels from the left edge
};

/// A baked shot as the page shows it.
struct PreviewShot {
    std::string gltf;                           ///< the shot.gltf text (glTF 2.0 JSON)
    std::map<std::string, std::string> buffers; ///< bytes of each buffer, by its uri in gltf
    double fps = 0.0;                           ///< scene frame rate, frames per second
    int first_frame = 0;                        ///< first baked frame, frames
    int last_frame = 0;                         ///< last baked frame, frames
    std::vector<std::string> items;             ///< names of the modified items
    std::string camera;                         ///< node name of the camera to look through
    std::optional<PreviewPlot> plot;            ///< the offset plot; empty when not drawn
    std::string input; ///< the baked input, named from the page's folder, for its command line
    std::string settings_block; ///< JSON text of the settings block the page tunes; empty for none
};

/// Reads a shot.gltf and the buffer files it names (relative to its folder) into `shot`
/// (gltf and buffers only). False with a message naming the file and the problem.
bool read_preview_shot(const std::string &gltf_path, PreviewShot &shot, std::string &error);

/// The template with the shot and its metadata filled in. False with a message when the
/// template lacks a placeholder or has one twice, when the glTF is not a JSON object, when
/// a buffer it names is missing or has another length than the glTF says, or when the
/// frame rate or frame range is not valid; `page` is left unchanged then.
bool fill_preview_page(const std::string &page_template, const PreviewShot &shot, std::string &page,
                       std::string &error);

/// Standard base64 (RFC 4648, with padding) of the bytes.
std::string base64_encode(const std::string &bytes);

} // namespace tavencam::exchange

#endif
