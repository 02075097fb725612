// Characters moved through worlds: walking and standing on floors and
// terrain, walls and corners, riding, pushing, penetration and landing.
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/dynamics/tests/world_support.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One frame lasts 1/30 s, so 30 frames make a second, and gravity of 9.8 adds about 0.327 m/s of
// fall in each.
constexpr float kCharMoveFrame = 1.0f / 30.0f;

// Row 3 of the matrix is the translation. For a walker that is the capsule's centre, so one
// standing on y = 0 reads 0.8.
PholmVec CharMoveAt(const Entity* e) {
    return P(e->matrix.m[3][0], e->matrix.m[3][1], e->matrix.m[3][2]);
}

// Each test gets a new world and one contact list that its frames share. Frame and Walk move only
// the character; a test that needs its bodies to move calls world->Step itself.
struct CharMove : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        world = NewWorld();
        contacts.Init(storage, 32);
    }
    // A capsule character (radius 0.3, half length 0.5: its feet 0.8 below
    // its centre) standing with its feet at `feet`, in the world.
    Character* Walker(const PholmVec& feet) {
        auto* c = Own(new Character);
        c->SetCapsuleShape(0.3f, 0.5f);
        // The 0.8 is the half length 0.5 plus the radius 0.3. The position is set before the
        // character enters the world, so it is added where it will stand.
        c->SetPosition(P(feet.x, feet.y + 0.8f, feet.z));
        world->AddEntity(c);
        return c;
    }
    RigidBody* Add(RigidBody* body) {
        world->AddEntity(body);
        return body;
    }
    // One frame: velocity, then the move with a fresh contact list.
    void Frame(Character* c, const PholmVec& v) {
        // This replaces whatever speed the last Move left, so a caller that wants to keep part of
        // it must pass it back in, as Walk does with y.
        c->velocity = v;
        // The list refers to the fixture's storage, so resetting the count is enough to empty it.
        // Without this, contacts of earlier frames would fill the 32 places and keep new ones out.
        contacts.count = 0;
        c->Move(kCharMoveFrame, &contacts);
    }
    // A frame of walking at (vx, vz) with gravity pulling the whole time.
    void Walk(Character* c, float vx, float vz) {
        Frame(c, V(vx, c->velocity.y - 9.8f * kCharMoveFrame, vz, 1));
    }

    PholmWorld* world = nullptr;
    PholmContact storage[32];
    PholmContactList contacts;
};

TEST_F(CharMove, WalksOnAFloorAndFindsIt) {
    RigidBody* floor = Add(Floor(20.0f));
    // Starting 0.05 above the floor makes it land first: gravity takes it 0.011, 0.033, then 0.065
    // m down, so it reaches the floor in the third frame.
    Character* c = Walker(P(0, 0.05f, 0));
    for (int i = 0; i < 60; ++i)
        Walk(c, 2.0f, 0.0f);
    const PholmVec at = CharMoveAt(c);
    EXPECT_NEAR(at.x, 4.0f, 0.1f);   // 2 m/s for two seconds
    EXPECT_NEAR(at.y, 0.8f, 0.02f);  // on the floor, not in it
    EXPECT_EQ(c->groundEntity, floor);
    EXPECT_NEAR(c->groundNormal.y, 1.0f, 1e-4f);
    EXPECT_EQ(c->groundMaterial, uint8_t(kWorldTestStone));
    EXPECT_GT(contacts.count, 0u);
    // ClipVelocity turns an approach into clipBias, 0.1 by default, of speed away from the
    // surface, so the bound leaves room for that instead of asking for zero.
    EXPECT_LT(c->velocity.y, 0.2f);  // no bounce off the floor
}

