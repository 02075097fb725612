/*
 * Drives four character routines (near-ground test, tilt, safe-ground update and respawn) with
 * hand-filled state and checks what they leave behind. The fixture builds one standing character
 * whose type data the tests change, and the world it is tested in starts with no level and no AI
 * system. Much of the input is global: area kind, frame time, game time, play mode, hooks and
 * camera, so the fixture resets these before and after a test. Most tests walk a table of cases
 * over the same character, which means a case has to rewrite the fields that an earlier one may
 * have changed. Outcomes that should leave a field alone are shown by loading it first with a
 * value the routine would not produce.
 */
#include "game/characters/CharSafeGround.h"

#include "game/ai/AIGraphQueries.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderTerrainSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/maths/tests/fakeworld.h"
#include "game/vehicles/VehicleMatrixSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The height that stands for no ground. It goes in as groundY, waterHeight or an override, and
// comes back as the reported gap, so the tests compare against this exact number.
constexpr float kSafeGroundTestNoGround = 2000000.0f;

// Holds the character, its type data and the world for one test. The default state must itself
// count as safe ground, because the tables change one or two things and read the difference.
struct CharSafeGroundTest : ::testing::Test {
    // Several tests also call this by hand between cases, which replaces the character. A pointer
    // taken from c before such a call is dangling afterwards.
    void SetUp() override {
        ResetAll();
        CharContextIds_SetAll();
        // Expected values depend on this step: easing at rate 8 covers 8/60 of the way in a frame,
        // and feet fall by speed times 1/60.
        GameFrameTime = 1.0f / 60.0f;
        fixture.type.kindFlags = 0;
        Data().abilities = 0;
        Data().hoverHeight = 0.0f;
        c = std::make_unique<GameObject>();
        fixture.Apply(c.get());
        c->charFlags |= kCharFlagInUse;
        c->ctx.contextId = -1;
        c->pos = {1.0f, 2.0f, 3.0f};
        c->bottomPoint = c->pos;
        // Equal to the bottom point's y, so the character stands exactly on its ground with a gap
        // of 0.
        c->groundY = 2.0f;
        c->groundNormal = {0.0f, 1.0f, 0.0f};
        c->onGround = 1;
        c->surfaceType = 0;
        // 0xFF means no layer and no marker here, and the -1 ids below name no special ground.
        // With real values in these fields the plain standing case would not be the neutral one.
        c->layerKind = 0xFF;
        c->surfaceMarkers[0] = c->surfaceMarkers[1] = 0xFF;
        c->safeGroundId = c->safeGroundId2 = -1;
        // The body leans with the ground in mode 2; the tilt mode test shows another mode keeping
        // it upright, so the slope tests rely on this default.
        c->tiltMode = 2;
        // Differs from pos in x, y and z, so checking x alone tells whether the safe position was
        // written: 1 after an update, -9 when it was kept.
        c->lastSafePos = {-9.0f, -9.0f, -9.0f};
    }
    // The context ids are cleared here and not in ResetAll, so a test that calls ResetAll between
    // its cases does not lose them.
    void TearDown() override {
        ResetAll();
        CharContextIdsResetForTests();
    }
    // Clears the global state the routines read or record into. Hooks, seam records and area kinds
    // outlive a character, so a new global that the routines depend on needs its reset here too.
    static void ResetAll() {
        SurfaceTypesResetForTests();
        CharSafeGroundResetForTests();
        BuilderTerrainSeamsResetForTests();
        BuilderCameraSeamsResetForTests();
        VehicleMatrixSeamsResetForTests();
        LevelSeamsResetForTests();
        GameFlagsResetForTests();
        GameMathsResetForTests();
        GameFlowResetForTests();
        GameFlowSeamsResetForTests();
        GameCam_Main = {};
        QoSeamsResetForTests();
        SetArea(0);
    }

    // Classifies the current area as an area with these flags would be.
    static void SetArea(uint32_t flags) {
        // The vehicle kinds exclude one another: flying wins over floating, and driving is what
        // remains. The vehicle flag alone gives driving; with the flying flag added it gives
        // flying and not driving. Without the vehicle flag the flying and floating flags do
        // nothing, while bonus is independent of them.
        const bool vehicle = (flags & kAreaFlagVehicle) != 0;
        Area_IsVehicle = vehicle;
        Area_IsFlying = vehicle && (flags & kAreaFlagFlyingVehicle);
        Area_IsFloating = vehicle && !Area_IsFlying && (flags & kAreaFlagFloatingVehicle);
        Area_IsDriving = vehicle && !Area_IsFlying && !Area_IsFloating;
        Area_IsBonus = (flags & kAreaFlagBonus) != 0;
    }
    CharTypeData& Data() { return fixture.data; }

    // Tests edit type and data after Apply and expect the routines to notice, so the character
    // refers to this object. Being declared before c, it is also destroyed after it.
    CharPlacementTypeFixture fixture;
    std::unique_ptr<GameObject> c;
    LevelData level = {};
    // Zeroed, so level and aiSys are null until a test sets them. A null aiSys counts as idle AI,
    // which lets the secondary safe position be taken.
    WorldInfo world = {};
};

// ---- Char_IsNearGround ---------------------------------------------------------------

