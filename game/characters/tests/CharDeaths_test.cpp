// Deaths, spawns and respawns on characters built in code: a small level of
// characters, an AI system with spawn locators, frames of the life step.
#include "game/characters/CharDeaths.h"

#include "game/characters/CharSight.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/DeathEffectSeams.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Sleep.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/HitFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/hud/HudHitSeams.h"
#include "game/interactions/CombatSeams.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleHitSeams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sizes the type, data and character arrays and is what NumGameObjects gets. The tests index up to
// chars[3], so it can't go below 4.
constexpr int32_t kDeathsTestChars = 4;
// A quarter second is exact in binary, so waits such as 0.5, 0.75 and 2.0 end on a whole frame
// without drift.
constexpr float kDeathsTestDt = 0.25f;

// Runs from both SetUp and TearDown. The recorders and hooks are global, so counts such as
// debrisThrows would otherwise carry over from one test, or one table row, into the next.
void CharDeathsTest_resetSeams() {
    QoSeamsResetForTests();
    CharHitsResetForTests();
    CharDeathsResetForTests();
    SleepResetForTests();
    SwapRecordsResetForTests();
    CharInteractionsResetForTests();
    CombatSeamsResetForTests();
    HitGizmoSeamsResetForTests();
    HudHitSeamsResetForTests();
    VehicleHitSeamsResetForTests();
    AttackFlagsResetForTests();
    DeathEffectSeamsResetForTests();
    HitFlowSeamsResetForTests();
    ProgressSeamsResetForTests();
    GameMathsResetForTests();
    GameHooksResetForTests();
}

// The table tests call SetUp again for each row, while TearDown runs once at the end. SetUp
// therefore has to rebuild the state by plain assignment and can't rely on a fresh fixture object.
class CharDeathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharDeathsTest_resetSeams();
        CharContextIds_SetAll();
        GameFrameTime = kDeathsTestDt;
        // The whole struct is assigned first, since doing it later would wipe the aiSys pointer
        // set on the next line.
        world = WorldInfo{};
        world.aiSys = &sys;
        sys.creatures = locators;
        // Two locators exist, so 0 and 1 are the valid values for a character's placementIndex in
        // these tests.
        sys.creatureCount = 2;
        for (AICREATURE& l : locators)
            l = AICREATURE{};
        WorldInfo_Current = &world;
        for (int32_t i = 0; i < kDeathsTestChars; ++i) {
            types[i] = CharTypeInfo{};
            data[i] = CharTypeData{};
            data[i].hitPoints = 4;
            data[i].shieldHitPoints = 2;
            types[i].gameData = &data[i];
            GameObject& c = chars[i];
            // Wipes what an earlier row left behind, so the index, type and flags have to be
            // filled in after this. The type pointers stay good across rows because the arrays are
            // members of the fixture.
            c = GameObject{};
            c.index = i;
            c.type = &types[i];
            // Characters start out already in the level. Tests about spawning drop the active flag
            // again, so that the life step has to bring the character in.
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            // Not a party character. The party test sets an index of its own.
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            c.health = c.maxHealth = 4;
            // 255 lies beyond the two locators, so a character has no locator until
            // LocatorCreature gives it one.
            c.ai.placementIndex = 255;
        }
        GameObjects = chars;
        NumGameObjects = kDeathsTestChars;
    }
    void TearDown() override {
        CharDeathsTest_resetSeams();
        CharContextIdsResetForTests();
        // These globals point into the fixture, which is destroyed after the test, so they must
        // not outlive it.
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
        // Catches a test that stopped at a failed ASSERT before reaching its own Destroy call.
        if (g_arcadeManager.IsBuilt())
            g_arcadeManager.Destroy();
    }

