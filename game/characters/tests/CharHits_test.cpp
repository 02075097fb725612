// Hits on characters built in code: an attacker and a victim in the level,
// the configuration keys set by the tests.
#include "game/characters/CharHits.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/DeathEffectSeams.h"
#include "dovidaz/ai/AIScript.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Sleep.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/HitFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/hud/HudHitSeams.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleHitSeams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Index 0 strikes and index 1 is struck. Index 2 stands by, and lends its address as the pad
// source of the coupled trailer case.
constexpr int32_t kHitsTestChars = 3;
// With four hit points a hit of 1 or 2 lands without killing, so the number left tells the
// outcomes apart: 4 is a refusal, 3 or 2 a hurt, 0 a death.
constexpr uint8_t kHitsTestHealth = 4;

// The records, hooks and rules behind these calls are global and outlive a test, so both fixtures
// run this before and after their cases. A module whose state the hit code starts to use needs its
// reset added here, or one case's values reach the next.
void CharHitsTest_resetSeams() {
    QoSeamsResetForTests();
    CharHitsResetForTests();
    CharDeathsResetForTests();
    CharChangeSeamsResetForTests();
    CharCombatSeamsResetForTests();
    SleepResetForTests();
    SwapRecordsResetForTests();
    CharInteractionsResetForTests();
    GameSfxResetForTests();
    CombatSeamsResetForTests();
    HitGizmoSeamsResetForTests();
    HudHitSeamsResetForTests();
    VehicleHitSeamsResetForTests();
    AttackFlagsResetForTests();
    CharStunResetForTests();
    DeathEffectSeamsResetForTests();
    HitFlowSeamsResetForTests();
    CoinDropSeamsResetForTests();
    ProgressSeamsResetForTests();
    GameConfigResetForTests();
    GameMathsResetForTests();
}

// The level and the characters are members of the fixture while the game finds them through
// globals. TearDown therefore has to clear those globals before the members go away.
class CharHitsTest : public ::testing::Test {
protected:
    // Table tests also call this in their loops to start a row from scratch, so it rebuilds types,
    // data and characters completely. It does not clear world or level: a value written there by
    // one row stays for the next.
    void SetUp() override {
        CharHitsTest_resetSeams();
        // The cases name contexts through the CharContextId_ values, which are only good after
        // this call. TearDown takes them back.
        CharContextIds_SetAll();
        world.level = &level;
        WorldInfo_Current = &world;
        for (int32_t i = 0; i < kHitsTestChars; ++i) {
            types[i] = CharTypeInfo{};
            data[i] = CharTypeData{};
            types[i].gameData = &data[i];
            GameObject& c = chars[i];
            c = GameObject{};
            c.index = i;
            c.type = &types[i];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            // No party slot. A slot and player control are separate things here: Player sets both,
            // while the pieces test sets a slot alone.
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            c.health = c.maxHealth = kHitsTestHealth;
            c.healthLevel = 4;
        }
        // Without this bit a blow still answers 1 but takes no hit points, as one row of the edge
        // cases shows, so nearly every case depends on it.
        A().frameFlags = kHitsFrameDealsDamage;
        // The victim stays at the origin, so the two do not share a point and the direction from
        // one to the other is defined.
        A().pos = {0.0f, 0.0f, -1.0f};
        GameObjects = chars;
        NumGameObjects = kHitsTestChars;
    }
    void TearDown() override {
        CharHitsTest_resetSeams();
        CharContextIdsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
        // The arcade case destroys its manager itself; this covers a run that ends before it gets
        // there.
        if (g_arcadeManager.IsBuilt())
            g_arcadeManager.Destroy();
    }

    GameObject& A() { return chars[0]; }
    GameObject& V() { return chars[1]; }
    static void Player(GameObject& c, int8_t slot) {
        c.charFlags |= kCharFlagPlayerControlled;
        c.playerIndex = slot;
    }
    static void In(GameObject& c, int32_t id) { c.ctx.contextId = int16_t(id); }
    // Fixes the last two arguments at 0 and 1, so cases differ only in damage, flags and the state
    // of the two characters. In the plain cases the answer is 0 for a refused hit, 1 for one that
    // landed and 2 for a death; the rows on touchFlags and lifeFlags below show where the answer
    // and the hit points part.
    int32_t Hit(float damage, uint32_t flags) {
        return Char_TakeHit(&A(), &V(), damage, flags, 0, 1);
    }

public:
    // Public because the rows' lambdas reach these through a CharHitsTest reference, and C++ does
    // not let a derived test class use protected members of its base that way.
    WorldInfo world{};
    LevelData level{};
    CharTypeInfo types[kHitsTestChars];
    CharTypeData data[kHitsTestChars];
    GameObject chars[kHitsTestChars];
};

using HitsArrange = std::function<void(CharHitsTest&, GameObject& a, GameObject& v)>;
struct HitsRow {
    const char* what;
    HitsArrange arrange;
    float damage;
    uint32_t flags;
    // A negative value marks the row whose answer is worked out from the context table instead of
    // being listed here; its health and deadKind are then not compared.
    int32_t result;
    uint8_t health;  // the victim's hit points afterwards
    uint8_t deadKind;
};

