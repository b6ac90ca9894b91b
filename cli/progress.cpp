// The progress line of a long bake.
#include "cli/progress.h"

#ifdef _WIN32
#include <io.h>
#define TAVENCAM_ISATTY _isatty
#define TAVENCAM_FILENO _fileno
#else
#include <unistd.h>
#define TAVENCAM_ISATTY isatty
#define TAVENCAM_FILENO fileno
#endif

namespace tavencam::cli {

namespace {

// "1:05" or "1:02:05" for a count of seconds.
void clock_text(char *out, std::size_t size, double seconds) {
    // Rounds to the nearest second, so 64.6 shows as 1:05; zero or less shows as 0:00.
    const long s = seconds > 0.0 ? static_cast<long>(seconds + 0.5) : 0;
    if (s >= 3600)
        std::snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

} // namespace

bool stderr_is_terminal() {
    return TAVENCAM_ISATTY(TAVENCAM_FILENO(stderr)) != 0;
}

// A total of zero or less also turns the line off. Starting last_draw_ at start_ holds the first
// draw back 100 ms, so a quick bake may show nothing.
ProgressLine::ProgressLine(bool enabled, long long total, int items, std::FILE *out)
    : enabled_(enabled && total > 0), total_(total), items_(items), out_(out),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

void ProgressLine::maybe_draw() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw(std::chrono::duration<double>(now - start_).count());
}

void ProgressLine::draw(double elapsed_s) {
    char spent[32], left[32];
    clock_text(spent, sizeof spent, elapsed_s);
    // The average rate since the start: 640 of 1000 frames in 10 s is 64 a second, leaving 360 /
    // 64 = 5.6 s, shown as 0:06.
    const double rate = elapsed_s > 0.0 ? static_cast<double>(done_) / elapsed_s : 0.0;
    clock_text(left, sizeof left, rate > 0.0 ? static_cast<double>(total_ - done_) / rate : 0.0);
    // The escape at the end erases what a longer earlier text would leave behind the new one.
    std::fprintf(out_, "\rbaking: frame %lld of %lld, %d item%s, %s spent, %s left\033[K", done_,
                 total_, items_, items_ == 1 ? "" : "s", spent, left);
    std::fflush(out_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!drawn_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    // Lets the destructor call finish again without writing anything.
    drawn_ = false;
}

} // namespace tavencam::cli
