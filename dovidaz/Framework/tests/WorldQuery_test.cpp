/*
 * Checks the world queries: ground probes answered by an installed backend, ray and sphere casts
 * through the physics world, contact search, entity placement, the lookup from scene instances to
 * bodies, physics data loading and camera distance. The backend, the world and the ray result
 * record are shared state behind free functions, so the WorldQuery and WorldRays fixtures reset it
 * around each test. A cast that has a world fills the one result record, and the accessors read
 * what that record holds at the time, which lets tests write to it directly.
 */
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "physics/collision/geom.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Notes what reaches it and answers with fixed values. The slot, height, normal and object queries
// are left at the base class's defaults, which later tests check through this type.
struct Recorder final : WorldQueryBackend {
    std::vector<int32_t> kinds;
    std::vector<std::pair<Entity*, int32_t>> entityCalls;
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec*, float, float, float, int32_t, int32_t,
                            int32_t kind) override {
        kinds.push_back(kind);
        return 1.5f;
    }
    int32_t FloorSurface() override { return 4; }
    void SetEntityInWorld(Entity* e, int32_t in) override { entityCalls.push_back({e, in}); }
};

// Tests install backends that live on their own stack, and the reset keeps the next test from
// calling one that is gone.
struct WorldQuery : ::testing::Test {
    void SetUp() override { WorldQueryResetForTests(); }
    void TearDown() override { WorldQueryResetForTests(); }
};

TEST_F(WorldQuery, WithoutABackendNothingIsFound) {
    const QoVec p = {0, 0, 0};
    EXPECT_EQ(World_GetCollisionScene(), nullptr);
    EXPECT_EQ(ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetFloorSurface(), -1);
    int body = 0;
    // Only an address dressed up as an entity: it can be passed through and compared, but must not
    // be dereferenced.
    Entity* e = reinterpret_cast<Entity*>(&body);
    EXPECT_EQ(World_SetEntityInWorld(e, 0), e);
}

TEST_F(WorldQuery, TheFlaggedKindLastsOneProbe) {
    Recorder world;
    World_SetQueryBackend(&world);
    const QoVec p = {0, 0, 0};
    // The flag is used up by one probe: the first records the flagged kind and the second the
    // normal one.
    GroundProbe_FlagNext();
    EXPECT_EQ(ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0), 1.5f);
    ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0);
    EXPECT_EQ(world.kinds, (std::vector<int32_t>{kGroundProbeKindFlagged, kGroundProbeKindNormal}));
    EXPECT_EQ(GroundProbe_GetFloorSurface(), 4);
}

TEST_F(WorldQuery, NoEntityPassesThroughUntouched) {
    Recorder world;
    World_SetQueryBackend(&world);
    // Null and EntityNone() both mean no entity; they come back as given and the backend is not
    // called.
    EXPECT_EQ(World_SetEntityInWorld(EntityNone(), 0), EntityNone());
    EXPECT_EQ(World_SetEntityInWorld(nullptr, 1), nullptr);
    EXPECT_TRUE(world.entityCalls.empty());
    int body = 0;
    Entity* e = reinterpret_cast<Entity*>(&body);
    World_SetEntityInWorld(e, 0);
    World_SetEntityInWorld(e, 1);
    EXPECT_EQ(world.entityCalls, (std::vector<std::pair<Entity*, int32_t>>{{e, 0}, {e, 1}}));
}

struct Slots final : WorldQueryBackend {
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec*, float, float, float, int32_t, int32_t, int32_t) override {
        return 0.0f;
    }
    // Differs from the 10 that ProbeSlot gives for slot 1, so the expected 10 shows that the floor
    // surface is asked through ProbeSlot.
    int32_t FloorSurface() override { return 7; }
    int32_t ProbeSlot(int32_t slot) override { return slot == 4 ? -1 : slot * 10; }
    void SetEntityInWorld(Entity*, int32_t) override {}
};

