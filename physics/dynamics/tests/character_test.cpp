#include "physics/dynamics/character.h"

#include "physics/collision/capsulegeom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/dynamics/tests/world_support.h"
#include "physics/dynamics/water.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

// A contact whose other shape is `other`, with that normal and second point.
PholmContact CharacterTestContact(Geom* other, const PholmVec& n, const PholmVec& at) {
    PholmContact c{};
    c.normal = n;
    c.pointA = at;
    c.pointB = at;
    c.shapeB = other;
    return c;
}

struct CharacterTest : WorldTest {
    // A capsule character (radius 0.3, half length 0.5) at `at`, owned.
    Character* Walker(const PholmVec& at) {
        auto* c = Own(new Character);
        c->SetCapsuleShape(0.3f, 0.5f);
        c->SetPosition(at);
        return c;
    }
};

TEST_F(CharacterTest, ConstructionValues) {
    Character* c = Walker(P(0, 0, 0));
    EXPECT_EQ(c->kind, kPholmEntityCharacter);
    EXPECT_EQ(c->layer, 0x40);
    EXPECT_EQ(c->clipBias, 0.1f);
    EXPECT_VEC3_NEAR(c->velocity, 0, 0, 0, 0);
    EXPECT_EQ(c->velocity.w, 1.0f);
    EXPECT_EQ(c->movementFlags, 11u);
    EXPECT_EQ(c->mass, 5.0f);
    EXPECT_EQ(c->pushStrength, 30.0f);
    EXPECT_NEAR(c->walkableSlope, 0.766f, 0.0005f);
    EXPECT_EQ(c->gameFlag, 1);
    EXPECT_EQ(c->pushing, 0);
    EXPECT_EQ(c->groundEntity, nullptr);
    EXPECT_EQ(c->touchList.children, nullptr);
}

TEST_F(CharacterTest, JumpClipAndGround) {
    Character* c = Walker(P(0, 0, 0));
    struct JumpCase {
        float gravity, height, added;
    };
    for (const JumpCase& j :
         {JumpCase{-9.8f, 1.0f, 4.427f}, JumpCase{-9.8f, 0.0f, 0.0f}, JumpCase{9.8f, 1.0f, 0.0f}}) {
        c->velocity.y = 1.0f;
        c->Jump(j.gravity, j.height);
        EXPECT_NEAR(c->velocity.y, 1.0f + j.added, 0.0005f) << j.height;
    }

    const PholmVec n = V(0, 1, 0, 1);
    PholmVec away = V(1, 2, 0, 1);
    c->ClipVelocity(&away, n);
    EXPECT_VEC3_NEAR(away, 1, 2, 0, 0);
    PholmVec into = V(1, -3, 2, 1);
    c->ClipVelocity(&into, n);
    EXPECT_VEC3_NEAR(into, 1, 0.1f, 2, 1e-6f);

    struct GroundCase {
        float normalY;
        uint16_t flags;
        bool ground;
    };
    for (const GroundCase& g : {GroundCase{0.77f, 0, true}, GroundCase{0.76f, 0, false},
                                GroundCase{0.76f, kPholmGroundAnySlope, true},
                                GroundCase{-1.0f, kPholmGroundAnySlope, true}}) {
        PholmContact contact{};
        contact.normal = V(0, g.normalY, std::sqrt(1.0f - g.normalY * g.normalY), 1);
        EXPECT_EQ(c->IsGround(contact, g.flags), g.ground) << g.normalY << " " << g.flags;
    }
}

TEST_F(CharacterTest, SlideOnGroundKeepsTheHorizontalSpeed) {
    Character* c = Walker(P(0, 0, 0));
    // A slope rising 30 degrees along +x, walked up and across at 2 m/s.
    const float s = 0.5f, k = std::sqrt(0.75f);
    const PholmVec n = V(-s, k, 0, 1);
    PholmVec v = V(2, -1, 0, 1);
    c->SlideOnGround(&v, n);
    EXPECT_NEAR(v.x, 2.0f, 0.005f);
    EXPECT_NEAR(v.y, 2.0f * s / k, 0.005f);  // along the slope
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    PholmVec across = V(0, 0, 3, 1);
    c->SlideOnGround(&across, n);  // no climb across the slope
    EXPECT_VEC3_NEAR(across, 0, 0, 3, 0.005f);
    PholmVec still = V(0, -2, 0, 1);
    c->SlideOnGround(&still, n);
    EXPECT_VEC3_NEAR(still, 0, 0, 0, 1e-6f);
    // A vertical face marked as ground has no slope to follow: plain clip.
    PholmVec wall = V(-1, 0, 0, 1);
    c->SlideOnGround(&wall, V(1, 0, 0, 1));
    EXPECT_TRUE(std::isfinite(wall.x));
    EXPECT_NEAR(wall.x, 0.1f, 1e-6f);
}

