// `tavencam preview`: a bake, and beside its files one page that plays the shot through
// the camera, the keyed move beside the hand-held one (see exchange/preview_page.h).
//
// The page is the template that preview/ builds (three.js and the page's script, bundled
// by esbuild); this command only fills the bake's shot.gltf, its buffer and the offset
// plot into it. The page is staged with the bake's files and moves into place with them,
// so a failure anywhere leaves the folder as it was.
#include "cli/bake.h"
#include "cli/commands.h"
#include "files/files.h"
#include "pictures/offset_plot.h"
#include "cli/preview_plot.h"
#include "exchange/preview_page.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tavencam::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char *kCommand = "preview";

struct PreviewArguments {
    BakeCommandLine bake;
    std::string page_template;
};

// The page template: --template, else $TAVENCAM_PREVIEW_TEMPLATE, else the one installed
// with the command.
std::string template_path(const std::string &given) {
    if (!given.empty()) return given;
    const char *env = std::getenv("TAVENCAM_PREVIEW_TEMPLATE");
    if (env != nullptr && *env != '\0') return env;
    return installed_template_path();
}

bool read_template(const std::string &path, std::string &text, std::string &error) {
    if (files::read_whole_file(fs::path(path), text, error)) return true;
    error = path + ": the preview page template cannot be read (the build makes it from preview/ "
                   "with Node.js; --template FILE names another)";
    return false;
}

// The camera the page looks through: the first baked item that is a camera, else the
// scene's first camera.
const host::Item *view_camera(host::Host &host, const std::vector<host::Item *> &items) {
    for (const host::Item *item : items)
        if (item->type == LWI_CAMERA) return item;
    for (const auto &item : host.scene().items())
        if (item->type == LWI_CAMERA) return item.get();
    return nullptr;
}

// Fills the page from the bake's staged shot and plot and stages it as preview.html.
struct PageFiller {
    std::string page_template;
    exchange::PreviewShot shot; // everything but the glTF, its buffers and the plot's picture

    bool operator()(files::StagedFiles &files, const std::string &out_dir,
                    std::vector<std::string> &lines, std::string &error) {
        const auto path_of = [&](const std::string &file) {
            return (fs::path(out_dir) / file).string();
        };
        exchange::PreviewShot filled = shot;
        std::string bin;
        if (!files.read_back(path_of("shot.gltf"), filled.gltf, error) ||
            !files.read_back(path_of("shot.bin"), bin, error))
            return false;
        filled.buffers.emplace("shot.bin", std::move(bin));
        if (pictures::offset_plot_available()) {
            std::string png;
            if (!files.read_back(path_of("plot.png"), png, error)) return false;
            const pictures::OffsetPlot plot(shot.items, shot.first_frame, shot.last_frame,
                                            shot.fps);
            filled.plot = preview_plot(plot, shot.first_frame, shot.last_frame, std::move(png));
        }
        std::string page;
        const std::string page_path = path_of("preview.html");
        if (!exchange::fill_preview_page(page_template, filled, page, error)) {
            error = page_path + ": " + error;
            return false;
        }
        if (!files.stage(page_path, page, error)) return false;
        lines.push_back("Wrote " + page_path + ": \"" + shot.camera +
                        "\" keyed beside hand-held, to open in a browser");
        return true;
    }
};

int run_preview(const CLI::App &command, const PreviewArguments &a) {
    std::string page_template, error;
    if (!read_template(template_path(a.page_template), page_template, error))
        return command_failed(kCommand, error);
    BakeCommandLine bake = a.bake;
    bake.formats = "csv,chan,gltf,scene,plot";
    return run_bake_command(
        kCommand, command, bake,
        [&page_template](host::Host &host, const std::vector<host::Item *> &items,
                         const BakeOutputs &outputs, ExtraBakeFiles &extra, std::string &e) {
            const host::Item *camera = view_camera(host, items);
            if (camera == nullptr) {
                e = "the scene has no camera to look through";
                return false;
            }
            const LWSceneInfo &info = host.scene_info();
            auto filler = std::make_shared<PageFiller>();
            filler->page_template = page_template;
            filler->shot.fps = info.framesPerSecond;
            filler->shot.first_frame = outputs.frames ? outputs.frames->first : info.frameStart;
            filler->shot.last_frame = outputs.frames ? outputs.frames->last : info.frameEnd;
            filler->shot.camera = camera->name;
            for (const host::Item *item : items) filler->shot.items.push_back(item->name);
            extra = [filler](files::StagedFiles &files, const std::string &out_dir,
                             std::vector<std::string> &lines, std::string &error2) {
                return (*filler)(files, out_dir, lines, error2);
            };
            return true;
        });
}

} // namespace

RunCommand define_preview(CLI::App &app) {
    auto a = std::make_shared<PreviewArguments>();
    a->bake.out_dir = "out/preview";
    CLI::App *command = app.add_subcommand(
        kCommand, "bake as `tavencam bake` does and write preview.html beside the files: one "
                  "page that plays the shot through the camera, keyed beside hand-held");
    add_bake_options(*command, a->bake, false);
    command
        ->add_option("--template", a->page_template,
                     "the page template to fill (default: $TAVENCAM_PREVIEW_TEMPLATE, else the "
                     "one installed with the command)")
        ->type_name("FILE");
    return [a, command] { return run_preview(*command, *a); };
}

} // namespace tavencam::cli
