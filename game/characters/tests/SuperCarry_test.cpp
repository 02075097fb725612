// Super-carry: choosing the face to grab, finding an item, picking it up,
// the lift blend, carrying, throwing, bashing, jumping, putting down (into a
// plug when one is in reach), releases, the queries, and null arguments.
// Characters here have no model, so every anim is missing and each phase
// takes its fallback.
#include "game/characters/SuperCarry.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

int32_t SuperCarryTest_allow(GameObject*) { return 1; }
int32_t SuperCarryTest_refuse(GameObject*) { return 0; }
bool SuperCarryTest_outside(GameObject*, const int32_t*) { return false; }

constexpr float kDt = 1.0f / 30.0f;

// Carries the body the "stood on" case gives the crate's level object.
EntityObject* SuperCarryTest_carrier = nullptr;

// Three characters (the first the player, with a pad), a crate in front of
// it as the level's one item, and a type that may super-carry.
struct SuperCarryScene {
    void Build() {
        QoSeamsResetForTests();
        SuperCarryHook_Allow = SuperCarryTest_allow;
        GameFrameTime = kDt;
        type.gameData = &data;
        data.flagWords[1] |= kCharTypeCanSuperCarry;
        data.walkSpeed = 2.0f;
        data.gravity = -10.0f;
        for (int i = 0; i < 3; ++i) {
            GameObject& c = chars[i];
            c.type = &type;
            c.radius = 0.5f;
            c.collisionHeight = 1.8f;
            c.charFlags = kCharFlagVisible;
            c.active = 1;
            c.groundContact = 1;
            c.entity = EntityNone();
            c.playerIndex = -1;
            c.index = i;
            c.ctx.contextId = kCharStateNone;
            CharAnimCtrl_Reset(&c.stateBlock, kCharStateNone);
        }
        hero().charFlags |= kCharFlagPlayerControlled;
        hero().playerIndex = 0;
        hero().control = &pad;
        pad.pad = 0;
        chars[1].pos = {10.0f, 0.0f, 0.0f};
        chars[2].pos = {-10.0f, 0.0f, 0.0f};
        GameObjects = chars;
        NumGameObjects = 3;
        PlayerCharacters[0] = &hero();
        for (int i = 0; i < 2; ++i)
            Crate(items[i], {0.0f, 0.0f, 0.9f});
        // The level's item manager (kind 0 of the world's gizmo set).
        GizKind_Item = 0;
        kindEntry.manager = &manager;
        gizmoSet.kinds = &kindEntry;
        gizmoSet.kindCount = 1;
        world.gizmos = &gizmoSet;
        WorldInfo_Current = &world;
        SuperCarryTest_carrier = &carrier;
        Stock(1);
    }
    // The manager holds the first n items.
    void Stock(int32_t n) {
        manager.gizmos.UnlinkAll();
        for (int32_t i = 0; i < n; ++i)
            manager.gizmos.InsertAfter(&items[i], nullptr);
    }
    void Clear() {
        manager.gizmos.UnlinkAll();
        WorldInfo_Current = nullptr;
        GizKind_Item = -1;
        SuperCarryTest_carrier = nullptr;
        SuperCarryResetForTests();
        GizItemSeamsResetForTests();
        GizmoPlugSeamsResetForTests();
        CharStateSeamsResetForTests();
        CharContextsResetForTests();
        GameSfxResetForTests();
        HintSystemResetForTests();
        CharInteractionsResetForTests();
        CharActionSeamsResetForTests();
        GameConfigResetForTests();
        GameHooksResetForTests();
        Players_ClearSlots();
        WorldQueryResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        playMode = 0;
        QoSeamsResetForTests();
    }

    GameObject& hero() { return chars[0]; }
    SuperCarryBlock& carryBlock() { return *SuperCarry_Block(&hero()); }

    // An upright crate 0.8 wide and deep and 0.5 high standing at p, of a
    // super-carry type of kind 2 (items[0] and items[1] have types of their
    // own, every other item shares the third).
    void Crate(GizItem& item, QoVec p) {
        GizItemType& t = types[&item == &items[0] ? 0 : (&item == &items[1] ? 1 : 2)];
        t = GizItemType{};
        t.flags = kGizItemFlagSuperCarry;
        t.typeIndex = 2;
        t.plugIds = 0x4;
        special.sceneObject = nullptr;
        special.flags = kZuboSpecialEnabled;
        item.type = &t;
        item.position = item.current = p;
        item.radius = 0.4f;
        item.object = &special;
        item.flags = kGizmoVisible | kGizmoActive;
        item.flagsA = 0;
        item.flagsB = kGizItemAvailable;
        item.carryBits = 0;
        item.plug = nullptr;
        item.holder = item.thrower = nullptr;
        item.bounce = 0.0f;
        QoMtxSetIdentity(&item.matrix);
        item.matrix.m[3][0] = p.x, item.matrix.m[3][1] = p.y, item.matrix.m[3][2] = p.z;
        item.boundsMin = {-0.4f, 0.0f, -0.4f};
        item.boundsMax = {0.4f, 0.5f, 0.4f};
    }
    // Picks the first item up without an anim and checks it is carried.
    void Carry() {
        ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 1);
        ASSERT_TRUE(SuperCarry_IsCarrying(&hero()));
    }
    void Press(uint32_t bits, float stick = 0.0f) {
        pad.pressed = bits;
        pad.stickMag = stick;
        SuperCarry_Update(nullptr, &hero());
        pad.pressed = 0;
        pad.stickMag = 0.0f;
    }

    GameObject chars[3] = {};
    CharTypeInfo type = {};
    CharTypeData data = {};
    PadInput pad = {};
    // The crates' level object outlives them.
    ZuboSpecial special;
    EntityObject carrier;
    GizItemType types[3] = {};
    GizItem items[2];
    GizItemManager manager;
    GizmoKindEntry kindEntry;
    GizmoSet gizmoSet;
    WorldInfo world{};
};

// A physics fixture too: the blocking probes cast rays into a world.
class SuperCarryTest : public WorldTest, public SuperCarryScene {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        CharInteractionsResetForTests();  // sound, rumble and repel records start empty
        Build();
    }
    void TearDown() override {
        Clear();
        WorldTest::TearDown();
    }
};

