/// The built-in demo scene: a camera that stands, walks a keyed path, turns and runs,
/// at 30 frames per second for 12 seconds, with a few objects and a light around it.
/// Used by `tavencam demo`, the benchmarks and the tests.
#ifndef TAVENCAM_EXCHANGE_DEMO_SCENE_H
#define TAVENCAM_EXCHANGE_DEMO_SCENE_H

#include "host/host.h"

namespace tavencam::exchange {

/// Last frame of the demo (frames 0 to kDemoLastFrame at kDemoFrameRate).
inline constexpr int kDemoLastFrame = 360;
inline constexpr double kDemoFrameRate = 30.0;

/// Builds the demo scene into the host's (empty) scene, sets the frame rate and range,
/// and returns the camera.
host::Item &build_demo_scene(host::Host &host);

} // namespace tavencam::exchange

#endif
