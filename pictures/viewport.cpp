// The viewport picture of custom objects: the scene's items and the shapes a custom
// object drew, in a top and a side view.
#include "pictures/viewport.h"

#include "pictures/picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavencam::pictures {

#ifndef TAVENCAM_NO_PICTURES

using host::CustomObjCall;
using host::CustomObjViewport;
using host::Item;
using host::Scene;
using host::Vec3;

namespace {

// Picture layout and colours (red, green, blue).
constexpr int kMargin = 12;
constexpr int kPictureWidth = 3 * kMargin + 2 * kViewSize;
constexpr int kViewTop = kMargin + kViewCaptionHeight;
constexpr int kPictureHeight = kViewTop + kViewSize + kMargin;
constexpr Rgb kBackground{0x18, 0x18, 0x1e};
constexpr Rgb kViewBackground{0x10, 0x10, 0x16};
constexpr Rgb kAxis{0x3c, 0x3c, 0x46};
constexpr Rgb kCamera{0xff, 0xc8, 0x50};
constexpr Rgb kLight{0xff, 0xff, 0x96};
constexpr Rgb kObject{0x96, 0xc8, 0x96};
constexpr Rgb kText{0xc8, 0xc8, 0xd2};
// Text sizes in pixels: the captions above the views and the item names beside their markers.
constexpr int kCaptionSize = 13;
constexpr int kNameSize = 11;
constexpr int kNameGap = 3; ///< pixels between a marker and its name
// Share of a view left free around what is shown, and the smallest extent in scene units.
constexpr double kFitMargin = 0.08;
constexpr double kMinExtent = 1.0;
constexpr int kItemMarkerHalf = 3;

/// Where an item is shown: its final position once evaluated, else its keyed one.
Vec3 shown_position(const Scene &scene, const Item &item) {
    return item.final_motion.evaluated ? item.final_motion.position
                                       : scene.world_position(item, item.final_motion.time);
}

unsigned char channel_of(float v) {
    return static_cast<unsigned char>(
        std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0));
}

Rgb rgb_of(const float rgba[4]) {
    return Rgb{channel_of(rgba[0]), channel_of(rgba[1]), channel_of(rgba[2])};
}

/// One view: which two scene axes go right and up, and the fitted scale.
struct View {
    const char *caption = "";
    int left = 0, top = 0;
    int horizontal = 0, vertical = 2; ///< axis indices 0 X, 1 Y, 2 Z
    double centre_h = 0.0, centre_v = 0.0, scale = 1.0;

    static double axis(const Vec3 &p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }
    int px(const Vec3 &p) const {
        const double v = (axis(p, horizontal) - centre_h) * scale + kViewSize / 2.0;
        return left + static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6)));
    }
    int py(const Vec3 &p) const {
        const double v = kViewSize / 2.0 - (axis(p, vertical) - centre_v) * scale;
        return top + static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6)));
    }
    void fit(const std::vector<Vec3> &points) {
        double lo_h = 0.0, hi_h = 0.0, lo_v = 0.0, hi_v = 0.0;
        bool first = true;
        for (const Vec3 &p : points) {
            const double h = axis(p, horizontal), v = axis(p, vertical);
            if (!std::isfinite(h) || !std::isfinite(v)) continue;
            if (first) {
                lo_h = hi_h = h;
                lo_v = hi_v = v;
                first = false;
            }
            lo_h = std::min(lo_h, h);
            hi_h = std::max(hi_h, h);
            lo_v = std::min(lo_v, v);
            hi_v = std::max(hi_v, v);
        }
        centre_h = (lo_h + hi_h) * 0.5;
        centre_v = (lo_v + hi_v) * 0.5;
        const double extent = std::max({hi_h - lo_h, hi_v - lo_v, kMinExtent});
        scale = kViewSize * (1.0 - 2.0 * kFitMargin) / extent;
    }
};

// The item's name beside its marker at (x, y): to the right, or to the left where it would
// leave the view, and kept within the view's height. Markers outside the view get none.
void draw_name(Canvas &pic, Font &font, const View &view, int x, int y, const std::string &name) {
    const int right = view.left + kViewSize, bottom = view.top + kViewSize;
    if (name.empty() || x < view.left || x >= right || y < view.top || y >= bottom) return;
    const int w = font.width(name);
    int left = x + kItemMarkerHalf + kNameGap;
    if (left + w > right) left = x - kItemMarkerHalf - kNameGap - w;
    // the middle of a capital letter level with the marker's centre
    const int line = font.ascender() + kNameSize / 3;
    const int top = std::clamp(y + kNameSize / 3 - font.ascender(), view.top, bottom - line);
    pic.text(font, left, top, name, kText);
}

