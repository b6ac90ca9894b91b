/// Staged files a run leaves when it is stopped: removed by the run itself on the signals
/// that stop a run from outside, and by a later run into the folder when the run that
/// staged them is gone.
///
/// A staged file (files/staged_files.h) is named "NAME.tmp-PID-SERIAL-RANDOM" beside its
/// final name. While it exists the process tracks its name here; SIGINT, SIGTERM and SIGHUP
/// then remove every tracked file and end the process with status 128 + the signal, as the
/// shell reports a process such a signal ended. A run killed outright (SIGKILL, a crash, a
/// power cut) cannot clean up: a later run into the folder removes the staged files whose
/// process no longer runs.
#ifndef TAVENCAM_FILES_STAGED_CLEANUP_H
#define TAVENCAM_FILES_STAGED_CLEANUP_H

#include <string>
#include <vector>

namespace tavencam::files {

/// Tracks a staged file of this process until `untrack_staged_file`.
void track_staged_file(const std::string &temporary);
/// Stops tracking it (it was moved into place or removed).
void untrack_staged_file(const std::string &temporary);

/// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove the tracked files and
/// end the process with 128 + the signal. Does nothing where the platform has no such
/// signals.
void remove_staged_files_on_signals();

/// While an instance lives, a stopping signal waits: the files of a commit are moved into
/// place all together or not at all. The signal takes effect when the last one ends.
class StoppingSignalsHeld {
public:
    StoppingSignalsHeld();
    ~StoppingSignalsHeld();
    StoppingSignalsHeld(const StoppingSignalsHeld &) = delete;
    StoppingSignalsHeld &operator=(const StoppingSignalsHeld &) = delete;
};

/// Removes the staged files in `folder` whose process is gone (POSIX only: a process id
/// no process has). Returns the names removed.
std::vector<std::string> remove_abandoned_staged_files(const std::string &folder);

} // namespace tavencam::files

#endif
