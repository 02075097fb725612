// Thrown parts on the flying-part pool meeting characters (graces,
// collectables and their delays, hits, blocks and deflections, pushes and
// leans) and a character's splash, dust and blast, over recording seams.
#include "game/flow/ThrownParts.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Framework/LevelController.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPartSeams.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/PartPickupSeams.h"
#include "game/levels/BlastRing.h"
#include "game/levels/PartLevelSeams.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/PartCollectSeams.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

namespace {

// chars[0] is the character a part meets and chars[1] stands in as thrower or attacker. The count
// also sizes the type and data arrays, so each character has a type block of its own.
constexpr int32_t kPartTestChars = 3;
// Full health at the start of a test. Spawn gives its parts 3 damage, so one hit leaves 7 and a
// kill leaves 0, and the tests can tell the two apart. Hurt compares against this value as well.
constexpr uint8_t kPartTestHealth = 10;
// frameFlags: the character's hits deal damage.
constexpr uint32_t kPartTestDealsDamage = 0x80;

// Builds a small world of three characters and drives Parts_HitCharacters on parts spawned at one
// of them, then reads the result from the characters, the pool and the recording seams. Table
// tests call SetUp again for each row, so SetUp has to be repeatable in the middle of a test. A
// row's changes to characters, types or hooks therefore come after that call, and so does its
// Spawn, because the pool is emptied too.
class ThrownPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        FlyingPartsResetForTests();
        EmitterCallsResetForTests();
        CharPartSeamsResetForTests();
        CharStateSeamsResetForTests();
        CharActionSeamsResetForTests();
        CharInteractionsResetForTests();
        CharacterSeamsResetForTests();
        CheatsResetForTests();
        BlastRingResetForTests();
        GameFlowSeamsResetForTests();
        // The camera is a plain global, so it is cleared by hand. The judder checks compare
        // absolute values, and one left by an earlier row would pass for this row's.
        GameCam_Main = GameCamera{};
        GameHooksResetForTests();
        GameMathsResetForTests();
        PartLevelSeamsResetForTests();
        PartPickupSeamsResetForTests();
        PartCollectSeamsResetForTests();
        // This also takes away the special and second part handlers, so a test that installs one
        // must do it after SetUp and must not run SetUp again before it is used.
        ThrownPartsResetForTests();
        for (int32_t i = 0; i < kPartTestChars; ++i) {
            types[i] = CharTypeInfo{};
            types[i].typeId = int16_t(i);
            data[i] = CharTypeData{};
            // Each type points at its own data block, so a test that edits Data(0) leaves the
            // thrower's traits alone.
            types[i].gameData = &data[i];
            chars[i] = GameObject{};
            GameObject& c = chars[i];
            c.type = &types[i];
            c.index = i;
            // No player owns the character. Tests that look at one player's rumble pad, such as
            // the splash and the unaimed deflection, set an index themselves.
            c.playerIndex = -1;
            // State 0 counts as being in a state (the dust test's "in a state" row sets it), so
            // having none must be stated outright.
            c.ctx.contextId = kCharStateNone;
            c.charFlags = kCharFlagInUse | kCharFlagVisible;
            c.frameFlags = kPartTestDealsDamage;
            c.health = c.maxHealth = kPartTestHealth;
            c.active = 1;
            // With the part's radius of 0.25 this gives a sideways reach of 0.75 from the
            // character's middle, and its box ends at height 2.0. The distances in the reach tests
            // are picked around these figures.
            c.radius = 0.5f;
            c.collisionHeight = 2.0f;
            // The no-ground value doubles as "no water". A plain 0 would put a water surface at
            // the feet.
            c.waterHeight = kGameObjectNoGround;
            // A character whose carry count has reached its limit leaves coins lying, so the limit
            // has to be above the starting count for the coin tests to work.
            c.carryLimit = 10;
            // Far apart, so that a part at one meets only that one.
            c.pos = {float(i) * 100.0f, 0.0f, 0.0f};
        }
        // The game's global list points into this fixture's own array. It has to be let go in
        // TearDown, before the fixture is destroyed.
        GameObjects = chars;
        NumGameObjects = kPartTestChars;
    }
    // Clears the globals that would outlast the fixture. The level controller needs it most, since
    // a test can leave Level_ControllerObject pointing at a controller on its own finished stack
    // frame. The frame time is cleared here and not in SetUp, so it survives a SetUp called within
    // a test.
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        GameFrameTime = 0.0f;
        LevelControllerResetForTests();
        CheatsResetForTests();
    }

    // A live part on the pool in the slot (-1: the one the pool picks) at
    // the character's middle, flying toward -z with Parts_HitCharacters as
    // its game update. (A part's position is its matrix's row 3.)
    FlyingPart* Spawn(const GameObject& at, uint32_t flagsA, int32_t slot = -1) {
        // The descriptor keeps pointers to this and the velocity below, so both must stay alive
        // until the last Parts_Spawn in the loop.
        const QoVec where = {at.pos.x, at.pos.y + 1.0f, at.pos.z};
        const QoVec velocity = {0.0f, 0.0f, -10.0f};
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &where;
        q.velocity = &velocity;
        q.radius = q.radius2 = 0.25f;
        // Parts_Update reaches the `update` set further down through this callback. Tests that
        // call Parts_HitCharacters directly don't depend on it, but the flight test does.
        q.callbacks.perFrame = Parts_RunGameUpdate;
        FlyingPart* part = Parts_Spawn(&q, 0);
        // The pool's cursor walks on: spawn and drop until it reaches the slot.
        for (int32_t tries = 0; part && slot >= 0 && part != &FlyingParts_Pool[slot]; ++tries) {
            // The unwanted part is dropped before the next one is spawned, so that just one part
            // is left at the end. After kFlyingPartSlots further spawns the loop gives up with
            // null, which keeps it from running for ever when the slot can't be had.
            Parts_Kill(part, kFlyingPartKillQuiet);
            part = tries < kFlyingPartSlots ? Parts_Spawn(&q, 0) : nullptr;
        }
        if (!part)
            return nullptr;
        // Written onto the live part after the spawn, so these values stand whatever the default
        // descriptor holds. The damage of 3 is what the health checks of 10 - 3 = 7 rest on.
        part->flagsA = flagsA;
        part->damage = 3.0f;
        part->hitKind = 0x40;
        part->update = Parts_HitCharacters;
        return part;
    }
    // A killed part's slot can still be read until it is used again, which is how the tests check
    // killReason after this has turned false.
    static bool Live(const FlyingPart* part) { return (part->state & kFlyingPartLive) != 0; }
    CharTypeData& Data(int32_t i) { return data[i]; }
    // Whether a part's hit took hit points from the character.
    static bool Hurt(const GameObject& c) { return c.health < kPartTestHealth; }

    CharTypeInfo types[kPartTestChars];
    CharTypeData data[kPartTestChars];
    GameObject chars[kPartTestChars];
};

// ---- Graces, skips and the boxes ----------------------------------------------------