TEST_F(SuperCarryTest, TheFaceGrabbedFollowsTheHeadingDifferenceAndTheItemsShape) {
    struct Case {
        int itemHeading;
        float width, depth;
        uint16_t side;
    } cases[] = {
        {0x0000, 0.8f, 0.8f, 0x0000},
        {0x1FFF, 0.8f, 0.8f, 0x0000},
        {0x3000, 0.8f, 0.8f, 0x4000},
        {-0x3000, 0.8f, 0.8f, 0xC000},
        {0x6001, 0.8f, 0.8f, 0x8000},
        {0x8000, 0.8f, 0.8f, 0x8000},
        // Long items are turned a further quarter when they are narrow across.
        {0x0000, 0.4f, 2.0f, 0x4000},
        {0x3000, 2.0f, 0.4f, 0x8000},
        {0x0000, 0.7f, 0.8f, 0x0000},
    };
    for (const Case& c : cases) {
        GizItem item;
        Crate(item, {});
        item.boundsMin = {-0.5f * c.width, 0.0f, -0.5f * c.depth};
        item.boundsMax = {0.5f * c.width, 0.5f, 0.5f * c.depth};
        uint16_t side = 0xFFFF;
        SuperCarry_ChooseSide(&hero(), &item, uint16_t(c.itemHeading), nullptr, nullptr, &side,
                              nullptr);
        EXPECT_EQ(side, c.side) << std::hex << c.itemHeading << " " << c.width;
    }
    // The near face of the crate: the item's origin lies half its depth
    // ahead of the hands and half its height below; the far face a whole
    // depth ahead.
    GizItem crate;
    Crate(crate, {});
    QoVec offset, second;
    float reach = 0.0f;
    SuperCarry_ChooseSide(&hero(), &crate, 0, &offset, &second, nullptr, &reach);
    EXPECT_NEAR(offset.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(offset.y, -0.25f);
    EXPECT_FLOAT_EQ(offset.z, 0.4f);
    EXPECT_NEAR(second.z, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(reach, 0.4f);
    // From the side the face turned to the character is the item's +x face.
    SuperCarry_ChooseSide(&hero(), &crate, 0x4000, &offset, nullptr, nullptr, nullptr);
    EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
    EXPECT_NEAR(offset.z, 0.4f, 1e-5f);
}

TEST_F(SuperCarryTest, FindingAnItemAsksDistanceFrontFreedomAndTheTypesAbility) {
    struct Case {
        const char* name;
        void (*change)(GizItem&, GameObject&);
        bool found;
    } cases[] = {
        {"in front", [](GizItem&, GameObject&) {}, true},
        {"behind", [](GizItem& i, GameObject&) { i.current.z = -0.9f; }, false},
        {"heavy behind and near",
         [](GizItem& i, GameObject&) {
             i.current.z = -0.9f;
             i.type->flags |= kGizItemFlagHeavy;
         },
         true},
        {"beyond both radii and 0.25", [](GizItem& i, GameObject&) { i.current.z = 1.2f; }, false},
        {"held", [](GizItem& i, GameObject&) { i.flagsB |= kGizItemCarried; }, false},
        {"in use", [](GizItem& i, GameObject&) { i.flagsA |= kGizItemPickingUp; }, false},
        {"locked", [](GizItem& i, GameObject&) { i.flagsB |= kGizItemHeldBack; }, false},
        {"not liftable", [](GizItem& i, GameObject&) { i.flagsB &= ~kGizItemAvailable; }, false},
        {"hidden", [](GizItem& i, GameObject&) { i.flags &= ~kGizmoVisible; }, false},
        {"no special", [](GizItem& i, GameObject&) { i.object = nullptr; }, false},
        {"not super-carry", [](GizItem& i, GameObject&) { i.type->flags = kGizItemFlagHeavy; },
         false},
        {"above the head", [](GizItem& i, GameObject&) { i.current.y = 2.3f; }, false},
        {"stood on",
         [](GizItem& i, GameObject& c) {
             SuperCarryTest_carrier->entity = reinterpret_cast<Entity*>(&i);
             i.object->sceneObject = SuperCarryTest_carrier;
             i.object->flags |= kZuboSpecialPhysics;
             c.groundEntity = i.Body();
         },
         false},
    };
    for (const Case& c : cases) {
        Crate(items[0], {0.0f, 0.0f, 0.9f});
        hero().groundEntity = nullptr;
        c.change(items[0], hero());
        EXPECT_EQ(SuperCarry_FindItem(nullptr, &hero(), nullptr) == &items[0], c.found) << c.name;
    }
    // The nearer of two; only the item given when one is given.
    Crate(items[0], {0.0f, 0.0f, 1.0f});
    Crate(items[1], {0.2f, 0.0f, 0.8f});
    Stock(2);
    EXPECT_EQ(SuperCarry_FindItem(nullptr, &hero(), nullptr), &items[1]);
    EXPECT_EQ(SuperCarry_FindItem(nullptr, &hero(), &items[0]), &items[0]);
    // A type that cannot super-carry finds nothing.
    data.flagWords[1] &= ~kCharTypeCanSuperCarry;
    EXPECT_EQ(SuperCarry_FindItem(nullptr, &hero(), nullptr), nullptr);
}

TEST_F(SuperCarryTest, PickingUpStartsTheStateOrIsRefused) {
    // Without a pick-up anim the carry starts at once.
    items[0].matrix.m[2][0] = 0.0f;
    ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 0), 1);
    EXPECT_EQ(hero().ctx.contextId, kCharStateSuperCarry);
    EXPECT_EQ(hero().stateBlock.state, kCharStateSuperCarry);
    EXPECT_EQ(carryBlock().item, &items[0]);
    EXPECT_EQ(carryBlock().phase, 2);
    EXPECT_FLOAT_EQ(carryBlock().turnSpeed, 0.5f);
    EXPECT_TRUE(items[0].IsCarried());
    EXPECT_TRUE(SuperCarry_IsCarrying(&hero()));
    SuperCarry_DropAll();
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(hero().stateBlock.state, kCharStateNone);
    EXPECT_FALSE(items[0].IsCarried());

    // The type's turn speed; the character turns to the item's heading less
    // the side grabbed.
    data.hasSuperCarryTurnSpeed = 1;
    data.superCarryTurnSpeed = 2.0f;
    QoMtx turned;
    QoMtxSetRotY(&turned, 0x3000);
    turned.m[3][2] = 0.9f;
    ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], &turned, 1), 1);
    EXPECT_FLOAT_EQ(carryBlock().turnSpeed, 2.0f);
    EXPECT_EQ(carryBlock().carrySide, 0x4000);
    EXPECT_NEAR(AngleDiff16(hero().heading, 0xF000), 0, 2);
    EXPECT_EQ(items[0].matrix.m[2][0], turned.m[2][0]);  // the matrix given is the item's
    EXPECT_FLOAT_EQ(items[0].current.z, 0.9f);
    // A second item is refused while one is carried.
    Crate(items[1], {0.5f, 0.0f, 0.5f});
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[1], nullptr, 1), 0);
    EXPECT_EQ(carryBlock().item, &items[0]);
    EXPECT_FALSE(items[1].IsCarried());
    SuperCarry_DropAll();

    // Refusals: a type that cannot super-carry and an item of neither heavy
    // kind; an item another player carries (unless it may be shared); an
    // item the ordinary carry takes.
    data.flagWords[1] &= ~kCharTypeCanSuperCarry;
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 0);
    items[0].type->flags |= kGizItemFlagHeavyLarge;
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 1);
    SuperCarry_DropAll();
    data.flagWords[1] |= kCharTypeCanSuperCarry;

    GameObject& other = chars[1];
    other.charFlags |= kCharFlagPlayerControlled;
    PlayerCharacters[1] = &other;
    ASSERT_EQ(SuperCarry_PickUp(&other, &items[0], nullptr, 1), 1);
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 0);
    items[0].carryBits |= kGizItemCarryShared;
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 1);
    SuperCarry_DropAll();
    EXPECT_EQ(other.ctx.contextId, kCharStateNone);

    GizItem_Record.carryAnswer = 1;
    const int32_t asked = GizItem_Record.carryStarts;
    EXPECT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 1), 0);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(GizItem_Record.carryStarts, asked + 1);
}

