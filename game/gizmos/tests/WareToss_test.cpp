// Items leaving a character's hand: the launch flags, throws with and
// without a target or a direction, owned items that leave a copy, putting
// down and dropping with the seed sequence, free launches, the pick and
// reach queries and the aim search's order of candidates.
#include "game/gizmos/WareToss.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/AimRuleSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareFlight.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/hud/ScreenPointSeams.h"
#include "game/levels/GameConfig.h"
#include "game/maths/tests/fakeworld.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A flight of the item from the origin, at rest, with the throw flags and
// the life.
FlyingPart* WareTossTestFly(GizItem* item, int32_t flags, float life) {
    QoMtx start;
    QoMtxSetIdentity(&start);
    // The returned part is not stored in the item here. Callers assign it to item->flight
    // themselves when the code under test should see the item as flying.
    return ItemFlight_Launch(nullptr, nullptr, item, &start, nullptr, flags, nullptr, life);
}

constexpr int32_t kWareTossChars = 6;
constexpr float kWareTossDeg = 65536.0f / 360.0f;

// The values index both the fixture's types and the flag list in SetUp, so the two must keep the
// same order. kTossTypes is the count and sizes the arrays.
enum : int32_t { kTossRock, kTossGun, kTossPet, kTossBanana, kTossHide, kTossTypes };

// Sets up a world with one item manager, five item types and six characters, most of whose state
// sits in globals. SetUp and TearDown therefore both run Reset, so a test neither inherits nor
// leaves hooks, rules or players.
class WareTossTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        Reset();
        const uint64_t flags[kTossTypes] = {kGizItemFlagThrow, kGizItemFlagGun | kGizItemFlagThrow,
                                            kGizItemFlagThrow | kGizItemFlagCanPickupThrown,
                                            kGizItemFlagThrow | kGizItemFlagBanana,
                                            kGizItemFlagHideInside};
        for (int32_t i = 0; i < kTossTypes; ++i) {
            types[i] = {};
            types[i].flags = flags[i];
            types[i].typeIndex = uint8_t(i);
            types[i].iconCharacter = -1;
        }
        list = {types, kTossTypes};
        // Built after the type list is filled, because it takes its types from there. It also
        // supplies the template that owned throws copy from.
        spawn = std::make_unique<WareSpawnWorld>(&world, &list);
        WorldInfo_Current = &world;
        chars.reset(new GameObject[kWareTossChars]());
        for (int32_t i = 0; i < kWareTossChars; ++i) {
            GameObject& c = chars[i];
            c.index = i;
            // Characters begin as AI ones. A test that needs a player, for instance for rumble or
            // aiming, sets playerIndex to 0 or more.
            c.playerIndex = -1;
            c.height = 2.0f;
        }
        GameObjects = chars.get();
        NumGameObjects = kWareTossChars;
    }
    void TearDown() override {
        // The manager's items point at the fixture's types and world, so they are deleted while
        // both are still there and before the reset functions clear the globals.
        spawn.reset();
        Reset();
        GizmoPoolTest::TearDown();
    }
    static void Reset() {
        QoSeamsResetForTests();
        CharInteractionsResetForTests();
        GameConfigResetForTests();
        AimRuleSeamsResetForTests();
        BlowUpResetForTests();
        GizmoPlugSeamsResetForTests();
        ScreenPointSeamsResetForTests();
        CharContextIdsResetForTests();
        CharStateSeamsResetForTests();
        GameObjectsResetForTests();
        PlayerSlotsResetForTests();
        WareKitResetForTests();
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
    }

    GameObject& C(int32_t i) { return chars[i]; }
    // An item of the type in the world's item manager (freed with it).
    GizItem* NewItem(int32_t type) {
        // The manager's list owns the item from here on, so tests do not delete it. The centre
        // height of 0.25 is added to the start of a throw, and the radius matters to the reach
        // queries.
        auto* item = new GizItem();
        item->type = &types[type];
        item->centreHeight = 0.25f;
        item->radius = 0.5f;
        spawn->manager->gizmos.InsertAfter(item, spawn->manager->gizmos.Tail());
        return item;
    }
    // The character holds a new item of the type in the fixture's record.
    CarriedItem* Hold(GameObject& ch, int32_t type, bool owned = false) {
        GizItem* item = NewItem(type);
        item->flagsB = uint16_t(kGizItemCarried | (owned ? kGizItemOwned : 0));
        item->holder = &ch;
        item->life = 9.0f;
        // There is a single record for all calls. Holding again wipes it, so the earlier item
        // stays in the world but is no longer carried, and an older CarriedItem pointer now means
        // the new item.
        record = {};
        record.item = item;
        // Kept apart from the record, because a throw takes the item out of the record and tests
        // still look at its flight afterwards.
        held = item;
        record.state = kCarryHeld;
        record.flags = kCarryInUse;
        ch.carriedHead = ch.carriedTail = &record;
        ch.carryCurrent = &record;
        return &record;
    }
    // Places character i at distance d and angle a (degrees, + to the
    // right of +z) from C(0), which faces +z from the origin.
    void PlaceAt(int32_t i, float d, float a) {
        GameObject& c = C(i);
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        // Converts degrees to radians and places the character on the ground plane with the sine
        // on x: distance 3 at 90 degrees gives (3, 0, 0), and at 0 degrees (0, 0, 3).
        const float r = a * 3.14159265f / 180.0f;
        c.pos = {d * std::sin(r), 0.0f, d * std::cos(r)};
        c.sideFlags = 0x1;  // the other side from C(0)
    }
    static QoVec AtAngle(float d, float a, float y = 0.0f) {
        const float r = a * 3.14159265f / 180.0f;
        return {d * std::sin(r), y, d * std::cos(r)};
    }
    int32_t Aim(uint32_t mask = uint32_t(kGizItemFlagThrow)) {
        return Char_FindAimTarget(&world, &C(0), mask);
    }

    WorldInfo world{};
    GizItemType types[kTossTypes];
    GizItemTypeList list{};
    std::unique_ptr<WareSpawnWorld> spawn;
    std::unique_ptr<GameObject[]> chars;
    CarriedItem record{};
    GizItem* held = nullptr;  // the item of the last Hold
};

// ---- Launching --------------------------------------------------------------------------

TEST_F(WareTossTest, AThrowWithoutTargetGoesAlongTheHeadingWithItsSoundAndOneFrameOfRumble) {
    GameObject& ch = C(0);
    ch.playerIndex = 1;
    ch.pos = {1.0f, 2.0f, 3.0f};
    CarriedItem* r = Hold(ch, kTossRock);
    GizItem* item = r->item;
    // A waiting respawn and the held-back flag are set so that the throw has something to clear;
    // the checks below expect the timer at 0 and the flag gone.
    item->respawnTimer = 4.0f;
    item->flagsB |= kGizItemHeldBack;

    Char_ThrowItem(&ch, r, 0, nullptr);

    ASSERT_NE(item->flight, nullptr);
    // The flags equal the strong bit alone, so this throw may not be picked up in flight, in line
    // with the available flag being clear below.
    EXPECT_EQ(ItemFlight_Of(item->flight)->throwFlags, kItemLaunchStrong);
    EXPECT_NEAR(item->flight->velocity.x, 0.0f, 1e-5f);
    EXPECT_GT(item->flight->velocity.z, 0.0f);  // heading 0 faces +z
    EXPECT_FLOAT_EQ(ItemFlight_LifeLeft(item->flight), 9.0f);
    // Started at the character, lifted by the item's centre height.
    EXPECT_FLOAT_EQ(item->flight->matrix.m[3][1], 2.25f);
    EXPECT_FLOAT_EQ(item->current.x, 1.0f);
    EXPECT_EQ(item->flagsB & (kGizItemCarried | kGizItemAvailable | kGizItemHeldBack), 0);
    EXPECT_EQ(item->flagsB & (kGizItemLaunchHigh | kGizItemTaken),
              kGizItemLaunchHigh | kGizItemTaken);
    // The character stays noted as holder although the item is no longer in hand: the carried flag
    // and the current record are cleared, the pointer is not.
    EXPECT_EQ(item->holder, &ch);
    EXPECT_EQ(item->respawnTimer, 0.0f);
    EXPECT_TRUE(item->flags & kGizmoVisible);
    EXPECT_EQ(ch.carryCurrent, nullptr);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, 154);
    EXPECT_EQ(Rumble_Record.tickCalls, 1);
    EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(1));
    EXPECT_EQ(Rumble_Record.ticks, 1);
}

TEST_F(WareTossTest, AnAIThrowPlaysTheSoundWithoutRumble) {
    Char_ThrowFeedback(&C(2));
    // A null character makes neither sound nor rumble. The one sound counted comes from the AI
    // character of the line before.
    Char_ThrowFeedback(nullptr);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_EQ(Rumble_Record.tickCalls, 0);
}

