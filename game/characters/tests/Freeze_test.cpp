// Freezing shots and the frozen countdown on characters of a level built in
// code (TickKit), with a pool of ice shells in a small arena. Frames are
// 1/30 s.
#include "game/characters/Freeze.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/IceShells.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// Four different values, so that a check on a recorded emitter type or hint id also shows which of
// the settings was used.
constexpr int32_t kFrostType = 31;
constexpr int32_t kThawType = 32;
constexpr int32_t kFreezeHintId = 41;
constexpr int32_t kStruggleHintId = 42;

// Moves the game generator on until its next value is r (the generator runs
// through every 16-bit value).
void NextRandomIs(int32_t r) {
    // The loop stops one step early: it works out what the next draw will give and leaves that
    // draw to the code under test. For r = 1 it stops at state 0, since 0 * 9421 + 1 = 1. An r
    // outside 0 to 65535 would never match and the loop would not end.
    while (((Rand16Peek() * 9421 + 1) & 0xFFFF) != r)
        Rand16();
}

// Each test starts with one creature, ch, at x 2, z 3, a pool of inactive shells and cleared
// records. The tests drive time by hand: Freeze_Hit is the shot, and Frozen_Update with a number
// of seconds is the time that passes.
class FreezeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset runs before the set-up as well as after the test, so records another suite left
        // behind are not counted here.
        Reset();
        GameFrameTime = TickKit::kDt;
        saved = WorldInfo_Current;
        WorldInfo_Current = &kit.world;
        // The pool is carved from the arena between cursor and end, the way a level buffer is
        // handed out, so its records live as long as the fixture.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        uintptr_t end = cursor + sizeof arena;
        pool = IceShells_Alloc(&kit.world, &cursor, &end, kIceShellCount);
        Freeze_Settings = {kFrostType, kThawType, kFreezeHintId, kStruggleHintId};
        ch = kit.Creature(1, 2.0f, 3.0f);
        // The matrix gets the same place as the position, because the thaw puts the shell at the
        // character's matrix while the coins are checked against the same x and z.
        ch->world.m[3][0] = 2.0f;
        ch->world.m[3][2] = 3.0f;
    }
    void TearDown() override {
        // The world is a member of the fixture, so the global must stop pointing at it before the
        // fixture goes.
        WorldInfo_Current = saved;
        Reset();
    }
    static void Reset() {
        FreezeResetForTests();
        IceShellsResetForTests();
        EmitterCallsResetForTests();
        HintSystemResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        TakeOverSeamsResetForTests();
        CharTickSeamsResetForTests();
        Game_HubLevel = nullptr;
    }
    // Both marks are needed: the context can be changed by other code while the control flag stays
    // behind, and a character in that condition does not count as frozen.
    bool Frozen(const GameObject* c) const {
        return c->ctx.contextId == CharContextId_Frozen &&
               (c->controlFlags2 & kCharControl2Frozen) != 0;
    }
    int32_t ActiveShells() const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool->count; ++i)
            n += (pool->records[i].flags & kIceShellActive) ? 1 : 0;
        return n;
    }

    TickKit kit;
    alignas(16) uint8_t arena[4096] = {};
    IceShellPool* pool = nullptr;
    WorldInfo* saved = nullptr;
    GameObject* ch = nullptr;
    // No button is held on this pad; it serves the player who does not struggle.
    PadInput pad{};
};

TEST_F(FreezeTest, AShotFreezesForTenSecondsAndStopsTheCharacter) {
    // Speed and timer start at values other than zero, so the zeros checked below must have been
    // written by the shot.
    ch->vel = {1.0f, 2.0f, 3.0f};
    ch->ctx.ctxTimer2 = 4.0f;
    EXPECT_EQ(Freeze_Hit(ch, 0, nullptr), 1);
    EXPECT_TRUE(Frozen(ch));
    EXPECT_FLOAT_EQ(ch->ctx.ctxCountdown, kFreezeTime);
    EXPECT_EQ(ch->ctx.ctxTimer2, 0.0f);
    EXPECT_EQ(ch->vel.x, 0.0f);
    EXPECT_EQ(ch->vel.y, 0.0f);
    EXPECT_EQ(TakeOverSeams_Record.releases, 1) << "any take-over ends";
    EXPECT_EQ(TakeOverSeams_Record.released, ch);
    EXPECT_EQ(Hint_ShowRecord.hint, kFreezeHintId);
    // The first shot just freezes; coins come with the shattering.
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 0);
}

