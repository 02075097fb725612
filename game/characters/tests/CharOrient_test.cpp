/*
 * Checks how the matrix pass, Chars_BuildMatrices, turns the state of the characters in the global
 * array into world, shadow and mirror matrices, and checks the body flags, the collision-off timer
 * and the sync of an object to its body. The fixture points the globals at its own records. A
 * matrix test takes a character from Placed, changes the fields under test, runs the pass and
 * reads the results back from the same record. Expected rotations come from OrientReference or
 * from the matrix primitives directly. Settings, counters and hook records are shared globals, so
 * they are reset around each test.
 */
#include "game/characters/CharOrient.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/MountHooks.h"
#include "physics/dynamics/character.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The in-use bit and the active bit; the pass needs both, and a record with 0x1 alone is skipped.
constexpr uint32_t kOrientInUseActive = 0x1 | 0x2000;
// Arbitrary ids that SetUp writes into the CharContextId variables. They only have to differ from
// one another, from the wall shuffle's 45 and from -1, which stands for no context.
constexpr int32_t kOrientDropIn = 40, kOrientDropOut = 41, kOrientEaten = 42, kOrientFlatten = 43,
                  kOrientLedge = 44;

// Writes only the translation row, so a rotation and scale already in the matrix survive.
void OrientPlace(QoMtx* m, const QoVec& v) {
    m->m[3][0] = v.x;
    m->m[3][1] = v.y;
    m->m[3][2] = v.z;
}

// Compares the fourth column as well as rotation and translation, so a stray value there fails
// too.
void ExpectMtxNear(const QoMtx& a, const QoMtx& b, float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "row " << r << " col " << c;
}

// The world matrix of the rules, built from the matrix primitives: the half
// turn (or the heading less a half turn) and the angles in the mode's order,
// the rows scaled by s, the translation at the base point.
QoMtx OrientReference(int mode, int heading, int pitch, int roll, float s, const QoVec& base) {
    // Angles are 16-bit, with 0x10000 a full turn: 0x4000 is a quarter and 0x8000 a half.
    QoMtx m;
    if (mode == 0 || mode == 3) {
        QoMtxSetRotY(&m, 0x8000);
        if (mode == 0) {
            QoMtxRotateX(&m, pitch);
            QoMtxRotateY(&m, heading);
            QoMtxRotateZ(&m, roll);
        } else {
            QoMtxRotateZ(&m, roll);
            QoMtxRotateX(&m, pitch);
            QoMtxRotateY(&m, heading);
        }
    } else {
        // The cast wraps the heading into 16 bits: 0x1234 becomes 0x9234, heading 0 gives a half
        // turn and heading 0x8000 gives no turn. Tests that want plain axes therefore set the
        // heading to 0x8000.
        QoMtxSetRotY(&m, uint16_t(heading - 0x8000));
        if (mode == 1) {
            QoMtxRotateX(&m, pitch);
            QoMtxRotateZ(&m, roll);
        } else {
            QoMtxRotateZ(&m, roll);
            QoMtxRotateX(&m, pitch);
        }
    }
    // Scaling comes before placing and touches only the upper 3x3, so the base point is not
    // multiplied by s.
    QoMtxScale3x3(&m, s);
    OrientPlace(&m, base);
    return m;
}