TEST_F(SuperCarryTest, OnlyCarryingStillMovingOrJumpingCountsAsCarrying) {
    Carry();
    for (uint8_t phase = 0; phase < 8; ++phase) {
        carryBlock().phase = phase;
        EXPECT_EQ(SuperCarry_IsCarrying(&hero()), phase == 2 || phase == 3 || phase == 6)
            << int(phase);
    }
    hero().ctx.contextId = kCharStateNone;
    carryBlock().phase = 2;
    EXPECT_FALSE(SuperCarry_IsCarrying(&hero()));
}

TEST_F(SuperCarryTest, TheLiftTakesAShortAnimWholeAndALongOnesFirstQuarterSecond) {
    Carry();
    QoMtx hold;
    SuperCarry_GetHoldMatrix(&hero(), &hold, nullptr);
    const float restY = 0.0f, holdY = hold.m[3][1];
    ASSERT_GT(holdY, 1.0f);
    carryBlock().phase = 0;
    struct Case {
        float total, timer, r;
    } cases[] = {
        {0.2f, 0.2f, 0.0f}, {0.2f, 0.1f, 0.5f}, {0.2f, 0.0f, 1.0f},  // over the whole anim
        {1.0f, 1.0f, 0.0f}, {1.0f, 0.9f, 0.4f}, {1.0f, 0.75f, 1.0f},
        {1.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f},  // no duration: at the hands at once
    };
    for (const Case& c : cases) {
        carryBlock().putDown.z = c.total;
        carryBlock().timer = c.timer;
        SuperCarry_UpdateItem(&hero());
        const float hop = 0.1f * std::sin(c.r * 3.14159265f);
        EXPECT_NEAR(items[0].current.y, restY + (holdY - restY) * c.r + hop, 2e-3f)
            << c.total << " " << c.timer;
    }
    // Carried, it follows the hold matrix.
    carryBlock().phase = 3;
    SuperCarry_UpdateItem(&hero());
    EXPECT_FLOAT_EQ(items[0].current.y, holdY);
}

TEST_F(SuperCarryTest, TheHoldMatrixTiltsFlatItemsSteeplyAndPlacesTheItemAheadOfTheHands) {
    struct Case {
        float height;
        int heading;
        float tiltDegrees;
    } cases[] = {{0.5f, 0, 10.0f}, {0.1f, 0, 70.0f}, {0.5f, 0x4000, 10.0f}};
    for (const Case& c : cases) {
        Crate(items[0], {0.0f, 0.0f, 0.9f});
        items[0].boundsMax.y = c.height;
        hero().heading = uint16_t(c.heading);
        QoMtx turned;
        QoMtxSetRotY(&turned, c.heading);
        turned.m[3][2] = 0.9f;
        ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], &turned, 1), 1);
        EXPECT_EQ(carryBlock().carrySide, 0);
        QoMtx m;
        QoVec hands;
        SuperCarry_GetHoldMatrix(&hero(), &m, &hands);
        EXPECT_NEAR(hands.y, 1.8f, 1e-5f);
        // The item's up axis leans by the tilt.
        EXPECT_NEAR(std::acos(m.m[1][1]) * 180.0f / 3.14159265f, c.tiltDegrees, 0.1f) << c.height;
        // Its origin: half its depth ahead of the hands along the heading,
        // half its height below them.
        const float s = QoSinAng(c.heading), co = QoCosAng(c.heading);
        EXPECT_NEAR(m.m[3][0], hands.x + 0.4f * s, 1e-4f);
        EXPECT_NEAR(m.m[3][2], hands.z + 0.4f * co, 1e-4f);
        EXPECT_NEAR(m.m[3][1], hands.y - 0.5f * c.height, 1e-4f);
        SuperCarry_DropAll();
    }
    // Without side grabbing the item keeps its turn relative to the heading.
    SuperCarry_Settings.sideGrab = 0;
    Crate(items[0], {0.0f, 0.0f, 0.9f});
    QoMtx skew;
    QoMtxSetRotY(&skew, 0x1000);
    hero().heading = 0;
    ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], &skew, 1), 1);
    hero().heading = 0x2000;
    QoMtx m;
    SuperCarry_GetHoldMatrix(&hero(), &m, nullptr);
    QoMtx expected;
    QoMtxSetRotY(&expected, 0x3000);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m.m[r][col], expected.m[r][col], 1e-4f) << r << col;
}

TEST_F(SuperCarryTest, WithoutAThrowAnimTheCarryButtonThrowsAtOnce) {
    GameRules.superCarryThrow = 1;
    Carry();
    Press(kSuperCarryPadCarry, 1.0f);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(GizItem_Record.bodiesCreated, 1);
    EXPECT_EQ(GizItem_Record.bodyFlags, kGizItemBodyThrown);
    EXPECT_EQ(GizItem_Record.bodyGravity, -6.0f);
    EXPECT_NEAR(GizItem_Record.bodyVelocity.z, 3.0f, 1e-5f);  // along the heading (0)
    EXPECT_FLOAT_EQ(GizItem_Record.bodyVelocity.y, 3.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSuperCarrySfxThrow);
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.6f);
    EXPECT_FALSE(items[0].IsCarried() || (items[0].carryBits & kGizItemCarryAttached));
    EXPECT_TRUE(items[0].IsThrown());
    EXPECT_FLOAT_EQ(items[0].bounce, 0.5f);
}

