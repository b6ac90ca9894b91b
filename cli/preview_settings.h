/// The preview page's settings block: for every baked item, what the page's engine needs
/// to evaluate it over the shot as the module does for played frames, read from the host
/// after the bake.
///
/// Per item: "name" and "node" (its glTF node, the item's index in the scene); "controls",
/// the value each control of its settings panel shows, by identifier ("0x8100"); "channels",
/// each of the module's channels by name, its value or, when keyed, {"keys": its value at
/// every frame of the run}; "blocks", the scene blocks the instance saves (tag and
/// single-precision values; the page reads the response curves from them); "keyed", its
/// keyed position, rotation (H, P, B) and world position at every frame of the run; "aim",
/// with a look-at target, the target's world position, whether the item has a parent and
/// the parent's right, up and forward axes at every frame of the run, else null. Frame
/// values are little-endian doubles in base64. The run is the frames from "first_frame",
/// "count" of them, of which the shot's are those from index "played_from": a shot that
/// starts after the scene's origin is preceded by the frames from the origin that the
/// module replays before its first frame. "scene_first_frame" is the scene's first frame,
/// which the module reads from the host.
#ifndef TAVENCAM_CLI_PREVIEW_SETTINGS_H
#define TAVENCAM_CLI_PREVIEW_SETTINGS_H

#include "host/host.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavencam::cli {

/// The settings block of the items for the shot's frames `first_frame` to `last_frame`.
/// False with a message when an item carries no motion modifier or its panel does not open.
bool preview_settings_block(host::Host &host, const std::vector<host::Item *> &items,
                            int first_frame, int last_frame, nlohmann::json &block,
                            std::string &error);

} // namespace tavencam::cli

#endif
