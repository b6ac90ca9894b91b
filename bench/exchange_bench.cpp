// Reading a 10 000-frame move from another tool, against the bake that follows it: one
// camera under a moving parent, baked once with the hand-held motion into a .chan file and
// a glTF shot in a scratch folder; then each of those read back as a bake's input (the
// file parsed, the world motion sampled per frame and keyed into the host) and baked with
// every output on. The read's time is the benchmark's (manual time); the counters give
// the median read and bake in milliseconds and `read_of_bake`, the median of each
// iteration's read over its own bake (both timed in the same iteration of this process,
// so that a busy moment of the machine weighs on both; the median leaves out the first,
// cold iteration and any other disturbed one).
#include "cli/bake.h"
#include "host/host.h"
#include "plugin/instance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#else
#include <process.h>
#define getpid _getpid
#endif

namespace {

namespace fs = std::filesystem;
using namespace tavencam;
using Clock = std::chrono::steady_clock;

constexpr int kLastFrame = 9999;

fs::path scratch() {
    return fs::temp_directory_path() / ("tavencam-exchange-bench-" + std::to_string(getpid()));
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A rig walking and turning with a camera panning on it, over 10 000 frames at 30 fps,
// baked into Camera.chan and shot.gltf under `dir`.
bool make_inputs(const fs::path &dir, std::string &error) {
    host::Host host;
    if (!host.load_module(TAVENCAM_MODULE_FILE, error)) return false;
    host.set_frame_rate(30.0);
    host.set_frame_range(0, kLastFrame);
    host::Item &rig = host.scene().add_item(LWI_OBJECT, "Rig");
    rig.key_position(0.0, 0.0, 0.0, 0.0);
    rig.key_position(333.3, 40.0, 0.0, 800.0);
    rig.key_rotation(0.0, 0.0, 0.0, 0.0);
    rig.key_rotation(333.3, 2.0, 0.0, 0.0);
    host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera", &rig);
    cam.key_position(0.0, 0.0, 1.6, 0.0);
    cam.key_rotation(0.0, 0.0, 0.0, 0.0);
    cam.key_rotation(200.0, -1.5, 0.1, 0.05);
    if (host.attach_motion(cam, error, tavencam::kServerName) == nullptr) return false;
    std::vector<host::Item *> items;
    if (!cli::choose_bake_items(host, "", items, error)) return false;
    cli::BakeOutputs outputs;
    outputs.out_dir = dir.string();
    outputs.formats = cli::kFormatChan | cli::kFormatGltf;
    cli::BakeResult result;
    return cli::bake_scene(host, items, outputs, result, error);
}

void read_then_bake(benchmark::State &state, const char *file) {
    const fs::path dir = scratch();
    std::string error;
    fs::remove_all(dir);
    if (!make_inputs(dir / "in", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string input = (dir / "in" / file).string();
    std::vector<double> reads, bakes, ratios;
    for (auto _ : state) {
        fs::remove_all(dir / "out");
        host::Host host;
        if (!host.load_module(TAVENCAM_MODULE_FILE, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Clock::time_point t0 = Clock::now();
        if (!cli::load_bake_input(host, input, 30.0, "", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Clock::time_point t1 = Clock::now();
        std::vector<host::Item *> items;
        cli::BakeOutputs outputs;
        outputs.out_dir = (dir / "out").string();
        cli::BakeResult result;
        if (!cli::choose_bake_items(host, "", items, error) ||
            !cli::bake_scene(host, items, outputs, result, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Clock::time_point t2 = Clock::now();
        const double read = std::chrono::duration<double>(t1 - t0).count();
        const double bake = std::chrono::duration<double>(t2 - t1).count();
        reads.push_back(read);
        bakes.push_back(bake);
        ratios.push_back(read / bake);
        state.SetIterationTime(read);
    }
    fs::remove_all(dir);
    state.counters["frames"] = kLastFrame + 1;
    state.counters["read_ms"] = 1e3 * median(reads);
    state.counters["bake_ms"] = 1e3 * median(bakes);
    state.counters["read_of_bake"] = median(ratios);
}

void read_chan_10000_frames(benchmark::State &state) {
    read_then_bake(state, "Camera.chan");
}
void read_gltf_10000_frames(benchmark::State &state) {
    read_then_bake(state, "shot.gltf");
}

} // namespace

BENCHMARK(read_chan_10000_frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(read_gltf_10000_frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
