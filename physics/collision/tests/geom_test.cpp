/*
 * Checks what collision shapes have in common: defaults, pool storage, bounds, queries, lists,
 * mass and submerged volume. The cases place a few shapes where the answer can be worked out by
 * hand, then compare. A query only improves on the hit record it is given, so a record is reset
 * with FreshHit before it is used again. Shape lists take their storage from the pool and return
 * it on Free. Clearing a list deletes the triangles in it but not the spheres, which is why the
 * other shapes can live on the stack.
 */
#include "physics/collision/geom.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/dynamics/entity.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A shape made of parts, as the compound and mesh shapes are: it lists its
// parts instead of itself.
class PartsGeom : public Geom {
public:
    // With this kind AddGeomOrParts goes on to CollectInBox below, while a plain Add still stores
    // the pointer to the whole shape.
    PartsGeom() : Geom(kPholmGeomCompound) {}
    void DebugDraw() override {}
    Geom* Clone() const override { return nullptr; }
    // The box is fixed and does not follow the parts, so a part has to stay within 100 units of
    // the origin to be covered by it.
    void GetBounds(PholmVec* min, PholmVec* max) const override {
        *min = P(-100, -100, -100);
        *max = P(100, 100, 100);
    }
    Geom* GetChild(int i) override { return parts[size_t(i)]; }
    // A part is skipped as soon as it shares one bit with the mask. The box is only handed on, not
    // tested here, and going back through AddGeomOrParts lets a part be made of parts itself.
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override {
        for (Geom* g : parts)
            if (!(g->category & mask))
                list->AddGeomOrParts(g, min, max, mask);
    }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
    std::vector<Geom*> parts;
};

// A triangle made on demand: lists delete it when cleared.
int g_trianglesDeleted = 0;
class MadeTriangle : public Geom {
public:
    MadeTriangle() : Geom(kPholmGeomTriangle) {}
    // Counts deletions made through a Geom pointer too, since the destructor is virtual. The
    // counter is global, so a test sets it to 0 before relying on it.
    ~MadeTriangle() override { ++g_trianglesDeleted; }
    void DebugDraw() override {}
    Geom* Clone() const override { return nullptr; }
    // Leaves both outputs unwritten, so this shape must not be put into a test that reads its
    // bounds.
    void GetBounds(PholmVec*, PholmVec*) const override {}
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
};

TEST_F(Collision, NewShapesCarryTheDefaults) {
    std::unique_ptr<Geom> shapes[] = {
        std::unique_ptr<Geom>(new BoxGeom(V(1, 1, 1))),
        std::unique_ptr<Geom>(new SphereGeom(1)),
        std::unique_ptr<Geom>(new EllipsoidGeom()),
        std::unique_ptr<Geom>(new CapsuleGeom(0.5f, 1)),
        std::unique_ptr<Geom>(new PartsGeom()),
    };
    // Runs parallel to the shapes above: entry i is the kind expected of shape i, so a new shape
    // needs an entry here and a new loop limit.
    const uint8_t kinds[] = {4, 6, 5, 7, 8};
    for (size_t i = 0; i < 5; ++i) {
        const Geom& g = *shapes[i];
        EXPECT_EQ(g.kind, kinds[i]);
        // The four convex shapes start with bits 0 and 1 set, the shape made of parts with bit 1
        // alone.
        EXPECT_EQ(g.flags, i < 4 ? 3 : 2);
        EXPECT_EQ(g.material, 0);
        EXPECT_EQ(g.userByte, 0);
        EXPECT_EQ(g.category, 0);
        EXPECT_EQ(g.auxMask, 0x200);
        EXPECT_EQ(g.body, nullptr);
        EXPECT_EQ(g.matrix, &g_pholmSettings.identity);
        EXPECT_EQ(g.userId, -1);
    }
    Geom& g = *shapes[0];
    g.AddFlags(kPholmGeomZeroDensity);
    g.ClearFlags(kPholmGeomQueryable);
    g.SetMaterial(-2);
    g.SetUserByte(7);
    // Uses the highest and lowest of 16 bits, so a category that was cut short or sign-extended
    // would not compare equal.
    g.SetCategory(0x8001);
    g.SetAuxMask(0x10);
    // Starting from 3, adding the zero density bit gives 0x0B and clearing the queryable bit
    // leaves 0x09.
    EXPECT_EQ(g.flags, 0x09);
    EXPECT_EQ(g.material, -2);
    EXPECT_EQ(g.userByte, 7);
    EXPECT_EQ(g.category, 0x8001);
    EXPECT_EQ(g.auxMask, 0x10);
    // The caller owns the clone. It takes over the changed flags and category, not the defaults of
    // a new box.
    std::unique_ptr<Geom> copy(g.Clone());
    EXPECT_EQ(copy->flags, 0x09);
    EXPECT_EQ(copy->category, 0x8001);
    EXPECT_EQ(static_cast<BoxGeom*>(copy.get())->halfSizes[2], 1.0f);
}

