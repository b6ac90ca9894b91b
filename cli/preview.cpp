// `tavencam preview`: a bake, and beside its files one page that plays the shot through
// the camera, the keyed move beside the hand-held one (see exchange/preview_page.h).
//
// The page is the template that preview/ builds (three.js and the page's script, bundled
// by esbuild); the bake's last output fills the bake's shot.gltf, its buffer and the
// offset plot into it (cli/output_preview_page.cpp). The page is staged with the bake's
// files and moves into place with them, so a failure anywhere leaves the folder as it was.
#include "cli/bake.h"
#include "cli/bake_output.h"
#include "cli/commands.h"
#include "files/files.h"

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

int run_preview(const CLI::App &command, const PreviewArguments &a) {
    std::string page_template, error;
    if (!read_template(template_path(a.page_template), page_template, error))
        return command_failed(kCommand, error);
    BakeCommandLine bake = a.bake;
    bake.formats = "csv,chan,gltf,scene,plot";
    BakeOutputList page;
    page.push_back(preview_page_output(std::move(page_template), bake.input));
    return run_bake_command(kCommand, command, bake, std::move(page));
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
