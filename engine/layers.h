/// Procedural motion layers: stateless functions of time, locomotion and settings.
///
/// Each layer adds its contribution into the evaluation's offsets (rotations in radians,
/// positions in scene units); a layer whose amount is below kNegligible (engine/motion_math.h)
/// leaves them unchanged. The step (pipeline.h) tests the enable flags and calls the layers in its
/// own order. t is the evaluation time in seconds, L the locomotion intensity of the same
/// evaluation, sample the settings sampled at t, settings the instance's plain settings.
#ifndef TAVENCAM_ENGINE_LAYERS_H
#define TAVENCAM_ENGINE_LAYERS_H

#include "engine/motion_state.h"
#include "engine/settings.h"

namespace tavencam {

void shake_layer(double rot[3], double t, double L, const ParamSample &sample,
                 const MotionSettings &settings);
void wobble_layer(double rot[3], double t, double L, const ParamSample &sample,
                  const MotionSettings &settings);
void micro_layer(double rot[3], double t, double L, const ParamSample &sample,
                 const MotionSettings &settings, const MotionState &state);
void gait_layer(double pos[3], double rot[3], double t, double L, const ParamSample &sample,
                const MotionSettings &settings);
void wind_layer(double rot[3], double t, const ParamSample &sample, const MotionState &state);
void terrain_layer(double pos[3], double t, double L, const ParamSample &sample,
                   const MotionState &state);
void startup_layer(double rot[3], double t, const ParamSample &sample, const MotionState &state);

/// Stateful layers: they advance their own fields of the state by dt (seconds; 0 when the
/// same time is evaluated again, which changes nothing).
void breathing_layer(double pos[3], double rot[3], double L, double dt, const ParamSample &sample,
                     MotionState &state);
void heartbeat_layer(double rot[3], double L, double dt, const ParamSample &sample,
                     MotionState &state);
void fatigue_layer(double rot[3], double t, double dt, const ParamSample &sample,
                   MotionState &state);
void banking_layer(double rot[3], double dt, const ParamSample &sample, MotionState &state);
void anticipation_layer(double pos[3], double speed, double dt, const ParamSample &sample,
                        MotionState &state);

} // namespace tavencam

#endif