TEST_F(CharMove, StandingStillCastsNothingButFindsTheGroundByProbe) {
    RecordingCallBacks calls;
    PholmWorld::SetCallBacks(&calls);
    RigidBody* floor = Add(Floor());
    Character* c = Walker(P(0, 0.01f, 0));
    // With no velocity there is no path to sweep, so the floor 0.01 below is neither touched nor
    // recorded as ground.
    Frame(c, V(0, 0, 0, 1));
    EXPECT_EQ(calls.Count(RecordingCallBacks::kMoveContact), 0);
    EXPECT_EQ(contacts.count, 0u);
    EXPECT_EQ(c->groundEntity, nullptr);

    // The probe looks for ground without any motion. It closes the 0.01 gap, taking the centre
    // from 0.81 to 0.8, and still reports no move contact.
    c->movementFlags |= kPholmCharacterGroundProbe;
    Frame(c, V(0, 0, 0, 1));
    EXPECT_EQ(calls.Count(RecordingCallBacks::kMoveContact), 0);
    EXPECT_EQ(c->groundEntity, floor);
    EXPECT_NEAR(CharMoveAt(c).y, 0.8f, 0.002f);  // put down on it
}

TEST_F(CharMove, StopsAtWallsWithoutTunnelling) {
    RecordingCallBacks calls;
    PholmWorld::SetCallBacks(&calls);
    RigidBody* wall = Add(StaticBox(V(0.1f, 2, 2), Pose(2.0f, 1, 0)));
    Character* c = Walker(P(0, 0.5f, 0));
    // One frame of 60 m/s would carry it 2 m, past the wall's face at 1.9:
    // the swept broad-phase box finds the wall first.
    Frame(c, V(60, 0, 0, 1));
    // The wall's face at 1.9 less the radius 0.3 gives 1.6 for the centre.
    EXPECT_NEAR(CharMoveAt(c).x, 1.6f, 0.01f);
    ASSERT_GE(calls.Count(RecordingCallBacks::kMoveContact), 1);
    const RecordingCallBacks::Call& hit = calls.calls.back();
    EXPECT_EQ(hit.a, c);
    EXPECT_EQ(hit.b, wall);
    EXPECT_NEAR(hit.contacts[0].normal.x, -1.0f, 1e-4f);  // towards the character
    ASSERT_GE(contacts.count, 1u);
    EXPECT_NEAR(contacts.records[0].normal.x, -1.0f, 1e-4f);
    EXPECT_LE(c->velocity.x, 0.0f);
    for (int i = 0; i < 10; ++i)
        Frame(c, V(3, 0, 0, 1));
    EXPECT_NEAR(CharMoveAt(c).x, 1.6f, 0.01f);
}

TEST_F(CharMove, StopsInACornerWithoutJitter) {
    RecordingCallBacks calls;
    PholmWorld::SetCallBacks(&calls);
    Add(StaticBox(V(0.5f, 2, 3), Pose(1.5f, 1, 0)));  // face at x = 1
    Add(StaticBox(V(3, 2, 0.5f), Pose(0, 1, 1.5f)));  // face at z = 1
    Character* c = Walker(P(0, 0.5f, 0));
    std::vector<PholmVec> path;
    // Each frame asks for 0.1 m along both axes, so the corner is reached in about seven frames
    // and the last ten show only the settled state.
    for (int i = 0; i < 40; ++i) {
        Frame(c, V(3, 0, 3, 1));
        path.push_back(CharMoveAt(c));
    }
    for (size_t i = path.size() - 10; i < path.size(); ++i) {
        // Both faces are at 1, so the centre rests one radius short of them, at 0.7.
        EXPECT_NEAR(path[i].x, 0.7f, 0.01f);
        EXPECT_NEAR(path[i].z, 0.7f, 0.01f);
        EXPECT_LT(std::fabs(path[i].x - path[i - 1].x), 0.005f);
        EXPECT_LT(std::fabs(path[i].z - path[i - 1].z), 0.005f);
    }
    // A full list keeps the contacts it has: here the first of the frame.
    PholmContact one[1];
    PholmContactList small;
    small.Init(one, 1);
    // Earlier frames' calls are dropped so that the search below finds the first contact of this
    // move.
    calls.calls.clear();
    // Frame would use the fixture's list, so the velocity is set and Move called directly with the
    // list of one.
    c->velocity = V(3, 0, 3, 1);
    c->Move(kCharMoveFrame, &small);
    ASSERT_GE(calls.Count(RecordingCallBacks::kMoveContact), 2);
    EXPECT_EQ(small.count, 1u);
    const auto first = std::find_if(calls.calls.begin(), calls.calls.end(), [](const auto& k) {
        return k.slot == RecordingCallBacks::kMoveContact;
    });
    const PholmVec n = first->contacts[0].normal;
    EXPECT_VEC3_NEAR(one[0].normal, n.x, n.y, n.z, 0);
}