TEST_F(CharHitsTest, EdgeCasesOfTheHitRules) {
    const auto none = [](CharHitsTest&, GameObject&, GameObject&) {};
    const HitsRow rows[] = {
        {"three on two kills", [](CharHitsTest&, GameObject&, GameObject& v) { v.health = 2; },
         3.0f, 0x40, 2, 0, 2},
        {"three on two cannot kill one that cannot die",
         [](CharHitsTest&, GameObject&, GameObject& v) {
             // 3 from 2 would pass zero. With the cannot-die status the victim is held at 1 hit
             // point, and the answer is 1 instead of the 2 of the row above.
             v.health = 2;
             v.statusFlags = kCharStatusCannotDie;
         },
         3.0f, 0x40, 1, 1, 0},
        {"-1 on a lunge landing is refused",
         [](CharHitsTest&, GameObject&, GameObject& v) { In(v, CharContextId_LandLunge); }, -1.0f,
         0x40, 0, kHitsTestHealth, 0},
        {"-1 slam on a lunge landing lands",
         [](CharHitsTest&, GameObject&, GameObject& v) { In(v, CharContextId_LandLunge); }, -1.0f,
         0x200, 2, 0, 2},
        {"a frontal blow on a block facing the attacker",
         [](CharHitsTest&, GameObject& a, GameObject& v) {
             // Headings count 0x10000 to a full turn, so 0 and 0x8000 are opposite: the two face
             // each other and the block stops the blow.
             In(v, CharContextId_Block);
             a.targetHeading = 0;
             v.targetHeading = 0x8000;
         },
         2.0f, 0x100, 0, kHitsTestHealth, 0},
        {"a frontal blow on a block from behind",
         [](CharHitsTest&, GameObject& a, GameObject& v) {
             In(v, CharContextId_Block);
             // Equal headings mean the victim looks the way the attacker looks and has its back to
             // the blow. The block does not count and 4 - 2 leaves 2.
             a.targetHeading = v.targetHeading = 0x1000;
         },
         2.0f, 0x100, 1, 2, 0},
        {"a blow on a player's raised guard",
         [](CharHitsTest&, GameObject&, GameObject& v) {
             // No headings are set, so the two look the same way, and the flag is not the frontal
             // one. The guard stops the blow all the same, unlike the block above.
             Player(v, 0);
             In(v, CharContextId_Hold);
         },
         2.0f, 0x40, 0, kHitsTestHealth, 0},
        {"an attacker without its damage bit",
         [](CharHitsTest&, GameObject& a, GameObject&) { a.frameFlags = 0; }, 2.0f, 0x40, 1,
         kHitsTestHealth, 0},
        {"a flickering victim and an AI attacker",
         [](CharHitsTest&, GameObject&, GameObject& v) { v.flickerTime = 0.3f; }, 1.0f, 0x40, 0,
         kHitsTestHealth, 0},
        {"a flickering victim and a player",
         [](CharHitsTest&, GameObject& a, GameObject& v) {
             // The same flicker that turns away the AI attacker in the row above does not stop a
             // player: 4 - 1 leaves 3.
             v.flickerTime = 0.3f;
             Player(a, 0);
         },
         1.0f, 0x40, 1, 3, 0},
        {"a protected victim",
         [](CharHitsTest&, GameObject&, GameObject& v) { v.protectTime = 1.0f; }, 1.0f, 0x40, 0,
         kHitsTestHealth, 0},
        {"an unstoppable hit on a protected victim",
         [](CharHitsTest&, GameObject&, GameObject& v) { v.protectTime = 1.0f; }, 1.0f, 0x41, 1, 3,
         0},
        {"a frozen victim shatters",
         [](CharHitsTest&, GameObject&, GameObject& v) { In(v, CharContextId_Frozen); }, 1.0f, 0x40,
         2, 0, 2},
        {"a ghost is never hit",
         [](CharHitsTest& t, GameObject&, GameObject&) { t.data[1].abilities = kCharAbilityGhost; },
         1.0f, 0x40, 0, kHitsTestHealth, 0},
        {"a state with the immune bit",
         [](CharHitsTest&, GameObject&, GameObject& v) { In(v, CharContext_FindByName("Doomed")); },
         1.0f, 0x40, -1, 0, 0},  // checked below against the row's bit
        {"a self-hit", none, 1.0f, 0x40, 0, kHitsTestHealth, 0},
        {"hits that cannot kill leave no hit points",
         [](CharHitsTest&, GameObject&, GameObject& v) {
             // The hit points do run out here, yet the answer is 0 and deadKind stays 0. Code that
             // takes 0 hit points for death would be wrong about this victim.
             v.health = 1;
             v.touchFlags = 0x4000;
         },
         1.0f, 0x40, 0, 0, 0},
        {"a knock-out instead of a death",
         [](CharHitsTest&, GameObject&, GameObject& v) {
             // The last hit point goes and the answer is 2 as for a death, but deadKind stays 0
             // and the hit points are back at the maximum of 4. That difference is what tells a
             // knock-out from a death.
             v.health = 1;
             v.lifeFlags = 0x10;
             v.partner = &v;
         },
         1.0f, 0x40, 2, kHitsTestHealth, 0},
    };
    for (const HitsRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Without a fresh start the victim killed by the first row would still be dead for the
        // second, and flicker, contexts and flags would pile up.
        SetUp();
        r.arrange(*this, A(), V());
        if (r.result < 0) {  // the immune row: refused exactly when the row says so
            // The expectation is read from the context's own row, so the case holds whether or not
            // that row has bit 0x4 set.
            const bool immune = CharContext_Row(V().ctx.contextId)->ctxFlags2 & 0x4;
            EXPECT_EQ(Hit(r.damage, r.flags) == 0, immune);
            continue;
        }
        // The arrange step cannot change who strikes, so this row is picked by its label. The
        // string here and the label in the table have to be changed together.
        GameObject* attacker = std::string(r.what) == "a self-hit" ? &V() : &A();
        EXPECT_EQ(Char_TakeHit(attacker, &V(), r.damage, r.flags, 0, 1), r.result);
        EXPECT_EQ(V().health, r.health);
        EXPECT_EQ(V().deadKind, r.deadKind);
    }
}

