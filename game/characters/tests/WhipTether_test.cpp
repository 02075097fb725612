#include "game/characters/WhipTether.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/WhipAim.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/whipkit.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/maths/tests/drawrecorder.h"

#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/GameRender.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

void ExpectPoint(const QoVec4& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

struct WhipTetherTest : ::testing::Test {
    // A whipper at the origin and a tied creature `distance` ahead, linked.
    GameObject* Tether(int32_t index, float distance) {
        GameObject* tied = k.Creature(index, 0.0f, distance);
        EXPECT_TRUE(Tether_Create(whipper, tied));
        WhipKit::Link(whipper, tied);
        return tied;
    }
    void Steps(GameObject* tied, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            TetherRope_Step(whipper, tied, TickKit::kDt);
    }

    WhipKit k;
    GameObject* whipper = k.Whipper(0.0f, 0.0f);
};

// ---- Slots and creation ----------------------------------------------------------

TEST_F(WhipTetherTest, TwoSlotsHoldTheRopesAndAThirdIsRefused) {
    GameObject* a = Tether(1, 1.0f);
    GameObject* b = k.Creature(2, 1.0f, 0.0f);
    ASSERT_TRUE(Tether_Create(whipper, b));
    EXPECT_EQ(Tether_FindSlot(a), 0);
    EXPECT_EQ(Tether_FindSlot(b), 1);
    EXPECT_EQ(Tether_FindSlot(whipper), -1);
    EXPECT_FALSE(Tether_Create(whipper, k.Creature(3, -1.0f, 0.0f)));

    // The rope: ten points from the hand toward the tied end, the last one
    // held by the end body 0.1 above the tied character's position.
    const TetherSlot& s = Tether_Slots[0];
    ASSERT_NE(s.rope, nullptr);
    ASSERT_NE(s.endBody, nullptr);
    EXPECT_EQ(s.rope->world, k.world);
    EXPECT_EQ(s.endBody->world, k.world);
    const PholmClothParticle* last = s.rope->LastParticle();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, kTetherRopePoints - 1);
    // Hand (0, 1, 0) to end (0, 0.1, 1): the ninth of ten steps.
    EXPECT_NEAR(last->position.y, 1.0f - 0.9f * 0.9f, 1e-4f);
    EXPECT_NEAR(last->position.z, 0.9f, 1e-4f);
    EXPECT_NEAR(s.endBody->GetMatrix().m[3][1], 0.1f, 1e-4f);
    EXPECT_NEAR(s.endBody->GetMatrix().m[3][2], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.stiffness, 0.0f);
    // Each point weighs a tenth, the one held by the end body twice that.
    for (const PholmClothParticle* p = s.rope->particles; p; p = p->next) {
        const float mass = p == last ? 0.2f : 0.1f;
        EXPECT_FLOAT_EQ(p->mass, mass) << p->id;
        EXPECT_FLOAT_EQ(p->inverseMass, 1.0f / mass) << p->id;
    }

    // Freeing takes both entities out of the world; bad indices do nothing.
    Tether_FreeSlot(1);
    EXPECT_EQ(Tether_FindSlot(b), -1);
    EXPECT_EQ(Tether_Slots[1].rope, nullptr);
    EXPECT_EQ(k.world->entityCount, 2);
    Tether_FreeSlot(-1);
    Tether_FreeSlot(2);
    EXPECT_EQ(Tether_FindSlot(a), 0);
}

TEST_F(WhipTetherTest, AWallBetweenHandAndTiedEndRefusesTheRopeUnlessTheTiedOneIsBig) {
    k.Wall(0.0f, 1.0f, 2.0f, 0.1f);
    GameObject* tied = k.Creature(1, 0.0f, 2.0f);
    EXPECT_FALSE(Tether_Create(whipper, tied));
    EXPECT_EQ(Tether_FindSlot(tied), -1);
    tied->statusFlags |= 0x2;
    EXPECT_TRUE(Tether_Create(whipper, tied));
}