TEST_F(ThrownPartsTest, ACoinThrownByACharacterIsNotTakenBackInItsFirstHalfSecond) {
    // The coin lies on its own thrower the whole time, and only its age is moved by hand. The
    // grace ends exactly at 0.5: at 0.49 the coin stays, at 0.5 it is taken.
    GameObject& thrower = chars[0];
    FlyingPart* coin = Spawn(thrower, kPartCollectable);
    coin->kind = kPartKindCoin;
    coin->mode = kPartModeThrown;
    coin->owner = &thrower;
    for (float t : {0.0f, 0.25f, 0.49f}) {
        coin->age = t;
        Parts_HitCharacters(coin, 1);
        EXPECT_TRUE(Live(coin)) << t;
    }
    EXPECT_EQ(Parts_CollectRecord.coins, 0);
    // 0.5 is also below 0.75, the shortest of the delays that hold back dropped collectables, so
    // this shows that a thrown part doesn't wait for that delay.
    coin->age = 0.5f;
    Parts_HitCharacters(coin, 1);
    EXPECT_FALSE(Live(coin));
    EXPECT_EQ(coin->killReason, kPartKillTaken);
    EXPECT_EQ(Parts_CollectRecord.coins, 1);
    EXPECT_EQ(Parts_CollectRecord.character, &thrower);
}

// A thrown part spares its thrower for 0.5 s and a player for 0.25 s, while other characters are
// met at once. A part that wasn't thrown spares its thrower without a time limit (the row at 5.0 s
// still misses) unless kPartHitsThrower is set, and has no grace for players.
TEST_F(ThrownPartsTest, GraceOfThrowersAndPlayers) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t flagsC;
        // When false the part belongs to chars[1], so chars[0] meets it as somebody else's.
        bool byThrower;
        bool player;
        uint32_t extraFlags;
        float time;
        bool hit;
    };
    const Case cases[] = {
        {"thrown, thrower, early", kPartModeThrown, 0, true, false, 0, 0.49f, false},
        {"thrown, thrower, late", kPartModeThrown, 0, true, false, 0, 0.5f, true},
        {"special-handled counts as thrown", 0, kPartSpecialHandler, true, false, 0, 0.3f, false},
        {"thrown, player, early", kPartModeThrown, 0, false, true, 0, 0.2f, false},
        {"thrown, player, late", kPartModeThrown, 0, false, true, 0, 0.25f, true},
        {"thrown, other, at once", kPartModeThrown, 0, false, false, 0, 0.0f, true},
        {"not thrown, thrower", 0, 0, true, false, 0, 5.0f, false},
        {"not thrown, thrower, may hit it", 0, 0, true, false, kPartHitsThrower, 0.0f, true},
        {"not thrown, player at once", 0, 0, false, true, 0, 0.0f, true},
    };
    int32_t handled = 0;
    // Counted through a named seam, so the QoSeamsResetForTests in the loop zeroes it for each
    // row. The handler is installed once up here, which is why the loop resets single pieces and
    // doesn't call SetUp, which would remove it.
    PartHitHook_Special = [](FlyingPart*, GameObject*) { QoSeamCall("TestSpecialHandler"); };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharActionSeamsResetForTests();
        QoSeamsResetForTests();
        GameObject& c = chars[0];
        c.charFlags =
            kCharFlagInUse | kCharFlagVisible | (k.player ? kCharFlagPlayerControlled : 0u);
        c.health = kPartTestHealth;
        // The same character is used for all rows. The flicker left by one hit would turn the next
        // row's hit away, so it is cleared along with the health.
        c.flickerTime = 0.0f;
        // Anonymous, so that a part meeting its own thrower is not a self-hit
        // (which the hit refuses): the graces alone decide.
        FlyingPart* part = Spawn(c, kPartHurts | kPartAnonymous | k.extraFlags);
        part->mode = k.mode;
        part->flagsC = k.flagsC;
        part->age = k.time;
        part->owner = k.byThrower ? &c : &chars[1];
        Parts_HitCharacters(part, 1);
        // A meeting shows either as lost health or as a call of the handler. Adding them means a
        // part that did both would give 2 and fail the row.
        const int32_t met = int32_t(Hurt(c)) + QoSeamCalls("TestSpecialHandler");
        EXPECT_EQ(met, k.hit ? 1 : 0);
        handled += QoSeamCalls("TestSpecialHandler");
        // A part that hurts stays live after its hit, so each row removes its own.
        Parts_Kill(part, kPartKillSpent);
    }
    EXPECT_EQ(handled, 0);  // the special-handled case stayed in its grace
}

// One plain hit, then one reason at a time for a miss. For the reach rows: 0.8 sideways is beyond
// the reach of 0.5 + 0.25 = 0.75, and a part at height 2.5 with radius 0.25 has its underside at
// 2.25, above the box's top at 2.0.
TEST_F(ThrownPartsTest, CharactersOutOfPlayOrOutOfReachAreNotMet) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything. What they
        // need beyond their arguments has to be static or global.
        void (*set)(GameObject& c, FlyingPart& part);
        int32_t testHeight;
        bool hit;
    };
    // Static so that the captureless lambda below can take its address. Only the pointer being set
    // matters to the row.
    static GameObject vehicle{};
    const Case cases[] = {
        {"plain", [](GameObject&, FlyingPart&) {}, 1, true},
        {"invisible", [](GameObject& c, FlyingPart&) { c.charFlags = 0; }, 1, false},
        {"in a vehicle", [](GameObject& c, FlyingPart&) { c.vehicle = &vehicle; }, 1, false},
        {"state row passes parts",
         [](GameObject& c, FlyingPart&) {
             // The pass flag belongs to the state's row in the shared table, not to the character,
             // so the character must be in that state to be spared. Later rows start again in no
             // state and don't meet the changed row.
             c.ctx.contextId = 12;
             CharContext_Row(12)->ctxFlags = kCharStateRowPartsPass;
         },
         1, false},
        {"collision byte passes parts",
         [](GameObject& c, FlyingPart&) { c.collisionBits = kCharCollisionPartsPass; }, 1, false},
        {"own team spared",
         [](GameObject& c, FlyingPart& p) {
             c.team = p.team = 3;
             p.flagsA |= kPartIgnoresOwnTeam;
         },
         1, false},
        {"other team hit",
         [](GameObject& c, FlyingPart& p) {
             // The team flag is set here too, so together with the row before it shows that the
             // flag spares equal teams and not teams in general.
             c.team = 2;
             p.team = 3;
             p.flagsA |= kPartIgnoresOwnTeam;
         },
         1, true},
        {"inactive passed by an active-only part",
         [](GameObject& c, FlyingPart& p) {
             // The part may also hurt inactive characters, which would let it hit this one. The
             // active-only flag is thus what makes it pass.
             c.active = 0;
             p.flagsA |= kPartHitsActiveOnly | kPartHurtsInactive;
         },
         1, false},
        {"beside it in x", [](GameObject&, FlyingPart& p) { p.matrix.m[3][0] += 0.8f; }, 1, false},
        {"above it, height tested", [](GameObject&, FlyingPart& p) { p.matrix.m[3][1] = 2.5f; }, 1,
         false},
        {"above it, no height test", [](GameObject&, FlyingPart& p) { p.matrix.m[3][1] = 2.5f; }, 0,
         false},  // the boxes meet, the ellipsoids do not
        {"type ignores parts",
         [](GameObject& c, FlyingPart&) { CharType_Data(c.type)->ignoresParts = 1; }, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Fresh world for each row. It has to come before Spawn, as it empties the pool, and the
        // row's setter comes after Spawn because it edits both the character and the part.
        SetUp();
        FlyingPart* part = Spawn(chars[0], kPartHurts);
        k.set(chars[0], *part);
        Parts_HitCharacters(part, k.testHeight);
        EXPECT_EQ(Hurt(chars[0]), k.hit);
    }
}

