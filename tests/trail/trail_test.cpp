// The motion trail object: its activation and callbacks, and what it draws from the
// instances' rings, recorded through the host's custom object access record. Instances
// come from the module's create callback; rings are filled as the pipeline fills them.
#include "host/custom_obj.h"
#include "plugin/instance.h"
#include "trail/trail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using tavencam::host::CustomObjCall;
using tavencam::host::CustomObjViewport;
using Kind = tavencam::host::CustomObjCall::Kind;

namespace {

/// A motion instance made by the module's create callback (so it is in the registry).
struct Motion {
    // The instance comes from the create callback with a null private pointer and a null context,
    // and the returned pointer is the MotionInstance itself, so tests can reach its ring through
    // inst. trail_show is switched on here because a ring is drawn only while that flag is set.
    Motion() {
        LWError err = nullptr;
        inst = static_cast<tavencam::MotionInstance *>(
            tavencam::instance_create(nullptr, nullptr, &err));
        inst->trail_show = 1;
    }
    // Drawing walks the registered instances, so one left over from an earlier test would add its
    // segments to the exact call counts checked later.
    ~Motion() { tavencam::instance_destroy(inst); }
    // A copy would hold the same inst and destroy it a second time.
    Motion(const Motion &) = delete;
    Motion &operator=(const Motion &) = delete;

    /// Appends a point as the pipeline records one.
    void record(double x, double y, double z, double t) {
        // trail_head is the slot the next point goes into; once the ring is full, that slot also
        // holds the oldest point. The count stops at kTrailSize while the head keeps wrapping:
        // after 300 points the head is 300 % 256 = 44 and the count is 256.
        tavencam::MotionState &s = inst->state;
        s.trail[s.trail_head] = tavencam::TrailPoint{x, y, z, t};
        s.trail_head = (s.trail_head + 1) % tavencam::kTrailSize;
        if (s.trail_count < tavencam::kTrailSize) ++s.trail_count;
    }
    // x equals the step number, so a drawn coordinate tells directly which recorded point it came
    // from.
    void record_steps(int n, double dt = 1.0 / 30.0) {
        for (int i = 0; i < n; ++i) record(i, 0.5 * i, -i, i * dt);
    }

    tavencam::MotionInstance *inst;
};

/// The trail server activated into a handler record, with one instance.
struct Trail {
    Trail() {
        // The record pointers must be set before activation, which writes the instance callbacks
        // through handler.inst.
        handler.inst = &funcs;
        handler.item = &item;
        handler.rend = &rend;
        EXPECT_EQ(tavencam::trail_activate(LWCUSTOMOBJ_VERSION, nullptr, &handler, nullptr),
                  AFUNC_OK);
        LWError err = nullptr;
        // funcs.create is null until the activation above has filled it, so this order can't be
        // swapped.
        instance = funcs.create(funcs.priv, nullptr, &err);
    }
    ~Trail() { funcs.destroy(instance); }
    // A copied handler would still point at the funcs, item and rend of the original, and both
    // objects would destroy one instance.
    Trail(const Trail &) = delete;
    Trail &operator=(const Trail &) = delete;

    // Calls goes through the same evaluate callback the host uses. The view keeps collecting
    // calls, so a test that draws twice and counts afresh clears it in between.
    void draw(CustomObjViewport &view) { handler.evaluate(instance, view.access()); }

    LWInstanceFuncs funcs{};
    LWItemFuncs item{};
    LWRenderFuncs rend{};
    LWCustomObjHandler handler{};
    LWInstance instance = nullptr;
};

// u runs from 0 at the oldest time to 1 at the newest: 0 gives (0.2, 0.5, 1, 0.3) and 1 gives
// opaque white. The comparison is exact, so the drawing has to compute in double and narrow to
// float last, as here.
void expect_colour(const CustomObjCall &c, double u) {
    EXPECT_EQ(c.rgba[0], static_cast<float>(u * 0.8 + 0.2));
    EXPECT_EQ(c.rgba[1], static_cast<float>(u * 0.5 + 0.5));
    EXPECT_EQ(c.rgba[2], 1.0f);
    EXPECT_EQ(c.rgba[3], static_cast<float>(u * 0.7 + 0.3));
}

} // namespace