TEST_F(WorldQuery, ProbeSlotsAndTheIgnoredGroup) {
    // A backend knowing floors alone answers the other slots with -1.
    Recorder floorsOnly;
    World_SetQueryBackend(&floorsOnly);
    EXPECT_EQ(GroundProbe_GetFloorSurface(), 4);
    EXPECT_EQ(GroundProbe_GetCeilingSurface(), -1);
    EXPECT_EQ(GroundProbe_GetFloorFlags(), -1);
    EXPECT_EQ(GroundProbe_GetCeilingFlags(), -1);
    Slots four;
    World_SetQueryBackend(&four);
    // The four getters read slots 1 to 4 in this order; the backend's -1 for slot 4 is handed on
    // unchanged.
    EXPECT_EQ(GroundProbe_GetFloorSurface(), 10);
    EXPECT_EQ(GroundProbe_GetCeilingSurface(), 20);
    EXPECT_EQ(GroundProbe_GetFloorFlags(), 30);
    EXPECT_EQ(GroundProbe_GetCeilingFlags(), -1);
    EXPECT_EQ(GroundProbe_SetIgnoredGroup(5), 5);
    EXPECT_EQ(GroundProbe_GetIgnoredGroup(), 5);
    EXPECT_EQ(GroundProbe_SetIgnoredGroup(0), 0);
}

struct SlotHits final : WorldQueryBackend {
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec*, float, float, float, int32_t, int32_t, int32_t) override {
        return 0.0f;
    }
    int32_t FloorSurface() override { return 1; }
    // Height and normal both carry the slot number, so a wrong slot shows in the value: 102 can
    // only be slot 2.
    float ProbeSlotHeight(int32_t slot) override { return 100.0f + slot; }
    QoVec ProbeSlotNormal(int32_t slot) override { return {float(slot), 0.0f, 0.0f}; }
    int32_t ProbeFloorObject() override { return 12; }
    void SetEntityInWorld(Entity*, int32_t) override {}
};

TEST_F(WorldQuery, ProbeSlotHeightsNormalsAndTheFloorObject) {
    // Without a backend, and from a backend that does not say, nothing was
    // found: no height, straight up, no object.
    for (int32_t slot = kGroundProbeFloor; slot <= kGroundProbeMaskedCeiling; ++slot) {
        EXPECT_EQ(GroundProbe_GetSlotHeight(slot), kNoGroundHeight);
        EXPECT_EQ(GroundProbe_GetSlotNormal(slot).y, 1.0f);
    }
    EXPECT_EQ(GroundProbe_GetFloorObject(), -1);
    Recorder floorsOnly;
    World_SetQueryBackend(&floorsOnly);
    EXPECT_EQ(GroundProbe_GetSlotHeight(kGroundProbeMaskedFloor), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetFloorObject(), -1);

    SlotHits hits;
    World_SetQueryBackend(&hits);
    EXPECT_EQ(GroundProbe_GetSlotHeight(kGroundProbeCeiling), 102.0f);
    EXPECT_EQ(GroundProbe_GetSlotNormal(kGroundProbeMaskedFloor).x, 3.0f);
    EXPECT_EQ(GroundProbe_GetFloorObject(), 12);
    // Slots outside 1 to 4 never reach the backend.
    EXPECT_EQ(GroundProbe_GetSlotHeight(0), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetSlotHeight(5), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetSlotNormal(5).x, 0.0f);
}

