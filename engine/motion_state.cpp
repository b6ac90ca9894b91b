// Setting up and restarting the runtime state of a motion instance.
#include "engine/motion_state.h"

namespace tavencam {

void init_motion_state(MotionState &state) {
    state = MotionState{};
    state.last_time = -1e9;
    state.startup_time = -1000.0;
    state.needs_init = 1;
}

void reset_motion_state(MotionState &state) {
    // The start of the run and the seeds survive a restart: a rewind replays from the
    // first evaluated time, and the seeds are set again at the next initialisation.
    const double startup_time = state.startup_time;
    const double seed_a = state.noise_seed_a;
    const double seed_b = state.noise_seed_b;
    const double start_time = state.start_time;
    const int start_time_set = state.start_time_set;

    state = MotionState{};
    state.last_time = -1e9;
    state.startup_time = startup_time;
    state.noise_seed_a = seed_a;
    state.noise_seed_b = seed_b;
    state.start_time = start_time;
    state.start_time_set = start_time_set;
    state.needs_init = 1;
    state.step_count = 0;
    state.guard_start = -1e9;
    state.guard_active = 0;
    state.trail_head = 0;
    state.trail_count = 0;
}

} // namespace tavencam