TEST_F(WareTossTest, TheLaunchModeMayBePickedUpForPickupTypesAndAimedThrowsButNotAnAIsOwnStrong) {
    const struct {
        int32_t type;
        bool player, owned, aimed;
        int32_t mode;
        int32_t launch;
    } cases[] = {
        {kTossRock, false, false, false, 2, 2}, {kTossRock, false, false, false, 1, 1},
        {kTossRock, false, false, false, 0, 0}, {kTossPet, true, false, false, 2, 3},
        {kTossPet, true, true, false, 2, 3},    {kTossPet, false, true, false, 2, 2},
        {kTossPet, false, true, false, 1, 1},   {kTossRock, false, false, true, 2, 3},
        {kTossRock, false, true, true, 2, 2},
    };
    // Bit 0 of the launch means the item may be picked up. Mode 1 already has it. Mode 2 becomes 3
    // for the pickup type thrown by a player, or for the unowned rock aimed at someone; the owned
    // items thrown by an AI stay at 2.
    for (const auto& c : cases) {
        GameObject& ch = C(0);
        ch.playerIndex = c.player ? 0 : -1;
        CarriedItem* r = Hold(ch, c.type, c.owned);
        const QoMtx start = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        const QoVec v = {0, 1, 0};
        GizItem* flown =
            Char_LaunchItem(&ch, r, c.mode, &start, &v, nullptr, c.aimed ? &C(1) : nullptr, 2.0f);
        ASSERT_NE(flown, nullptr);
        ASSERT_NE(flown->flight, nullptr);
        EXPECT_EQ(ItemFlight_Of(flown->flight)->throwFlags, c.launch)
            << c.type << " player " << c.player << " owned " << c.owned << " mode " << c.mode;
        EXPECT_EQ((flown->flagsB & kGizItemAvailable) != 0, (c.launch & 1) != 0);
        // The thrower field holds the character aimed at, not the one who throws, and its flag in
        // flagsA says whether it is set.
        EXPECT_EQ(flown->thrower, c.aimed ? &C(1) : nullptr);
        EXPECT_EQ((flown->flagsA & kGizItemHasThrower) != 0, c.aimed);
        EXPECT_FALSE(flown->flagsA & kGizItemRespawning);
    }
}

TEST_F(WareTossTest,
       ALaunchWithoutStartOrVelocityRespawnsAfterFiveSecondsAndARecordWithoutItemGivesNothing) {
    CarriedItem* r = Hold(C(0), kTossRock);
    GizItem* item = r->item;
    // With neither a start nor a velocity there is no path to fly. The item is still returned, but
    // gets a respawn time of five seconds.
    EXPECT_EQ(Char_LaunchItem(&C(0), r, 0, nullptr, nullptr, nullptr, nullptr, 1.0f), item);
    EXPECT_EQ(item->respawnTimer, 5.0f);
    // A record without an item, or no character at all, yields null, so callers have to check the
    // result before they use it.
    CarriedItem empty = {};
    EXPECT_EQ(Char_LaunchItem(&C(0), &empty, 2, nullptr, nullptr, nullptr, nullptr, 1.0f), nullptr);
    EXPECT_EQ(Char_PutDownItem(&C(0), &empty, 1, nullptr), nullptr);
    EXPECT_EQ(Char_LaunchItem(nullptr, r, 2, nullptr, nullptr, nullptr, nullptr, 1.0f), nullptr);
}

TEST_F(WareTossTest, AnOwnedThrowLeavesAPlaceholderAndMarksItsTypeThrownThisFrame) {
    GameObject& ch = C(0);
    ch.playerIndex = 0;
    // The type's index chooses the bit in thrownThisFrame: index 40 must set bit 40. That lies
    // beyond 32 bits, so a shift done in 32 bits would fail here.
    types[kTossPet].typeIndex = 40;
    CarriedItem* r = Hold(ch, kTossPet, true);
    GizItem* own = r->item;
    // The world's template of the type gives the throw its copy.

    Char_ThrowItem(&ch, r, 0, nullptr);

    // The owned item never leaves its record. The record goes to the away state with the left
    // flag, and a copy flies instead, so the character still has a place for the item.
    EXPECT_EQ(r->item, own);
    EXPECT_EQ(r->state, kCarryAway);
    EXPECT_TRUE(r->flags & kCarryLeft);
    EXPECT_EQ(own->flight, nullptr);
    EXPECT_EQ(ch.thrownThisFrame, uint64_t(1) << 40);
    // New items go to the tail of the manager's list, which is where the copy is looked for. It is
    // not owned, so it behaves as an ordinary item of the world.
    GizItem* copy = GizItem_From(spawn->manager->gizmos.Tail());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, own);
    EXPECT_EQ(copy->type, &types[kTossPet]);
    EXPECT_NE(copy->flight, nullptr);
    EXPECT_FALSE(copy->flagsB & kGizItemOwned);
}

TEST_F(WareTossTest, AnOwnedHideInsideItemOutsideTheHideIsPutDownOnceOverFiveFrames) {
    GameObject& ch = C(0);
    ch.carryReady = 1;
    CarriedItem* r = Hold(ch, kTossHide, true);
    const int32_t before = int32_t(spawn->manager->gizmos.count);
    // The update sees the same misplaced item on each frame. The first put-down moves the record
    // to the away state, which has to stop the later frames from making more copies.
    for (int32_t frame = 0; frame < 5; ++frame)
        Char_UpdateCarriedItems(&ch);
    EXPECT_EQ(int32_t(spawn->manager->gizmos.count), before + 1) << "one copy";
    EXPECT_EQ(r->state, kCarryAway);
    // A placeholder gives nothing more to a direct launch either.
    EXPECT_EQ(Char_PutDownItem(&ch, r, 0, nullptr), nullptr);
}

TEST_F(WareTossTest, AnItemLeavingTheWorldIsForgottenByEveryCharacter) {
    GameObject& ch = C(0);
    ch.carryReady = 1;
    Hold(ch, kTossRock);
    GizItem* item = held;
    // NewItem puts the item in the list but does not fill in its manager, so the link is set by
    // hand before the removal.
    item->manager = spawn->manager;
    GameObject& other = C(1);
    // Fills the fields of a second character that can point at an item, with their kinds. Removing
    // deletes the item, so a pointer left in any of them would dangle, and a kind left beside a
    // null pointer would be wrong as well.
    other.interaction = item;
    other.interactionKind = kGlowPickupItem;
    other.interactFrameTarget = item;
    other.interactFrameKind = kGlowPickupItem;
    other.pendingPickUp = item;
    other.aimTarget = item;
    other.aimTargetKind = kItemAimCharacter;
    other.itemKind = kItemDeedPickUp;
    other.itemTarget = item;

    spawn->manager->RemoveGizmo(item, 0);

    EXPECT_EQ(ch.carriedHead, nullptr);
    EXPECT_EQ(ch.carryCurrent, nullptr);
    EXPECT_EQ(other.interaction, nullptr);
    EXPECT_EQ(other.interactionKind, kGlowNone);
    EXPECT_EQ(other.interactFrameTarget, nullptr);
    EXPECT_EQ(other.interactFrameKind, kGlowNone);
    EXPECT_EQ(other.pendingPickUp, nullptr);
    EXPECT_EQ(other.aimTarget, nullptr);
    EXPECT_EQ(other.aimTargetKind, kItemAimNone);
    EXPECT_EQ(other.itemTarget, nullptr);
}

TEST_F(WareTossTest, AnOwnedTypeAbove63LeavesNoBitAndWithoutACopyNothingIsThrown) {
    GameObject& ch = C(0);
    // The per-frame mask has 64 bits. A type index of 70 has no place in it and shifting by 70 is
    // undefined, so the throw must go ahead without setting a bit.
    types[kTossPet].typeIndex = 70;
    CarriedItem* r = Hold(ch, kTossPet, true);
    Char_ThrowItem(&ch, r, 0, nullptr);
    EXPECT_EQ(ch.thrownThisFrame, 0u);
    EXPECT_EQ(r->state, kCarryAway);

    // No current world: no copy can be made, so the owned item stays in
    // hand, unmarked and silent.
    types[kTossPet].typeIndex = 2;
    // The copy is made in the current world. The check has to come before any change to the
    // record, since the item must still be held, current and carried after the refused throw.
    WorldInfo_Current = nullptr;
    r = Hold(ch, kTossPet, true);
    GizItem* own = r->item;
    Char_ThrowItem(&ch, r, 0, nullptr);
    EXPECT_EQ(own->flight, nullptr);
    EXPECT_EQ(r->state, kCarryHeld);
    EXPECT_EQ(r->item, own);
    EXPECT_EQ(ch.carryCurrent, r);
    EXPECT_TRUE(own->IsCarried());
    EXPECT_EQ(ch.thrownThisFrame, 0u);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1) << "only the first throw sounds";
}

TEST_F(WareTossTest, DefaultItemsGivenAgainReplaceTheEarlierOnesInTheWorld) {
    const char* names[] = {"Pebble"};
    GizItemTypeList* kit = GizItemTypes_AttachNamesForTests(names, 1);
    ASSERT_NE(kit, nullptr);
    // Done in two steps because a plain assignment would build the new fixture before destroying
    // the old one, and both are attached to the same world.
    spawn.reset();  // the world's item manager with the kit's template instead
    spawn = std::make_unique<WareSpawnWorld>(&world, kit);
    auto data = std::make_unique<CharTypeData>();
    for (CharDefaultItem& d : data->defaultItems)
        d = {-1, 0};
    data->defaultItems[0] = {int16_t(kit->types[0].typeIndex), 0};
    CharTypeInfo info{};
    info.gameData = data.get();
    GameObject& ch = C(0);
    ch.type = &info;
    // Counts the items made from a template. The template itself has no template of its own and is
    // not counted.
    auto spawned = [&] {
        int32_t n = 0;
        for (GizmoBase* g = spawn->manager->gizmos.Head(); g; g = g->Next())
            n += static_cast<GizItem*>(g)->templateGizmo ? 1 : 0;
        return n;
    };
    // Each round must first remove the item given in the round before. Otherwise the world would
    // hold one more pebble each time, and the carried list would grow.
    for (int32_t round = 0; round < 3; ++round) {
        CarriedItem* r = Char_GetDefaultItem(&ch, 0, 0);
        ASSERT_NE(r, nullptr) << round;
        EXPECT_EQ(ch.carriedHead, r);
        EXPECT_EQ(r->next, nullptr);
        EXPECT_EQ(spawned(), 1) << "round " << round;
    }
    // The type info and its data are locals of the test, so the character must let go of them
    // before the fixture is torn down.
    ch.type = nullptr;
}