TEST_F(CharacterTest, ClipRelativeToTheTouchedBody) {
    Character* c = Walker(P(0, 0, 0));
    RigidBody* lift = Own(PholmMakeBoxBody(1.0f, V(1, 0.1f, 1)));
    RigidBody* wall = Own(PholmMakeBoxBody(1.0f, V(0.1f, 1, 1)));
    RigidBody* rock = Own(PholmMakeBoxBody(0.0f, V(1, 1, 1)));
    lift->dynamics->linearVelocity = V(0, 1, 0, 1);
    wall->dynamics->linearVelocity = V(1, 0, 0, 1);
    struct Case {
        const char* name;
        RigidBody* body;
        PholmVec normal, velocity, expected;
    };
    const Case cases[] = {
        // A surface moving into the character pushes it out by 1.001 of the
        // approach (1.3 for a steep one); the plain clip then has nothing to do.
        {"lift", lift, V(0, 1, 0, 1), V(0, 0, 0, 1), V(0, 1.001f, 0)},
        {"wall", wall, V(1, 0, 0, 1), V(0, 0, 0, 1), V(1.3f, 0, 0)},
        // A body without a record counts as still: walking into it leaves
        // 0.001 of the approach as the speed out.
        {"rock", rock, V(0, 1, 0, 1), V(0, -2, 0, 1), V(0, 0.002f, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PholmVec v = k.velocity;
        c->ClipVelocityRelative(&v, CharacterTestContact(k.body->geom, k.normal, P(0, 0, 0)));
        EXPECT_VEC3_NEAR(v, k.expected.x, k.expected.y, k.expected.z, 1e-5f);
    }
}

TEST_F(CharacterTest, CharacterAndBodyImpulses) {
    Character* a = Walker(P(0, 0, 0));
    Character* b = Walker(P(1, 0, 0));
    const PholmVec n = V(1, 0, 0, 1);
    struct Case {
        float bias;
        PholmVec va, vb;
    };
    for (const Case& k :
         {Case{0.0f, V(2, 0, 0, 1), V(-1, 0, 0, 1)}, Case{0.2f, V(2, 1, 0, 1), V(-1, 0, 3, 1)}}) {
        a->velocity = k.va;
        b->velocity = k.vb;
        Character::CollideCharacters(a, b, n, 0.0f, k.bias);
        EXPECT_NEAR(b->velocity.x - a->velocity.x, k.bias, 1e-6f);
        EXPECT_EQ(a->velocity.y, k.va.y);  // nothing across the normal
        EXPECT_EQ(b->velocity.z, k.vb.z);
    }
    a->velocity = V(0, 0, 0, 1);  // already parting by more than the bias
    b->velocity = V(0.5f, 0, 0, 1);
    Character::CollideCharacters(a, b, n, 0.0f, 0.2f);
    EXPECT_VEC3_NEAR(a->velocity, 0, 0, 0, 0);
    EXPECT_VEC3_NEAR(b->velocity, 0.5f, 0, 0, 0);

    // A sleeping body of 5 kg hit head-on by a 5 kg character: they share.
    PholmWorld* w = NewWorld();
    RigidBody* box = UnitBox(Pose(1, 0, 0), 5.0f);
    w->AddEntity(box);
    box->Sleep();
    a->velocity = V(2, 0, 0, 1);
    Character::CollideWithBody(a, box, n, 5.0f, 0.0f, 0.0f);
    EXPECT_NEAR(a->velocity.x, 1.0f, 1e-6f);
    EXPECT_NEAR(box->dynamics->linearVelocity.x, 1.0f, 1e-6f);
    EXPECT_FALSE(box->IsAsleep());
    EXPECT_TRUE(box->IsIslandAwake());
    // A static body takes nothing; restitution e removes (1 - e) of the
    // approach.
    RigidBody* rock = StaticBox(V(1, 1, 1), Pose(2, 0, 0));
    a->velocity = V(2, 0, 0, 1);
    Character::CollideWithBody(a, rock, n, 5.0f, 0.5f, 0.0f);
    EXPECT_NEAR(a->velocity.x, 1.0f, 1e-6f);
}

TEST_F(CharacterTest, StandingPointAndHeading) {
    Character* c = Walker(P(0, 0, 0));
    RigidBody* floor = Floor();
    c->groundEntity = floor;
    c->SetStandingPointAndHeading(P(1, 2, 3), 0x4000);
    QoMtx turn;
    QoMtxSetRotY(&turn, 0x4000);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c->matrix.m[r][k], turn.m[r][k], 1e-6f) << r << k;
    EXPECT_VEC3_NEAR(P(c->matrix.m[3][0], c->matrix.m[3][1], c->matrix.m[3][2]), 1, 2.8f, 3, 1e-6f);
    EXPECT_EQ(c->matrix.m[3][3], 1.0f);
    EXPECT_EQ(c->groundEntity, nullptr);  // a new matrix forgets the ground
    PholmVec standing;
    c->GetStandingPoint(&standing);
    EXPECT_VEC3_NEAR(standing, 1, 2, 3, 1e-6f);
}

TEST_F(CharacterTest, SetPositionPutsTheStandingPointThereAndKeepsTheTurn) {
    PholmWorld* w = NewWorld();
    Character* c = Walker(P(0, 0, 0));
    c->SetStandingPointAndHeading(P(0, 0, 0), 0x4000);
    const QoMtx turned = c->matrix;
    ASSERT_TRUE(w->AddEntity(c));
    c->groundEntity = Floor();

    CharacterBody_SetPosition(c, P(4, 1, -2), 0);
    PholmVec standing;
    c->GetStandingPoint(&standing);
    EXPECT_VEC3_NEAR(standing, 4, 1, -2, 1e-6f);
    EXPECT_VEC3_NEAR(P(c->matrix.m[3][0], c->matrix.m[3][1], c->matrix.m[3][2]), 4, 1.8f, -2,
                     1e-6f);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c->matrix.m[r][k], turned.m[r][k]) << r << k;
    EXPECT_EQ(c->world, w);  // not taken out of the world
    EXPECT_EQ(c->groundEntity, nullptr);
    PholmVec min, max;
    c->GetBounds(&min, &max);  // the shape followed
    EXPECT_NEAR(min.y, 1.0f, 1e-5f);
    EXPECT_NEAR(max.y, 2.6f, 1e-5f);

    CharacterBody_SetPosition(nullptr, P(1, 1, 1), 0);  // nothing to place
}

