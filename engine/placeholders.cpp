// Stand-ins until the motion layers, springs, time jumps and look-at arrive: each adds
// nothing and changes no state.
#include "engine/layers.h"
#include "engine/look_at.h"
#include "engine/spring.h"
#include "engine/time_jump.h"

namespace tavencam {

// Satisfies the calls to the layer, spring, time jump and aiming functions with empty bodies, so
// the arrays and references a caller passes in keep the values they had before the call. With
// nothing read or written, the order of these calls makes no difference to the result.
void shake_layer(double *, double, double, const ParamSample &, const MotionInstance &) {}
void wobble_layer(double *, double, double, const ParamSample &, const MotionInstance &) {}
void micro_layer(double *, double, double, const ParamSample &, const MotionInstance &) {}
void gait_layer(double *, double *, double, double, const ParamSample &, const MotionInstance &) {}
void wind_layer(double *, double, const ParamSample &, const MotionState &) {}
void terrain_layer(double *, double, double, const ParamSample &, const MotionState &) {}
void startup_layer(double *, double, const ParamSample &, const MotionState &) {}
// From here to `anticipation_layer` the state comes by non-const reference, unlike in the layers
// above, so a body may change it; callers must pass the state they mean to keep.
void breathing_layer(double *, double *, double, double, const ParamSample &, MotionState &) {}
void heartbeat_layer(double *, double, double, const ParamSample &, MotionState &) {}
void fatigue_layer(double *, double, double, const ParamSample &, MotionState &) {}
void banking_layer(double *, double, const ParamSample &, MotionState &) {}
void anticipation_layer(double *, double, double, const ParamSample &, MotionState &) {}
void spring_stage(const MotionInstance &, double *, double *, double, const ParamSample &,
                  MotionState &) {}
void spring_step(double &, double &, double, double, double) {}
void catch_up(MotionInstance &, double, double, double) {}
double key_guard_factor(MotionInstance &, const double *, const double *, double, double, double,
                        double) {
    // 1.0 is neutral in a product: an offset of 0.25 times this factor stays 0.25, whereas 0.0
    // would cancel it.
    return 1.0;
}
void aim_at_target(const MotionInstance &, double *, double) {}

} // namespace tavencam