TEST_F(ThrownPartsTest, ADeadOrMissingPartOrNoCharactersDoNothing) {
    FlyingPart* part = Spawn(chars[0], kPartHurts);
    Parts_Kill(part, kPartKillSpent);
    Parts_HitCharacters(part, 1);
    Parts_HitCharacters(nullptr, 1);
    // NumGameObjects still says 3 at this point, so the hit test has to look at the pointer itself
    // and can't rely on the count being 0.
    GameObjects = nullptr;
    Parts_HitCharacters(Spawn(chars[0], kPartHurts), 1);
    EXPECT_FALSE(Hurt(chars[0]));
}

TEST_F(ThrownPartsTest, SpecialHandlersTakeThePartOver) {
    // Static because the handlers are captureless lambdas, and set back to 0 by hand so that a
    // repeated run of the test starts from nothing.
    static int32_t special = 0, second = 0;
    special = second = 0;
    PartHitHook_Special = [](FlyingPart*, GameObject*) { ++special; };
    PartHitHook_Second = [](FlyingPart* p, GameObject*) {
        ++second;
        Parts_Kill(p, kPartKillSpent);
    };
    FlyingPart* a = Spawn(chars[0], kPartHurts);
    // With both bits set the special handler alone runs: the one call counted in `second` comes
    // from `b`. The age of 1.0 is needed because a special-handled part counts as thrown and would
    // still be in a thrower's grace before 0.5 s.
    a->flagsC = kPartSpecialHandler | kPartSecondHandler;
    a->age = 1.0f;
    Parts_HitCharacters(a, 1);
    FlyingPart* b = Spawn(chars[0], kPartHurts);
    b->flagsC = kPartSecondHandler;
    Parts_HitCharacters(b, 1);
    EXPECT_EQ(special, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(Live(b));
    EXPECT_FALSE(Hurt(chars[0]));
    // Without handlers such parts do nothing, not even as collectables.
    ThrownPartsResetForTests();
    FlyingPart* c = Spawn(chars[0], kPartHurts | kPartCollectable);
    c->flagsC = kPartSecondHandler;
    // Staying alive lifts the collecting delay, so the coin isn't left merely for being too young.
    // What holds it back is the handler bit with no handler behind it.
    c->flagsB = kPartStayAlive;
    c->kind = kPartKindCoin;
    Parts_HitCharacters(c, 1);
    EXPECT_TRUE(Live(c));
    EXPECT_FALSE(Hurt(chars[0]));
    EXPECT_EQ(Parts_CollectRecord.coins, 0);
}

// ---- Collectables ----------------------------------------------------------------------

TEST_F(ThrownPartsTest, CollectablesDroppedTogetherAreTakenInStaggeredOrder) {
    // Makes kind 7 the kind the level counts, so each part taken below adds one to `counted`.
    LevelCounter_PartKind = 7;
    struct Case {
        int32_t slot;
        float delay;  // 0.75 + 0.05 x (slot mod 11)
    };
    // Worked delays: slot 10 gives 0.75 + 0.05 x 10 = 1.25, the longest. Slot 11 wraps to 0 and
    // gives 0.75 again, and slot 23 has remainder 1 and gives 0.80.
    const Case cases[] = {{0, 0.75f},  {1, 0.80f},  {5, 1.00f},
                          {10, 1.25f}, {11, 0.75f}, {23, 0.80f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slot);
        FlyingPart* part = Spawn(chars[0], kPartCollectable, k.slot);
        ASSERT_NE(part, nullptr);
        part->kind = 7;
        // The part is tried 0.01 s on either side of its delay and not on it, so that float
        // rounding in the sum can't decide the result.
        part->age = k.delay - 0.01f;
        Parts_HitCharacters(part, 1);
        EXPECT_TRUE(Live(part));
        part->age = k.delay + 0.01f;
        Parts_HitCharacters(part, 1);
        EXPECT_FALSE(Live(part));
        EXPECT_EQ(part->killReason, kPartKillTaken);
    }
    // The loop doesn't reset the record, so the six rows add up: each part was counted once, and
    // not also on the try before its delay.
    EXPECT_EQ(Parts_CollectRecord.counted, 6);
    // Stay-alive collectables are taken at once.
    FlyingPart* now = Spawn(chars[0], kPartCollectable, 3);
    now->kind = 7;
    now->flagsB = kPartStayAlive;
    Parts_HitCharacters(now, 1);
    EXPECT_FALSE(Live(now));
}

TEST_F(ThrownPartsTest, CoinsRespectTheCarryLimitOutsideDriftMode) {
    GameObject& c = chars[0];
    c.carryCount = 3;
    c.carryLimit = 3;
    FlyingPart* coin = Spawn(c, kPartCollectable);
    coin->kind = kPartKindCoin;
    // Past the collecting delay. The first spawn after a reset takes slot 0, whose delay is 0.75,
    // so the coin's staying is due to the carry limit alone.
    coin->age = 1.0f;
    Parts_HitCharacters(coin, 1);
    EXPECT_TRUE(Live(coin));
    // Neither the coin nor the character changes between the two calls. The count still stands at
    // its limit of 3, and the switch alone lets the coin be taken.
    GameHook_Inputs.driftSwitch = 1;
    Parts_HitCharacters(coin, 1);
    EXPECT_FALSE(Live(coin));
    EXPECT_EQ(Parts_CollectRecord.coins, 1);
}

// Covers the ways a collectable can go. An absorbing type swallows even a coin without any record
// of it. Otherwise a coin, a part of the counted kind or any other thrown part each goes to its
// own record. A carrier stacks parts marked for carriers as long as it has room, and what fits
// none of these stays live.
TEST_F(ThrownPartsTest, WhatTakesACollectable) {
    struct Case {
        const char* name;
        uint32_t kindFlags;
        uint16_t partKind;
        uint8_t mode;
        uint32_t partFlags;
        int32_t stackCapacity;  // -1: no stack
        // The expected tallies. At most one is 1 in a row, so a part credited to two places would
        // fail.
        int32_t coins, counted, pickups, stacked;
        bool taken;
    };
    const Case cases[] = {
        {"absorber", kCharTypeKindAbsorbsParts, kPartKindCoin, kPartModeThrown, 0, -1, 0, 0, 0, 0,
         true},
        {"coin", 0, kPartKindCoin, 0, 0, -1, 1, 0, 0, 0, true},
        {"counted kind", 0, 7, kPartModeThrown, 0, -1, 0, 1, 0, 0, true},
        {"thrown part", 0, 9, kPartModeThrown, 0, -1, 0, 0, 1, 0, true},
        {"carrier stacks", kCharTypeKindVehicle, 9, 0, kPartCarriedByCarriers, 2, 0, 0, 0, 1, true},
        {"carrier, stack full", kCharTypeKindVehicle, 9, 0, kPartCarriedByCarriers, 0, 0, 0, 0, 0,
         false},
        {"carrier, part not carried", kCharTypeKindVehicle, 9, 0, 0, 2, 0, 0, 0, 0, false},
        {"nobody takes it", 0, 9, 0, kPartCarriedByCarriers, 2, 0, 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // Parts of kind 9 in the table are neither coins nor of this counted kind, so they can
        // only go by being thrown or by being stacked.
        LevelCounter_PartKind = 7;
        CharPartStack stack{};
        stack.capacity = k.stackCapacity;
        GameObject& c = chars[0];
        types[0].kindFlags = k.kindFlags;
        // A capacity of -1 means the character has no stack at all, while 0 gives it one that is
        // full from the start. The carrier has to leave the part in that second case.
        c.partStack = k.stackCapacity >= 0 ? &stack : nullptr;
        FlyingPart* part = Spawn(c, kPartCollectable | k.partFlags);
        part->kind = k.partKind;
        part->mode = k.mode;
        // Two different marks, so that the check on the stack shows both values arriving, each in
        // its own place.
        part->value[0] = 40;
        part->value[1] = 41;
        // Beyond the longest collecting delay of 1.25 s, so a part left lying was refused and not
        // just waiting.
        part->age = 2.0f;
        Parts_HitCharacters(part, 1);
        EXPECT_EQ(!Live(part), k.taken);
        if (k.taken) {
            EXPECT_EQ(part->killReason, kPartKillTaken);
        }
        EXPECT_EQ(Parts_CollectRecord.coins, k.coins);
        EXPECT_EQ(Parts_CollectRecord.counted, k.counted);
        EXPECT_EQ(Pickups_PartRecord.calls, k.pickups);
        EXPECT_EQ(stack.count, k.stacked);
        if (k.stacked) {
            // The part was spawned 1.0 above feet at height 0, and that is the height the stack
            // keeps for it.
            EXPECT_FLOAT_EQ(stack.positions[0].y, 1.0f);
            EXPECT_EQ(stack.values[0][0], 40);
            EXPECT_EQ(stack.values[0][1], 41);
        }
    }
}

// The call asks for the height test, yet the carrier takes the part. At height 3.0 with radius
// 0.25 it reaches down to 2.75, well above the box's top at 2.0, so only the meeting in x and z
// can account for it.
TEST_F(ThrownPartsTest, CarriersMeetCollectablesWithoutTheHeightTest) {
    types[0].kindFlags = kCharTypeKindVehicle;
    CharPartStack stack{};
    stack.capacity = 4;
    chars[0].partStack = &stack;
    FlyingPart* part = Spawn(chars[0], kPartCollectable | kPartCarriedByCarriers);
    part->matrix.m[3][1] = 3.0f;  // above the carrier's box
    part->age = 2.0f;
    Parts_HitCharacters(part, 1);
    EXPECT_EQ(stack.count, 1);
}

// ---- Hits ----------------------------------------------------------------------------

TEST_F(ThrownPartsTest, APartThatDoesNotHurtIsSpent) {
    // No flags at all: the part is neither collectable nor hurtful. It is used up by the touch,
    // unlike a hurting part, which stays live after its hit.
    FlyingPart* part = Spawn(chars[0], 0);
    Parts_HitCharacters(part, 1);
    EXPECT_FALSE(Live(part));
    EXPECT_EQ(part->killReason, kPartKillSpent);
    EXPECT_FALSE(Hurt(chars[0]));
}

// Three outcomes of a touch by a hurting part: an ordinary hit, an outright death for a character
// doomed for at least 1.0 s, and no damage but a rumble for a shielded one. Doom is looked at
// before the shield, as the anonymous doomed row is shielded too and still dies without any
// rumble.
TEST_F(ThrownPartsTest, DamagePathByDoomShieldAndAnonymity) {
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t state;
        float timer;
        uint8_t shielded;
        // `hits` stands for the loss of 3 health and `kills` for health going to 0. The shielded
        // row has neither and keeps all 10.
        int32_t hits, kills, padCalls;
        bool anonymous;
    };
    const Case cases[] = {
        {"plain hit from the thrower", 0, -1, 0.0f, 0, 1, 0, 0, false},
        {"anonymous hit", kPartAnonymous, -1, 0.0f, 0, 1, 0, 0, true},
        {"doomed dies at once", 0, kCharStateDoomed, 1.0f, 0, 0, 1, 0, false},
        {"doomed below 1 is hit", 0, kCharStateDoomed, 0.99f, 0, 1, 0, 0, false},
        {"doomed dies, anonymous", kPartAnonymous, kCharStateDoomed, 2.0f, 1, 0, 1, 0, true},
        {"another state's long clock is no doom", 0, kCharStateDoomed + 1, 2.0f, 0, 1, 0, 0, false},
        {"shielded shakes both pads", 0, -1, 0.0f, 1, 0, 0, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        GameObject& c = chars[0];
        GameObject& thrower = chars[1];
        c.ctx.contextId = int16_t(k.state);
        c.ctx.ctxTimer = k.timer;
        c.shielded = k.shielded;
        FlyingPart* part = Spawn(c, kPartHurts | k.flags);
        part->owner = &thrower;
        Parts_HitCharacters(part, 1);
        EXPECT_TRUE(Live(part));
        // The judder and the ending of the character's state are expected in all rows, the
        // shielded one included. Only the damage differs between them.
        EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, kPartHitJudder);
        EXPECT_EQ(GameCam_Main.judderPhase, 0);
        EXPECT_EQ(CharPart_SeamRecord.statesEnded, 1);
        EXPECT_EQ(Rumble_Record.padCalls, k.padCalls);
        GameObject* attacker = k.anonymous ? nullptr : &thrower;
        // A hit takes the part's 3 hit points and names its attacker; a kill
        // is the plain death (the dying fade).
        EXPECT_EQ(c.health, k.hits ? kPartTestHealth - 3 : k.kills ? 0 : kPartTestHealth);
        EXPECT_EQ(c.lastAttacker, k.hits ? attacker : nullptr);
        EXPECT_EQ(c.deadKind, k.kills ? 1 : 0);
        if (k.padCalls) {
            // The record shows the last pad shaken, so after two calls it names the second
            // player's pad.
            EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(1));
            EXPECT_FLOAT_EQ(Rumble_Record.strength, kPartShieldRumble);
        }
    }
}