TEST_F(FreezeTest, ImmuneCharactersAreStoppedButNotFrozen) {
    LevelData hub = {};
    // Each case changes one thing on a new creature in slot 2; freezes tells whether the shot
    // should still take hold.
    struct Case {
        const char* what;
        std::function<void(GameObject*)> setUp;
        bool freezes;
    };
    const Case cases[] = {
        {"plain", [](GameObject*) {}, true},
        {"immune byte", [](GameObject* c) { c->freezeImmune = kFreezeImmune; }, false},
        {"type cannot be frozen",
         [this](GameObject*) { kit.data.flagWords[2] = kCharTypeCannotBeFrozen; }, false},
        {"vehicle", [this](GameObject*) { kit.type.kindFlags = kCharTypeKindVehicle; }, false},
        {"vehicle in the hub",
         [this, &hub](GameObject*) {
             // A vehicle is immune unless the current level is the hub, so both pointers must name
             // the same level for this case to freeze.
             kit.type.kindFlags = kCharTypeKindVehicle;
             kit.world.level = &hub;
             Game_HubLevel = &hub;
         },
         true},
        {"protected", [](GameObject* c) { c->charFlags |= kCharFlagProtected; }, false},
        {"cannot die", [](GameObject* c) { c->statusFlags = kCharStatusCannotDie; }, false},
        {"player of an immune party",
         [](GameObject* c) {
             // The party's immunity counts for player-controlled characters; the next case sets
             // the same mask on a plain creature, which freezes.
             c->charFlags |= kCharFlagPlayerControlled;
             CharTickSeams_Record.abilityMaskHigh = kFreezePartyImmune;
         },
         false},
        {"creature of an immune party",
         [](GameObject*) { CharTickSeams_Record.abilityMaskHigh = kFreezePartyImmune; }, true},
        {"player of a party without it",
         [](GameObject* c) {
             c->charFlags |= kCharFlagPlayerControlled;
             // Every bit but the immune one is set, which shows that the other abilities give no
             // protection.
             CharTickSeams_Record.abilityMaskHigh = ~kFreezePartyImmune;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* q = kit.Creature(2, 0.0f, 5.0f);
        q->vel = {1.0f, 0.0f, 0.0f};
        c.setUp(q);
        EXPECT_EQ(Freeze_Hit(q, 0, nullptr), c.freezes ? 1 : 0);
        EXPECT_EQ(Frozen(q), c.freezes);
        // The stop comes with the shot in every case, even where the return value is 0.
        EXPECT_EQ(q->vel.x, 0.0f);
        // The kit, the hub level and the ability mask are shared by all cases, so each change is
        // undone before the next one; otherwise a vehicle flag, say, would make the later cases
        // immune.
        kit.Fresh(2);
        kit.data.flagWords[2] = 0;
        kit.type.kindFlags = 0;
        kit.world.level = nullptr;
        Game_HubLevel = nullptr;
        CharTickSeams_Record.abilityMaskHigh = 0;
    }
}

TEST_F(FreezeTest, WithoutAFrozenStateAShotDoesNothing) {
    // An id of -1 means there is no frozen state to enter. The shot then gives up before it stops
    // the character, unlike the immune cases, so the speed stays at 1.
    CharContextId_Frozen = -1;
    ch->vel = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Freeze_Hit(ch, 0, nullptr), 0);
    EXPECT_EQ(ch->vel.x, 1.0f);
    EXPECT_EQ(Hint_ShowRecord.calls, 0);
    EXPECT_EQ(Freeze_Hit(nullptr, 0, nullptr), 0);
}

TEST_F(FreezeTest, ASecondShotShattersOnlyOnceThreeQuartersOfASecondHavePassed) {
    ASSERT_EQ(Freeze_Hit(ch, 0, nullptr), 1);
    // 0.7 s is still below the 0.75 s limit, so the next shot must change nothing but the hint,
    // although it returns 1.
    Frozen_Update(ch, 0.7f);
    EXPECT_EQ(Freeze_Hit(ch, 0, nullptr), 1) << "the hint still shows";
    EXPECT_TRUE(Frozen(ch));
    EXPECT_EQ(ch->deadKind, 0);
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 0);
    // A second freeze would end the take-over again and raise this to 2.
    EXPECT_EQ(TakeOverSeams_Record.releases, 1) << "not frozen again";

    // The time adds up over updates: 0.7 + 0.1 = 0.8 s is past the limit, and the same shot now
    // shatters.
    Frozen_Update(ch, 0.1f);
    EXPECT_EQ(Freeze_Hit(ch, 0, nullptr), 1);
    EXPECT_NE(ch->deadKind, 0) << "shattered";
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.coinPosition.x, 2.0f);
    EXPECT_EQ(CoinSpawn_Record.coinPosition.z, 3.0f);
}

