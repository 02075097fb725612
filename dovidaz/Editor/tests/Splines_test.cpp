/*
 * Exercises spline objects and their knots through the editor's global helpers: point storage,
 * rebuilding points from knots, splines made from scene data, knot ordering and property edits.
 * Most tests follow one path: AddKnot hangs knots on a spline, Rebuild turns them into points, and
 * the points are read back with GetPoint or Xs. Some splines live on the stack and others belong
 * to g_splineHelper, which must know a spline before it will delete it. The helpers and the level
 * editor are shared by all tests, so the fixture empties the spline list and initialises the
 * helpers again after each one.
 */
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Maths/vuspline.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SplinesTest : RegistryTest {
    void TearDown() override {
        // The head is read afresh each round, because the spline is unlinked and then deleted.
        // Everything in this list must therefore come from the heap.
        while (SplineObject* s = g_splineHelper.splines.Head()) {
            g_splineHelper.splines.Remove(s);
            delete s;
        }
        StaticInit_EditorHelpers();
        RegistryTest::TearDown();
    }
    static SplineKnot* AddKnot(SplineObject& spline, float x, float y, float z) {
        // The same point is written three times, each with w 1, and the last four floats are zero.
        float key[16] = {x, y, z, 1.0f, x, y, z, 1.0f, x, y, z, 1.0f};
        // Passing the spline as the owner is what links the knot into spline.knots.
        return static_cast<SplineKnot*>(static_cast<PlaceableBase*>(
            g_knotHelper.CreateObject(key, 0, 0, static_cast<PlaceableBase*>(&spline), nullptr)));
    }
    static std::vector<float> Xs(const SplineObject& spline) {
        std::vector<float> xs;
        VuVec p;
        // GetPoint answers false for the first index past the end, which stops the loop, so a
        // spline without points gives an empty list.
        for (int32_t i = 0; spline.GetPoint(i, &p); ++i)
            xs.push_back(p.x);
        return xs;
    }
};

TEST_F(SplinesTest, PointsFillBlocksOfSixteenAndAnswerQueries) {
    SplineObject spline;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(spline.AddPoint(float(i), 0.0f, 0.0f));
    EXPECT_EQ(spline.GetPointCount(), 20);
    // Twenty points fill one block of 16 and put 4 in a second.
    EXPECT_EQ(spline.blocks.GetCount(), 2);
    VuVec p;
    // Indices 16 to 19 lie in the second block, so these reads must step over the first.
    for (int i = 16; i < 20; ++i) {
        ASSERT_TRUE(spline.GetPoint(i, &p));
        EXPECT_EQ(p.x, float(i));
    }
    // No point has this x, so a failed query that still wrote its output would show.
    p.x = -7.0f;
    EXPECT_FALSE(spline.GetPoint(20, &p));
    EXPECT_FALSE(spline.GetPoint(-1, &p));
    EXPECT_EQ(p.x, -7.0f);  // unchanged
    // Twenty points one unit apart make 19 segments of length 1.
    EXPECT_EQ(spline.Length(), 19.0f);
    // Half of 19 is 9.5, which lies between points 9 and 10, so the place is interpolated and not
    // snapped to a point.
    spline.PlaceAlong(0.5f);
    EXPECT_EQ(spline.follow.m[3][0], 9.5f);
    spline.ResetPoints();
    EXPECT_EQ(spline.GetPointCount(), 0);
    EXPECT_EQ(spline.blocks.GetCount(), 0);

    // A square in x and z: inside and outside, with and without the closing
    // segment stored.
    for (const float* c : {(const float[]){0, 0}, (const float[]){4, 0}, (const float[]){4, 4},
                           (const float[]){0, 4}})
        spline.AddPoint(c[0], 0.0f, c[1]);
    EXPECT_TRUE(spline.ContainsXZ(QoVec{2, 0, 2}));
    EXPECT_FALSE(spline.ContainsXZ(QoVec{5, 0, 2}));
    EXPECT_FALSE(spline.ContainsXZ(QoVec{2, 0, -1}));
    // Stores the corner (0, 0) a second time, so the edge along x 0 now has both its ends in the
    // list. The outside point at x -1 below lies just beyond that edge.
    spline.AddPoint(0.0f, 0.0f, 0.0f);
    spline.closed = 1;
    EXPECT_TRUE(spline.ContainsXZ(QoVec{2, 0, 2}));
    EXPECT_FALSE(spline.ContainsXZ(QoVec{-1, 0, 2}));
}