// The doom value is the "Doomed" clock the input read runs: a character a
// second into its doom dies at a part's hit, one just doomed is hit.
TEST_F(ThrownPartsTest, ACharacterDoomedForASecondOfFramesDiesAtAHit) {
    const struct {
        const char* what;
        // With steps of 1/30 s, 1 frame gives a clock of about 0.03 and 31 frames about 1.03.
        // Exactly 30 would rest on how the float steps add up to 1.0.
        int32_t frames;
        bool dies;
    } cases[] = {{"just doomed", 1, false}, {"a second on", 31, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        CharContextIdsResetForTests();
        // The input read has to know which state id is the doomed one. It is set after the reset
        // above, which would otherwise undo it.
        CharContextId_Doomed = kCharStateDoomed;
        GameFrameTime = 1.0f / 30.0f;
        GameObject& c = chars[0];
        c.ctx.contextId = kCharStateDoomed;
        c.ctx.ctxTimer = 0.0f;
        // Each call moves the state's clock on by GameFrameTime, so the doom value comes from the
        // game's own code here and not from the test, as it does in the table above.
        for (int32_t f = 0; f < k.frames; ++f)
            Char_ReadInput(&c);
        FlyingPart* part = Spawn(c, kPartHurts);
        part->owner = &chars[1];
        Parts_HitCharacters(part, 1);
        EXPECT_EQ(c.deadKind, k.dies ? 1 : 0);
        EXPECT_EQ(c.health, k.dies ? 0 : kPartTestHealth - 3);
    }
    // Neither SetUp nor TearDown resets the context ids, so the test puts back what it changed.
    CharContextIdsResetForTests();
}

TEST_F(ThrownPartsTest, InactiveCharactersAreHurtOnlyByPartsThatSaySo) {
    chars[0].active = 0;
    // This part passes the inactive character by and stays in the pool. It can't disturb the
    // second check, since each call tests just the part it is given.
    Parts_HitCharacters(Spawn(chars[0], kPartHurts), 1);
    EXPECT_FALSE(Hurt(chars[0]));
    Parts_HitCharacters(Spawn(chars[0], kPartHurts | kPartHurtsInactive), 1);
    EXPECT_TRUE(Hurt(chars[0]));
}

TEST_F(ThrownPartsTest, TheLevelControllerMayRefuseAHit) {
    struct Controller : LevelControllerObject {
        void Camera(int32_t*, int32_t*, int32_t*, QoVec*, QoMtx*) override {}
        // Refuses whatever it is asked and notes the pair, so the test can see that the question
        // was put, and about which character and part.
        bool RefusesHit(GameObject* character, FlyingPart* part) override {
            asked = character;
            askedPart = part;
            return true;
        }
        GameObject* asked = nullptr;
        FlyingPart* askedPart = nullptr;
    } controller;
    // The first hit, from 10 to 7, shows that the same kind of part does hurt when nobody refuses.
    // The second then has to leave the 7 as it is.
    Parts_HitCharacters(Spawn(chars[0], kPartHurts), 1);
    EXPECT_EQ(chars[0].health, kPartTestHealth - 3);  // no controller object: not refused
    chars[0].flickerTime = 0.0f;                      // no flicker turns the next hit away
    Level_ControllerObject = &controller;
    FlyingPart* refused = Spawn(chars[0], kPartHurts);
    Parts_HitCharacters(refused, 1);
    EXPECT_EQ(chars[0].health, kPartTestHealth - 3);
    EXPECT_EQ(controller.asked, &chars[0]);
    EXPECT_EQ(controller.askedPart, refused);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, kPartHitJudder);
    // The type's push strength is zero in this test, so no push can show here. That a refused
    // touch still pushes is checked with a strength of 2 in EveryTouchPushesNotOnlyAHit.
    EXPECT_FLOAT_EQ(chars[0].pushVelocity.z, 0.0f);
}