// ---- Throw directions and targets ---------------------------------------------------------

TEST_F(WareTossTest, AGivenDirectionIsNormalisedToSpeedTwo) {
    CarriedItem* r = Hold(C(0), kTossRock);
    // The length is 5, so the unit direction is (0.6, 0, 0.8) and twice that is (1.2, 0, 1.6).
    const QoVec dir = {3.0f, 0.0f, 4.0f};
    Char_ThrowItem(&C(0), r, 0, &dir);
    ASSERT_NE(held->flight, nullptr);
    EXPECT_NEAR(held->flight->velocity.x, 1.2f, 1e-5f);
    EXPECT_NEAR(held->flight->velocity.z, 1.6f, 1e-5f);
}

TEST_F(WareTossTest, ARandomThrowGoesUpAtSpeedTwo) {
    CarriedItem* r = Hold(C(0), kTossRock);
    Char_ThrowItemRandom(&C(0), r);
    ASSERT_NE(held->flight, nullptr);
    // With r from 0 to 1 the direction is at most the square root of 6, about 2.45, long. Scaled
    // to 2, its upward part is at least about 1.63, so the bound of 1 holds for each random draw.
    const QoVec v = held->flight->velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.0f, 1e-4f);
    EXPECT_GT(v.y, 1.0f);  // (2r - 1, 2, 2r - 1): mostly upward
}

TEST_F(WareTossTest, ACharacterTargetIsKeptInTheFlightOnlyWithTheAimLockOrAnAutoCollectingType) {
    const struct {
        uint32_t lock;
        uint64_t extraFlags;
        int32_t noTarget;
        bool kept;
    } cases[] = {
        {0, 0, 0, false},
        {kCharAimLock, 0, 0, true},
        {0, kGizItemFlagTargetAutoCollects, 0, true},
        {kCharAimLock, 0, 1, false},
    };
    for (const auto& c : cases) {
        GameObject& ch = C(0);
        PlaceAt(1, 3.0f, 90.0f);  // to the right (+x)
        ch.itemTargetChar = &C(1);
        ch.aimFlags = c.lock;
        // Written afresh for each case, so the collecting flag of the third row does not leak into
        // the fourth.
        types[kTossRock].flags = kGizItemFlagThrow | c.extraFlags;
        CarriedItem* r = Hold(ch, kTossRock);
        Char_ThrowItem(&ch, r, c.noTarget, nullptr);
        GizItem* item = held;
        ASSERT_NE(item->flight, nullptr);
        EXPECT_EQ(item->thrower, c.kept ? &C(1) : nullptr) << c.lock << " " << c.noTarget;
        // Heading toward the target either way.
        EXPECT_GT(item->flight->velocity.x, 1.0f);
        EXPECT_NEAR(item->flight->velocity.z, 0.0f, 1e-3f);
        // A throw uses up the lock it was made with, so the next one does not home in unless the
        // character locks on again.
        if (c.kept && c.lock) {
            EXPECT_FALSE(ch.aimFlags & kCharAimLock);
        }
    }
}

TEST_F(WareTossTest, ADestructibleTargetComesBeforeACharacterAndAPlugAfter) {
    GameObject& ch = C(0);
    BlowUp blowUp;
    blowUp.position = {-2.0f, 0.0f, 0.0f};  // to the left
    GizmoPlug plug;
    plug.position = {0.0f, 0.0f, -2.0f};  // behind
    PlaceAt(1, 3.0f, 90.0f);              // to the right
    // Each target lies in its own direction, so the sign of the velocity tells which one was
    // chosen: left for the destructible, right for the character, behind for the plug, and ahead
    // when there is none.
    const struct {
        void* blowUp;
        GameObject* other;
        void* plug;
        float vx, vz;        // the sign of the throw direction
        int32_t flightKind;  // what the flight homes in on
    } cases[] = {
        {&blowUp, &C(1), &plug, -1, 0, kItemFlightNoTarget},
        {nullptr, &C(1), &plug, 1, 0, kItemFlightNoTarget},  // not locked on: a free arc
        {nullptr, nullptr, &plug, 0, -1, kItemFlightToGizmo},
        {nullptr, nullptr, nullptr, 0, 1, kItemFlightNoTarget},
    };
    for (const auto& c : cases) {
        ch.itemTargetBlowUp = c.blowUp;
        ch.itemTargetChar = c.other;
        ch.itemTargetPlug = c.plug;
        CarriedItem* r = Hold(ch, kTossRock);
        Char_ThrowItem(&ch, r, 0, nullptr);
        const QoVec v = held->flight->velocity;
        // Reduces each component to -1, 0 or 1, with 0.5 as the threshold, so the small drift from
        // the angle arithmetic counts as zero.
        EXPECT_EQ(v.x > 0.5f ? 1 : v.x < -0.5f ? -1 : 0, c.vx);
        EXPECT_EQ(v.z > 0.5f ? 1 : v.z < -0.5f ? -1 : 0, c.vz);
        // The flight keeps what it was thrown at: the blow-up it lands on,
        // the plug it is given to.
        const ItemFlightTarget& t = ItemFlight_Of(held->flight)->target;
        EXPECT_EQ(t.kind, c.flightKind);
        EXPECT_EQ(t.blowUp, c.blowUp ? &blowUp : nullptr);
        // A plug is recorded only when neither of the higher choices is present; in the first two
        // rows it is set on the character but must be ignored.
        EXPECT_EQ(t.plug, !c.blowUp && !c.other && c.plug ? &plug : nullptr);
    }
}

// A throw kept on its character homes in on her middle; when the type
// collects at its target she is its receiver, who catches it.
TEST_F(WareTossTest, AThrowAtACharacterHomesInAndACollectingTypeMakesHerTheReceiver) {
    GameObject& ch = C(0);
    PlaceAt(1, 3.0f, 90.0f);
    // The order matters: the collecting flag is added to the type and never removed, so the plain
    // case has to run first.
    for (const bool collects : {false, true}) {
        if (collects)
            types[kTossRock].flags |= kGizItemFlagTargetAutoCollects;
        ch.itemTargetChar = &C(1);
        // Set again in each round, because a throw that kept its target clears the lock.
        ch.aimFlags |= kCharAimLock;
        CarriedItem* r = Hold(ch, kTossRock);
        Char_ThrowItem(&ch, r, 0, nullptr);
        ASSERT_NE(held->flight, nullptr);
        const ItemFlightRecord* f = ItemFlight_Of(held->flight);
        EXPECT_EQ(f->target.kind, kItemFlightToCharacter);
        EXPECT_EQ(f->target.character, &C(1));
        EXPECT_EQ(held->flight->callbacks.move, &ItemFlight_HomeStep);
        EXPECT_EQ(f->receiver, collects ? &C(1) : nullptr);
        EXPECT_EQ((f->itemFlags & kItemFlightHasReceiver) != 0, collects);
    }
}

// ---- Putting down and dropping ------------------------------------------------------------

TEST_F(WareTossTest, PuttingDownGoesAheadWithTheCharactersVelocityAndTheModeOfTheType) {
    // For the rock, 0 stays 0 and any other mode tried, 1 or 5, becomes 1, which may be picked up.
    // The hide_inside type is launched with 2 whatever the mode.
    const struct {
        int32_t type;
        int32_t mode;
        int32_t launch;
    } cases[] = {
        {kTossRock, 0, 0}, {kTossRock, 1, 1}, {kTossRock, 5, 1},
        {kTossHide, 0, 2}, {kTossHide, 1, 2},
    };
    CharContextId_GizItem = 9;
    for (const auto& c : cases) {
        GameObject& ch = C(0);
        // A full turn is 65536, so 16384 is 90 degrees. The item gets 0.5 ahead and 0.5 up plus
        // the character's own movement: x is 0.5 + 1.0 = 1.5 and z is the 0.25 of the character
        // alone.
        ch.heading = 16384;  // faces +x
        ch.vel = {1.0f, 0.0f, 0.25f};
        // Set again for each case, since putting an item down resets it and the check would
        // otherwise pass without doing anything.
        ch.ctx.contextId = 9;  // in the item state
        CarriedItem* r = Hold(ch, c.type);
        GizItem* item = Char_PutDownItem(&ch, r, c.mode, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ch.ctx.contextId, kCharContextNone) << "putting down ends the item state";
        EXPECT_EQ(ItemFlight_Of(item->flight)->throwFlags, c.launch);
        EXPECT_NEAR(item->flight->velocity.x, 1.5f, 1e-5f);
        EXPECT_NEAR(item->flight->velocity.y, 0.5f, 1e-5f);
        EXPECT_NEAR(item->flight->velocity.z, 0.25f, 1e-4f);
        EXPECT_EQ(Sfx_PlayRecord.calls, 0);  // no throw sound
    }
}