TEST_F(WorldQuery, VectorHelpers) {
    const QoVec up = {0, 1, 0};
    const QoVec v = {1, -2, 3};
    QoVec out;
    // Reflection is v - 2 (v . n) n: the dot product is -2, so y becomes -2 + 4 = 2. The call
    // returns the input vector, not the output.
    EXPECT_EQ(VecReflect(&up, &v, &out), &v);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    // Sliding removes the part along the normal but leaves 0.0003 on the normal's side here, so y
    // ends slightly above 0.
    VecSlide(&up, &v, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_NEAR(out.y, 0.0003f, 1e-6f);
    EXPECT_EQ(out.z, 3.0f);
}

// A small world: a static slab whose top is y = 0 and a dynamic box in
// group 3 centred at (3, 0.5, 0).
struct WorldRays : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
        world = NewWorld();
        floor = Floor(2.0f);
        // The user byte is what a hit reports as its surface, so 9 means the floor and 4 the box.
        floor->geom->SetUserByte(9);
        EXPECT_TRUE(world->AddEntity(floor));
        box = UnitBox(Pose(3, 0.5f, 0));
        box->SetLayer(uint8_t((box->GetLayer() & ~kPholmLayerGroupMask) | 3));
        box->geom->SetUserByte(4);
        EXPECT_TRUE(world->AddEntity(box));
        EXPECT_EQ(World_SetCollisionScene(nullptr, world), world);
    }
    void TearDown() override {
        // The query state still points at the world, so it is reset before the base fixture takes
        // the world away.
        WorldQueryResetForTests();
        WorldTest::TearDown();
    }
    PholmWorld* world = nullptr;
    RigidBody* floor = nullptr;
    RigidBody* box = nullptr;
};

TEST_F(WorldRays, WithoutAWorldNothingIsTouched) {
    World_SetPhysicsWorld(nullptr);
    // Marks the record with values a cast would overwrite. With no world the call returns a miss
    // and leaves both record and displacement as they were, yet it still counts as a cast.
    PholmRayHit* r = WorldRayCast_GetResult();
    r->distance = 0.25f;
    r->body = box;
    const QoVec start = {0, 5, 0};
    QoVec disp = {0, -10, 0};
    EXPECT_EQ(WorldRayCast_Simple(&start, &disp, 0.0f, nullptr), kWorldRayMiss);
    EXPECT_EQ(disp.y, -10.0f);
    EXPECT_EQ(r->distance, 0.25f);
    EXPECT_EQ(r->body, box);
    EXPECT_EQ(WorldRayCast_GetCount(), 1u);
}

TEST_F(WorldRays, HitsMissesAndStartsInside) {
    // scaled is the displacement up to the hit. From y 5 the ray moves 5 to the floor, while a
    // sphere of radius 0.5 stops after 4.5, when its centre is at y 0.5. The box's near face is at
    // z -0.5, so a start at z -5 gives 4.5 as well; a start inside gives 0.
    const struct {
        const char* what;
        QoVec start, disp;
        float radius;
        uint32_t result;
        QoVec scaled;
        int surface;
        bool onBox;
    } cases[] = {
        {"ray down to the floor", {0, 5, 0}, {0, -10, 0}, 0.0f, kWorldRayHit, {0, -5, 0}, 9, false},
        {"sphere down to the floor",
         {0, 5, 0},
         {0, -10, 0},
         0.5f,
         kWorldRayHit,
         {0, -4.5f, 0},
         9,
         false},
        {"ray into the box", {3, 0.5f, -5}, {0, 0, 10}, 0.0f, kWorldRayHit, {0, 0, 4.5f}, 4, true},
        {"ray from inside the box",
         {3, 0.5f, 0},
         {0, 0, 10},
         0.0f,
         kWorldRayHitAtStart,
         {0, 0, 0},
         4,
         true},
        {"ray past everything",
         {10, 5, 10},
         {0, -10, 0},
         0.0f,
         kWorldRayMiss,
         {0, -10, 0},
         -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoVec disp = c.disp;
        EXPECT_EQ(WorldRayCast_Simple(&c.start, &disp, c.radius, nullptr), c.result);
        EXPECT_NEAR(disp.x, c.scaled.x, 1e-3f);
        EXPECT_NEAR(disp.y, c.scaled.y, 1e-3f);
        EXPECT_NEAR(disp.z, c.scaled.z, 1e-3f);
        if (c.result == kWorldRayMiss) {
            EXPECT_EQ(WorldRayCast_GetHitFraction(), 1.0f);
            EXPECT_EQ(WorldRayCast_GetHitObject(), EntityNone());
            EXPECT_EQ(WorldRayCast_GetHitEntityAny(), EntityNone());
            EXPECT_EQ(WorldRayCast_IsHit(box), 0);
            continue;
        }
        EXPECT_EQ(WorldRayCast_GetHitSurface(), c.surface);
        // GetHitEntityAny names whatever was hit, the static floor included, while GetHitObject
        // and GetHitBody answer EntityNone() for it.
        Entity* hit = c.onBox ? static_cast<Entity*>(box) : floor;
        EXPECT_EQ(WorldRayCast_GetHitEntityAny(), hit);
        EXPECT_EQ(WorldRayCast_IsHit(hit), 1);
        // The static floor never counts as a hit object.
        EXPECT_EQ(WorldRayCast_GetHitObject(), c.onBox ? hit : EntityNone());
        EXPECT_EQ(WorldRayCast_GetHitBody(),
                  reinterpret_cast<intptr_t>(c.onBox ? hit : EntityNone()));
        QoVec n;
        WorldRayCast_GetHitNormal(&n);
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f);
        EXPECT_EQ(WorldRayCast_GetLastNormal().y, n.y);
    }
    EXPECT_EQ(WorldRayCast_GetCount(), 5u);
}

