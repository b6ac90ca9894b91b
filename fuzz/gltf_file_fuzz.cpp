// Fuzz target: the glTF reader (tinygltf, then the node, animation, accessor and track
// checks) on arbitrary JSON or .glb bytes. A refusal must name the file; an accepted file
// must give one finite world pose per key time, times increasing.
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
    if (got.times.empty() || got.world.size() != got.times.size()) std::abort();
    for (std::size_t k = 0; k < got.times.size(); ++k) {
        if (k > 0 && !(got.times[k] > got.times[k - 1])) std::abort();
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(got.world[k].position[i]) || !std::isfinite(got.world[k].hpb[i]))
                std::abort();
        }
    }
    if (got.regular != (got.spacing_s > 0.0)) std::abort();
    return 0;
}
