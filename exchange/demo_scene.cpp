// The built-in demo scene.
#include "exchange/demo_scene.h"

#include "exchange/conventions.h"

namespace tavencam::exchange {

using host::Host;
using host::Item;
using host::Scene;

namespace {

constexpr double kEyeHeight = 1.6;

} // namespace

Item &build_demo_scene(Host &host) {
    host.set_frame_rate(kDemoFrameRate);
    host.set_frame_range(0, kDemoLastFrame);
    Scene &scene = host.scene();

    Item &ground = scene.add_item(LWI_OBJECT, "Ground");
    ground.key_position(0.0, 0.0, 0.0, 0.0);
    Item &crate = scene.add_item(LWI_OBJECT, "Crate");
    crate.key_position(0.0, 2.5, 0.4, 7.0);
    crate.key_rotation(0.0, 20.0 * kDeg, 0.0, 0.0);
    Item &post = scene.add_item(LWI_OBJECT, "Signpost");
    post.key_position(0.0, 14.0, 0.0, 8.5);

    Item &sun = scene.add_item(LWI_LIGHT, "Sun");
    sun.key_position(0.0, 10.0, 20.0, -10.0);
    sun.key_rotation(0.0, -45.0 * kDeg, 50.0 * kDeg, 0.0);

    // The camera: stands for 2 s, walks forward (about 1.2 units/s) bending slightly to
    // the right until 6 s, turns to the right while slowing down until 7.5 s, then runs
    // along +X at 4 units/s until 12 s.
    Item &camera = scene.add_item(LWI_CAMERA, "Camera");
    camera.key_position(0.0, 0.0, kEyeHeight, 0.0);
    camera.key_position(2.0, 0.0, kEyeHeight, 0.0);
    camera.key_position(3.0, 0.1, kEyeHeight, 1.2);
    camera.key_position(4.0, 0.3, kEyeHeight, 2.4);
    camera.key_position(5.0, 0.6, kEyeHeight, 3.6);
    camera.key_position(6.0, 0.9, kEyeHeight, 4.8);
    camera.key_position(7.5, 1.8, kEyeHeight, 5.6);
    camera.key_position(12.0, 19.8, kEyeHeight, 5.6);

    camera.key_rotation(0.0, 0.0, 5.0 * kDeg, 0.0);
    camera.key_rotation(2.0, 0.0, 5.0 * kDeg, 0.0);
    camera.key_rotation(6.0, 14.0 * kDeg, 5.0 * kDeg, 0.0);
    camera.key_rotation(7.5, 90.0 * kDeg, 6.0 * kDeg, 0.0);
    camera.key_rotation(8.5, 90.0 * kDeg, 8.0 * kDeg, 0.0);
    camera.key_rotation(12.0, 90.0 * kDeg, 8.0 * kDeg, 0.0);
    return camera;
}

} // namespace tavencam::exchange