TEST_F(CharSafeGroundTest, NearGroundAnswersWithinTheGapAndReportsTheDistance) {
    // near is the expected answer and gap the expected distance. With height 3 the allowance is 3
    // x 0.025 = 0.075, so a gap of 0.05 is near and 0.1 is not. The physics-driven row also has a
    // gap of 0.1, but its origin lies 0.3 - 0.1 = 0.2 above its bottom, and that offset widens the
    // allowance.
    struct Case {
        const char* what;
        float groundY;
        // Decides whether a pointer to the override is passed at all. A null pointer selects the
        // character's own groundY; an override of -1 with the feet at 0.05 gives the gap 1.05.
        bool useOverride;
        float override;
        float posY, bottomY;
        bool physicsDriven;
        float height;
        int32_t near;
        float gap;
    };
    // Radius 0.225: the allowance equals the gap (height x 0.025).
    const Case cases[] = {
        {"no ground", kSafeGroundTestNoGround, false, 0.0f, 0.0f, 0.05f, false, 3.0f, 0,
         kSafeGroundTestNoGround},
        {"within the gap", 0.0f, false, 0.0f, 0.0f, 0.05f, false, 3.0f, 1, 0.05f},
        {"beyond the gap", 0.0f, false, 0.0f, 0.0f, 0.1f, false, 3.0f, 0, 0.1f},
        {"physics-driven gets its bottom offset", 0.0f, false, 0.0f, 0.3f, 0.1f, true, 3.0f, 1,
         0.1f},
        {"ground above the top", 5.0f, false, 0.0f, 0.0f, 0.05f, false, 3.0f, 0,
         kSafeGroundTestNoGround},
        {"override below the ground", 0.0f, true, -1.0f, 0.0f, 0.05f, false, 3.0f, 0, 1.05f},
        {"override of no ground", 0.0f, true, kSafeGroundTestNoGround, 0.0f, 0.05f, false, 3.0f, 0,
         kSafeGroundTestNoGround},
        {"negative height: sunk feet only", 0.0f, false, 0.0f, 0.0f, -0.01f, false, -3.0f, 1,
         -0.01f},
        {"negative height: feet on the ground", 0.0f, false, 0.0f, 0.0f, 0.0f, false, -3.0f, 0,
         0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->radius = 0.225f;
        c->groundY = k.groundY;
        c->pos = {0.0f, k.posY, 0.0f};
        c->bottomPoint = {0.0f, k.bottomY, 0.0f};
        c->controlFlags = k.physicsDriven ? kCharControlPhysicsDriven : 0u;
        // No row expects -1, so a routine that returned without writing the distance would fail
        // the check below.
        float gap = -1.0f;
        EXPECT_EQ(Char_IsNearGround(c.get(), k.height, &gap, k.useOverride ? &k.override : nullptr),
                  k.near);
        EXPECT_NEAR(gap, k.gap, 1e-5f);
    }
    // Starts at 0 so that the check proves a write: without a character the answer is 0, yet the
    // distance is still set to the no-ground value.
    float gap = 0.0f;
    EXPECT_EQ(Char_IsNearGround(nullptr, 3.0f, &gap, nullptr), 0);
    EXPECT_EQ(gap, kSafeGroundTestNoGround);
}

// ---- Char_UpdateTilt -------------------------------------------------------------------

QoVec SafeGroundUnit(float x, float y, float z) {
    // Lets the tables write a slope as a ratio. For example (1, 0.5, 0) has length 1.118 and
    // becomes about (0.894, 0.447, 0).
    QoVec v = {x, y, z}, n;
    QoVecNorm(&n, &v);
    return n;
}

// Mode 1 sets the tilts at once instead of easing them. On steep ground the targets and the ground
// tilt still follow the slope and only the body is put upright. The last row sits right at the
// limit: 0.99 / 1.407 gives a normal y of about 0.7036, just under the 0.7071 of 45 degrees.
TEST_F(CharSafeGroundTest, SetModeTiltsOnGentleSlopesAndKeepsTheBodyUprightOnSteepOnes) {
    struct Case {
        const char* what;
        QoVec normal;
        bool flat;      // the targets are zero without the angle computation
        bool bodyTilt;  // the body takes the target
    };
    const Case cases[] = {
        {"level ground", {0.0f, 1.0f, 0.0f}, true, false},
        {"gentle slope", SafeGroundUnit(0.3f, 1.0f, 0.2f), false, true},
        {"steeper than 45 degrees", SafeGroundUnit(1.0f, 0.5f, 0.0f), false, false},
        {"just steeper than 45 degrees", SafeGroundUnit(1.0f, 0.99f, 0.0f), false, false},
    };
    // Without this kind the body stays upright on any slope, and the gentle row could not show a
    // lean.
    fixture.type.kindFlags = kCharTypeKindOrientate;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->groundNormal = k.normal;
        uint16_t wantX = 0, wantZ = 0;
        if (!k.flat)
            DirToAnglesXZ(&k.normal, &wantX, &wantZ);
        // Has to come after the expected angles are computed above, since that call writes
        // DirLastPitch as well and would destroy the mark.
        DirLastPitch = 0x1234;  // only the angle computation writes it
        // A nonzero start, so the rows that expect an upright body prove that 0 was written and
        // not merely left there.
        c->tilt[0] = c->tilt[1] = 0x777;
        Char_UpdateTilt(c.get(), 1);
        if (k.flat) {
            EXPECT_EQ(DirLastPitch, 0x1234);
        }
        EXPECT_EQ(c->targetTilt[0], wantX);
        EXPECT_EQ(c->targetTilt[1], wantZ);
        // The target is also published in this global pair, which must agree with the character's
        // own copy.
        EXPECT_EQ(Char_TiltTarget[0], wantX);
        EXPECT_EQ(Char_TiltTarget[1], wantZ);
        EXPECT_EQ(c->groundTilt[0], wantX);
        EXPECT_EQ(c->groundTilt[1], wantZ);
        // The body tilt is stored signed and the targets unsigned. Without the cast an angle such
        // as 0xF000 would compare as -4096 against 61440.
        EXPECT_EQ(uint16_t(c->tilt[0]), k.bodyTilt ? wantX : 0);
        EXPECT_EQ(uint16_t(c->tilt[1]), k.bodyTilt ? wantZ : 0);
        // Guards the table itself: a slope whose expected angles were both 0 would let the checks
        // above pass without testing anything.
        if (!k.flat) {
            EXPECT_NE(wantX | wantZ, 0);
        }
    }
}

// Separates the target, which follows the ground in nearly every row, from the body, which leans
// only under conditions. In the air the hover ability still leans the body while it is lower than
// the collision half height: 0.7 is under 0.8 and leans, 0.9 does not.
TEST_F(CharSafeGroundTest, TiltModeDecidesWhetherTheBodyLeans) {
    struct Case {
        const char* what;
        uint32_t kinds;
        uint8_t onGround;
        uint8_t tiltMode;
        uint32_t charFlags;
        uint32_t abilities;
        float height;  // above the ground
        bool bodyTilts;
        bool targetSet;
    };
    // Collision half height 0.8.
    const Case cases[] = {
        {"orientate on the ground", kCharTypeKindOrientate, 1, 2, 0, 0, 0.0f, true, true},
        {"orientate in the air", kCharTypeKindOrientate, 0, 2, 0, 0, 0.5f, false, true},
        {"hover tilt close above the ground", kCharTypeKindOrientate, 0, 2, 0,
         kCharAbilityHoverTilt, 0.7f, true, true},
        {"hover tilt higher up", kCharTypeKindOrientate, 0, 2, 0, kCharAbilityHoverTilt, 0.9f,
         false, true},
        {"not an orientating type", 0, 1, 2, 0, 0, 0.0f, false, true},
        {"tilt mode other than 2", kCharTypeKindOrientate, 1, 0, 0, 0, 0.0f, false, true},
        {"ground steps skipped: target kept", kCharTypeKindOrientate, 1, 2,
         kCharFlagSkipGroundSteps, 0, 0.0f, true, false},
    };
    // Slopes along z alone, so the lean shows in index 0, the one the checks read.
    const QoVec slope = SafeGroundUnit(0.0f, 1.0f, 0.3f);
    uint16_t wantX, wantZ;
    DirToAnglesXZ(&slope, &wantX, &wantZ);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fixture.type.kindFlags = k.kinds;
        c->onGround = k.onGround;
        c->tiltMode = k.tiltMode;
        // Assigned whole, so the skip flag of one row cannot carry over into another.
        c->charFlags = kCharFlagInUse | k.charFlags;
        Data().abilities = k.abilities;
        c->collisionHalfHeight = 0.8f;
        // Moves pos and leaves bottomPoint where SetUp put it, so the two hover rows differ in pos
        // alone.
        c->pos.y = c->groundY + k.height;
        c->groundNormal = slope;
        // A mark for the row that skips the ground steps: its target must still be 0x100
        // afterwards, and the body must take that old value.
        c->targetTilt[0] = c->targetTilt[1] = 0x100;
        Char_UpdateTilt(c.get(), 1);
        const uint16_t targetX = k.targetSet ? wantX : 0x100;
        EXPECT_EQ(c->targetTilt[0], targetX);
        EXPECT_EQ(uint16_t(c->tilt[0]), k.bodyTilts ? targetX : 0);
    }
}

