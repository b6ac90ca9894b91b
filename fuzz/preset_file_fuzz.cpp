// Fuzz target: the user preset file reader on arbitrary bytes. The instance's curves must
// stay within their 32 slots whatever the file says.
#include "plugin/instance.h"
#include "presets/preset_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static tavencam::MotionInstance inst;
    tavencam::set_instance_defaults(inst);
    // fmemopen wants a writable buffer of at least one byte.
    char *copy = static_cast<char *>(std::malloc(size + 1));
    for (std::size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    copy[size] = '\0';
    std::FILE *f = fmemopen(copy, size > 0 ? size : 1, "r");
    if (f != nullptr) {
        tavencam::apply_preset_stream(inst, f);
        std::fclose(f);
    }
    std::free(copy);
    if (inst.phys_pos_curve.count < 0 || inst.phys_pos_curve.count > tavencam::kMaxCurvePoints ||
        inst.phys_rot_curve.count < 0 || inst.phys_rot_curve.count > tavencam::kMaxCurvePoints)
        std::abort();
    return 0;
}
