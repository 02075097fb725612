// Climbing walls, hanging under ceilings and hanging from terrain ledges,
// in small scenes of box walls and scripted ledge tops.
#include "game/characters/tests/climb_fixture.h"

#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

namespace charleap_test {
namespace {

constexpr float kHangNy = -0.8f;

// The tests set the character's fields, its last contact, the stick and the buttons by hand, call
// a state's update once per frame of 1/30 s, and read the outcome from the context. A state is
// entered and left inside its own update, so a test that needs a running climb or hang first makes
// a frame that starts it.
class ClimbTest : public ClimbFixture {
protected:
    // Enters "Climb" on the wall ahead (surface 4) with the stick up, the
    // model having `anim`.
    void StartClimbing(int16_t anim = kClimbIdle) {
        Give({anim});
        // A climb needs both a body for the ray ahead to hit and a contact that reports the wall;
        // either one alone starts nothing.
        WallAhead();
        WallContact(0.0f);
        ch.onGround = 0;
        Stick(0);
        Climb_Update(&ch);
        // A failed assertion returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(In(CharContextId_Climb));
    }
};

TEST_F(ClimbTest, AClimbStartsOnlyOnAClimbableWallAheadWhileTheStickIsPushed) {
    Give({kClimbIdle});
    WallAhead();
    struct Case {
        const char* what;
        float ny;
        int32_t surface;
        float stick;
        float contactZ;
        bool climbs;
    } cases[] = {
        {"a wall", 0.0f, kClimbSurface, 1.0f, 0.32f, true},
        {"a leaning wall, |y| 0.70", 0.70f, kClimbSurface, 1.0f, 0.32f, true},
        {"an overhang, |y| 0.70", -0.70f, kClimbSurface, 1.0f, 0.32f, true},
        {"a slope, |y| 0.72", 0.72f, kClimbSurface, 1.0f, 0.32f, false},
        {"a ceiling, |y| 0.72", -0.72f, kClimbSurface, 1.0f, 0.32f, false},
        {"a surface that is not climbable", 0.0f, kPlainSurface, 1.0f, 0.32f, false},
        {"the stick released", 0.0f, kClimbSurface, 0.0f, 0.32f, false},
        {"the contact behind", 0.0f, kClimbSurface, 1.0f, -0.32f, false},
    };
    for (const Case& c : cases) {
        // Each case starts from no state, or a climb begun by the case before would still be
        // running.
        ch.ctx.contextId = -1;
        // A heading and a velocity that the start of a climb must change: the contact at x 0.1, z
        // 0.32 lies about 17 degrees to the side, while 0x100 is only 1.4 degrees.
        ch.heading = 0x100;
        ch.vel = {1.0f, 2.0f, 3.0f};
        // Completes the normal to unit length: for y 0.70, z is -0.714. The rows at 0.70 and 0.72
        // enclose the steepness limit from both sides, for slopes and for overhangs.
        const float nz = -std::sqrt(1.0f - c.ny * c.ny);
        const QoVec n = {0.0f, c.ny, nz};
        Contact(&n, {0.1f, 0.7f, c.contactZ});
        // Word 6 of the contact is its surface; it is written after Contact, which sets up the
        // whole contact.
        ch.lastContact[6] = uint32_t(c.surface);
        Stick(0, c.stick);
        Climb_Update(&ch);
        EXPECT_EQ(In(CharContextId_Climb), c.climbs) << c.what;
        if (!c.climbs)
            continue;
        // During a climb the context's stage holds the surface climbed, or kClimbKindFree for a
        // free climber. The duration is the grace time left, point 0 the wall's normal and point 1
        // the contact.
        EXPECT_EQ(ch.ctx.ctxStage, kClimbSurface) << c.what;
        EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kClimbGrace) << c.what;
        EXPECT_EQ(ch.ctx.ctxAnim, kClimbIdle) << c.what;
        EXPECT_EQ(ch.vel.x, 0.0f) << c.what;
        EXPECT_EQ(ch.vel.y, 0.0f) << c.what;
        EXPECT_EQ(ch.vel.z, 0.0f) << c.what;
        EXPECT_EQ(ch.heading, uint16_t(QoATan2Ang(0.1f, c.contactZ)))
            << c.what;  // faces the contact
        EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[0].y, c.ny) << c.what;
        EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[1].x, 0.1f) << c.what;
    }
}

TEST_F(ClimbTest, NoClimbWithoutAWallInFrontOfTheBodyOrOfTheContactsSurface) {
    Give({kClimbIdle});
    Stick(0);
    WallContact(0.0f);
    Climb_Update(&ch);  // the contact says wall, but the ray finds none
    EXPECT_FALSE(In(CharContextId_Climb));
    // Now the ray does hit a body, but surface 6 is not the one the contact reports.
    Wall(0.0f, 0.82f, 2.0f, 0.5f, 2.0f, 6);  // a wall of another surface
    Climb_Update(&ch);
    EXPECT_FALSE(In(CharContextId_Climb));
}