TEST_F(SuperCarryTest, ReleasesGiveEachKindItsSpeed) {
    struct Case {
        int32_t kind;
        float forward, up;
    } cases[] = {{0, 3.0f, 3.0f}, {1, 2.0f, 3.0f}, {2, 0.1f, 3.0f}, {3, 0.1f, 1.0f}};
    for (const Case& c : cases) {
        Crate(items[0], {0.0f, 0.0f, 0.9f});
        hero().heading = 0x4000;  // along +x
        Carry();
        SuperCarry_Release(&hero(), c.kind);
        EXPECT_EQ(carryBlock().item, nullptr) << c.kind;
        EXPECT_NEAR(GizItem_Record.bodyVelocity.x, c.forward, 1e-4f) << c.kind;
        EXPECT_NEAR(GizItem_Record.bodyVelocity.z, 0.0f, 1e-4f) << c.kind;
        EXPECT_FLOAT_EQ(GizItem_Record.bodyVelocity.y, c.up) << c.kind;
        EXPECT_EQ(GizItem_Record.bodyFlags, c.kind == 0 ? kGizItemBodyThrown : 0u) << c.kind;
        SuperCarry_DropAll();
    }
    // Any other kind does nothing.
    Carry();
    const int32_t before = GizItem_Record.bodiesCreated;
    SuperCarry_Release(&hero(), 4);
    SuperCarry_Release(&hero(), -1);
    EXPECT_EQ(GizItem_Record.bodiesCreated, before);
    EXPECT_EQ(carryBlock().item, &items[0]);
}

TEST_F(SuperCarryTest, PuttingDownNeedsGroundJustBelowTheFeetAndNoBlockingGizmo) {
    struct Case {
        float aboveGround;
        bool blocker;
        bool putDown;
    } cases[] = {
        {0.0f, false, true}, {0.1f, false, true}, {0.15f, false, false}, {0.0f, true, false}};
    for (const Case& c : cases) {
        Crate(items[0], {0.0f, 0.0f, 0.9f});
        hero().pos = {0.0f, c.aboveGround, 0.0f};
        hero().groundY = 0.0f;
        GizItem_Record.putDownBlocked = c.blocker;
        Carry();
        Press(kSuperCarryPadCarry);
        EXPECT_EQ(hero().ctx.contextId == kCharStateNone, c.putDown) << c.aboveGround << c.blocker;
        if (c.putDown) {
            // Without a put-down anim the item is placed at once at the feet's
            // ground point plus the hold offset.
            EXPECT_FALSE(items[0].IsCarried());
            EXPECT_FLOAT_EQ(items[0].current.y, 0.0f);
            EXPECT_NEAR(items[0].current.z, 0.4f, 1e-4f);
            EXPECT_FLOAT_EQ(items[0].matrix.m[1][1], 1.0f);  // upright, not tilted
        }
        SuperCarry_DropAll();
    }
    // No ground at all.
    hero().pos = {};
    hero().groundY = kGameObjectNoGround;
    GizItem_Record.putDownBlocked = false;
    Carry();
    Press(kSuperCarryPadCarry);
    EXPECT_TRUE(SuperCarry_IsCarrying(&hero()));
    EXPECT_FLOAT_EQ(GizItem_Record.putDownRadius, 0.75f);
}

TEST_F(SuperCarryTest, AnItemGoesIntoAPlugOnlyWithinThePlugsRadius) {
    GizmoPlug plugs[1];
    PlugTestLevel level;
    PlugTestLevel::Set(level.Link(&plugs[0]), {0.0f, 0.0f, 2.0f}, 0x4);
    PlugTrail_Effects = {{7, 8, 9}, 3};
    SuperCarry_Settings.plugHint = 12;

    const QoVec far = {0.0f, 0.0f, 0.5f}, near = {0.0f, 0.0f, 1.5f};
    items[0].flagsB |= kGizItemCarried;
    items[0].carryBits |= kGizItemCarryAttached;
    EXPECT_EQ(SuperCarry_PlaceInPlug(&items[0], &far, &far), 0);
    EXPECT_FALSE(items[0].IsCarried());  // freed all the same
    EXPECT_EQ(Particles_FireRecord.calls, 0);

    EXPECT_EQ(SuperCarry_PlaceInPlug(&items[0], &near, &near), 1);
    EXPECT_EQ(plugs[0].heldItem, &items[0]);
    EXPECT_EQ(plugs[0].pluggedMask, 0x4);
    EXPECT_TRUE(items[0].IsPlugged());
    EXPECT_FLOAT_EQ(items[0].current.z, 2.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSuperCarrySfxPlug);
    EXPECT_EQ(GizItem_Record.lastPlugged, 1);
    EXPECT_EQ(Hint_ShowRecord.hint, 12);
    // Each effect at its fraction of the way from the raised start, and at
    // the start.
    ASSERT_EQ(Particles_FireRecord.calls, 6);
    const float fractions[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Particles_FireRecord.effects[2 * i], 7 + i);
        EXPECT_FLOAT_EQ(Particles_FireRecord.points[2 * i].z, 1.5f + 0.5f * fractions[i]);
        EXPECT_FLOAT_EQ(Particles_FireRecord.points[2 * i + 1].y, 0.1f);
        EXPECT_FLOAT_EQ(Particles_FireRecord.points[2 * i + 1].z, 1.5f);
    }
    // A full plug is passed over; a single trail effect goes at the start.
    GizItem second;
    Crate(second, {});
    EXPECT_EQ(SuperCarry_PlaceInPlug(&second, &near, &near), 0);
    GizmoPlug::Unplug(&plugs[0]);
    PlugTrail_Effects = {{5}, 1};
    EXPECT_EQ(SuperCarry_PlaceInPlug(&second, &near, &near), 1);
    EXPECT_FALSE(std::isnan(Particles_FireRecord.points[6].z));
    EXPECT_FLOAT_EQ(Particles_FireRecord.points[6].z, 1.5f);
    // An item of a kind the plug refuses stays out.
    GizmoPlug::Unplug(&plugs[0]);
    GizItem odd;
    Crate(odd, {});
    odd.type->plugIds = 0x8;
    EXPECT_EQ(SuperCarry_PlaceInPlug(&odd, &near, &near), 0);
}

TEST_F(SuperCarryTest, PlugOnlyPutDownDropsAnItemNoPlugTakes) {
    SuperCarry_Settings.plugOnly = 1;
    Carry();
    Press(kSuperCarryPadCarry);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(GizItem_Record.bodiesCreated, 1);  // dropped straight
    EXPECT_FLOAT_EQ(GizItem_Record.bodyVelocity.y, 1.0f);
}