TEST_F(WareTossTest, DroppingNearTwiceTakesTwoAnglesOfTheSeedSequence) {
    const struct {
        int32_t type;
        float speed;
    } cases[] = {{kTossRock, 1.25f}, {kTossGun, 1.5f}};
    for (const auto& c : cases) {
        GameObject& ch = C(0);
        ch.dropSeed = 0;
        ch.vel = {0.5f, 0.0f, 0.0f};
        uint16_t seed = 0;
        QoVec seen[2];
        for (int32_t k = 0; k < 2; ++k) {
            CarriedItem* r = Hold(ch, c.type);
            GizItem* item = r->item;
            Char_DropItemNear(&ch, r, 0, nullptr);
            // The test repeats the seed formula with 16-bit wrap. From 0 the seeds are 1 and then
            // 9422, which as parts of a turn are about 0.005 and 51.8 degrees.
            seed = uint16_t(seed * 9421u + 1u);
            EXPECT_EQ(ch.dropSeed, seed);
            const float a = float(seed) * 6.2831853f / 65536.0f;
            ASSERT_NE(item->flight, nullptr);
            seen[k] = item->flight->velocity;
            // The speed points along the seed's angle, sine on x and cosine on z, and the
            // character's 0.5 on x is added. The upward part equals the speed alone: 1.25 for the
            // rock and 1.5 for the gun.
            EXPECT_NEAR(seen[k].x, c.speed * std::sin(a) + 0.5f, 1e-4f);
            EXPECT_NEAR(seen[k].y, c.speed, 1e-5f);
            EXPECT_NEAR(seen[k].z, c.speed * std::cos(a), 1e-4f);
            EXPECT_EQ(ItemFlight_Of(item->flight)->throwFlags, 1);
        }
        EXPECT_NE(seen[0].x, seen[1].x);
    }
    // A given velocity leaves the seed alone.
    GameObject& ch = C(0);
    const QoVec v = {0, 3, 0};
    CarriedItem* r = Hold(ch, kTossRock);
    const uint16_t before = ch.dropSeed;
    // With a velocity given, no angle is needed. The seed must not advance, or later drops would
    // land elsewhere depending on unrelated ones.
    Char_DropItemNear(&ch, r, 3, &v);
    EXPECT_EQ(ch.dropSeed, before);
    EXPECT_EQ(held->flight->velocity.y, 3.0f);
}

TEST_F(WareTossTest, DroppingEndsSwordFightingWithoutASwordUnlessForReasonThree) {
    // Turns the gun type into a sword for this test; the rock is the item being dropped.
    types[kTossGun].flags = kGizItemFlagSword;
    const struct {
        int32_t reason;
        bool sword;  // a sword stays carried
        // The state expected after the drop. It ends when no sword is left in the carried list,
        // but not for reason 3, and a sword that is still carried keeps it going.
        uint8_t after;
    } cases[] = {{0, false, 0}, {3, false, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        GameObject& ch = C(0);
        // Drops whatever the case before left behind, above all the sword, which would otherwise
        // decide the next result.
        Char_ResetCarry(&ch);
        CarriedItem* r = Char_PickUpItem(&ch, NewItem(kTossRock), 0, 0, 0, 0.0f, 0);
        ASSERT_NE(r, nullptr);
        if (c.sword) {
            ASSERT_NE(Char_PickUpItem(&ch, NewItem(kTossGun), 0, 0, 1, 0.0f, 0), nullptr);
        }
        ch.swordFight = 1;
        Char_DropItemNear(&ch, r, c.reason, nullptr);
        EXPECT_EQ(ch.swordFight, c.after) << c.reason << " " << c.sword;
    }
}

// ---- Free launches ---------------------------------------------------------------------------

TEST_F(WareTossTest, AFreeLaunchNeedsAVelocityAndAnItemThatNeitherFliesNorIsUsedUp) {
    const QoVec v = {0, 1, 0};
    GizItem* flying = NewItem(kTossRock);
    // The flight is attached by hand. Launching again would replace a part that is still in the
    // pool, so the call must refuse and return 0.
    flying->flight = WareTossTestFly(flying, 0, 0.0f);
    GizItem* used = NewItem(kTossRock);
    used->flagsA |= kGizItemUsedUp;
    GizItem* plain = NewItem(kTossRock);
    EXPECT_EQ(GizItem_Launch(nullptr, 1, nullptr, nullptr, &v, nullptr, 1.0f), 0);
    EXPECT_EQ(GizItem_Launch(plain, 1, nullptr, nullptr, nullptr, nullptr, 1.0f), 0);
    EXPECT_EQ(GizItem_Launch(flying, 1, nullptr, nullptr, &v, nullptr, 1.0f), 0);
    EXPECT_EQ(GizItem_Launch(used, 1, nullptr, nullptr, &v, nullptr, 1.0f), 0);

    const QoMtx start = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 0, 0, 1}}};
    ASSERT_EQ(GizItem_Launch(plain, 1, nullptr, &start, &v, &C(2), 6.0f), 1);
    // A strong free launch gives 2 + 1 = 3: unlike a player's plain throw, it may be picked up.
    // The weak one further down has just the 1 and no high-launch flag.
    EXPECT_EQ(ItemFlight_Of(plain->flight)->throwFlags, 3);
    // The character passed in fills both the holder and the thrower field, although nothing was
    // ever carried.
    EXPECT_EQ(plain->holder, &C(2));
    EXPECT_EQ(plain->thrower, &C(2));
    EXPECT_FLOAT_EQ(plain->life, 6.0f);
    EXPECT_FLOAT_EQ(plain->current.x, 4.0f);
    GizItem* weak = NewItem(kTossRock);
    ASSERT_EQ(GizItem_Launch(weak, 0, nullptr, &start, &v, nullptr, 1.0f), 1);
    EXPECT_EQ(ItemFlight_Of(weak->flight)->throwFlags, 1);
    EXPECT_FALSE(weak->flagsB & kGizItemLaunchHigh);
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(WareTossTest, OnlyAShownActiveFreeAvailableItemIsPickable) {
    // The first two rows pass, and each later row spoils one condition: hidden, inactive, carried,
    // used up, not available, or still waiting to respawn. A timer of -1 counts as run out, while
    // 0.1 does not.
    const struct {
        uint16_t flags;
        uint16_t flagsA, flagsB;
        float respawn;
        int32_t pickable;
    } cases[] = {
        {kGizmoVisible | kGizmoActive, 0, kGizItemAvailable, 0.0f, 1},
        {kGizmoVisible | kGizmoActive, 0, kGizItemAvailable, -1.0f, 1},
        {kGizmoActive, 0, kGizItemAvailable, 0.0f, 0},
        {kGizmoVisible, 0, kGizItemAvailable, 0.0f, 0},
        {kGizmoVisible | kGizmoActive, 0, kGizItemAvailable | kGizItemCarried, 0.0f, 0},
        {kGizmoVisible | kGizmoActive, kGizItemUsedUp, kGizItemAvailable, 0.0f, 0},
        {kGizmoVisible | kGizmoActive, 0, 0, 0.0f, 0},
        {kGizmoVisible | kGizmoActive, 0, kGizItemAvailable, 0.1f, 0},
    };
    for (const auto& c : cases) {
        GizItem* item = NewItem(kTossRock);
        item->flags = c.flags;
        item->flagsA = c.flagsA;
        item->flagsB = c.flagsB;
        item->respawnTimer = c.respawn;
        EXPECT_EQ(GizItem_IsPickable(item, 0.0f, 0), c.pickable)
            << c.flags << " " << c.flagsA << " " << c.flagsB << " " << c.respawn;
    }
    EXPECT_EQ(GizItem_IsPickable(nullptr, 0.0f, 1), 0);
}

TEST_F(WareTossTest, AFlyingItemIsPickableAboveItsValueOnlyWhenRaised) {
    GizItem* item = NewItem(kTossRock);
    item->flagsA = 0;
    item->flagsB = kGizItemAvailable;
    item->flight = WareTossTestFly(item, 1, 5.0f);
    // The flight's remaining life of 5 is compared with the asked value, and equality is enough.
    // Asking for 7 fails without the last argument, and the refused query must not change the
    // life.
    EXPECT_EQ(GizItem_IsPickable(item, 5.0f, 0), 1);
    EXPECT_EQ(GizItem_IsPickable(item, 3.0f, 0), 1);
    EXPECT_EQ(GizItem_IsPickable(item, 7.0f, 0), 0);
    EXPECT_EQ(ItemFlight_LifeLeft(item->flight), 5.0f);
    // With the last argument set, the query is not a pure one: it lifts the remaining life to the
    // asked 7 and then accepts.
    EXPECT_EQ(GizItem_IsPickable(item, 7.0f, 1), 1);
    EXPECT_EQ(ItemFlight_LifeLeft(item->flight), 7.0f);
}