TEST_F(ClimbTest, TheWallRayPassesThroughCharacterBodies) {
    data.flagWords[3] = kClimbWordAnything;  // any body ahead would do
    RigidBody* wall = Wall(0.0f, 0.82f, 2.0f, 0.5f, 2.0f, kPlainSurface);
    const struct {
        uint8_t group;
        bool ahead;
    } cases[] = {{0, true}, {4, true}, {5, false}, {6, true}};
    for (const auto& c : cases) {
        // Only the group bits are replaced; the rest of the layer stays as the wall was made.
        // Group 5 lets the ray through while its neighbours 4 and 6 still stop it.
        wall->SetLayer(uint8_t((wall->GetLayer() & ~kPholmLayerGroupMask) | c.group));
        EXPECT_EQ(Char_WallAhead(&ch, kClimbSurface), c.ahead) << int(c.group);
    }
}

TEST_F(ClimbTest, TheStatesThatMayStartAClimb) {
    Give({kClimbIdle});
    struct Case {
        const char* what;
        // A pointer, so that null can stand for no state, which is the context id -1.
        int32_t* state;
        float timer;
        float vy;
        // Used by the float rows: the top of the body is at 1.2, so ground at 1.0 leaves 0.2 and
        // is low enough, while ground at 1.17 leaves 0.03 and is not. A missing ground is refused
        // too.
        float ground;
        bool may;
    } cases[] = {
        {"no state", nullptr, 0.0f, 0.0f, 0.0f, true},
        {"a wall shuffle", &CharContextId_WallShuffle, 0.0f, 0.0f, 0.0f, true},
        {"a float over ground well below the top", &CharContextId_Float, 0.0f, 0.0f, 1.0f, true},
        {"a float with ground near the top", &CharContextId_Float, 0.0f, 0.0f, 1.17f, false},
        {"a float without ground", &CharContextId_Float, 0.0f, 0.0f, kGameObjectNoGround, false},
        {"a jump still rising at 0.5 s", &CharContextId_Jump, 0.5f, 1.0f, 0.0f, false},
        {"a jump rising after 1 s", &CharContextId_Jump, 1.01f, 1.0f, 0.0f, true},
        {"a jump falling after 0.1 s", &CharContextId_Jump, 0.15f, -1.0f, 0.0f, true},
        {"a jump falling at 0.05 s", &CharContextId_Jump, 0.05f, -1.0f, 0.0f, false},
        {"a glide", &CharContextId_Glide, 0.0f, 0.0f, 0.0f, true},
        {"a punch", &CharContextId_Punch, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        ch.ctx.contextId = int16_t(c.state ? *c.state : -1);
        ch.ctx.ctxTimer = c.timer;
        // The sign of the vertical speed picks the wait in a jump: a falling one may climb from
        // somewhere between 0.05 and 0.15 s, a rising one not before a time between 0.5 and 1.01
        // s.
        ch.vel.y = c.vy;
        ch.groundY = c.ground;
        EXPECT_EQ(Char_CanStartClimb(&ch), c.may) << c.what;
    }
    int32_t glider = 0;
    ch.ctx.contextId = int16_t(CharContextId_Glide);
    // Any address will do, as the object being set is what turns the permitted glide into a
    // refused one.
    ch.ctx.ctxObject = &glider;
    EXPECT_FALSE(Char_CanStartClimb(&ch));  // gliding on an object
    // Back to the state that the first row permits, so the editing mode alone causes the refusal
    // below.
    ch.ctx.contextId = -1;
    ch.ctx.ctxObject = nullptr;
    Builder_CameraRecord.mode = 1;  // the builder's editing mode
    EXPECT_FALSE(Char_CanStartClimb(&ch));
    // The record is global; left in editing mode it would refuse climbs in later tests.
    Builder_CameraRecord = {};
}

TEST_F(ClimbTest, AnExtraToggleTypeNeedsTheClimbIdleAnim) {
    // With this ability bit the model's anims decide: nothing but the added anim changes between
    // the two checks.
    data.abilities = 1u << 31;
    EXPECT_FALSE(Char_CanStartClimb(&ch));
    Give({kClimbIdle});
    EXPECT_TRUE(Char_CanStartClimb(&ch));
}

TEST_F(ClimbTest, AClimberWhoLosesTheWallHoldsOnForAQuarterSecondThenFalls) {
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    // The wall's body still stands. It is the missing contact that lets the grace time run down.
    Contact(nullptr);
    int32_t frames = 0;
    // The frame limit ends the loop if the climb never does, so the test fails instead of hanging.
    while (In(CharContextId_Climb) && frames < 20) {
        Climb_Update(&ch);
        ++frames;
    }
    EXPECT_EQ(frames, 8);  // 7 frames of 1/30 s leave 0.017 s of the 0.25
    EXPECT_EQ(ch.ctx.contextId, -1);

    // A contact in time gives the full grace again.
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    Contact(nullptr);
    // Five frames use 0.167 s and leave about 0.083 s, so the full 0.25 s read below can only come
    // from the new contact.
    for (int32_t i = 0; i < 5; ++i)
        Climb_Update(&ch);
    WallContact(0.1f);
    Climb_Update(&ch);
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kClimbGrace);
    EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[0].y, 0.1f);
}

