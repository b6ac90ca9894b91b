/// The viewport picture of custom objects: `write_viewport_png` draws the scene's items (a
/// marker with the item's name beside it) and the lines, points and circles a custom
/// object drew into a viewport (host/custom_obj.h) into two views side by side, each with
/// its caption above it — top (X to the right, Z up) and side (Z to the right, Y up) —
/// fitted to what is shown, and writes the picture (picture.h) as a PNG file completely or
/// not at all. Points are taken as world coordinates whatever their coordinate system;
/// items stand at their final positions (their keyed ones until they are evaluated).
#ifndef TAVENCAM_PICTURES_VIEWPORT_H
#define TAVENCAM_PICTURES_VIEWPORT_H

#include "host/custom_obj.h"

#include <string>

namespace tavencam::pictures {

/// Picture size of `write_viewport_png`: two square views of kViewSize pixels, below a
/// row of kViewCaptionHeight pixels for their captions.
inline constexpr int kViewSize = 400;
inline constexpr int kViewCaptionHeight = 20;

/// Draws the scene's items and the viewport's recorded shapes into the top and side
/// views and writes them to `path` as PNG. False with a message naming the file and the
/// reason when it cannot be written, or naming the font when that cannot be loaded (the
/// file is then left as it was).
/// Not in builds without a picture library (TAVENCAM_NO_PICTURES).
bool write_viewport_png(const host::Scene &scene, const host::CustomObjViewport &viewport,
                        const std::string &path, std::string &error);

} // namespace tavencam::pictures

#endif