TEST_F(FreezeTest, AProtectedOrMaskImmuneFrozenCharacterIsHitNotShattered) {
    const struct {
        const char* what;
        float protectTime;
        uint32_t status;
    } cases[] = {
        {"protected", 2.0f, 0},
        {"immune by mask", 0.0f, kCharStatusImmuneByMask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* q = kit.Creature(2, 0.0f, 5.0f);
        ASSERT_EQ(Freeze_Hit(q, 0, nullptr), 1);
        // One second is past the 0.75 s limit, so the next shot goes the shattering way and meets
        // the protection there.
        Frozen_Update(q, 1.0f);
        // The protection is set after the freeze, because a protected character might not freeze
        // in the first place.
        q->protectTime = c.protectTime;
        q->statusFlags = c.status;
        // The victim's frame flags are cleared so that the hurt mark found below must come from
        // this shot.
        q->frameFlags = 0;
        ch->frameFlags |= kHitsFrameDealsDamage;
        // The spawn record runs on over the cases, so each one compares with the count just before
        // its shot.
        const int32_t coins = CoinSpawn_Record.coinSpawns;
        EXPECT_EQ(Freeze_Hit(q, 0, ch), 1);
        // The hit was tried: it marks the victim hurt before the hit rules
        // refuse it.
        EXPECT_TRUE(q->frameFlags & kHitsFrameHurt);
        EXPECT_EQ(q->deadKind, 0);
        EXPECT_TRUE(Frozen(q)) << "still in the ice";
        EXPECT_EQ(CoinSpawn_Record.coinSpawns, coins + 1) << "coins all the same";
        kit.Fresh(2);
    }
}

TEST_F(FreezeTest, AShatteredCreatureLeavesFiftySixtyOrSeventyCoinsAndEightyOnlyForTheTopValue) {
    // The amounts follow 50 + 10 * (random / 21845) in whole numbers: 21844 gives 0 steps and 50
    // coins, 21845 gives 1 and 60, 43690 gives 2 and 70. Three steps need 65535, the highest
    // value, so 80 coins come once in 65536 draws.
    const struct {
        int32_t random;
        int32_t coins;
    } cases[] = {
        {0, 50}, {21844, 50}, {21845, 60}, {43690, 70}, {65534, 70}, {65535, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.random);
        GameObject* q = kit.Creature(2, 0.0f, 5.0f);
        ASSERT_EQ(Freeze_Hit(q, 0, nullptr), 1);
        Frozen_Update(q, 1.0f);
        // Set right before the shot, after the freeze and the update, so that no draw in between
        // can use up the chosen value.
        NextRandomIs(c.random);
        const int32_t spawns = CoinSpawn_Record.coinSpawns;
        Freeze_Hit(q, 0, nullptr);
        EXPECT_EQ(CoinSpawn_Record.coinSpawns, spawns + 1);
        EXPECT_EQ(CoinSpawn_Record.coinAmount, c.coins);
        kit.Fresh(2);
    }
}

TEST_F(FreezeTest, AShatteredPlayerLeavesNoCoins) {
    GameObject* p = kit.Party(2, 0, true);
    ASSERT_EQ(Freeze_Hit(p, 0, nullptr), 1);
    Frozen_Update(p, 1.0f);
    Freeze_Hit(p, 0, nullptr);
    EXPECT_NE(p->deadKind, 0);
    // A spawn is still recorded for a player, but with an amount of 0, so the amount and not the
    // number of calls tells the two apart.
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.coinAmount, 0);
}

TEST_F(FreezeTest, APlayerStrugglesFreeTwentyTimesFaster) {
    // Half a second of holding the struggle button is ten seconds of ice.
    GameObject* held = kit.Party(2, 0, true);
    GameObject* still = kit.Party(3, 1, true);
    PadInput holding{};
    holding.held = kPadInputFourth;
    // The character keeps a pointer to this local pad, so the pad must last through all the
    // updates below.
    held->input = &holding;
    still->input = &pad;
    ASSERT_EQ(Freeze_Hit(held, 0, nullptr), 1);
    ASSERT_EQ(Freeze_Hit(still, 0, nullptr), 1);
    // 14 frames are 14/30 = 0.467 s. At twenty times the speed that is 9.33 s of ice, which leaves
    // 0.67 s, one more frame's worth.
    for (int32_t frame = 0; frame < 14; ++frame) {
        Frozen_Update(held, TickKit::kDt);
        Frozen_Update(still, TickKit::kDt);
    }
    EXPECT_TRUE(Frozen(held));
    EXPECT_EQ(Hint_ShowRecord.hint, kStruggleHintId);
    // The 15th frame brings the countdown to about zero; the 16th makes sure of the thaw whatever
    // the rounding of 1/30 s.
    Frozen_Update(held, TickKit::kDt);
    Frozen_Update(held, TickKit::kDt);
    EXPECT_FALSE(Frozen(held)) << "free after 0.5 s";
    EXPECT_TRUE(Frozen(still));
    // The player without the button lost just the real time: 10 - 0.467 = 9.533 s.
    EXPECT_NEAR(still->ctx.ctxCountdown, kFreezeTime - 14.0f * TickKit::kDt, 1e-4f);
}