TEST_F(Collision, ShapesComeFromThePoolAndGoBack) {
    const uint32_t cls = PholmPoolClassOf(sizeof(BoxGeom));
    auto* box = new BoxGeom(V(1, 2, 3));
    ASSERT_NE(box, nullptr);
    // A block in use is not counted as free. The count has to be 0 here for the check after the
    // delete to equal exactly one block.
    EXPECT_EQ(PholmPool_FreeBytes(), 0u);
    Geom* asBase = box;
    delete asBase;  // the class of the whole object, through the base
    EXPECT_EQ(PholmPool_FreeBytes(), PholmPoolClassBytes(cls));
    // Asking for the same class again returns the block just freed, which also brings the free
    // count back to 0 for the last check. The old pointer is only compared, not followed.
    EXPECT_EQ(PholmPool_Alloc(cls), static_cast<void*>(box));
    {
        BoxGeom onStack(V(1, 1, 1));  // no pool involved
        EXPECT_EQ(onStack.kind, kPholmGeomBox);
    }
    EXPECT_EQ(PholmPool_FreeBytes(), 0u);
}

TEST_F(Collision, SweptBoundsGrowByMotionAndMargin) {
    BoxGeom box(V(1, 1, 1));
    PholmVec min, max;
    // Motion stretches only the side it points to, the margin both. In x the box goes from -1 -
    // 0.5 to 1 + 1 + 0.5, in y from -1 - 2 - 0.5 to 1 + 0.5.
    box.GetSweptBounds(&min, &max, V(1, -2, 0), 0.5f);
    EXPECT_VEC3_NEAR(min, -1.5f, -3.5f, -1.5f, 0);
    EXPECT_VEC3_NEAR(max, 2.5f, 1.5f, 1.5f, 0);
    PholmVec bmin = P(5, 5, 5), bmax = P(6, 6, 6);
    // Takes the union with the bounds passed in: the minimum drops from 5 to -1, while the maximum
    // stays at 6 because the box only reaches 1.
    box.AddToBounds(&bmin, &bmax);
    EXPECT_VEC3_NEAR(bmin, -1, -1, -1, 0);
    EXPECT_VEC3_NEAR(bmax, 6, 6, 6, 0);
}

TEST_F(Collision, QueryRecordDefaultsAndBoxes) {
    PholmRayQuery q = Ray(P(1, 2, 3), V(-2, 0, 4));
    EXPECT_EQ(q.flags, 3);
    EXPECT_EQ(q.groupMask, 0xFFFFu);
    EXPECT_EQ(q.ignoreMask, 0);
    EXPECT_EQ(q.secondMask, 0xFFFFu);
    EXPECT_EQ(q.motionMask, 3);
    PholmVec min, max;
    // The direction is the whole displacement, not a unit vector: x runs from 1 to 1 - 2 = -1, so
    // the ends have to be sorted for each axis.
    q.GetBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -1, 2, 3, 0);
    EXPECT_VEC3_NEAR(max, 1, 2, 7, 0);
    q.radius = 0.5f;
    q.GetSweptBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -1.5f, 1.5f, 2.5f, 0);
    EXPECT_VEC3_NEAR(max, 1.5f, 2.5f, 7.5f, 0);
}

