// The flying-part pool and the spawner rows that feed it: what a spawn
// refuses, how a slot is found or reclaimed, the flight under gravity, the
// look-ahead cut at the apex, bouncing and settling on a floor of a physics
// world, life, drawing without a model, the alpha fades and the tint, the
// part clock's wrap, and the spawners' bursts, distance trigger and switch.
#include "dovidaz/Effects/FlyingParts.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qosound/qosound.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundObject.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/dynamics/tests/world_support.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FlyingPartsTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        FlyingPartsResetForTests();
        PartDefsResetForTests();
        Particles_ClearCameraPoints();
        std::memset(g_particleSwitches, 0, sizeof g_particleSwitches);
        kills.clear();
    }
    void TearDown() override {
        FlyingPartsResetForTests();
        PartDefsResetForTests();
        Particles_ClearCameraPoints();
        std::memset(g_particleSwitches, 0, sizeof g_particleSwitches);
        WorldTest::TearDown();
    }

    // A definition that draws nothing, in set 1 (active), `rate` parts a
    // second straight up at 1 unit a second, in windows of `burst` seconds
    // with `gap` between them.
    int32_t Def(float rate, float burst, float gap) {
        PartDef& d = PartDefTable[0];
        std::strcpy(d.name, "chip");
        d.instances[0] = kPartInstanceNull;
        d.set = 1;
        d.emissionRate = rate;
        d.burstBase = burst;
        d.gapBase = gap;
        d.launchSpeed = 1.0f;
        d.gravity = -5.0f;
        d.radius = 0.1f;
        d.bounce = 0.5f;
        d.lifeBase = 30.0f;
        d.bouncePart = d.surfacePart = -1;
        d.trailTypeA = d.trailTypeB = d.attachedType = -1;
        d.bounceType = d.deathType = d.surfaceType = -1;
        d.endEffectScale = 1.0f;
        d.tint[0] = d.tint[1] = d.tint[2] = 1.0f;
        Parts_ActivateSet(1);
        return 0;
    }

    // Runs the parts for `seconds` in steps of dt.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            Parts_Update(dt);
    }

    static void OnKill(FlyingPart* part, int32_t reason) { kills.push_back({part, reason}); }
    static void OnReclaim(FlyingPart* part) { kills.push_back({part, -100}); }
    struct Kill {
        FlyingPart* part;
        int32_t reason;
    };
    static std::vector<Kill> kills;
};
std::vector<FlyingPartsTest::Kill> FlyingPartsTest::kills;

TEST_F(FlyingPartsTest, ASpawnNeedsAPlaceAndAModelOrNoInstance) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const QoHSpecial gone{};
    const struct {
        const char* what;
        const QoVec* position;
        const QoHSpecial* model;
        int32_t instance;
        bool made;
    } cases[] = {
        {"no place", nullptr, nullptr, -1, false},
        {"an instance without a model", &at, nullptr, 5, false},
        {"a model that is no live special", &at, &gone, -1, false},
        {"the default", &at, nullptr, -1, true},
        {"the NULL instance", &at, nullptr, kPartInstanceNull, true},
    };
    EXPECT_EQ(Parts_Spawn(static_cast<const PartSpawnDescriptor*>(nullptr), 0), nullptr);
    for (const auto& c : cases) {
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = c.position;
        q.model = c.model;
        q.instance = c.instance;
        FlyingPart* part = Parts_Spawn(&q, 0);
        EXPECT_EQ(part != nullptr, c.made) << c.what;
    }
    EXPECT_EQ(Parts_CountLive(), 2);
    // A new part is live, growing from the radius timer's share of its
    // radius, with no key, where it was put.
    const FlyingPart& p = FlyingParts_Pool[0];
    EXPECT_TRUE(p.state & kFlyingPartLive);
    EXPECT_TRUE(p.state & kFlyingPartGrowing);
    EXPECT_FLOAT_EQ(p.currentRadius, 0.0167f / 0.5f * 0.1f);
    EXPECT_EQ(p.key, -1);
    EXPECT_FLOAT_EQ(p.start.y, 2.0f);
    EXPECT_FLOAT_EQ(p.matrix.m[3][2], 3.0f);
    EXPECT_EQ(p.model, nullptr);
}

