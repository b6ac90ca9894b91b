/// The progress line of a long bake: one line on standard error, rewritten in place, with
/// the frames done of the total, the items, the time spent and the time left. It is shown
/// only when asked for and standard error is a terminal; it redraws at most ten times a
/// second and looks at the clock once every 64 frames, so it costs nothing measurable.
#ifndef TAVENCAM_CLI_PROGRESS_H
#define TAVENCAM_CLI_PROGRESS_H

#include <chrono>
#include <cstdio>

namespace tavencam::cli {

/// Whether standard error is a terminal.
bool stderr_is_terminal();

class ProgressLine {
public:
    /// `enabled` false makes every call do nothing. `total` frames, `items` baked.
    ProgressLine(bool enabled, long long total, int items, std::FILE *out = stderr);
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    /// One more frame done.
    void frame_done() {
        ++done_;
        if (enabled_ && (done_ & 63) == 0) maybe_draw();
    }
    /// Clears the line (the report follows on standard output).
    void finish();

private:
    void maybe_draw();
    void draw(double elapsed_s);

    bool enabled_;
    long long total_;    ///< frames
    long long done_ = 0; ///< frames
    int items_;          ///< items baked
    std::FILE *out_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};

} // namespace tavencam::cli

#endif
