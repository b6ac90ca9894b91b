/// Spring follow-through: position and rotation springs kicked by changes of velocity.
///
/// The step (pipeline.h) runs the spring stage from the second step after an
/// initialisation on, between the breathing, heartbeat and fatigue layers and the turn
/// tilt, for played and replayed frames alike. The kick is shaped by the instance's response curves
/// (response_curve.h); the key guard and the presets clear the springs.
#ifndef TAVENCAM_ENGINE_SPRING_H
#define TAVENCAM_ENGINE_SPRING_H

#include "engine/motion_state.h"
#include "engine/settings.h"

namespace tavencam {

/// Kicks and steps the position and rotation springs by dt (seconds) and adds their
/// displacements to pos (scene units) and rot (radians). Reads the curve switches and
/// curves from the settings, the weights, stiffnesses and dampings from the sample.
void spring_stage(const MotionSettings &settings, double pos[3], double rot[3], double dt,
                  const ParamSample &sample, MotionState &state);

/// Advances x'' + 2 zeta omega x' + omega^2 x = 0 exactly by dt, in place on x and v.
/// omega in radians per second; dt in seconds (nothing changes for dt <= 0).
void spring_step(double &x, double &v, double omega, double zeta, double dt);

} // namespace tavencam

#endif