TEST_F(WhipTetherTest, NoWorldNoRope) {
    GameObject* tied = k.Creature(1, 0.0f, 1.0f);
    WorldInfo_Current = nullptr;
    EXPECT_FALSE(Tether_Create(whipper, tied));
}

// ---- The rope step -------------------------------------------------------------------

TEST_F(WhipTetherTest, TheRampsReachTheirCapsBeforeTheStretchTestsStart) {
    GameObject* tied = Tether(1, 1.0f);
    const TetherSlot& s = Tether_Slots[0];
    // Pulled 1 unit further: the rope's end is far from the tied end.
    WhipKit::Place(tied, 0.0f, 2.0f);
    Steps(tied, 20);
    EXPECT_NEAR(s.rope->stiffness, 0.2f, 1e-5f);
    EXPECT_NEAR(s.stiffness, 0.2f, 1e-5f);
    Steps(tied, 59);
    EXPECT_EQ(Tether_IsSnapped(tied), 0);
    EXPECT_GT(std::fabs(tied->vel.z), 0.0f);  // dragged toward the rope's end
    Steps(tied, 1);
    EXPECT_NEAR(s.stiffness, 0.8f, 1e-5f);
    EXPECT_EQ(Tether_IsSnapped(tied), 1);
    EXPECT_EQ(tied->vel.z, 0.0f);
    EXPECT_EQ(tied->moveVelocity[1], 0.0f);
    Steps(tied, 10);
    EXPECT_NEAR(s.rope->stiffness, 0.2f, 1e-5f);
    EXPECT_NEAR(s.stiffness, 0.8f, 1e-5f);
}

TEST_F(WhipTetherTest, ARopeLongerThanItsLimitSnaps) {
    struct Case {
        float distance;
        int32_t snapped;
    } cases[] = {{0.5f, 0}, {1.6f, 1}};
    for (const Case& c : cases) {
        GameObject* tied = Tether(1, c.distance);
        Steps(tied, 80);
        EXPECT_EQ(Tether_IsSnapped(tied), c.snapped) << c.distance;
        // The first rope point is driven toward the hand.
        EXPECT_EQ(Tether_Slots[0].rope->FindParticle(0)->velocity.y, 0.0f);
        Tether_FreeSlot(0);
    }
}

TEST_F(WhipTetherTest, TheUpdateStepsOnlyTheTiedEnd) {
    GameObject* tied = Tether(1, 1.0f);
    tied->ctx.contextId = int16_t(CharContextId_Deactivated);
    EXPECT_EQ(Tether_Update(whipper), 0);
    EXPECT_EQ(Tether_Update(tied), 1);
    EXPECT_NEAR(Tether_Slots[0].stiffness, 0.01f, 1e-6f);
    WhipTie_Update(whipper);
    EXPECT_NEAR(Tether_Slots[0].stiffness, 0.01f, 1e-6f);
    WhipTie_Update(tied);
    EXPECT_NEAR(Tether_Slots[0].stiffness, 0.02f, 1e-6f);
}

// ---- Release -------------------------------------------------------------------------