TEST_F(Collision, QuerySettersAndSphereQuery) {
    // The fourth components stay as the caller gave them.
    PholmRayQuery q;
    // Init returns the query, which allows the setters to be chained onto it.
    q.Init(PholmVec{1, 2, 3, 1}, PholmVec{4, 5, 6, 0}).SetKind(7);
    EXPECT_EQ(q.start.w, 1.0f);
    EXPECT_EQ(q.direction.w, 0.0f);
    EXPECT_EQ(q.flags, 7);
    q.SetKind2(1);
    q.SetMask(0x12345);
    // The group mask keeps the low 16 bits, so 0x1FFFF becomes 0xFFFF, whereas the second mask
    // above keeps 0x12345 whole.
    q.SetId(0x1FFFF);
    EXPECT_EQ(q.motionMask, 1);
    EXPECT_EQ(q.secondMask, 0x12345u);
    EXPECT_EQ(q.groupMask, 0xFFFFu);
    q.SetId(0x8001);
    EXPECT_EQ(q.groupMask, 0x8001u);
    EXPECT_EQ(q.ignoreMask, 0);

    PholmSphereQuery s;
    s.Init(P(0, 0, 0), V(0, -2, 0), 0.25f);
    EXPECT_EQ(s.radius, 0.25f);
    EXPECT_EQ(s.flags, 3);
    EXPECT_EQ(s.groupMask, 0xFFFFu);
    EXPECT_EQ(s.motionMask, 3);
    PholmVec min, max;
    // The centre moves from y = 0 to -2 and the radius adds 0.25 at both ends, giving -2.25 to
    // 0.25.
    s.GetSweptBounds(&min, &max);
    EXPECT_VEC3_NEAR(min, -0.25f, -2.25f, -0.25f, 0);
    EXPECT_VEC3_NEAR(max, 0.25f, 0.25f, 0.25f, 0);
}

TEST_F(Collision, HitListStartsEmptyWithEveryEntryNoHit) {
    auto list = std::make_unique<PholmHitList>();
    // Fills the record with junk first, so that a field Init forgets to write cannot pass by
    // happening to be zero.
    std::memset(static_cast<void*>(list.get()), 0xA5, sizeof(PholmHitList));
    list->Init();
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->capacity, 256);
    // The entry pointer leads into the record itself, not to a separate allocation.
    EXPECT_EQ(list->entries, list->storage);
    for (const PholmRayHit& e : list->storage) {
        ASSERT_EQ(e.distance, 1.0f);
        ASSERT_EQ(e.body, nullptr);
        ASSERT_EQ(e.shape, nullptr);
    }
}

TEST_F(Collision, IgnoreMaskSkipsSharedCategories) {
    BoxGeom near(V(1, 1, 1)), far(V(1, 1, 1));
    const QoMtx atNear = Pose(3, 0, 0), atFar = Pose(6, 0, 0);
    near.SetMatrix(&atNear);
    far.SetMatrix(&atFar);
    near.SetCategory(0x4);
    PholmGeomList list;
    list.Init();
    near.CollectAll(&list, 0x4);
    far.CollectAll(&list, 0x4);
    EXPECT_EQ(list.count, 1);  // the near box shares the mask bit
    // The near box goes in after the far one, so finding it first below depends on distance and
    // not on list order.
    list.Add(&near);

    PholmRayQuery q = Ray(P(0, 0, 0), V(10, 0, 0));
    // One shared bit is enough: 0x6 and the near box's 0x4 have bit 2 in common. The far box is
    // then met at x = 5, half way along the ray.
    q.ignoreMask = 0x6;
    PholmRayHit hit = FreshHit();
    EXPECT_TRUE(list.RayTest(q, &hit));
    EXPECT_EQ(hit.shape, &far);
    EXPECT_NEAR(hit.distance, 0.5f, 1e-6f);
    q.ignoreMask = 0;
    hit = FreshHit();
    EXPECT_TRUE(list.RayTest(q, &hit));
    EXPECT_EQ(hit.shape, &near);

    // Nothing nearer than the record: untouched, false.
    PholmRayHit kept = FreshHit(0.1f);
    // A marker value: the near box lies at 0.2, beyond the record's 0.1, so neither the distance
    // nor any other field may change.
    kept.userByte = 99;
    EXPECT_FALSE(list.RayTest(q, &kept));
    EXPECT_EQ(kept.distance, 0.1f);
    EXPECT_EQ(kept.userByte, 99);
    list.Free();
    EXPECT_EQ(list.items, nullptr);
}