// Mode 2 moves the tilts a fraction of the way each frame. The target comes from a first call in
// mode 1, then the tilts are zeroed so that easing starts from a known angle.
TEST_F(CharSafeGroundTest, SmoothModeEasesGroundAndBodyTiltTowardTheTarget) {
    fixture.type.kindFlags = kCharTypeKindOrientate;
    c->groundNormal = SafeGroundUnit(0.2f, 1.0f, -0.3f);
    Char_UpdateTilt(c.get(), 1);
    const uint16_t target[2] = {c->targetTilt[0], c->targetTilt[1]};
    c->groundTilt[0] = c->groundTilt[1] = 0;
    c->tilt[0] = c->tilt[1] = 0;

    Char_UpdateTilt(c.get(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // At rate 8 and 1/60 s one call covers 8/60, about 0.133 of the remaining angle, which is
        // also why the step must stay under a quarter of the whole.
        const int expected = AngleLerp16(0, target[i], 8.0f);
        EXPECT_EQ(c->groundTilt[i], expected);
        EXPECT_EQ(uint16_t(c->tilt[i]), expected);
        // 8/60 of the way: moved, but far from there.
        EXPECT_NE(expected, 0);
        // Compared as signed differences, because a target just below 0x10000 is a small negative
        // turn and not a large positive one.
        EXPECT_LT(std::abs(AngleDiff16(0, expected)), std::abs(AngleDiff16(0, target[i])) / 4);
    }
    // After 200 frames next to nothing of the angle is left. The tolerance of 8 allows for whole
    // angle units: with 7 units to go, a step is 7 x 8/60 = 0.93, less than one unit, so easing
    // can stop short of the target.
    for (int frame = 0; frame < 200; ++frame)
        Char_UpdateTilt(c.get(), 2);
    EXPECT_LE(std::abs(AngleDiff16(c->groundTilt[0], target[0])), 8);
    EXPECT_LE(std::abs(AngleDiff16(c->groundTilt[1], target[1])), 8);
}

// With hover height 1 the full tilt holds up to a height of 1 and is gone from 2.5 on, with a
// straight fade between: at 1.75 the factor is (2.5 - 1.75) / 1.5 = 0.5.
TEST_F(CharSafeGroundTest, FloatLevelFadesTheTiltWithTheHeightAboveTheGround) {
    struct Case {
        float height;  // above the ground; kSafeGroundTestNoGround: no ground
        float factor;
    };
    const Case cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {1.75f, 0.5f},
                          {2.5f, 0.0f}, {4.0f, 0.0f}, {kSafeGroundTestNoGround, 0.0f}};
    fixture.type.kindFlags = kCharTypeKindOrientate;
    Data().hoverHeight = 1.0f;
    const QoVec slope = SafeGroundUnit(0.0f, 1.0f, 0.5f);
    uint16_t wantX, wantZ;
    DirToAnglesXZ(&slope, &wantX, &wantZ);
    // The slope runs along z, so only the first angle is nonzero and the loop need not check the
    // second.
    ASSERT_EQ(wantZ, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        c->onGround = 0;
        c->groundNormal = slope;
        c->pos.y = 10.0f;
        // The no-ground value is passed through as it is. Subtracted from 10 it would become a
        // real floor at -1999990 and not the absence of one.
        c->groundY =
            k.height == kSafeGroundTestNoGround ? kSafeGroundTestNoGround : 10.0f - k.height;
        Char_UpdateTilt(c.get(), 1);
        // Scaled as a signed turn. Halving 0xF000 directly would give 0x7800, nearly half a turn,
        // while halving it as -0x1000 gives the intended -0x800. The tolerance of 1 covers
        // rounding to whole units.
        const float expected = float(AngleDiff16(0, wantX)) * k.factor;
        EXPECT_NEAR(float(AngleDiff16(0, c->groundTilt[0])), expected, 1.0f);
        // The body takes the faded ground tilt although onGround is 0; with a hover height set,
        // being in the air does not put it upright.
        EXPECT_EQ(c->tilt[0], int16_t(c->groundTilt[0]));
    }
}

// Checks that the ground normal is worked out from the heights of the four feet and turns with the
// heading. The front is 0.5 higher over a length of 2, which gives 0.25 and the normal (0, 1,
// -0.25) before scaling to length 1. After a quarter turn the front faces +x, and the same slope
// moves into the x component.
TEST_F(CharSafeGroundTest, FourFeetOnTwoFloorsGiveTheSlopeNormal) {
    struct Case {
        const char* what;
        uint16_t heading;
        FakeWorld::Floor high, low;
        QoVec normal;
    };
    // Front feet at z = +1, back feet at z = -1 (half tracks 0.5): the front
    // floor is 0.5 higher, a slope of 0.25 along the body.
    const Case cases[] = {
        {"facing +z",
         0,
         {-5.0f, 5.0f, 0.0f, 5.0f, 0.0f, 0},
         {-5.0f, 5.0f, -5.0f, 0.0f, -0.5f, 0},
         SafeGroundUnit(0.0f, 1.0f, -0.25f)},
        {"facing +x (a quarter turn)",
         0x4000,
         {0.0f, 5.0f, -5.0f, 5.0f, 0.0f, 0},
         {-5.0f, 0.0f, -5.0f, 5.0f, -0.5f, 0},
         SafeGroundUnit(-0.25f, 1.0f, 0.0f)},
    };
    // This ability makes the tilt probe the floor under the feet. The z offsets are signed, so the
    // back pair needs -1 to lie behind the origin.
    Data().abilities = kCharAbilityFourFoot;
    Data().wheelFrontX = 0.5f;
    Data().wheelFrontZ = 1.0f;
    Data().wheelBackX = 0.5f;
    Data().wheelBackZ = -1.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Not handed to the routine: while it exists its floors answer the ground probes, and it
        // records them. Building it inside the loop starts the count at 0 for a row.
        FakeWorld fake;
        fake.floors = {k.high, k.low};
        c->pos = {0.0f, 0.0f, 0.0f};
        c->prevPos = c->pos;
        c->vel = {};
        c->heading = k.heading;
        // Limits how far a foot may sit from the body. With 0.5 the range runs from -1.0 to 1.5
        // around pos.y, so both floors, 0 and -0.5, lie inside it and the feet are not held at a
        // bound.
        c->collisionRadius = 0.5f;
        for (GameObjectFootSample& foot : c->footSamples)
            foot = {-1.0f, 0.0f};  // below both floors: each foot is put on its floor
        c->groundNormalAvg = {};
        Char_UpdateTilt(c.get(), 1);
        // One probe per foot. It is an assert because the next line reads the first entry, which
        // must exist.
        ASSERT_EQ(fake.probes.size(), 4u);
        EXPECT_FLOAT_EQ(fake.probes[0].downRange, 1.0f);  // half the longer side (2.0)
        EXPECT_NEAR(c->groundNormalAvg.x, k.normal.x, 1e-5f);
        EXPECT_NEAR(c->groundNormalAvg.y, k.normal.y, 1e-5f);
        EXPECT_NEAR(c->groundNormalAvg.z, k.normal.z, 1e-5f);
        uint16_t wantX, wantZ;
        DirToAnglesXZ(&k.normal, &wantX, &wantZ);
        // Compared through the angle difference so that 0xFFFF and 0 count as one unit apart. Two
        // units are allowed for the arithmetic from foot heights to normal.
        EXPECT_NEAR(AngleDiff16(c->targetTilt[0], wantX), 0, 2);
        EXPECT_NEAR(AngleDiff16(c->targetTilt[1], wantZ), 0, 2);
    }
}

