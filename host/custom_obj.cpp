// Custom viewport objects of the stand-in host: the recording access record and placing
// a module's custom object on an item.
#include "host/custom_obj.h"

namespace tavencam::host {

namespace {

// Copies the three doubles, so a recorded call does not depend on the caller's array after the
// callback returns.
Vec3 vec(const double p[3]) {
    return Vec3{p[0], p[1], p[2]};
}

} // namespace

// The callbacks are static functions, so `dispData` is their only way back to this viewport: `of`
// casts it to the object. A copied viewport would carry the address of the first one, which is why
// copying is deleted.
CustomObjViewport::CustomObjViewport(int view) {
    access_.view = view;
    access_.flags = 0;
    access_.dispData = this;
    access_.setColor = set_color;
    access_.setPattern = set_pattern;
    access_.point = point;
    access_.line = line;
    access_.triangle = triangle;
    access_.circle = circle;
    access_.text = text;
}

// Returns copies, so the result stays usable after `clear` or further drawing.
std::vector<CustomObjCall> CustomObjViewport::calls_of(CustomObjCall::Kind kind) const {
    std::vector<CustomObjCall> out;
    for (const CustomObjCall &c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

void CustomObjViewport::clear() {
    calls_.clear();
    std::fill(std::begin(color_), std::end(color_), 1.0f);
}

// Stamps the new record with the colour in force now; later colour changes leave it alone. The
// reference points into `calls_` and may dangle after the next `add`, so callers fill in their
// fields at once.
CustomObjCall &CustomObjViewport::add(CustomObjCall::Kind kind) {
    CustomObjCall &c = calls_.emplace_back();
    c.kind = kind;
    std::copy(std::begin(color_), std::end(color_), c.rgba);
    return c;
}

void CustomObjViewport::set_color(void *disp, float rgba[4]) {
    CustomObjViewport &v = of(disp);
    // The colour is stored before `add` so that the SetColor record itself carries the new colour.
    // After setting 1, 0, 0, 1, that record and a following line both hold 1, 0, 0, 1.
    std::copy(rgba, rgba + 4, v.color_);
    v.add(CustomObjCall::Kind::SetColor);
}

void CustomObjViewport::set_pattern(void *disp, int pattern) {
    of(disp).add(CustomObjCall::Kind::SetPattern).pattern = pattern;
}

void CustomObjViewport::point(void *disp, double p[3], int csys) {
    CustomObjCall &c = of(disp).add(CustomObjCall::Kind::Point);
    c.a = vec(p);
    c.csys = csys;
}

void CustomObjViewport::line(void *disp, double a[3], double b[3], int csys) {
    CustomObjCall &c = of(disp).add(CustomObjCall::Kind::Line);
    c.a = vec(a);
    c.b = vec(b);
    c.csys = csys;
}

void CustomObjViewport::triangle(void *disp, double a[3], double b[3], double c3[3], int csys) {
    CustomObjCall &c = of(disp).add(CustomObjCall::Kind::Triangle);
    c.a = vec(a);
    c.b = vec(b);
    c.c = vec(c3);
    c.csys = csys;
}

void CustomObjViewport::circle(void *disp, double center[3], double radius, int csys) {
    CustomObjCall &c = of(disp).add(CustomObjCall::Kind::Circle);
    c.a = vec(center);
    c.radius = radius;
    c.csys = csys;
}

void CustomObjViewport::text(void *disp, double p[3], const char *s, int justify, int csys) {
    CustomObjCall &c = of(disp).add(CustomObjCall::Kind::Text);
    c.a = vec(p);
    // A null string is recorded as empty, because a std::string must not be assigned from a null
    // pointer.
    c.text = s != nullptr ? s : "";
    c.justify = justify;
    c.csys = csys;
}

std::unique_ptr<CustomObject> CustomObject::place(Host &host, const char *server, Item *item,
                                                  std::string &error, int version) {
    std::unique_ptr<CustomObject> obj(new CustomObject);
    // The handler points at records inside this same object, so they must be linked before
    // activation, when the server fills them in, and the object must stay at one address.
    obj->handler_.inst = &obj->inst_funcs_;
    obj->handler_.item = &obj->item_funcs_;
    obj->handler_.rend = &obj->render_funcs_;
    const int result = host.activate(LWCUSTOMOBJ_HCLASS, server, version, &obj->handler_);
    if (result != AFUNC_OK) {
        error = std::string(server) + ": activation answered " + std::to_string(result);
        return nullptr;
    }
    // Only `create` and `evaluate` are required here; the other callbacks this class uses are
    // tested for null where they are called.
    if (obj->inst_funcs_.create == nullptr || obj->handler_.evaluate == nullptr) {
        error = std::string(server) + ": activation left the handler record unfilled";
        return nullptr;
    }
    LWError err = nullptr;
    obj->instance_ =
        obj->inst_funcs_.create(obj->inst_funcs_.priv, item != nullptr ? item->id : nullptr, &err);
    // On this return the destructor runs with a null instance, so the module's `destroy` is not
    // called.
    if (obj->instance_ == nullptr) {
        error = std::string(server) + ": create failed: " + (err != nullptr ? err : "no message");
        return nullptr;
    }
    return obj;
}

CustomObject::~CustomObject() {
    destroy();
}

void CustomObject::draw(CustomObjViewport &viewport) {
    if (instance_ != nullptr) handler_.evaluate(instance_, viewport.access());
}

unsigned int CustomObject::flags() {
    return handler_.flags != nullptr && instance_ != nullptr ? handler_.flags(instance_) : 0u;
}

const char *CustomObject::descln() {
    return inst_funcs_.descln != nullptr && instance_ != nullptr ? inst_funcs_.descln(instance_)
                                                                 : nullptr;
}

LWError CustomObject::copy_from(CustomObject &from) {
    if (inst_funcs_.copy == nullptr || instance_ == nullptr) return nullptr;
    return inst_funcs_.copy(instance_, from.instance_);
}

void CustomObject::destroy() {
    if (instance_ != nullptr && inst_funcs_.destroy != nullptr) inst_funcs_.destroy(instance_);
    // Clearing the handle makes a second call harmless, including the destructor's after an
    // explicit `destroy`, and turns `draw`, `flags` and `descln` into no-ops.
    instance_ = nullptr;
}

} // namespace tavencam::host
