// Fuzz target: the glTF reader (tinygltf, then the node, animation, accessor and track
// checks) on arbitrary JSON or .glb bytes. A refusal must name the file; an accepted file
// must give one finite world pose per key time (none for a still camera), times increasing,
// and a finite pose between and beyond its keys.
#include "exchange/gltf_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tavencam::exchange;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    GltfImport got;
    std::string error;
    // Buffers by relative URI are looked for in a folder that does not exist.
    if (!parse_gltf(bytes, "fuzz.gltf", "/nonexistent-tavencam-fuzz", "", got, error)) {
        if (error.rfind("fuzz.gltf: ", 0) != 0 || !got.world.empty()) std::abort();
        return 0;
    }
    // A still camera has no key times; any other gives one pose per key time.
    if (got.world.size() != got.times.size()) std::abort();
    for (std::size_t k = 0; k < got.times.size(); ++k) {
        if (k > 0 && !(got.times[k] > got.times[k - 1])) std::abort();
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(got.world[k].position[i]) || !std::isfinite(got.world[k].hpb[i]))
                std::abort();
        }
    }
    if (got.regular != (got.spacing_s > 0.0)) std::abort();
    if (!got.times.empty()) {
        Pose between{};
        const double t = (got.times.front() + got.times.back()) / 2 + 0.001;
        if (gltf_world_at(got, t, between, error)) {
            for (int i = 0; i < 3; ++i) {
                if (!std::isfinite(between.position[i]) || !std::isfinite(between.hpb[i]))
                    std::abort();
            }
        }
    }
    return 0;
}