// Follows one step of the feet's own fall. In the second row the speed goes from -1 to -1 - 5/60 =
// -1.0833 and the height from 0.2 to 0.2 - 1.0833/60 = 0.1819, so the speed changes first and the
// new speed moves the foot. In a vehicle area the pull is 10 instead of 5.
TEST_F(CharSafeGroundTest, FourFeetFallTowardTheGroundAndStayWithinTheirRange) {
    Data().abilities = kCharAbilityFourFoot;
    Data().wheelFrontX = Data().wheelBackX = 0.5f;
    Data().wheelFrontZ = 1.0f;
    Data().wheelBackZ = -1.0f;
    c->collisionRadius = 0.25f;
    c->pos = c->prevPos = {0.0f, 0.0f, 0.0f};
    // The expected speed of -2 in the table is this value: a foot put on its floor, raised to its
    // lower bound or left without ground takes over the body's vertical speed. A foot held at the
    // upper bound keeps its own.
    c->vel = {0.0f, -2.0f, 0.0f};
    struct Case {
        const char* what;
        uint32_t areaFlags;
        bool floor;
        float floorHeight;
        GameObjectFootSample start, after;
        // Rows that leave this out use 0.25, which bounds the feet to -0.5 and 0.75 around a body
        // at height 0. With -0.25 the lower bound is 0.5 and the upper -0.75; the expected -0.75
        // shows that the upper one is applied last.
        float radius = 0.25f;
    };
    const float dt = 1.0f / 60.0f;
    const Case cases[] = {
        {"no ground: the base height and the body's speed",
         0,
         false,
         0.0f,
         {3.0f, 7.0f},
         {0.0f, -2.0f}},
        {"falling above the ground",
         0,
         true,
         -0.4f,
         {0.2f, -1.0f},
         {0.2f + (-1.0f - 5.0f * dt) * dt, -1.0f - 5.0f * dt}},
        {"falling faster in a vehicle area",
         kAreaFlagVehicle,
         true,
         -0.4f,
         {0.2f, -1.0f},
         {0.2f + (-1.0f - 10.0f * dt) * dt, -1.0f - 10.0f * dt}},
        {"ground above the foot", 0, true, -0.1f, {-0.3f, -1.0f}, {-0.1f, -2.0f}},
        {"held at base - 2 x radius", 0, true, -0.9f, {-3.0f, 0.0f}, {-0.5f, -2.0f}},
        {"held at base + 3 x radius", 0, true, -0.9f, {2.0f, 0.0f}, {0.75f, -5.0f * dt}},
        // Bad definition data: the bounds cross and the upper one holds.
        {"a negative radius", 0, true, -0.9f, {-3.0f, 0.0f}, {-0.75f, -2.0f}, -0.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetArea(k.areaFlags);
        c->collisionRadius = k.radius;
        FakeWorld fake;
        // Left without floors, the probes find nothing, which is the no-ground row.
        if (k.floor)
            fake.floors = {{-5.0f, 5.0f, -5.0f, 5.0f, k.floorHeight, 0}};
        // The four feet start alike over a flat floor, so a single expected height and speed
        // serves for them all.
        for (GameObjectFootSample& foot : c->footSamples)
            foot = k.start;
        Char_UpdateTilt(c.get(), 1);
        for (const GameObjectFootSample& foot : c->footSamples) {
            EXPECT_NEAR(foot.height, k.after.height, 1e-5f);
            EXPECT_NEAR(foot.vspeed, k.after.vspeed, 1e-5f);
        }
    }
}

// The type has no orientate kind here, yet it leans, because the surface or the slide context
// forces it. Where it does not tilt, the routine leaves both target and body as they were and does
// not put the body upright.
TEST_F(CharSafeGroundTest, FloatingVehicleAreasTiltGrabberTypesOnlyOnGrabbersOrWhileSliding) {
    struct Case {
        const char* what;
        uint8_t surface;
        bool sliding;
        bool tilts;
    };
    const Case cases[] = {
        {"plain ground", 0, false, false},
        {"grabber", 19, false, true},
        {"grabberreflect", 21, false, true},
        {"sliding", 0, true, true},
    };
    SetArea(uint32_t(kAreaFlagVehicle) | kAreaFlagFloatingVehicle);
    Data().abilities = kCharAbilityGrabberTilt;
    // Slopes along x alone, so the second angle is the one that moves and the checks look at index
    // 1.
    const QoVec slope = SafeGroundUnit(0.3f, 1.0f, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->surfaceType = k.surface;
        c->ctx.contextId = int16_t(k.sliding ? CharContextId_Slide : -1);
        c->onGround = 0;
        c->groundNormal = slope;
        c->targetTilt[0] = c->targetTilt[1] = 0;
        // Neither 0 nor the expected lean, so a body that was levelled can be told from one that
        // was not touched.
        c->tilt[0] = c->tilt[1] = 0x55;
        Char_UpdateTilt(c.get(), 1);
        EXPECT_EQ(c->targetTilt[1] != 0, k.tilts);
        EXPECT_EQ(c->tilt[1] == 0x55, !k.tilts);  // untouched when it does not tilt
        if (k.tilts) {
            EXPECT_EQ(uint16_t(c->tilt[1]), c->targetTilt[1]);  // surface-forced: mode 1
        }
    }
}

// The vehicle's own tilt replaces the ground tilt when three things meet: the character swims, its
// layer is one of the two hover kinds, and it is not a player. The last two rows each break one of
// these and fall back to the ground tilt.
TEST_F(CharSafeGroundTest, SwimmersOnHoverLayersTakeTheVehicleTilt) {
    fixture.type.kindFlags = kCharTypeKindVehicle | kCharTypeKindOrientate;
    CharHook_SwimLevel = [](GameObject*) { return 1.0f; };
    c->groundNormal = SafeGroundUnit(0.3f, 1.0f, 0.0f);
    // Different values for the two axes, so that swapping them would be noticed.
    c->vehicleTilt[0] = 0x111;
    c->vehicleTilt[1] = 0x222;
    struct Case {
        uint8_t layer;
        int8_t player;
        bool vehicleTilt;
    };
    const Case cases[] = {{kLayerHover, -1, true},
                          {kLayerHover2, -1, true},
                          {kLayerWater, -1, false},
                          {kLayerHover, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.layer) * 10 + k.player);
        c->layerKind = k.layer;
        c->playerIndex = k.player;
        Char_UpdateTilt(c.get(), 1);
        EXPECT_EQ(uint16_t(c->tilt[0]), k.vehicleTilt ? 0x111 : c->groundTilt[0]);
        EXPECT_EQ(uint16_t(c->tilt[1]), k.vehicleTilt ? 0x222 : c->groundTilt[1]);
    }
}

// In stage 0 of the three grapple contexts the body leans along the line from its centre to the
// grapple point. In stage 1 it follows the slope like an ordinary character on the ground.
TEST_F(CharSafeGroundTest, GrapplersLeanTowardTheirGrapplePoint) {
    struct Case {
        const char* what;
        // The ids are variables filled in by CharContextIds_SetAll, so the table holds their
        // addresses and the loop reads the value.
        int32_t* context;
        int8_t stage;
        bool towardPoint;
    };
    const Case cases[] = {
        {"Grapple, stage 0", &CharContextId_Grapple, 0, true},
        {"GrappleBoomerang, stage 0", &CharContextId_GrappleBoomerang, 0, true},
        {"GrappleCatch, stage 0", &CharContextId_GrappleCatch, 0, true},
        {"Grapple, stage 1", &CharContextId_Grapple, 1, false},
    };
    fixture.type.kindFlags = kCharTypeKindOrientate;
    const QoVec slope = SafeGroundUnit(0.2f, 1.0f, 0.0f);
    c->centre = {0.0f, 1.0f, 0.0f};
    c->ctx.ctxPoints[0] = {0.0f, 3.0f, 2.0f};  // up and ahead
    // The point minus the centre: (0, 3, 2) - (0, 1, 0). It rises as much as it goes forward, a 45
    // degree lean that cannot be mistaken for the sideways slope.
    const QoVec toPoint = {0.0f, 2.0f, 2.0f};
    uint16_t pointX, pointZ, slopeX, slopeZ;
    DirToAnglesXZ(&toPoint, &pointX, &pointZ);
    DirToAnglesXZ(&slope, &slopeX, &slopeZ);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->ctx.contextId = int16_t(*k.context);
        c->ctx.ctxStage = k.stage;
        c->groundNormal = slope;
        Char_UpdateTilt(c.get(), 1);
        EXPECT_EQ(c->groundTilt[0], slopeX);  // the ground tilt keeps to the ground
        EXPECT_EQ(uint16_t(c->tilt[0]), k.towardPoint ? pointX : slopeX);
        EXPECT_EQ(uint16_t(c->tilt[1]), k.towardPoint ? pointZ : slopeZ);
    }
}