TEST(TrailActivation, AnswersVersionSevenOnlyAndFillsTheRecord) {
    // A refused version must leave both records untouched, which the null create and evaluate
    // entries show.
    for (int version : {6, 8, 0}) {
        LWInstanceFuncs funcs{};
        LWCustomObjHandler handler{};
        handler.inst = &funcs;
        EXPECT_EQ(tavencam::trail_activate(version, nullptr, &handler, nullptr), AFUNC_BADVERSION);
        EXPECT_EQ(funcs.create, nullptr);
        EXPECT_EQ(handler.evaluate, nullptr);
    }
    Trail t;
    EXPECT_NE(t.funcs.create, nullptr);
    EXPECT_NE(t.funcs.destroy, nullptr);
    EXPECT_NE(t.funcs.copy, nullptr);
    EXPECT_NE(t.funcs.load, nullptr);
    EXPECT_NE(t.funcs.save, nullptr);
    EXPECT_STREQ(t.funcs.descln(t.instance), "TC Motion Trail");
    EXPECT_EQ(t.handler.flags(t.instance), 8u);
    // the item and render entries stay as the host set them
    EXPECT_EQ(t.handler.item, &t.item);
    EXPECT_EQ(t.handler.rend, &t.rend);
    EXPECT_EQ(t.item.useItems, nullptr);
}

TEST(TrailActivation, InstancesKeepTheirContextAndStoreNothing) {
    Trail t;
    int item_a = 0, item_b = 0;
    LWError err = nullptr;
    LWInstance a = t.funcs.create(nullptr, &item_a, &err);
    LWInstance b = t.funcs.create(nullptr, &item_b, &err);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(static_cast<tavencam::TrailInstance *>(a)->context, &item_a);
    // The destination comes first and the source second: b was made with item_b and holds item_a
    // afterwards. A null return means no error.
    EXPECT_EQ(t.funcs.copy(b, a), nullptr);
    EXPECT_EQ(static_cast<tavencam::TrailInstance *>(b)->context, &item_a);
    // With either side null, copy does nothing and still reports no error.
    EXPECT_EQ(t.funcs.copy(b, nullptr), nullptr);
    EXPECT_EQ(t.funcs.copy(nullptr, a), nullptr);
    EXPECT_EQ(t.funcs.load(a, nullptr), nullptr);
    EXPECT_EQ(t.funcs.save(a, nullptr), nullptr);
    t.funcs.destroy(a);
    t.funcs.destroy(b);
    t.funcs.destroy(nullptr);
}

TEST(TrailDrawing, OnePointDrawsNothingTwoDrawOneMiddleAgedSegment) {
    Trail t;
    Motion m;
    CustomObjViewport view;
    m.record(1, 2, 3, 0.0);
    t.draw(view);
    // A segment needs two points, so a single one gives neither a colour nor a line.
    EXPECT_TRUE(view.calls().empty());

    m.record(4, 5, 6, 0.5);
    t.draw(view);
    ASSERT_EQ(view.calls().size(), 2u);
    EXPECT_EQ(view.calls()[0].kind, Kind::SetColor);
    // The colour is taken at the middle of the segment's times: 0.25 in a span of 0.5 gives u =
    // 0.5, hence red 0.6 and alpha 0.65.
    expect_colour(view.calls()[0], 0.5);
    EXPECT_EQ(view.calls()[0].rgba[0], 0.6f);
    EXPECT_EQ(view.calls()[0].rgba[3], 0.65f);
    const CustomObjCall &line = view.calls()[1];
    ASSERT_EQ(line.kind, Kind::Line);
    EXPECT_EQ(line.a.x, 1);
    EXPECT_EQ(line.a.z, 3);
    EXPECT_EQ(line.b.y, 5);
    EXPECT_EQ(line.csys, LWCSYS_WORLD);
}