TEST_F(WorldRays, RadiusChoosesRayOrSweep) {
    // A thin sphere grazes the box's edge that the ray passes beside.
    const QoVec start = {3.505f, 0.5f, -5};
    QoVec disp = {0, 0, 10};
    // The box's side is at x 3.5. The ray at 3.505 passes 0.005 beside it; a radius of 0.01
    // reaches in to 3.495. The miss left disp unchanged, so the second call can reuse it.
    EXPECT_EQ(WorldRayCast_Sweep(&start, &disp, 0.0f, nullptr), kWorldRayMiss);
    EXPECT_EQ(WorldRayCast_Sweep(&start, &disp, 0.01f, nullptr), kWorldRayHit);
    EXPECT_EQ(WorldRayCast_GetHitEntityAny(), box);
}

TEST_F(WorldRays, AnIgnoredBodyIsSeenThrough) {
    // A ray falling through the box reaches the floor behind it once the box
    // is ignored; ignoring the floor leaves the box.
    const QoVec start = {5, 0.5f, 0};
    QoVec disp = {-10, -1, 0};
    // The line falls 1 over a run of 10. It reaches y 0 halfway, hence x -5; the box's face at x
    // 3.5 is met after 1.5 of the 10, hence -1.5 below.
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, nullptr, 0, 0xFFFF, box), kWorldRayHit);
    EXPECT_EQ(WorldRayCast_GetHitEntityAny(), floor);
    EXPECT_NEAR(disp.x, -5.0f, 1e-3f);
    // Set again because the hit cut it to half its length.
    disp = {-10, -1, 0};
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, nullptr, 0, 0xFFFF, floor), kWorldRayHit);
    EXPECT_EQ(WorldRayCast_GetHitEntityAny(), box);
    EXPECT_NEAR(disp.x, -1.5f, 1e-3f);
}

TEST_F(WorldRays, GroupAndFlagMasks) {
    const QoVec start = {3, 0.5f, -5};
    QoVec disp = {0, 0, 10};
    // The box is in group 3.
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, nullptr, 0, uint16_t(~(1u << 3))), kWorldRayMiss);
    // Bit n of the mask admits group n: without bit 3 the box is missed, and with bit 3 alone it
    // is hit.
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, nullptr, 0, 1u << 3), kWorldRayHit);
    // A flag word of 0x8000 is allowed only with a flag pointer; other bits
    // through the allowed flags.
    box->geom->SetCategory(0x8000);
    disp = {0, 0, 10};
    EXPECT_EQ(WorldRayCast_Simple(&start, &disp, 0.0f, nullptr), kWorldRayMiss);
    const int flag = 1;
    EXPECT_EQ(WorldRayCast_Simple(&start, &disp, 0.0f, &flag), kWorldRayHit);
    box->geom->SetCategory(0x0002);
    disp = {0, 0, 10};
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, &flag, 0x0001, 0xFFFF), kWorldRayMiss);
    EXPECT_EQ(WorldRayCast(&start, &disp, 0.0f, nullptr, 0x0002, 0xFFFF), kWorldRayHit);
}

