/// Shared one-dimensional gradient noise and the locomotion intensity.
///
/// The layers (layers.h) and the rig's own micro jitter in the pipeline draw their noise
/// here. The step computes the locomotion intensity L once per frame, played or replayed,
/// from the measured speed and hands it to every layer.
#ifndef TAVENCAM_ENGINE_NOISE_H
#define TAVENCAM_ENGINE_NOISE_H

namespace tavencam {

/// Gradient noise of x, 0 at every integer, strictly between -0.5 and 0.5.
double gradient_noise(double x);

/// gradient_noise(seed * 137.31 + x).
double seeded_noise(double x, double seed);

/// Locomotion intensity L in 0..1 from the speed (scene units per second): 0 at rest,
/// 0.5 at the walking speed, 1 at the running speed and above. A run speed not above the
/// walk speed is taken as walk + 0.1. Inline: the step takes it on every frame.
inline double locomotion(double speed, double speed_walk, double speed_run) {
    const double walk = speed_walk;
    double run = speed_run;
    if (!(run > walk)) run = walk + 0.1;
    if (speed <= 0.0) return 0.0;
    if (speed >= run) return 1.0;
    if (speed <= walk) return 0.5 * speed / walk;
    return 0.5 + 0.5 * (speed - walk) / (run - walk);
}

} // namespace tavencam

#endif
