/// What the engine's unit tests evaluate on, with neither the module shell nor the host:
/// the settings with the state beside them, and the sample the engine takes where no
/// channel exists, each sample member holding its setting's value.
#ifndef TAVENCAM_TESTS_ENGINE_DEFAULT_SAMPLE_H
#define TAVENCAM_TESTS_ENGINE_DEFAULT_SAMPLE_H

#include "engine/motion_state.h"
#include "engine/settings.h"

namespace tavencam::test {

/// The settings of one instance and its runtime state.
struct EngineInstance : MotionSettings {
    MotionState state; ///< runtime state of the motion engine
};

/// The defaults of every setting, and the state of a new instance.
inline void set_engine_defaults(EngineInstance &inst) {
    inst = EngineInstance{};
    set_setting_defaults(inst);
    init_motion_state(inst.state);
}

inline ParamSample sample_of(const MotionSettings &settings) {
    ParamSample s{};
    for (const SettingRow &row : kSettings)
        if (row.sample != nullptr) s.*row.sample = settings.*row.real;
    return s;
}

/// The setting of channel row `channel_row` (0..kParamCount-1).
inline const SettingRow &animatable(int channel_row) {
    for (const SettingRow &row : kSettings)
        if (row.channel != nullptr && row.channel_row == channel_row) return row;
    return kSettings[0];
}

} // namespace tavencam::test

#endif