// The change from leaning to upright lies between depths 0.4 and 0.6. The deep diver's target
// still follows the slope; only the angle its body eases toward becomes 0, so 0x800 (2048) drops
// by 8/60 to about 1775 in one call.
TEST_F(CharSafeGroundTest, DeepDiversEaseUprightWhileShallowOnesLean) {
    fixture.type.kindFlags = kCharTypeKindVehicle | kCharTypeKindOrientate;
    Data().abilities = kCharAbilityDiveFlat;
    CharHook_SwimLevel = [](GameObject*) { return 1.0f; };
    c->layerKind = kLayerWater;
    c->groundNormal = SafeGroundUnit(0.0f, 1.0f, 0.4f);
    struct Case {
        const char* what;
        float depth;  // below the layer's top
        bool upright;
    };
    const Case cases[] = {{"just under the surface", 0.4f, false}, {"deep", 0.6f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The layer's top is placed above the character, so depth is the top minus pos.y.
        c->layerHeight = c->pos.y + k.depth;
        // Set again for each row, since easing starts from the current tilt and the previous row
        // has moved it.
        c->tilt[0] = 0x800;
        Char_UpdateTilt(c.get(), 2);
        // Computed after the call, because the call itself writes the target used here.
        const int towardTarget = AngleLerp16(0x800, c->targetTilt[0], 8.0f);
        EXPECT_EQ(uint16_t(c->tilt[0]), k.upright ? AngleLerp16(0x800, 0, 8.0f) : towardTarget);
    }
}

// The tilt is left alone only when the area is a driving one and both context bits are set: 0x240
// is 0x200 | 0x40, and 0x200 by itself does not count. Flying areas are vehicle areas too but do
// not qualify.
TEST_F(CharSafeGroundTest, WheeliesInDrivingAreasKeepTheirTilt) {
    struct Case {
        const char* what;
        uint32_t areaFlags;
        uint32_t ctxBits;
        bool leftAlone;
    };
    const Case cases[] = {
        {"driving area, both bits", kAreaFlagVehicle, 0x240, true},
        {"driving area, one bit", kAreaFlagVehicle, 0x200, false},
        {"flying area", uint32_t(kAreaFlagVehicle) | kAreaFlagFlyingVehicle, 0x240, false},
        {"no vehicle area", 0, 0x240, false},
    };
    fixture.type.kindFlags = kCharTypeKindOrientate;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetArea(k.areaFlags);
        c->ctx.contextId = int16_t(CharContextId_wheelie);
        c->ctx.ctxBits = k.ctxBits;
        c->groundNormal = SafeGroundUnit(0.3f, 1.0f, 0.0f);
        // Zero here and 0x66 in the body are the two marks: a row left alone must keep both, while
        // an ordinary update writes the slope's angle over them.
        c->targetTilt[1] = 0;
        c->tilt[1] = 0x66;
        Char_UpdateTilt(c.get(), 1);
        EXPECT_EQ(c->targetTilt[1] == 0, k.leftAlone);
        EXPECT_EQ(c->tilt[1] == 0x66, k.leftAlone);
    }
}

// ---- Char_UpdateSafeGround -------------------------------------------------------------

TEST_F(CharSafeGroundTest, UnsafeSurfacesAndLayersKeepTheSafePosition) {
    // Surface, layer and status can each rule out a position by themselves; the other two stay
    // neutral in such a row. A surface number without a row, 0xFF, does not count as unsafe.
    struct Case {
        const char* what;
        uint8_t surface;
        uint8_t layer;
        uint32_t status;
        bool safe;
    };
    const Case cases[] = {
        {"default", 0, 0xFF, 0, true},
        {"conveyor", 28, 0xFF, 0, true},
        {"slippy", 16, 0xFF, 0, false},
        {"unsafeconveyor", 29, 0xFF, 0, false},
        {"kill", 1, 0xFF, 0, false},
        {"phobiakill", 15, 0xFF, 0, false},
        {"no surface row", 0xFF, 0xFF, 0, true},
        {"water layer", 0, kLayerWater, 0, true},
        {"mudkill layer", 0, kLayerMudKill, 0, false},
        {"phobia layer", 0, 13, 0, false},
        {"swamp layer", 0, kLayerSwamp, 0, false},
        {"unsafe status bit", 0, 0xFF, kCharStatusUnsafe, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->surfaceType = k.surface;
        c->layerKind = k.layer;
        // Written whole in every row, so a safe-heading bit set by an earlier safe row cannot
        // satisfy the check below.
        c->statusWord = k.status;
        c->charFlags = kCharFlagInUse;  // no secondary position to fall back on
        c->lastSafePos = {-9.0f, -9.0f, -9.0f};
        c->heading = 0x1234;
        c->frameFlags = 0;
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->lastSafePos.x, k.safe ? c->pos.x : -9.0f);
        EXPECT_EQ((c->frameFlags & kCharFrameOnSafeGround) != 0, k.safe);
        EXPECT_EQ((c->statusWord & kCharStatusSafeHeading) != 0, k.safe);
        // The tested position is recorded whether or not the ground turned out safe, unlike
        // lastSafePos.
        EXPECT_EQ(c->lastTestedPos.z, c->pos.z);
        // The saved heading is not reset between rows, so an unsafe row could still show the value
        // of an earlier safe one. Only the safe rows are checked.
        if (k.safe) {
            EXPECT_EQ(c->safeYaw, 0x1234);
        }
    }
}

