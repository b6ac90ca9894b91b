// Fuzz target: a scene read from arbitrary text is built in the stand-in host with the
// real module (the shared library, loaded as the host loads it) and evaluated for a few
// frames. Then the host makes every input sane again — each item's keys and each
// channel's envelope keys cleared, each modifier given the default settings through
// `load`, which also puts them into the channels the module made — and evaluates a few
// frames more: whatever the fuzzed frames did, the module's state must have stayed
// finite, so every final motion the host reads back from then on is finite.
//
// The property holds for scenes whose finite numbers are of ordinary size: a state
// driven to 1e300 by huge settings is finite, yet may overflow what follows. Scenes
// with a finite number beyond kOrdinary are still built and evaluated (for the
// sanitizers) without the check.
#include "host/block_io.h"
#include "host/host.h"
#include "exchange/scene_file.h"
#include "plugin/instance.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace tavencam::host;
using namespace tavencam::exchange;

/// Largest magnitude of a finite number in a scene that is checked.
constexpr double kOrdinary = 1e4;
/// Frames evaluated with the fuzzed inputs, then with sane ones.
constexpr int kFuzzedFrames = 6;
constexpr int kSaneFrames = 6;

/// The blocks a new modifier saves: every setting and channel at its default.
BlockStream default_blocks;

bool ordinary(double v) {
    return !std::isfinite(v) || std::fabs(v) <= kOrdinary;
}

// Every number in a text (the channels' data): any token strtod reads.
bool ordinary_text(const std::string &text) {
    const char *p = text.c_str();
    while (*p != '\0') {
        char *end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        if (!ordinary(v)) return false;
        p = end;
    }
    return true;
}

bool ordinary_stream(const BlockStream &stream) {
    for (const BlockItem &item : stream) {
        for (float f : item.floats)
            if (!ordinary(static_cast<double>(f))) return false;
        if (!ordinary_text(item.text)) return false;
        for (const Block &b : item.nested)
            if (!ordinary_stream(b.items)) return false;
    }
    return true;
}

bool ordinary_scene(const SceneData &scene) {
    for (const SceneItemData &item : scene.items) {
        for (int t = 0; t < 3; ++t)
            for (const std::vector<Key> *track : {&item.position[t], &item.rotation[t]})
                for (const Key &k : *track)
                    if (!ordinary(k.value)) return false;
        for (const SceneModifierData &m : item.modifiers)
            if (!ordinary_stream(m.blocks)) return false;
    }
    return true;
}

bool finite(const Vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void load_module(Host &host) {
    std::string error;
    if (!host.load_module(TAVENCAM_FUZZ_MODULE, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    host.messages().set_interactive(false);
    host.messages().set_quiet(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Keep the module loaded for the whole run: each host then loads and starts it as a
    // real host does, without mapping the library anew for every input.
    if (dlopen(TAVENCAM_FUZZ_MODULE, RTLD_NOW) == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::abort();
    }
    Host host;
    load_module(host);
    Item &item = host.scene().add_item(LWI_CAMERA, "Camera");
    std::string error;
    if (host.attach_motion(item, error, tavencam::kServerName) == nullptr) std::abort();
    default_blocks = capture_scene(host).items.front().modifiers.front().blocks;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    SceneData scene;
    std::string error;
    if (!parse_scene_text(text, "fuzz.json", scene, error)) return 0;
    const bool check = ordinary_scene(scene);

    Host host;
    load_module(host);
    if (!build_scene(host, scene, "fuzz.json", error)) return 0;
    // Frames as the scene gives them, kept where the frame numbers cannot overflow.
    const long long first =
        std::min<long long>(scene.frame_start, INT_MAX - kFuzzedFrames - kSaneFrames);
    int frame = static_cast<int>(first);
    for (int i = 0; i < kFuzzedFrames; ++i) host.evaluate_frame(frame++);

    for (const auto &item : host.scene().items()) {
        for (int t = 0; t < 3; ++t) {
            item->position[t].clear();
            item->rotation[t].clear();
        }
    }
    for (const auto &channel : host.channels().all_channels()) channel->envelope.keys.assign({});
    for (const auto &item : host.scene().items()) {
        for (MotionModifier *m : item->modifiers) {
            BlockReader reader(default_blocks, host.diagnostics(), "defaults");
            host.load(*m, *reader.state());
            reader.finish();
        }
    }
    for (int i = 0; i < kSaneFrames; ++i) {
        host.evaluate_frame(frame);
        for (const auto &item : host.scene().items()) {
            if (item->modifiers.empty() || !check) continue;
            const FinalMotion &f = item->final_motion;
            if (!finite(f.position) || !finite(f.rotation)) {
                std::fprintf(stderr,
                             "\"%s\" at frame %d, %d frames after the inputs became sane: "
                             "position %g %g %g, rotation %g %g %g\n",
                             item->name.c_str(), frame, i, f.position.x, f.position.y, f.position.z,
                             f.rotation.x, f.rotation.y, f.rotation.z);
                std::abort();
            }
        }
        ++frame;
    }
    return 0;
}