// A blocked blow has to end before anything is recorded: the victim keeps no attacker, does not
// flicker and makes no sound. The attacker's heading is still 0 from SetUp, so turning the victim
// to 0x8000 makes them face each other.
TEST_F(CharHitsTest, ARefusedBlockChangesNothingElse) {
    In(V(), CharContextId_Block);
    V().targetHeading = 0x8000;
    EXPECT_EQ(Hit(2.0f, 0x100), 0);
    EXPECT_EQ(V().lastAttacker, nullptr);
    EXPECT_EQ(V().flickerTime, 0.0f);
    EXPECT_EQ(CharSfx_Record.hurtSounds, 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    // A player's raised guard reacts to the blow and rumbles.
    SetUp();
    // Slot 1 instead of 0, so that the check on the rumble pad below tells the pad looked up for
    // this player from one that was simply left at slot 0.
    Player(V(), 1);
    In(V(), CharContextId_Hold);
    EXPECT_EQ(Hit(2.0f, 0x40), 0);
    EXPECT_EQ(V().ctx.contextId, -1);  // the guard reacts: without guard anims it drops
    EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(1));
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.75f);
}

// Follows one plain punch through its side effects in the records. The flicker of 0.4 matters
// beyond the look, since a flickering victim refuses the next hit of an AI attacker.
TEST_F(CharHitsTest, AHurtFlickersMakesItsSoundsAndTellsTheCreature) {
    EXPECT_EQ(Hit(1.0f, 0x40), 1);
    EXPECT_EQ(V().lastAttacker, &A());
    EXPECT_FLOAT_EQ(V().flickerTime, 0.4f);
    EXPECT_TRUE(V().frameFlags & kHitsFrameHurt);
    EXPECT_EQ(CharSfx_Record.hurtSounds, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, 113);  // the punch's hit sound
    EXPECT_EQ(CreatureHurt_Record.kind, 1);
    EXPECT_EQ(VehicleHitSeams_Record.hits, 1);
    // A whip hit sounds as the whip.
    SetUp();
    EXPECT_EQ(Hit(1.0f, 0x8000), 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, 116);
}

// CharHit_Pending holds options for one coming hit. The test fixes the point at which they are
// taken: a coupled trailer or a dead victim is turned away before it and leaves them waiting,
// while a ghost is turned away after it and uses them up. Moving a check across that point changes
// which hit an option applies to.
TEST_F(CharHitsTest, PendingOptionsWaitForAHitThatGetsPastThePresenceChecks) {
    CharHit_Pending.quietHurt = 1;
    V().linkRole = 2;  // a coupled trailer is refused before the options are taken
    V().padSource = &chars[2];
    EXPECT_EQ(Hit(1.0f, 0x40), 0);
    EXPECT_EQ(CharHit_Pending.quietHurt, 1);
    V().deadKind = 1;  // so is a dead victim
    EXPECT_EQ(Hit(1.0f, 0x40), 0);
    EXPECT_EQ(CharHit_Pending.quietHurt, 1);
    V().deadKind = 0;
    V().linkRole = 0;
    EXPECT_EQ(Hit(1.0f, 0x40), 1);
    EXPECT_EQ(CharSfx_Record.hurtSounds, 0) << "the option held for this hit";
    EXPECT_EQ(CharHit_Pending.quietHurt, 0) << "and is used up";
    // A hit refused after the options were taken uses them up too.
    CharHit_Pending.quietHurt = 1;
    data[1].abilities = kCharAbilityGhost;
    EXPECT_EQ(Hit(1.0f, 0x40), 0);
    EXPECT_EQ(CharHit_Pending.quietHurt, 0);
}