// Each row departs from the plain standing character in one respect. Height has some slack: ground
// 0.05 above the feet is accepted and 0.2 is not. Being in the air is excused in vehicle areas, in
// the Float context and for a hovering jetpack type.
TEST_F(CharSafeGroundTest, SafetyNeedsStandingOnGroundBelowTheFeetAndAcceptedIds) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture and get both the character and
        // the fixture as arguments.
        void (*setUp)(GameObject* c, CharSafeGroundTest* t);
        bool safe;
    };
    const Case cases[] = {
        {"standing", [](GameObject*, CharSafeGroundTest*) {}, true},
        {"in the air", [](GameObject* c, CharSafeGroundTest*) { c->onGround = 0; }, false},
        {"in the air in a vehicle area",
         [](GameObject* c, CharSafeGroundTest* t) {
             c->onGround = 0;
             t->SetArea(kAreaFlagVehicle);
         },
         true},
        {"in the air while Float",
         [](GameObject* c, CharSafeGroundTest*) {
             c->onGround = 0;
             c->ctx.contextId = int16_t(CharContextId_Float);
         },
         true},
        {"a jetpack type hovering",
         [](GameObject* c, CharSafeGroundTest* t) {
             c->onGround = 0;
             t->fixture.type.kindFlags = kCharTypeKindJetpack;
             c->hoverState = 1;
         },
         true},
        {"no ground",
         [](GameObject* c, CharSafeGroundTest*) { c->groundY = kSafeGroundTestNoGround; }, false},
        {"ground above the feet",
         [](GameObject* c, CharSafeGroundTest*) { c->groundY = c->bottomPoint.y + 0.2f; }, false},
        {"ground just under the slack",
         [](GameObject* c, CharSafeGroundTest*) { c->groundY = c->bottomPoint.y + 0.05f; }, true},
        {"recovering from a hit", [](GameObject* c, CharSafeGroundTest*) { c->hitRecovery = 0.5f; },
         false},
        {"an id word not accepted",
         [](GameObject* c, CharSafeGroundTest*) { c->safeGroundId2 = 7; }, false},
        {"an id word of the level's specials",
         [](GameObject* c, CharSafeGroundTest*) {
             // An id of 7 would be refused by itself; putting the same number into a slot of the
             // level's special ids makes it accepted.
             c->safeGroundId = 7;
             Char_SafeSpecialIds[1] = 7;
         },
         true},
        {"the safe-point hook accepts",
         [](GameObject* c, CharSafeGroundTest*) {
             c->safeGroundId = 7;
             CharHook_SafePoint = [](GameObject*) { return 1; };
         },
         true},
        {"a row with ctxFlags2 bit 3",
         [](GameObject* c, CharSafeGroundTest*) {
             // The Float context excuses being in the air, but this bit in its row rules the
             // position out even though the character stands on the ground.
             c->ctx.contextId = int16_t(CharContext_FindByName("Float"));
             CharContext_Row(c->ctx.contextId)->ctxFlags2 |= 0x8u;
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Builds a new character and restores the defaults, so the case must fetch c again and
        // make its change after this line.
        SetUp();
        k.setUp(c.get(), this);
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->lastSafePos.x == c->pos.x, k.safe);
        // One case sets a bit in the shared context row. ResetAll does not cover that table, so
        // without this call the bit would stay set for later cases and tests.
        CharContextsResetForTests();
        ResetAll();
    }
}

// These characters are left before any work is done, so even the marks of the previous frame
// survive.
TEST_F(CharSafeGroundTest, SkippedCharactersAreNotTested) {
    struct Case {
        const char* what;
        void (*setUp)(GameObject* c);
    };
    const Case cases[] = {
        {"inactive", [](GameObject* c) { c->inactive = 1; }},
        {"doomed", [](GameObject* c) { c->ctx.contextId = int16_t(CharContextId_Doomed); }},
        {"ground steps skipped", [](GameObject* c) { c->charFlags |= kCharFlagSkipGroundSteps; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        k.setUp(c.get());
        // Set beforehand to show that a skipped character keeps its old flag; a tested one would
        // have it set or cleared anew.
        c->frameFlags = kCharFrameOnSafeGround;
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->lastSafePos.x, -9.0f);
        EXPECT_EQ(c->frameFlags, kCharFrameOnSafeGround);
        // Still 0 as constructed. Had the character been tested, this would hold its x of 1.
        EXPECT_EQ(c->lastTestedPos.x, 0.0f);
    }
    Char_UpdateSafeGround(nullptr, &world);  // no character: nothing
}

// While taken over, the surface is read from the rider. The test tries it both ways: an unsafe
// rider surface over a plain own one, then the reverse.
TEST_F(CharSafeGroundTest, TakenOverCharactersAreJudgedByTheirRidersGround) {
    auto rider = std::make_unique<GameObject>();
    rider->surfaceType = 16;  // slippy
    rider->layerKind = 0xFF;
    // A plain pointer that owns nothing here, so the rider has to live through both updates.
    c->rider = rider.get();
    c->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
    c->onGround = 0;  // taken over counts as standing
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->lastSafePos.x, -9.0f);

    rider->surfaceType = 0;
    c->surfaceType = 16;  // its own ground does not count while taken over
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->lastSafePos.x, c->pos.x);
}

// An unsafe surface is accepted only when the area is both vehicle and bonus and the hover height
// is above 0. The last three rows drop one condition each.
TEST_F(CharSafeGroundTest, UnsafeGroundIsForgivenForFloatersInVehicleBonusAreas) {
    struct Case {
        uint32_t areaFlags;
        float level;
        bool safe;
    };
    const Case cases[] = {{kAreaFlagVehicle | kAreaFlagBonus, 1.0f, true},
                          {kAreaFlagVehicle | kAreaFlagBonus, 0.0f, false},
                          {kAreaFlagVehicle, 1.0f, false},
                          {kAreaFlagBonus, 1.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.areaFlags * 10 + int(k.level));
        SetArea(k.areaFlags);
        Data().hoverHeight = k.level;
        c->surfaceType = 16;
        // Clears the secondary-safe flag. With idle AI a safe row sets it, and a later unsafe row
        // would then copy the secondary position and look as if it had been judged safe.
        c->charFlags = kCharFlagInUse;
        c->lastSafePos = {-9.0f, -9.0f, -9.0f};
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->lastSafePos.x == c->pos.x, k.safe);
    }
}

// The level's AI graph: a 4 x 4 square of floor at height 0 from the
// origin; the character stands at (1, 2, 3), above it, unless moved off.
TEST_F(CharSafeGroundTest, BlockedFramesAreNotSafeAndTheBlockEndsWithTheFrame) {
    // A position can be blocked in two ways. With a graph, a character that takes part must stand
    // over it: x = 1 lies on the square from 0 to 4, x = 6 does not. On a builder level the
    // override is needed, and a physics-driven character is refused even with it.
    struct Case {
        const char* what;
        int graph;  // 0 no AI system, 1 a manager with the square, 2 one without a graph
        float x;    // where the character stands along x
        bool takesPart, physicsDriven, builderLevel, override;
        bool safe;
    };
    const Case cases[] = {
        {"on the graph", 1, 1.0f, true, false, false, false, true},
        {"off the graph", 1, 6.0f, true, false, false, false, false},
        {"off the graph, not taking part", 1, 6.0f, false, false, false, false, true},
        {"a manager without a graph", 2, 6.0f, true, false, false, false, true},
        {"no graph", 0, 6.0f, true, false, false, false, true},
        {"physics-driven on a builder level", 0, 1.0f, false, true, true, true, false},
        {"builder level without the override", 0, 1.0f, false, false, true, false, false},
        {"builder level with the override", 0, 1.0f, false, false, true, true, true},
        {"physics-driven elsewhere", 0, 1.0f, false, true, false, false, true},
    };
    // Supplies the storage for the graphs. It is taken before the scenes exist and given back
    // after the inner block has destroyed them.
    GraphPools pools;
    pools.Take();
    {
        NavScene withGraph;
        NavScene withoutGraph(0);
        ConvexGraph* graph = new ConvexGraph;
        withGraph.manager.AddGraph(graph);
        ASSERT_NE(GraphSquare(graph, 0.0f, 0.0f, 4.0f), nullptr);
        AISys graphSys;
        graphSys.manager = &withGraph.manager;
        AISys bareSys;
        bareSys.manager = &withoutGraph.manager;
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            world.aiSys = k.graph == 1 ? &graphSys : k.graph == 2 ? &bareSys : nullptr;
            world.level = &level;
            LevelData_SetFlag(&level, kLevelBitBuiltByBuilder, k.builderLevel);
            // The bottom point moves along with pos, so both agree on whether the character is
            // over the square.
            c->pos.x = c->bottomPoint.x = k.x;
            c->routeAllowed = k.takesPart;
            c->controlFlags = k.physicsDriven ? kCharControlPhysicsDriven : 0u;
            c->safeModeByte = k.override ? kCharSafeOverride : 0;
            c->charFlags = kCharFlagInUse;
            c->lastSafePos = {-9.0f, -9.0f, -9.0f};
            c->frameFlags = 0;
            Char_UpdateSafeGround(c.get(), &world);
            EXPECT_EQ(c->lastSafePos.x == c->pos.x, k.safe);
            // The blocked flag lasts just for the update that sets it. Even the rows refused
            // because of it must end with the bit clear.
            EXPECT_EQ(c->frameFlags & kCharFrameBlocked, 0u);
        }
        // The world belongs to the fixture and outlives this block, so it must drop its pointer to
        // the local AI systems before they go.
        world.aiSys = nullptr;
        withGraph.manager.RemoveGraph(graph);
    }
    pools.Give();
}