TEST_F(SplinesTest, RebuildUsesTheKnotsBelowTheMinimumStepAndSamplesTheCurveFromIt) {
    SplineObject spline;
    AddKnot(spline, 0, 0, 0);
    AddKnot(spline, 1, 0, 0);
    AddKnot(spline, 2, 0, 0);
    // This step is under the minimum, so the knots themselves become the points.
    spline.step = 0.09f;
    spline.height = 3.0f;
    spline.drop = 1;
    spline.closed = 1;
    spline.Rebuild();
    EXPECT_EQ(Xs(spline), (std::vector<float>{0, 1, 2, 0}));  // closed: the first again
    VuVec p;
    ASSERT_TRUE(spline.GetPoint(1, &p));
    EXPECT_EQ(p.y, -7.0f);                    // dropped 10, raised 3
    // The repeated first point counts too: (0 + 1 + 2 + 0) / 4 is 0.75, where the three knots
    // alone would give 1.
    EXPECT_EQ(spline.matrix.m[3][0], 0.75f);  // the average of the points
    EXPECT_EQ(spline.matrix.m[3][1], -7.0f);

    // Sampling a straight chain every 0.25 carries the remainder over the
    // knots; the translation is the average. Points along a segment are
    // found to within the measuring tolerance of their distance.
    spline.step = 0.25f;
    // Height, drop and closing are cleared so that only the sampling shows. The second Rebuild
    // replaces the four earlier points and does not add to them.
    spline.height = 0.0f;
    spline.drop = 0;
    spline.closed = 0;
    spline.Rebuild();
    const std::vector<float> xs = Xs(spline);
    // The chain is 2 long, so steps of 0.25 give 0 to 1.75, eight points, and the end at 2 is not
    // stored. Their sum is 7, and 7 / 8 is the 0.875 expected below.
    ASSERT_EQ(xs.size(), 8u);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 0.25f * float(i), kSplineFlatness) << i;
    EXPECT_NEAR(spline.matrix.m[3][0], 0.875f, kSplineFlatness);

    // Tangents: a lone knot keeps its handles on itself; neighbours pull them
    // 0.1 of the way.
    SplineObject lone;
    SplineKnot* k = AddKnot(lone, 5, 6, 7);
    // The handles are moved away first, so finding 5 in them proves that AutoTangents wrote them.
    k->in[0] = k->out[0] = 99.0f;
    lone.AutoTangents();
    EXPECT_EQ(k->in[0], 5.0f);
    EXPECT_EQ(k->out[0], 5.0f);
    spline.AutoTangents();
    const SplineKnot* middle = spline.knots.Head()->Next();
    // The neighbours are at 0 and 2, a span of 2, so the handles lie 0.2 to each side of the knot
    // at 1. The head has only the knot at 1 to follow, a span of 1, which gives 0.1.
    EXPECT_NEAR(middle->out[0], 1.2f, 1e-6f);
    EXPECT_NEAR(middle->in[0], 0.8f, 1e-6f);
    EXPECT_NEAR(spline.knots.Head()->out[0], 0.1f, 1e-6f);

    // A copy takes the knots and settings but not the knots' place.
    spline.knots.Head()->place = 4;
    SplineObject* copy = spline.Duplicate(nullptr, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->knots.GetCount(), 3);
    EXPECT_EQ(copy->knots.Head()->place, 0);
    EXPECT_EQ(copy->step, 0.25f);
    // The copy has its points at once, with no Rebuild call from here.
    EXPECT_EQ(copy->GetPointCount(), 8);
    delete copy;
}