TEST_F(CharMove, RidesAMovingPlatform) {
    // The top of the platform is at 0.25, so the walker starts 0.01 above it and needs a few
    // frames of gravity to take it as its ground.
    RigidBody* platform = Add(PholmMakeBoxBody(10.0f, V(2, 0.25f, 2)));
    platform->stateFlags |= kPholmBodyKinematic;
    platform->SetMatrix(Pose(0, 0, 0));
    Character* c = Walker(P(0, 0.26f, 0));
    for (int i = 0; i < 5; ++i)  // settle onto it
        Walk(c, 0, 0);
    ASSERT_EQ(c->groundEntity, platform);
    const PholmVec start = CharMoveAt(c);
    for (int i = 1; i <= 30; ++i) {
        // The second argument is the inverse of the frame time. Each target lies 1/30 m further
        // on, so the platform travels at 1 m/s and ends at x = 1.
        platform->MoveKinematic(Pose(float(i) * kCharMoveFrame, 0, 0), 1.0f / kCharMoveFrame);
        world->Step(kCharMoveFrame);
        Walk(c, 0, 0);
    }
    EXPECT_NEAR(CharMoveAt(platform).x, 1.0f, 0.01f);
    const PholmVec end = CharMoveAt(c);
    EXPECT_NEAR(end.x - start.x, 1.0f, 0.05f);  // carried one metre
    EXPECT_NEAR(end.y, start.y, 0.02f);
    EXPECT_EQ(c->groundEntity, platform);

    // With the ride switch the standing point is put where the platform
    // carried it at once.
    Character::SetRideSnap(1);
    // The platform goes from 1.0 to 1.5 in a single frame. The character's own velocity is zero in
    // the next move, so all of its 0.5 m comes from the ride.
    platform->MoveKinematic(Pose(1.5f, 0, 0), 1.0f / kCharMoveFrame);
    world->Step(kCharMoveFrame);
    const PholmVec before = CharMoveAt(c);
    Frame(c, V(0, 0, 0, 1));
    EXPECT_NEAR(CharMoveAt(c).x - before.x, 0.5f, 1e-3f);
}

TEST_F(CharMove, PushesALooseBoxAndWakesIt) {
    RecordingCallBacks calls;
    PholmWorld::SetCallBacks(&calls);
    Add(Floor(10.0f));
    RigidBody* box = Add(UnitBox(Pose(1.0f, 0.5f, 0)));
    // The box must be asleep before the character arrives, or the later check would not show that
    // the push woke it. Up to four seconds are allowed for it to settle.
    for (int i = 0; i < 120 && !box->IsAsleep(); ++i)
        world->Step(kCharMoveFrame);
    ASSERT_TRUE(box->IsAsleep());
    // The 0.3 is measured from the centre: the box's near face is at 1 - 0.5 = 0.5, which is also
    // where the capsule's front is.
    Character* c = Walker(P(0.2f, 0, 0));  // 0.3 from the box
    for (int i = 0; i < 15; ++i) {
        Walk(c, 2.0f, 0);
        world->Step(kCharMoveFrame);
    }
    EXPECT_FALSE(box->IsAsleep());
    EXPECT_GT(CharMoveAt(box).x, 1.3f);
    // Never inside it.
    EXPECT_LT(CharMoveAt(c).x, CharMoveAt(box).x - 0.75f);
    bool touched = false;
    for (const RecordingCallBacks::Call& k : calls.calls)
        touched = touched || (k.slot == RecordingCallBacks::kMoveContact && k.b == box);
    EXPECT_TRUE(touched);
}