TEST_F(WareTossTest, RespawnHurriesWhenMoreItemsWaitThanPlayersLackTheType) {
    // Two present players; the waiting items: hidden, marked, unplaced, with
    // a flight value above 0.
    for (int32_t i = 0; i < 2; ++i) {
        C(i).charFlags = kCharFlagInUse | kCharFlagActive;
        PlayerCharacters[i] = &C(i);
    }
    // Builds one item of the kind that counts as waiting. The flight value passed in is what the
    // query compares and, for the smallest one, lowers.
    auto waiting = [&](float value) {
        GizItem* w = NewItem(kTossRock);
        w->flags = kGizmoActive;
        w->SetMarked(true);
        w->flight = WareTossTestFly(w, 0, value);
        return w;
    };
    GizItem* item = NewItem(kTossRock);
    GizItem* a = waiting(4.0f);
    GizItem* b = waiting(2.5f);
    GizItem* shown = waiting(0.5f);
    // Its 0.5 is the smallest value of the three. Counted by mistake, it would raise the number
    // waiting to 3, and already the first query would say hurry.
    shown->flags |= kGizmoVisible;                   // not hidden: does not count
    EXPECT_EQ(GizItem_ShouldHurryRespawn(item), 0);  // 2 waiting, 2 players lack it
    EXPECT_EQ(ItemFlight_LifeLeft(b->flight), 2.5f);

    CarriedItem rec = {};
    rec.item = NewItem(kTossRock);
    // Now one player lacks the type while two items wait. The query returns 1 and also changes
    // state: the smallest flight value, 2.5, is cut to 1, and the other stays at 4.
    C(1).carriedHead = &rec;  // one player has it: 2 > 1
    EXPECT_EQ(GizItem_ShouldHurryRespawn(item), 1);
    EXPECT_EQ(ItemFlight_LifeLeft(b->flight), 1.0f);  // the smallest comes down to 1
    EXPECT_EQ(ItemFlight_LifeLeft(a->flight), 4.0f);

    // Each of the next three conditions switches the hurry off by itself: an exploding type, an
    // item with a placement, and no current world. The earlier one is undone before the next is
    // tried.
    types[kTossRock].flags |= kGizItemFlagExplode;
    EXPECT_EQ(GizItem_ShouldHurryRespawn(item), 0);
    types[kTossRock].flags &= ~kGizItemFlagExplode;
    item->placement.SetPlaced(true);
    EXPECT_EQ(GizItem_ShouldHurryRespawn(item), 0);
    item->placement.SetPlaced(false);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(GizItem_ShouldHurryRespawn(item), 0);
    // The record is a local of the test, so the character must not keep pointing at it during
    // TearDown.
    C(1).carriedHead = nullptr;
}

TEST_F(WareTossTest, ReachAndBoxTouchIncludeTheirBoundaries) {
    GizItem* object = NewItem(kTossRock);
    GizItem* item = NewItem(kTossRock);
    object->position = {0, 0, 0};
    item->radius = 0.6f;  // reach 1.0
    // Reach is a round distance: (0.8, 0.8) is about 1.13 away and fails. The box test goes axis
    // by axis: with half size 1 it passes up to 2.0 on each axis, even at (0, 2, 2), and with no
    // half size up to 1.0.
    const struct {
        QoVec at;
        int32_t reach, touch;
        int32_t touchPoint;  // without a half size the object is a point
    } cases[] = {
        {{1.0f, 0, 0}, 1, 1, 1},    {{0, 0, -1.0f}, 1, 1, 1},  {{1.01f, 0, 0}, 0, 1, 0},
        {{0.8f, 0.8f, 0}, 0, 1, 1}, {{2.0f, 0, 0}, 0, 1, 0},   {{2.01f, 0, 0}, 0, 0, 0},
        {{0, 2.0f, 2.0f}, 0, 1, 0}, {{0, 0, -2.01f}, 0, 0, 0},
    };
    const QoVec half = {1.0f, 1.0f, 1.0f};
    for (const auto& c : cases) {
        item->current = c.at;
        EXPECT_EQ(GizItem_InReachOf(object, item), c.reach) << c.at.x << " " << c.at.y;
        EXPECT_EQ(GizItem_TouchesBox(object, item, &half), c.touch) << c.at.x << " " << c.at.y;
        EXPECT_EQ(GizItem_TouchesBox(object, item), c.touchPoint) << c.at.x << " " << c.at.y;
    }
    EXPECT_EQ(GizItem_InReachOf(nullptr, item), 0);
    EXPECT_EQ(GizItem_InReachOf(object, nullptr), 0);
    EXPECT_EQ(GizItem_TouchesBox(nullptr, item, &half), 0);
}

// ---- The aim search ----------------------------------------------------------------------------

TEST_F(WareTossTest, ACharacterReplacesAnEarlierOneOnlyWhenBothCloserAndStraighterAhead) {
    // A later candidate has to be both closer and at a smaller angle. In the first row the second
    // one is straighter but farther, in the next closer but wider, so the first stays. A third at
    // distance 1 and 2 degrees beats both.
    const struct {
        float d[3], a[3];
        int32_t count;
        int32_t winner;  // -1 none
    } cases[] = {
        {{2, 3}, {10, 5}, 2, 1},       {{3, 2}, {5, 10}, 2, 1}, {{2, 3, 1}, {10, 5, 2}, 3, 3},
        {{3, 2, 1}, {5, 10, 2}, 3, 3}, {{3, 1}, {5, -2}, 2, 2}, {{3}, {150}, 1, -1},  // behind
        {{0.7f}, {0}, 1, -1},   // too near (0.49 <= 0.5476)
        {{0.75f}, {0}, 1, 1},   // 0.5625
        {{4.0f}, {0}, 1, -1},   // 16 is not below 16
        {{3.9f}, {29}, 1, 1},   //
        {{3.9f}, {31}, 1, -1},  // beyond the 30 degree limit
    };
    C(0).charFlags = kCharFlagInUse | kCharFlagActive;
    Hold(C(0), kTossRock);
    for (const auto& c : cases) {
        // Switches off the characters placed by the case before, which would otherwise still be
        // candidates.
        for (int32_t i = 1; i < kWareTossChars; ++i)
            C(i).charFlags = 0;
        for (int32_t i = 0; i < c.count; ++i)
            PlaceAt(i + 1, c.d[i], c.a[i]);
        const int32_t found = Aim();
        EXPECT_EQ(found, c.winner >= 0 ? 1 : 0) << c.d[0] << "/" << c.a[0];
        EXPECT_EQ(C(0).aimTarget, c.winner >= 0 ? &C(c.winner) : nullptr)
            << c.d[0] << "/" << c.a[0];
        EXPECT_EQ(C(0).aimTargetKind, c.winner >= 0 ? kItemAimCharacter : kItemAimNone);
    }
}

