// One evaluation of the motion modifier through the stand-in host, in playback order:
// each iteration advances one frame, so every evaluation is a real step of the state.
#include "host/host.h"
#include "plugin/instance.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void evaluate_items(benchmark::State &state) {
    const int items = static_cast<int>(state.range(0));
    tavencam::host::Host host;
    std::string error;
    if (!host.load_module(TAVENCAM_MODULE_FILE, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < items; ++i) {
        tavencam::host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera" + std::to_string(i));
        cam.key_position(0.0, 0.0, 1.6, 0.0);
        cam.key_position(60.0, 60.0, 1.6, 10.0 * i);
        cam.key_rotation(0.0, 0.0, 0.0, 0.0);
        cam.key_rotation(60.0, 3.0, 0.1, 0.0);
        if (host.attach_motion(cam, error, tavencam::kServerName) == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // A long run of frames, restarted well before the catch-up's limit.
    int frame = 0;
    for (auto _ : state) {
        host.evaluate_frame(frame);
        frame = frame < 1700 ? frame + 1 : 0;
        if (frame == 0) {
            state.PauseTiming();
            host.evaluate_frame(0); // the rewind's reset, outside the measurement
            frame = 1;
            state.ResumeTiming();
        }
    }
    state.counters["items"] = items;
    state.SetItemsProcessed(state.iterations() * items);
}

} // namespace

BENCHMARK(evaluate_items)->Arg(1)->Arg(16)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
