/// The host's scene file: a JSON text of the host's own, readable and writable by hand.
///
/// It holds the frame rate and frame range, and every item in creation order with its
/// type ("object", "light", "camera"), name, parent (the index of an earlier or later
/// item in "items", absent for none), its keys (per track a list of [time, value]
/// pairs: seconds, scene units, radians), a camera's lens ({"vertical_fov": degrees, a
/// number or a list of [time, degrees] keys, "aspect_ratio", "near", "far"}; a camera
/// without one, or an entry left out, takes the default: 40 degrees, 16:9, 0.01 and 1000)
/// and its motion modifiers, each with its server
/// name and the blocks its `save` wrote. A block is {"tag": "TC3M", "data": [...]} where
/// each entry of "data" is a list of numbers (one `writeFP` call), a string (one
/// `writeStr` call; the channels' envelopes inside "TC3E" are such strings) or a nested
/// block. Numbers are written so that they read back bit for bit: doubles in their
/// shortest exact form, 32-bit floats in the shortest form that gives the same float;
/// values that are not finite are the strings "nan", "inf" and "-inf".
///
/// Reading parses and checks the whole file into a `SceneData` first; a file that cannot
/// be read (a read error is reported as one), is larger than kMaxSceneFileBytes or is
/// malformed is refused with a message naming the file, the place (line and column, or
/// the path of the faulty entry) and the problem, and nothing changes. Beyond the form,
/// the checks keep a scene renderable: the frame rate is finite and from kMinFrameRate to
/// kMaxFrameRate (host/value_rules.h), the range holds at most kMaxSceneFrames frames, key
/// times and values are finite, a lens entry is finite and positive (a field of view below
/// 180 degrees).
/// Only then is the scene built: items, parents, keys, then each modifier is attached
/// and handed its blocks through `load`. Writing goes through a temporary file renamed
/// over the target, so a file is complete or untouched.
#ifndef TAVENCAM_EXCHANGE_SCENE_FILE_H
#define TAVENCAM_EXCHANGE_SCENE_FILE_H

#include "host/block_io.h"
#include "host/keys.h"
#include "host/scene.h"
#include "host/value_rules.h"
#include "sdk/lwrender.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavencam::host {
class Host;
}

namespace tavencam::exchange {

/// Identifies the file format; the version this host writes and reads.
inline constexpr const char *kSceneFormatName = "tavencam-scene";
inline constexpr int kSceneFormatVersion = 1;
/// Frame rates a scene may have (frames per second), and the most frames its range may
/// hold (about 9 hours at 30 frames per second).
inline constexpr double kMinFrameRate = host::kLowestFrameRate;
inline constexpr double kMaxFrameRate = host::kHighestFrameRate;
inline constexpr long long kMaxSceneFrames = 1000000;
/// Largest scene file read (bytes).
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{256} * 1024 * 1024;
/// Deepest block nesting a file may hold.
inline constexpr int kMaxBlockDepth = 16;

struct SceneModifierData {
    std::string server;
    host::BlockStream blocks;
};

/// A camera's lens: the vertical field of view in degrees, constant (one key) or keyed,
/// the aspect ratio (width over height) and the near and far planes (scene units).
struct SceneLensData {
    std::vector<host::Key> vertical_fov_deg; ///< no keys: the default
    double aspect_ratio = host::Lens::kDefaultAspectRatio;
    double near_plane = host::Lens::kDefaultNear;
    double far_plane = host::Lens::kDefaultFar;
};

struct SceneItemData {
    LWItemType type = LWI_OBJECT;
    std::string name;
    int parent = -1;                    ///< index in SceneData::items, -1 for none
    std::vector<host::Key> position[3]; ///< X, Y, Z
    std::vector<host::Key> rotation[3]; ///< H, P, B in radians
    std::vector<SceneModifierData> modifiers;
    SceneLensData lens; ///< a camera's; other items have none
};

struct SceneData {
    double frame_rate = 30.0;
    int frame_start = 0;
    int frame_end = 0;
    std::vector<SceneItemData> items;
};

/// The file text of a scene (ends with a line break).
std::string scene_text(const SceneData &scene);
/// Parses and checks a file text; `file_name` names it in the message. On failure
/// returns false with the message in `error` and leaves `out` unchanged.
bool parse_scene_text(const std::string &text, const std::string &file_name, SceneData &out,
                      std::string &error);

/// The host's scene as data: settings, items, keys, and the blocks each live modifier
/// writes when its `save` is called now (which it is, once per modifier).
SceneData capture_scene(host::Host &host);
/// Builds `scene` into the host, whose scene must be empty, through the loaded module.
/// Refuses (false, nothing built) an occupied scene, modifiers without a module, or a
/// server the module does not activate; and refuses a modifier that does not take its
/// blocks (a value its setting cannot hold, which the module names), the scene then
/// holding what was built before it. `file_name` names the source in messages.
bool build_scene(host::Host &host, const SceneData &scene, const std::string &file_name,
                 std::string &error);

/// Writes the host's scene to `path` (complete or not at all).
bool save_scene_file(host::Host &host, const std::string &path, std::string &error);
/// Reads and checks the file `path` into `out`. A file that cannot be opened or read
/// (a read error is not a syntax error) is refused with the reason; `out` is unchanged
/// on failure.
bool read_scene_file(const std::string &path, SceneData &out, std::string &error);
/// Reads `path` and builds it into the host's (empty) scene.
bool load_scene_file(host::Host &host, const std::string &path, std::string &error);

} // namespace tavencam::exchange

#endif