// The push is the type's strength divided by the mass, with a mass below 1 taken as 1. Strength 2
// gives 2 / 4 = 0.5 for the heavy character, and 2 for mass 0.5, not 4.
TEST_F(ThrownPartsTest, HitsPushByMassAndLeanAwayFromThePart) {
    struct Case {
        const char* name;
        float mass;
        uint8_t flagsB;
        uint32_t contactFlags;
        float push;  // along the part's flight
    };
    const Case cases[] = {
        {"light", 0.5f, 0, 0, 2.0f},
        {"mass 1", 1.0f, 0, 0, 2.0f},
        {"heavy", 4.0f, 0, 0, 0.5f},
        {"no-push part", 1.0f, kPartNoPush, 0, 0.0f},
        {"anchored", 1.0f, 0, kCharContactAnchored, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        GameObject& c = chars[0];
        Data(0).pushStrength = 2.0f;
        c.mass = k.mass;
        c.contactFlags = k.contactFlags;
        // Starts away from zero to show that the push is added and not assigned, and that the
        // vertical part is left alone. For mass 1 the result is x = 1 + 0.6 x 2 = 2.2 and z = 1 +
        // 0.8 x 2 = 2.6.
        c.pushVelocity = {1.0f, 5.0f, 1.0f};
        FlyingPart* part = Spawn(c, kPartHurts);
        part->flagsB = k.flagsB;
        part->velocity = {3.0f, 0.0f, 4.0f};  // (0.6, 0, 0.8) normalised
        part->matrix.m[3][0] -= 0.3f;         // the part comes from -x
        Parts_HitCharacters(part, 1);
        EXPECT_FLOAT_EQ(c.pushVelocity.x, 1.0f + 0.6f * k.push);
        EXPECT_FLOAT_EQ(c.pushVelocity.y, 5.0f);
        EXPECT_FLOAT_EQ(c.pushVelocity.z, 1.0f + 0.8f * k.push);
        // Leaning away from the part, toward +x: yaw of (0.3, 0).
        const int yaw = QoATan2Ang(0.3f, 0.0f);
        // The lean has the full strength of 2 in all rows. Mass, the no-push flag and the anchor
        // reduce or stop the push but not the lean.
        EXPECT_FLOAT_EQ(c.lean[0], QoSinAng(yaw) * 2.0f);
        EXPECT_FLOAT_EQ(c.lean[1], QoCosAng(yaw) * 2.0f);
    }
}

// A part that touches a character pushes it whatever the touch did: hurt
// it, was spent on it, passed it by while it was inactive, or was blocked.
TEST_F(ThrownPartsTest, EveryTouchPushesNotOnlyAHit) {
    struct Case {
        const char* name;
        uint32_t flagsA;
        bool active;
        bool blocking;
    };
    const Case cases[] = {
        {"hurting", kPartHurts, true, false},
        {"harmless (spent)", 0, true, false},
        {"hurting, inactive character", kPartHurts, false, false},
        {"blocked", kPartHurts, true, true},
        {"refused by the level controller", kPartHurts, true, false},
    };
    struct Refuser : LevelControllerObject {
        void Camera(int32_t*, int32_t*, int32_t*, QoVec*, QoMtx*) override {}
        bool RefusesHit(GameObject*, FlyingPart*) override { return true; }
    } refuser;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        GameObject& c = chars[0];
        Data(0).pushStrength = 2.0f;
        c.mass = 1.0f;
        c.active = k.active;
        c.pushVelocity = {};
        c.controlFlags2 = k.blocking ? kCharControl2AlwaysBlocks : 0u;
        // The row is picked out by the start of its name, so renaming it must keep "refused" in
        // front, or the controller is no longer installed for it.
        const bool refused = std::strncmp(k.name, "refused", 7) == 0;
        Level_ControllerObject = refused ? &refuser : nullptr;
        const uint8_t healthBefore = c.health;
        FlyingPart* part = Spawn(c, k.flagsA);
        part->velocity = {3.0f, 0.0f, 4.0f};
        Parts_HitCharacters(part, 1);
        // The controller lives on this function's stack, so it is taken down right after the one
        // call that needs it.
        Level_ControllerObject = nullptr;
        if (refused) {
            EXPECT_EQ(c.health, healthBefore);
        }
        // The flight (3, 0, 4) has length 5, so the push is 0.6 x 2 = 1.2 and 0.8 x 2 = 1.6. The
        // blocked row expects the same: the push follows the part as it came in, not the new one
        // flying back.
        EXPECT_FLOAT_EQ(c.pushVelocity.x, 0.6f * 2.0f);
        EXPECT_FLOAT_EQ(c.pushVelocity.z, 0.8f * 2.0f);
    }
}

// The "any" flag keeps players and others alike from being turned. The other two flags spare one
// group each and leave the other to be turned as usual.
TEST_F(ThrownPartsTest, TurningRulesKeepTheLean) {
    struct Case {
        uint32_t flags;
        bool player;
        bool turned;
    };
    const Case cases[] = {
        {0, false, true},
        {kPartNoTurnAny, false, false},
        {kPartNoTurnAny, true, false},
        {kPartNoTurnPlayers, true, false},
        {kPartNoTurnPlayers, false, true},
        {kPartNoTurnOthers, false, false},
        {kPartNoTurnOthers, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " player " << k.player);
        SetUp();
        GameObject& c = chars[0];
        Data(0).pushStrength = 1.0f;
        c.charFlags |= k.player ? kCharFlagPlayerControlled : 0u;
        // A marker value. With a push strength of 1 a lean written by the hit is at most 1 in
        // size, so a 9 still there means it was not touched.
        c.lean[0] = c.lean[1] = 9.0f;
        FlyingPart* part = Spawn(c, kPartHurts | k.flags);
        part->age = 1.0f;  // past the players' grace
        Parts_HitCharacters(part, 1);
        EXPECT_EQ(c.lean[0] != 9.0f, k.turned);
    }
}

