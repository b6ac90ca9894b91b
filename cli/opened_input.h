/// What the inspecting subcommands (controls, info, panel, trail) open: an input built
/// into the host as `bake` builds it, or the demo scene, and one modified item of it with
/// its settings panel.
#ifndef TAVENCAM_CLI_OPENED_INPUT_H
#define TAVENCAM_CLI_OPENED_INPUT_H

#include "host/host.h"
#include "host/xpanel.h"

#include <string>

namespace tavencam::cli {

struct Inspected {
    host::Item *item = nullptr;               ///< the modified item
    host::MotionModifier *modifier = nullptr; ///< its motion modifier
    LWInterface ui{};                         ///< the activation's record (its panel)
    host::XPanel *panel = nullptr;            ///< its settings panel
};

/// Builds `input` (a scene file, .chan or glTF, as `bake` reads it; "" for the demo
/// scene with the modifier on its camera) into the host's empty scene and opens the
/// settings panel of the modified item `item` ("" for the first). False with a message
/// for an input that does not load, an unknown item or a panel that does not open.
bool open_inspected(host::Host &host, host::PanelToolkit &toolkit, const std::string &input,
                    const std::string &item, Inspected &out, std::string &error);

} // namespace tavencam::cli

#endif