struct CharOrientTest : ::testing::Test {
    void SetUp() override {
        // The globals outlive a single test, so they are cleared before this test's ids and
        // records are installed.
        PholmPool_ResetForTests();
        CharOrientResetForTests();
        MountHooksResetForTests();
        CharContextIdsResetForTests();
        CharContextId_DropIn = kOrientDropIn;
        CharContextId_DropOut = kOrientDropOut;
        CharContextId_Eaten = kOrientEaten;
        CharContextId_Flatten = kOrientFlatten;
        CharContextId_Ledge = kOrientLedge;
        records = std::make_unique<GameObject[]>(kRecords);
        GameObjects = records.get();
        NumGameObjects = kRecords;
        // The level's hidden mask picks characters by bit number, so a record's index has to match
        // its slot.
        for (int32_t i = 0; i < kRecords; ++i)
            records[i].index = i;
    }
    void TearDown() override {
        // Tests hand bodies made with new over to the records, which hold plain pointers. They
        // must be deleted while the array still exists; a record without a body deletes null,
        // which does nothing.
        for (int32_t i = 0; i < kRecords; ++i)
            delete records[i].body;
        GameObjectsResetForTests();
        records.reset();
        CharOrientResetForTests();
        MountHooksResetForTests();
        CharContextIdsResetForTests();
        PholmPool_ResetForTests();
    }

    // An active character standing at pos with scale 1 and no context.
    GameObject* Placed(int32_t i, QoVec pos = {1.0f, 2.0f, 3.0f}) {
        // The record is not cleared. Calling this again for the same slot resets only the fields
        // written here, so a heading, tilt or flag from an earlier loop pass stays unless the test
        // sets it again.
        GameObject* c = &records[i];
        c->charFlags = kOrientInUseActive;
        fixture.Apply(c);
        c->pos = pos;
        c->scale = 1.0f;
        c->matrixMode = 2;
        c->ctx.contextId = -1;
        // Without ground, no shadow is built until a test gives a ground height.
        c->groundY = kGameObjectNoGround;
        c->reflectHeight = kGameObjectNoGround;
        return c;
    }

    // Six slots are enough for the skip test, which uses one per reason to skip plus one that is
    // drawn.
    static constexpr int32_t kRecords = 6;
    std::unique_ptr<GameObject[]> records;
    // Holds the type data behind the placed characters. Tests change fixture.data after Placed and
    // expect the next build to see it.
    CharPlacementTypeFixture fixture;
};

TEST_F(CharOrientTest, EachModeTurnsInItsOwnOrder) {
    // Heading, pitch and roll all set, so that every order gives a
    // different matrix; the character's scale doubles the rows.
    const struct { int mode; } cases[] = {{0}, {1}, {2}, {3}, {7}};
    for (const auto& k : cases) {
        GameObject* c = Placed(0);
        c->matrixMode = uint8_t(k.mode);
        c->heading = 0x1234;
        c->pitch = 0x0800;
        c->roll = 0x0300;
        c->scale = 2.0f;
        Chars_BuildMatrices();
        // Mode 7 has no order of its own and must build the same matrix as mode 2.
        const int refMode = k.mode == 7 ? 2 : k.mode;
        SCOPED_TRACE(k.mode);
        ExpectMtxNear(c->world, OrientReference(refMode, 0x1234, 0x0800, 0x0300, 2.0f, c->pos));
        EXPECT_FALSE(c->modeFlags & kCharModeNotDrawn);
    }
    // Modes 1 and 2 differ only in the order of pitch and roll.
    GameObject* c = Placed(0);
    // 45 and 67.5 degrees, large enough to make the order plain. The loop's 11.25 and about 4.2
    // degrees would part the two orders by only about 0.014, the product of their sines.
    c->pitch = 0x2000;
    c->roll = 0x3000;
    c->matrixMode = 1;
    Chars_BuildMatrices();
    // A copy, because the next build overwrites c->world.
    const QoMtx one = c->world;
    c->matrixMode = 2;
    Chars_BuildMatrices();
    float most = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            most = std::fmax(most, std::fabs(one.m[r][k] - c->world.m[r][k]));
    EXPECT_GT(most, 0.1f);
}