public:
    // A creature of the AI sets that respawns from spawn locator `locator`.
    GameObject& LocatorCreature(int32_t i, uint8_t locator) {
        GameObject& c = chars[i];
        // The second flag sets these apart from the creatures of the other tests, which are set
        // members without it and either come back where they died or are removed.
        c.modeFlags = kModeFlagAISetMember | kModeFlagLocatorRespawn;
        c.ai.placementIndex = locator;
        return c;
    }
    // Asks for active, not merely in use: a creature that waits for its spawn holds its slot
    // without being in the level.
    static bool Present(const GameObject& c) { return GameObject_IsActive(&c); }
    // Frames of the life step until the time has passed.
    static void Frames(float seconds) {
        // The small margin keeps a rounding error in t from adding a frame. Frames(0.5f) runs two
        // steps, Frames(0.75f) three and Frames(2.0f) eight.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kDeathsTestDt)
            Chars_UpdateLife();
    }

    WorldInfo world{};
    AISys sys{};
    AICREATURE locators[2];
    CharTypeInfo types[kDeathsTestChars];
    CharTypeData data[kDeathsTestChars];
    GameObject chars[kDeathsTestChars];
};

// Needs no fixture, as the result depends on the arguments alone. With 1 to 5 comebacks,
// difficulty 5 lands on 2, plus the first spawn gives 3. With a maximum of -1 the minimum plays no
// part: 3 and -1 with none used still gives 1.
TEST(CharDeathsSpawns, TheLocatorsAllowanceGrowsWithTheDifficulty) {
    struct Row {
        int32_t minimum, maximum, difficulty, used, allowed;
    } rows[] = {
        // The first spawn counts: five comebacks at 10, one at 1.
        {1, 5, 10, 0, 6}, {1, 5, 1, 0, 2},  {1, 5, 5, 0, 3},   {0, 0, 10, 0, 1},
        {2, 2, 7, 0, 3},  {0, -1, 1, 7, 8}, {3, -1, 10, 0, 1},  // -1: one more than used, always
    };
    for (const Row& r : rows)
        EXPECT_EQ(CharDeaths_AllowedSpawns(r.minimum, r.maximum, r.difficulty, r.used), r.allowed)
            << r.minimum << ".." << r.maximum << " at " << r.difficulty;
}

TEST_F(CharDeathsTest, ALocatorCreatureComesBackUntilItsSpawnsAreUsed) {
    struct Row {
        const char* what;
        uint8_t difficulty;
        uint8_t maximum;  // a signed byte: 255 is -1, unlimited
        int32_t comebacks;
    } rows[] = {
        {"min 1 max 5 at difficulty 10", 10, 5, 5},
        {"min 1 max 5 at difficulty 1", 1, 5, 1},
        {"an unlimited locator", 1, 255, 8},  // counted only as far as the test goes
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        DifficultyValue = r.difficulty;
        locators[1].minRespawns = 1;
        locators[1].maxRespawns = r.maximum;
        // Equal bounds leave no range to choose from, so the wait is a fixed half second, well
        // inside the two seconds run after each death.
        locators[1].minRespawnTime = locators[1].maxRespawnTime = 0.5f;
        locators[1].position = {5.0f, 0.0f, 5.0f};
        GameObject& c = LocatorCreature(1, 1);
        // Drops the active flag that SetUp gave, so the first life step has to do the spawning and
        // count it as spawn 1.
        c.charFlags = kCharFlagInUse;  // spawned by its locator (trigger kind 0)
        Chars_UpdateLife();
        ASSERT_TRUE(Present(c));
        EXPECT_EQ(c.ai.spawnCount, 1u);
        int32_t comebacks = 0;
        // Eight deaths is more than the limited rows can survive. At difficulty 10 the allowance
        // is 6 spawns: the first plus five comebacks, so the sixth death is final and the loop
        // breaks with comebacks at 5.
        for (int32_t death = 0; death < 8; ++death) {
            ASSERT_NE(Char_Die(&c, 2, nullptr, 0, 0, 0.0f, 0), 0);
            Frames(2.0f);
            if (!Present(c))
                break;
            ++comebacks;
            EXPECT_EQ(c.deadKind, 0);
            EXPECT_EQ(c.health, 4);
            // The creature was built at x 0, so a 5 here can have come from nowhere but the
            // locator.
            EXPECT_FLOAT_EQ(c.pos.x, 5.0f);  // at its locator
        }
        EXPECT_EQ(comebacks, r.comebacks);
        // The unlimited row reaches 8 and is still alive, so the checks for a finished creature
        // don't apply to it.
        if (comebacks < 8) {
            EXPECT_EQ(c.ai.spawnState, 4);  // finished for good
            Frames(5.0f);
            EXPECT_FALSE(Present(c));
        }
    }
}