// The victim a stun was asked for, seen where the stun asks whether its type
// may be stunned (it may; without a model the stun has no anim and refuses).
const GameObject* g_hitsStunAsked = nullptr;
// The hook gets only the victim and has no way to reach the test object, so it leaves what it saw
// in a global. Its false answer means the type is not unstunnable, which lets the stun attempt go
// on.
bool CharHitsTest_seeStun(const GameObject* victim) {
    g_hitsStunAsked = victim;
    return false;
}

TEST_F(CharHitsTest, PunchAlwaysStunTriesTheStunFirst) {
    // Needed after every SetUp, because the seam resets run there. It forgets the last victim seen
    // and puts the hook in place again.
    const auto watchStun = [] {
        g_hitsStunAsked = nullptr;
        CharHook_TypeUnstunnable = CharHitsTest_seeStun;
    };
    watchStun();
    GameRules.punchAlwaysStun = 1;
    EXPECT_EQ(Hit(1.0f, 0x40), 1);
    EXPECT_EQ(g_hitsStunAsked, &V());
    // A forced stun that does not take goes on as a hit.
    EXPECT_NE(V().ctx.contextId, CharContextId_Stunned);
    EXPECT_EQ(V().health, 3);
    // Without the switch a punch is a plain hit, and a critter is never
    // stunned first.
    for (bool critter : {false, true}) {
        // The two passes shut off the stun in different ways. The first leaves the switch at 0 for
        // an ordinary victim; the second turns the switch on but gives the victim bit 10 of its
        // third flag word. In both the hook is never asked and the punch lands.
        SetUp();
        watchStun();
        GameRules.punchAlwaysStun = critter ? 1 : 0;
        data[1].flagWords[2] = critter ? 1u << 10 : 0u;
        EXPECT_EQ(Hit(1.0f, 0x40), 1);
        EXPECT_EQ(g_hitsStunAsked, nullptr) << critter;
    }
    // A reaction-only hit asks for the stun and, not stunned, is refused.
    SetUp();
    watchStun();
    // No damage and only the reaction flag: when the stun does not take there is nothing left to
    // do, so the hit answers 0 and records no attacker.
    EXPECT_EQ(Hit(0.0f, 0x40000), 0);
    EXPECT_EQ(g_hitsStunAsked, &V());
    EXPECT_EQ(V().lastAttacker, nullptr);
}

TEST_F(CharHitsTest, AHitWakesASleeperAtOnceWithTheScriptItHadBefore) {
    AIScript patrol = {};
    V().modeFlags = kModeFlagBaddie;
    V().ai.script.rootScript = &patrol;
    Sleep_Apply(&V(), &A());
    // These two asserts prove that the victim really sleeps and has had its script swapped.
    // Without them the expectations after the hit would also pass for a victim that never fell
    // asleep.
    ASSERT_GT(V().playerImmuneTime, 0.0f);
    ASSERT_NE(V().ai.script.rootScript, &patrol);
    Hit(1.0f, 0x40);
    EXPECT_EQ(V().playerImmuneTime, 0.0f);
    EXPECT_EQ(V().ai.script.rootScript, &patrol);
    EXPECT_EQ(V().ai.script.script, &patrol);
    EXPECT_TRUE(V().modeFlags & kModeFlagBaddie);  // a target again
}