TEST_F(WorldRays, ResultRecordAccessors) {
    PholmRayHit* r = WorldRayCast_GetResult();
    r->distance = -0.5f;
    EXPECT_EQ(WorldRayCast_GetHitFraction(), 0.0f);
    PholmRayHit copy{};
    r->distance = 0.5f;
    r->body = box;
    // Above 127, so it shows that the surface is read as an unsigned byte.
    r->userByte = 200;
    WorldRayCast_CopyResult(&copy, r);
    EXPECT_EQ(copy.distance, 0.5f);
    EXPECT_EQ(copy.body, box);
    EXPECT_EQ(WorldRayCast_GetHitSurface(), 200);
    EXPECT_EQ(WorldRayCast_IsHit(EntityNone()), 0);
}

TEST_F(WorldRays, ContactsGiveTheLatestDynamicBody) {
    RigidBody* other = UnitBox(Pose(-3, 0.5f, 0));
    WorldContact contacts[3] = {};
    contacts[0].entity = box;
    contacts[1].entity = other;
    contacts[2].entity = floor;  // static: passed over
    int32_t count = 3;
    EXPECT_EQ(WorldContacts_FindBody(), 0);  // nothing registered
    // The search prefers the latest contact: floor at index 2 is static and passed over, so other
    // at index 1 wins over box at index 0.
    WorldContacts_Register(contacts, &count, 500);
    EXPECT_EQ(WorldContacts_GetCapacity(), kWorldContactsMax);
    EXPECT_EQ(WorldContacts_FindBody(), 1);
    // The found body is written into the ray result record as a hit at distance 0, so the ray
    // accessors serve contacts too.
    EXPECT_EQ(WorldRayCast_GetHitFraction(), 0.0f);
    EXPECT_EQ(WorldRayCast_GetHitObject(), other);
    EXPECT_EQ(WorldRayCast_GetResult()->shape, other->GetGeom());
    // A hit is recorded now: no search.
    EXPECT_EQ(WorldContacts_FindBody(), 0);
    // A count past the capacity is read only up to it.
    WorldRayCast_GetResult()->distance = 1.0f;
    // Distance 1 marks the record as holding no hit, which lets the search run again. The count is
    // read through its pointer at search time, so the 1000 set afterwards is what it sees; a
    // capacity of 1 then leaves contacts[0], the box.
    WorldContacts_Register(contacts, &count, 1);
    count = 1000;
    EXPECT_EQ(WorldContacts_FindBody(), 1);
    EXPECT_EQ(WorldRayCast_GetHitObject(), box);
}