// Each case compares the whole matrix, so both the rotation and the place the pivot moves the
// character to are covered.
TEST_F(CharOrientTest, PivotTurnsWithTheRotationOrTheStoredRotationIsUsed) {
    // Modes 0 and 3 share the stored rotation of a flagged type; otherwise
    // the pivot (0, 1, 0) is turned by the pitch, a quarter turn about X.
    const QoVec base = {1.0f, 2.0f, 3.0f};
    const QoVec pivot = {0.0f, 1.0f, 0.0f};
    const struct {
        int mode;
        bool stored;
    } cases[] = {{0, false}, {3, false}, {0, true}, {3, true}};
    for (const auto& k : cases) {
        GameObject* c = Placed(0, base);
        c->matrixMode = uint8_t(k.mode);
        // Set in the stored cases too, where it must have no effect: the stored rotation replaces
        // the angles and also gets no half turn.
        c->pitch = 0x4000;
        c->pivotOffset = pivot;
        QoMtxSetRotX(&c->overrideMtx, 0x1000);
        fixture.data.flagWords[0] = k.stored ? 0x8u : 0u;
        Chars_BuildMatrices();
        QoMtx expect =
            k.stored ? c->overrideMtx : OrientReference(k.mode, 0, 0x4000, 0, 1.0f, base);
        // With row vectors, (0, 1, 0) times the rotation is simply its row 1, so that row is the
        // turned pivot. In the stored cases the pivot is added unturned, which puts the character
        // at (1, 3, 3).
        const QoVec turned =
            k.stored ? pivot : QoVec{expect.m[1][0], expect.m[1][1], expect.m[1][2]};
        OrientPlace(&expect, {base.x + turned.x, base.y + turned.y, base.z + turned.z});
        SCOPED_TRACE(testing::Message() << k.mode << (k.stored ? " stored" : ""));
        ExpectMtxNear(c->world, expect);
    }
}

TEST_F(CharOrientTest, OverrideModesScaleTurnAndPlace) {
    GameObject* c = Placed(0, {5.0f, 0.0f, -1.0f});
    QoMtxSetRotX(&c->overrideMtx, 0x1000);
    const QoVec at = {9.0f, 8.0f, 7.0f};
    // A translation unlike c->pos, so the result shows which of the two was used.
    OrientPlace(&c->overrideMtx, at);
    c->scale = 3.0f;
    for (int mode : {4, 5}) {
        c->matrixMode = uint8_t(mode);
        Chars_BuildMatrices();
        QoMtx expect = c->overrideMtx;
        QoMtxScale3x3(&expect, 3.0f);
        QoMtxPreRotateY(&expect, 0x8000);
        // Mode 4 puts the result at c->pos, (5, 0, -1); mode 5 leaves the translation that came
        // with the override matrix.
        if (mode == 4)
            OrientPlace(&expect, c->pos);
        SCOPED_TRACE(mode);
        ExpectMtxNear(c->world, expect);
    }
}