TEST_F(WhipTetherTest, TheReleaseCheckKeepsOnlyAnUnbrokenTetherOfALyingTiedEnd) {
    struct Case {
        const char* what;
        bool deactivated;
        float separation;
        bool snapped;
        bool dead;
        bool kept;
    } cases[] = {
        {"lying, near", true, 1.0f, false, false, true},
        {"recovered", false, 1.0f, false, false, false},
        {"pulled beyond 2.5", true, 2.6f, false, false, false},
        {"snapped", true, 1.0f, true, false, false},
        {"dead", true, 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        GameObject* checkers[2] = {whipper, nullptr};
        for (GameObject* checker : checkers) {
            GameObject* tied = Tether(1, 1.0f);
            tied->ctx.contextId = int16_t(c.deactivated ? CharContextId_Deactivated : -1);
            WhipKit::Place(tied, 0.0f, c.separation);
            Tether_Slots[0].snapped = c.snapped ? 1 : 0;
            tied->deadKind = c.dead ? 2 : 0;
            Tether_CheckRelease(checker ? checker : tied);
            EXPECT_EQ(Tether_FindSlot(tied) == 0, c.kept) << c.what;
            EXPECT_EQ(whipper->tetherFlags != 0, c.kept) << c.what;
            EXPECT_EQ(tied->tetherFlags != 0, c.kept) << c.what;
            EXPECT_EQ(tied->tetherPartner != nullptr, c.kept) << c.what;
            Tether_FreeSlot(0);
            tied->deadKind = 0;
        }
    }
}

// ---- Drawing --------------------------------------------------------------------------

TEST_F(WhipTetherTest, TheRopeIsDrawnFromTheHandThroughTheRopeToTheTiedCentre) {
    GameObject* tied = Tether(1, 1.0f);
    whipper->light.ambient = {0.4f, 0.8f, 2.0f};
    DrawRecorder rec;
    Tether_Draw(tied);  // not the holder
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 0);
    Tether_Draw(whipper);
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
    const DrawRecorder::Call& c = rec.calls[0];
    // Ten rope points less the last two, the hand in place of the first and
    // the tied centre appended.
    ASSERT_EQ(c.points.size(), 9u);
    ExpectPoint(c.points[0], 0.0f, 1.0f, 0.0f);
    ExpectPoint(c.points[1], 0.0f, 0.91f, 0.1f);
    ExpectPoint(c.points[8], 0.0f, 0.5f, 1.0f);
    // Light x 255 x 0.5 (capped), then the ribbon's half alpha.
    const float half = 128.0f / 255.0f;
    const uint32_t r = uint32_t(51.0f * half), g = uint32_t(102.0f * half),
                   b = uint32_t(255.0f * half);
    EXPECT_EQ(c.colour, 0x80000000u | r << 16 | g << 8 | b);
    // The whip's style row and a texture length of 2.
    EXPECT_FLOAT_EQ(c.params[0], 12.5f);
    EXPECT_FLOAT_EQ(c.params[1], 4.1625f);
    EXPECT_FLOAT_EQ(c.params[2], 2.0f);
    // A partner that is not marked a character is not read as one.
    ASSERT_TRUE(whipper->tetherFlags & kTetherFlagCharacter);
    whipper->tetherFlags = (whipper->tetherFlags & ~kTetherFlagCharacter) | 0x200;
    Tether_Draw(whipper);
    EXPECT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
}

TEST_F(WhipTetherTest, TheSnakeWhipExtraTurnsStyleFiveIntoSix) {
    ExtraEntry extras[56] = {};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 56;
    struct Case {
        uint8_t style;
        bool snake;
        int32_t row;
    } cases[] = {{5, false, 5}, {5, true, 6}, {4, true, 4}, {200, false, 200}};
    for (const Case& c : cases) {
        k.kit.data.whipTexture = c.style;
        extras[55].current = c.snake ? 1 : 0;
        EXPECT_EQ(Whip_RibbonStyle(whipper), c.row) << int(c.style);
    }
    // A style outside the table draws as the whip's row.
    DrawRecorder rec;
    const QoVec target = {0.0f, 1.0f, 2.0f};
    Whip_DrawLash(whipper, &target);
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 1);
    EXPECT_FLOAT_EQ(rec.calls[0].params[0], 12.5f);
    k.kit.data.whipTexture = 5;
    extras[55].current = 1;
    Whip_DrawLash(whipper, &target);
    EXPECT_FLOAT_EQ(rec.calls[1].params[0], 18.75f);
    EXPECT_FLOAT_EQ(rec.calls[1].params[1], 8.325f);
}