TEST_F(SuperCarryTest, ABashHitsATargetInReachOnceAndKeepsTheItem) {
    GameRules.superCarryBash = 1;
    GameObject& target = chars[1];
    target.pos = {0.0f, 0.0f, 1.5f};
    // Both in the level, so that the bash's hit lands and names its attacker.
    target.charFlags |= kCharFlagInUse;
    hero().charFlags |= kCharFlagInUse;
    target.health = target.maxHealth = 4;
    Carry();
    Press(kSuperCarryPadCarry, 1.0f);
    ASSERT_EQ(carryBlock().phase, 5);
    EXPECT_EQ(carryBlock().bashTarget, &target);
    EXPECT_FLOAT_EQ(carryBlock().timer, 0.5f);  // no bash anim
    for (int i = 0; i < 20; ++i)
        SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(target.lastAttacker, &hero());  // the bash hit it
    EXPECT_EQ(Rumble_Record.ticks, 2);
    EXPECT_EQ(carryBlock().phase, 2);
    EXPECT_EQ(carryBlock().item, &items[0]);

    // A target that walked out of reach is not hit.
    target.lastAttacker = nullptr;
    Press(kSuperCarryPadCarry, 1.0f);
    ASSERT_EQ(carryBlock().phase, 5);
    target.pos.z = 5.0f;
    for (int i = 0; i < 20; ++i)
        SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(target.lastAttacker, nullptr);
    EXPECT_EQ(carryBlock().phase, 2);
}

TEST_F(SuperCarryTest, ACarryJumpRisesAndLandsBackIntoTheCarry) {
    GameRules.superCarryJump = 1;
    Carry();
    Press(kSuperCarryPadJump);
    EXPECT_EQ(carryBlock().phase, 2);  // the type does not jump with items
    data.jumpWithItems = 1;
    Press(kSuperCarryPadJump);
    ASSERT_EQ(carryBlock().phase, 6);
    EXPECT_FLOAT_EQ(hero().vel.y, 1.4f);
    EXPECT_EQ(hero().groundContact, 0);
    EXPECT_NEAR(carryBlock().jumpTime, 2.0f * 1.4f / 10.0f + 0.1f, 1e-5f);
    EXPECT_EQ(CharSfx_Record.moves, 1);
    EXPECT_TRUE(SuperCarry_IsCarrying(&hero()));
    // Still in the air past the jump time: the peak is passed.
    for (int i = 0; i < 12; ++i)
        SuperCarry_Update(nullptr, &hero());
    EXPECT_TRUE(hero().carryFlags & kCarryFlagJumpPeak);
    hero().groundContact = 1;
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(carryBlock().phase, 2);  // no landing anims

    // A type without gravity: the jump lasts the bonus time alone.
    data.gravity = 0.0f;
    Press(kSuperCarryPadJump);
    ASSERT_EQ(carryBlock().phase, 6);
    EXPECT_FLOAT_EQ(carryBlock().jumpTime, 0.1f);
}

TEST_F(SuperCarryTest, StartingNeedsThePlayersHookAndHoldingOnTheGround) {
    EXPECT_TRUE(SuperCarry_CanStart(&hero(), 1));
    struct Case {
        const char* name;
        void (*change)(GameObject&);
        int32_t requireHolding;
    } cases[] = {
        {"play mode 1", [](GameObject&) { playMode = 1; }, 0},
        {"no hook", [](GameObject&) { SuperCarryHook_Allow = nullptr; }, 0},
        {"hook refuses", [](GameObject&) { SuperCarryHook_Allow = SuperCarryTest_refuse; }, 0},
        {"not a player", [](GameObject& c) { c.charFlags &= ~kCharFlagPlayerControlled; }, 0},
        {"in the air", [](GameObject& c) { c.groundContact = 0; }, 1},
        {"not holding", [](GameObject&) { CharContext_Row(kCharStateNone)->ctxFlags = 0; }, 1},
    };
    for (const Case& c : cases) {
        c.change(hero());
        EXPECT_FALSE(SuperCarry_CanStart(&hero(), c.requireHolding)) << c.name;
        playMode = 0;
        SuperCarryHook_Allow = SuperCarryTest_allow;
        hero().charFlags |= kCharFlagPlayerControlled;
        hero().groundContact = 1;
        CharContextsResetForTests();
    }
    hero().groundContact = 0;
    EXPECT_TRUE(SuperCarry_CanStart(&hero(), 0));
}

TEST_F(SuperCarryTest, TheUpdateStartsOnAnItemInReachOrNotesAMissingAbility) {
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateSuperCarry);
    EXPECT_EQ(carryBlock().item, &items[0]);
    SuperCarry_DropAll();

    GizItem_Record.mayTakeAnswer = 0;
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    GizItem_Record.mayTakeAnswer = 1;

    EXPECT_FALSE(SuperCarry_TriedWithoutAbility());
    data.flagWords[1] &= ~kCharTypeCanSuperCarry;
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_TRUE(SuperCarry_TriedWithoutAbility());
}

TEST_F(SuperCarryTest, APlayerAtAPlugTakesItsItemOut) {
    Stock(0);
    GizmoPlug plug;
    PlugTestLevel level;
    PlugTestLevel::Set(level.Link(&plug), {0.0f, 0.0f, 0.5f}, 0x4);
    plug.angleY = 0x8000;
    // Put in (and hidden), then taken out again: shown.
    const QoVec at = {0.0f, 0.0f, 0.5f};
    ASSERT_EQ(SuperCarry_PlaceInPlug(&items[0], &at, &at), 1);
    EXPECT_FALSE(items[0].flags & kGizmoVisible);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_TRUE(items[0].flags & kGizmoVisible);
    EXPECT_EQ(hero().ctx.contextId, kCharStateSuperCarry);
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(plug.pluggedMask, 0);
    EXPECT_FALSE(items[0].IsPlugged());
    EXPECT_EQ(GizItem_Record.lastPlugged, 0);
    EXPECT_EQ(carryBlock().item, &items[0]);
}

TEST_F(SuperCarryTest, AttachingFixesTheItemWithSoundGruntAndRumble) {
    items[0].flagsA |= kGizItemHasThrower;
    Carry();
    SuperCarry_Attach(&hero());
    EXPECT_EQ(items[0].holder, &hero());
    EXPECT_EQ(GizItem_Record.bodiesRemoved, 1);
    EXPECT_TRUE(items[0].IsCarried());
    EXPECT_TRUE(items[0].carryBits & kGizItemCarryAttached);
    EXPECT_FALSE(items[0].IsThrown());
    EXPECT_TRUE(hero().carryFlags & kCarryFlagItemAttached);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSuperCarrySfxLift);
    EXPECT_EQ(CharSfx_Record.grunts, 1);
    EXPECT_EQ(Rumble_Record.ticks, 1);
}