TEST_F(Collision, ShapeListsGrowAndFreeThroughThePool) {
    PholmGeomList list;
    list.Init();
    SphereGeom s(1);
    // A full list grows to twice its capacity plus 4: 0, 4, 12, 28. The same shape may be added
    // repeatedly, each time as an entry of its own.
    const uint16_t caps[] = {4, 4, 4, 4, 12, 12, 12, 12, 12, 12, 12, 12, 28};
    for (uint16_t cap : caps) {
        list.Add(&s);
        EXPECT_EQ(list.capacity, cap);
    }
    EXPECT_EQ(list.count, 13);
    list.Reserve(15);  // 15 free: nothing
    EXPECT_EQ(list.capacity, 28);
    list.Reserve(16);  // to 29, rounded up to 32
    EXPECT_EQ(list.capacity, 32);
    EXPECT_EQ(list.count, 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(list.items[i], &s);

    g_trianglesDeleted = 0;
    list.Add(new MadeTriangle());
    list.Add(new MadeTriangle());
    // Besides the two triangles the list holds 13 pointers to a sphere on the stack, which must
    // survive. Clear keeps the storage for reuse; only Free gives it up.
    list.Clear();
    EXPECT_EQ(g_trianglesDeleted, 2);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 32);
    const uint32_t before = PholmPool_FreeBytes();
    list.Free();
    EXPECT_EQ(PholmPool_FreeBytes() - before, 32 * sizeof(Geom*));  // the storage went back
    EXPECT_EQ(list.capacity, 0);

    // The 16-bit capacity stops at 65532; a full list ignores appends.
    for (int i = 0; i < 65540; ++i)
        list.Add(&s);
    // Growth restarts from 0 after Free and runs 4, 12, 28, 60 and so on up to 65532. The next
    // step would not fit in 16 bits, so the last 8 appends are dropped.
    EXPECT_EQ(list.capacity, 65532);
    EXPECT_EQ(list.count, 65532);
    list.Free();
}

TEST_F(Collision, ListsTakeConvexShapesByPointerAndOthersByParts) {
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    PartsGeom parts;
    parts.parts = {&a, &b};
    b.SetCategory(0x2);
    PholmGeomList list;
    list.Init();
    const PholmVec min = P(-1, -1, -1), max = P(1, 1, 1);
    // The convex box is filed as itself, its category 0 sharing nothing with the mask. The next
    // call finds the same box again through the parts, and lists do not remove duplicates.
    list.AddGeomOrParts(&a, min, max, 0x2);
    list.AddGeomOrParts(&parts, min, max, 0x2);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0], &a);
    EXPECT_EQ(list.items[1], &a);  // b's category shares the mask bit
    Entity bare, holder;
    holder.geom = &b;
    // An entity without a shape adds nothing. The mask is now 0, so the category of b no longer
    // keeps it out.
    list.AddEntityGeom(&bare, min, max, 0);
    list.AddEntityGeom(&holder, min, max, 0);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.items[2], &b);
    list.Free();
    holder.geom = nullptr;  // an entity deletes its shape; this one is on the stack
}

TEST_F(Collision, RayTestAllAddsTheExitOfConvexShapes) {
    BoxGeom box(V(1, 1, 1));
    BoxGeom inner(V(0.5f, 0.5f, 0.5f));
    PartsGeom parts;  // not convex: no reversed ray
    parts.parts = {&inner};
    const QoMtx at = Pose(0, 0, 3);
    inner.SetMatrix(&at);
    PholmGeomList list;
    list.Init();
    list.Add(&box);
    list.Add(&parts);
    const PholmRayQuery q = Ray(P(-5, 0, 0), V(10, 0, 0));
    PholmRayHit hits[4] = {FreshHit(), FreshHit(), FreshHit(), FreshHit()};
    // The box gives two hits, entry and exit. Entry is at x = -1, 4 of 10 units along; the exit is
    // found by a ray run back from x = 5 to the face at x = 1, again 4 of 10.
    EXPECT_EQ(list.RayTestAll(q, hits, 4), 2);
    EXPECT_NEAR(hits[0].distance, 0.4f, 1e-6f);
    EXPECT_VEC3_NEAR(hits[0].normal, -1, 0, 0, 0);
    EXPECT_NEAR(hits[1].distance, 0.4f, 1e-6f);  // measured from the end
    EXPECT_VEC3_NEAR(hits[1].point, 1, 0, 0, 1e-6f);
    EXPECT_VEC3_NEAR(hits[1].normal, 1, 0, 0, 0);
    EXPECT_EQ(hits[2].distance, 1.0f);  // the parts shape missed

    PholmRayHit one[1] = {FreshHit()};
    // With room for one record the entry is kept and the exit is left out, and the return value
    // counts only what was written.
    EXPECT_EQ(list.RayTestAll(q, one, 1), 1);
    EXPECT_NEAR(one[0].distance, 0.4f, 1e-6f);
    list.Free();
}

