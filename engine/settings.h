/// The settings of one motion instance, and the animatable ones sampled at one time.
///
/// `MotionSettings` holds every user setting of a modified item: switches, amounts,
/// frequencies, limits, spring constants and the two response curves. The engine reads it
/// through a const reference; the instance record in the module shell extends it with the
/// target, the host handles and the runtime state. `ParamSample` holds the 37 animatable
/// settings at one evaluated time, in channel table order.
#ifndef TAVENCAM_ENGINE_SETTINGS_H
#define TAVENCAM_ENGINE_SETTINGS_H

#include "engine/response_curve.h"

namespace tavencam {

/// Number of animatable settings, each with its own channel.
constexpr int kParamCount = 37;

/// Members carry the names of their preset keys. Flags are 0 or 1.
struct MotionSettings {
    int global_enable;
    double master_mix;
    int shake_enable;
    int wobble_enable;
    int micro_enable;
    int gait_enable;
    int breathing_enable;
    int heartbeat_enable;
    int fatigue_enable;
    int banking_enable;
    int wind_enable;
    int terrain_enable;
    int anticipation_enable;
    int startup_enable;
    int phys_pos_enable;
    int phys_rot_enable;
    double shake_amount;
    double shake_freq;
    int shake_seed;
    double wobble_amount;
    double wobble_freq;
    double micro_amount;
    double micro_freq;
    double gait_amount;
    double gait_freq;
    double footfall_impact;
    double speed_walk; ///< walking speed, scene units per second
    double speed_run;  ///< running speed, scene units per second
    int always_shake;
    int always_wobble;
    int always_gait;
    int always_micro;
    int rig_type; ///< 0 Handheld, 1 Shoulder Rig, 2 Gimbal, 3 Steadicam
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
    int enable_pos_x, enable_pos_y, enable_pos_z;
    int enable_rot_h, enable_rot_p, enable_rot_b;
    double infl_pos_x, infl_pos_y, infl_pos_z;
    double infl_rot_h, infl_rot_p, infl_rot_b;
    double limit_speed;      ///< scene units per second; 0 = off
    double limit_ang_rate;   ///< degrees per second; 0 = off
    double limit_angle;      ///< degrees; 0 = off
    double key_guard_frames; ///< frames
    double phys_pos_weight;
    double phys_pos_spring;
    double phys_pos_damping;
    double phys_rot_weight;
    double phys_rot_spring;
    double phys_rot_damping;
    ResponseCurve phys_pos_curve; ///< translation overshoot, x in scene units per second
    ResponseCurve phys_rot_curve; ///< rotation overshoot, x in degrees per second
    int phys_pos_curve_en;
    int phys_rot_curve_en;
    int trail_show;
};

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

} // namespace tavencam

#endif