TEST_F(SuperCarryTest, SteeringTurnsAtTheTurnSpeedAndMovingGoesAtHalfTheWalkSpeed) {
    Carry();
    pad.stickMag = 1.0f;
    SuperCarry_Steer(&hero(), 0x4000);
    // 0.5 x 131072 units a second over a 30th of a second.
    EXPECT_NEAR(hero().heading, 2184, 2);
    EXPECT_EQ(hero().targetHeading, hero().heading);
    carryBlock().phase = 3;
    SuperCarry_Move(&hero(), 0x4000, kDt, 1.0f);
    EXPECT_NEAR(hero().vel.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hero().vel.z, 0.0f, 1e-4f);
    SuperCarry_Move(&hero(), 0x4000, kDt, 0.0f);
    EXPECT_EQ(hero().vel.x, 0.0f);
}

TEST_F(SuperCarryTest, PushingCollectsTheNearestAndPushesTheRestFromThePoint) {
    chars[1].pos = {0.5f, 0.0f, 0.0f};
    const QoVec point = {0.0f, 0.0f, 0.0f};
    SuperCarry_PushNearby(&hero(), &point, 1.0f);
    EXPECT_EQ(Chars_RepelRecord.calls, 2);
    EXPECT_FLOAT_EQ(Chars_RepelRecord.strength, kSuperCarryRepelStrength);
    EXPECT_FLOAT_EQ(Chars_RepelRecord.radius, 0.6f);
    chars[1].pos.x = 5.0f;
    SuperCarry_PushNearby(&hero(), &point, 1.0f);
    EXPECT_EQ(Chars_RepelRecord.calls, 3);
}

TEST_F(SuperCarryTest, ReleasingAnItemEndsItsCarriersStateAndTheAreaTestFindsCarriers) {
    Carry();
    const int32_t inside[1] = {0}, other[1] = {1};
    EXPECT_FALSE(SuperCarry_AnyPlayerCarrying(inside));  // no area test: all pass
    SuperCarry_AreaTestHook = SuperCarryTest_outside;
    EXPECT_TRUE(SuperCarry_AnyPlayerCarrying(inside));
    EXPECT_FALSE(SuperCarry_AnyPlayerCarrying(other));
    SuperCarry_ReleaseItem(&items[0]);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_FALSE(items[0].IsCarried());
    EXPECT_GT(items[0].current.y, 1.0f);  // where the hands held it
    EXPECT_FALSE(SuperCarry_AnyPlayerCarrying(inside));
}

TEST_F(SuperCarryTest, AnItemThatGoesAwayLeavesBothCarriersAndItsPlug) {
    items[0].carryBits |= kGizItemCarryShared;
    GameObject& other = chars[1];
    other.charFlags |= kCharFlagPlayerControlled;
    PlayerCharacters[1] = &other;
    Carry();
    ASSERT_EQ(SuperCarry_PickUp(&other, &items[0], nullptr, 1), 1);
    GizmoPlug plug;
    plug.heldItem = &items[0];
    items[0].plug = &plug;

    manager.OnGizmoDeleted(&items[0]);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(other.ctx.contextId, kCharStateNone);
    EXPECT_FALSE(items[0].IsCarried());
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(items[0].plug, nullptr);
}

