// Test tool: fills the preview page template with a shot from files, through the same
// code as `tavencam preview`, so the browser test can open pages of hand-made shots.
// Usage: preview_fill_page TEMPLATE SHOT.gltf META.json OUT.html
// META.json: {"fps", "first_frame", "last_frame", "items", "camera", "plot"}; with
// "plot": true the page gets an offset plot of the items with no samples (its axes and
// frame numbers), as the bake draws it.
#include "files/files.h"
#include "pictures/offset_plot.h"
#include "cli/preview_plot.h"
#include "exchange/preview_page.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

bool read_text(const char *path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

int fail(const std::string &message) {
    std::cerr << "preview_fill_page: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) return fail("usage: preview_fill_page TEMPLATE SHOT.gltf META.json OUT.html");
    std::string page_template, meta_text, error;
    if (!read_text(argv[1], page_template)) return fail(std::string(argv[1]) + ": cannot be read");
    if (!read_text(argv[3], meta_text)) return fail(std::string(argv[3]) + ": cannot be read");
    tavencam::exchange::PreviewShot shot;
    if (!tavencam::exchange::read_preview_shot(argv[2], shot, error)) return fail(error);
    const nlohmann::json meta = nlohmann::json::parse(meta_text, nullptr, false);
    if (!meta.is_object()) return fail(std::string(argv[3]) + ": is not a JSON object");
    try {
        shot.fps = meta.at("fps").get<double>();
        shot.first_frame = meta.at("first_frame").get<int>();
        shot.last_frame = meta.at("last_frame").get<int>();
        shot.items = meta.value("items", std::vector<std::string>{});
        shot.camera = meta.value("camera", std::string{});
        if (meta.value("plot", false)) {
            const tavencam::pictures::OffsetPlot plot(shot.items, shot.first_frame, shot.last_frame,
                                                      shot.fps);
            std::FILE *png = std::tmpfile();
            if (png == nullptr || !plot.write_png(png, error)) return fail("plot: " + error);
            std::string bytes(static_cast<std::size_t>(std::ftell(png)), '\0');
            std::rewind(png);
            const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), png);
            std::fclose(png);
            if (got != bytes.size()) return fail("plot: cannot read the picture back");
            shot.plot = tavencam::cli::preview_plot(plot, shot.first_frame, shot.last_frame,
                                                    std::move(bytes));
        }
    } catch (const nlohmann::json::exception &e) {
        return fail(std::string(argv[3]) + ": " + e.what());
    }
    std::string page;
    if (!tavencam::exchange::fill_preview_page(page_template, shot, page, error))
        return fail(error);
    if (!tavencam::files::write_file_atomically(argv[4], page, error)) return fail(error);
    return 0;
}