void draw_view(Canvas &pic, Font &font, View &view, const Scene &scene,
               const std::vector<CustomObjCall> &calls, const std::vector<Vec3> &shown) {
    view.fit(shown);
    font.size(kCaptionSize);
    pic.text(font, view.left, kMargin, view.caption, kText);
    pic.fill(view.left, view.top, kViewSize, kViewSize, kViewBackground);
    // the two scene axes through the origin
    const int ox = view.px(Vec3{}), oy = view.py(Vec3{});
    if (ox >= view.left && ox < view.left + kViewSize)
        pic.line(ox, view.top, ox, view.top + kViewSize - 1, kAxis, 1.0);
    if (oy >= view.top && oy < view.top + kViewSize)
        pic.line(view.left, oy, view.left + kViewSize - 1, oy, kAxis, 1.0);
    for (const CustomObjCall &c : calls) {
        const Rgb rgb = rgb_of(c.rgba);
        const double alpha = c.rgba[3];
        switch (c.kind) {
        case CustomObjCall::Kind::Line:
            pic.line(view.px(c.a), view.py(c.a), view.px(c.b), view.py(c.b), rgb, alpha);
            break;
        case CustomObjCall::Kind::Triangle:
            pic.line(view.px(c.a), view.py(c.a), view.px(c.b), view.py(c.b), rgb, alpha);
            pic.line(view.px(c.b), view.py(c.b), view.px(c.c), view.py(c.c), rgb, alpha);
            pic.line(view.px(c.c), view.py(c.c), view.px(c.a), view.py(c.a), rgb, alpha);
            break;
        case CustomObjCall::Kind::Point:
            pic.blend(view.px(c.a), view.py(c.a), rgb, alpha);
            break;
        case CustomObjCall::Kind::Circle: {
            const double r = c.radius * view.scale;
            const int steps = std::clamp(static_cast<int>(r * 4.0), 8, 256);
            for (int i = 0; i < steps; ++i) {
                const double a0 = 2.0 * std::numbers::pi * i / steps,
                             a1 = 2.0 * std::numbers::pi * (i + 1) / steps;
                const int cx = view.px(c.a), cy = view.py(c.a);
                pic.line(cx + static_cast<int>(r * std::cos(a0)),
                         cy - static_cast<int>(r * std::sin(a0)),
                         cx + static_cast<int>(r * std::cos(a1)),
                         cy - static_cast<int>(r * std::sin(a1)), rgb, alpha);
            }
            break;
        }
        default:
            break;
        }
    }
    for (const auto &item : scene.items()) {
        const Vec3 p = shown_position(scene, *item);
        const Rgb rgb =
            item->type == LWI_CAMERA ? kCamera : (item->type == LWI_LIGHT ? kLight : kObject);
        const int x = view.px(p), y = view.py(p);
        pic.fill(x - kItemMarkerHalf, y - kItemMarkerHalf, 2 * kItemMarkerHalf + 1,
                 2 * kItemMarkerHalf + 1, rgb);
    }
    // the names after all markers, so that no marker covers one
    font.size(kNameSize);
    for (const auto &item : scene.items()) {
        const Vec3 p = shown_position(scene, *item);
        draw_name(pic, font, view, view.px(p), view.py(p), item->name);
    }
}

} // namespace

bool write_viewport_png(const Scene &scene, const CustomObjViewport &viewport,
                        const std::string &path, std::string &error) {
    std::vector<Vec3> shown;
    for (const CustomObjCall &c : viewport.calls()) {
        switch (c.kind) {
        case CustomObjCall::Kind::Line:
            shown.insert(shown.end(), {c.a, c.b});
            break;
        case CustomObjCall::Kind::Triangle:
            shown.insert(shown.end(), {c.a, c.b, c.c});
            break;
        case CustomObjCall::Kind::Point:
        case CustomObjCall::Kind::Circle:
            shown.push_back(c.a);
            break;
        default:
            break;
        }
    }
    for (const auto &item : scene.items()) shown.push_back(shown_position(scene, *item));

    Font font;
    if (!font.load(kPictureFontFile, error)) return false;
    Canvas pic(kPictureWidth, kPictureHeight, kBackground);
    View top;
    top.caption = "Top view: X right, Z up";
    top.left = kMargin;
    top.top = kViewTop;
    top.horizontal = 0; // X
    top.vertical = 2;   // Z
    View side;
    side.caption = "Side view: Z right, Y up";
    side.left = 2 * kMargin + kViewSize;
    side.top = kViewTop;
    side.horizontal = 2; // Z
    side.vertical = 1;   // Y
    draw_view(pic, font, top, scene, viewport.calls(), shown);
    draw_view(pic, font, side, scene, viewport.calls(), shown);

    return pic.write_png(path, error);
}

#endif // TAVENCAM_NO_PICTURES

} // namespace tavencam::pictures