TEST_F(CharacterTest, DeletedBodiesGoToTheirFreeListAndComeBackFirst) {
    auto* a = new Character;
    auto* b = new Character;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PholmCharacterBody_FreeCount(), 0u);
    void* blockA = a;
    void* blockB = b;
    const uint32_t freeBytes = PholmPool_FreeBytes();
    delete a;
    delete b;
    EXPECT_EQ(PholmCharacterBody_FreeCount(), 2u);
    EXPECT_GT(PholmPool_FreeBytes(), freeBytes);
    // Last in, first out; a fresh character is fully constructed.
    auto* c = new Character;
    EXPECT_EQ(static_cast<void*>(c), blockB);
    EXPECT_EQ(c->kind, kPholmEntityCharacter);
    EXPECT_EQ(c->geom, nullptr);
    auto* d = new Character;
    EXPECT_EQ(static_cast<void*>(d), blockA);
    EXPECT_EQ(PholmCharacterBody_FreeCount(), 0u);
    // An empty list: a new block from the pool.
    auto* e = new Character;
    ASSERT_NE(e, nullptr);
    EXPECT_NE(static_cast<void*>(e), blockA);
    EXPECT_NE(static_cast<void*>(e), blockB);
    delete c;
    delete d;
    delete e;
    EXPECT_EQ(PholmCharacterBody_FreeCount(), 3u);
}