TEST_F(FlyingPartsTest, AFullPoolReclaimsOnlyUnprotectedParts) {
    const QoVec at = {0.0f, 0.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.flags = kPartProtected;
    q.callbacks.kill = OnKill;
    q.callbacks.reclaim = OnReclaim;
    for (int32_t i = 0; i < kFlyingPartSlots; ++i)
        ASSERT_NE(Parts_Spawn(&q, 0), nullptr) << i;
    EXPECT_EQ(Parts_Spawn(&q, 0), nullptr);
    // One part loses its protection; another (never reclaimed) is kept.
    FlyingParts_Pool[10].flags = 0;
    FlyingParts_Pool[5].flags = 0;
    FlyingParts_Pool[5].collision = kPartNeverReclaimed;
    FlyingPart* part = Parts_Spawn(&q, 0);
    ASSERT_EQ(part, &FlyingParts_Pool[10]);
    // The old part's reclaim callback ran, then its kill with reason 0.
    ASSERT_EQ(kills.size(), 2u);
    EXPECT_EQ(kills[0].reason, -100);
    EXPECT_EQ(kills[1].reason, 0);
    EXPECT_EQ(Parts_CountLive(), kFlyingPartSlots);
}

TEST_F(FlyingPartsTest, APartFliesUnderGravityAndDiesAtTheEndOfItsLife) {
    const QoVec at = {0.0f, 0.0f, 0.0f}, v = {1.0f, 2.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.velocity = &v;
    q.life = 0.25f;
    q.callbacks.kill = OnKill;
    FlyingPart* part = Parts_Spawn(&q, 0);
    q.life = 0.0f;  // lives without end
    FlyingPart* forever = Parts_Spawn(&q, 0);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(forever, nullptr);
    // No collision world: the step is x += t vx, y += t vy, then vy += t g.
    Parts_Update(0.1f);
    EXPECT_NEAR(part->matrix.m[3][0], 0.1f, 1e-5f);
    EXPECT_NEAR(part->matrix.m[3][1], 0.2f, 1e-5f);
    EXPECT_NEAR(part->velocity.y, 1.5f, 1e-5f);
    EXPECT_NEAR(part->age, 0.1f, 1e-6f);
    Parts_Update(0.1f);
    EXPECT_TRUE(part->state & kFlyingPartLive);
    Parts_Update(0.1f);
    EXPECT_FALSE(part->state & kFlyingPartLive);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].part, part);
    EXPECT_EQ(kills[0].reason, 0);
    Run(5.0f);
    EXPECT_TRUE(forever->state & kFlyingPartLive);
}

TEST_F(FlyingPartsTest, TheLookAheadOfARisingPartEndsAtItsApex) {
    const QoVec at = {0.0f, 0.0f, 0.0f};
    const struct {
        float vy, t, expected;
    } cases[] = {
        {1.0f, 0.5f, 0.2f},   // would end below the start: cut at -vy / g
        {4.0f, 0.5f, 0.5f},   // still rising at the end
        {-1.0f, 0.5f, 0.5f},  // falling
    };
    for (const auto& c : cases) {
        const QoVec v = {0.0f, c.vy, 0.0f};
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &at;
        q.velocity = &v;
        FlyingPart* part = Parts_Spawn(&q, 0);
        ASSERT_NE(part, nullptr);
        Parts_PredictContact(part, c.t);
        EXPECT_NEAR(part->timeToContact, c.expected, 1e-6f) << c.vy;
        EXPECT_FALSE(part->state & kFlyingPartContact);
    }
}

TEST_F(FlyingPartsTest, APebbleBouncesOnTheFloorAndSettles) {
    PholmWorld* world = NewWorld();
    ASSERT_TRUE(world->AddEntity(Floor(4.0f)));  // top at y = 0
    Parts_SetCollisionWorld(world, 0, 0);
    const QoVec at = {0.0f, 1.0f, 0.0f}, v = {0.5f, 0.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.velocity = &v;
    q.gravity = -9.8f;
    q.bounce = 0.5f;
    q.radius = q.radius2 = 0.1f;
    q.flags = kPartDieAtRest;
    q.callbacks.kill = OnKill;
    // The first bounce keeps the speed of its impact.
    static float firstImpact;
    firstImpact = 0.0f;
    q.callbacks.bounce = [](FlyingPart* part) {
        if (!part->user)
            firstImpact = part->impactSpeed;
        part->user = part;
    };
    FlyingPart* part = Parts_Spawn(&q, 0);
    ASSERT_NE(part, nullptr);
    float lowest = 1.0f;
    for (int32_t frame = 0; frame < 150 && (part->state & kFlyingPartLive); ++frame) {
        Parts_Update(1.0f / 30.0f);
        lowest = std::min(lowest, part->matrix.m[3][1]);
    }
    EXPECT_GE(Parts_Counts.bounces, 2);
    EXPECT_EQ(part->user, part);  // its bounce callback ran
    // Falling 0.9 m to the floor: sqrt(2 * 9.8 * 0.9) into it.
    EXPECT_NEAR(firstImpact, 4.2f, 0.3f);
    // It never sank into the floor (beyond the sweep's margin).
    EXPECT_GT(lowest, -0.01f);
    // It came to rest on the floor and, dying at rest, is gone.
    EXPECT_EQ(Parts_Counts.rests, 1);
    EXPECT_FALSE(part->state & kFlyingPartLive);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_NEAR(part->matrix.m[3][1], 0.0f, 0.15f);
    Parts_SetCollisionWorld(nullptr, 0, 0);
}

// Hears the deletions announced (0x8003).
struct FlyingPartsTest_Deleted : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == 0x8003 && data)
            objects.push_back(static_cast<ObjectDeletedEvent*>(data)->object);
        return 1;
    }
    std::vector<void*> objects;
};