TEST_F(Collision, ListSweepFiltersByTheQueryAndTheBounds) {
    // Five spheres in a row along x, each with a body.
    Entity bodies[5];
    SphereGeom spheres[5] = {SphereGeom(0.5f), SphereGeom(0.5f), SphereGeom(0.5f), SphereGeom(0.5f),
                             SphereGeom(0.5f)};
    PholmGeomList list;
    list.Init();
    for (int i = 0; i < 5; ++i) {
        // Sets the x translation, so the centres lie at 2, 4, 6, 8 and 10. Shape and body share
        // this matrix through the pointer set below.
        bodies[i].matrix.m[3][0] = 2.0f + 2.0f * float(i);
        spheres[i].SetBody(&bodies[i]);
        spheres[i].SetMatrix(&bodies[i].matrix);
        list.Add(&spheres[i]);
    }
    bodies[0].layer = kPholmLayerDynamic | 3;  // group 3
    bodies[1].layer = kPholmLayerStatic;
    spheres[2].SetCategory(0x10);
    spheres[3].ClearFlags(kPholmGeomQueryable);
    // It surrounds the start of the query, so it would get in the way of the spheres if shapes
    // without a body were tested.
    BoxGeom loose(V(1, 1, 1));  // no body: passed over
    list.Add(&loose);

    PholmRayQuery q = Ray(P(0, 0, 0), V(20, 0, 0));
    q.radius = 0.25f;
    // Together the filters leave only the last sphere: the first falls to its group, the second to
    // being static, the third to its category and the fourth to its cleared flag.
    q.groupMask = 0xFFFF & ~(1u << 3);
    q.ignoreMask = 0x10;
    q.motionMask = 2;  // dynamic only
    PholmRayHit hit = FreshHit();
    // Clears the normal including w, so the w of 1 checked below must have been written by the
    // sweep.
    hit.normal = V(0, 0, 0, 0);
    ASSERT_TRUE(list.SweepTest(q, &hit));
    EXPECT_EQ(hit.shape, &spheres[4]);
    // The surfaces touch when the centres are 0.5 + 0.25 = 0.75 apart, so the moving centre stops
    // at 9.25, which is 0.4625 of the path.
    EXPECT_NEAR(hit.distance, (10.0f - 0.75f) / 20.0f, 1e-5f);
    EXPECT_VEC3_NEAR(hit.normal, -1, 0, 0, 1e-4f);
    EXPECT_EQ(hit.normal.w, 1.0f);
    EXPECT_VEC3_NEAR(hit.point, 9.5f, 0, 0, 1e-4f);  // on the sphere's surface

    // With static bodies and group 3 let in again, the first sphere passes and is the nearest.
    q.motionMask = 3;
    q.groupMask = 0xFFFF;
    hit = FreshHit();
    ASSERT_TRUE(list.SweepTest(q, &hit));
    EXPECT_EQ(hit.shape, &spheres[0]);

    // A swept box that meets none of the spheres' bounds tests nothing.
    PholmRayQuery off = Ray(P(0, 5, 0), V(20, 0, 0));
    // The sweep reaches down to y = 4.75, while the spheres end at y = 0.5.
    off.radius = 0.25f;
    hit = FreshHit();
    EXPECT_FALSE(list.SweepTest(off, &hit));
    EXPECT_EQ(hit.distance, 1.0f);
    list.Free();
}

TEST_F(Collision, BaseTestsRunOverTheParts) {
    Entity body;
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    const QoMtx atA = Pose(6, 0, 0), atB = Pose(3, 0, 0);
    a.SetMatrix(&atA);
    b.SetMatrix(&atB);
    a.SetBody(&body);
    b.SetBody(&body);
    PartsGeom parts;
    // The farther box is listed first, so taking the first hit instead of the nearest would give
    // the wrong part.
    parts.parts = {&a, &b};
    PholmRayQuery q = Ray(P(0, 0, 0), V(10, 0, 0));
    PholmRayHit hit = FreshHit();
    EXPECT_TRUE(parts.RayTest(q, &hit));
    EXPECT_EQ(hit.shape, &b);
    EXPECT_NEAR(hit.distance, 0.2f, 1e-6f);
    q.radius = 0.5f;
    hit = FreshHit();
    EXPECT_TRUE(parts.SweepTest(q, &hit));
    EXPECT_EQ(hit.shape, &b);
    // The face of b is at x = 2, and the swept sphere touches it 0.5 earlier: 1.5 of 10 units.
    EXPECT_NEAR(hit.distance, 0.15f, 2e-5f);
    q.shape = &a;
    hit = FreshHit();
    EXPECT_FALSE(b.CastTest(q, &hit));     // a moves away from b
    EXPECT_GT(PholmPool_FreeBytes(), 0u);  // the local lists went back to the pool
}