TEST_F(SplinesTest, SceneSplinesKeepTheirBakedPointsAndCloseWhenTheirEndsMeet) {
    const float loop[] = {0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 0.3f};  // ends 0.3 apart
    const float open[] = {0, 0, 0, 10, 0, 0};
    // The first number is the count the entry claims and the last the count it holds, at three
    // floats a point.
    const QoSceneSpline baked[] = {{4, "Fence", loop, 4},
                                   {2, "FenceGate", open, 2},
                                   {9, "Broken", open, 2}};  // claims more than it holds
    QoScene scene = {};
    scene.splines = baked;
    scene.splineCount = 3;
    // The slot points at a scene on this stack, so it is cleared again at the end of the test.
    g_levelEditor.scenes[3].scene = &scene;
    g_splineHelper.OnSceneAdded(3);
    EXPECT_EQ(g_splineHelper.CountObjects(nullptr), 2);

    // Names are found without regard to case.
    SplineObject* fence = g_splineHelper.FindSpline("FENCE");
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->closed, 1);
    EXPECT_EQ(fence->GetSceneIndex(), 3);
    EXPECT_EQ(fence->attributes & kPlaceableAttrSceneMade, kPlaceableAttrSceneMade);
    EXPECT_EQ(fence->GetPointCount(), 4);
    fence->Rebuild();  // the baked points stay; the translation moves to their average
    EXPECT_EQ(fence->GetPointCount(), 4);
    // The averages over the four baked points are (0 + 4 + 4 + 0) / 4 in x and (0 + 0 + 4 + 0.3) /
    // 4 in z.
    EXPECT_EQ(fence->matrix.m[3][0], 2.0f);
    EXPECT_NEAR(fence->matrix.m[3][2], 1.075f, 1e-6f);
    SplineObject* gate = g_splineHelper.FindSpline("FenceGate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->closed, 0);
    SplineObject* found[4] = {};
    // Fence and FenceGate both match, so part of a name is enough here. The last argument caps the
    // results, as the next call shows.
    EXPECT_EQ(g_splineHelper.FindSplines("fence", found, 4), 2);
    EXPECT_EQ(g_splineHelper.FindSplines("fence", found, 1), 1);
    EXPECT_EQ(g_splineHelper.FindSpline("Broken"), nullptr);

    // Building: no splines are made.
    g_splineHelper.building = 1;
    // The same scene made two splines above, so an unchanged count shows that the flag held it
    // back.
    g_splineHelper.OnSceneAdded(3);
    EXPECT_EQ(g_splineHelper.CountObjects(nullptr), 2);
    g_splineHelper.building = 0;

    // A spline whose knots all go is deleted with its last knot; the scene's
    // removal takes the rest.
    AddKnot(*gate, 1, 1, 1);
    SplineKnot* last = AddKnot(*gate, 2, 2, 2);
    // One knot is left after this, so the spline stays. Deleting that one frees gate, which must
    // not be used from there on.
    g_knotHelper.DeleteObject(static_cast<PlaceableBase*>(gate->knots.Head()), 0, nullptr, nullptr);
    EXPECT_EQ(g_splineHelper.CountObjects(nullptr), 2);
    g_knotHelper.DeleteObject(static_cast<PlaceableBase*>(last), 0, nullptr, nullptr);
    EXPECT_EQ(g_splineHelper.CountObjects(nullptr), 1);
    // The helper does not hold this spline, so it must answer 0 and leave the stack object alone.
    SplineObject stranger;
    EXPECT_EQ(
        g_splineHelper.DeleteObject(static_cast<PlaceableBase*>(&stranger), 0, nullptr, nullptr),
        0);
    g_splineHelper.OnSceneRemoved(3);
    EXPECT_EQ(g_splineHelper.CountObjects(nullptr), 0);
    g_levelEditor.scenes[3] = SceneSlot{};
}