// The secondary position needs an empty route and either idle AI or graph ground. The player
// position needs player 0 or 1, no delay, a finished camera blend and a marker, and does not
// depend on the AI: player 1 gets it with a running AI and a route.
TEST_F(CharSafeGroundTest, SecondaryAndPlayerSafePositionsFollowTheirConditions) {
    struct Case {
        const char* what;
        // Some rows write true and false, which convert to 1 (no AI system) and 0 (a running one).
        int aiIdle;  // 1 no AI system, 2 one without graph data, 0 a running one
        bool onGraphGround, routeEmpty;
        int8_t player;
        float delay;
        bool blendDone;
        uint8_t marker;
        bool inVehicle, keepVehicle;
        bool secondary, playerSafe;
        // Taking either position lets go of the vehicle unless it is to be kept. A player who
        // qualifies for both must still release it once, not twice.
        int32_t releases;
    };
    const Case cases[] = {
        {"idle AI, no route", true, false, true, -1, 0.0f, true, 0, false, false, true, false, 0},
        {"AI without graph data", 2, false, true, -1, 0.0f, true, 0, false, false, true, false, 0},
        {"running AI, off graph ground", false, false, true, -1, 0.0f, true, 0, false, false, false,
         false, 0},
        {"running AI, on graph ground", false, true, true, -1, 0.0f, true, 0, false, false, true,
         false, 0},
        {"a route to follow", true, false, false, -1, 0.0f, true, 0, false, false, false, false, 0},
        {"released from its vehicle", true, false, true, -1, 0.0f, true, 0, true, false, true,
         false, 1},
        {"a player released once", true, false, true, 0, 0.0f, true, 0, true, false, true, true, 1},
        {"kept in its vehicle", true, false, true, -1, 0.0f, true, 0, true, true, true, false, 0},
        {"player 0", true, false, true, 0, 0.0f, true, 0, false, false, true, true, 0},
        {"player 1 in a vehicle", false, false, false, 1, 0.0f, true, 0, true, false, false, true,
         1},
        {"player 2", true, false, true, 2, 0.0f, true, 0, false, false, true, false, 0},
        {"player delayed", true, false, true, 0, 0.5f, true, 0, false, false, true, false, 0},
        {"camera blending", true, false, true, 0, 0.0f, false, 0, false, false, true, false, 0},
        {"no marker", true, false, true, 0, 0.0f, true, 0xFF, false, false, true, false, 0},
    };
    AIRouteSet graphs{};
    AISys running{};
    // A system with graph data set counts as running. The route set is empty; having a non-null
    // pointer is what matters.
    running.graphData = &graphs;
    AISys noGraphs{};
    auto vehicle = std::make_unique<GameObject>();
    // Lends its address as a non-null area pointer. It is no real node, so the routine must not
    // read through it.
    int areaMarker = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the release count, which would otherwise add up over the rows.
        VehicleMatrixSeamsResetForTests();
        world.aiSys = k.aiIdle == 1 ? nullptr : k.aiIdle == 2 ? &noGraphs : &running;
        // Graph ground: the AI placed it in an area; a route: along the
        // level's paths.
        c->ai.area = k.onGraphGround ? reinterpret_cast<ConvexNode*>(&areaMarker) : nullptr;
        c->ai.path.route.length = k.routeEmpty ? 0 : 2;
        c->playerIndex = k.player;
        c->charFlags = kCharFlagInUse | (k.player >= 0 ? kCharFlagPlayerControlled : 0u);
        c->playerSafeDelay = k.delay;
        GameCam_Main.blendDuration = k.blendDone ? 0.0f : 1.0f;
        c->surfaceMarkers[0] = k.marker;
        // Assigned for every row, because a release sets the pointer to null.
        c->vehicle = k.inVehicle ? vehicle.get() : nullptr;
        c->keepVehicleOnSafe = k.keepVehicle;
        c->secondarySafePos = c->playerSafePos = {-9.0f, -9.0f, -9.0f};
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->secondarySafePos.x == c->pos.x, k.secondary);
        EXPECT_EQ((c->charFlags & kCharFlagSecondarySafe) != 0, k.secondary);
        EXPECT_EQ(c->playerSafePos.x == c->pos.x, k.playerSafe);
        EXPECT_EQ(Vehicle_MatrixRecord.releases, k.releases);
        // Covers three outcomes in one line. Without a vehicle and without a release, false ==
        // false expects null; released, true == true expects null; kept, true == false expects the
        // pointer to remain.
        EXPECT_EQ(c->vehicle == nullptr, k.inVehicle == (k.releases == 1));
    }
}

// On unsafe ground a computer character falls back on its secondary position, if the flag says it
// has one. Players, characters with the keep bit and eaten ones hold on to the safe position they
// had.
TEST_F(CharSafeGroundTest, ComputerCharactersTakeTheSecondarySafePosition) {
    struct Case {
        const char* what;
        uint32_t charFlags;
        uint32_t frameFlags;
        bool eaten;
        bool fromSecondary;
    };
    const Case cases[] = {
        {"computer character", kCharFlagSecondarySafe, 0, false, true},
        {"player", uint32_t(kCharFlagSecondarySafe) | kCharFlagPlayerControlled, 0, false, false},
        {"no secondary position", 0, 0, false, false},
        {"kept by frame bit 30", kCharFlagSecondarySafe, kCharFrameKeepSafePos, false, false},
        {"eaten", kCharFlagSecondarySafe, 0, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->charFlags = kCharFlagInUse | k.charFlags;
        c->frameFlags = k.frameFlags;
        c->ctx.contextId = int16_t(k.eaten ? CharContextId_Eaten : -1);
        c->surfaceType = 16;  // unsafe: the safe position stays
        c->lastSafePos = {-9.0f, -9.0f, -9.0f};
        // Different from both the mark of -9 and the character's own position, so x = 5 can only
        // have come from here. The unsafe ground also keeps the update from replacing it.
        c->secondarySafePos = {5.0f, 6.0f, 7.0f};
        Char_UpdateSafeGround(c.get(), &world);
        EXPECT_EQ(c->lastSafePos.x, k.fromSecondary ? 5.0f : -9.0f);
    }
}

// The calls build on one another. The timer adds a frame time per update and falls back to 0 when
// the player sinks in mud, stops being a player or reaches safe ground.
TEST_F(CharSafeGroundTest, TimeOffSafeGroundRunsForPlayersInKillLayers) {
    c->charFlags |= kCharFlagPlayerControlled;
    c->layerKind = 3;  // "kill"
    c->safeOffTime = 0.0f;
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_FLOAT_EQ(c->safeOffTime, GameFrameTime);
    // The height of pos at the moment of leaving safe ground, recorded when the timer starts from
    // 0.
    EXPECT_EQ(c->safeLeaveHeight, 2.0f);
    c->pos.y = 1.5f;
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_FLOAT_EQ(c->safeOffTime, 2.0f * GameFrameTime);
    EXPECT_EQ(c->safeLeaveHeight, 2.0f);  // kept from when it left

    // Sinking in mud: the mud's own death takes over.
    c->layerKind = kLayerMudKill;
    // A surface at 2.5 over a character at 1.5 means it is submerged, which stops and clears this
    // timer.
    c->waterHeight = c->pos.y + 1.0f;
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->safeOffTime, 0.0f);
    c->waterHeight = kSafeGroundTestNoGround;  // mud without a surface over it
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_FLOAT_EQ(c->safeOffTime, GameFrameTime);

    c->layerKind = 3;
    c->charFlags &= ~kCharFlagPlayerControlled;
    c->safeOffTime = 1.0f;
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->safeOffTime, 0.0f);

    c->charFlags |= kCharFlagPlayerControlled;
    c->layerKind = 0xFF;
    c->safeOffTime = 1.0f;
    Char_UpdateSafeGround(c.get(), &world);  // safe ground
    EXPECT_EQ(c->safeOffTime, 0.0f);
}

