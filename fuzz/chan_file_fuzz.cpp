// Fuzz target: the .chan reader on arbitrary text. What it accepts must write back through
// the .chan writer to a text that reads again as the same frames, positions, fields of
// view and rotations.
#include "exchange/chan_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tavencam::exchange;
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<ChanSample> samples;
    std::string error;
    if (!parse_chan(text, "fuzz.chan", samples, error)) {
        if (error.rfind("fuzz.chan:", 0) != 0 || !samples.empty()) std::abort();
        return 0;
    }
    char *buffer = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&buffer, &length);
    if (!out) return 0;
    {
        ChanWriter writer(out);
        for (const ChanSample &s : samples) {
            if (!writer.write(s.frame, s.pose, s.vertical_fov_deg)) std::abort();
        }
    }
    std::fclose(out);
    const std::string written(buffer, length);
    std::free(buffer);

    std::vector<ChanSample> again;
    if (!parse_chan(written, "again.chan", again, error) || again.size() != samples.size()) {
        std::abort();
    }
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const ChanSample &a = samples[k], &b = again[k];
        if (a.frame != b.frame ||
            std::isnan(a.vertical_fov_deg) != std::isnan(b.vertical_fov_deg) ||
            (!std::isnan(a.vertical_fov_deg) && a.vertical_fov_deg != b.vertical_fov_deg)) {
            std::abort();
        }
        for (int i = 0; i < 3; ++i) {
            if (a.pose.position[i] != b.pose.position[i]) std::abort();
        }
        // Rotations may come back as other angles of the same rotation; compare the
        // rotations where the angles are small enough for their sines to mean something.
        bool moderate = true;
        for (int i = 0; i < 3; ++i) moderate = moderate && std::abs(a.pose.hpb[i]) < 1e4;
        if (!moderate) continue;
        const Rotation ra = rotation_from_hpb(a.pose.hpb), rb = rotation_from_hpb(b.pose.hpb);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (std::abs(ra.m[i][j] - rb.m[i][j]) > 1e-9) std::abort();
            }
        }
    }
    return 0;
}
