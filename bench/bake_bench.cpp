// A whole bake through the host: 16 modified cameras over 10 000 frames with every output
// on, written into a scratch folder, without and with the progress line (argument 1: it
// draws on standard error as on a terminal). Reports the time per bake and the process's
// peak resident memory after the bakes (which the streaming outputs keep flat: only the
// baked scene file's keys grow with the frames). bake_every_output_vs_evaluation times
// the same bake with every output against the bake with none, its evaluation alone.
#include "cli/bake.h"
#include "host/host.h"
#include "plugin/instance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace tavencam;

constexpr int kItems = 16;
constexpr int kLastFrame = 9999;

// 16 cameras walking and turning on paths of their own, with a rest and a run.
bool build_scene(host::Host &host, std::string &error) {
    host.set_frame_rate(30.0);
    host.set_frame_range(0, kLastFrame);
    for (int i = 0; i < kItems; ++i) {
        host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera" + std::to_string(i));
        const double lane = 3.0 * i;
        cam.key_position(0.0, lane, 1.6, 0.0);
        cam.key_position(20.0, lane, 1.6, 0.0);
        cam.key_position(120.0, lane + 20.0, 1.6, 150.0);
        cam.key_position(333.3, lane + 40.0, 1.6, 800.0);
        cam.key_rotation(0.0, 0.0, 0.0, 0.0);
        cam.key_rotation(120.0, 0.6, 0.05, 0.0);
        cam.key_rotation(333.3, -0.4, 0.0, 0.0);
        if (host.attach_motion(cam, error, tavencam::kServerName) == nullptr) return false;
    }
    return true;
}

long peak_resident_kib() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

void bake_16_items_10000_frames(benchmark::State &state) {
    // TAVENCAM_BAKE_KEEP=DIR makes the first of these bakes into DIR and leaves its files
    // there, to compare builds; the others go into a scratch folder. With a filter that
    // runs one of them alone, that bake is the process's first, as a `tavencam bake` run's:
    // cairo numbers its surfaces through the process and the plot's SVG holds its
    // surface's number, which later bakes count on from the surfaces made before them.
    static bool kept = false;
    const char *keep = std::getenv("TAVENCAM_BAKE_KEEP");
    const fs::path scratch =
        fs::temp_directory_path() / ("tavencam-bake-bench-" + std::to_string(getpid()));
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = keep != nullptr && *keep != '\0' && !kept ? fs::path(keep) : scratch;
        kept = kept || dir != scratch;
        fs::remove_all(dir);
        auto host = std::make_unique<host::Host>();
        if (!host->load_module(TAVENCAM_MODULE_FILE, error) || !build_scene(*host, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<host::Item *> items;
        cli::choose_bake_items(*host, "", items, error);
        cli::BakeOutputs outputs;
        outputs.out_dir = dir.string();
        outputs.progress = state.range(0) != 0;
        // TAVENCAM_BAKE_FORMATS=N bakes the formats of the bits N (cli/bake.h) alone.
        if (const char *f = std::getenv("TAVENCAM_BAKE_FORMATS"))
            outputs.formats = static_cast<unsigned>(std::atoi(f));
        cli::BakeResult result;
        state.ResumeTiming();
        if (!cli::bake_scene(*host, items, outputs, result, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    fs::remove_all(scratch);
    state.counters["frames"] = kLastFrame + 1;
    state.counters["items"] = kItems;
    state.counters["peak_rss_MiB"] = static_cast<double>(peak_resident_kib()) / 1024.0;
}

/// One bake of the scene above into `dir` with the formats `formats`, in milliseconds of
/// wall time (the module loaded and the scene built beforehand, outside the time).
double timed_bake(unsigned formats, const fs::path &dir, std::string &error) {
    fs::remove_all(dir);
    auto host = std::make_unique<host::Host>();
    if (!host->load_module(TAVENCAM_MODULE_FILE, error) || !build_scene(*host, error)) return -1.0;
    std::vector<host::Item *> items;
    cli::choose_bake_items(*host, "", items, error);
    cli::BakeOutputs outputs;
    outputs.out_dir = dir.string();
    outputs.formats = formats;
    cli::BakeResult result;
    const auto a = std::chrono::steady_clock::now();
    if (!cli::bake_scene(*host, items, outputs, result, error)) return -1.0;
    const auto b = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// The same bake with every output, against its evaluation alone (no output at all), in
/// turns within each iteration. Counters: bake_ms and evaluation_ms (medians) and
/// ratio = bake_ms / evaluation_ms.
void bake_every_output_vs_evaluation(benchmark::State &state) {
    const fs::path dir =
        fs::temp_directory_path() / ("tavencam-bake-ratio-" + std::to_string(getpid()));
    std::string error;
    std::vector<double> bake_ms, evaluation_ms;
    for (auto _ : state) {
        const double e = timed_bake(0u, dir, error);
        const double b = e < 0.0 ? -1.0 : timed_bake(cli::kAllFormats, dir, error);
        if (b < 0.0) {
            state.SkipWithError(error.c_str());
            break;
        }
        evaluation_ms.push_back(e);
        bake_ms.push_back(b);
        state.SetIterationTime(b * 1e-3);
    }
    fs::remove_all(dir);
    const double b = median_of(bake_ms), e = median_of(evaluation_ms);
    state.counters["bake_ms"] = b;
    state.counters["evaluation_ms"] = e;
    state.counters["ratio"] = e > 0.0 ? b / e : 0.0;
}

} // namespace

BENCHMARK(bake_every_output_vs_evaluation)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

BENCHMARK(bake_16_items_10000_frames)
    ->ArgName("progress")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
