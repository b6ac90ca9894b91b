/// Settings at which every layer acts on a walking, turning path: ground roughness and
/// wind gusts, a fatigue that sets in within the shot, shake, sway and the walk cycle at
/// rest too, and both springs shaped by a response curve. The engine's, the module's and
/// the pinned tests start from these and add what each of them tries.
#ifndef TAVENCAM_TESTS_SUPPORT_EVERY_LAYER_H
#define TAVENCAM_TESTS_SUPPORT_EVERY_LAYER_H

#include "engine/response_curve.h"
#include "engine/settings.h"

namespace tavencam::test {

/// Sets what makes every layer act; the other settings keep their values.
inline void set_every_layer_acting(MotionSettings &s) {
    s.terrain_roughness = 0.8;
    s.wind_gustiness = 0.8;
    s.fatigue_rate = 2.0;
    s.always_shake = s.always_wobble = s.always_gait = 1;
    s.phys_pos_curve_en = s.phys_rot_curve_en = 1;
    insert_curve_point(s.phys_pos_curve, 1.5, 1.8);
    insert_curve_point(s.phys_rot_curve, 20.0, 0.4);
}

} // namespace tavencam::test

#endif
