/// Animated parameter channels: the settings the host can key with envelopes.
///
/// Each animatable setting has a plain field in `MotionInstance` (its base value) and,
/// once created, a host variant parameter in the instance's own channel group. While a
/// channel exists its value at the evaluated time rules; otherwise the field does.
/// `ParamChannel` rows and `ParamSample` members stand in the same order, the order of the
/// animatable rows of the settings table.
#ifndef TAVENCAM_PLUGIN_CHANNELS_H
#define TAVENCAM_PLUGIN_CHANNELS_H

#include "plugin/instance.h"

#include <array>

namespace tavencam {

/// One row of the channel table.
struct ParamChannel {
    const char *name;              ///< channel name in the host's group
    int type;                      ///< host parameter type code (LWVP_FLOAT)
    double MotionInstance::*field; ///< the setting the channel drives
    double ParamSample::*sample;   ///< the same setting in a sample
};

/// The animatable rows of the settings table, in their channel order.
constexpr std::array<ParamChannel, kParamCount> channel_rows() {
    std::array<ParamChannel, kParamCount> rows{};
    for (const SettingRow &setting : kSettings)
        if (setting.channel != nullptr)
            rows[setting.channel_row] = {setting.channel, LWVP_FLOAT, setting.real, setting.sample};
    return rows;
}

/// The channel table: one row per animatable setting.
inline constexpr std::array<ParamChannel, kParamCount> kParamChannels = channel_rows();

/// Creates the group and every missing channel; idempotent. No-op without the envelope,
/// variant-parameter and item services.
void ensure_param_channels(MotionInstance &inst);
/// Destroys every existing channel (the group stays with the host).
void destroy_param_channels(MotionInstance &inst);
/// Fills a caller-zeroed sample with each channel's value at `time` (seconds), or the
/// field's value where the channel does not exist.
void sample_param_channels(MotionInstance &inst, double time, ParamSample &sample);
/// Copies each existing channel's value at time 0 into its field.
void pull_param_channels(MotionInstance &inst);
/// Gives each existing channel its field's value.
void push_param_channels(MotionInstance &inst);

} // namespace tavencam

#endif