// The level: a scene in a level-editor slot whose thing manager's physics
// manager has the world, registered as the body scene of set 1; placed
// objects come from a framework pool.
struct FlyingPartsBodyTest : FlyingPartsTest {
    static constexpr int32_t kSlot = 5;
    static constexpr uint32_t kPoolSize = 0x40000;
    void SetUp() override {
        FlyingPartsTest::SetUp();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kPoolSize;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kPoolSize - 16));
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(Floor(4.0f)));
        physics.world = world;
        owner.pholmManager = &physics;
        SceneSlot& slot = g_levelEditor.scenes[kSlot];
        slot.kind = kSceneSlotScene;
        slot.scene = &scene;
        slot.owner = &owner;
        Parts_SetCollisionWorld(world, 0, 0);
        Parts_SetBodyScene(1, &scene);
        framework.AddEventListener(&deleted);
    }
    void TearDown() override {
        Parts_ReleaseBodies();
        FlyingPartsResetForTests();
        g_levelEditor.scenes[kSlot] = SceneSlot{};
        owner.pholmManager = nullptr;
        physics.world = nullptr;
        framework.RemoveEventListener(&deleted);
        FlyingPartsTest::TearDown();
        CMListBase::SetDefaultNodePool(nullptr);
        FrameworkMemoryResetForTests();
    }
    // A physical part of set 1 shown by the model, thrown along x.
    FlyingPart* Throw(QoHSpecial* model, uint32_t collision = 0, int32_t set = 1) {
        static const QoVec at = {0.0f, 2.0f, 0.0f}, v = {1.0f, 0.0f, 0.0f};
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &at;
        q.velocity = &v;
        q.model = model;
        q.flags = kPartPhysical;
        q.collision = collision;
        return Parts_Spawn(&q, set);
    }
    static QoHSpecial Model(QoSceneInstance* instance, const QoVec& lo, const QoVec& hi) {
        instance->boundsMin = lo;
        instance->boundsMax = hi;
        QoHSpecial model{};
        model.instance = instance;
        return model;
    }

    std::unique_ptr<uint8_t[]> block{new uint8_t[kPoolSize]};  // outlives the pool
    MemoryManager pool{"flying part bodies"};
    PholmWorld* world = nullptr;
    PholmManager physics{PholmManager::kGlobalMode};
    ThingManager owner{"level", 3};
    QoScene scene = {};
    GameFramework framework;
    FlyingPartsTest_Deleted deleted;
};

TEST_F(FlyingPartsBodyTest, APhysicalPartGetsABoxBodyOfItsModelsBoundsAndFollowsIt) {
    const int32_t before = world->entityCount;
    struct Case {
        const char* what;
        QoVec lo, hi;
        uint32_t collision;
        bool offset;
    };
    // A model about its origin gets a plain box; one whose bounds' centre
    // lies off its origin gets the box moved there by an offset shape.
    for (const Case& k : {Case{"centred", {-0.1f, -0.2f, -0.3f}, {0.1f, 0.2f, 0.3f}, 0, false},
                          Case{"above its origin, no group 14",
                               {-0.1f, 0.0f, -0.3f},
                               {0.1f, 0.4f, 0.3f},
                               kPartBodyNoGroup14,
                               true}}) {
        SCOPED_TRACE(k.what);
        QoSceneInstance instance{};
        QoHSpecial model = Model(&instance, k.lo, k.hi);
        FlyingPart* part = Throw(&model, k.collision);
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->body, nullptr);
        auto* body = static_cast<RigidBody*>(part->body);
        EXPECT_EQ(body->world, world);
        EXPECT_EQ(world->entityCount, before + 1);
        EXPECT_EQ(body->GetGroup(), 14);
        EXPECT_EQ((body->ignoreGroups & (1u << 14)) != 0, k.collision == kPartBodyNoGroup14);
        ASSERT_NE(body->dynamics, nullptr);
        EXPECT_GT(body->dynamics->mass, 0.0f);
        EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 1.0f);
        ASSERT_NE(body->geom, nullptr);
        const Geom* box = body->geom;
        if (k.offset) {
            ASSERT_EQ(box->kind, kPholmGeomTransform);
            const auto* moved = static_cast<const TransformGeom*>(box);
            EXPECT_FLOAT_EQ(moved->localMatrix.m[3][1], 0.2f);
            EXPECT_FLOAT_EQ(moved->localMatrix.m[3][0], 0.0f);
            box = moved->child;
            ASSERT_NE(box, nullptr);
        }
        ASSERT_EQ(box->kind, kPholmGeomBox);
        const auto* halves = static_cast<const BoxGeom*>(box)->halfSizes;
        EXPECT_FLOAT_EQ(halves[0], 0.1f);
        EXPECT_FLOAT_EQ(halves[1], 0.2f);
        EXPECT_FLOAT_EQ(halves[2], 0.3f);
        // A placed rigid object of the level's slot carries the body and
        // is shown by the part's model.
        ASSERT_EQ(physics.rigidObjects.GetCount(), 1);
        auto* object = static_cast<RigidObject*>(physics.rigidObjects.Head());
        EXPECT_EQ(object->entity, body);
        EXPECT_EQ(object->GetSceneIndex(), kSlot);
        EXPECT_EQ(object->special.instance, &instance);
        EXPECT_EQ(body->GetUserObject(), static_cast<Placeable*>(object));

        for (int32_t frame = 0; frame < 15; ++frame) {
            world->Step(1.0f / 30.0f);
            Parts_Update(1.0f / 30.0f);
        }
        // The world moved the body and the part went with it.
        EXPECT_GT(part->matrix.m[3][0], 0.3f);
        EXPECT_FLOAT_EQ(part->matrix.m[3][0], body->matrix.m[3][0]);
        EXPECT_FLOAT_EQ(part->matrix.m[3][1], body->matrix.m[3][1]);

        // Released: out of the world, its object announced as deleted and
        // gone with the body.
        deleted.objects.clear();
        Parts_ReleaseBodies();
        EXPECT_EQ(part->body, nullptr);
        EXPECT_EQ(world->entityCount, before);
        EXPECT_EQ(physics.rigidObjects.GetCount(), 0);
        ASSERT_EQ(deleted.objects.size(), 1u);
        EXPECT_EQ(deleted.objects[0], static_cast<void*>(static_cast<PlaceableBase*>(object)));
        EXPECT_EQ(g_levelEditor.deletingObject, 0);
        EXPECT_EQ(instance.owner, nullptr) << "the model no longer names the object";
        Parts_Kill(part, 0);
    }
}

