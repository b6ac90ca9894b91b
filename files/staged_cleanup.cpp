// Removing staged files on a stopping signal, and those of runs that are gone.
#include "files/staged_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace tavencam::files {

namespace {

// The tracked names, each a copy owned by its slot. The signal handler reads the slots and
// unlinks what they name, which is all it may do safely; a slot is published and
// withdrawn atomically, and a withdrawn copy is freed only once no handler can see it.
constexpr std::size_t kSlots = 8192;
std::atomic<char *> slots[kSlots];

// Commits in progress, and a stopping signal that came meanwhile (0 for none).
std::atomic<int> holds{0};
std::atomic<int> held_signal{0};

#ifndef _WIN32
void remove_tracked_and_end(int signal_number) {
    for (std::atomic<char *> &slot : slots) {
        const char *name = slot.load();
        if (name != nullptr) ::unlink(name);
    }
    ::_exit(128 + signal_number);
}

extern "C" void on_stopping_signal(int signal_number) {
    if (holds.load() > 0) {
        held_signal.store(signal_number);
        return;
    }
    remove_tracked_and_end(signal_number);
}
#endif

#ifndef _WIN32
// "NAME.tmp-PID-SERIAL-RANDOM": the process id of a staged file's name, or 0.
long staged_process(const std::string &file) {
    const std::size_t at = file.rfind(".tmp-");
    if (at == std::string::npos) return 0;
    const char *p = file.c_str() + at + 5;
    char *end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0) return 0;
    // Then the serial number and eight hexadecimal digits.
    const char *serial = end + 1;
    (void)std::strtol(serial, &end, 10);
    if (end == serial || *end != '-') return 0;
    const std::string random(end + 1);
    if (random.size() != 8 || random.find_first_not_of("0123456789abcdef") != std::string::npos)
        return 0;
    return pid;
}
#endif

} // namespace

void track_staged_file(const std::string &temporary) {
    char *copy = static_cast<char *>(std::malloc(temporary.size() + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, temporary.c_str(), temporary.size() + 1);
    for (std::atomic<char *> &slot : slots) {
        char *expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy)) return;
    }
    std::free(copy); // more files at once than slots: the rest go untracked
}

void untrack_staged_file(const std::string &temporary) {
    for (std::atomic<char *> &slot : slots) {
        char *name = slot.load();
        if (name == nullptr || temporary != name) continue;
        char *expected = name;
        if (slot.compare_exchange_strong(expected, nullptr)) {
            std::free(name);
            return;
        }
    }
}

void remove_staged_files_on_signals() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = on_stopping_signal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
#endif
}

StoppingSignalsHeld::StoppingSignalsHeld() {
    holds.fetch_add(1);
}

StoppingSignalsHeld::~StoppingSignalsHeld() {
    if (holds.fetch_sub(1) != 1) return;
    const int signal_number = held_signal.exchange(0);
#ifndef _WIN32
    if (signal_number != 0) remove_tracked_and_end(signal_number);
#else
    (void)signal_number;
#endif
}

std::vector<std::string> remove_abandoned_staged_files(const std::string &folder) {
    std::vector<std::string> removed;
#ifndef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return removed;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        const long pid = staged_process(name);
        if (pid == 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue; // still running
        std::error_code gone;
        if (!it->is_regular_file(gone) || gone) continue;
        if (fs::remove(it->path(), gone) && !gone) removed.push_back(name);
    }
#else
    (void)folder;
#endif
    return removed;
}

} // namespace tavencam::files