// The first update is the control: kill ground keeps the old position. With level bit 18 set, the
// same ground lets the position follow, but the character is still not marked as being on safe
// ground.
TEST_F(CharSafeGroundTest, InSpaceTheSafePositionFollowsTheCharacter) {
    world.level = &level;
    c->surfaceType = 1;  // kill: not safe
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->lastSafePos.x, -9.0f);
    LevelData_SetFlag(&level, 18, true);
    Char_UpdateSafeGround(c.get(), &world);
    EXPECT_EQ(c->lastSafePos.x, c->pos.x);
    EXPECT_EQ(c->frameFlags & kCharFrameOnSafeGround, 0u);
}

// ---- Char_RespawnAtSafePoint -----------------------------------------------------------

TEST_F(CharSafeGroundTest, RespawnPutsTheCharacterAtItsSafePointInEachPlayMode) {
    // Mode 1 looks for the floor under the safe point and lands at 0.25; the other modes use the
    // saved height of 1. The builder's start needs mode 2 or 3, a player, no saved heading and a
    // game time past 2.5: 2.6 qualifies and 2.5 does not.
    struct Case {
        const char* what;
        int32_t mode;
        bool player;
        bool savedHeading;
        float gameTime;
        float y;
        uint16_t heading;
        int32_t builderPlacements;
    };
    // Safe point (4, 1, 5); a floor 0.75 below it; saved heading 0x3000,
    // current heading 0x100.
    const Case cases[] = {
        {"mode 1 finds the floor", 1, false, true, 0.0f, 0.25f, 0x3000, 0},
        {"mode 1 without a saved heading", 1, true, false, 9.0f, 0.25f, 0x100, 0},
        {"mode 2, a player with a saved heading", 2, true, true, 9.0f, 1.0f, 0x3000, 0},
        {"mode 2, a player without: the builder's start", 2, true, false, 9.0f, 1.0f, 0x100, 1},
        {"mode 3, a player without: the builder's start", 3, true, false, 2.6f, 1.0f, 0x100, 1},
        {"mode 2 early in the game", 2, true, false, 2.5f, 1.0f, 0x100, 0},
        {"mode 2, a computer character", 2, false, false, 9.0f, 1.0f, 0x100, 0},
        {"mode 0", 0, true, true, 9.0f, 1.0f, 0x3000, 0},
        {"mode 0 without a saved heading", 0, true, false, 9.0f, 1.0f, 0x100, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FakeWorld fake;
        fake.floors = {{0.0f, 10.0f, 0.0f, 10.0f, 0.25f, 0}};
        // Clears the recorded calls, so the placement count below belongs to this row.
        QoSeamsResetForTests();
        Game_PlayMode = k.mode;
        // The builder's own edit-mode word does not decide the respawn.
        Builder_CameraRecord.mode = 1;
        GameTime = k.gameTime;
        c->playerIndex = k.player ? 0 : -1;
        c->charFlags = kCharFlagInUse | (k.player ? kCharFlagPlayerControlled : 0u);
        // This bit alone says whether the heading below is valid. safeYaw is filled in for every
        // row, so using it without the bit would give 0x3000 where 0x100 is expected.
        c->statusWord = k.savedHeading ? kCharStatusSafeHeading : 0u;
        c->lastSafePos = {4.0f, 1.0f, 5.0f};
        c->safeYaw = 0x3000;
        c->heading = c->heading2 = c->targetHeading = 0x100;
        // The three positions must be moved together; starting them away from the safe point shows
        // that each one was written.
        c->pos = c->prevPos = c->moveStartPos = {-1.0f, -1.0f, -1.0f};
        Char_RespawnAtSafePoint(c.get());
        for (const QoVec* p : {&c->pos, &c->prevPos, &c->moveStartPos}) {
            EXPECT_EQ(p->x, 4.0f);
            EXPECT_EQ(p->y, k.y);
            EXPECT_EQ(p->z, 5.0f);
        }
        EXPECT_EQ(c->heading, k.heading);
        EXPECT_EQ(c->heading2, k.heading);
        EXPECT_EQ(c->targetHeading, k.heading);
        // The call is only recorded, so rows that reach the builder's start still show the safe
        // point as the position.
        EXPECT_EQ(QoSeamCalls("Builder_PlaceAtStartPoint"), k.builderPlacements);
        // Mode 1 casts a single probe, and the other modes must not search for a floor at all.
        EXPECT_EQ(fake.probes.size(), k.mode == 1 ? 1u : 0u);
        // The type has no vehicle kind here, so no vehicle matrix may be set.
        EXPECT_EQ(Vehicle_MatrixRecord.matrixSets, 0);
    }
}

// The heading lock protects targetHeading alone; the heading itself still turns to the saved one.
// For a vehicle kind the respawn also hands over a matrix made from the new heading and position.
TEST_F(CharSafeGroundTest, RespawnKeepsALockedFacingAndMovesAVehicle) {
    fixture.type.kindFlags = kCharTypeKindVehicle;
    c->modeFlags = kModeFlagHeadingLocked;
    c->statusWord = kCharStatusSafeHeading;
    c->safeYaw = 0x4000;
    c->targetHeading = 0x100;
    c->lastSafePos = {4.0f, 1.0f, 5.0f};
    Char_RespawnAtSafePoint(c.get());
    EXPECT_EQ(c->heading, 0x4000);
    EXPECT_EQ(c->targetHeading, 0x100);
    ASSERT_EQ(Vehicle_MatrixRecord.matrixSets, 1);
    EXPECT_EQ(Vehicle_MatrixRecord.matrixCharacter, c.get());
    const QoMtx& m = Vehicle_MatrixRecord.matrix;
    // The fourth row carries the translation, which must be the safe point.
    EXPECT_EQ(m.m[3][0], 4.0f);
    EXPECT_EQ(m.m[3][1], 1.0f);
    EXPECT_EQ(m.m[3][2], 5.0f);
    // A quarter turn about Y.
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-5f);
    // At a quarter turn both sine terms have size 1. Summing their absolute values checks this
    // without depending on the direction of rotation.
    EXPECT_NEAR(std::fabs(m.m[0][2]) + std::fabs(m.m[2][0]), 2.0f, 1e-5f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    // Without a character the call must simply return.
    Char_RespawnAtSafePoint(nullptr);
}

}  // namespace