// ---- Blocks and deflections ------------------------------------------------------------

TEST_F(ThrownPartsTest, ABlockingCharacterSendsThePartBackTowardANonPlayerThrower) {
    // A block replaces the part by a new one owned by the blocker. The test checks what the new
    // part takes over (kind, flags, speed, place, update), what it gets from the blocker (owner,
    // team) and where it is aimed, then lets it hit the old thrower.
    GameObject& blocker = chars[0];
    GameObject& thrower = chars[1];
    thrower.pos = {0.0f, 0.0f, 12.0f};
    blocker.team = 4;
    // The reaction number counts only with this flag set. Without it the 17 below would be
    // ignored.
    Data(0).hasBlockReaction = 1;
    Data(0).blockReaction = 17;
    blocker.controlFlags2 = kCharControl2AlwaysBlocks;
    GameFrameTime = 1.0f / 30.0f;
    FlyingPart* part = Spawn(blocker, kPartHurts | kPartIgnoresOwnTeam);
    part->owner = &thrower;
    part->mode = kPartModeThrown;
    part->kind = 31;
    part->speed = 6.0f;
    part->gravity = -9.8f;
    part->age = 1.0f;
    // Differs from the blocker's 4, so the own-team flag doesn't make the part pass, and the check
    // on the new part shows the team being taken from the blocker.
    part->team = 2;
    part->velocity = {0.0f, 0.0f, -10.0f};
    const QoVec where = Parts_Position(part);
    Parts_HitCharacters(part, 1);

    EXPECT_FALSE(Hurt(blocker));
    EXPECT_EQ(part->killReason, kPartKillReplaced);
    EXPECT_EQ(Parts_Counts.kills, 1);
    // One kill and one live part: the old one is gone and exactly one took its place, so the
    // search through the pool below can have just one result.
    ASSERT_EQ(Parts_CountLive(), 1);
    const FlyingPart* back = nullptr;
    for (const FlyingPart& p : FlyingParts_Pool)
        back = Live(&p) ? &p : back;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->owner, &blocker);
    EXPECT_EQ(back->hitOwner, &blocker);
    EXPECT_EQ(back->update, &Parts_HitCharacters);
    EXPECT_EQ(back->kind, 31);
    EXPECT_EQ(back->flagsA, kPartHurts | kPartIgnoresOwnTeam);
    EXPECT_EQ(back->team, 4);
    EXPECT_FLOAT_EQ(back->speed, 6.0f);
    // The old part was 1.0 s old. Its replacement starts at one frame, so the graces run afresh
    // for the new owner.
    EXPECT_FLOAT_EQ(back->age, GameFrameTime);
    EXPECT_FLOAT_EQ(Parts_Position(back).z, where.z);
    EXPECT_EQ(back->callbacks.perFrame, Parts_RunGameUpdate);
    // The expected aim is worked out with the game's own throw function, from the blocker to a
    // target standing still. The 10 equals the length of the incoming velocity, not the part's
    // `speed` field, which is 6.
    QoVec aimed;
    const QoVec still = {};
    CalcThrowVelocity(&aimed, &blocker.pos, &thrower.pos, &still, 10.0f, -9.8f);
    EXPECT_FLOAT_EQ(back->velocity.x, aimed.x);
    EXPECT_FLOAT_EQ(back->velocity.y, aimed.y);
    EXPECT_FLOAT_EQ(back->velocity.z, aimed.z);
    EXPECT_GT(back->velocity.z, 9.0f);  // toward the thrower
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, -kPartDeflectJudder);
    EXPECT_EQ(GameCam_Main.judderPhase, 1);  // a negative judder
    EXPECT_EQ(CharPart_SeamRecord.reaction, 17);
    // No catcher was named in the seam record, so the new part is handed to nobody. The unaimed
    // deflection test names one and expects a catch.
    EXPECT_EQ(CharPart_SeamRecord.catches, 0);

    // The returning part spares the blocker in its grace and meets the thrower.
    FlyingPart* next = const_cast<FlyingPart*>(back);
    const QoVec there = {thrower.pos.x, 1.0f, thrower.pos.z};
    QoMtxSetTrans(&next->matrix, &there);
    // Still within the 0.5 s in which a thrown part spares its owner. The former thrower no longer
    // owns it and isn't a player, so no grace protects him.
    next->age = 0.1f;
    Parts_HitCharacters(next, 1);
    EXPECT_TRUE(Hurt(thrower));
    EXPECT_EQ(thrower.lastAttacker, &blocker);
}

// The pool runs the hit test each frame: a part flies on it into a
// character and hurts it; sent back by a block it flies home to its thrower.
TEST_F(ThrownPartsTest, ThePoolFliesAThrownPartIntoACharacterAndASentBackOneHome) {
    GameFrameTime = 1.0f / 30.0f;
    GameObject& target = chars[0];
    FlyingPart* part = Spawn(target, kPartHurts);
    // The part covers 1/3 m a frame and touches at a distance of 0.75, so it has 2.25 m to go,
    // which is 6.75 frames. That is why at least 7 are expected below, while 9 would bring it to
    // the character's middle.
    part->matrix.m[3][2] += 3.0f;  // 3 m away along +z, coming at 10 m/s
    int32_t frames = 0;
    // The frame limit ends the loop when the part misses, so that the test fails and doesn't hang.
    while (!Hurt(target) && frames < 30) {
        Parts_Update(GameFrameTime);
        ++frames;
    }
    EXPECT_TRUE(Hurt(target));
    EXPECT_GE(frames, 7);  // not before it got there
    EXPECT_LE(frames, 10);

    // Clears the world for the second half but leaves GameFrameTime at 1/30, which the loop below
    // still needs.
    SetUp();
    GameObject& blocker = chars[0];
    GameObject& thrower = chars[1];
    thrower.pos = {0.0f, 0.0f, 12.0f};
    blocker.controlFlags2 = kCharControl2AlwaysBlocks;
    // Spawned right at the blocker, so the block comes at the start and most of the frames go to
    // the flight back over 12 m.
    FlyingPart* thrown = Spawn(blocker, kPartHurts);
    thrown->owner = &thrower;
    thrown->gravity = -9.8f;
    thrown->age = 1.0f;
    frames = 0;
    while (!Hurt(thrower) && frames < 90) {
        Parts_Update(GameFrameTime);
        ++frames;
    }
    EXPECT_TRUE(Hurt(thrower));
    EXPECT_FALSE(Hurt(blocker));
    EXPECT_EQ(thrower.lastAttacker, &blocker);
    EXPECT_EQ(thrown->killReason, kPartKillReplaced);
}

TEST_F(ThrownPartsTest, ABlockPlaysNoReactionUnlessItsTypeNamesOne) {
    chars[0].controlFlags2 = kCharControl2AlwaysBlocks;
    Parts_HitCharacters(Spawn(chars[0], kPartHurts), 1);  // a zeroed block: reaction 0 unnamed
    types[0].gameData = nullptr;                          // no block at all
    Parts_HitCharacters(Spawn(chars[0], kPartHurts), 1);
    // Each block kills the old part, so two kills show that both parts were blocked, even by the
    // type with no data. Only the reaction is missing.
    EXPECT_EQ(Parts_Counts.kills, 2);
    EXPECT_EQ(CharPart_SeamRecord.reactions, 0);
}