TEST_F(CharacterTest, TouchRecordsFollowTheBroadPhase) {
    PholmWorld* w = NewWorld();
    RecordingCallBacks calls;
    PholmWorld::SetCallBacks(&calls);
    Character* c = Walker(P(0, 1, 0));
    RigidBody* box = UnitBox(Pose(0.5f, 1, 0));
    RigidBody* far = UnitBox(Pose(10, 1, 0));
    auto* water = Own(new Water);
    water->SetGeom(new BoxGeom(V(0.5f, 0.5f, 0.5f)));
    water->SetMatrix(Pose(-0.6f, 1, 0));
    ASSERT_TRUE(w->AddEntity(c));
    ASSERT_TRUE(w->AddEntity(box));
    ASSERT_TRUE(w->AddEntity(far));
    ASSERT_TRUE(w->AddEntity(water));
    EXPECT_EQ(c->island, nullptr);
    // One record, for the box; none for the water or the far box; no pair.
    ASSERT_NE(c->touchList.children, nullptr);
    EXPECT_EQ(c->touchList.children->next, nullptr);
    EXPECT_EQ(c->touchList.FindChild(c->geom, box->geom), c->touchList.children);
    EXPECT_EQ(w->FindPair(c, box), nullptr);
    EXPECT_TRUE(c->IsTouchingAwakeBody());

    PholmGeomList gathered;
    gathered.Init();
    c->CollectTouchingInBox(V(-5, -5, -5, 1), V(5, 5, 5, 1), &gathered, 0);
    ASSERT_EQ(gathered.count, 1);
    EXPECT_EQ(gathered.items[0], box->geom);
    gathered.ReleaseStorage();

    // A new shape takes the records over.
    c->SetCapsuleShape(0.3f, 0.6f);
    ASSERT_NE(c->touchList.children, nullptr);
    EXPECT_EQ(c->touchList.children->geomA, c->geom);

    // The overlap ends: the record goes, and the game hears of it.
    box->SetMatrix(Pose(5, 1, 0));
    box->RefreshInWorld();
    EXPECT_EQ(c->touchList.children, nullptr);
    EXPECT_EQ(calls.Count(RecordingCallBacks::kPairRemoved), 1);
    EXPECT_FALSE(c->IsTouchingAwakeBody());

    // A body of the ignored controller keeps no record, before and after.
    Vehicle crane;
    far->ownerController = &crane;
    far->SetMatrix(Pose(0, 1, 0.5f));
    far->RefreshInWorld();
    ASSERT_NE(c->touchList.children, nullptr);
    c->IgnoreController(&crane);
    EXPECT_EQ(c->GetIgnoredController(), &crane);
    EXPECT_EQ(c->touchList.children, nullptr);
    far->RefreshInWorld();
    EXPECT_EQ(c->touchList.children, nullptr);
    c->IgnoreController(nullptr);
    far->RefreshInWorld();
    EXPECT_NE(c->touchList.children, nullptr);
    w->RemoveEntity(c);
    EXPECT_EQ(c->touchList.children, nullptr);
}

TEST_F(CharacterTest, RayCastWithTheTouchingShapes) {
    PholmWorld* w = NewWorld();
    Character* c = Walker(P(0, 1, 0));
    RigidBody* near = UnitBox(Pose(0.5f, 1, 0));
    RigidBody* beyond = StaticBox(V(0.5f, 0.5f, 0.5f), Pose(4, 1, 0));
    w->AddEntity(c);
    w->AddEntity(near);
    w->AddEntity(beyond);
    ASSERT_NE(c->touchList.children, nullptr);

    PholmRayHit hit = FreshHit();
    EXPECT_TRUE(w->RayCastWithShapes(c, Ray(P(-2, 1, 0), V(8, 0, 0)), &hit));
    EXPECT_EQ(hit.shape, near->geom);
    EXPECT_NEAR(hit.distance, 2.0f / 8.0f, 1e-5f);
    // Past the touching box, the world walk finds the static one.
    hit = FreshHit();
    EXPECT_TRUE(w->RayCastWithShapes(c, Ray(P(1.5f, 1, 0), V(4, 0, 0)), &hit));
    EXPECT_EQ(hit.shape, beyond->geom);
    // Nothing nearer than the entry fraction.
    hit = FreshHit(0.1f);
    EXPECT_FALSE(w->RayCastWithShapes(c, Ray(P(-2, 1, 0), V(8, 0, 0)), &hit));
    EXPECT_EQ(hit.distance, 0.1f);
}

}  // namespace