TEST_F(WareTossTest, CharactersOfTheSameSideOrExcludedAreNoTargetsButABananaIgnoresSides) {
    // Either side bit of 0x1 or 0x10000 makes a target; no bit means the same side as the thrower.
    // The banana row has no bit and is still found, while the last three rows each exclude a
    // character that would otherwise qualify.
    const struct {
        int32_t type;
        uint32_t side;
        uint64_t team;
        uint32_t aimFlags;
        int32_t noChars;
        bool found;
    } cases[] = {
        {kTossRock, 0x1, 0, 0, 0, true},
        {kTossRock, 0x10000, 0, 0, 0, true},
        {kTossRock, 0, 0, 0, 0, false},
        {kTossBanana, 0, 0, 0, 0, true},
        {kTossRock, 0x1, uint64_t(1) << 1, 0, 0, false},
        {kTossRock, 0x1, 0, kCharAimNoAim, 0, false},
        {kTossRock, 0x1, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        PlaceAt(1, 2.0f, 0.0f);
        C(1).sideFlags = c.side;
        // Set after PlaceAt, which writes its own side flags. The two globals below are assigned
        // in each case, so no earlier exclusion stays in force.
        C(1).aimFlags = c.aimFlags;
        Game_TargetTeamMask = c.team;
        Game_NoCharacterTargets = c.noChars;
        Hold(C(0), c.type);
        EXPECT_EQ(Aim(), c.found ? 1 : 0) << c.type << " " << c.side << " " << c.team;
    }
}

TEST_F(WareTossTest, APlugAheadIsTakenFirstAndACharacterReplacesItOnlyCloserAndStraighter) {
    GizmoPlug plug;
    PlugTestLevel level;
    PlugTestLevel::Set(level.Link(&plug), AtAngle(1.0f, 25.0f), 0x4);
    Hold(C(0), kTossRock);
    // The plug lies at distance 1 and 25 degrees. A character at 2 and 5 degrees is straighter but
    // farther, and one at 0.9 and 26 degrees is closer but wider, so the plug stays. At 0.9 and 20
    // degrees the character wins on both counts.
    const struct {
        float d, a;
        uint16_t ids;
        int32_t kind;
    } cases[] = {
        {2.0f, 5.0f, 0x4, kItemAimPlug},
        {0.9f, 20.0f, 0x4, kItemAimCharacter},
        {0.9f, 26.0f, 0x4, kItemAimPlug},
        {2.0f, 5.0f, 0x2, kItemAimCharacter},  // the plug takes none of the carried ids
        {2.0f, 5.0f, 0, kItemAimCharacter},
    };
    for (const auto& c : cases) {
        PlaceAt(1, c.d, c.a);
        C(0).throwablePlugIds = c.ids;
        ASSERT_EQ(Aim(), 1);
        EXPECT_EQ(C(0).aimTargetKind, c.kind) << c.d << "/" << c.a;
        EXPECT_EQ(C(0).aimTarget,
                  c.kind == kItemAimPlug ? static_cast<void*>(&plug) : static_cast<void*>(&C(1)));
    }
    // With the character out of the way a result of 0 can only mean that the plug was refused.
    C(1).charFlags = 0;
    C(0).throwablePlugIds = 0x4;
    plug.options |= kPlugNotThrowTarget;  // nor is one marked so
    EXPECT_EQ(Aim(), 0);
    // Replaces the whole option word, which also removes the mark set before. The plug is found
    // again while empty, so the refusal after it has been filled comes from the held item.
    plug.options = kPlugKeepsItem;
    ASSERT_EQ(Aim(), 1);
    plug.heldItem = NewItem(kTossRock);  // a full plug is no target
    plug.pluggedMask = 0x4;
    EXPECT_EQ(Aim(), 0);
}

TEST_F(WareTossTest, ADestructibleIsATargetOnlyForTheItemItNeeds) {
    BlowUpTestWorld blowUps;
    BlowUp& b = *blowUps.Add({0.0f, 0.0f, 2.0f});
    BlowUpData& kind = *b.data;
    // Some flags need a matching capability of the thrower, as the rows for fire and shiny show
    // with and without it. Adding 0x200000 refuses an otherwise good target. The last rows bracket
    // the limits: 1.5 in height passes and 1.6 does not, 29.5 degrees passes and 30.5 does not.
    const struct {
        uint64_t flags;
        int32_t type;
        uint64_t mask;
        float y;
        float angle;
        bool found;
    } cases[] = {
        {0x100000, kTossRock, 0, 0, 0, false},
        {0x100000, kTossRock, kGizItemFlagCanDestroyFire, 0, 0, true},
        {0x100, kTossRock, 0, 0, 0, false},
        {0x10000, kTossRock, kGizItemFlagCanDestroyShiny, 0, 0, true},
        {0x40, kTossRock, 0, 0, 0, true},
        {0x800, kTossBanana, 0, 0, 0, false},
        {0x1, kTossRock, 0, 0, 0, false},
        {0x40 | 0x200000, kTossRock, 0, 0, 0, false},
        {0x40, kTossRock, 0, 1.5f, 0, true},
        {0x40, kTossRock, 0, 1.6f, 0, false},
        {0x40, kTossRock, 0, 0, 29.5f, true},
        {0x40, kTossRock, 0, 0, 30.5f, false},
    };
    for (const auto& c : cases) {
        kind.flags = c.flags;
        b.position = AtAngle(2.0f, c.angle, c.y);
        Hold(C(0), c.type);
        // The capability is written straight into the character and is not taken from the held
        // item, so item type and ability can be varied apart.
        C(0).capabilityMask = c.mask;
        EXPECT_EQ(Aim(), c.found ? 1 : 0) << std::hex << c.flags << " " << c.y << " " << c.angle;
        if (c.found) {
            EXPECT_EQ(C(0).aimTarget, &b);
            EXPECT_EQ(C(0).aimTargetKind, kItemAimDestructible);
        }
    }
    // The game's filter may refuse it.
    kind.flags = 0x40;
    b.position = {0, 0, 2};
    // A return value other than 0 refuses. The destructible is the same kind that was accepted in
    // the table above, so the filter alone explains the result.
    Game_AimDestructibleFilter = [](GameObject*, BlowUp*) { return 1; };
    EXPECT_EQ(Aim(), 0);
}

TEST_F(WareTossTest, WithoutAMatchingItemOrWithNoAimTheResultIsCleared) {
    PlaceAt(1, 2.0f, 0.0f);
    // Leftovers of an earlier search. Finding nothing must also wipe target, kind and range bits,
    // since callers that read the fields later would otherwise act on an old target.
    C(0).aimTarget = &C(3);
    C(0).aimTargetKind = kItemAimCharacter;
    C(0).aimRangeBits = kItemAimBlocked;
    Hold(C(0), kTossHide);  // hide_inside only: no throw flag
    EXPECT_EQ(Aim(), 0);
    EXPECT_EQ(C(0).aimTarget, nullptr);
    EXPECT_EQ(C(0).aimTargetKind, kItemAimNone);
    EXPECT_EQ(C(0).aimRangeBits, 0);
    Hold(C(0), kTossRock);
    EXPECT_EQ(Aim(0x80000000u), 0) << "no high-word flag on the rock";
    C(0).aimFlags = kCharAimNoAim;
    EXPECT_EQ(Aim(), 0);
    // A null character is accepted and simply finds nothing.
    EXPECT_EQ(Char_FindAimTarget(&world, nullptr, 0x20), 0);
}

TEST_F(WareTossTest, ScreenAimingTakesTheNearestToTheCursorAndMarksFarTargets) {
    GameRules.itemsUsingTargeting = 1;
    CharContextId_Throw_Targeting = 7;
    // The screen: x and z of the world at a tenth.
    ScreenPoint_Hook = [](const GameObject*, const QoVec* p, float out[2]) {
        out[0] = p->x * 0.1f;
        out[1] = p->z * 0.1f;
        return 1;
    };
    Hold(C(0), kTossRock);
    // Not aiming and no quick targeting: nothing.
    PlaceAt(1, 8.0f, 0.0f);
    EXPECT_EQ(Aim(), 0);
    // The aim state is what switches the screen search on; the same character ahead was not found
    // just before.
    C(0).ctx.contextId = 7;
    C(0).smCursor[0] = 0.0f;
    C(0).smCursor[1] = 0.7f;
    // (0, 0.8): dx 0, dy 0.1, far (64 >= 36).
    ASSERT_EQ(Aim(), 1);
    EXPECT_EQ(C(0).aimTarget, &C(1));
    EXPECT_EQ(C(0).aimRangeBits, kItemAimFar);
    // It shows at 0.72 and so is 0.02 from the cursor at 0.7, against 0.1 for the first. Closeness
    // on the screen decides here and not the distance and angle rule of the other search.
    PlaceAt(2, 7.2f, 0.0f);  // nearer to the cursor: replaces
    ASSERT_EQ(Aim(), 1);
    EXPECT_EQ(C(0).aimTarget, &C(2));
    C(0).smCursor[0] = 0.15f;  // |dx| 0.15: outside the window
    EXPECT_EQ(Aim(), 0);
}

}  // namespace

namespace {

// A wall across +z at z = 1.5 (from x -2 to 2, y 0 to 4), and a character
// model whose throw locator (model locator 3) is set.
class WareTossWallTest : public WareTossTest {
protected:
    void SetUp() override {
        WareTossTest::SetUp();
        // The physics keeps its pool, settings and materials in globals. They are cleared before
        // the world is made, so bodies of an earlier test cannot affect this one.
        PholmPool_ResetForTests();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
        PholmMaterial_SetDefaults();
        WorldQueryResetForTests();
        world_.reset(new PholmWorld(64));
        // The sizes are halves: the wall is 4 wide, 4 high and 0.2 deep. With its centre at height
        // 2 and z 1.5 it fills z from 1.4 to 1.6.
        wall_ = new RigidBody(nullptr, new BoxGeom({2.0f, 2.0f, 0.1f, 0.0f}));
        wall_->SetMatrix(Pose(0.0f, 2.0f, 1.5f));
        ASSERT_TRUE(world_->AddEntity(wall_));
        World_SetCollisionScene(nullptr, world_.get());
        typeData_.reset(new CharTypeData());
        // Clears all the locators to -1, meaning none, so that the throw locator set next is the
        // only one the model offers.
        for (int8_t& l : typeData_->singleLocators)
            l = -1;
        typeData_->singleLocators[kCharLocThrow] = 3;
        typeInfo_.gameData = typeData_.get();
        model_.definition = &def_.def;
        GameObject& ch = C(0);
        ch.type = &typeInfo_;
        ch.model = &model_;
        QoMtxSetIdentity(&ch.locators[3]);
        // A scale of 2 makes it visible whether the throw normalises the hand's axes; the first
        // wall test expects 1 on the diagonal.
        for (int32_t r = 0; r < 3; ++r)
            ch.locators[3].m[r][r] = 2.0f;  // scaled axes: normalised by the throw
    }
    void TearDown() override {
        // The world query is told to forget the collision scene before the world is deleted. The
        // wall goes after the world that refers to it, and the physics pool is reset last.
        WorldQueryResetForTests();
        world_.reset();
        delete wall_;
        PholmPool_ResetForTests();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
        WareTossTest::TearDown();
    }
    // The throw locator at a point.
    void HandAt(QoVec p) {
        QoMtx& m = C(0).locators[3];
        // The fourth row holds the translation, so the axes and their scale stay as SetUp left
        // them.
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
    }