// Without an aim the new part leaves at random, within a spread around the way the deflector faces
// and somewhat upward. A player or inactive thrower rules out the aim even when it is asked for.
TEST_F(ThrownPartsTest, DeflectionsNotAimedSpreadAboutTheDeflectorsFacing) {
    struct Case {
        const char* name;
        bool playerThrower;
        bool activeThrower;
        int32_t aim;
    };
    const Case cases[] = {
        {"player thrower", true, true, 1},
        {"inactive thrower", false, false, 1},
        {"not asked to aim", false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // SetUp resets the random generator, so each round would draw the same numbers. Skipping
        // 0, 7, 14 and so on up to 49 draws gives eight different throws that repeat exactly from
        // run to run.
        for (int32_t round = 0; round < 8; ++round) {
            SetUp();
            for (int32_t skip = 0; skip < round * 7; ++skip)
                Rand16();
            GameObject& c = chars[0];
            GameObject& thrower = chars[1];
            // A full turn is 0x10000, so this is a quarter of it.
            c.heading = 0x4000;  // facing +x
            c.playerIndex = 1;
            thrower.active = k.activeThrower;
            thrower.charFlags |= k.playerThrower ? kCharFlagPlayerControlled : 0u;
            CharPart_SeamRecord.catcher = &c;
            FlyingPart* part = Spawn(c, kPartHurts);
            part->owner = &thrower;
            Parts_Deflect(part, &c, 10.0f, 3.0f, k.aim, -1);
            // The new part may take the old one's slot, so a live slot alone proves nothing. What
            // must not be there is a live part still owned by the thrower.
            EXPECT_FALSE(Live(part) && part->owner == &thrower);
            ASSERT_EQ(CharPart_SeamRecord.catches, 1);
            const FlyingPart* back = CharPart_SeamRecord.caughtPart;
            const QoVec& v = back->velocity;
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 6.0f, 1e-3f);
            EXPECT_GE(v.y, 0.0f);
            // 5461 / 65536 of a turn is about 30 degrees, with a sine of 0.5, so the upward speed
            // can be at most 6 x 0.5 = 3.
            EXPECT_LE(v.y, 6.0f * std::sin(5461.0f / 65536.0f * 6.2831853f) + 1e-3f);
            const int yaw = QoATan2Ang(v.x, v.z);
            // The difference of angles is taken with wrap-around, and the 2 extra units allow for
            // rounding on the way from angle to velocity and back.
            EXPECT_LE(std::abs(QoAngleDiff(yaw, 0x4000)), kPartDeflectSpread + 2);
            EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(1));
            EXPECT_FLOAT_EQ(Rumble_Record.strength, kPartDeflectRumble);
            // The last argument of the deflection was -1, which asks for no reaction. The
            // full-pool test passes 3 and sees it played.
            EXPECT_EQ(CharPart_SeamRecord.reactions, 0);
        }
    }
}

TEST_F(ThrownPartsTest, ADeflectionInAFullPoolReusesTheOldPartsSlot) {
    // Every slot holds a part the pool may not reclaim.
    const QoVec at = {0.0f, 1.0f, 0.0f};
    PartSpawnDescriptor filler = Parts_DefaultDescriptor;
    filler.position = &at;
    filler.flags = kPartProtected;
    // Also pins down the spawn order: after a reset the pool hands out its slots from 0 upward.
    for (int32_t i = 0; i < kFlyingPartSlots; ++i)
        ASSERT_EQ(Parts_Spawn(&filler, 0), &FlyingParts_Pool[i]);
    // Names a slot rather than one part's life. After the deflection the same pointer shows the
    // new part, which is why it is live although one kill was counted.
    FlyingPart* part = &FlyingParts_Pool[5];
    CharPart_SeamRecord.catcher = &chars[0];
    Parts_Deflect(part, &chars[0], 5.0f, 1.0f, 1, 3);
    // The old part's slot is free again, so the new part takes it.
    EXPECT_EQ(Parts_Counts.kills, 1);
    EXPECT_TRUE(Live(part));
    EXPECT_EQ(part->owner, &chars[0]);
    EXPECT_EQ(CharPart_SeamRecord.caughtPart, part);
    EXPECT_EQ(CharPart_SeamRecord.reaction, 3);
}

// ---- Splash, dust and blasts ----------------------------------------------------------

TEST_F(ThrownPartsTest, SplashDepthPicksSoundRumbleAndEffect) {
    // The effects used when a call passes -1. A number given by the caller wins over both, as the
    // row with 77 shows in deep water.
    CharSplash_ShallowEffect = 61;
    CharSplash_DeepEffect = 62;
    struct Case {
        const char* name;
        // Deep means that the water stands above two thirds of the character's height. With height
        // 3 the limit is 2.0, which itself still counts as shallow, and so does water below the
        // feet.
        float water;  // the feet at 0, height 3
        int32_t deepFlag;
        int32_t effect;
        // Turns off the sound alone. The rumble and the effect are still expected.
        int32_t withSound;
        int32_t sound;  // -1 none
        float rumble;
        int32_t fired;
    };
    const Case cases[] = {
        {"shallow", 1.0f, 1, -1, 1, 103, 0.1f, 61},
        {"two thirds is shallow", 2.0f, 1, -1, 1, 103, 0.1f, 61},
        {"deep", 2.5f, 1, -1, 1, 101, 0.3f, 62},
        {"shallow, flag 0", 1.0f, 0, -1, 1, 102, 0.1f, 61},
        {"deep, flag 0", 2.5f, 0, -1, 1, 100, 0.3f, 62},
        {"given effect, no sound", 2.5f, 1, 77, 0, -1, 0.3f, 77},
        {"below the feet is shallow", -0.5f, 1, -1, 1, 103, 0.1f, 61},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Only the recorders are cleared, so their counts start at 0 for each row while the two
        // effect numbers set above stay.
        CharInteractionsResetForTests();
        EmitterCallsResetForTests();
        GameObject& c = chars[0];
        c.playerIndex = 0;
        c.pos = {4.0f, 0.0f, 5.0f};
        c.collisionHeight = 3.0f;
        c.waterHeight = k.water;
        const QoVec at = {4.0f, 1.0f, 5.0f};
        Char_SplashAt(&c, &at, k.deepFlag, k.effect, k.withSound);
        EXPECT_EQ(Sfx_PlayRecord.calls, k.sound >= 0 ? 1 : 0);
        if (k.sound >= 0) {
            EXPECT_EQ(Sfx_PlayRecord.sound, k.sound);
            // At the character, not at the point given.
            EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.y, 0.0f);
        }
        EXPECT_EQ(Rumble_Record.padCalls, 1);
        EXPECT_FLOAT_EQ(Rumble_Record.strength, k.rumble);
        EXPECT_EQ(Rumble_Record.ticks, kSplashRumbleTicks);
        ASSERT_EQ(Emitter_LastCall.calls, 1);
        const EmitterCallRecord& f = Emitter_LastCall;
        EXPECT_EQ(f.type, k.fired);
        EXPECT_FLOAT_EQ(f.position[0], 4.0f);
        // The effect rises at the water's surface, not at the height of 1.0 in the point given.
        EXPECT_FLOAT_EQ(f.position[1], k.water);
        EXPECT_FLOAT_EQ(f.position[2], 5.0f);
    }
}