TEST_F(CharDeathsTest, APartyCharacterComesBackProtectedAfterItsWait) {
    struct Row {
        const char* what;
        bool longRespawn;
        float wait;
    } rows[] = {{"plain", false, 2.0f}, {"an arcade mode with the long respawn", true, 5.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        if (r.longRespawn) {
            g_arcadeManager.Build();
            // The flag is set in the entry of modeFlags that the mode number selects, so the two
            // have to be changed together.
            g_arcadeManager.Get()->mode = 2;
            g_arcadeManager.Get()->modeFlags[2] = 0x100;
            Arcade_On = 1;
        }
        GameObject& p = chars[0];
        p.playerIndex = 1;
        p.charFlags |= kCharFlagPlayerControlled;
        // Starts below full so that the 4 expected after the respawn shows a real refill.
        p.healthLevel = 1;
        ASSERT_NE(Char_Kill(&p, 2, nullptr, 0, 0, 0, 0.0f), nullptr);
        EXPECT_EQ(p.deadKind, 2);
        Chars_UpdateLife();  // the death's time (none for kind 2) has passed
        // The step that starts the wait doesn't yet count it down, so the full time is still
        // there.
        EXPECT_FLOAT_EQ(p.respawnTime, r.wait);
        // Hits are refused while it waits.
        EXPECT_EQ(Char_TakeHit(nullptr, &p, 1.0f, 0, 0, 1), 0);
        // Stops one frame short: for a wait of 2 seconds this runs seven frames, and the single
        // step below is the eighth, which brings the character back.
        Frames(r.wait - kDeathsTestDt);
        EXPECT_NE(p.deadKind, 0) << "not yet";
        Chars_UpdateLife();
        EXPECT_EQ(p.deadKind, 0);
        // Still the full time, as the step that revives the character takes nothing off its
        // protection.
        EXPECT_FLOAT_EQ(p.protectTime, 2.5f);
        EXPECT_EQ(p.health, 4);
        EXPECT_EQ(p.healthLevel, 4);
        EXPECT_EQ(p.shieldHits, 2);
        EXPECT_TRUE(p.statusFlags & 0x2000);
        EXPECT_EQ(std::string(DeathEffectSeams_Record.lastName), "RESPAWN");
        EXPECT_EQ(Rumble_Record.tickCalls, 1);
        // SetUp doesn't touch the manager, so it goes here, before the next row may build it
        // again.
        if (g_arcadeManager.IsBuilt())
            g_arcadeManager.Destroy();
        Arcade_On = 0;
    }
}

TEST_F(CharDeathsTest, AKillAsAPartnerTakesThePartnerToo) {
    struct Row {
        int32_t kind;
        uint8_t partnerDead;
        bool finished;  // switched off for good
    } rows[] = {{2, 0, false}, {4, 2, false}, {5, 2, true}};
    for (const Row& r : rows) {
        SetUp();
        GameObject& c = chars[1];
        GameObject& partner = chars[2];
        c.modeFlags = kModeFlagAISetMember;
        // The creature asks for a respawn in all three rows, yet kind 5 finishes it regardless. No
        // life step runs here: Char_Die itself sets spawn state 4 and takes it out of the level.
        c.frameFlags = kCharFrameRespawnWanted;
        c.partner = &partner;
        Char_Die(&c, r.kind, nullptr, 0, 0, 0.0f, 0);
        EXPECT_EQ(c.deadKind, 2) << r.kind;
        EXPECT_EQ(partner.deadKind, r.partnerDead) << r.kind;
        // The link is cut even for kind 2, where the partner lives on.
        EXPECT_EQ(c.partner, nullptr);
        EXPECT_EQ(c.ai.spawnState == 4 && !Present(c), r.finished) << r.kind;
        // A partner's death is no creature death notice; its hit points stay.
        EXPECT_EQ(CreatureHurt_Record.calls, r.kind == 2 ? 1 : 0) << r.kind;
    }
    // Two that partner each other die once each.
    SetUp();
    // With links both ways, a death that passed itself on before cutting its own link would bounce
    // between the two without end.
    chars[1].partner = &chars[2];
    chars[2].partner = &chars[1];
    // Both were pushing: both stop.
    for (int32_t i : {1, 2}) {
        chars[i].ctx.contextId = int16_t(CharContextId_Push);
        chars[i].pushPressure = 0.4f;
    }
    Char_Die(&chars[1], 4, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(chars[2].deadKind, 2);
    for (int32_t i : {1, 2}) {
        EXPECT_EQ(chars[i].pushPressure, 0.0f) << i;
        EXPECT_NE(chars[i].ctx.contextId, CharContextId_Push) << i;
    }
}

// Clearing the protection lets the kill through, but it does not reopen a finished matter: a
// character that is already dead keeps its old deadKind of 1, and Char_Kill returns null.
TEST_F(CharDeathsTest, KillRefusesTheDeadAndTheProtected) {
    struct Row {
        const char* what;
        uint8_t deadKind;
        float protect;
        int32_t clearProtection;
        bool killed;
    } rows[] = {
        {"alive", 0, 0.0f, 0, true},
        {"protected", 0, 1.0f, 0, false},
        {"protected, cleared", 0, 1.0f, 1, true},
        {"dead already", 1, 0.0f, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        GameObject& c = chars[1];
        c.deadKind = r.deadKind;
        c.protectTime = r.protect;
        GameObject* got = Char_Kill(&c, 2, nullptr, r.clearProtection, 0, 0, 0.0f);
        EXPECT_EQ(got, r.killed ? &c : nullptr);
        EXPECT_EQ(c.deadKind, r.killed ? 2 : r.deadKind);
        if (r.clearProtection)
            EXPECT_EQ(c.protectTime, 0.0f);
        else
            EXPECT_EQ(c.protectTime, r.protect);
    }
}

// Kinds 0 and 1 give the half-second fade, stored as deadKind 1. Kinds 2 and 3 are over at once,
// stored as deadKind 2 with no duration.
TEST_F(CharDeathsTest, TheDyingFadeAndTheOutrightDeath) {
    struct Row {
        int32_t kind;
        uint8_t deadKind;
        float duration;
    } rows[] = {{1, 1, 0.5f}, {2, 2, 0.0f}, {3, 2, 0.0f}, {0, 1, 0.5f}};
    for (const Row& r : rows) {
        SetUp();
        GameObject& c = chars[1];
        c.pos = {1.0f, 2.0f, 3.0f};
        c.vel = {4.0f, 5.0f, 6.0f};
        EXPECT_EQ(Char_Die(&c, r.kind, nullptr, 0, 0, 0.0f, 0), 1);
        EXPECT_EQ(c.deadKind, r.deadKind) << r.kind;
        EXPECT_FLOAT_EQ(c.deadDuration, r.duration) << r.kind;
        EXPECT_EQ(c.health, 0);
        EXPECT_EQ(c.vel.x, 0.0f);  // the horizontal velocity goes
        EXPECT_EQ(c.vel.y, 5.0f);
        // The fade rows also record where the character died. SetUp cleared previousPosition, so
        // the 3 has to come from pos.
        if (r.deadKind == 1) {
            EXPECT_FLOAT_EQ(c.previousPosition.z, 3.0f);
        }
    }
    EXPECT_EQ(Char_Die(nullptr, 2, nullptr, 0, 0, 0.0f, 0), 0);
}

TEST_F(CharDeathsTest, TheDeathClearsSightAndOthersLetGoOfTheDead) {
    GameObject& c = chars[1];
    GameObject& other = chars[2];
    c.sees = 0x5;
    c.ai.nearestOpponent = &other.ai;
    c.ai.aiFlags |= 0x1000 | 0x4000;
    c.targetCharacter = &other;
    c.alertTime = 2.0f;
    c.alertSource = &other;
    other.ctx.ctxTarget = &c;
    // Bit 1 stands for the character with index 1, the one about to die. It outlasts the death
    // itself and goes when the fade is over.
    other.sees = 0x2;
    // Static because the hook is a lambda without captures, which can't reach an ordinary local.
    // It is cleared again below since a static keeps its value if the test is repeated in one
    // process.
    static GameObject* hooked = nullptr;
    hooked = nullptr;
    DeathHook = [](GameObject* dead) { hooked = dead; };
    // A running type swap (of its own type, so nothing is swapped back).
    TypeSwapRecord* swap = SwapRecords.Take();
    swap->active = 1;
    swap->restoreType = c.typeIndex;
    c.typeSwap = swap;
    Char_Die(&c, 1, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(hooked, &c);
    EXPECT_EQ(c.typeSwap, nullptr);  // the swap ended
    EXPECT_EQ(SwapRecords.InUse(), 0);
    EXPECT_EQ(c.sees, 0u);
    EXPECT_EQ(Char_Nearest(&c), nullptr);
    EXPECT_EQ(c.ai.aiFlags & (0x1000 | 0x4000), 0u);
    EXPECT_EQ(c.targetCharacter, nullptr);
    EXPECT_EQ(c.alertTime, 0.0f);
    EXPECT_EQ(c.alertSource, nullptr);
    EXPECT_EQ(other.ctx.ctxTarget, nullptr);
    EXPECT_EQ(CombatSeams_Record.forgets, 1);
    // Once its fade is over it leaves the others' sight; an AI creature
    // that does not respawn is removed.
    c.modeFlags = kModeFlagAISetMember;
    // Three frames: two for the half-second fade and one more for the removal.
    Frames(0.75f);
    EXPECT_EQ(other.sees, 0u);
    EXPECT_FALSE(GameObject_IsInUse(&c));
}

// Neither a locator nor a party index is set here, so what brings the creature back is the
// respawn-wanted flag. Without it a set member is removed, as the test above shows.
TEST_F(CharDeathsTest, ACreatureThatWantsARespawnComesBackInPlaceAfterASecond) {
    GameObject& c = chars[1];
    c.modeFlags = kModeFlagAISetMember;
    c.frameFlags = kCharFrameRespawnWanted;
    c.pos = {7.0f, 0.0f, 1.0f};
    Char_Die(&c, 2, nullptr, 0, 0, 0.0f, 0);
    Chars_UpdateLife();
    EXPECT_FLOAT_EQ(c.respawnTime, 1.0f);
    Frames(1.0f);
    EXPECT_EQ(c.deadKind, 0);
    EXPECT_FLOAT_EQ(c.pos.x, 7.0f);
    EXPECT_EQ(c.protectTime, 0.0f);  // only party characters are protected
}

// Spawn state 2 means it is in the level, 4 that it won't come, 0 that its spawn hasn't begun. The
// game's difficulty is 3 here, so a locator that asks for 5 gives up its creature at once.
TEST_F(CharDeathsTest, CreaturesWaitForTheirLocatorsTrigger) {
    struct Row {
        const char* what;
        uint8_t trigger;
        uint8_t minDifficulty;
        uint8_t state;  // spawnState afterwards
        bool present;
    } rows[] = {
        {"at once", 0, 0, 2, true},
        {"at once, too hard", 0, 5, 4, false},
        {"in the area, no area", 1, 0, 2, true},  // without an area the trigger is at once
        {"handed to the AI", 2, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        DifficultyValue = 3;
        locators[0].activateType = r.trigger;
        locators[0].activateDifficulty = r.minDifficulty;
        locators[0].position = {2.0f, 0.0f, 2.0f};
        GameObject& c = LocatorCreature(2, 0);
        c.charFlags = kCharFlagInUse;  // in use, not yet in the level
        // Differs from the locator's position, so the 6 checked in the body record proves that the
        // AI step started from the creature's own place.
        c.pos = {4.0f, 0.0f, 6.0f};
        Chars_UpdateLife();
        EXPECT_EQ(c.ai.spawnState, r.state);
        EXPECT_EQ(Present(c), r.present);
        // Handed to the AI, the creature took one AI step from where it
        // stands: its body written, its first update done.
        const bool aiRan = r.trigger == 2;
        EXPECT_EQ((c.ai.moveFlags & kAIMoveInitialised) != 0, aiRan);
        EXPECT_EQ(c.ai.bodyRecord.thing == &c, aiRan);
        if (aiRan) {
            EXPECT_FLOAT_EQ(c.ai.bodyRecord.position.z, 6.0f);
        }
    }
}

TEST_F(CharDeathsTest, BreakingApartThrowsTheRightPieces) {
    struct Row {
        const char* what;
        // Takes the fixture as well as the character because some rows change the type or its
        // data. It has to run after SetUp, which would wipe the change.
        std::function<void(CharDeathsTest&, GameObject&)> arrange;
        int32_t onlyLayer, exceptLayer;
        int32_t debris;  // pieces thrown
        int32_t vehicleBreaks;
    } rows[] = {
        {"three layers", [](CharDeathsTest&, GameObject&) {}, -1, -1, 3, 0},
        {"only layer 1", [](CharDeathsTest&, GameObject&) {}, 1, -1, 1, 0},
        {"all but layer 1", [](CharDeathsTest&, GameObject&) {}, -1, 1, 2, 0},
        {"a ghost", [](CharDeathsTest& t, GameObject&) { t.data[1].abilities = kCharAbilityGhost; },
         -1, -1, 0, 0},
        {"not in the level", [](CharDeathsTest&, GameObject& c) { c.charFlags = kCharFlagInUse; },
         -1, -1, 0, 0},
        {"a breakable object",
         [](CharDeathsTest&, GameObject& c) { c.objectFlags = kCharObjectBreakable; }, -1, -1, 0,
         1},
        {"a robot: its parts list",
         [](CharDeathsTest& t, GameObject&) { t.types[1].kindFlags = 0x4000000; }, -1, -1, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        GameObject& c = chars[1];
        // Bits 0 to 2 give three layers. Limits of -1 leave them all in, so three pieces fly; only
        // layer 1 gives one piece, and all but layer 1 gives two. The robot throws one whatever
        // this mask says.
        data[1].layerMasks[kCharLayersDead] = 0x7;
        r.arrange(*this, c);
        Char_BreakApart(&c, r.onlyLayer, r.exceptLayer, 1, 0.5f, 0, -1, 0.0f);
        EXPECT_EQ(HudHitSeams_Record.debrisThrows, r.debris);
        EXPECT_EQ(VehicleHitSeams_Record.breakAparts, r.vehicleBreaks);
        // Rows that throw nothing leave no piece to look at.
        if (r.debris) {
            EXPECT_EQ(HudHitSeams_Record.lastDebris.partFlags, 0x90u);
        }
    }
    // A push along a direction adds to every piece; the pieces rise.
    SetUp();
    data[1].layerMasks[kCharLayersDead] = 0x1;
    // 0x4000 is a quarter turn where 0x10000 is a full one, and the last argument is the speed of
    // the push. The rows above pass -1 and 0 for no push.
    Char_BreakApart(&chars[1], -1, -1, 0, 1.0f, 0, 0x4000, 3.0f);
    const DebrisThrow& piece = HudHitSeams_Record.lastDebris;
    EXPECT_EQ(piece.partFlags, 0x480u);
    // The unit direction can at worst point fully against the push, which leaves 3 - 1 = 2; the
    // small margin is for rounding.
    EXPECT_GT(piece.velocity.x, 3.0f - 1.0f - 1e-4f);  // 3 along +x, a unit direction on top
    EXPECT_GE(piece.velocity.y, 1.0f);
    EXPECT_FLOAT_EQ(piece.gravity, -5.0f);
}

TEST_F(CharDeathsTest, ACrateOpensAfterItsTime) {
    GameObject& c = chars[2];
    // SetUp leaves this at 0, so it is raised first to make the hiding visible.
    c.shown = 1;
    EXPECT_EQ(Creature_SpawnInCrate(&c, 1.5f, 0.75f), 0);
    EXPECT_EQ(c.shown, 0);
    EXPECT_EQ(c.ai.spawnState, 3);
    EXPECT_FLOAT_EQ(HudHitSeams_Record.lastDebris.velocity.y, 1.5f);
    // Two of the three frames that 0.75 seconds take, so the crate is still closed; the next step
    // opens it.
    Frames(0.5f);
    EXPECT_EQ(c.shown, 0);
    Chars_UpdateLife();
    EXPECT_EQ(c.shown, 1);
    EXPECT_EQ(c.ai.spawnState, 2);
    EXPECT_EQ(Sfx_PlayRecord.sound, 139);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    // Without an opening time it opens at the next step.
    Creature_SpawnInCrate(&chars[3], 0.0f, 0.0f);
    Chars_UpdateLife();
    EXPECT_EQ(chars[3].ai.spawnState, 2);
}

}  // namespace