TEST_F(WhipTetherTest, TheLashRunsFromTheHandToTheTargetInFivePieces) {
    // The probes at the target: the game's modifier in its replacing mode
    // gives one white light from above and a grey ambient.
    ZuboIrradianceModifier probes(1);
    probes.lightDirections[0] = {0.0f, 1.0f, 0.0f, 0.0f};
    probes.lightColours[0] = {1.0f, 1.0f, 1.0f, 1.0f};
    probes.lightColours[3] = {0.2f, 0.2f, 0.2f, 1.0f};
    whipper->light.directions[0] = {0.0f, 1.0f, 0.0f};
    whipper->light.colours[0] = {1.0f, 0.0f, 0.0f};
    DrawRecorder rec;
    const QoVec target = {0.0f, 1.0f, 3.0f};
    for (QoIrradianceModifier* modifier : {static_cast<QoIrradianceModifier*>(nullptr),
                                           static_cast<QoIrradianceModifier*>(&probes)}) {
        QoRndrInstanceSampler()->modifier = modifier;
        Whip_DrawLash(whipper, &target);
    }
    QoRndrInstanceSampler()->modifier = nullptr;
    ASSERT_EQ(rec.Count(DrawRecorder::kRibbon), 2);
    const DrawRecorder::Call& c = rec.calls[0];
    ASSERT_EQ(c.points.size(), 6u);
    for (int32_t i = 0; i < 6; ++i)
        ExpectPoint(c.points[i], 0.0f, 1.0f, 0.6f * float(i));
    EXPECT_FLOAT_EQ(c.params[2], 3.1f);
    const float half = 128.0f / 255.0f;
    // No probe answers: the character's own light, red.
    EXPECT_EQ(c.colour, 0x80000000u | uint32_t(127.0f * half) << 16);
    // The probes: (red x white + ambient) / 2.
    const uint32_t red = uint32_t(float(uint32_t(0.6f * 127.5f)) * half);
    const uint32_t grey = uint32_t(float(uint32_t(0.1f * 127.5f)) * half);
    EXPECT_EQ(rec.calls[1].colour, 0x80000000u | red << 16 | grey << 8 | grey);
}

// ---- The grabbed item's flight ----------------------------------------------------

TEST_F(WhipTetherTest, AGrabbedHeavyItemHopsToTheHands) {
    ZuboSpecial special;
    GizItem item;
    item.object = &special;
    QoMtxSetIdentity(&item.matrix);
    item.matrix.m[3][2] = 2.0f;
    item.current = {0.0f, 0.0f, 2.0f};
    whipper->ctx.contextId = int16_t(CharContextId_Whip);
    whipper->ctx.ctxObject = &item;
    whipper->ctx.ctxBits = 0x40;
    whipper->ctx.ctxDuration = 1.0f;
    whipper->actionPhase = 0.5f;
    whipper->collisionHeight = 1.0f;  // the hands: (0, 1, 0)
    struct Case {
        uint8_t kind;
        float timer;
        float y, z;
    } cases[] = {
        {4, 0.75f, 0.0f, 2.0f},   // an ordinary grab: the item does not fly
        {5, 0.5f, 0.0f, 2.0f},    // at the impact
        {5, 0.75f, 0.75f, 1.0f},  // halfway, at the top of the hop
        {5, 1.0f, 1.0f, 0.0f},    // in the hands
    };
    for (const Case& c : cases) {
        whipper->actionKind = c.kind;
        whipper->ctx.ctxTimer = c.timer;
        Whip_FlyGrabbedItem(whipper);
        EXPECT_NEAR(item.matrix.m[3][1], c.y, 1e-3f) << int(c.kind) << " " << c.timer;
        EXPECT_NEAR(item.matrix.m[3][2], c.z, 1e-4f) << int(c.kind) << " " << c.timer;
        EXPECT_NEAR(item.current.z, c.z, 1e-4f);
    }
    // In the hands the item is turned to the face the lift takes.
    for (const uint16_t side : {uint16_t(0), uint16_t(0x4000), uint16_t(0xC000)}) {
        SuperCarry_Block(whipper)->carrySide = side;
        whipper->ctx.ctxTimer = 1.0f;
        Whip_FlyGrabbedItem(whipper);
        const uint16_t yaw = uint16_t(QoATan2Ang(item.matrix.m[2][0], item.matrix.m[2][2]));
        EXPECT_LE(std::abs(int16_t(uint16_t(yaw - whipper->heading - side))), 2) << side;
    }
}

}  // namespace