TEST_F(ThrownPartsTest, SplashWithoutWaterOrCharacterDoesNothing) {
    // Gives the character a player, so that a silent pad is due to the missing water and not to
    // there being nobody to shake it for.
    chars[0].playerIndex = 0;
    Char_SplashAt(&chars[0], nullptr, 1, -1, 1);
    Char_SplashAt(nullptr, nullptr, 1, -1, 1);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_EQ(Rumble_Record.padCalls, 0);
    EXPECT_EQ(QoSeamCalls("Particles_StartEffectMoving"), 0);
}

// Dust rises at a body point, or 0.05 above the feet when the number is 50. The other rows change
// one thing each, and any of them is enough to stop it.
TEST_F(ThrownPartsTest, DustSkipsAndItsPlace) {
    CharDust_Effect = 44;
    struct Case {
        const char* name;
        void (*set)(GameObject& c, CharTypeInfo& type, CharTypeData& traits);
        int32_t bodyPoint;
        bool dust;
        float y;  // where the dust rises
    };
    const Case cases[] = {
        {"body point", [](GameObject&, CharTypeInfo&, CharTypeData&) {}, 7, true, 1.5f},
        {"feet", [](GameObject&, CharTypeInfo&, CharTypeData&) {}, 50, true, 0.05f},
        {"drift mode",
         [](GameObject&, CharTypeInfo&, CharTypeData&) { GameHook_Inputs.driftSwitch = 1; }, 7,
         false, 0.0f},
        {"shadow index", [](GameObject& c, CharTypeInfo&, CharTypeData&) { c.shadowIndex = 2; }, 7,
         false, 0.0f},
        {"in a state", [](GameObject& c, CharTypeInfo&, CharTypeData&) { c.ctx.contextId = 0; }, 7,
         false, 0.0f},
        {"vehicle kind",
         [](GameObject&, CharTypeInfo& t, CharTypeData&) { t.kindFlags = kCharTypeKindVehicle; }, 7,
         false, 0.0f},
        {"kind 0x100000",
         [](GameObject&, CharTypeInfo& t, CharTypeData&) { t.kindFlags = 0x100000; }, 7, false,
         0.0f},
        {"inactive", [](GameObject& c, CharTypeInfo&, CharTypeData&) { c.active = 0; }, 7, false,
         0.0f},
        {"type without dust", [](GameObject&, CharTypeInfo&, CharTypeData& t) { t.makesDust = 0; },
         7, false, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // SetUp clears the traits, so dust is allowed again for each row here, before the row's
        // setter. In that order the "type without dust" row can take it back.
        CharDust_Effect = 44;
        Data(0).makesDust = 1;
        // A height that can't be mistaken for the 0.05 at the feet, so the check on y tells which
        // of the two places was used.
        CharPart_SeamRecord.bodyPointOffset = {0.0f, 1.5f, 0.0f};
        k.set(chars[0], types[0], Data(0));
        Char_DustAt(k.bodyPoint, &chars[0]);
        ASSERT_EQ(Emitter_LastCall.calls, k.dust ? 1 : 0);
        if (k.dust) {
            EXPECT_EQ(Emitter_LastCall.type, 44);
            EXPECT_FLOAT_EQ(Emitter_LastCall.position[1], k.y);
            // For the feet no body point is looked up at all, so the record still holds its -1.
            EXPECT_EQ(CharPart_SeamRecord.bodyPointAsked, k.bodyPoint < 50 ? k.bodyPoint : -1);
        }
    }
    Char_DustAt(7, nullptr);  // no character: nothing
}

// A ripple needs both a water surface and a ground, with the water above the ground. It carries
// the character's push scaled by speed over running speed: 2 / 8 = 0.25, so a push of (4, -8)
// becomes (1, -2).
TEST_F(ThrownPartsTest, RipplesInWaterScaleThePushBySpeed) {
    struct Case {
        const char* name;
        float water;
        float ground;
        bool ripple;
    };
    const Case cases[] = {
        {"in water", 0.5f, 0.0f, true},
        {"water below the ground", -1.0f, 0.0f, false},
        {"no water", kGameObjectNoGround, 0.0f, false},
        {"water, no ground", 0.5f, kGameObjectNoGround, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        // The effect is looked up by the surface the character stands on, so the index here must
        // match surfaceType below.
        Level_RippleEffects[3] = 90;
        GameObject& c = chars[0];
        c.surfaceType = 3;
        c.waterHeight = k.water;
        c.groundY = k.ground;
        c.speed = 2.0f;
        Data(0).runSpeed = 8.0f;
        c.pushVelocity = {4.0f, 0.0f, -8.0f};
        Char_DustAt(50, &c);  // a type without dust: only the ripple
        ASSERT_EQ(Emitter_LastCall.calls, k.ripple ? 1 : 0);
        if (k.ripple) {
            const EmitterCallRecord& f = Emitter_LastCall;
            EXPECT_EQ(f.type, 90);
            EXPECT_FLOAT_EQ(f.position[1], 0.5f);
            EXPECT_FLOAT_EQ(f.velocity[0], 1.0f);
            EXPECT_FLOAT_EQ(f.velocity[2], -2.0f);
        }
    }
    // No running speed: the ripple takes no push.
    SetUp();
    // The type's running speed is 0 after SetUp, so the share of speed can't be formed by
    // division. The ripple still comes, but with no velocity.
    chars[0].waterHeight = 0.5f;
    chars[0].speed = 2.0f;
    chars[0].pushVelocity = {4.0f, 0.0f, 4.0f};
    Level_RippleEffects[0] = 91;
    Char_DustAt(50, &chars[0]);
    ASSERT_EQ(Emitter_LastCall.calls, 1);
    EXPECT_FLOAT_EQ(Emitter_LastCall.velocity[0], 0.0f);
}

// The stronger blast needs both a player and a running power-up. Either one alone gives the
// ordinary figures.
TEST_F(ThrownPartsTest, BlastFiguresFollowThePowerUp) {
    struct Case {
        const char* name;
        bool player;
        uint8_t powerUp;
        // The names in this table differ from the record's: `strength` is compared with
        // `duration`, and on the next line `kind` with `flags` and `level` with `kind`.
        float strength, radius;
        int32_t kind, level;
    };
    const Case cases[] = {
        {"player with the power-up", true, 1, 1.0f, 0.5f, 55, 2},
        {"player without", true, 0, 0.6f, 0.3f, 23, 1},
        {"other with the power-up", false, 1, 0.6f, 0.3f, 23, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        Cheats_PowerUpShared = 1;  // the shared power-up runs or not
        // The shared power-up counts as running while its timer is above 0, so the switch above
        // can stay on in all rows.
        Cheats_PowerUpTimer = k.powerUp ? 5.0f : 0.0f;
        GameObject& c = chars[0];
        c.charFlags |= k.player ? kCharFlagPlayerControlled : 0u;
        c.pos = {1.0f, 2.0f, 3.0f};
        Char_AddBlast(&c);
        // SetUp empties the ring for each row, so the new blast is in slot 0 and the index has
        // moved on to 1.
        ASSERT_EQ(Blasts_Index, 1);
        const BlastRecord& b = Blasts_Ring[0];
        EXPECT_FLOAT_EQ(b.duration, k.strength);
        EXPECT_FLOAT_EQ(b.radius, k.radius);
        EXPECT_EQ(b.flags, uint32_t(k.kind));
        EXPECT_EQ(b.kind, k.level);
        EXPECT_EQ(b.owner, &c);
        EXPECT_EQ(b.team, 255);
        EXPECT_FLOAT_EQ(b.position.y, 2.0f);
    }
    Char_AddBlast(nullptr);
    // Still 1 from the last row, so the call without a character added nothing.
    EXPECT_EQ(Blasts_Index, 1);
}

}  // namespace