TEST_F(WorldRays, EntitiesInAndOutOfTheWorld) {
    EXPECT_EQ(World_DestroyEntity(EntityNone()), 0);
    EXPECT_EQ(World_DestroyEntity(nullptr), 0);
    EXPECT_EQ(Entity_GetMatrix(EntityNone()), nullptr);
    const QoMtx moved = Pose(7, 1, 0);
    // In a world the matrix is left alone.
    World_SetEntityMatrix(box, &moved);
    EXPECT_EQ(Entity_GetMatrix(box)->m[3][0], 3.0f);
    // To move a body it must be taken out, given its matrix and put back, in this order.
    EXPECT_EQ(World_SetEntityInWorld(box, 0), box);
    EXPECT_EQ(box->world, nullptr);
    World_SetEntityMatrix(box, &moved);
    EXPECT_EQ(Entity_GetMatrix(box)->m[3][0], 7.0f);
    World_SetEntityInWorld(box, 1);
    EXPECT_EQ(box->world, world);
    // A ray finds it at its new place; destroyed, it is gone from the world.
    const QoVec start = {7, 1, -5};
    QoVec disp = {0, 0, 10};
    EXPECT_EQ(WorldRayCast_Simple(&start, &disp, 0.0f, nullptr), kWorldRayHit);
    RigidBody* spare = UnitBox(Pose(-7, 1, 0));
    EXPECT_TRUE(world->AddEntity(spare));
    // World_DestroyEntity ends the body itself, so it leaves the fixture's owned list first and is
    // not ended twice.
    std::erase(owned, spare);
    EXPECT_EQ(World_DestroyEntity(spare), 1);
    const QoVec start2 = {-7, 1, -5};
    disp = {0, 0, 10};
    EXPECT_EQ(WorldRayCast_Simple(&start2, &disp, 0.0f, nullptr), kWorldRayMiss);
}

// The collision scene's instances name their bodies by their object word.
TEST_F(WorldRays, SceneInstancesFindTheirBodies) {
    int gameObject = 0;
    box->SetUserObject(&gameObject);
    QoSceneInstance instances[3] = {};
    instances[0].visibilityIndex = 4;
    instances[0].owner = floor;  // the body itself
    instances[1].visibilityIndex = 7;
    instances[1].owner = &gameObject;  // the body's user object
    instances[2].visibilityIndex = 9;
    instances[2].owner = &instances;  // nothing of the world's
    QoSceneInstanceInfo info = {0, nullptr, 0};
    info.instances = instances;
    info.instanceCount = 3;
    QoScene scene = {};
    scene.instanceInfo = &info;

    // The scene lookup returns the instance's object word as it stands, here the game object.
    // World_FindSceneBody below turns such a word into a body, whether it is the body itself or
    // the body's user object.
    EXPECT_EQ(Scene_FindInstanceBody(&scene, 7), &gameObject);
    EXPECT_EQ(Scene_FindInstanceBody(&scene, 5), nullptr);
    EXPECT_EQ(Scene_FindInstanceBody(nullptr, 7), nullptr);
    // The search stays inside the instance count.
    info.instanceCount = 2;
    EXPECT_EQ(Scene_FindInstanceBody(&scene, 9), nullptr);
    info.instanceCount = 3;

    // Without a collision scene nothing has a body.
    EXPECT_EQ(World_FindSceneBody(4), EntityNone());
    World_SetCollisionScene(&scene, world);
    EXPECT_EQ(World_FindSceneBody(4), floor);
    EXPECT_EQ(World_FindSceneBody(7), box);
    EXPECT_EQ(World_FindSceneBody(9), EntityNone());  // an object word no body has
    EXPECT_EQ(World_FindSceneBody(1), EntityNone());
    World_SetEntityInWorld(box, 0);
    EXPECT_EQ(World_FindSceneBody(7), EntityNone());  // out of the world
    World_SetEntityInWorld(box, 1);
    World_SetPhysicsWorld(nullptr);
    EXPECT_EQ(World_FindSceneBody(4), EntityNone());
}

TEST_F(WorldQuery, EmptyOperations) {
    WorldQuery_Idle();
    WorldQuery_IdleFrame();
    WorldQuery_IdleLevel();
    WorldQuery_IdleReset();
    WorldQuery_IdleTime(0.5f);
    EXPECT_EQ(WorldQuery_Unsupported(), -4);
    EXPECT_EQ(WorldQuery_NoHandle(), -1);
    EXPECT_EQ(WorldQuery_NoIndex(), -1);
    EXPECT_EQ(WorldQuery_ZeroDistance(), 0.0f);
    EXPECT_EQ(WorldQuery_Zero(), 0);
    // Filled with 0xAA so that the zeros must come from the call.
    uint8_t status[2] = {0xAA, 0xAA};
    WorldQuery_GetStatusBytes(status);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(WorldQuery_GetStatusWord0(), 0);
    EXPECT_EQ(WorldQuery_GetStatusWord1(), 0);
}