TEST_F(ClimbTest, LandingOnTheGroundEndsTheClimb) {
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    ch.onGround = 3;
    // Even ground of the climbable surface ends the climb; it does not count as the wall being
    // held.
    ch.surfaceType = kClimbSurface;
    Climb_Update(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

TEST_F(ClimbTest, JumpingOffGoesBackAtRunSpeedAndAtTheTopGoesOverIt) {
    struct Case {
        const char* what;
        bool press;
        float feet;  // the wall is 2 high; the body ray starts 1 above the feet
        float vy;
        bool overTop;
    } cases[] = {
        {"jump pressed on the wall", true, 0.0f, kJumpSpeed, false},
        // The body (1.0 high) clears the top by 0.2: v = sqrt(2 x 20 x 1.2).
        {"the wall ended ahead", false, 1.5f, std::sqrt(2.0f * 20.0f * 1.2f), true},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(StartClimbing());
        // Moved only after the climb has begun at the foot of the wall. With the feet at 1.5 the
        // ray starts at 2.5, above the wall's top at 2, and finds nothing ahead.
        Place(0.0f, c.feet, 0.0f);
        // Facing +z, so going back at run speed means x 0 and z -runSpeed.
        ch.heading = 0;
        // Cleared, so that the flag checked below must come from this jump.
        ch.controlFlags = 0;
        Press(c.press ? kPadInputJump : 0u);
        Climb_Update(&ch);
        Press(0);
        ASSERT_TRUE(In(CharContextId_Jump)) << c.what;
        EXPECT_NEAR(ch.vel.y, c.vy, 1e-4f) << c.what;
        EXPECT_NEAR(ch.vel.x, 0.0f, 1e-6f) << c.what;
        EXPECT_FLOAT_EQ(ch.vel.z, -data.runSpeed) << c.what;
        // This context bit tells a jump over the top from one that pushes off the wall.
        EXPECT_EQ((ch.ctx.ctxBits & 0x40000) != 0, c.overTop) << c.what;
        EXPECT_TRUE(ch.controlFlags & kControlClimbJumped) << c.what;
        // Each round of StartClimbing puts up another wall. The old one leaves the world before it
        // is deleted, and the list is emptied after, so neither keeps a pointer to a deleted body.
        for (RigidBody* wall : walls) {
            world->RemoveEntity(wall);
            delete wall;
        }
        walls.clear();
        Place(0.0f, 0.0f, 0.0f);
        ch.ctx.contextId = -1;
    }
}

TEST_F(ClimbTest, AnAIClimberOfAPlainWallJumpsOffAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    // Without this flag the character is an AI. On a wall held by its surface it jumps without any
    // button; a free climber is treated differently, as a later test shows.
    ch.charFlags &= ~kCharFlagPlayerControlled;
    Climb_Update(&ch);
    EXPECT_TRUE(In(CharContextId_Jump));
}

TEST_F(ClimbTest, TheClimbAnimFollowsTheStick) {
    // Give adds to the anims the model already has, so with the idle from StartClimbing all three
    // are there to choose from.
    Give({kClimbUp, kClimbDown});
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    const QoVec spline[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    QoSceneSpline climbSpline = {2, "rail", &spline[0].x, 2};
    // Without a spline the stick splits in two halves: up to a quarter turn either way, 0x4000
    // included, climbs up, and beyond it down. On the upright rail only a stick near the rail's
    // direction counts: 0x2000 off either end moves, while 0x3000 and 0x4000 leave the climber
    // idle.
    struct Case {
        bool spline;
        uint16_t stick;
        float mag;
        int16_t anim;
    } cases[] = {
        {false, 0, 0.0f, kClimbIdle},     {false, 0, 1.0f, kClimbUp},
        {false, 0x4000, 1.0f, kClimbUp},  {false, 0x4001, 1.0f, kClimbDown},
        {false, 0xC000, 1.0f, kClimbUp},  {false, 0x8000, 1.0f, kClimbDown},
        {true, 0x2000, 1.0f, kClimbUp},   {true, 0x3000, 1.0f, kClimbIdle},
        {true, 0x4000, 1.0f, kClimbIdle}, {true, 0x6000, 1.0f, kClimbDown},
    };
    for (const Case& c : cases) {
        ch.climbSpline = c.spline ? &climbSpline : nullptr;
        ch.heading = 0;
        Stick(c.stick, c.mag);
        Climb_Update(&ch);
        ASSERT_TRUE(In(CharContextId_Climb));
        EXPECT_EQ(ch.ctx.ctxAnim, c.anim) << c.spline << " " << c.stick;
    }
}

TEST_F(ClimbTest, AMissingClimbAnimFallsBackToClimbIdle) {
    ASSERT_NO_FATAL_FAILURE(StartClimbing());  // the model has "climb_idle" only
    // The stick up asks for kClimbUp, which this model does not have.
    Stick(0);
    Climb_Update(&ch);
    EXPECT_EQ(ch.ctx.ctxAnim, kClimbIdle);
}

TEST_F(ClimbTest, TheClimbControlPressesIntoTheWallAndMovesWithTheStick) {
    // The control reads the state from the context, so the state is set by hand and no wall is
    // needed.
    ch.ctx.contextId = int16_t(CharContextId_Climb);
    ch.ctx.ctxStage = kClimbSurface;
    ch.heading = 0;
    struct Case {
        uint16_t stick;
        float mag;
        // The 0.5 in z is the steady press along the heading into the wall; the stick adds 0.5 up,
        // down or sideways within the wall's plane.
        QoVec want;
    } cases[] = {
        {0, 0.0f, {0.0f, 0.0f, 0.5f}},        // released: only into the wall
        {0, 1.0f, {0.0f, 0.5f, 0.5f}},        // up
        {0x8000, 1.0f, {0.0f, -0.5f, 0.5f}},  // down
        {0x4000, 1.0f, {0.5f, 0.0f, 0.5f}},   // sideways
        {0xC000, 1.0f, {-0.5f, 0.0f, 0.5f}},  // the other way
    };
    for (const Case& c : cases) {
        pad.stickMag = c.mag;
        // Three different values, none of them 10, so each rate is seen to be overwritten.
        float rates[3] = {1.0f, 2.0f, 3.0f};
        EXPECT_EQ(Climb_Control(&ch, c.stick, &pad, 1.0f, rates), 7);
        EXPECT_NEAR(ch.wantedVel.x, c.want.x, 1e-4f) << c.stick;
        EXPECT_NEAR(ch.wantedVel.y, c.want.y, 1e-4f) << c.stick;
        EXPECT_NEAR(ch.wantedVel.z, c.want.z, 1e-4f) << c.stick;
        EXPECT_EQ(rates[0], 10.0f);
        EXPECT_EQ(rates[1], 10.0f);
        EXPECT_EQ(rates[2], 10.0f);
    }
    // A free climber keeps its rates.
    ch.ctx.ctxStage = kClimbKindFree;
    // Fresh values, since the loop's rates were all replaced; the middle one must still be 2 after
    // the call.
    float rates[3] = {1.0f, 2.0f, 3.0f};
    pad.stickMag = 0.0f;
    EXPECT_EQ(Climb_Control(&ch, 0, &pad, 1.0f, rates), 7);
    EXPECT_EQ(rates[1], 2.0f);
}

TEST_F(ClimbTest, AClimberFollowsAClimbSplineWithinReachAndIsPulledToIt) {
    // An upright rail 0.15 to the side of the body, in x only, so the pull toward it can be told
    // from the climb in y and the press in z.
    const QoVec points[2] = {{0.15f, 0.0f, 0.0f}, {0.15f, 3.0f, 0.0f}};
    splineSupport.Add(&level, kLevelSplineClimb, "rail", 2, points);
    ASSERT_NO_FATAL_FAILURE(StartClimbing());
    EXPECT_EQ(ch.climbSpline, &splineSupport.splines[0]);  // 0.15 from the centre
    pad.stickMag = 1.0f;
    Climb_Control(&ch, 0, &pad, 1.0f, nullptr);
    // The pull is three times the offset: 0.15 x 3 = 0.45.
    EXPECT_NEAR(ch.wantedVel.x, 0.15f * 3.0f, 1e-4f);  // pulled toward the rail
    EXPECT_NEAR(ch.wantedVel.y, 0.5f, 1e-4f);

    const QoVec far[2] = {{0.25f, 0.0f, 0.0f}, {0.25f, 3.0f, 0.0f}};
    // The rail is moved by swapping its points, which are a flat run of floats, x first. The climb
    // is then started anew because the rail is picked at the start.
    splineSupport.splines[0].points = &far[0].x;
    ch.ctx.contextId = -1;
    Climb_Update(&ch);
    ASSERT_TRUE(In(CharContextId_Climb));
    EXPECT_EQ(ch.climbSpline, nullptr);  // 0.25 is out of reach
}

TEST_F(ClimbTest, AFreeClimberAsksForItsPadModeAndAnAIOneNeedsItsCarryKind) {
    data.flagWords[3] = kClimbWordFree;
    // A free climber starts in the plain idle anim, so the model is not given kClimbIdle here.
    ASSERT_NO_FATAL_FAILURE(StartClimbing(kAnimIdle));
    EXPECT_EQ(ch.ctx.ctxStage, kClimbKindFree);
    // The hold offset: the contact plus 0.0305 along the normal (0, 0, -1).
    EXPECT_NEAR(ch.climbHold.z, 0.32f - 0.0305f, 1e-5f);
    EXPECT_NEAR(ch.climbHold.y, 0.7f, 1e-5f);
    Climb_Update(&ch);
    EXPECT_TRUE(In(CharContextId_Climb));
    EXPECT_EQ(ClimbSeams_LastPadMode, kPadModeFreeClimb);
    EXPECT_TRUE(ch.controlFlags & kControlFreeClimbing);
    // The lean eases toward the facing less the stick's yaw at rate 9.
    ch.leanYaw = 0.0f;
    Stick(0x1000);
    Climb_Update(&ch);
    // The stick's 0x1000 is 4096 units; at rate 9 for 1/30 s the lean moves by 4096 x 9 / 30 =
    // 1228.8, away from the stick's side. The tolerance leaves room for rounding to whole angle
    // units.
    EXPECT_NEAR(ch.leanYaw, -4096.0f * 9.0f * kDt, 0.5f);
    Stick(0x1000, 0.0f);
    Climb_Update(&ch);
    EXPECT_EQ(ch.leanYaw, 0.0f);  // released: the lean stops

    ch.charFlags &= ~kCharFlagPlayerControlled;
    // An AI free climber holds on just while its carry kind asks for it. When the kind goes, the
    // climb ends with no state, not with the jump an AI makes off a plain wall.
    ClimbSeams_CarryKind = kCarryKindFreeClimb;
    Climb_Update(&ch);
    EXPECT_TRUE(In(CharContextId_Climb));
    ClimbSeams_CarryKind = 0;
    Climb_Update(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

TEST_F(ClimbTest, AFreeClimbersMoveAnimIsTheMagnetWalkOrElseWalk) {
    data.flagWords[3] = kClimbWordFree;
    Give({kAnimWalk});
    ASSERT_NO_FATAL_FAILURE(StartClimbing(kAnimIdle));
    // The model gains the magnet walk before the last rows.
    const struct {
        const char* what;
        // Anims can be added but are not taken away here, so the rows without the magnet walk have
        // to come first.
        bool giveMagnetWalk;
        float stick;
        int16_t want;
    } cases[] = {
        {"pushed, without the magnet walk", false, 1.0f, kAnimWalk},
        {"released", false, 0.0f, kAnimIdle},
        {"pushed, with the magnet walk", true, 1.0f, kAnimMagnetWalkMetal},
        {"released again", false, 0.0f, kAnimIdle},
    };
    for (const auto& c : cases) {
        if (c.giveMagnetWalk)
            Give({kAnimMagnetWalkMetal});
        Stick(0, c.stick);
        Climb_Update(&ch);
        EXPECT_TRUE(In(CharContextId_Climb)) << c.what;
        EXPECT_EQ(ch.ctx.ctxAnim, c.want) << c.what;
    }
}

// ---- Hang -------------------------------------------------------------------------

TEST_F(ClimbTest, AHangStartsUnderAClimbableCeilingInTheAir) {
    Give({kHangIdle});
    struct Case {
        const char* what;
        float ny;
        int32_t surface;
        uint8_t onGround;
        // A hang may follow directly from a climb, so a climber reaching a ceiling need not let go
        // first.
        int32_t* state;
        // A jump has to last a while before it may turn into a hang: 0.05 s is too soon and 0.2 s
        // is enough.
        float timer;
        bool hangs;
    } cases[] = {
        {"a ceiling", kHangNy, kClimbSurface, 0, nullptr, 0.0f, true},
        {"a steep overhang, y -0.70", -0.70f, kClimbSurface, 0, nullptr, 0.0f, false},
        {"not climbable", kHangNy, kPlainSurface, 0, nullptr, 0.0f, false},
        {"standing", kHangNy, kClimbSurface, 1, nullptr, 0.0f, false},
        {"from a climb", kHangNy, kClimbSurface, 0, &CharContextId_Climb, 0.0f, true},
        {"a jump at 0.05 s", kHangNy, kClimbSurface, 0, &CharContextId_Jump, 0.05f, false},
        {"a jump at 0.2 s", kHangNy, kClimbSurface, 0, &CharContextId_Jump, 0.2f, true},
    };
    for (const Case& c : cases) {
        ch.ctx.contextId = int16_t(c.state ? *c.state : -1);
        ch.ctx.ctxTimer = c.timer;
        ch.onGround = c.onGround;
        const QoVec n = {0.0f, c.ny, -std::sqrt(1.0f - c.ny * c.ny)};
        // The contact at 1.3 is above the head at 1.2. It is all a hang needs here: unlike the
        // climb tests, this one puts up no body for a ray to hit.
        Contact(&n, {0.0f, 1.3f, 0.0f}, c.surface);
        Hang_Update(&ch);
        EXPECT_EQ(In(CharContextId_Hang), c.hangs) << c.what;
        if (c.hangs) {
            EXPECT_EQ(ch.ctx.ctxAnim, kHangIdle) << c.what;
            EXPECT_EQ(ch.ctx.ctxStage, kClimbSurface) << c.what;
            EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kClimbGrace) << c.what;
        }
    }
}

TEST_F(ClimbTest, AHangerLetsGoOnJumpGroundOrAnotherSurfaceAndHoldsOnWithoutContact) {
    Give({kHangIdle, kHangMove});
    // The same ceiling for starting and holding, so a row differs from the start only in what it
    // names.
    const QoVec n = {0.0f, kHangNy, -0.6f};
    struct Case {
        const char* what;
        uint32_t press;
        uint8_t onGround;
        bool contact;
        int32_t surface;
        bool hangs;
    } cases[] = {
        {"jump", kPadInputJump, 0, true, kClimbSurface, false},
        {"ground", 0, 1, true, kClimbSurface, false},
        {"another surface", 0, 0, true, kPlainSurface, false},
        {"no contact for a frame", 0, 0, false, kClimbSurface, true},
        {"the same surface", 0, 0, true, kClimbSurface, true},
    };
    for (const Case& c : cases) {
        ch.ctx.contextId = -1;
        ch.onGround = 0;
        Contact(&n, {0.0f, 1.3f, 0.0f});
        Hang_Update(&ch);
        ASSERT_TRUE(In(CharContextId_Hang)) << c.what;
        // Given after the hang has begun, so the 0 read when it ends shows that letting go stops
        // the vertical motion.
        ch.vel.y = 3.0f;
        ch.onGround = c.onGround;
        // Changed between the two updates: the first frame takes hold and the second meets the
        // row's condition.
        Contact(c.contact ? &n : nullptr, {0.0f, 1.3f, 0.0f}, c.surface);
        Press(c.press);
        Stick(0);
        Hang_Update(&ch);
        Press(0);
        EXPECT_EQ(In(CharContextId_Hang), c.hangs) << c.what;
        if (!c.hangs)
            EXPECT_EQ(ch.vel.y, 0.0f) << c.what;
        else
            EXPECT_EQ(ch.ctx.ctxAnim, kHangMove) << c.what;
    }
    // Without contact the hold lasts the quarter second.
    int32_t frames = 0;
    // The loop relies on the last row, which ends in a hang with contact and so with the full
    // grace time.
    Contact(nullptr);
    while (In(CharContextId_Hang) && frames < 20) {
        Hang_Update(&ch);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

TEST_F(ClimbTest, TheHangControlPressesUpAndMovesHandOverHand) {
    ch.ctx.contextId = int16_t(CharContextId_Hang);
    // Heading and stick both point a quarter turn round, toward +x, so the whole speed must show
    // in x and none in z.
    ch.heading = 0x4000;
    struct Case {
        const char* what;
        bool anim;
        float mag;
        // The speed along the ceiling depends on the anim: 0.3 when the model lacks it, 0.25 when
        // it has it but the anim carries no speed. The upward press of 0.5 stays in each row, even
        // with the stick released.
        float speed;
    } cases[] = {
        {"released", false, 0.0f, 0.0f},
        {"no hang anim", false, 1.0f, 0.3f},
        {"a hang anim without speed", true, 1.0f, 0.25f},
    };
    for (const Case& c : cases) {
        if (c.anim)
            Give({kHangMove});
        ch.ctx.ctxAnim = kHangMove;
        pad.stickMag = c.mag;
        EXPECT_EQ(Hang_Control(&ch, 0x4000, &pad, 1.0f, nullptr), 3);
        EXPECT_NEAR(ch.wantedVel.x, c.speed, 1e-5f) << c.what;
        EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-5f) << c.what;
        EXPECT_EQ(ch.wantedVel.y, 0.5f) << c.what;
    }
}

// ---- Terrain ledges ---------------------------------------------------------------

class LedgeTest : public ClimbTest {
protected:
    // Leaves the character as a grab needs it: in the air, falling, touching the wall and pushing
    // toward it. Each test then changes what it is about.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ClimbTest::SetUp());
        Give({kLedgeIdle});
        ch.onGround = 0;
        ch.vel.y = -1.0f;
        WallContact(0.0f);
        Stick(0);
    }
    // The ledge's top at a height over the wall beyond z 0.32.
    void LedgeTop(float height, QoVec normal = {0.0f, 1.0f, 0.0f}) {
        // Assigning replaces the earlier floors, so there is one top at a time. It begins at z
        // 0.3, and the hold point at z 0.32 falls just on it.
        probe.floors = {{-5.0f, 5.0f, 0.3f, 3.0f, height, kClimbSurface, normal}};
    }
    // The scripted floors that the ledge search finds; emptying them takes the ledge away while
    // the wall contact stays.
    FakeWorld probe;
};

// The top may be a little above or further below the head: 0.02 over and 0.08 under are found,
// 0.05 over and 0.12 under are not. The stick may point well to the side, 0x3000 or 67.5 degrees,
// but not past the wall's line, as 0x4800 or 101 degrees does.
TEST_F(LedgeTest, ALedgeIsFoundWhereItsTopIsNearTheHead) {
    const float head = ch.topPoint.y;  // 1.2
    struct Case {
        const char* what;
        float top;
        QoVec normal;
        uint16_t yaw;
        int32_t surface;
        float ceiling;
        bool found;
    } cases[] = {
        {"level with the head", head, {0, 1, 0}, 0, kClimbSurface, kGameObjectNoGround, true},
        {"0.02 above the head",
         head + 0.02f,
         {0, 1, 0},
         0,
         kClimbSurface,
         kGameObjectNoGround,
         true},
        {"0.05 above the head",
         head + 0.05f,
         {0, 1, 0},
         0,
         kClimbSurface,
         kGameObjectNoGround,
         false},
        {"0.08 below the head",
         head - 0.08f,
         {0, 1, 0},
         0,
         kClimbSurface,
         kGameObjectNoGround,
         true},
        {"0.12 below the head",
         head - 0.12f,
         {0, 1, 0},
         0,
         kClimbSurface,
         kGameObjectNoGround,
         false},
        {"a sloping top",
         head,
         {0.0f, 0.95f, 0.3122f},
         0,
         kClimbSurface,
         kGameObjectNoGround,
         false},
        {"the stick along the wall",
         head,
         {0, 1, 0},
         0x4800,
         kClimbSurface,
         kGameObjectNoGround,
         false},
        {"the stick half way", head, {0, 1, 0}, 0x3000, kClimbSurface, kGameObjectNoGround, true},
        {"a surface that holds no ledge", head, {0, 1, 0}, 0, 0, kGameObjectNoGround, false},
        {"under a lower ceiling", head, {0, 1, 0}, 0, kClimbSurface, head - 0.01f, false},
    };
    for (const Case& c : cases) {
        LedgeTop(c.top, c.normal);
        ch.lastContact[6] = uint32_t(c.surface);
        // A ceiling 0.01 under the ledge's top leaves no way up to it, so that ledge is refused.
        ch.ceilingHeight = c.ceiling;
        QoVec hang = {};
        uint16_t edge = 0;
        EXPECT_EQ(Char_FindTerrainLedge(c.yaw, &ch, &hang, &edge), c.found) << c.what;
        if (c.found) {
            EXPECT_FLOAT_EQ(hang.y, c.top) << c.what;
            EXPECT_NEAR(hang.z, 0.32f, 1e-5f) << c.what;  // radius + 0.02 into the wall
            // The edge's angle points back from the wall, half a turn from the heading. The
            // wrapped difference is allowed one unit of rounding.
            EXPECT_LE(std::abs(AngleDiff16(edge, 0x8000)), 1) << c.what;
        }
    }
    // No contact, or a contact below the centre, finds none.
    LedgeTop(head);
    Contact(nullptr);
    // Callers that want only the answer may pass null for both results.
    EXPECT_FALSE(Char_FindTerrainLedge(0, &ch, nullptr, nullptr));
    const QoVec n = {0.0f, 0.0f, -1.0f};
    Contact(&n, {0.0f, 0.6f, 0.32f});
    EXPECT_FALSE(Char_FindTerrainLedge(0, &ch, nullptr, nullptr));
}

TEST_F(LedgeTest, AFallingCharacterGrabsTheLedgeOnlyWhilePushingTowardIt) {
    // 0.05 below the head, inside the range the search accepts, so the rows turn on the stick, the
    // speed and who controls the character.
    LedgeTop(1.15f);
    struct Case {
        const char* what;
        float mag;
        uint16_t stick;
        float vy;
        bool player;
        int32_t carry;
        bool grabs;
    } cases[] = {
        {"pushing toward it", 1.0f, 0, -1.0f, true, 0, true},
        {"the stick released", 0.0f, 0, -1.0f, true, 0, false},
        {"pushing away", 1.0f, 0x8000, -1.0f, true, 0, false},
        {"still rising", 1.0f, 0, 0.5f, true, 0, false},
        {"an AI without the ledge carry kind", 1.0f, 0, -1.0f, false, 0, false},
        {"an AI in the ledge carry kind", 1.0f, 0, -1.0f, false, kCarryKindLedge, true},
    };
    for (const Case& c : cases) {
        ch.ctx.contextId = -1;
        ch.vel = {0.5f, c.vy, 0.5f};
        // A heading well off the wall, so that ending at 0 shows the grab turns the character.
        ch.heading = 0x1234;
        Stick(c.stick, c.mag);
        ch.charFlags = c.player ? (kCharFlagInUse | kCharFlagPlayerControlled) : kCharFlagInUse;
        // The carry kind opens the grab to an AI. A player grabs with kind 0, as the first row
        // shows.
        ClimbSeams_CarryKind = c.carry;
        LedgeTerrain_Update(&ch);
        EXPECT_EQ(In(CharContextId_LedgeTerrain), c.grabs) << c.what;
        if (!c.grabs)
            continue;
        EXPECT_EQ(ch.vel.x, 0.0f) << c.what;
        EXPECT_EQ(ch.vel.y, 0.0f) << c.what;
        EXPECT_LE(std::abs(AngleDiff16(ch.heading, 0)), 1) << c.what;  // toward the wall
        EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[0].y, 1.15f) << c.what;
        EXPECT_EQ(ch.ctx.ctxAnim, kLedgeIdle) << c.what;  // no grab anim
        // The action phase holds how long the grab lasts, 0.1 s when there is no anim to time it.
        // Kind 0 is the grab itself and kind 1 the hold in which the stick shuffles.
        EXPECT_FLOAT_EQ(ch.actionPhase, 0.1f) << c.what;
        EXPECT_EQ(ch.actionKind, 0) << c.what;
    }
}

TEST_F(LedgeTest, AfterTheGrabTheStickShufflesAlongTheLedge) {
    Give({kLedgeLeft, kLedgeRight});
    LedgeTop(1.2f);
    LedgeTerrain_Update(&ch);
    ASSERT_TRUE(In(CharContextId_LedgeTerrain));
    // The frame that grabs does not yet ask for the ledge's pad mode; the frames that hold do.
    EXPECT_EQ(ClimbSeams_LastPadMode, 0);
    // The grab (0.1 s): no shuffle yet.
    Stick(0x4000);
    // Two frames are 0.067 s, short of the grab's 0.1 s, so the stick has no effect yet.
    for (int32_t i = 0; i < 2; ++i) {
        LedgeTerrain_Update(&ch);
        EXPECT_EQ(ch.actionKind, 0) << i;
        EXPECT_EQ(ch.ctx.ctxAnim, kLedgeIdle) << i;
    }
    EXPECT_EQ(ClimbSeams_LastPadMode, kPadModeLedge);
    // Four frames are 0.133 s. The third falls right at 0.1 s, where rounding could decide, so it
    // is not checked by itself.
    for (int32_t i = 0; i < 2; ++i)
        LedgeTerrain_Update(&ch);
    ASSERT_EQ(ch.actionKind, 1);
    struct Case {
        uint16_t stick;
        int16_t anim;
        float dx;  // the side the points shift to
    } cases[] = {
        {0x4000, kLedgeRight, 1.0f},
        {0xC000, kLedgeLeft, -1.0f},
        {0x0000, kLedgeIdle, 0.0f},
    };
    for (const Case& c : cases) {
        // Moved 0.1 along the ledge since the last hold; the anims have no
        // speed of their own: the hold point goes on by the move, on the
        // side the stick picks.
        Place(0.1f, 0.0f, 0.0f);
        // The body is at 0.1 and the hold point is put back to 0, which makes a move of 0.1. Right
        // then gives 0.1 + 0.1 = 0.2, left 0.1 - 0.1 = 0, and a centred stick 0.1.
        ch.ctx.ctxPoints[0].x = 0.0f;
        Stick(c.stick);
        LedgeTerrain_Update(&ch);
        EXPECT_EQ(ch.actionKind, 1);
        EXPECT_EQ(ch.ctx.ctxAnim, c.anim) << c.stick;
        EXPECT_NEAR(ch.ctx.ctxPoints[0].x, 0.1f + c.dx * 0.1f, 1e-5f) << c.stick;
    }
    // Having moved 0.1 along the ledge since the last hold, the hold point
    // follows the move and goes on by it.
    Place(0.1f, 0.0f, 0.0f);
    ch.ctx.ctxPoints[0].x = 0.0f;
    Stick(0x4000);
    LedgeTerrain_Update(&ch);
    EXPECT_NEAR(ch.ctx.ctxPoints[0].x, 0.2f, 1e-5f);
    // Point 1 moves along with the hold point, so the two do not drift apart during a shuffle.
    EXPECT_NEAR(ch.ctx.ctxPoints[1].x, 0.2f, 1e-4f);
}

TEST_F(LedgeTest, AShuffleWithoutItsAnimDoesNotMove) {
    LedgeTop(1.2f);
    LedgeTerrain_Update(&ch);
    // Skips the grab, so the stick is already read in the next frame.
    ch.actionKind = 1;
    Place(0.1f, 0.0f, 0.0f);
    ch.ctx.ctxPoints[0].x = 0.0f;
    Stick(0x4000);
    LedgeTerrain_Update(&ch);
    EXPECT_NEAR(ch.ctx.ctxPoints[0].x, 0.1f, 1e-5f);  // only the re-found hold
}

TEST_F(LedgeTest, TheGrabAnimSetsTheGrabTime) {
    Give({kLedgeGrab});
    LedgeTop(1.2f);
    LedgeTerrain_Update(&ch);
    ASSERT_TRUE(In(CharContextId_LedgeTerrain));
    EXPECT_EQ(ch.ctx.ctxAnim, kLedgeGrab);
    EXPECT_NEAR(ch.actionPhase, kAnimLength, 1e-5f);  // its length
    // Eight frames are 0.267 s, still inside the anim; the two after them bring it to 0.333 s,
    // past its end. With the default grab time of 0.1 s the shuffle would have begun long before.
    for (int32_t i = 0; i < 8; ++i)
        LedgeTerrain_Update(&ch);
    EXPECT_EQ(ch.actionKind, 0);  // 0.27 s in
    LedgeTerrain_Update(&ch);
    LedgeTerrain_Update(&ch);
    EXPECT_EQ(ch.actionKind, 1);
}

TEST_F(LedgeTest, JumpClimbsUpOverTheLedgeAndLosingItEndsTheHold) {
    LedgeTop(1.2f);
    LedgeTerrain_Update(&ch);
    ASSERT_TRUE(In(CharContextId_LedgeTerrain));
    Press(kPadInputJump);
    LedgeTerrain_Update(&ch);
    Press(0);
    ASSERT_TRUE(In(CharContextId_Jump));
    // The rise is the hold's height above the feet plus the margin, 1.2 + 0.1 = 1.3, so under a
    // gravity of 20 the speed is sqrt(52), about 7.21.
    EXPECT_NEAR(ch.vel.y, std::sqrt(2.0f * 20.0f * 1.3f), 1e-4f);  // to 0.1 over the hold
    EXPECT_TRUE(ch.controlFlags & kControlClimbJumped);

    ch.ctx.contextId = -1;
    // The jump left the character rising, and a rising one does not grab, so it is made to fall
    // again.
    ch.vel.y = -1.0f;
    LedgeTerrain_Update(&ch);
    ASSERT_TRUE(In(CharContextId_LedgeTerrain));
    // The wall contact remains, so it is the lost top that ends the hold, after the same eight
    // frames of grace as a climb or a hang.
    probe.floors.clear();
    int32_t frames = 0;
    while (In(CharContextId_LedgeTerrain) && frames < 20) {
        LedgeTerrain_Update(&ch);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

TEST_F(LedgeTest, TheLedgeControlPullsTheHeadToTheHoldPoint) {
    // The wanted velocity is ten times the way from the head to this point: 0.5 x 10 = 5 in x, and
    // (2.0 - 1.2) x 10 = 8 in y.
    ch.ctx.ctxPoints[0] = {0.5f, 2.0f, 1.0f};
    // Facing +z, so the extra 0.02 that presses toward the wall is added to z: (1 + 0.02) x 10 =
    // 10.2.
    ch.heading = 0;
    EXPECT_EQ(LedgeTerrain_Control(&ch, 0, &pad, 1.0f, nullptr), 3);
    EXPECT_NEAR(ch.wantedVel.x, 5.0f, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.y, 8.0f, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.z, (1.02f) * 10.0f, 1e-4f);
}

}  // namespace
}  // namespace charleap_test