    struct WorldDeleter {
        void operator()(PholmWorld* w) const { delete w; }
    };
    std::unique_ptr<PholmWorld, WorldDeleter> world_;
    RigidBody* wall_ = nullptr;
    CharModelFixtureDef def_{true, {3}};
    CharModel model_{};
    CharTypeInfo typeInfo_{};
    std::unique_ptr<CharTypeData> typeData_;
};

TEST_F(WareTossWallTest, AThrowThroughAWallGoesBackFromTheCharacter) {
    GameObject& ch = C(0);  // at the origin, 2 high: the ray starts at y 1.5
    const struct {
        QoVec hand;
        bool obstructed;
    } cases[] = {
        {{0.3f, 1.5f, 0.5f}, false},
        {{0.3f, 1.5f, 2.0f}, true},
    };
    for (const auto& c : cases) {
        HandAt(c.hand);
        CarriedItem* r = Hold(ch, kTossRock);
        Char_ThrowItem(&ch, r, 0, nullptr);
        const FlyingPart* f = held->flight;
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->matrix.m[0][0], 1.0f);   // axes normalised
        EXPECT_FLOAT_EQ(f->matrix.m[3][1], 1.75f);  // the hand's height + centre height
        if (c.obstructed) {
            // Back toward the character: -z at speed 2, from its x and z.
            EXPECT_LT(f->velocity.z, -1.9f);
            EXPECT_NEAR(std::hypot(f->velocity.x, f->velocity.z), 2.0f, 1e-4f);
            EXPECT_FLOAT_EQ(f->matrix.m[3][0], 0.0f);
            EXPECT_FLOAT_EQ(f->matrix.m[3][2], 0.0f);
        } else {
            // An open throw has about 4 units a second along the heading, while the one turned
            // back has 2.
            EXPECT_GT(f->velocity.z, 3.9f);  // along the heading
            EXPECT_FLOAT_EQ(f->matrix.m[3][0], 0.3f);
            EXPECT_FLOAT_EQ(f->matrix.m[3][2], 0.5f);
        }
        EXPECT_EQ(Sfx_PlayRecord.sound, 154);  // launched and heard either way
    }
}

TEST_F(WareTossWallTest, PuttingDownThroughAWallGoesBackAtHalfSpeed) {
    GameObject& ch = C(0);
    HandAt({0.0f, 1.0f, 2.0f});
    CarriedItem* r = Hold(ch, kTossRock);
    GizItem* item = Char_PutDownItem(&ch, r, 0, nullptr);
    ASSERT_NE(item, nullptr);
    // A put-down has 0.5 along the ground, and behind a wall this is turned round. The upward 0.5
    // stays the same, and the start moves from the hand at z 2 back to the character at z 0.
    EXPECT_NEAR(item->flight->velocity.z, -0.5f, 1e-4f);
    EXPECT_NEAR(item->flight->velocity.y, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(item->flight->matrix.m[3][2], 0.0f);
}

TEST_F(WareTossWallTest, ATargetBehindTheWallIsBlockedUnlessFarOrExempt) {
    Hold(C(0), kTossRock);
    PlaceAt(1, 3.0f, 0.0f);  // behind the wall
    // The search still succeeds for a target behind the wall. The line test only marks it in the
    // range bits, so callers must look at those and not at the return value alone.
    ASSERT_EQ(Aim(), 1);
    EXPECT_EQ(C(0).aimRangeBits, kItemAimBlocked);
    // The flag skips the line test, so the same target behind the same wall comes back with no
    // bits. It is cleared again before the last case, which has to pass the test by itself.
    C(0).aimFlags = kCharAimNoLineTest;
    ASSERT_EQ(Aim(), 1);
    EXPECT_EQ(C(0).aimRangeBits, 0);
    C(0).aimFlags = 0;
    // At 1.2 the target stands before the wall's near face at 1.4, so the line to it is free.
    PlaceAt(1, 1.2f, 0.0f);  // before it
    ASSERT_EQ(Aim(), 1);
    EXPECT_EQ(C(0).aimRangeBits, 0);
}

}  // namespace

namespace {

// Screen aiming in the aim state (row 7): the screen shows x and z at a
// tenth, the cursor at (0, 0.7).
class WareTossAimTest : public WareTossTest {
protected:
    void SetUp() override {
        WareTossTest::SetUp();
        ItemFlagSeamsResetForTests();
        GameRules.itemsUsingTargeting = 1;
        CharContextId_Throw_Targeting = 7;
        ScreenPoint_Hook = [](const GameObject*, const QoVec* p, float out[2]) {
            out[0] = p->x * 0.1f;
            out[1] = p->z * 0.1f;
            return 1;
        };
        GameObject& ch = C(0);
        ch.playerIndex = 0;
        ch.input = &pad;
        // The character is already in the aim state, so a test sees the search run on its first
        // update. Tests about entering the state set another one first.
        ch.ctx.contextId = 7;
        ch.ctx.ctxAnim = -1;
        ch.smCursor[1] = 0.7f;
        Hold(ch, kTossRock);
        // A long frame of 0.4 seconds lets the timers cross their limits within a few updates, and
        // the tests count on this value.
        GameFrameTime = 0.4f;
    }
    void TearDown() override {
        ItemFlagSeamsResetForTests();
        WareTossTest::TearDown();
    }
    PadInput pad{};
};

TEST_F(WareTossAimTest, ALostTargetStaysRememberedForItsTimeThenGoes) {
    GameObject& ch = C(0);
    pad.held = kPadInputCarry;
    // The time a target is remembered. At 0.4 a frame it lasts two frames after the target is
    // lost: 1.0 falls to 0.6, then 0.2, and on the third frame below zero.
    Game_AimRememberTime = 1.0f;
    PlaceAt(1, 8.0f, 0.0f);  // far: range bits 1
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.interaction, &C(1));
    EXPECT_EQ(ch.interactionKind, 9);
    EXPECT_FLOAT_EQ(ch.aimTimer, 0.4f);
    // A second sighting is needed here: finding the same target again is what fills the remembered
    // time and range bits.
    Char_UpdateAim(&world, &ch);  // the same target again: remembered
    EXPECT_FLOAT_EQ(ch.aimRememberTime, 1.0f);
    EXPECT_EQ(ch.aimRememberBits, kItemAimFar);

    C(1).charFlags = 0;                                                // gone from the search
    const struct { bool kept; } frames[] = {{true}, {true}, {false}};  // 0.6, 0.2, then -0.2
    for (const auto& f : frames) {
        Char_UpdateAim(&world, &ch);
        EXPECT_EQ(ch.interaction, f.kept ? static_cast<void*>(&C(1)) : nullptr);
        EXPECT_EQ(ch.interactionKind, f.kept ? 9 : 12);
        if (f.kept) {
            // The range bits come from the remembered ones, since the search itself no longer
            // finds anybody to measure.
            EXPECT_EQ(ch.aimRangeBits, kItemAimFar);
        }
    }
}

TEST_F(WareTossAimTest, AfterASecondReleasingTheButtonStopsTheSearch) {
    GameObject& ch = C(0);
    PlaceAt(1, 8.0f, 0.0f);
    // The limit of one second is compared before the frame's 0.4 is added: 0.9 still aims and
    // leaves 1.3. The next update finds more than a second with the button up and does nothing, so
    // the timer stays at 1.3.
    ch.aimTimer = 0.9f;  // released but still within the first second: aims
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.interaction, &C(1));
    // The result of the last update is wiped by hand, so that a null afterwards shows that no
    // search has written to it.
    ch.interaction = nullptr;
    ch.interactionKind = 0;
    Char_UpdateAim(&world, &ch);  // 1.3 s, released
    EXPECT_EQ(ch.interaction, nullptr);
    EXPECT_FLOAT_EQ(ch.aimTimer, 1.3f);
    pad.held = kPadInputCarry;  // held again: aims
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.interaction, &C(1));
    // Frozen aiming and a whip in mask B do nothing.
    ch.interaction = nullptr;
    Game_AimFrozen = 1;
    Char_UpdateAim(&world, &ch);
    // The freeze is lifted before the whip is tried, and the whip's mask is cleared before the
    // item word below, so each condition is shown to stop aiming alone.
    Game_AimFrozen = 0;
    ch.capabilityMask2 = kGizItemFlagWhip;
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.interaction, nullptr);
    // Nor does a character that may use no items.
    ch.capabilityMask2 = 0;
    ch.itemUseWord = -1;
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.interaction, nullptr);
}

TEST_F(WareTossAimTest, AnAIInTheAimStateLeavesIt) {
    GameObject& ch = C(0);
    // The fixture made this character a player; turning it into an AI one while it aims must end
    // the state on the next update.
    ch.playerIndex = -1;
    Char_UpdateAim(&world, &ch);
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
}

