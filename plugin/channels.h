/// Animated parameter channels: the 37 settings the host can key with envelopes.
///
/// Each animatable setting has a plain field in `MotionInstance` (its base value) and,
/// once created, a host variant parameter in the instance's own channel group. While a
/// channel exists its value at the evaluated time rules; otherwise the field does.
/// `ParamChannel` rows and `ParamSample` members stand in the same order.
#ifndef TAVENCAM_PLUGIN_CHANNELS_H
#define TAVENCAM_PLUGIN_CHANNELS_H

#include "plugin/instance.h"

namespace tavencam {

/// The animatable settings at one time, in channel table order (row i is member i).
struct ParamSample {
    double shake_amount;
    double shake_freq;
    double wobble_amount;
    double wobble_freq;
    double micro_amount;
    double micro_freq;
    double gait_amount;
    double gait_freq;
    double footfall_impact;
    double speed_walk;
    double speed_run;
    double breathing_amount;
    double breathing_rate;
    double heartbeat_amount;
    double heartbeat_rate;
    double fatigue_rate;
    double fatigue_max;
    double banking_amount;
    double wind_amount;
    double wind_gustiness;
    double terrain_roughness;
    double anticipation_amount;
    double startup_duration;
    double infl_pos_x;
    double infl_pos_y;
    double infl_pos_z;
    double infl_rot_h;
    double infl_rot_p;
    double infl_rot_b;
    double key_guard_frames;
    double phys_pos_weight;
    double phys_pos_spring;
    double phys_pos_damping;
    double phys_rot_weight;
    double phys_rot_spring;
    double phys_rot_damping;
    double master_mix;
};

/// One row of the channel table.
struct ParamChannel {
    const char *name;              ///< channel name in the host's group
    int type;                      ///< host parameter type code (LWVP_FLOAT)
    double MotionInstance::*field; ///< the setting the channel drives
    double ParamSample::*sample;   ///< the same setting in a sample
};

/// The 37 rows, in order.
extern const ParamChannel kParamChannels[kParamCount];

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