TEST_F(CharHitsTest, FrozenEnemiesShatteredByAPlayerDropFiftyToEightyCoinsInTens) {
    bool seen[4] = {};
    // Every pass starts again from SetUp and then draws a different number of random values, so
    // the coin roll falls on a different place in the sequence each time.
    for (int32_t seed = 0; seed < 40; ++seed) {
        SetUp();
        for (int32_t i = 0; i < seed; ++i)
            Rand16();
        Player(A(), 0);
        In(V(), CharContextId_Frozen);
        ASSERT_EQ(Hit(1.0f, 0x40), 2);
        const int32_t coins = CoinSpawn_Record.spawnCoins;
        // The range has to be asserted before the index below is formed: 50 to 80 maps to 0 to 3,
        // and an amount outside it would write past seen.
        ASSERT_GE(coins, 50);
        ASSERT_LE(coins, 80);
        ASSERT_EQ(coins % 10, 0);
        seen[(coins - 50) / 10] = true;
    }
    // 50, 60 and 70 must each turn up within the 40 passes. 80 is allowed by the range but not
    // demanded.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// A member of the AI set with no side bit is the one kind of victim a player's hit spares. Any of
// the baddie, neutral or hittable bits, or not being in the AI set at all, lets the damage
// through: 4 - 1 = 3.
TEST_F(CharHitsTest, PlayersHitsHurtOnlyEnemiesThatCarryASideBit) {
    struct Row {
        const char* what;
        uint32_t modeFlags;
        uint8_t health;
    } rows[] = {
        {"an AI character of no side", kModeFlagAISetMember, kHitsTestHealth},
        {"a baddy", kModeFlagAISetMember | kModeFlagBaddie, 3},
        {"a neutral one", kModeFlagAISetMember | kModeFlagNeutral, 3},
        {"hittable", kModeFlagAISetMember | kModeFlagHittable, 3},
        {"not AI-driven", 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        Player(A(), 0);
        V().modeFlags = r.modeFlags;
        // kHitNoRandomStun keeps the chance stun of a player's hit out of the way. A stun can
        // leave the hit points alone and would look like a spared victim.
        Hit(1.0f, 0x4 | 0x800 | 0x40 | kHitNoRandomStun);
        EXPECT_EQ(V().health, r.health);
        EXPECT_EQ(V().lastAttacker, &A());  // recorded either way
    }
}

// The two halves differ in sign and size: a baddy killed by a player adds 0.01, a player killed by
// an AI hit takes off 0.025. The attacker's side is told by the flag, 0x4 in the first hit and 0x2
// in the second.
TEST_F(CharHitsTest, KillingABaddyRaisesTheAdaptiveDifficulty) {
    Player(A(), 0);
    V().modeFlags = kModeFlagAISetMember | kModeFlagBaddie;
    V().health = 1;
    EXPECT_EQ(Hit(1.0f, 0x4 | kHitNoRandomStun), 2);
    EXPECT_FLOAT_EQ(AdaptiveDifficulty_Added, 0.01f);
    // A player killed by an AI hit lowers it.
    SetUp();
    Player(V(), 0);
    V().health = 1;
    EXPECT_EQ(Hit(1.0f, 0x2), 2);
    EXPECT_FLOAT_EQ(AdaptiveDifficulty_Added, -0.025f);
}

TEST_F(CharHitsTest, ALethalHitWhileBallooningTakesOnlyTheBalloon) {
    V().ctx.contextId = int16_t(CharContextId_Ballooning);
    // With one hit point left a blow of 1 would kill. The balloon is lost in its place, and the
    // hit point stays.
    V().health = 1;
    Hit(1.0f, 0x4 | kHitNoRandomStun);
    EXPECT_EQ(V().health, 1);
    EXPECT_EQ(V().ctx.contextId, kCharContextNone);  // it lets go and falls
}

// A slot character loses pieces with its hit points; a hit that takes more
// pieces than it has leaves it 1 (never a byte that wraps).
TEST_F(CharHitsTest, PiecesStopAtOne) {
    // Worked through: 4 - 1 = 3 and 4 - 3 = 1 are plain subtraction, while 2 - 2, 1 - 3 and 0 - 1
    // would come to 0, -2 and -1 and are all held at 1. The last row even raises a count of 0 to
    // 1.
    struct Row {
        uint8_t pieces;
        float damage;
        uint8_t after;
    } rows[] = {{4, 1.0f, 3}, {4, 3.0f, 1}, {2, 2.0f, 1}, {1, 3.0f, 1}, {0, 1.0f, 1}};
    for (const Row& r : rows) {
        SetUp();
        V().playerIndex = 2;  // a party slot, not player-controlled
        // Ten hit points outlast the largest damage in the table, 3, so every row answers 1 and
        // only the pieces vary.
        V().health = V().maxHealth = 10;
        V().healthLevel = r.pieces;
        EXPECT_EQ(Hit(r.damage, 0x40), 1);
        EXPECT_EQ(V().healthLevel, r.after) << int32_t(r.pieces) << " - " << r.damage;
    }
}

// A charge of 4.0 is still too little: the hit answers 0 and the charge stays. At 4.5 a damage of
// 1 kills a victim with four hit points, and the charge goes back to 0.
TEST_F(CharHitsTest, ExposureHitsTakeEverythingOnceTheChargeIsFull) {
    V().exposureTime = 4.0f;
    EXPECT_EQ(Hit(1.0f, kHitExposure), 0);
    EXPECT_FLOAT_EQ(V().exposureTime, 4.0f);
    V().exposureTime = 4.5f;
    EXPECT_EQ(Hit(1.0f, kHitExposure), 2);
    EXPECT_EQ(V().deadKind, 2);
    EXPECT_FLOAT_EQ(V().exposureTime, 0.0f);
}

TEST_F(CharHitsTest, TheShieldTakesTheHitUntilItBreaks) {
    V().shieldOn = 1.0f;
    // Three shield hits against blows of 2 show both outcomes: 3 - 2 leaves 1 and the shield
    // holds, then 2 from 1 would pass zero.
    V().shieldHits = 3;
    EXPECT_EQ(Hit(2.0f, 0x100), 0);  // frontal blows hit the shield with their damage
    EXPECT_EQ(V().shieldHits, 1);
    EXPECT_FLOAT_EQ(V().shieldTime, 0.1f);
    EXPECT_EQ(V().health, kHitsTestHealth);
    EXPECT_EQ(Hit(2.0f, 0x40), 0);  // other blows only flash it
    EXPECT_EQ(V().shieldHits, 1);
    // Clears the short time left by the blows above, so the next value read comes from the
    // breaking hit alone.
    V().shieldTime = 0.0f;
    EXPECT_EQ(Hit(2.0f, 0x100), 0);
    // The count stops at 0, the shield goes off and the longer time of 0.5 is set. The breaking
    // blow itself is still refused; the next one reaches the body and takes 4 - 2 = 2.
    EXPECT_EQ(V().shieldHits, 0);
    EXPECT_EQ(V().shieldOn, 0.0f);
    EXPECT_FLOAT_EQ(V().shieldTime, 0.5f);
    EXPECT_EQ(Hit(2.0f, 0x100), 1);  // no shield now
    EXPECT_EQ(V().health, 2);
}

TEST_F(CharHitsTest, ArcadeModeFlagsAreFourChecksOfTheCurrentModesFirstWord) {
    g_arcadeManager.Build();
    ArcadeManager& arcade = *g_arcadeManager.Get();
    // The mode's word is found by the mode's number, here 3. It also holds 0x8, a bit that the
    // function does not answer for, so that row must be false although the bit is set; 0x20 is
    // false because it is not.
    arcade.modeFlags[3] = 0x1 | 0x100 | 0x8;
    struct Row {
        uint8_t on;
        int32_t mode;
        uint32_t bit;
        bool has;
    } rows[] = {
        {1, 3, 0x1, true},   {1, 3, 0x100, true},
        {1, 3, 0x20, false}, {1, 3, 0x8, false},  // not one of the five checks
        {0, 3, 0x1, false},                       // arcade play off
        {1, 9, 0x1, false},  {1, -1, 0x1, false},
    };
    for (const Row& r : rows) {
        Arcade_On = r.on;
        arcade.mode = r.mode;
        EXPECT_EQ(ArcadeManager_HasModeFlag(r.bit), r.has) << r.mode << " " << r.bit;
    }
    g_arcadeManager.Destroy();
    // Asked without a manager the function has to answer false instead of reading through a null
    // pointer. The arcade reference above is dead by now.
    EXPECT_FALSE(ArcadeManager_HasModeFlag(0x1));
}

// ---- With a model: the flinch and the death in the air ----------------------

enum : int16_t { kHitsTestTakeHit = 62, kHitsTestDieAir = 600, kHitsTestFall = 601 };
int32_t CharHitsAnimTest_idOfName(const char*) { return -1; }

class CharHitsAnimTest : public CharAnimFixture {
protected:
    CharHitsAnimTest() : CharAnimFixture("hits with a model", CharHitsAnimTest_idOfName) {}
    void SetUp() override {
        // A failed ASSERT leaves only the function it stands in. The wrapper checks for that
        // failure and stops here too, before a half-built model is used.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kHitsTestTakeHit, 9);
        AddEntry(kHitsTestDieAir, 9);
        AddEntry(kAnimStun, 9);
        AddEntry(kAnimStunDie1, 9);
        // The table is built from the entries added so far, so all of them have to be in before
        // this line.
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        Reset();
    }
    // The two characters, the anim names and the seams as each case starts.
    void Reset() {
        // Filled anew each time, because one row renames an anim to take it from the victim. The
        // name table set below points into this vector, so it must not be resized while it is set.
        names.assign(kCharAnimIdCount, nullptr);
        names[kHitsTestTakeHit] = "takehit";
        names[kHitsTestDieAir] = "die_air";
        // The name is known but SetUp adds no entry for it, so the model has no fall anim.
        names[kHitsTestFall] = "fall";
        CharAnimNames_Set(names.data(), nullptr);
        CharHitsTest_resetSeams();
        CharContextIds_SetAll();
        // Puts the random sequence at its start, which fixes the first roll that the table of
        // chances is built around.
        GameRandom_Reset();
        for (int32_t i = 0; i < 2; ++i) {
            types[i] = CharTypeInfo{};
            data[i] = CharTypeData{};
            types[i].gameData = &data[i];
            GameObject& c = chars[i];
            c = GameObject{};
            c.index = i;
            c.type = &types[i];
            c.model = &model;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            c.health = c.maxHealth = kHitsTestHealth;
        }
        A().frameFlags = kHitsFrameDealsDamage;
        A().centre = A().pos = {0.0f, 0.0f, -1.0f};
        GameObjects = chars;
        NumGameObjects = 2;
        // Has to follow the seam reset above, which also resets the game's configuration. The stun
        // test reads this value back as the victim's actionPhase.
        GameRules.stunTime = 3.0f;
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharAnimNames_Set(nullptr, nullptr);
        CharHitsTest_resetSeams();
        CharContextIdsResetForTests();
        CharAnimFixture::TearDown();
    }

public:
    // Public for the same reason as the data: the rows call these on a CharHitsAnimTest reference.
    GameObject& A() { return chars[0]; }
    GameObject& V() { return chars[1]; }
    std::vector<const char*> names;
    CharTypeInfo types[2];
    CharTypeData data[2];
    GameObject chars[2];
};

// The first roll after the reset is 0.631: a chance of 63 holds, 62 does not.
TEST_F(CharHitsAnimTest, TheDieInAirRollFollowsTheSettingTheAttackerAndTheVictim) {
    // Both modes are set against that one roll. In the on mode the attacker's type gives the
    // chance, so super strength with a chance of 0 fails; in the auto mode 75 passes over 63 and
    // 25 falls short. The later rows keep a sure chance of 100, so their false answer can come
    // only from the condition they name.
    struct Row {
        const char* what;
        int32_t mode;
        uint8_t chance;
        std::function<void(CharHitsAnimTest&)> arrange;
        uint32_t flags;
        bool holds;
    };
    const auto none = [](CharHitsAnimTest&) {};
    const Row rows[] = {
        {"a sure chance", kDieAirOn, 100, none, 0x40, true},
        {"the chance meets the roll", kDieAirOn, 63, none, 0x40, true},
        {"the chance misses the roll", kDieAirOn, 62, none, 0x40, false},
        {"auto: super strength counts as 75", kDieAirAuto, 0,
         [](CharHitsAnimTest& t) { t.data[0].abilities = 1u << 23; }, 0x40, true},
        {"auto: a player counts as 25", kDieAirAuto, 0,
         [](CharHitsAnimTest& t) {
             t.A().charFlags |= kCharFlagPlayerControlled;
             t.A().playerIndex = 0;
         },
         0x40, false},
        {"on: super strength is its own chance", kDieAirOn, 0,
         [](CharHitsAnimTest& t) { t.data[0].abilities = 1u << 23; }, 0x40, false},
        {"not a punch", kDieAirOn, 100, none, 0x200, false},
        {"a victim of a party slot", kDieAirOn, 100,
         [](CharHitsAnimTest& t) { t.V().playerIndex = 2; }, 0x40, false},
        {"a victim that cannot die", kDieAirOn, 100,
         [](CharHitsAnimTest& t) { t.V().statusFlags = kCharStatusCannotDie; }, 0x40, false},
        {"a tied victim", kDieAirOn, 100,
         [](CharHitsAnimTest& t) {
             t.V().ctx.contextId = int16_t(CharContextId_Deactivated);
             t.V().ctx.ctxKind = 3;
         },
         0x40, false},
        {"an attacker of a party slot the game drives", kDieAirOn, 100,
         [](CharHitsAnimTest& t) { t.A().playerIndex = 2; }, 0x40, false},
        {"a victim without the anim", kDieAirOn, 100,
         [](CharHitsAnimTest& t) { t.names[kHitsTestDieAir] = "other"; }, 0x40, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Reset();
        GameRules.dieAirMode = r.mode;
        data[0].dieAirPunchChance = r.chance;
        r.arrange(*this);
        // The victim comes before the attacker here, the other way round from Char_TakeHit. Both
        // are GameObject pointers, so the compiler would not notice a swap.
        EXPECT_EQ(Char_DieInAirChance(r.flags, &V(), &A()), r.holds);
    }
}

TEST_F(CharHitsAnimTest, ADeathInTheAirThrowsTheVictimAwayFromTheAttacker) {
    GameRules.dieAirMode = kDieAirOn;
    GameRules.dieAirSpeed = 2.0f;
    GameRules.dieAirJumpSpeed = 3.0f;
    data[0].dieAirPunchChance = 100;
    V().health = 1;
    EXPECT_EQ(Char_TakeHit(&A(), &V(), 1.0f, 0x40, 0, 1), 0);  // it dies when it lands
    EXPECT_EQ(V().ctx.contextId, CharContextId_DieAir);
    EXPECT_EQ(V().ctx.ctxAnim, kHitsTestDieAir);
    EXPECT_FLOAT_EQ(V().ctx.ctxDuration, 2.0f);
    // The blow was lethal, but the victim keeps its hit point and deadKind stays 0 while it flies.
    // Its context alone shows that it is dying.
    EXPECT_EQ(V().health, 1);
    EXPECT_EQ(V().deadKind, 0);
    EXPECT_EQ(V().lastHitBySlot, -1);
    // Away along +z (from the attacker at z -1), turned to face it.
    EXPECT_NEAR(V().vel.x, 0.0f, 1e-4f);
    // The speed varies by a fifth either way: with a setting of 2 it lies between 1.6 and 2.4, and
    // the jump speed of 3 gives at least 2.4.
    EXPECT_GE(V().vel.z, 0.8f * 2.0f);
    EXPECT_LE(V().vel.z, 1.2f * 2.0f);
    EXPECT_GE(V().vel.y, 0.8f * 3.0f);
    EXPECT_EQ(V().targetHeading, 0x8000);
    EXPECT_EQ(CharSfx_Record.deathCries, 1);
    EXPECT_FLOAT_EQ(V().flickerTime, 0.4f);
    // Without gravity: doubled along the ground, a short rise.
    Reset();
    GameRules.dieAirMode = kDieAirOn;
    GameRules.dieAirNoGravityChance = 100;
    data[0].dieAirPunchChance = 100;
    V().health = 1;
    Char_TakeHit(&A(), &V(), 1.0f, 0x40, 0, 1);
    EXPECT_TRUE(V().ctx.ctxBits & 0x200);
    // Reset has put the speeds back to their configured values, so the bounds are formed from
    // GameRules instead of the 2 and 3 used above. The factor 2 is the doubling without gravity.
    EXPECT_GE(V().vel.z, 2.0f * 0.8f * GameRules.dieAirSpeed);
    EXPECT_LE(V().vel.y, 0.5f * GameRules.dieAirJumpSpeed);
}

TEST_F(CharHitsAnimTest, TheFlinchPlaysATakeHitAnimFacingTheAttacker) {
    EXPECT_EQ(Char_TakeHit(&A(), &V(), 1.0f, 0x40, 0, 1), 1);
    EXPECT_EQ(V().ctx.contextId, CharContextId_TakeHit);
    EXPECT_EQ(V().ctx.ctxAnim, kHitsTestTakeHit);
    EXPECT_NEAR(V().ctx.ctxTimer, 9.0f / 30.0f, 1e-4f);  // the anim's length
    EXPECT_EQ(V().heading2, 0x8000);                     // toward the attacker at -z
    EXPECT_EQ(V().targetHeading, 0x8000);
    EXPECT_EQ(V().heading, 0x8000);
    // A player flinches only from attackers with object flag 0x20.
    for (uint32_t objectFlags : {0u, 0x20u}) {
        Reset();
        V().charFlags |= kCharFlagPlayerControlled;
        V().playerIndex = 0;
        A().objectFlags = objectFlags;
        // Called directly to test the flinch alone, without the rules that decide whether a hit
        // lands at all.
        Char_HitReaction(&V(), &A());
        EXPECT_EQ(V().ctx.contextId == CharContextId_TakeHit, objectFlags != 0) << objectFlags;
    }
}

// A stun that takes: the victim reels in "Stunned" and keeps its hit points
// (a whip takes one of a creature's); a stun that ends a lethal hit keeps one
// hit point, and a stun-death anim rumbles the player who struck it.
TEST_F(CharHitsAnimTest, AHitThatStunsLeavesTheVictimStunned) {
    struct Row {
        const char* what;
        bool punchAlwaysStun;
        bool playerAttacker;
        uint8_t health;  // before
        float damage;
        uint32_t flags;
        bool toDeath;  // wait for a stun-death anim (its chance is sure)
        int32_t result;
        uint8_t healthAfter;
        int32_t creatureTold;  // Creature_OnHurt's kind
    };
    const Row rows[] = {
        {"a forced stun of a punch", true, false, 4, 1.0f, 0x40, false, 1, 4, 2},
        {"a reaction-only hit", false, false, 4, 0.0f, 0x40000, false, 1, 4, 2},
        {"a forced stun of a whip takes a hit point", true, false, 4, 1.0f, 0x8000, false, 1, 3, 2},
        {"a whip keeps the last hit point", true, false, 1, 1.0f, 0x8000, false, 1, 1, 2},
        {"a player's lethal hit stuns instead", false, true, 1, 1.0f, 0x4 | 0x40, false, 0, 1, 0},
        {"a player's lethal hit stuns to death", false, true, 1, 1.0f, 0x4 | 0x40, true, 0, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bool seen = false;
        // The lethal rows need the 1-in-3 stun roll and the stun-death row
        // its anim among the choices: try the seeds until they come.
        for (int32_t seed = 0; seed < 64 && !seen; ++seed) {
            // Each try starts from the same state and skips one more random value than the last.
            // Rows that do not depend on a roll succeed on the first try.
            Reset();
            for (int32_t i = 0; i < seed; ++i)
                Rand16();
            GameRules.punchAlwaysStun = r.punchAlwaysStun ? 1 : 0;
            data[1].stunDeathChance = r.toDeath ? 1.0f : 0.0f;
            if (r.playerAttacker) {
                A().charFlags |= kCharFlagPlayerControlled;
                A().playerIndex = 0;
            }
            V().health = r.health;
            const int32_t result = Char_TakeHit(&A(), &V(), r.damage, r.flags, 0, 1);
            // Only the player's lethal rows may get here: when the stun roll fails the blow does
            // what it would do anyway and kills. Any other row that is not stunned is an error and
            // ends the test.
            if (V().ctx.contextId != CharContextId_Stunned) {
                ASSERT_TRUE(r.playerAttacker) << "only the lethal rows depend on the roll";
                EXPECT_EQ(V().deadKind, 2);  // no stun: it died
                continue;
            }
            const bool toDeath = V().ctx.ctxAnim == kAnimStunDie1;
            // With a stunDeathChance of 0 the stun-death anim must not appear. With a chance of 1
            // a try that stuns with another anim is passed over until the right one comes.
            ASSERT_TRUE(r.toDeath || !toDeath);
            if (r.toDeath && !toDeath)
                continue;
            seen = true;
            EXPECT_EQ(result, r.result);
            EXPECT_EQ(V().health, r.healthAfter);
            EXPECT_EQ(V().deadKind, 0);
            EXPECT_FLOAT_EQ(V().flickerTime, 0.4f);
            EXPECT_FLOAT_EQ(V().actionPhase, 3.0f);  // the configured stun time
            EXPECT_EQ(CreatureHurt_Record.kind, r.creatureTold);
            EXPECT_EQ(Rumble_Record.mediumCalls, toDeath ? 1 : 0);
        }
        // Fails the row when none of the 64 tries gave the wanted stun; without it such a row
        // would pass with nothing checked.
        EXPECT_TRUE(seen);
    }
}

}  // namespace