TEST(TrailDrawing, FullRingDrawsTwoHundredFiftyFiveSegmentsOldestFirst) {
    Trail t;
    Motion m;
    m.record_steps(300);
    ASSERT_EQ(m.inst->state.trail_count, 256);
    // Points 0 to 43 were overwritten, so the head slot holds point 44.
    const int head = m.inst->state.trail_head;
    CustomObjViewport view;
    t.draw(view);
    const auto lines = view.calls_of(Kind::Line);
    ASSERT_EQ(lines.size(), 255u);
    EXPECT_EQ(lines.front().a.x, m.inst->state.trail[head].x); // the oldest point
    EXPECT_EQ(lines.front().a.x, 44.0);
    EXPECT_EQ(lines.back().b.x, 299.0);
    // Each segment starts where the one before ended, also across the place where the ring wraps.
    for (size_t k = 1; k < lines.size(); ++k) ASSERT_EQ(lines[k].a.x, lines[k - 1].b.x);
    const auto colours = view.calls_of(Kind::SetColor);
    ASSERT_EQ(colours.size(), 255u);
    // Points 44 to 299 span 255 equal time steps, and the middle of the first segment lies half a
    // step in.
    expect_colour(colours.front(), 0.5 / 255.0);
    for (size_t k = 1; k < colours.size(); ++k)
        ASSERT_GT(colours[k].rgba[3], colours[k - 1].rgba[3]); // fading in towards the newest
    EXPECT_NEAR(colours.back().rgba[0], 0.2 + 0.8 * (254.5 / 255.0), 1e-6);
}

TEST(TrailDrawing, TimesSpanningLessThanAMicrosecondUseSpanOne) {
    Trail t;
    Motion m;
    // Five points 1e-7 apart span 4e-7. Divided by 1 instead of that span, u stays below 1e-6 and
    // all four segments keep the oldest colour.
    for (int i = 0; i < 5; ++i) m.record(i, 0, 0, 2.0 + i * 1e-7);
    CustomObjViewport view;
    t.draw(view);
    const auto colours = view.calls_of(Kind::SetColor);
    ASSERT_EQ(colours.size(), 4u);
    for (const CustomObjCall &c : colours) {
        EXPECT_NEAR(c.rgba[0], 0.2f, 1e-6);
        EXPECT_NEAR(c.rgba[3], 0.3f, 1e-6);
    }
}

TEST(TrailDrawing, SkipsHiddenTrailsAndDrawsEveryShownOneInRegistryOrder) {
    Trail t;
    // Declaration order is registry order, so the segments of first must come before those of
    // second.
    Motion hidden, first, second;
    hidden.record_steps(256);
    hidden.inst->trail_show = 0;
    first.record(10, 0, 0, 0.0);
    first.record(11, 0, 0, 1.0);
    second.record(20, 0, 0, 0.0);
    second.record(21, 0, 0, 1.0);
    second.record(22, 0, 0, 2.0);
    CustomObjViewport view;
    t.draw(view);
    const auto lines = view.calls_of(Kind::Line);
    // Two points give one segment and three give two; the full but hidden ring adds none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].a.x, 10);
    EXPECT_EQ(lines[1].a.x, 20);
    EXPECT_EQ(lines[2].b.x, 22);

    // switched back on, the kept ring is drawn again
    view.clear();
    hidden.inst->trail_show = 1;
    t.draw(view);
    EXPECT_EQ(view.calls_of(Kind::Line).size(), 255u + 3u);
}

TEST(TrailDrawing, MissingArgumentsDrawNothing) {
    Trail t;
    Motion m;
    // The ring holds enough points for nine segments, so an empty view can only come from the
    // missing argument.
    m.record_steps(10);
    CustomObjViewport view;
    t.handler.evaluate(nullptr, view.access());
    t.handler.evaluate(t.instance, nullptr);
    EXPECT_TRUE(view.calls().empty());
}