TEST_F(SplinesTest, KnotsFindTheirPlaceAndKeepGroupsTogether) {
    SplineObject spline;
    SplineKnot* a = AddKnot(spline, 0, 0, 0);
    SplineKnot* b = AddKnot(spline, 10, 0, 0);
    SplineKnot* c = AddKnot(spline, 20, 0, 0);
    SplineKnot* mid = AddKnot(spline, 5, 0, 1);  // nearest the first segment
    // AddKnot put the knot last. It is 1 away from the segment between a and b but about 5.1 from
    // the one between b and c, so it moves in behind a.
    spline.InsertKnotNearest(mid);
    std::vector<SplineKnot*> order;
    for (SplineKnot* k = spline.knots.Head(); k; k = k->Next())
        order.push_back(k);
    EXPECT_EQ(order, (std::vector<SplineKnot*>{a, mid, b, c}));
    // The insertion numbers the places again: c was third and is now fourth.
    EXPECT_EQ(c->place, 3);
    SplineKnot* end = AddKnot(spline, 21, 0, 0);  // past the last knot
    spline.InsertKnotNearest(end);
    EXPECT_EQ(spline.knots.Tail(), end);

    // In list order the places are now 1, 0, 1, 0, 2. Knots sharing a place are brought together,
    // and the groups follow their first appearance, not their value: 1 (a, b), 0 (mid, c), 2
    // (end). The places then run from 0 to 4.
    a->place = 1;
    mid->place = 0;
    b->place = 1;
    c->place = 0;
    end->place = 2;
    spline.RenumberKnots();
    order.clear();
    for (SplineKnot* k = spline.knots.Head(); k; k = k->Next())
        order.push_back(k);
    EXPECT_EQ(order, (std::vector<SplineKnot*>{a, b, mid, c, end}));
    EXPECT_EQ(end->place, 4);
    VuVec at;
    ASSERT_TRUE(spline.GetKnotPos(2, &at));
    EXPECT_EQ(at.x, 5.0f);
    EXPECT_FALSE(spline.GetKnotPos(5, &at));
}

}  // namespace

namespace {

TEST_F(SplinesTest, KnotAndSplinePropertiesNameKnotsAndResetPointsOnEdit) {
    EdClassInfo* record = SplineHelper::RegisterClasses();
    ASSERT_NE(record, nullptr);
    // Registering the splines has registered the knots too, and the knot class becomes a component
    // of the spline class.
    EdClassInfo* knotClass = g_knotHelper.classInfo;
    ASSERT_NE(knotClass, nullptr);
    ASSERT_NE(knotClass->paramsClass, nullptr);
    EXPECT_STREQ(knotClass->paramsClass->name, "KnotParams");
    ASSERT_NE(record->components.Head(), nullptr);
    EXPECT_EQ(record->components.Head()->componentClass, knotClass);

    // Made by the helper and not on the stack, since the DeleteObject at the end only takes
    // splines the helper holds.
    auto* spline = static_cast<SplineObject*>(
        static_cast<PlaceableBase*>(g_splineHelper.CreateObject(nullptr, 0, 0, nullptr, nullptr)));
    ASSERT_NE(spline, nullptr);
    spline->SetName("Road");
    AddKnot(*spline, 0, 0, 0);
    SplineKnot* second = AddKnot(*spline, 1, 0, 0);
    char text[32] = {};
    EdRef* splineRef = knotClass->FindRef("Spline", 0);
    ASSERT_NE(splineRef, nullptr);
    splineRef->GetValue(static_cast<PlaceableBase*>(second), splineRef->typeIndex, text,
                        sizeof text);
    // The text is the spline's name and the knot's index, counted from 0.
    EXPECT_STREQ(text, "Road_1");

    spline->step = 0.01f;
    spline->Rebuild();
    EXPECT_EQ(spline->GetPointCount(), 2);
    EdRef* pos = knotClass->FindRef("Pos", 0);
    // The w of 0 is deliberate: the setter must store 1 there whatever it is given.
    const float moved[4] = {5, 6, 7, 0};
    pos->SetValue(static_cast<PlaceableBase*>(second), pos->typeIndex, moved, 16);
    EXPECT_EQ(second->pos[3], 1.0f);
    EXPECT_EQ(spline->GetPointCount(), 2);  // reset-on-edit is off
    g_splineHelper.resetOnEdit = 1;
    // The value is the same as before, so it is the act of setting that clears the points, not a
    // difference.
    pos->SetValue(static_cast<PlaceableBase*>(second), pos->typeIndex, moved, 16);
    EXPECT_EQ(spline->GetPointCount(), 0);
    // Brings the points back, so that the next reset can be seen.
    spline->Rebuild();
    EdRef* drop = record->FindRef("Drop", 0);
    // Any value but 0 or 1 would do: the setter must store a plain 1.
    const int32_t five = 5;
    drop->SetValue(static_cast<PlaceableBase*>(spline), drop->typeIndex, &five, 4);
    EXPECT_EQ(spline->drop, 1);
    EXPECT_EQ(spline->GetPointCount(), 0);
    g_splineHelper.DeleteObject(static_cast<PlaceableBase*>(spline), 0, nullptr, nullptr);
}

}  // namespace