TEST_F(FreezeTest, TheThawLeavesAShellAndABurstOfParticles) {
    ASSERT_EQ(Freeze_Hit(ch, 0, nullptr), 1);
    // This leaves 0.1 s of the ten, enough to show the frost emitter before any thaw.
    Frozen_Update(ch, 9.9f);
    EXPECT_TRUE(Frozen(ch));
    EXPECT_EQ(Emitter_LastCall.type, kFrostType) << "frost while frozen";
    EXPECT_EQ(ActiveShells(), 0);
    Frozen_Update(ch, 0.2f);
    EXPECT_EQ(ch->ctx.contextId, -1);
    EXPECT_EQ(ch->controlFlags2 & kCharControl2Frozen, 0u);
    ASSERT_EQ(ActiveShells(), 1);
    EXPECT_EQ(pool->records[0].matrix.m[3][0], 2.0f) << "at the character's matrix";
    EXPECT_EQ(pool->records[0].matrix.m[3][2], 3.0f);
    EXPECT_EQ(Emitter_LastCall.type, kThawType);
    EXPECT_EQ(Emitter_LastCall.position[2], 3.0f);
    // Thawed: the countdown stops.
    Frozen_Update(ch, 1.0f);
    // A thaw that ran again on each update would start a second shell here.
    EXPECT_EQ(ActiveShells(), 1);
}

TEST_F(FreezeTest, ACharacterTakenOutOfFrozenSomeOtherWayLosesTheShotsMarker) {
    ASSERT_EQ(Freeze_Hit(ch, 0, nullptr), 1);
    ch->ctx.contextId = -1;  // e.g. a type change resets its state
    // The update finds the flag without the context and clears the flag, but does not treat this
    // as a thaw.
    Frozen_Update(ch, 0.1f);
    EXPECT_EQ(ch->controlFlags2 & kCharControl2Frozen, 0u);
    EXPECT_EQ(ActiveShells(), 0) << "no thaw, nothing to thaw";
}

TEST_F(FreezeTest, SeventeenCharactersThawingAtOnceStartSixteenShells) {
    // Slots 2 to 18 are seventeen characters, one more than there are shells; slot 1 is taken by
    // ch.
    for (int32_t i = 2; i < 19; ++i)
        ASSERT_EQ(Freeze_Hit(kit.Creature(i, float(i), 5.0f), 0, nullptr), 1);
    // 10.5 s is more than the whole countdown, so each character thaws in a single update and no
    // shell has time to finish in between.
    for (int32_t i = 2; i < 19; ++i)
        Frozen_Update(&kit.chars[i], 10.5f);
    EXPECT_EQ(ActiveShells(), kIceShellCount);
    // Slot 18 is updated last, when the pool is full; a missing shell must not keep the character
    // in the ice.
    EXPECT_FALSE(Frozen(&kit.chars[18])) << "the seventeenth thaws without a shell";
}

TEST_F(FreezeTest, FrozenOtherwiseTheCountdownRunsButNoShellStarts) {
    // This flag freezes the character without a shot, so the control flag that marks a shot is not
    // set.
    ch->frozenFlag = 1;
    ch->ctx.ctxCountdown = 0.5f;
    Frozen_Update(ch, 1.0f);
    // The countdown is not held at zero: 0.5 - 1.0 = -0.5. The next update therefore starts below
    // zero, where a plain test for "run out" would be true on every frame.
    EXPECT_FLOAT_EQ(ch->ctx.ctxCountdown, -0.5f);
    Frozen_Update(ch, 1.0f);
    EXPECT_EQ(ActiveShells(), 0) << "no shell every frame for ever";
    // A character that is not frozen keeps its countdown.
    GameObject* q = kit.Creature(2, 0.0f, 5.0f);
    q->ctx.ctxCountdown = 3.0f;
    Frozen_Update(q, 1.0f);
    EXPECT_EQ(q->ctx.ctxCountdown, 3.0f);
}

}  // namespace