TEST_F(SuperCarryTest, ReleasingACharacterEndsItsOwnStateAndLeavesASharedItemToItsOtherCarrier) {
    // Two players carry one shared item; the second is released.
    items[0].carryBits |= kGizItemCarryShared;
    GameObject& other = chars[1];
    other.charFlags |= kCharFlagPlayerControlled;
    PlayerCharacters[1] = &other;
    Carry();
    SuperCarry_Attach(&hero());
    ASSERT_EQ(SuperCarry_PickUp(&other, &items[0], nullptr, 1), 1);
    SuperCarry_Attach(&other);
    ASSERT_EQ(items[0].holder, &other);
    const QoVec at = items[0].current;
    SuperCarry_ReleaseCharacter(&other);
    EXPECT_EQ(other.ctx.contextId, kCharStateNone);
    EXPECT_EQ(other.stateBlock.state, kCharStateNone);
    EXPECT_EQ(other.carryFlags, 0u);
    EXPECT_TRUE(SuperCarry_IsCarrying(&hero()));
    EXPECT_EQ(carryBlock().item, &items[0]);
    EXPECT_TRUE(items[0].IsCarried());
    EXPECT_EQ(items[0].holder, &hero());  // the one still carrying it
    EXPECT_EQ(items[0].current.x, at.x);

    // The last carrier leaves it where its hands hold it, freed.
    SuperCarry_ReleaseCharacter(&hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_FALSE(items[0].IsCarried() || (items[0].carryBits & kGizItemCarryAttached));
    EXPECT_EQ(items[0].holder, nullptr);
    EXPECT_GT(items[0].current.y, 1.0f);

    // A carrier without an item leaves the state; a character outside it,
    // or none, is left alone.
    Carry();
    carryBlock().item = nullptr;
    SuperCarry_ReleaseCharacter(&hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    chars[2].ctx.contextId = 12;
    SuperCarry_ReleaseCharacter(&chars[2]);
    EXPECT_EQ(chars[2].ctx.contextId, 12);
    SuperCarry_ReleaseCharacter(nullptr);
}

TEST_F(SuperCarryTest, TheHandLocatorComesFromTheTypesLocatorTable) {
    EXPECT_EQ(SuperCarry_GetHandLocator(&hero()), 0);
    data.gripLocatorCount = 1;
    data.gripSlots[0] = 3;
    data.locatorTable[3] = 17;
    EXPECT_EQ(SuperCarry_GetHandLocator(&hero()), 17);
    data.gripSlots[0] = 200;  // outside the table
    EXPECT_EQ(SuperCarry_GetHandLocator(&hero()), 0);
    hero().type = nullptr;
    EXPECT_EQ(SuperCarry_GetHandLocator(&hero()), 0);
}

TEST_F(SuperCarryTest, AProbeInASolidWallDropsTheItemAndOtherHitsPush) {
    // A wall across the way ahead, reached only by the third probe (the
    // middle of the item's width, 1.2 depths ahead of the hands).
    PholmWorld* world = NewWorld();
    RigidBody* wall = StaticBox({2.0f, 2.0f, 0.1f, 0.0f}, Pose(0.0f, 2.0f, 1.05f));
    wall->geom->SetUserByte(4);
    ASSERT_TRUE(world->AddEntity(wall));
    World_SetCollisionScene(nullptr, world);
    struct Case {
        uint32_t solid;
        bool dropped;
    } cases[] = {{1u << 4, true}, {~(1u << 4), false}};
    for (const Case& c : cases) {
        SuperCarry_Settings.solidSurfaces = c.solid;
        Crate(items[0], {0.0f, 0.0f, 0.9f});
        Carry();
        const int32_t pushes = Chars_RepelRecord.calls;
        SuperCarry_CheckBlocked(&hero());
        SuperCarry_CheckBlocked(&hero());
        EXPECT_TRUE(SuperCarry_IsCarrying(&hero())) << c.solid;  // the corners are clear
        EXPECT_EQ(Chars_RepelRecord.calls, pushes + 2);
        SuperCarry_CheckBlocked(&hero());
        EXPECT_EQ(hero().ctx.contextId == kCharStateNone, c.dropped) << c.solid;
        if (c.dropped) {
            EXPECT_EQ(GizItem_Record.bodiesCreated, 1);
            EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.6f);
            // Blocked ahead: the drop goes backwards.
            EXPECT_LT(GizItem_Record.bodyVelocity.z, 0.0f);
        } else {
            // The probe's push over 10 units reaches the character 10 away
            // (its nearest and the rest), then the push around the item.
            EXPECT_EQ(Chars_RepelRecord.calls, pushes + 5);
            EXPECT_FLOAT_EQ(Chars_RepelRecord.radius, 0.6f * items[0].radius);
        }
        SuperCarry_DropAll();
    }
}

TEST_F(SuperCarryTest, NullCharactersAndItemsDoNothing) {
    QoVec v = {1, 2, 3};
    QoMtx m = {};
    uint16_t side = 7;
    SuperCarry_ChooseSide(nullptr, &items[0], 0, &v, &v, &side, nullptr);
    SuperCarry_ChooseSide(&hero(), nullptr, 0, &v, &v, &side, nullptr);
    EXPECT_EQ(side, 7);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_FALSE(SuperCarry_CanStart(nullptr, 0));
    EXPECT_EQ(SuperCarry_FindItem(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(SuperCarry_PickUp(nullptr, &items[0], nullptr, 0), 0);
    EXPECT_EQ(SuperCarry_PickUp(&hero(), nullptr, nullptr, 0), 0);
    SuperCarry_Attach(nullptr);
    SuperCarry_Update(nullptr, nullptr);
    SuperCarry_Steer(nullptr, 0);
    SuperCarry_Move(nullptr, 0, kDt, 1.0f);
    SuperCarry_UpdateItem(nullptr);
    SuperCarry_CheckBlocked(nullptr);
    SuperCarry_Release(nullptr, 0);
    EXPECT_EQ(SuperCarry_PlaceInPlug(nullptr, &v, &v), 0);
    SuperCarry_PushNearby(nullptr, &v, 1.0f);
    SuperCarry_ReleaseItem(nullptr);
    EXPECT_FALSE(SuperCarry_IsCarrying(nullptr));
    EXPECT_FALSE(SuperCarry_AnyPlayerCarrying(nullptr));
    SuperCarry_GetHoldPoint(nullptr, &v, 1.0f);
    SuperCarry_GetHoldPoints(nullptr, &v, &v);
    SuperCarry_GetHoldMatrix(nullptr, &m, &v);
    EXPECT_EQ(SuperCarry_GetHandLocator(nullptr), 0);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(Sfx_PlayRecord.calls + Rumble_Record.padCalls + Chars_RepelRecord.calls, 0);
    // A state whose item was taken away ends on the next update.
    Carry();
    carryBlock().item = nullptr;
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
}

// The player's type has a model with the state's anims: a pick-up of 1 s
// (hit frame 10, end frame 20, blend-out 0.1), a put-down of 0.5 s (hit
// frame 8), a throw of 0.4 s (hit frame 6), a carry jump of 0.6 s, a jump
// landing of 0.3 s and a carry walk going 1.5 forward.
enum : int16_t {
    kPickUp = 20,
    kPutDown = 21,
    kThrow = 22,
    kJump = 23,
    kJumpLand = 24,
    kWalkAnim = 25,
    kIdleAnim = 26,
};

class SuperCarryAnimTest : public CharAnimFixture, public SuperCarryScene {
protected:
    SuperCarryAnimTest() : CharAnimFixture("super-carry tests", nullptr) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        CharInteractionsResetForTests();  // sound records start empty
        Build();
        Keys(AddEntry(kPickUp, 31, 30.0f, 0.0f, 0.1f), {10, 20});
        Keys(AddEntry(kPutDown, 16, 30.0f, 0.0f, 0.0f), {8, 0});
        Keys(AddEntry(kThrow, 13, 30.0f, 0.0f, 0.0f), {6, 0});
        AddEntry(kJump, 19, 30.0f, 0.0f, 0.0f);
        AddEntry(kJumpLand, 10, 30.0f, 0.0f, 0.0f);
        Data(AddEntry(kWalkAnim, 9))->zSpeed = 1.5f;
        AddEntry(kIdleAnim, 9);
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        hero().model = &model;
        hero().typeIndex = 0;
        SuperCarry_Anims.pickUp = kPickUp;
        SuperCarry_Anims.putDown = kPutDown;
        SuperCarry_Anims.throwItem = kThrow;
        SuperCarry_Anims.jump = kJump;
        SuperCarry_Anims.jumpLand = kJumpLand;
        SuperCarry_Anims.walk = kWalkAnim;
        SuperCarry_Anims.idle = kIdleAnim;
    }
    void TearDown() override {
        Clear();
        CharAnimFixture::TearDown();
    }
    void Keys(CharAnimEntry* e, std::initializer_list<uint8_t> keys) {
        std::copy(keys.begin(), keys.end(), Data(e)->keyFrames);
    }
    // The player shows the anim at the frame.
    void Show(int32_t anim, float frame) {
        hero().anim.currentAnim = int16_t(anim);
        hero().anim.blending = 0;
        hero().anim.frame = frame;
    }
    // Updates until the phase changes or the state ends (at most n frames);
    // the frames run.
    int Run(int n) {
        const uint8_t phase = carryBlock().phase;
        for (int i = 1; i <= n; ++i) {
            SuperCarry_Update(nullptr, &hero());
            if (hero().ctx.contextId != kCharStateSuperCarry || carryBlock().phase != phase)
                return i;
        }
        return n;
    }
};

TEST_F(SuperCarryAnimTest, APickUpAnimTimesTheGrabAndTheLift) {
    items[0].current = {0.5f, 0.0f, 0.8f};
    ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 0), 1);
    EXPECT_EQ(carryBlock().phase, 0);
    EXPECT_FALSE(SuperCarry_IsCarrying(&hero()));
    EXPECT_EQ(hero().anim.requestedAnim, kPickUp);
    // Seconds to the hit and end frames, and in all less the blend-out.
    EXPECT_FLOAT_EQ(carryBlock().putDown.x, 9.0f / 30.0f);
    EXPECT_FLOAT_EQ(carryBlock().putDown.y, 19.0f / 30.0f);
    EXPECT_NEAR(carryBlock().putDown.z, 0.9f, 1e-3f);  // blend-out as a half float
    EXPECT_NEAR(carryBlock().timer, 0.9f, 1e-3f);
    // The character turns to face the item.
    EXPECT_EQ(hero().targetHeading, uint16_t(QoATan2Ang(0.5f, 0.8f)));

    // The older scheme: the hit frame marks the grab and finishes it; the
    // held mark keeps the item from being attached again (no lift sound).
    Show(kPickUp, 5.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_FALSE(hero().carryFlags & (kCarryFlagKeyFrame | kCarryFlagItemAttached));
    Show(kPickUp, 10.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_TRUE(hero().carryFlags & kCarryFlagKeyFrame);
    EXPECT_TRUE(hero().carryFlags & kCarryFlagItemAttached);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_EQ(carryBlock().phase, 0);
    EXPECT_GE(Run(40), 20);
    EXPECT_EQ(carryBlock().phase, 2);
    EXPECT_EQ(hero().anim.requestedAnim, kIdleAnim);
    SuperCarry_DropAll();

    // With "new_anims" the hit frame attaches the item at once.
    GameRules.superCarryNewAnims = 1;
    ASSERT_EQ(SuperCarry_PickUp(&hero(), &items[0], nullptr, 0), 1);
    Show(kPickUp, 10.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_TRUE(hero().carryFlags & kCarryFlagItemAttached);
    EXPECT_EQ(items[0].holder, &hero());
    EXPECT_EQ(Sfx_PlayRecord.sound, kSuperCarrySfxLift);
}

TEST_F(SuperCarryAnimTest, APutDownAnimLetsGoAtItsHitFrameThenEnds) {
    Carry();
    Press(kSuperCarryPadCarry);
    ASSERT_EQ(carryBlock().phase, 1);
    EXPECT_FALSE(SuperCarry_IsCarrying(&hero()));
    EXPECT_FLOAT_EQ(carryBlock().timer, 0.5f);
    EXPECT_NEAR(carryBlock().putDown.z, 0.4f, 1e-5f);
    Show(kPutDown, 4.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(carryBlock().item, &items[0]);
    SuperCarry_Move(&hero(), 0, kDt, 0.0f);  // pushes from the put-down point
    EXPECT_FLOAT_EQ(Chars_RepelRecord.point.z, carryBlock().putDown.z);
    Show(kPutDown, 8.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(carryBlock().item, nullptr);
    EXPECT_FALSE(items[0].IsCarried());
    EXPECT_NEAR(items[0].current.z, 0.4f, 1e-5f);
    EXPECT_EQ(Rumble_Record.ticks, 1);
    EXPECT_LE(Run(30), 15);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);

    // A hit frame below 1 never triggers: the timer lets go on its last frame.
    Keys(CharModel_GetAnimEntry(&model, kPutDown), {0, 0});
    Crate(items[0], {0.0f, 0.0f, 0.9f});
    Carry();
    Press(kSuperCarryPadCarry);
    Show(kPutDown, 8.0f);
    EXPECT_EQ(Run(10), 10);
    EXPECT_EQ(carryBlock().item, &items[0]);
    Run(10);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_FALSE(items[0].IsCarried());
}

TEST_F(SuperCarryAnimTest, AThrowAnimRequestsTheThrowAtItsHitFrame) {
    GameRules.superCarryThrow = 1;
    Carry();
    Press(kSuperCarryPadCarry, 1.0f);
    ASSERT_EQ(carryBlock().phase, 4);
    EXPECT_FALSE(SuperCarry_IsCarrying(&hero()));
    EXPECT_NEAR(carryBlock().timer, 0.4f, 1e-5f);
    Show(kThrow, 6.0f);
    SuperCarry_Update(nullptr, &hero());
    EXPECT_TRUE(hero().carryFlags & kCarryFlagThrowRequested);
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.6f);
    // The character control makes the throw; the state ends when the timer
    // has run out.
    SuperCarry_Release(&hero(), kSuperCarryThrow);
    EXPECT_EQ(GizItem_Record.bodiesCreated, 1);
    Run(20);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
}

TEST_F(SuperCarryAnimTest, JumpLandingAndWalkingUseTheirAnims) {
    GameRules.superCarryJump = 1;
    data.jumpWithItems = 1;
    Carry();
    Press(kSuperCarryPadJump);
    ASSERT_EQ(carryBlock().phase, 6);
    EXPECT_EQ(carryBlock().phaseAnim, kJump);
    EXPECT_EQ(hero().anim.requestedAnim, kJump);
    EXPECT_NEAR(carryBlock().jumpTime, 0.6f + 0.1f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        SuperCarry_Update(nullptr, &hero());
    hero().groundContact = 1;
    SuperCarry_Update(nullptr, &hero());
    ASSERT_EQ(carryBlock().phase, 7);
    EXPECT_EQ(carryBlock().phaseAnim, kJumpLand);
    EXPECT_EQ(hero().anim.requestedAnim, kJumpLand);
    EXPECT_FALSE(SuperCarry_IsCarrying(&hero()));
    EXPECT_NEAR(carryBlock().timer, 0.3f, 1e-5f);
    EXPECT_EQ(Rumble_Record.ticks, 1);
    EXPECT_EQ(CharSfx_Record.heldItem, 1);
    Run(20);
    EXPECT_EQ(carryBlock().phase, 2);

    // Walking goes at the walk anim's forward speed.
    pad.stickMag = 1.0f;
    SuperCarry_Update(nullptr, &hero());
    ASSERT_EQ(carryBlock().phase, 3);
    SuperCarry_Move(&hero(), 0, kDt, 1.0f);
    EXPECT_NEAR(hero().vel.z, 1.5f, 1e-5f);
}

TEST_F(SuperCarryAnimTest, APlugInReachBecomesTheTargetAndTakesTheItemAtOnce) {
    GizmoPlug plug;
    PlugTestLevel level;
    PlugTestLevel::Set(level.Link(&plug), {0.0f, 0.0f, 1.0f}, 0x4, 1.5f);
    Carry();
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().interaction, &plug);
    EXPECT_EQ(hero().interactionKind, kGlowPlugSuperCarryItem);
    EXPECT_EQ(hero().interactFrameTarget, nullptr);  // shown, not latched as an offer
    // The put-down anim is passed over: the plug takes the item now.
    Press(kSuperCarryPadCarry);
    EXPECT_EQ(hero().ctx.contextId, kCharStateNone);
    EXPECT_EQ(plug.heldItem, &items[0]);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSuperCarrySfxPlug);
    // Out of its reach the plug stops being the target.
    Crate(items[0], {0.0f, 0.0f, 0.9f});
    plug.heldItem = nullptr;
    plug.pluggedMask = 0;
    Carry();
    hero().interaction = &plug;
    hero().interactionKind = kGlowPlugSuperCarryItem;
    plug.position.z = 5.0f;
    SuperCarry_Update(nullptr, &hero());
    EXPECT_EQ(hero().interaction, nullptr);
}

}  // namespace