struct ScenePhysicsFile : FileLayerTest {
    void TearDown() override {
        PholmData_ResetForTests();
        FileLayerTest::TearDown();
    }
};

TEST_F(ScenePhysicsFile, LoadsBesideTheSceneIntoTheRegion) {
    const std::string file = PholmTestDoorFile();
    mk("Levels");
    // The loader is given the scene's name and finds this file: the extension changes to .phm, and
    // neither the backslash nor the letter case matters.
    put("Levels/Hall.phm", file);
    PholmTestBlock arena;
    arena.Resize(1 << 16);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(arena.bytes);
    const uintptr_t end = begin + uintptr_t(arena.size);
    uintptr_t cursor = begin;

    // No scene: nothing loaded, the cursor stays.
    EXPECT_EQ(Scene_LoadPhysicsData(&cursor, end, "levels\\hall.gsc", nullptr), nullptr);
    EXPECT_EQ(cursor, begin);

    QoScene scene = {};
    EXPECT_EQ(Scene_LoadPhysicsData(&cursor, end, "levels\\hall.gsc", &scene), &scene);
    auto* data = static_cast<const PholmDataHeader*>(scene.physicsData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->entities.count, 1);
    // The cursor moves by more than the file's size, so the region must have room beyond the file
    // itself.
    EXPECT_GT(cursor, begin + uintptr_t(file.size()));
    EXPECT_LE(cursor, end);

    // No file, or a region too small: the word is cleared, the cursor stays.
    const uintptr_t before = cursor;
    EXPECT_EQ(Scene_LoadPhysicsData(&cursor, end, "levels\\cellar.gsc", &scene), &scene);
    EXPECT_EQ(scene.physicsData, nullptr);
    // Any non-null value will do: a failed load must clear the word and not leave the old pointer.
    scene.physicsData = &scene;
    Scene_LoadPhysicsData(&cursor, cursor + uintptr_t(file.size() / 2), "levels\\hall.gsc", &scene);
    EXPECT_EQ(scene.physicsData, nullptr);
    EXPECT_EQ(cursor, before);
}

struct WorldCameras : framework_test::FrameworkTest {};

TEST_F(WorldCameras, NearestCameraPoint) {
    PtlLibraryResetForTests();
    const QoVec p = {0, 0, 0};
    // Without camera points the answer is 0, the same as for a camera at the point itself, so 0
    // alone does not tell the two apart.
    EXPECT_EQ(NearestCameraDistance(&p), 0.0f);  // no camera
    const QoVec near = {3.0f, 4.0f, 0.0f}, far = {0.0f, 0.0f, 10.0f};
    Particles_SetCameraPoint(&far);
    EXPECT_FLOAT_EQ(NearestCameraDistance(&p), 10.0f);
    // Adding keeps the far point: of 10 and 5 the smaller is returned, 5 being the length of (3,
    // 4, 0).
    Particles_AddCameraPoint(&near);
    EXPECT_FLOAT_EQ(NearestCameraDistance(&p), 5.0f);
    for (int32_t i = 0; i < 4; ++i)
        Particles_AddCameraPoint(&p);  // two fit beside the first two
    EXPECT_EQ(g_ptlLibrary.cameraPointCount, kParticleCameraPoints);
    EXPECT_EQ(NearestCameraDistance(&p), 0.0f);
    // Setting replaces the whole list; a point at p left behind would keep the distance at 0.
    Particles_SetCameraPoint(&far);
    EXPECT_FLOAT_EQ(NearestCameraDistance(&p), 10.0f) << "the one point";
    PtlLibraryResetForTests();
}

}  // namespace
