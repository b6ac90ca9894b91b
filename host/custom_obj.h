/// The stand-in host's custom viewport objects ("CustomObjHandler"): placing a custom
/// object server of the module on an item and letting it draw.
///
/// `CustomObjViewport` is the `LWCustomObjAccess` record the host hands to a custom
/// object's `evaluate`: its drawing functions record every call in order (colour,
/// pattern, point, line, triangle, circle, text), each with the colour in force.
/// `CustomObject` activates a server of the loaded module (version 7), creates its
/// instance with the item as context and calls its callbacks as a real host does; it must
/// be destroyed before the module is unloaded. pictures/viewport.h draws what was
/// recorded.
#ifndef TAVENCAM_HOST_CUSTOM_OBJ_H
#define TAVENCAM_HOST_CUSTOM_OBJ_H

#include "host/host.h"
#include "sdk/lwsdk.h"

#include <memory>
#include <string>
#include <vector>

namespace tavencam::host {

/// One drawing call a custom object made.
struct CustomObjCall {
    enum class Kind { SetColor, SetPattern, Point, Line, Triangle, Circle, Text };
    Kind kind = Kind::SetColor;
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f}; ///< SetColor: the colour; others: colour in force
    int pattern = 0;                          ///< SetPattern
    Vec3 a, b, c;        ///< Point: a; Line: a to b; Triangle: a, b, c; Circle, Text: a
    double radius = 0.0; ///< Circle
    int csys = 0;        ///< coordinate system of the points (0 world)
    int justify = 0;     ///< Text
    std::string text;    ///< Text
};

class CustomObjViewport {
public:
    /// A viewport of a view kind (LWVIEW_*); the colour in force starts opaque white.
    explicit CustomObjViewport(int view = LWVIEW_PERSP);
    CustomObjViewport(const CustomObjViewport &) = delete;
    CustomObjViewport &operator=(const CustomObjViewport &) = delete;

    /// The record handed to `evaluate`; its `dispData` is this viewport.
    const LWCustomObjAccess *access() const { return &access_; }
    const std::vector<CustomObjCall> &calls() const { return calls_; }
    /// The recorded calls of one kind, in order.
    std::vector<CustomObjCall> calls_of(CustomObjCall::Kind kind) const;
    /// Forgets the recorded calls and sets the colour back to opaque white.
    void clear();

private:
    static CustomObjViewport &of(void *disp) { return *static_cast<CustomObjViewport *>(disp); }
    static void set_color(void *disp, float rgba[4]);
    static void set_pattern(void *disp, int pattern);
    static void point(void *disp, double p[3], int csys);
    static void line(void *disp, double a[3], double b[3], int csys);
    static void triangle(void *disp, double a[3], double b[3], double c[3], int csys);
    static void circle(void *disp, double center[3], double radius, int csys);
    static void text(void *disp, double p[3], const char *text, int justify, int csys);
    CustomObjCall &add(CustomObjCall::Kind kind);

    LWCustomObjAccess access_{};
    std::vector<CustomObjCall> calls_;
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class CustomObject {
public:
    /// Activates the custom object server `server` of the host's module with `version`
    /// and creates an instance for `item` (the creation context; may be null). Returns
    /// null and sets `error` (the activation result, or create's message) on failure.
    static std::unique_ptr<CustomObject> place(Host &host, const char *server, Item *item,
                                               std::string &error,
                                               int version = LWCUSTOMOBJ_VERSION);
    /// Destroys the instance (see `destroy`).
    ~CustomObject();
    CustomObject(const CustomObject &) = delete;
    CustomObject &operator=(const CustomObject &) = delete;

    /// Calls the object's `evaluate` with the viewport's access record.
    void draw(CustomObjViewport &viewport);
    unsigned int flags();
    const char *descln();
    /// Copies another placed object's instance into this one (`copy`).
    LWError copy_from(CustomObject &from);
    /// Calls the instance's `destroy`; later calls do nothing.
    void destroy();

    const LWCustomObjHandler &handler() const { return handler_; }
    LWInstance instance() const { return instance_; }

private:
    CustomObject() = default;

    LWInstanceFuncs inst_funcs_{};
    LWItemFuncs item_funcs_{};
    LWRenderFuncs render_funcs_{};
    LWCustomObjHandler handler_{};
    LWInstance instance_ = nullptr;
};

} // namespace tavencam::host

#endif