TEST_F(CharMove, ResolvesPenetrationIntoAControllersBox) {
    // The vehicle never enters the world; it only serves to mark the box as belonging to a
    // controller.
    Vehicle crane;
    RigidBody* box = Add(UnitBox(Pose(0.65f, 1.0f, 0)));  // 0.15 into the character
    box->ownerController = &crane;
    world->SetGravity(0.0f);
    struct Case {
        uint32_t flags;
        float x;
    };
    // The overlap is 0.3 - (0.65 - 0.5) = 0.15. Without the flag the character stays in it; with
    // the flag it alone is moved out, by the whole depth, though its velocity is zero.
    for (const Case& k :
         {Case{kPholmCharacterDefaultFlags & ~kPholmCharacterResolvePenetration, 0.0f},
          Case{kPholmCharacterDefaultFlags, -0.15f}}) {
        Character* c = Walker(P(0, 0.2f, 0));
        c->movementFlags = k.flags;
        Frame(c, V(0, 0, 0, 1));
        EXPECT_NEAR(CharMoveAt(c).x, k.x, 0.01f) << k.flags;
        EXPECT_VEC3_NEAR(box->dynamics->linearVelocity, 0, 0, 0, 0);  // never pushed
        EXPECT_VEC3_NEAR(CharMoveAt(box), 0.65f, 1.0f, 0, 0);
        // The next case puts a new character in the same place, where this one would be in its
        // way.
        world->RemoveEntity(c);
    }
}

TEST_F(CharMove, MarkedPushingPassesThroughTheBody) {
    Add(Floor(10.0f));
    RigidBody* box = Add(UnitBox(Pose(1.0f, 0.5f, 0)));
    Character* c = Walker(P(0.2f, 0, 0));
    c->SetPushing(1);
    for (int i = 0; i < 3; ++i)
        Walk(c, 3.0f, 0);
    EXPECT_EQ(c->pushing, 1);
    EXPECT_EQ(c->touchList.FindChild(c->geom, box->geom)->skip, 1);
    // Contact begins at x = 0.2, and three frames at 3 m/s add 0.3, so anything past 0.4 is more
    // than 0.2 m into the box.
    EXPECT_GT(CharMoveAt(c).x, 0.4f);  // walked on into it
    EXPECT_VEC3_NEAR(box->dynamics->linearVelocity, 0, 0, 0, 0);
}

TEST_F(CharMove, LandsOnASteepCreaseOnlyWhenStoppedAndFalling) {
    // Two slopes of 60 degrees meeting in a crease under the character.
    Add(StaticBox(V(1, 0.1f, 2), Pose(-0.5f, 0, 0, 0, 0, -0x2AAA)));
    // 0x4000 is a quarter turn, so 0x2AAA is 60 degrees. The normals' y is then about 0.5, under
    // the walkable limit of 0.766, and neither slope counts as ground by its angle.
    Add(StaticBox(V(1, 0.1f, 2), Pose(0.5f, 0, 0, 0, 0, 0x2AAA)));
    Character* c = Walker(P(0, 0.8f, 0));
    // With a bias the clip would leave some speed away from the slopes, while landing here needs
    // the character to come to a stop.
    c->clipBias = 0.0f;
    for (int i = 0; i < 30; ++i)  // down into the crease
        Walk(c, 0, 0);
    EXPECT_NEAR(CharMoveAt(c).x, 0.0f, 0.01f);
    struct Case {
        float fall;
        bool lands;
    };
    for (const Case& k : {Case{-0.05f, false}, Case{-3.0f, true}}) {
        Frame(c, V(0, k.fall, 0, 1));
        ASSERT_GT(contacts.count, 0u);
        EXPECT_EQ(c->groundEntity != nullptr, k.lands) << k.fall;
        if (k.lands) {
            EXPECT_EQ(c->velocity.y, 0.0f);
            EXPECT_LT(c->groundNormal.y, c->walkableSlope);  // a steep ground
        }
    }
}