TEST_F(WareTossAimTest, HoldingTheItemButtonStartsAimingOnTheFrameItsHoldReachesAQuarterSecond) {
    GameObject& ch = C(0);
    for (int32_t t : {kTossRock, kTossGun}) {
        // A locator of 0 or more lets the type be held in hand, which starting to aim requires.
        // The action value 44 is arbitrary and has to turn up again as the state's animation.
        types[t].holdLocator.locator = 1;
        types[t].actions[kGizItemActionTarget] = 44;
    }
    types[kTossGun].maxAmmo = 3;
    // Aiming starts on the frame whose hold time first reaches 0.25. At 0.1 a frame that is the
    // third, index 2, and at 0.125 the second, index 1, where the sum is exactly 0.25. The frame
    // index starts at 0.
    const struct {
        int32_t type;
        float dt;
        const char* frames;  // H held, - up
        int32_t times;       // the frames played so often
        int32_t startFrame;  // -1 none
        float pickUpTimer;   // the item timer a weapon pick-up leaves
    } cases[] = {
        {kTossRock, 0.1f, "HHHH", 1, 2, 0.0f},      // 0.1, 0.2, 0.3: crossed on the third
        {kTossRock, 0.125f, "HHH", 1, 1, 0.0f},     // exactly 0.25
        {kTossRock, 0.1f, "HH-HH-H", 1, -1, 0.0f},  // every release starts again from 0
        {kTossHide, 0.1f, "HHHH", 1, -1, 0.0f},     // nothing throwable carried
        // A gun just picked up: its item timer runs from 5 to 0 (through
        // 0.26) and starts nothing.
        {kTossGun, 0.02f, "-", 90, -1, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Char_ResetCarry(&ch);
        ch.ctx.contextId = 3;  // a holding state
        ch.ctx.ctxAnim = -1;
        ch.aimFlags = 0;
        // The hold time lives in the character and not in the pad, so it has to be cleared between
        // cases or the next hold would start partly done.
        ch.useButtonHold = 0.0f;
        ch.itemPickupTimer = c.pickUpTimer;
        GameFrameTime = c.dt;
        GizItem* item = NewItem(c.type);
        ASSERT_NE(Char_PickUpItem(&ch, item, 0, 0, 0, 0.0f, 0), nullptr);
        int32_t f = 0;
        for (int32_t n = 0; n < c.times; ++n)
            for (const char* p = c.frames; *p; ++p, ++f) {
                pad.held = *p == 'H' ? uint32_t(kPadInputCarry) : 0u;
                // The item controls run the item timer down three times a frame.
                ch.itemPickupTimer = std::fmax(ch.itemPickupTimer - 3.0f * c.dt, 0.0f);
                const int16_t before = ch.ctx.contextId;
                Char_UpdateAim(&world, &ch);
                // Compares the state before and after the update, so the change is pinned to one
                // frame and staying in the state later does not count as a start.
                const bool started = before == 3 && ch.ctx.contextId == 7;
                EXPECT_EQ(started, f == c.startFrame) << f;
            }
        EXPECT_EQ(ch.ctx.contextId, c.startFrame >= 0 ? 7 : 3);
        if (c.startFrame >= 0) {
            EXPECT_EQ(ch.ctx.ctxAnim, 44);
            EXPECT_TRUE(ch.aimFlags & kCharAimActive);
            // Asserted first because the next line looks into the record.
            ASSERT_NE(ch.carryCurrent, nullptr);  // the throwable is in hand
            EXPECT_EQ(ch.carryCurrent->item, item);
        }
    }
}

TEST_F(WareTossAimTest, AimingStartsWithTheCursorWhereTheCharacterShows) {
    GameObject& ch = C(0);
    types[kTossRock].holdLocator.locator = 1;
    const struct {
        QoVec pos;
        float cursor[2];
    } cases[] = {
        {{2.0f, 0.0f, 3.0f}, {0.2f, 0.3f}}, {{-9.0f, 0.0f, 50.0f}, {-0.85f, 0.85f}},  // clamped
    };
    for (const auto& c : cases) {
        Char_ResetCarry(&ch);
        ch.ctx.contextId = 3;
        ch.pos = c.pos;
        ch.smCursor[0] = ch.smCursor[1] = 0.7f;  // left by earlier aiming
        // With 0.2 already counted, one frame of 0.1 passes a quarter second, so a single update
        // starts aiming.
        ch.useButtonHold = 0.2f;
        pad.held = kPadInputCarry;
        GameFrameTime = 0.1f;
        ASSERT_NE(Char_PickUpItem(&ch, NewItem(kTossRock), 0, 0, 0, 0.0f, 0), nullptr);
        Char_UpdateAim(&world, &ch);
        ASSERT_EQ(ch.ctx.contextId, 7);
        EXPECT_NEAR(ch.smCursor[0], c.cursor[0], 1e-6f);
        EXPECT_NEAR(ch.smCursor[1], c.cursor[1], 1e-6f);
    }
    // Off screen: the middle.
    ScreenPoint_Hook = nullptr;
    Char_ResetCarry(&ch);
    ch.ctx.contextId = 3;
    ch.smCursor[0] = ch.smCursor[1] = 0.7f;
    ch.useButtonHold = 0.2f;
    ASSERT_NE(Char_PickUpItem(&ch, NewItem(kTossRock), 0, 0, 0, 0.0f, 0), nullptr);
    Char_UpdateAim(&world, &ch);
    ASSERT_EQ(ch.ctx.contextId, 7);
    EXPECT_EQ(ch.smCursor[0], 0.0f);
    EXPECT_EQ(ch.smCursor[1], 0.0f);
}

TEST_F(WareTossAimTest, AnOwnedThrowLeavesAPlaceholderAndNoSecondOfTheTypeIsEquippedThatFrame) {
    GameObject& ch = C(0);
    ch.ctx.contextId = 3;
    for (int32_t t : {kTossPet, kTossRock})
        types[t].holdLocator.locator = 1;
    Char_ResetCarry(&ch);
    GizItem* first = NewItem(kTossPet);
    GizItem* second = NewItem(kTossPet);
    // Both pets are owned and the first is the current one. The second is what a careless search
    // would put in hand straight after the throw.
    CarriedItem* r = Char_PickUpItem(&ch, first, 1, 1, 1, 5.0f, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(Char_PickUpItem(&ch, second, 0, 0, 1, 5.0f, 1), nullptr);
    ASSERT_EQ(ch.carryCurrent, r);

    Char_ThrowItem(&ch, r, 0, nullptr);
    EXPECT_EQ(r->state, kCarryAway);
    EXPECT_TRUE(r->flags & kCarryLeft);
    EXPECT_EQ(r->item, first);
    // The throw marked the type in thrownThisFrame, and the mark is by type and not by item, so
    // the second pet is refused as well even though it was never thrown.
    EXPECT_EQ(Char_EquipBestItem(&ch, uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1), nullptr);
    // A found item of another type may be.
    GizItem* rock = NewItem(kTossRock);
    ASSERT_NE(Char_PickUpItem(&ch, rock, 0, 0, 0, 0.0f, 1), nullptr);
    // The rock's type has no mark, so the same search now succeeds. This shows that the refusal
    // above was about the type and not about equipping as such.
    CarriedItem* best = Char_EquipBestItem(&ch, uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->item, rock);
}

// A thrown item flies as a part of the flying-parts pool, which the frame
// steps: along its arc (the throw's 4 units a second ahead and 2 up, the
// pull 5 units a second down), bouncing on the floor until it lies still;
// then it rests with its base on the floor and may be picked up again.
TEST_F(WareTossWallTest, AThrownItemFliesAndComesToRestOnTheFloor) {
    FakeWorld ground;
    ground.floors.push_back({-50, 50, -50, 50, 0.0f, 0});
    // Half a unit thick each way and centred at -0.5, so its top lies at height 0, the same as the
    // floor of the fake world.
    RigidBody* floor = new RigidBody(nullptr, new BoxGeom({50.0f, 0.5f, 50.0f, 0.0f}));
    floor->SetMatrix(Pose(0.0f, -0.5f, 0.0f));
    ASSERT_TRUE(world_->AddEntity(floor));
    Parts_SetCollisionWorld(world_.get(), 0, 0);
    GameObject& ch = C(0);
    // Half of 65536 is a half turn. The wall stands on the +z side, so facing the other way keeps
    // it out of the flight.
    ch.heading = 0x8000;  // facing -z, away from the wall
    ch.model = nullptr;   // no hand locator: from her place
    CarriedItem* r = Hold(ch, kTossRock);
    // Equal to the centre height, so the item starts with its base exactly on the ground and comes
    // to rest with its centre 0.25 up.
    held->radius = 0.25f;
    Char_ThrowItem(&ch, r, 0, nullptr);
    GizItem* item = held;
    ASSERT_NE(item->flight, nullptr);
    EXPECT_EQ(ItemFlight_PartOf(item), item->flight);
    GameFrameTime = 1.0f / 30.0f;
    int32_t frames = 0;
    float highest = 0.0f;
    // The limit of 300 frames, ten seconds at this rate, ends the loop if the item never comes to
    // rest; the check that follows then reports it.
    while (item->flight && frames < 300) {
        Parts_Update(GameFrameTime);
        highest = std::fmax(highest, item->current.y);
        ++frames;
    }
    // Taken back before the assertion, which may leave the test early: the parts pool must not
    // keep a pointer to a world that TearDown deletes.
    Parts_SetCollisionWorld(nullptr, 0, 0);
    ASSERT_EQ(item->flight, nullptr) << "still flying";
    // Up 0.4 above its start (2 squared / (2 x 5)) at the top of its arc;
    // the first bounce comes 4 units ahead at the earliest.
    EXPECT_NEAR(highest, 0.25f + 0.4f, 0.05f);
    EXPECT_GT(frames, 20);
    EXPECT_LT(item->current.z, -4.0f);
    EXPECT_NEAR(item->current.x, 0.0f, 1e-3f);
    // The resting position is that of the item's base, while current follows its centre. Height 0
    // here therefore means that it lies on the floor and has not sunk in by its radius.
    EXPECT_NEAR(item->position.y, 0.0f, 1e-4f);
    EXPECT_EQ(item->position.z, item->current.z);
    EXPECT_TRUE(item->flagsB & kGizItemAvailable);
    EXPECT_TRUE(item->flags & kGizmoVisible);
    // Resting, it stays.
    const float restZ = item->current.z;
    Parts_Update(GameFrameTime);
    EXPECT_EQ(item->current.z, restZ);
    // The floor is removed from the world before it is deleted, because the world lives on until
    // TearDown and would otherwise still refer to it.
    world_->RemoveEntity(floor);
    delete floor;
}

}  // namespace