TEST_F(FlyingPartsBodyTest, APartGetsNoBodyWhereAStepFails) {
    QoSceneInstance instance{};
    QoHSpecial model = Model(&instance, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    QoSceneInstance flat{};
    QoHSpecial plank = Model(&flat, {-0.5f, 0.0f, -0.1f}, {0.5f, 0.0f, 0.1f});
    QoScene elsewhere = {};
    Parts_SetBodyScene(2, &elsewhere);  // a scene no slot holds
    struct Case {
        const char* what;
        QoHSpecial* model;
        int32_t set;
        bool world;
    };
    for (const Case& k :
         {Case{"no collision world", &model, 1, false}, Case{"no model", nullptr, 1, true},
          Case{"bounds of no volume", &plank, 1, true},
          Case{"a body scene in no slot", &model, 2, true},
          Case{"a set without a body scene", &model, 3, true}}) {
        SCOPED_TRACE(k.what);
        Parts_SetCollisionWorld(k.world ? world : nullptr, 0, 0);
        FlyingPart* part = Throw(k.model, 0, k.set);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->body, nullptr);
        EXPECT_EQ(physics.rigidObjects.GetCount(), 0);
        // It flies on its own.
        Parts_Update(0.1f);
        EXPECT_GT(part->matrix.m[3][0], 0.05f);
        Parts_Kill(part, 0);
    }
    // At most 32 part bodies live at a time.
    Parts_SetCollisionWorld(world, 0, 0);
    std::vector<FlyingPart*> parts;
    for (int32_t i = 0; i <= kFlyingPartMaxBodies; ++i)
        parts.push_back(Throw(&model));
    for (int32_t i = 0; i < kFlyingPartMaxBodies; ++i)
        EXPECT_NE(parts[size_t(i)]->body, nullptr) << i;
    EXPECT_EQ(parts.back()->body, nullptr);
    Parts_ReleaseBody(parts[0]);
    EXPECT_NE(Throw(&model)->body, nullptr) << "a released body makes room";
}

TEST_F(FlyingPartsBodyTest, ABodyWhoseObjectWentWithItsSceneIsForgotten) {
    QoSceneInstance instance{};
    QoHSpecial model = Model(&instance, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    FlyingPart* part = Throw(&model);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->body, nullptr);
    // The slot's unload deletes its objects (and their bodies) first.
    physics.DeleteObject(physics.rigidObjects.Head(), 0, nullptr, nullptr);
    ASSERT_EQ(physics.rigidObjects.GetCount(), 0);
    deleted.objects.clear();
    Parts_ReleaseBodies();
    EXPECT_EQ(part->body, nullptr);
    EXPECT_TRUE(deleted.objects.empty());
    // The count went down with it: 32 new bodies can be had.
    for (int32_t i = 0; i < kFlyingPartMaxBodies; ++i)
        EXPECT_NE(Throw(&model)->body, nullptr) << i;
}

// What the lighting was when each part's draw filter ran.
struct FlyingPartsTest_Seen {
    float ambient[3];
    float direction0[3];
    int32_t depth;
};
std::vector<FlyingPartsTest_Seen> g_flyingPartsSeen;