TEST_F(CharOrientTest, BasePointTakesLiftOffsetsAndHangPoints) {
    GameObject* c = Placed(0, {1.0f, 2.0f, 3.0f});
    c->heading = 0x8000;  // no turn
    c->modeFlags |= kCharModeFootLift;
    c->bottomOffset = 0.25f;
    // The scale applies to the foot lift but not to posOffset: y is 2 + 0.25 * 2 = 2.5, while z is
    // 3 + 1 = 4.
    c->scale = 2.0f;
    c->posOffset = {0.0f, 0.0f, 1.0f};
    Chars_BuildMatrices();
    EXPECT_FLOAT_EQ(c->world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(c->world.m[3][1], 2.5f);
    EXPECT_FLOAT_EQ(c->world.m[3][2], 4.0f);
    // Hanging from a ledge: the base is the hang point, the body point
    // lowered by the body's height and 0.008 in toward the wall.
    c->modeFlags &= ~kCharModeFootLift;
    c->posOffset = {};
    c->ctx.contextId = int16_t(kOrientLedge);
    // The hang point replaces c->pos altogether. The box height is taken as it is, not times the
    // scale of 2, so y is 7.5 - 1.5 = 6. The shift toward the wall follows targetHeading, here
    // along minus z: 0.5 - 0.008 = 0.492.
    c->ctx.ctxPoints[1] = {-4.0f, 7.5f, 0.5f};
    c->boxMin.y = 0.0f;
    c->boxMax.y = 1.5f;
    c->targetHeading = 0;
    Chars_BuildMatrices();
    EXPECT_FLOAT_EQ(c->world.m[3][0], -4.0f);
    EXPECT_FLOAT_EQ(c->world.m[3][1], 6.0f);
    EXPECT_FLOAT_EQ(c->world.m[3][2], 0.492f);
}

TEST_F(CharOrientTest, TiltTurnsTheRowsAboutTheCharacter) {
    // Placed away from the origin on purpose: a tilt about the world origin would carry the
    // character from x = 10 to y = 10 or -10.
    GameObject* c = Placed(0, {10.0f, 0.0f, 0.0f});
    c->heading = 0x8000;
    c->tilt[0] = 0x4000;  // a quarter turn about Z
    Chars_BuildMatrices();
    // The x axis now points along y; the character stays where it is.
    EXPECT_NEAR(c->world.m[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(c->world.m[0][1]), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c->world.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(c->world.m[3][1], 0.0f);
    // One character built once gives one call to the mount hooks.
    EXPECT_EQ(MountHooks_Record.hooks, 1);
}

// The matrix pass turns the body for the pose of its state: a wall shuffle
// turns it about y by its turn angle; no state leaves it as it was.
TEST_F(CharOrientTest, TheStatesPoseTurnsTheBody) {
    constexpr int32_t kOrientWallShuffle = 45;
    CharContextId_WallShuffle = kOrientWallShuffle;
    for (const bool shuffling : {false, true}) {
        GameObject* c = Placed(0, {10.0f, 0.0f, 0.0f});
        c->heading = 0x8000;
        // Set in both passes, so the pass without the state shows that the angle alone does not
        // turn the body.
        c->actionTurnAngle = 0x4000;
        c->ctx.contextId = int16_t(shuffling ? kOrientWallShuffle : -1);
        Chars_BuildMatrices();
        QoMtx expected = OrientReference(2, 0x8000, 0, 0, 1.0f, {10.0f, 0.0f, 0.0f});
        if (shuffling)
            QoMtxPreRotateY(&expected, 0x4000);
        ExpectMtxNear(c->world, expected);
    }
}

TEST_F(CharOrientTest, DropMovesByTheMissingSize) {
    // Straight up, so the whole shift appears in the y translation.
    CharOrient_Settings.dropVector = {0.0f, 1.0f, 0.0f};
    // The size is the drop's grow or shrink scale: sin(90 deg x t) in, its
    // complement out; a third of the way in (or two thirds of the way out)
    // the character is at half size.
    const struct {
        // The size follows the timer's share t of the duration. Going in, t = 1/3 gives sin(30
        // deg) = 0.5. Going out, the angle is counted from the other end, so t = 2/3 also gives
        // sin(30 deg) = 0.5.
        int32_t context;
        float timer;  // of 0.5 s
        float size;
        // The missing size times 7.5, drawScale and typeSizes[2]. A full lift is 7.5 * 2 * 0.4 =
        // 6, so half size moves the character by 3: up when dropping in, down when dropping out.
        float lift;  // along the drop vector
    } cases[] = {
        {kOrientDropIn, 0.5f, 1.0f, 0.0f},
        {kOrientDropIn, 0.5f / 3.0f, 0.5f, 0.5f * 7.5f * 2.0f * 0.4f},
        {kOrientDropOut, 1.0f / 3.0f, 0.5f, -0.5f * 7.5f * 2.0f * 0.4f},
        {kOrientDropIn, 0.0f, 0.0f, 7.5f * 2.0f * 0.4f},
        {-1, 0.25f, 1.0f, 0.0f},
    };
    for (const auto& k : cases) {
        GameObject* c = Placed(0, {0.0f, 1.0f, 0.0f});
        c->ctx.contextId = int16_t(k.context);
        c->ctx.ctxTimer = k.timer;
        c->ctx.ctxDuration = 0.5f;
        // drawScale enters the lift only; the rows of the world matrix are still expected at the
        // drop's size, not twice that.
        c->drawScale = 2.0f;
        c->typeSizes[2] = 0.4f;
        c->stateFlags1 |= kCharState1Hidden;  // hidden characters still drop in and out
        Chars_BuildMatrices();
        SCOPED_TRACE(testing::Message() << k.context << " t=" << k.timer);
        // The size and lift of this row are not used: without a drop context the hidden flag takes
        // effect and no matrix is checked.
        if (k.context < 0) {
            EXPECT_TRUE(c->modeFlags & kCharModeNotDrawn);  // hidden: skipped
            continue;
        }
        EXPECT_NEAR(c->world.m[3][1], 1.0f + k.lift, 1e-3f);      // the sine table's steps
        EXPECT_NEAR(std::fabs(c->world.m[0][0]), k.size, 1e-4f);  // heading 0: a half turn
        // Nothing of zero size is drawn.
        EXPECT_EQ(bool(c->modeFlags & kCharModeNotDrawn), k.size == 0.0f);
    }
}

TEST_F(CharOrientTest, ZeroScaleGetsAMatrixButStaysUndrawn) {
    GameObject* c = Placed(0, {3.0f, 4.0f, 5.0f});
    c->scale = 0.0f;
    c->modeFlags |= kCharModeShadow;
    // Ground and shadow flag are both given, so only the zero scale can be what keeps the shadow
    // away.
    c->groundY = 0.0f;
    Chars_BuildMatrices();
    EXPECT_TRUE(c->modeFlags & kCharModeNotDrawn);
    EXPECT_EQ(c->firstFrame, 0);
    EXPECT_FLOAT_EQ(c->world.m[3][0], 3.0f);
    EXPECT_FALSE(c->moveFlags2 & kCharMove2ShadowValid);
    // The counters separate the two steps: the character counts as built, but not as drawable or
    // shadowed.
    EXPECT_EQ(CharOrient_Counters.built, 1);
    EXPECT_EQ(CharOrient_Counters.drawable, 0);
    EXPECT_EQ(CharOrient_Counters.shadowed, 0);
}

// Five characters each have a different reason to be left out. The sixth differs from the waiting
// one only in its reveal timer, which shows that being inactive is not enough to be skipped.
TEST_F(CharOrientTest, SkippedCharactersCostNothingFurther) {
    GameObject* a = Placed(0);
    a->charFlags = 0x1;  // in use, not active
    GameObject* b = Placed(1);
    b->skipCounter = 2;
    GameObject* hidden = Placed(2);
    hidden->stateFlags1 |= kCharState1Hidden;
    GameObject* eaten = Placed(3);
    eaten->ctx.contextId = int16_t(kOrientEaten);
    GameObject* waiting = Placed(4);
    waiting->inactive = 1;
    waiting->revealTimer = 1.0f;
    waiting->fadeValue = 1.0f;
    GameObject* shown = Placed(5);
    shown->inactive = 1;
    shown->fadeValue = 1.0f;  // reveal timer run out: placed
    Chars_BuildMatrices();
    for (GameObject* c : {a, b, hidden, eaten, waiting})
        EXPECT_TRUE(c->modeFlags & kCharModeNotDrawn);
    EXPECT_FALSE(shown->modeFlags & kCharModeNotDrawn);
    EXPECT_EQ(CharOrient_Counters.built, 1);
    EXPECT_EQ(b->skipCounter, 1);
    // The skip counter stands at 1 here. Two builds later it must rest at 0, without going below,
    // and the character is drawn again.
    Chars_BuildMatrices();
    Chars_BuildMatrices();
    EXPECT_EQ(b->skipCounter, 0);
    EXPECT_FALSE(b->modeFlags & kCharModeNotDrawn);
}

TEST_F(CharOrientTest, LevelVisibilityHidesOnlyFlaggedCharacters) {
    GameObject* c = Placed(2);
    // Bit 2 belongs to the character in slot 2. The mask alone does nothing; the character must
    // also carry bit 28 of moveFlags1.
    CharOrient_Settings.hiddenMask = 1u << 2;
    Chars_BuildMatrices();
    EXPECT_FALSE(c->modeFlags & kCharModeNotDrawn);  // moveFlags1 bit 28 clear
    c->moveFlags1 |= 1u << 28;
    Chars_BuildMatrices();
    EXPECT_TRUE(c->modeFlags & kCharModeNotDrawn);
    // Draw mode 1 overrides the level's mask although the flag and the bit are both still set, and
    // it marks the character as lit.
    c->drawMode = 1;
    Chars_BuildMatrices();
    EXPECT_FALSE(c->modeFlags & kCharModeNotDrawn);
    EXPECT_TRUE(c->tailFlags & kCharTailLit);
}

TEST_F(CharOrientTest, FrameBitsCarryOver) {
    GameObject* c = Placed(0);
    // The landing byte is handed over to bit 30 of stateFlags1 and cleared in the same build, so
    // the bit lasts for one build and is gone after the next.
    c->landingByte = 1;
    c->stateFlags2 |= kCharState2Posed;
    Chars_BuildMatrices();
    EXPECT_TRUE(c->stateFlags1 & (1u << 30));
    EXPECT_EQ(c->landingByte, 0);
    EXPECT_FALSE(c->stateFlags2 & kCharState2Posed);
    EXPECT_FALSE(c->moveFlags3 & 0x4000);  // not placed the frame before
    EXPECT_EQ(c->firstFrame, 1);
    Chars_BuildMatrices();
    EXPECT_FALSE(c->stateFlags1 & (1u << 30));
    EXPECT_TRUE(c->moveFlags3 & 0x4000);
}

TEST_F(CharOrientTest, MirrorFollowsThePlaneWhileTheLevelAllows) {
    GameObject* c = Placed(0, {0.0f, 3.0f, 0.0f});
    c->reflectPlaneId = 2;
    c->reflectHeight = 1.0f;
    c->reflectFade = 0.5f;
    CharOrient_Settings.reflectionLimit = 1.0f;
    Chars_BuildMatrices();
    EXPECT_EQ(c->reflectVisible, 1);
    // Mirroring a height y about a plane at h gives 2h - y, here 2 * 1 - 3 = -1.
    EXPECT_FLOAT_EQ(c->reflectMtx.m[3][1], -1.0f);  // 3 mirrored about 1
    // Held models mirror through the same plane.
    EXPECT_EQ(c->reflectEnabled, 1);
    EXPECT_EQ(c->reflectAxis, 2);
    // The limit now equals the fade of 0.5, and the mirror must go off. Both flags were set by the
    // build before, so this also checks that they are cleared rather than left standing.
    CharOrient_Settings.reflectionLimit = 0.5f;
    Chars_BuildMatrices();
    EXPECT_EQ(c->reflectVisible, 0);
    EXPECT_EQ(c->reflectEnabled, 0);
    c->reflectPlaneId = 7;  // no such axis
    // The limit is raised again so that the bad plane id is the only thing left to stop the
    // mirror.
    CharOrient_Settings.reflectionLimit = 1.0f;
    Chars_BuildMatrices();
    EXPECT_EQ(c->reflectVisible, 0);
}

TEST_F(CharOrientTest, ShadowLiesOnTheGround) {
    GameObject* c = Placed(0, {2.0f, 5.0f, -3.0f});
    c->modeFlags |= kCharModeShadow;
    c->groundY = 1.0f;
    c->heading = 0x8000;
    Chars_BuildMatrices();
    ASSERT_TRUE(c->moveFlags2 & kCharMove2ShadowValid);
    EXPECT_FLOAT_EQ(c->shadowMtx.m[3][0], 2.0f);
    // The shadow takes x and z from the character but its height from the ground, raised by 0.005;
    // the character's own y of 5 plays no part.
    EXPECT_FLOAT_EQ(c->shadowMtx.m[3][1], 1.005f);
    EXPECT_FLOAT_EQ(c->shadowMtx.m[3][2], -3.0f);
    EXPECT_NEAR(c->shadowMtx.m[1][1], 1.0f, 1e-6f);
    // No ground, an inactive character or a type with shadow locators: none.
    for (int k = 0; k < 3; ++k) {
        // Each pass sets the three conditions afresh, so exactly one of them forbids the shadow.
        // The valid flag is still set from the build above and has to be cleared.
        c->groundY = k == 0 ? kGameObjectNoGround : 1.0f;
        c->inactive = k == 1;
        // Full fade with no reveal time keeps the inactive character among those built, so in that
        // pass the shadow is refused for inactivity, not because the character was skipped.
        c->fadeValue = 1.0f;
        fixture.data.shadowLocators = k == 2 ? 0x4 : 0;
        Chars_BuildMatrices();
        EXPECT_FALSE(c->moveFlags2 & kCharMove2ShadowValid) << k;
    }
}

TEST_F(CharOrientTest, ShadowUpAxisFollowsTheGroundNormal) {
    GameObject* c = Placed(0, {0.0f, 1.0f, 0.0f});
    c->modeFlags |= kCharModeShadow;
    c->groundY = 0.0f;
    c->heading = 0x8000;
    // Unit normals: a lean along z, a lean along x, and one along both. The last would expose the
    // two tilt turns being applied in the wrong order.
    const QoVec normals[] = {{0.0f, 0.8f, 0.6f}, {0.6f, 0.8f, 0.0f}, {0.36f, 0.8f, 0.48f}};
    for (const QoVec& n : normals) {
        // The tilt is stored as two angles; the build must turn them back into the same normal,
        // which is row 1 of the shadow matrix.
        DirToAnglesXZ(&n, &c->groundTilt[0], &c->groundTilt[1]);
        Chars_BuildMatrices();
        ASSERT_TRUE(c->moveFlags2 & kCharMove2ShadowValid);
        EXPECT_NEAR(c->shadowMtx.m[1][0], n.x, 1e-3f) << n.x << "," << n.z;
        EXPECT_NEAR(c->shadowMtx.m[1][1], n.y, 1e-3f) << n.x << "," << n.z;
        EXPECT_NEAR(c->shadowMtx.m[1][2], n.z, 1e-3f) << n.x << "," << n.z;
    }
}

TEST_F(CharOrientTest, BodyFlagsChangeOneBitAndMarkAll) {
    GameObject* a = Placed(0);
    GameObject* b = Placed(1);
    a->body = new Character();
    b->body = new Character();
    Char_BodySetFlag(a, 0x4);
    EXPECT_EQ(a->body->gameFlags, 0x4u);
    Char_BodySetFlag(a, 0x1);
    Char_BodyClearFlag(a, 0x4);
    EXPECT_EQ(a->body->gameFlags, 0x1u);
    Chars_BodiesMarkAll();
    // The mark is added to the flags already there: 0x1 with 0x20 gives 0x21. Slots without a body
    // are passed over.
    EXPECT_EQ(a->body->gameFlags, 0x21u);
    EXPECT_EQ(b->body->gameFlags, kCharBodyMarkFlag);
    // A null character and a character without a body must both be accepted and ignored.
    Char_BodySetFlag(nullptr, 0x1);
    Char_BodyClearFlag(&records[2], 0x1);  // no body
}

TEST_F(CharOrientTest, CollisionOffTimer) {
    // One update leaves a timer of 3 alone, while a timer of 1 ends the pass-through and falls to
    // 0. A body still passing through something, or a flattened character, has its timer held at 1
    // instead, so the collisions stay off.
    const struct {
        float timer;
        uint8_t passing;
        bool flatten;
        float timerAfter;
        uint8_t mode;
    } cases[] = {
        {3.0f, 0, false, 3.0f, kCharQueryPassThrough},
        {1.0f, 0, false, 0.0f, kCharQueryNormal},
        {0.5f, 1, false, 1.0f, kCharQueryPassThrough},
        {0.0f, 0, false, 0.0f, 7},  // nothing changes
        {0.0f, 0, true, 1.0f, kCharQueryPassThrough},
    };
    GameObject* c = Placed(0);
    c->body = new Character();
    for (const auto& k : cases) {
        c->collisionOffTime = k.timer;
        c->body->passThrough = k.passing;
        // A marker value put in before the update, so a mode left untouched can be told from one
        // that was written.
        c->body->queryMode = 7;
        c->ctx.contextId = int16_t(k.flatten ? kOrientFlatten : -1);
        Char_UpdateCollisionOff(c);
        SCOPED_TRACE(k.timer);
        EXPECT_FLOAT_EQ(c->collisionOffTime, k.timerAfter);
        EXPECT_EQ(c->body->queryMode, k.mode);
    }
    c->ctx.contextId = -1;
    c->collisionOffTime = 2.0f;
    c->body->passThrough = 0;
    // The request for 1.5 does not shorten the 2 still running, yet the body is switched to pass
    // through at once, without waiting for an update.
    Char_SetCollisionOff(c, 1.5f);  // keeps the longer time
    EXPECT_FLOAT_EQ(c->collisionOffTime, 2.0f);
    EXPECT_EQ(c->body->passThrough, 1);
    EXPECT_EQ(c->body->queryMode, kCharQueryPassThrough);
}

TEST_F(CharOrientTest, VehicleTakesOverTheCollisions) {
    GameObject* c = Placed(0);
    c->body = new Character();
    c->moveFlags5 |= kCharMove5VehicleMatrix;
    fixture.data.flagWords[2] = 1u << 14;  // a flying vehicle kind
    // On foot this timer would give the pass-through mode, so the vehicle mode shows that the
    // vehicle is decided first. The timer itself is left as it was.
    c->collisionOffTime = 3.0f;
    Char_UpdateCollisionOff(c);
    EXPECT_EQ(c->body->queryMode, kCharQueryVehicle);
    EXPECT_EQ(MountHooks_Record.collisionOffs, 1);
    EXPECT_FLOAT_EQ(c->collisionOffTime, 3.0f);
}

TEST_F(CharOrientTest, ObjectFollowsItsBody) {
    Character body;
    QoMtx m;
    QoMtxSetRotY(&m, 0x2000);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    OrientPlace(&m, at);
    body.SetMatrix(m);
    BodyObject obj{};
    obj.body = &body;
    obj.heightOffset = 0.5f;
    // A stray value in the fourth column; the sync must restore that column to 0, 0, 0, 1.
    obj.matrix.m[0][3] = 9.0f;
    ObjMtx_SyncFromBody(&obj);
    EXPECT_FLOAT_EQ(obj.matrix.m[3][1], 2.5f);
    EXPECT_FLOAT_EQ(obj.matrix.m[0][0], m.m[0][0]);
    EXPECT_FLOAT_EQ(obj.matrix.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(obj.matrix.m[3][3], 1.0f);
    // A locked object keeps its own transform, so y stays 7 instead of returning to 2.5, but the
    // fourth column is still put right.
    obj.matrixLocked = 1;
    obj.matrix.m[3][1] = 7.0f;
    obj.matrix.m[1][3] = 4.0f;
    ObjMtx_SyncFromBody(&obj);
    EXPECT_FLOAT_EQ(obj.matrix.m[3][1], 7.0f);
    EXPECT_FLOAT_EQ(obj.matrix.m[1][3], 0.0f);
    ObjMtx_SyncFromBody(nullptr);
}

}  // namespace