TEST_F(Collision, MassFromDensityAndTheZeroDensityFlag) {
    PholmMaterial_Get(2)->density = 1.0f;
    PholmMaterial_Get(0)->density = 3.0f;
    BoxGeom box(V(1, 1, 1));
    box.SetMaterial(2);
    PholmMassProps m{};
    // A negative mass asks for one worked out from the material's density: volume 2 x 2 x 2 times
    // 1 gives 8.
    box.ComputeMass(-1.0f, &m);
    EXPECT_FLOAT_EQ(m.mass, 8.0f);
    box.SetMaterial(-3);  // outside the table: the first entry
    EXPECT_FLOAT_EQ(box.GetDensity(), 3.0f);
    box.AddFlags(kPholmGeomZeroDensity);
    // The flag overrides the material, whose density is still 3, but not a mass given outright as
    // in the call below.
    box.ComputeMass(-1.0f, &m);
    EXPECT_EQ(m.mass, 0.0f);
    box.ComputeMass(5.0f, &m);  // a given mass stands
    EXPECT_EQ(m.mass, 5.0f);
}

TEST_F(Collision, SubmergedVolumeOfBoxes) {
    BoxGeom cube(V(1, 1, 1));
    const float heights[] = {-2.0f, -1.0f, -0.5f, 0.0f, 0.75f, 1.0f, 3.0f};
    for (float w : heights) {
        PholmVec centroid = V(0, 0, 0);
        float volume = 0.0f;
        // The centroid is summed weighted by volume, so it has to be divided by the volume before
        // use.
        cube.AccumulateSubmerged(w, &centroid, &volume);
        // The water depth in a cube from y = -1 to 1 over a base of 4. At level 0.75 the depth is
        // 1.75, the volume 7 and the centroid at y = -0.125.
        const float depth = w < -1.0f ? 0.0f : (w > 1.0f ? 2.0f : w + 1.0f);
        EXPECT_NEAR(volume, 4.0f * depth, 1e-5f) << w;
        // A dry cube has no volume to divide by.
        if (depth > 0.0f) {
            EXPECT_NEAR(centroid.y / volume, -1.0f + depth / 2.0f, 1e-5f) << w;
        }
    }
    // A tilted cube cut through its centre: by symmetry half its volume, with
    // the cuts passing through corners and edges of every kind.
    const QoMtx tilted = Pose(0, 5, 0, 0x1234, 0x0567, 0x2345);
    cube.SetMatrix(&tilted);
    PholmVec centroid = V(0, 0, 0);
    float volume = 0.0f;
    cube.AccumulateSubmerged(5.0f, &centroid, &volume);
    // The cube's volume is 8 and the water line runs through its centre at y = 5, so 4 is under
    // water.
    EXPECT_NEAR(volume, 4.0f, 1e-4f);
    EXPECT_LT(centroid.y / volume, 5.0f);
    // Accumulators add up.
    cube.AccumulateSubmerged(5.0f, &centroid, &volume);
    EXPECT_NEAR(volume, 8.0f, 2e-4f);
}

TEST_F(Collision, SubmergedTriangleRule) {
    // One triangle wholly under water: the tetrahedron with (0, w, 0).
    PholmVec c = V(0, 0, 0);
    float v = 0.0f;
    // Wound so that its normal points down, out of the body, which makes the volume count as
    // positive.
    PholmSubmergedTriangle(P(0, -3, 0), P(1, -3, 0), P(0, -3, 1), 0.0f, &c, &v);
    EXPECT_NEAR(v, 0.5f, 1e-6f);  // base 1/2 at height 3, over 3
    // The tetrahedron's centroid is the mean of its corners, (-3 - 3 - 3 + 0) / 4 = -9/4, and is
    // added multiplied by the volume.
    EXPECT_NEAR(c.y, v * (-9.0f / 4.0f), 1e-6f);
    // Wholly above: nothing.
    v = 0.0f;
    PholmSubmergedTriangle(P(0, 1, 0), P(0, 1, 1), P(1, 1, 0), 0.0f, &c, &v);
    EXPECT_EQ(v, 0.0f);
}

}  // namespace
