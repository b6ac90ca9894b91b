// Opens an input, or the demo scene, and one modified item's settings panel for the
// inspecting subcommands (see cli/opened_input.h).
#include "cli/opened_input.h"
#include "cli/bake.h"
#include "cli/module_names.h"
#include "exchange/demo_scene.h"

namespace tavencam::cli {

// Runs in a fixed order: fill the scene, pick the item, find its motion modifier, evaluate at time
// 0, then open the panel. `out` must come in fresh, since the modifier is only assigned on a match
// and a stale pointer would pass the null test. After a failure `out` may be partly filled.
bool open_inspected(host::Host &host, host::PanelToolkit &toolkit, const std::string &input,
                    const std::string &item, Inspected &out, std::string &error) {
    if (input.empty()) {
        host::Item &camera = exchange::build_demo_scene(host);
        if (host.attach_motion(camera, error, kMotionServerName) == nullptr) {
            error = "cannot put the motion modifier on the camera: " + error;
            return false;
        }
    } else if (!load_bake_input(host, input, std::nullopt, item, error)) {
        return false;
    }
    std::vector<host::Item *> items;
    if (!choose_bake_items(host, item, items, error)) return false;
    out.item = items.front();
    // There is no early exit, so with several matching modifiers the last one is taken.
    for (host::MotionModifier *m : out.item->modifiers)
        if (m->server == kMotionServerName) out.modifier = m;
    if (out.modifier == nullptr) {
        error = "\"" + out.item->name + "\" carries no " + kMotionServerName + " modifier";
        return false;
    }
    host.evaluate(0.0);
    const int result = host.open_settings(*out.modifier, out.ui);
    // The panel is looked up before the result is tested, so a failed activation and a missing
    // panel share one message.
    out.panel = toolkit.panel_from(out.ui.panel);
    if (result != AFUNC_OK || out.panel == nullptr) {
        error = "the settings panel of \"" + out.item->name +
                "\" does not open (activation result " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

} // namespace tavencam::cli