TEST_F(CharMove, LandOnContactNeedsAStopAndAFall) {
    Character* c = Walker(P(0, 0, 0));
    RigidBody* slope = Add(StaticBox(V(1, 1, 1), Pose(5, 0, 0)));
    PholmContact steep{};
    // A unit normal with y = 0.6, below the walkable 0.766. The box itself stands well away, as
    // only its shape is needed to name the body landed on.
    steep.normal = V(0.8f, 0.6f, 0, 1);
    steep.shapeB = slope->geom;
    contacts.count = 0;
    *contacts.Append() = steep;
    const PholmVec here = CharMoveAt(c);
    struct Case {
        PholmVec start;
        float fall;
        bool lands;
    };
    // The start is compared with the present position: an equal one means the character was
    // stopped, and one 0.01 away means it still moved. The second case has the stop but too slow a
    // fall.
    for (const Case& k : {Case{here, -0.5f, true}, Case{here, -0.05f, false},
                          Case{P(here.x + 0.01f, here.y, here.z), -0.5f, false}}) {
        c->groundEntity = nullptr;
        // The character's own speed is the same in all three cases, so the fall passed as the last
        // argument decides, and a refused landing must leave the -0.5 untouched.
        c->velocity = V(0, -0.5f, 0, 1);
        c->LandOnContact(&contacts, k.start, V(0, k.fall, 0, 1));
        EXPECT_EQ(c->groundEntity == slope, k.lands);
        EXPECT_EQ(c->velocity.y, k.lands ? 0.0f : -0.5f);
    }
}

TEST_F(CharMove, WalksOverTerrain) {
    KdTerrainBuilder builder;
    // The steepest slope is about 0.3 x 0.6 = 0.18, which gives a normal y near 0.98, so the
    // ground is walkable everywhere.
    builder.AddGrid(10, 10, 1.0f, -5.0f, -5.0f, [](float x, float z) {
        return 0.3f * std::sin(0.6f * x) * std::cos(0.5f * z);
    });
    const PholmTerrainData* record = builder.Build();
    auto* ground = Own(new RigidBody(nullptr, new KdTerrain(record)));
    ground->SetMatrix(Pose(0, 0, 0));
    Add(ground);
    Character* c = Walker(P(-4, 0.4f, -1));
    // Three seconds at (2.5, 0.8) lead from (-4, -1) to about (3.5, 1.4). The final bound of 2.5
    // allows a metre for landing and climbing.
    for (int i = 0; i < 90; ++i) {
        Walk(c, 2.5f, 0.8f);
        const PholmVec at = CharMoveAt(c);
        const float h = 0.3f * std::sin(0.6f * at.x) * std::cos(0.5f * at.z);
        ASSERT_GT(at.y - 0.8f, h - 0.05f) << i;  // never sinks into the ground
    }
    EXPECT_GT(CharMoveAt(c).x, 2.5f);
    EXPECT_EQ(c->groundEntity, ground);
}

TEST_F(CharMove, RefusedDuringAStep) {
    Character* c = Walker(P(0, 0, 0));
    // Setting the flag by hand stands for a call made from within Step. Move must then leave the
    // position exactly as it was, and work again once the flag is cleared.
    world->inStep = 1;
    Frame(c, V(1, 0, 0, 1));
    EXPECT_VEC3_NEAR(CharMoveAt(c), 0, 0.8f, 0, 0);
    world->inStep = 0;
    Frame(c, V(1, 0, 0, 1));
    EXPECT_NEAR(CharMoveAt(c).x, kCharMoveFrame, 1e-6f);
}

}  // namespace