TEST_F(FlyingPartsTest, APartsTintOrOwnLightsLightItsDrawAndTheRunsLightingComesBack) {
    QoRndrLightingStackResetForTests();
    const float grey[3] = {0.3f, 0.3f, 0.3f};
    const float down[3] = {0.0f, -1.0f, 0.0f}, white[3] = {1.0f, 1.0f, 1.0f};
    QoRndrSetAmbientTracked(grey);
    QoRndrSetDirLightsTracked(down, white, down, white, down, white);
    const QoVec at = {0.0f, 5.0f, 0.0f};
    FlyingPartLighting lights = {};
    lights.directions[0][0] = 1.0f;
    lights.colours[0][2] = 1.0f;
    struct Case {
        const char* what;
        bool tinted, lit;
    };
    // Each part's filter sees the lighting the part before it left.
    const Case parts[] = {{"tinted", true, false},
                          {"after the tinted one", false, false},
                          {"lit, and tinted (its lights win)", true, true},
                          {"after the lit one", false, false},
                          {"after a plain one", false, false}};
    for (const Case& k : parts) {
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &at;
        q.gravity = 0.0f;
        if (k.tinted) {
            q.tint[0] = 0.5f;
            q.tint[1] = 0.25f;
            q.tint[2] = 0.125f;
        }
        if (k.lit)
            q.lighting = &lights;
        q.callbacks.drawFilter = [](FlyingPart*) -> int32_t {
            const QoLightingTrackedState& now = QoLightingTracked;
            FlyingPartsTest_Seen seen{};
            std::memcpy(seen.ambient, now.ambient, sizeof seen.ambient);
            std::memcpy(seen.direction0, now.directions[0], sizeof seen.direction0);
            seen.depth = QoRndrLightingStackDepth();
            g_flyingPartsSeen.push_back(seen);
            return 1;
        };
        ASSERT_NE(Parts_Spawn(&q, 0), nullptr) << k.what;
    }
    g_flyingPartsSeen.clear();
    Parts_Draw(1);
    ASSERT_EQ(g_flyingPartsSeen.size(), 5u);
    const FlyingPartsTest_Seen* seen = g_flyingPartsSeen.data();
    EXPECT_EQ(seen[0].depth, 0) << "nothing saved before a part needs it";
    EXPECT_FLOAT_EQ(seen[0].ambient[0], 0.3f);
    EXPECT_FLOAT_EQ(seen[1].ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(seen[1].ambient[2], 0.125f);
    EXPECT_EQ(seen[1].depth, 1);
    EXPECT_FLOAT_EQ(seen[2].ambient[0], 0.3f) << "the plain part had the run's ambient";
    EXPECT_FLOAT_EQ(seen[3].direction0[0], 1.0f) << "the lit part had its own lights";
    EXPECT_FLOAT_EQ(seen[3].ambient[0], 0.3f) << "and the run's ambient";
    EXPECT_FLOAT_EQ(seen[4].direction0[0], 0.0f);
    EXPECT_FLOAT_EQ(seen[4].direction0[1], -1.0f);
    // After the run: the lighting it began with, nothing left saved.
    EXPECT_EQ(QoRndrLightingStackDepth(), 0);
    EXPECT_FLOAT_EQ(QoLightingTracked.ambient[0], 0.3f);
    EXPECT_FLOAT_EQ(QoLightingTracked.directions[0][1], -1.0f);
    QoRndrLightingStackResetForTests();
}

TEST_F(FlyingPartsTest, DrawingKillsAPartWithoutAModelUnlessItMayLiveUndrawn) {
    const QoVec at = {0.0f, 5.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.gravity = 0.0f;
    FlyingPart* plain = Parts_Spawn(&q, 0);
    q.flags = kPartLivesUndrawn;
    q.sinkHeight = 4.0f;
    FlyingPart* carrier = Parts_Spawn(&q, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(carrier, nullptr);
    Parts_Draw(1);  // paused: nothing is killed
    EXPECT_TRUE(plain->state & kFlyingPartLive);
    Parts_Draw(0);
    EXPECT_FALSE(plain->state & kFlyingPartLive);
    EXPECT_TRUE(carrier->state & kFlyingPartLive);
    // Below its sink height the carrier goes too.
    carrier->velocity.y = -20.0f;
    Parts_Update(0.1f);
    EXPECT_TRUE(carrier->state & kFlyingPartSunk);
    Parts_Draw(0);
    EXPECT_FALSE(carrier->state & kFlyingPartLive);
}

TEST_F(FlyingPartsTest, AModelFadesInAfterItsSpawnAndOutBeforeItsEnd) {
    QoSceneInstance instance{};
    QoHSpecial model{};
    model.instance = &instance;
    const QoVec at = {0.0f, 5.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.gravity = 0.0f;
    q.model = &model;
    q.life = 2.0f;
    q.alphaFadeIn = q.alphaFadeOut = 0.5f;
    FlyingPart* part = Parts_Spawn(&q, 0);
    ASSERT_NE(part, nullptr);
    QoFadedDraws = QoFadedDrawRecord{};
    // Wholly faded at its spawn: not drawn, and not taken for off the screen.
    Parts_Draw(0);
    Parts_Draw(0);
    EXPECT_TRUE(part->state & kFlyingPartLive);
    EXPECT_EQ(QoFadedDraws.calls, 0);
    const struct {
        float step;  // run before the draw
        int32_t calls;
        float fade;
    } frames[] = {
        {0.25f, 1, 0.5f},  // half faded in
        {0.75f, 1, 0.5f},  // at 1 s: drawn plainly
        {0.75f, 2, 0.5f},  // 0.25 s left: half faded out
        {0.125f, 3, 0.25f},
    };
    for (const auto& f : frames) {
        Parts_Update(f.step);
        Parts_Draw(1);
        EXPECT_EQ(QoFadedDraws.calls, f.calls) << part->age;
        EXPECT_NEAR(QoFadedDraws.fade, f.fade, 1e-5f) << part->age;
        EXPECT_EQ(QoFadedDraws.handle.instance, &instance);
    }
}

TEST_F(FlyingPartsTest, ATintedPartDrawsUnderItsTintAsTheAmbientColour) {
    QoRndrLightingStackResetForTests();
    const float room[3] = {0.2f, 0.3f, 0.4f};
    QoRndrSetAmbientTracked(room);
    static std::vector<std::vector<float>> seen;
    seen.clear();
    // The ambient the draw of the part before left (the filter runs before
    // the part's own lighting).
    const auto look = [](FlyingPart*) -> int32_t {
        const float* a = QoLightingTracked.ambient;
        seen.push_back({a[0], a[1], a[2]});
        return 1;
    };
    const QoVec at = {0.0f, 5.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.tint[0] = 1.0f;
    q.tint[1] = 0.5f;
    q.tint[2] = 0.25f;
    ASSERT_NE(Parts_Spawn(&q, 0), nullptr);
    q.tint[1] = q.tint[2] = 1.0f;  // untinted
    q.callbacks.drawFilter = look;
    ASSERT_NE(Parts_Spawn(&q, 0), nullptr);
    ASSERT_NE(Parts_Spawn(&q, 0), nullptr);
    Parts_Draw(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<float>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(seen[1], (std::vector<float>{0.2f, 0.3f, 0.4f}));  // back for the untinted
    EXPECT_EQ(QoLightingTracked.ambient[1], 0.3f);               // and after the run
    EXPECT_EQ(QoRndrLightingStackDepth(), 0);
    QoRndrLightingStackResetForTests();
}

TEST_F(FlyingPartsTest, TickCallbacksAndDroppedSceneModels) {
    const QoVec at = {0.0f, 0.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.callbacks.gameTick = [](FlyingPart* part) { part->user = part; };
    FlyingPart* a = Parts_Spawn(&q, 0);
    q.callbacks.gameTick = nullptr;
    FlyingPart* b = Parts_Spawn(&q, 0);
    Parts_RunTickCallbacks();
    EXPECT_EQ(a->user, a);
    EXPECT_EQ(b->user, nullptr);
    // Two parts drawing models of two scenes: dropping one scene's takes
    // only its part, without kill processing.
    QoScene* const scenes[2] = {reinterpret_cast<QoScene*>(0x1000),
                                reinterpret_cast<QoScene*>(0x2000)};
    FlyingPart* parts[2] = {a, b};
    for (int32_t i = 0; i < 2; ++i) {
        parts[i]->modelHandle.scene = scenes[i];
        parts[i]->model = &parts[i]->modelHandle;
        parts[i]->callbacks.kill = OnKill;
    }
    Parts_DropSceneModels(scenes[0]);
    EXPECT_FALSE(a->state & kFlyingPartLive);
    EXPECT_EQ(a->model, nullptr);
    EXPECT_TRUE(b->state & kFlyingPartLive);
    EXPECT_TRUE(kills.empty());
}

TEST_F(FlyingPartsTest, FindHitTakesTheFirstLivePartOfAnotherOwnerThatMeetsKindBoxAndReach) {
    int32_t owners[2] = {};
    const QoVec points[2] = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
    const struct {
        const char* what;
        QoVec at;
        uint32_t flags, flagsA;
        void* owner;
        QoVec boxMin, boxMax;
        bool found;
    } cases[] = {
        {"near the first point, kind in the game bits",
         {0.25f, 0, 0},
         0,
         kPartHurts,
         &owners[1],
         {-1, -1, -1},
         {3, 1, 1},
         true},
        {"near the last point, kind in the behaviour flags",
         {2.2f, 0, 0},
         kPartHidden,
         0,
         &owners[1],
         {-1, -1, -1},
         {3, 1, 1},
         true},
        {"between the points",
         {1.0f, 0, 0},
         0,
         kPartHurts,
         &owners[1],
         {-1, -1, -1},
         {3, 1, 1},
         false},
        {"the searcher's own",
         {0.25f, 0, 0},
         0,
         kPartHurts,
         &owners[0],
         {-1, -1, -1},
         {3, 1, 1},
         false},
        {"no kind of the mask",
         {0.25f, 0, 0},
         0,
         kPartCollectable,
         &owners[1],
         {-1, -1, -1},
         {3, 1, 1},
         false},
        {"outside the box",
         {0.25f, 0, 0},
         0,
         kPartHurts,
         &owners[1],
         {1, -1, -1},
         {3, 1, 1},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlyingPartsResetForTests();
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &c.at;
        q.flags = c.flags;
        q.owner = c.owner;
        FlyingPart* part = Parts_Spawn(&q, 0);
        ASSERT_NE(part, nullptr);
        part->flagsA = c.flagsA;
        EXPECT_EQ(Parts_FindHit(&owners[0], points, 2, 0.2f, &c.boxMin, &c.boxMax,
                                uint32_t(kPartHurts) | kPartHidden),
                  c.found ? part : nullptr);
        // A dead part is never found.
        Parts_Kill(part, kPartKillTaken);
        EXPECT_EQ(part->killReason, kPartKillTaken);
        EXPECT_EQ(Parts_FindHit(&owners[0], points, 2, 0.2f, &c.boxMin, &c.boxMax, ~0u), nullptr);
    }
}

TEST_F(FlyingPartsTest, AfterNineHundredSecondsEveryStoredTimeDropsByEightHundred) {
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    g_partSystem.clock = 899.98f;
    const int32_t row = Parts_CreateSpawner(def, &at.x);
    ASSERT_NE(row, -1);
    PartSpawner& r = PartSpawnerRows[row];
    // Between windows: the next opens at 900 on the 1.5 s period.
    EXPECT_FLOAT_EQ(r.windowStart, 900.0f);
    PartDefTable[def].lastUse = 899.5f;
    Parts_Update(0.05f);
    EXPECT_NEAR(g_partSystem.clock, 100.03f, 1e-3f);
    // Moved back by 800 s, then opened on time by the spawner update.
    EXPECT_NEAR(r.windowStart, 100.0f, 1e-3f);
    EXPECT_NEAR(r.windowEnd, 100.5f, 1e-3f);
    EXPECT_LE(PartDefTable[def].lastUse, 100.03f);
    // The schedule goes on: the row keeps emitting on the new clock.
    const int32_t before = Parts_Counts.made;
    Run(3.0f);
    EXPECT_GT(Parts_Counts.made, before);
}

TEST_F(FlyingPartsTest, ADebrisSpawnerOfOneBurstEmitsOneWindowAndFreesItsRow) {
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const int32_t row = Parts_SpawnDebris(def, &at, 1);
    ASSERT_NE(row, -1);
    Run(0.45f);
    EXPECT_EQ(Parts_CountSpawners(), 1);
    // The row goes when its next window would open (after the 1 s gap).
    Run(0.9f);
    EXPECT_EQ(Parts_CountSpawners(), 1);
    Run(0.3f);
    EXPECT_EQ(Parts_CountSpawners(), 0);
    // Half a second at 10 a second.
    EXPECT_GE(Parts_Counts.made, 5);
    EXPECT_LE(Parts_Counts.made, 6);
    const FlyingPart& p = FlyingParts_Pool[0];
    EXPECT_FLOAT_EQ(p.start.x, 1.0f);
    EXPECT_FLOAT_EQ(p.start.z, 3.0f);
    const int32_t made = Parts_Counts.made;
    Run(2.0f);
    EXPECT_EQ(Parts_Counts.made, made);
    // A deactivated set's rows stay but do not run.
    Parts_CreateSpawner(def, &at.x);
    Parts_DeactivateSet(1);
    Run(2.0f);
    EXPECT_EQ(Parts_Counts.made, made);
    EXPECT_EQ(Parts_CountSpawners(), 1);
}

TEST_F(FlyingPartsTest, ADistanceTriggeredSpawnerFiresOnceEachTimeTheCameraComesNear) {
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    PartDefTable[def].flags = 0x400000;
    PartDefTable[def].triggerDistance = 5.0f;
    const QoVec at = {0.0f, 0.0f, 0.0f}, far = {100.0f, 0.0f, 0.0f}, near = {2.0f, 0.0f, 0.0f};
    Particles_SetCameraPoint(&far);
    ASSERT_NE(Parts_CreateSpawner(def, &at.x), -1);
    Run(2.0f);
    EXPECT_EQ(Parts_Counts.made, 0);
    // Near: one window of half a second, then silence while it stays near.
    Particles_SetCameraPoint(&near);
    Run(3.0f);
    const int32_t once = Parts_Counts.made;
    EXPECT_GE(once, 5);
    EXPECT_LE(once, 6);
    // Away and back: one more window.
    Particles_SetCameraPoint(&far);
    Run(1.0f);
    EXPECT_EQ(Parts_Counts.made, once);
    Particles_SetCameraPoint(&near);
    Run(3.0f);
    EXPECT_GE(Parts_Counts.made, 2 * once - 1);
    EXPECT_LE(Parts_Counts.made, 2 * once + 1);
}

TEST_F(FlyingPartsTest, ASwitchSetToThreeFiresOneWindowAndIsResetToZero) {
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    const int32_t row = Parts_CreateSpawner(def, &at.x);
    ASSERT_NE(row, -1);
    PartSpawnerRows[row].switchMode = 1;
    PartSpawnerRows[row].switchIndex = 7;
    Run(2.0f);  // switch 0: off
    EXPECT_EQ(Parts_Counts.made, 0);
    g_particleSwitches[7] = 3;
    Parts_Update(0.05f);
    EXPECT_EQ(g_particleSwitches[7], 0);
    Run(3.0f);
    EXPECT_GE(Parts_Counts.made, 5);
    EXPECT_LE(Parts_Counts.made, 6);
    EXPECT_EQ(PartSpawnerRows[row].state, kPartSpawnerOff);
}

// The plays a spawner asks of the sound interface: the sample each play
// made and where.
struct FlyingPartsTest_Play {
    std::string sample;
    QoVec at;
};
std::vector<FlyingPartsTest_Play> g_flyingPartsPlays;

TEST_F(FlyingPartsTest, ASpawnersSoundsPlayAtItsRowThroughTheSoundInterface) {
    FrameworkArena arena{};
    MemoryManager pool{"spawner sounds"};
    ASSERT_TRUE(FrameworkArenaTake(&arena, 0x200000));
    ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x100000, 0, nullptr));
    QoSoundSetOff(0);
    // Plays are kept, no sound object is made.
    SoundObjectSetFactory([](const SoundCreateRecord* record, int32_t, int32_t,
                             const SoundSpawnArgs*) -> SoundObject* {
        g_flyingPartsPlays.push_back(
            {record->sample->name ? record->sample->name : "",
             {record->position[0], record->position[1], record->position[2]}});
        return nullptr;
    });
    auto sounds = std::make_unique<SoundInterface>();
    ASSERT_TRUE(sounds->Init());
    ASSERT_EQ(g_soundInterface, sounds.get());
    int32_t ids[4] = {};
    const char* names[4] = {"open", "close", "each", "hum"};
    for (int32_t k = 0; k < 4; ++k) {
        SoundSample sample{};
        sample.name = SoundPoolStrDup(names[k]);
        sample.flags = uint32_t(k + 1);           // its own file
        ids[k] = sounds->AddSample(&sample) - 1;  // the count after it
        ASSERT_EQ(sounds->FindSample(names[k]), ids[k]);
    }

    // Windows of half a second every 1.5 s at 10 parts a second; a sound
    // for each of the four modes.
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    for (int32_t k = 0; k < 4; ++k) {
        PartDefTable[def].soundIds[k] = ids[k];
        PartDefTable[def].soundModes[k] = uint8_t(k + 1);
    }
    const float at[3] = {3.0f, 1.0f, -2.0f};
    ASSERT_NE(Parts_CreateSpawner(def, at), -1);
    g_flyingPartsPlays.clear();
    const int32_t frames = 60;
    for (int32_t f = 0; f < frames; ++f)
        Parts_Update(1.0f / 30.0f);
    std::map<std::string, int32_t> plays;
    for (const FlyingPartsTest_Play& play : g_flyingPartsPlays) {
        ++plays[play.sample];
        EXPECT_FLOAT_EQ(play.at.x, 3.0f) << play.sample;
        EXPECT_FLOAT_EQ(play.at.y, 1.0f) << play.sample;
        EXPECT_FLOAT_EQ(play.at.z, -2.0f) << play.sample;
    }
    EXPECT_EQ(plays["hum"], frames) << "every frame";
    EXPECT_EQ(plays["each"], Parts_Counts.made) << "one for each part";
    EXPECT_GE(Parts_Counts.made, 5);
    // Two seconds: a window opened and closed at least once.
    EXPECT_GE(plays["open"], 1);
    EXPECT_GE(plays["close"], 1);
    EXPECT_LE(plays["open"], 2);
    // The row's samples are marked wanted.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(sounds->IsSampleUsed(k + 1)) << names[k];

    sounds.reset();
    SoundObjectSetFactory(nullptr);
    SoundInterfaceResetForTests();
    FrameworkMemoryResetForTests();
    std::free(reinterpret_cast<void*>(arena.base));
}

TEST_F(FlyingPartsTest, EmittingFromADefinitionWithoutASpawner) {
    const int32_t def = Def(10.0f, 0.5f, 1.0f);
    const QoVec at = {0.0f, 1.0f, 0.0f};
    QoMtx sideways;
    QoMtxSetIdentity(&sideways);
    QoMtxSetRotZ(&sideways, 0x4000);                     // the up axis turned onto -x
    sideways.m[3][0] = 50.0f;                            // a translation is ignored
    Parts_EmitFromDef(def, &at, 0.0f, 0.5f, &sideways);  // the definition's rate
    EXPECT_EQ(Parts_CountLive(), 5);
    const FlyingPart& p = FlyingParts_Pool[0];
    EXPECT_FLOAT_EQ(p.start.x, 0.0f);
    EXPECT_NEAR(p.velocity.x, sideways.m[1][0], 1e-6f);
    EXPECT_NEAR(p.velocity.y, sideways.m[1][1], 1e-6f);
    // At most 99 at a time; nothing for an empty definition or a bad rate.
    Parts_EmitFromDef(def, &at, 1000.0f, 1.0f, nullptr);
    EXPECT_EQ(Parts_CountLive(), 5 + 99);
    Parts_EmitFromDef(-1, &at, 10.0f, 1.0f, nullptr);
    Parts_EmitFromDef(5, &at, 10.0f, 1.0f, nullptr);
    PartDefTable[def].emissionRate = 0.0f;
    Parts_EmitFromDef(def, &at, -1.0f, 1.0f, nullptr);
    EXPECT_EQ(Parts_CountLive(), 5 + 99);
}

}  // namespace
