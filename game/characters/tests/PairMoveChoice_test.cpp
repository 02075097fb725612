// Choosing, starting and ending special moves between two characters of one
// synthetic model: the conditions, the random choice with a known roll, the
// start's hold times, facing and contact bits, the try-start presses, the
// outcomes at the end, kills, disarms, aborts and the queries.
#include "game/characters/PairMoveChoice.h"

#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/PairMoves.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace special_move_choice_test {
namespace {

// Anim ids of the model's entries: 9 frames at 30 fps each; kHold and kHeld
// loop.
enum : int16_t { kGrab = 20, kGrabbed = 21, kHold = 22, kHeld = 23, kMissing = 24 };
// The knock-out's anim ("deactivated").
constexpr int16_t kKnockedOut = 66;
// State ids the table would give.
enum : int16_t {
    // The numbers only have to differ from each other and from -1, which the tests use for a
    // character in no state. SetUp writes them into the CharContextId globals, so the code under
    // test compares against these same values.
    kStateAttacker = 108,
    kStateVictim = 30,
    kStateTargeting = 150,
    kStateDeactivated = 5,
    kStateRide = 60,
    kStateFrozen = 12,
    kStatePot = 13,
};

// Finds no id for any name. The fixture wants such a lookup, and these tests set their state ids
// directly in SetUp instead.
int32_t SpecialMoveChoiceTest_idOfName(const char*) { return -1; }

// Holds four characters of one type and one model, a table of moves read from text, and the
// globals the move code looks at. A test normally calls Moves first, then drives A() as attacker
// and V() as victim; chars[2] and chars[3] serve as bystanders that are in no move.
class SpecialMoveChoiceTest : public CharAnimFixture {
protected:
    SpecialMoveChoiceTest()
        : CharAnimFixture("special move choice tests", SpecialMoveChoiceTest_idOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        // Without the cycle flag an entry has an end, so a move's hold time follows from its
        // length: 9 frames are 8 steps, or 8 / 30 s at normal speed. The cycling entries below
        // have no end, and the hold must come from elsewhere.
        for (int16_t id : {kGrab, kGrabbed})
            AddEntry(id, 9)->flags = 0;
        AddEntry(kHold, 9)->flags = kCharAnimEntryCycle;
        AddEntry(kHeld, 9)->flags = kCharAnimEntryCycle;
        AddEntry(kKnockedOut, 9)->flags = kCharAnimEntryCycle;
        // Built after the last AddEntry, so that the table covers all five entries.
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        // The name list is a member, so the pointer handed to CharAnimNames_Set stays valid for
        // the whole test. Ids without a name stay null.
        animNames.assign(kCharAnimIdCount, nullptr);
        animNames[kGrab] = "grab";
        animNames[kGrabbed] = "grabbed";
        animNames[kHold] = "hold";
        animNames[kHeld] = "held";
        animNames[kMissing] = "missing";  // named, but the model lacks it
        CharAnimNames_Set(animNames.data(), nullptr);

        // A state id of -1 means the table has no such state. Two tests set one of these back to
        // -1 to check that case; TearDown resets them all.
        CharContextId_SpecialMoveAttacker = kStateAttacker;
        CharContextId_SpecialMoveVictim = kStateVictim;
        CharContextId_SpecialMoveTargeting = kStateTargeting;
        CharContextId_Deactivated = kStateDeactivated;
        CharContextId_RideObject = kStateRide;
        CharContextId_Frozen = kStateFrozen;
        CharContextId_InPot = kStatePot;

        for (int32_t i = 0; i < 4; ++i) {
            GameObject& c = chars[i];
            c.charFlags = kCharFlagInUse;
            // The slots run from 2 to 5 and differ from the array index, so a contact bit made
            // from the wrong number shows up. The attacker has slot 2 and the victim slot 3.
            c.spawnSlot = uint8_t(i + 2);
            c.model = &model;
            c.typeIndex = 0;
            c.type = &types[0];
            c.ctx.contextId = -1;
            c.speedFactor = 1.0f;
            c.scale = 1.0f;
            c.height = 1.0f;
            // 0 is a valid move index, so "no move" has to be written as -1 and cannot be left to
            // the zeroed array.
            c.specialMove = -1;
        }
        types[0].gameData = &typeData;
        // The victim stands one unit along +x. From there the facing values follow: the attacker's
        // heading towards it is 0x4000, a quarter of the 0x10000 turn, and the victim's heading
        // back is 0xC000.
        A().pos = {0, 0, 0};
        V().pos = {1, 0, 0};
        GameObjects = chars;
        NumGameObjects = 4;
        // Starts the random draws from the same place in each test, so no result depends on the
        // tests that ran before.
        GameRandom_Reset();
    }
    // Puts back every global a test may have touched. Several of them point into this object, such
    // as GameObjects and the player slots, so they are cleared while the characters still exist,
    // and the base fixture goes down last.
    void TearDown() override {
        SpecialMovesResetForTests();
        CharContextIdsResetForTests();
        GameObjectsResetForTests();
        PlayerSlotsResetForTests();
        CharCombatSeamsResetForTests();
        GameSfxResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        ItemFlagSeamsResetForTests();
        WareKitResetForTests();
        CharActionSeamsResetForTests();
        HintSystemResetForTests();
        GameCameraResetForTests();
        GameRandom_Reset();
        // These three are plain globals set back by hand; a hook or break-up flag left over would
        // change the next test's choices or kills.
        SpecialMove_VetoHook = nullptr;
        SpecialMove_BreakUp = 0;
        SpecialMove_HintId = -1;
        CharAnimFixture::TearDown();
    }

    // The attacker in most tests. SpecialMove_CheckConditions and SpecialMove_KillVictim take the
    // victim first, while Choose, Start, TryStart and Disarm take the attacker first.
    GameObject& A() { return chars[0]; }
    GameObject& V() { return chars[1]; }

    // Reads moves between type 0 and type 0; each string is the extra lines
    // of one block ("grab"/"grabbed" unless the lines name other actions).
    void Moves(const std::vector<std::string>& blocks) {
        // The text is kept in a member while the reader works on it. Each call replaces the whole
        // table, so move indices count from 0 in the order of the strings passed.
        text.clear();
        for (const std::string& b : blocks) {
            text += "specialmove_start\n";
            // Any mention of "attacker" in the block suppresses the default line, so a block that
            // names its attacker must give the full line itself.
            text += b.find("attacker") == std::string::npos ? "attacker all action grab\n" : "";
            // The search includes the space after "victim", so keywords such as
            // "victim_ignores_attacks" or "kill_victim_frame 4" do not count as a victim line and
            // the default is still added.
            text += b.find("victim ") == std::string::npos ? "victim all action grabbed\n" : "";
            text += b + "\nspecialmove_end\n";
        }
        // The cursor starts at the beginning of the arena on each call, so a second call in one
        // test overwrites the moves of the first. Read nothing from the old table after that.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        QoFPar* r = QoFParOpenText("moves", text.c_str(), int32_t(text.size()));
        SpecialMoves_ConfigureReader(r, &cursor, &end, nullptr);
        QoFParRelease(r);
        // A block that the reader drops would shift the indices of those behind it, so the count
        // is checked at once. The check is fatal only inside this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(SpecialMoves_Count, int32_t(blocks.size()));
    }
    // The game generator placed so that the next draw mod 100 is `roll`.
    static void NextRoll(int32_t roll) {
        GameRandom_Reset();
        // Works out the next draw from the current state without taking it, and steps on until
        // that draw gives the wanted roll. The factor is one more than a multiple of 4 and the
        // increment is odd, so the 16-bit sequence runs through all its values and each roll from
        // 0 to 99 turns up. A roll outside that range would never end the loop.
        while (((Rand16Peek() * 9421 + 1) & 0xFFFF) % 100 != roll)
            Rand16();
    }

    GameObject chars[4] = {};
    CharTypeData typeData = {};
    std::vector<const char*> animNames;
    std::vector<unsigned char> arena = std::vector<unsigned char>(16 * 1024);
    std::string text;
};

// Each row asks for one set of condition flags on a freshly copied pair, changed by its setUp;
// want is 1 when the move may go ahead. Rows that pass sit next to rows that fail on the same
// flag, so a condition that always refuses or always accepts is caught.
TEST_F(SpecialMoveChoiceTest, ConditionsRefuseAsEachRuleSays) {
    const uint32_t whip = kSpecialMoveWhipOnly;
    struct Case {
        const char* what;
        uint32_t flags;
        void (*setUp)(GameObject& v, GameObject& a);
        int32_t want;
    } cases[] = {
        {"nothing asked", 0, [](GameObject&, GameObject&) {}, 1},
        {"exclude_players: a player victim", kSpecialMoveExcludePlayers,
         [](GameObject& v, GameObject&) { v.charFlags |= kCharFlagPlayerControlled; }, 0},
        {"exclude_party: a victim in a player slot", kSpecialMoveExcludeParty,
         [](GameObject& v, GameObject&) { PlayerCharacters[1] = &v; }, 0},
        {"last_opponent_only: two engaged", kSpecialMoveLastOpponentOnly,
         [](GameObject&, GameObject&) { Combat_EngagedCount = 2; }, 0},
        {"last_opponent_only: one engaged", kSpecialMoveLastOpponentOnly,
         [](GameObject&, GameObject&) { Combat_EngagedCount = 1; }, 1},
        {"whip_only: whip setting on, no capability", whip,
         [](GameObject&, GameObject&) { Items_WhipSetting = 1; }, 0},
        {"whip_only: with the capability", whip,
         [](GameObject&, GameObject& a) {
             // The setting alone makes the condition refuse, as the row above shows, so it must be
             // on here for the capability bit to be what lets the move through.
             Items_WhipSetting = 1;
             a.capabilityMask2 = 0x4000;
         },
         1},
        {"whip_only: a type outside the item system", whip,
         [](GameObject&, GameObject& a) {
             Items_WhipSetting = 1;
             // The write lands in the row's own copy of the type data, which types[0].gameData
             // points to while the row runs, so the flag is gone for the next row.
             const_cast<CharTypeData*>(CharType_Data(a.type))->flagWords[1] = 0x80000000u;
         },
         1},
        {"a boss victim", 0,
         [](GameObject& v, GameObject&) { v.abilityFlags[0] |= kSpecialAbilityBoss; }, 0},
        {"a boss victim with can_use_on_boss", kSpecialMoveCanUseOnBoss,
         [](GameObject& v, GameObject&) { v.abilityFlags[0] |= kSpecialAbilityBoss; }, 1},
        {"ai_only: a player attacker", kSpecialMoveAiOnly,
         [](GameObject&, GameObject& a) { a.charFlags |= kCharFlagPlayerControlled; }, 0},
        {"deactivated_only: standing victim", kSpecialMoveDeactivatedOnly,
         [](GameObject&, GameObject&) {}, 0},
        {"deactivated_only: knocked out", kSpecialMoveDeactivatedOnly,
         [](GameObject& v, GameObject&) { v.ctx.contextId = kStateDeactivated; }, 1},
        {"deactivate at release: already out", kSpecialMoveDeactivateVictimAtRelease,
         [](GameObject& v, GameObject&) { v.ctx.contextId = kStateDeactivated; }, 0},
        {"victim_tied_up: knocked out, not tied", kSpecialMoveVictimTiedUp,
         [](GameObject& v, GameObject&) {
             // Being knocked out is not enough: stage 2 is refused and stage 4, in the next row,
             // passes. A victim that is not knocked out at all passes too, so the condition only
             // sorts out knocked-out victims.
             v.ctx.contextId = kStateDeactivated;
             v.ctx.ctxStage = 2;
         },
         0},
        {"victim_tied_up: tied up", kSpecialMoveVictimTiedUp,
         [](GameObject& v, GameObject&) {
             v.ctx.contextId = kStateDeactivated;
             v.ctx.ctxStage = 4;
         },
         1},
        {"victim_tied_up: standing", kSpecialMoveVictimTiedUp, [](GameObject&, GameObject&) {}, 1},
        {"only_near_obstacle: no obstacle", kSpecialMoveOnlyNearObstacle,
         [](GameObject& v, GameObject&) { v.abilityFlags[0] |= kSpecialAbilityNearObstacle; }, 0},
        {"only_near_obstacle: pinned", kSpecialMoveOnlyNearObstacle,
         [](GameObject& v, GameObject& a) {
             // Only the address matters, as a non-null obstacle. It is static so that the pointer
             // still holds after the lambda has returned.
             static int obstacle;
             v.abilityFlags[0] |= kSpecialAbilityNearObstacle;
             a.specialObstacle = &obstacle;
         },
         1},
    };
    for (const Case& c : cases) {
        // Characters and type data are copied for each row, so what a setUp writes into them needs
        // no undoing. Only the globals are reset, at the end of the loop body; that also drops the
        // pointer to the local victim from the player slots.
        GameObject a = A(), v = V();
        CharTypeData data = typeData;
        a.type = v.type = &types[0];
        types[0].gameData = &data;
        c.setUp(v, a);
        EXPECT_EQ(SpecialMove_CheckConditions(c.flags, &v, &a), c.want) << c.what;
        PlayerSlotsResetForTests();
        CharCombatSeamsResetForTests();
        ItemFlagSeamsResetForTests();
    }
    // The loop left gameData pointing at a copy that no longer exists. A missing victim is then
    // refused even with no condition asked.
    types[0].gameData = &typeData;
    EXPECT_EQ(SpecialMove_CheckConditions(0, nullptr, &A()), 0);
}

// The three rows cover both ways in which whip_only passes, the setting off or the capability
// present, and the one way in which it refuses. The negated move must be eligible in that last
// case alone.
TEST_F(SpecialMoveChoiceTest, NotWhipOnlyRefusesExactlyWhenTheWhipConditionPasses) {
    ASSERT_NO_FATAL_FAILURE(Moves({"not whip_only"}));
    struct Case {
        int32_t whipSetting;
        uint64_t capability;
        int32_t eligible;
    } cases[] = {{0, 0, 0}, {1, 0x4000, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        Items_WhipSetting = c.whipSetting;
        A().capabilityMask2 = c.capability;
        EXPECT_EQ(SpecialMove_IsEligible(0, &A(), &V(), 0), c.eligible)
            << c.whipSetting << " " << c.capability;
        // The same character and settings put straight to the condition must give the opposite
        // answer: for setting 1 and no capability, eligible is 1 and the check gives 0.
        EXPECT_EQ(SpecialMove_CheckConditions(kSpecialMoveWhipOnly, &V(), &A()), 1 - c.eligible);
    }
    // The button bits must match the caller's.
    Items_WhipSetting = 1;
    // The last row left the capability at 0, so the condition itself lets the move pass here and
    // only the button bits can refuse it. The line after asks for index 5 in a table of one move.
    EXPECT_EQ(SpecialMove_IsEligible(0, &A(), &V(), kSpecialButtonSpecial), 0);
    EXPECT_EQ(SpecialMove_IsEligible(5, &A(), &V(), 0), 0);
}

TEST_F(SpecialMoveChoiceTest, TheRollDecidesTheCandidatesInTableOrder) {
    ASSERT_NO_FATAL_FAILURE(Moves({"percent_chance 100", "percent_chance 50"}));
    // k = the second draw mod the candidates; with this generator an even
    // roll is followed by an odd draw, an odd roll by an even one.
    struct Case {
        // The first draw is compared with each move's percent_chance: 70 is not below 50, so the
        // second move drops out, while 30 keeps both. The second draw then picks: after 30 it is
        // odd, which mod 2 is 1 and gives move 1.
        int32_t roll;
        uint32_t buttons;
        int32_t move;
    } cases[] = {
        {70, 0, 0},                        // only the first is a candidate
        {30, 0, 1},                        // both: the second drawn
        {31, 0, 0},                        // both: the first drawn
        {99, kSpecialButtonAnyChance, 0},  // the chance ignored: both, the first drawn
        {98, kSpecialButtonAnyChance, 1},
    };
    for (const Case& c : cases) {
        // Placed anew for each row, because the choice itself uses up draws.
        NextRoll(c.roll);
        EXPECT_EQ(SpecialMove_Choose(&A(), &V(), c.buttons, 0), c.move) << c.roll;
    }
}

// Each of the four moves fits a different call: move 0 needs the later phase, move 1 the special
// button, move 2 an attacker in the targeting state, and move 3 names an animation the model
// lacks, so it is never picked. A plain call in phase 0 therefore finds nothing.
TEST_F(SpecialMoveChoiceTest, ChoiceRefusesVictimsAndMovesThatDoNotFit) {
    ASSERT_NO_FATAL_FAILURE(
        Moves({"phase 2", "button special", "targetting_only", "attacker all action missing"}));
    // Phase 0 finds no move without a phase; phase 1 finds the phased one.
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), -1);
    // The text's "phase 2" is stored as phase 1, and this is the value the last argument is
    // matched with.
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 1), 0);
    // The first move of a chain ("phase 1", kept as 0) starts like a move
    // without a phase; its follow-up ("phase 2") only as phase 1.
    SpecialMoves_Table[0].phase = 0;
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), 0);
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 1), -1);
    // Puts the stored phase back, so that move 0 no longer fits the phase 0 calls below.
    SpecialMoves_Table[0].phase = 1;
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), kSpecialButtonSpecial, 0), 1);
    // Move 2 becomes available through the attacker's state alone; the buttons and the phase are
    // the same as in the call that gave -1 at the start.
    A().ctx.contextId = kStateTargeting;
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), 2);
    A().ctx.contextId = -1;

    struct Case {
        const char* what;
        void (*setUp)(GameObject& a, GameObject& v);
    } cases[] = {
        {"the veto hook refuses",
         [](GameObject& a, GameObject&) {
             // The hook refuses kind 2 and allows any other kind, so the row also checks with
             // which kind the choice asks.
             a.abilityFlags[0] |= kSpecialAbilityVeto;
             SpecialMove_VetoHook = [](GameObject*, int32_t kind, int32_t) {
                 return kind == 2 ? 0 : 1;
             };
         }},
        {"a recovering player",
         [](GameObject& a, GameObject&) {
             a.charFlags |= kCharFlagPlayerControlled;
             a.specialRecovery = 0.5f;
         }},
        {"a riding victim", [](GameObject&, GameObject& v) { v.ctx.contextId = kStateRide; }},
        {"an untargetable victim", [](GameObject&, GameObject& v) { v.untargetableTime = 1.0f; }},
        {"a no-target victim",
         [](GameObject&, GameObject& v) { v.abilityFlags[0] |= kSpecialAbilityNoTarget; }},
        {"a victim that attacks",
         [](GameObject&, GameObject& v) { v.ctx.contextId = kStateAttacker; }},
        {"a victim type outside the set", [](GameObject&, GameObject& v) { v.typeIndex = 499; }},
        {"an attacker without a model", [](GameObject& a, GameObject&) { a.model = nullptr; }},
        {"a blocking victim", [](GameObject&, GameObject& v) { v.abilityFlags[2] = 0x100; }},
    };
    for (const Case& c : cases) {
        // The same call on the unchanged pair gave move 1 above, so a -1 here comes from the row's
        // change. The characters are copies and need no undoing, but the hook is global and is
        // cleared after each row.
        GameObject a = A(), v = V();
        c.setUp(a, v);
        EXPECT_EQ(SpecialMove_Choose(&a, &v, kSpecialButtonSpecial, 0), -1) << c.what;
        SpecialMove_VetoHook = nullptr;
    }
    // The override flag passes the block; the move-target flag the no-target.
    GameObject v = V();
    // Assigned, not added: the victim has the no-target flag and the move-target flag together,
    // and the choice works as if neither were set.
    v.abilityFlags[0] = kSpecialAbilityNoTarget | kSpecialAbilityMoveTarget;
    EXPECT_EQ(SpecialMove_Choose(&A(), &v, kSpecialButtonSpecial, 0), 1);
    // Without the state ids there is no choice.
    CharContextId_SpecialMoveVictim = -1;
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), kSpecialButtonSpecial, 0), -1);
}

// The line from the attacker's chest (0, 1, 0) to the victim's feet (1, 0, 0)
// through a world of the pair's bodies, a third character's and a wall.
TEST_F(SpecialMoveChoiceTest, TheLineOfSightSkipsThePairsOwnBodies) {
    ASSERT_NO_FATAL_FAILURE(Moves({""}));
    // Makes a body with an axis-aligned box around (x, y, z). The half sizes give its extent to
    // each side, and the position goes into the matrix's fourth row.
    const auto box = [](float x, float y, float z, const PholmVec& half) {
        auto body = std::make_unique<RigidBody>(nullptr, new BoxGeom(half));
        QoMtx at;
        QoMtxSetIdentity(&at);
        at.m[3][0] = x;
        at.m[3][1] = y;
        at.m[3][2] = z;
        body->SetMatrix(at);
        return body;
    };
    // With these half sizes the line really meets both bodies of the pair. The victim's box spans
    // x 0.7 to 1.3 and y 0.2 to 0.8, and at x = 0.7 the line is at y = 0.3. The first row
    // therefore gives 0 only if those hits are passed over.
    const PholmVec bodyHalf{0.3f, 0.3f, 0.3f, 0.0f};
    struct Case {
        const char* what;
        bool victimBody, other, wall;
        int32_t chosen;
    } cases[] = {
        {"only the pair's bodies", true, false, false, 0},
        {"a victim without a body", false, false, false, 0},
        {"a wall in between", true, false, true, -1},
        {"a wall, a victim without a body", false, false, true, -1},
        {"another character in between", true, true, false, -1},
    };
    for (const Case& c : cases) {
        // The world goes before its bodies.
        auto attackerBody = box(0.0f, 0.5f, 0.0f, bodyHalf);
        auto victimBody = box(1.0f, 0.5f, 0.0f, bodyHalf);
        // Spans x 0.4 to 0.6 and y 0 to 1. The line is at y = 0.5 when x = 0.5, so it goes through
        // the middle of this box.
        auto otherBody = box(0.5f, 0.5f, 0.0f, {0.1f, 0.5f, 0.5f, 0.0f});
        // The wall spans x 0.35 to 0.45 and y 0 to 2, and the line crosses it at about y = 0.6,
        // before it gets to the victim's box.
        auto wall = box(0.4f, 1.0f, 0.0f, {0.05f, 1.0f, 1.0f, 0.0f});
        auto world = std::make_unique<PholmWorld>(16);
        // All four bodies are built for each row, but only those the row asks for enter the world;
        // a null entry is skipped.
        for (RigidBody* body : {attackerBody.get(), c.victimBody ? victimBody.get() : nullptr,
                                c.other ? otherBody.get() : nullptr, c.wall ? wall.get() : nullptr})
            if (body) {
                EXPECT_TRUE(world->AddEntity(body)) << c.what;
            }
        World_SetPhysicsWorld(world.get());
        A().entity = attackerBody.get();
        // A character without a body carries the EntityNone() marker here, not a null pointer. The
        // line must still be tested against the wall in that case.
        V().entity = c.victimBody ? victimBody.get() : EntityNone();
        EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), c.chosen) << c.what;
        // The world and the bodies die at the end of this pass, so the global and both characters
        // let go of them first.
        World_SetPhysicsWorld(nullptr);
        A().entity = V().entity = nullptr;
    }
    WorldQueryResetForTests();
}

TEST_F(SpecialMoveChoiceTest, ItemMasksNeedTheHeldItemType) {
    static const char* const kItems[] = {"sword", "key"};
    WareKitResetForTests();
    // An item's type number is its place in this list, so "key" is 1. The list is attached before
    // the move text that names the key is read.
    GizItemTypes_AttachNamesForTests(kItems, 2);
    ASSERT_NO_FATAL_FAILURE(Moves({"attacker all action grab item key"}));
    static CarriedItem item;
    // Reports type 1, the key, for whatever record is held. What changes between the checks is
    // whether the attacker holds a record, and then whether its type may hold items at all.
    HeldItem_FactsHook = [](const void*, HeldItemFacts* out) {
        *out = HeldItemFacts{1, 0, 0, 0, 0};
        return true;
    };
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), -1);  // holds nothing
    A().carryCurrent = &item;                             // the current carry record
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), 0);
    // The record is still held and still a key; the type's flag alone takes the match away.
    typeData.flagWords[1] = 0x80000000u;  // the type holds nothing
    EXPECT_EQ(SpecialMove_Choose(&A(), &V(), 0, 0), -1);
    WareKitResetForTests();
}

TEST_F(SpecialMoveChoiceTest, StartFacesThePairAndIgnoresTheirContacts) {
    ASSERT_NO_FATAL_FAILURE(
        Moves({"distance_apart 1.5\nkill_victim_frame 4\nfps 15\nmash\n"
               "disarm_victim_frame 7\nphase 1"}));
    // The second row locks the victim's heading: it keeps 0x1234 although it takes part in the
    // move, while the attacker turns to it in both rows.
    struct Case {
        bool victimLocked;
        uint16_t victimHeading;
    } cases[] = {{false, 0xC000}, {true, 0x1234}};
    for (const Case& c : cases) {
        GameObject& a = A();
        GameObject& v = V();
        // Both rows use the same pair, so the states and contact bits of the first start are
        // cleared. Otherwise the second start would find the attacker busy, or the masks would be
        // right by leftovers.
        a.ctx.contextId = v.ctx.contextId = -1;
        a.exclusionMask = v.exclusionMask = 0;
        v.heading = 0x1234;
        v.modeFlags = c.victimLocked ? uint32_t(kModeFlagHeadingLocked) : 0u;
        a.pos = {0.0f, 0.5f, 0.0f};
        a.smPosCopy = v.smAttackerPos = {9.0f, 9.0f, 9.0f};  // stale from an earlier move
        a.smTurnYaw = v.smYawCopy = 0x7777;
        GameCam_Main.mode = CAM_FOLLOW;  // a camera blends only while it has a mode
        ASSERT_EQ(SpecialMove_Start(&a, &v, 0, 1), 1);
        EXPECT_EQ(a.ctx.contextId, kStateAttacker);
        EXPECT_EQ(v.ctx.contextId, kStateVictim);
        EXPECT_EQ(a.stateBlock.state, kStateAttacker);
        EXPECT_EQ(a.heading, 0x4000);
        EXPECT_EQ(v.heading, c.victimHeading);
        // Each side ignores the other's slot: the attacker's mask is 1 << 3 = 8 and the victim's
        // is 1 << 2 = 4.
        EXPECT_EQ(a.exclusionMask, uint64_t(1) << v.spawnSlot);
        EXPECT_EQ(v.exclusionMask, uint64_t(1) << a.spawnSlot);
        EXPECT_EQ(a.specialPartner, &v);
        EXPECT_EQ(v.specialPartner, &a);
        EXPECT_EQ(a.specialMove, 0);
        EXPECT_EQ(a.anim.requestedAnim, kGrab);
        EXPECT_EQ(v.anim.requestedAnim, kGrabbed);
        EXPECT_EQ(a.specialChain, 1);
        // The text's "phase 1" is stored as 0, as with the later phases, which are also kept one
        // lower.
        EXPECT_EQ(a.specialPhase, 0);
        // fps 15 against the animation's 30 gives the factor 0.5, which stretches both hold times
        // below to twice their length.
        EXPECT_FLOAT_EQ(SpecialMove_SpeedFactor(&a), 0.5f);
        // 8 frames at 30 fps played at half speed; the victim's part to frame 4.
        EXPECT_FLOAT_EQ(a.stateTimer, 8.0f / 30.0f / 0.5f);
        // Frame 4 is 3 steps in, so the victim's part lasts 3 / 30 / 0.5 = 0.2 s, against about
        // 0.53 s for the attacker.
        EXPECT_FLOAT_EQ(v.stateTimer, 3.0f / 30.0f / 0.5f);
        // Frame 7 is 6 steps in, giving 0.2 s. Unlike the hold times, this value is not divided by
        // the speed factor.
        EXPECT_FLOAT_EQ(v.specialDisarmTimer, 6.0f / 30.0f);
        EXPECT_FLOAT_EQ(v.specialThrowTimer, 0.0f);
        EXPECT_FLOAT_EQ(a.specialBreakoutDelay, 0.5f);
        // distance_apart is measured from the attacker along its new heading: 1.5 units along +x
        // from x = 0, although the victim stood at x = 1.
        EXPECT_NEAR(v.specialVictimPlace.x, 1.5f, 1e-4f);
        EXPECT_NEAR(v.specialVictimPlace.z, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.5f);
        // The play's copies start from the attacker's place and new facing.
        EXPECT_FLOAT_EQ(a.smPosCopy.y, 0.5f);
        EXPECT_FLOAT_EQ(v.smAttackerPos.y, 0.5f);
        EXPECT_FLOAT_EQ(v.smAttackerPos.x, 0.0f);
        EXPECT_EQ(a.smTurnYaw, 0x4000);
        EXPECT_EQ(v.smYawCopy, 0x4000);
    }
    // A second victim of the same attacker is refused; so is an index
    // outside the table.
    EXPECT_EQ(SpecialMove_Start(&A(), &chars[2], 0, 1), 0);
    EXPECT_EQ(SpecialMove_Start(&chars[2], &chars[3], 1, 1), 0);
}

TEST_F(SpecialMoveChoiceTest, LoopingActionsHoldForTheMoveOrEightSecondsForAPlayer) {
    ASSERT_NO_FATAL_FAILURE(Moves({"attacker all action hold\nmax_duration 20"}));
    struct Case {
        bool player;
        float hold;
    } cases[] = {{true, 8.0f}, {false, 20.0f}};
    for (const Case& c : cases) {
        // Assigned as a whole, so the player flag of the first row is gone in the second. The
        // looping action has no length of its own: the move's max_duration of 20 holds for others,
        // and a player gets 8.
        A().charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        A().ctx.contextId = V().ctx.contextId = -1;
        ASSERT_EQ(SpecialMove_Start(&A(), &V(), 0, 0), 1);
        EXPECT_FLOAT_EQ(A().stateTimer, c.hold);
        EXPECT_FLOAT_EQ(V().stateTimer, c.hold);  // the victim holds as long
    }
    // A hold of 0 fails: an attacker action without an animation.
    GameObject a = A();
    a.typeIndex = 1;
    a.ctx.contextId = -1;
    // Replaces the looping move by a plain one, which has no max_duration to fall back on.
    ASSERT_NO_FATAL_FAILURE(Moves({""}));
    EXPECT_EQ(SpecialMove_Start(&a, &chars[2], 0, 0), 0);
}

TEST_F(SpecialMoveChoiceTest, TryStartTakesThePressesAndRefusesBusyVictims) {
    // An attack press asks for moves without a button, a special press for moves with "button
    // special". Move 0 would fit an attack press but wants a knocked-out victim, so that press
    // gets move 1.
    ASSERT_NO_FATAL_FAILURE(Moves({"deactivated_only", "", "button special"}));
    // Only the second (attack) and third (special) moves fit a standing victim.
    struct Case {
        int32_t attack, special;
        int32_t started, move;
        uint32_t how;
    } cases[] = {
        {1, 0, 1, 1, kSpecialStateByAttack},
        {0, 1, 1, 2, kSpecialStateBySpecial},
        {0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        A().ctx.contextId = V().ctx.contextId = -1;
        // Cleared so that the "started by" bits seen below come from this row's start.
        A().specialFlags = 0;
        EXPECT_EQ(SpecialMove_TryStart(&A(), &V(), c.attack, c.special), c.started);
        if (c.started) {
            EXPECT_EQ(A().specialMove, c.move);
            EXPECT_EQ(A().specialFlags & (kSpecialStateByAttack | kSpecialStateBySpecial), c.how);
        }
    }
    // One shout for each of the two rows that started a move; the row without a press adds none.
    EXPECT_EQ(CharSfx_Record.attackShouts, 2);
    // Busy victims.
    for (int16_t state : {kStateVictim, kStateFrozen, kStatePot}) {
        // Only the victim's state stands in the way: the attacker is free and the same press
        // started a move above.
        A().ctx.contextId = -1;
        V().ctx.contextId = state;
        EXPECT_EQ(SpecialMove_TryStart(&A(), &V(), 1, 0), 0) << state;
    }
    V().ctx.contextId = -1;
    // The marker flag refuses the start on its own, with the victim in no state at all.
    V().abilityFlags[0] = kSpecialAbilityFrozenMarker;
    EXPECT_EQ(SpecialMove_TryStart(&A(), &V(), 1, 0), 0);
    // The type's flag keeps the shout quiet.
    V().abilityFlags[0] = 0;
    // The move does start, so the count staying at 2 comes from this flag and not from a refused
    // start.
    typeData.flagWords[1] = 1u << 17;
    EXPECT_EQ(SpecialMove_TryStart(&A(), &V(), 1, 0), 1);
    EXPECT_EQ(CharSfx_Record.attackShouts, 2);
}

TEST_F(SpecialMoveChoiceTest, AMashMoveCountsTheButtonThatStartedItNotAnEarlierOne) {
    ASSERT_NO_FATAL_FAILURE(Moves({"button special", "mash"}));
    // First a move started with the special button, let go of.
    ASSERT_EQ(SpecialMove_TryStart(&A(), &V(), 0, 1), 1);
    ASSERT_EQ(A().specialMove, 0);
    // Aborting takes the pair out at once but may leave old values in the attacker's fields. The
    // next start has to record its own button, which the check of both bits below shows: only the
    // attack bit may be set.
    SpecialMove_Abort(&A());
    ASSERT_EQ(A().ctx.contextId, -1);
    // Then the attack button's mash move: attack presses keep it going.
    ASSERT_EQ(SpecialMove_TryStart(&A(), &V(), 1, 0), 1);
    ASSERT_EQ(A().specialMove, 1);
    EXPECT_EQ(A().specialFlags & (kSpecialStateByAttack | kSpecialStateBySpecial),
              uint32_t(kSpecialStateByAttack));
    // The time step is 0, so nothing is taken off the timer and the raised value can be compared
    // exactly. The press passed in is the attack button.
    SpecialMove_UpdateAttacker(nullptr, &A(), 1, 0, 0.0f);
    EXPECT_FLOAT_EQ(A().stateTimer, 0.4f);  // raised from 8 frames' 0.27 s
}

TEST_F(SpecialMoveChoiceTest, EndDecidesTheVictimsFate) {
    // Gives the attacker's type a texture number that differs from 0, so that its arrival in the
    // victim's actionKind can be told from an untouched field.
    typeData.whipTexture = 3;
    ASSERT_NO_FATAL_FAILURE(
        Moves({"", "deactivate_victim_at_end", "whip_only", "kill_victim_at_release"}));
    // One row for each outcome: released, knocked out for 30 s, tied up, and killed. The tied
    // victim is in the same state as a knocked-out one, and differs by ctxKind 3 and the timer of
    // 1 s.
    struct Case {
        int32_t move;
        int16_t victimState;  // after the end
        float knockOut;       // seconds of knock-out left (a tie's second)
        bool tied;
        int32_t hits;
    } cases[] = {
        {0, -1, 0.0f, false, 0},
        {1, kStateDeactivated, 30.0f, false, 0},
        {2, kStateDeactivated, 1.0f, true, 0},
        {3, kStateVictim, 0.0f, false, 1},
    };
    // Both in the level, so that the kill's hit lands and names its attacker.
    A().charFlags |= kCharFlagActive;
    V().charFlags |= kCharFlagActive;
    for (const Case& c : cases) {
        // Cleared in each row, so that the attacker's name there proves a hit by this end and not
        // by an earlier row.
        V().lastAttacker = nullptr;
        A().ctx.contextId = V().ctx.contextId = -1;
        ASSERT_EQ(SpecialMove_Start(&A(), &V(), c.move, 1), 1);
        EXPECT_EQ(SpecialMove_End(&A(), 0), 1) << c.move;
        EXPECT_EQ(V().ctx.contextId, c.victimState) << c.move;
        EXPECT_EQ(V().lastAttacker == &A(), c.hits == 1) << c.move;  // hit by the attacker
        if (c.victimState == kStateDeactivated) {
            EXPECT_FLOAT_EQ(V().ctx.ctxTimer, c.knockOut) << c.move;
            EXPECT_EQ(V().ctx.ctxKind == 3, c.tied) << c.move;
            if (c.tied) {
                EXPECT_EQ(V().actionKind, 3) << c.move;  // the attacker's whip texture
            }
        }
        // A victim knocked out or killed is taken into another state by its
        // outcome and never leaves the move itself: the attacker's leaving
        // lets the pair collide again on both sides.
        if (V().ctx.contextId == kStateVictim)
            V().ctx.contextId = kStateDeactivated;
        // Leaving is called on the attacker alone, yet both masks must be 0 afterwards. A bit left
        // on the victim's side would keep the two passing through each other.
        SpecialMove_LeaveState(&A());
        EXPECT_EQ(A().exclusionMask, 0u) << c.move;
        EXPECT_EQ(V().exclusionMask, 0u) << c.move;
    }
    // A failed knock-out (no "Deactivated" state) ties nothing; a character
    // without a victim ends nothing.
    CharContextId_Deactivated = -1;
    A().ctx.contextId = V().ctx.contextId = -1;
    // An earlier row may have left a tie's kind here, which would hide whether this end ties the
    // victim.
    V().ctx.ctxKind = 0;
    ASSERT_EQ(SpecialMove_Start(&A(), &V(), 2, 1), 1);
    EXPECT_EQ(SpecialMove_End(&A(), 0), 1);
    EXPECT_NE(V().ctx.ctxKind, 3);
    CharContextId_Deactivated = kStateDeactivated;
    // The first call asks the victim, which has no victim of its own. For the second the victim
    // has been taken out of its state, so the attacker has nobody left to end the move on. Both
    // give 0.
    EXPECT_EQ(SpecialMove_End(&V(), 0), 0);
    V().ctx.contextId = -1;
    EXPECT_EQ(SpecialMove_End(&A(), 0), 0);
}

TEST_F(SpecialMoveChoiceTest, KillsHitTheVictimAndSpawnCoins) {
    ASSERT_NO_FATAL_FAILURE(Moves({"", "phase 2\nthrow_kill_parts_up"}));
    // Starts with a combo of 2 and no time on its timer; the two kills must bring it to 4 and set
    // the timer to 2 s.
    Purse purse = {0, 1.0f, 0, 2, 0.0f};  // a combo of 2 runs
    A().purse = &purse;
    A().charFlags |= kCharFlagPlayerControlled;
    struct Case {
        int32_t move;
        int32_t coins;
        int32_t breakUp;
    } cases[] = {{0, 10, 0}, {1, 100, 1}};
    A().charFlags |= kCharFlagActive;
    V().charFlags |= kCharFlagActive;
    for (const Case& c : cases) {
        V().lastAttacker = nullptr;
        A().ctx.contextId = V().ctx.contextId = -1;
        ASSERT_EQ(SpecialMove_Start(&A(), &V(), c.move, 1), 1);
        // Called directly on a started move, without waiting for its kill time. The killer's
        // current move decides the coins and the break-up flag, which is why each row starts its
        // own move first.
        SpecialMove_KillVictim(&V(), &A());
        EXPECT_EQ(CoinSpawn_Record.coinAmount, c.coins);
        EXPECT_EQ(SpecialMove_BreakUp, c.breakUp);
        EXPECT_EQ(V().lastAttacker, &A());  // the kill's hit reached the victim
    }
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 2);
    EXPECT_EQ(purse.combo, 4);  // extended at each kill
    EXPECT_FLOAT_EQ(purse.comboTimer, 2.0f);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.2f);  // a random judder
    EXPECT_EQ(GameCam_Main.judderKind, 2);
}

TEST_F(SpecialMoveChoiceTest, DisarmKnocksAwayItemsThatMayGo) {
    ASSERT_NO_FATAL_FAILURE(Moves({"disarm_victim_frame 3 mom 0 0 3"}));
    // The hook captures nothing, so it reads the facts from a static that each row fills before
    // the disarm.
    static CarriedItem record;
    static HeldItemFacts facts;
    HeldItem_FactsHook = [](const void*, HeldItemFacts* out) {
        *out = facts;
        return true;
    };
    GizItem item;
    V().heading = 0x4000;
    // The second and third rows each have a fact that keeps the item in the hand: 4 in the second
    // field, or 0x20 in the third. In the last row 0x100000 in the fourth field lifts the 0x20 and
    // the item goes.
    struct Case {
        HeldItemFacts facts;
        int32_t dropped;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 1},
        {{0, 4, 0, 0, 0}, 0},
        {{0, 0, 0x20, 0, 0}, 0},
        {{0, 0, 0x20, 0x100000, 0}, 1},
    };
    for (const Case& c : cases) {
        // The flight is the sign of a dropped item, so the one from the row before is detached and
        // cleared first. The record is refilled too, since a drop changes it.
        ItemFlight_Detach(item.flight);
        item.flight = nullptr;
        record = CarriedItem{};
        record.item = &item;
        record.flags = kCarryInUse;
        V().carryCurrent = &record;
        facts = c.facts;
        SpecialMove_Disarm(&A(), &V(), 0);
        // Knocked away: put down with the move's momentum.
        EXPECT_EQ(item.flight != nullptr, c.dropped != 0);
        EXPECT_EQ(V().carryCurrent == nullptr, c.dropped != 0);
    }
    // The momentum turned by the victim's yaw.
    ASSERT_NE(item.flight, nullptr);
    // At the victim's yaw of 0x4000, a quarter turn, the text's momentum (0, 0, 3) points along +x
    // and becomes (3, 0, 0). The last row drops its item, so a flight exists here.
    EXPECT_NEAR(item.flight->velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(item.flight->velocity.z, 0.0f, 1e-4f);
    EXPECT_EQ(ItemFlight_Of(item.flight)->throwFlags, 1);
    V().carryCurrent = nullptr;
}

TEST_F(SpecialMoveChoiceTest, AbortAndTheQueriesFollowThePair) {
    ASSERT_NO_FATAL_FAILURE(
        Moves({"phase 2\nvictim_ignores_attacks\nextra_layer 2\nextra_layer 5"}));
    ASSERT_EQ(SpecialMove_Start(&A(), &V(), 0, 1), 1);
    GameObject* att = nullptr;
    GameObject* vic = nullptr;
    // The calls run while this table is being filled, so all results are taken during the move and
    // before the abort below. The first row also fills att and vic. For the layers, bits 2 and 5
    // join the given 0x1: 0x1 + 0x4 + 0x20 = 0x25.
    struct Row {
        const char* what;
        int32_t got, want;
    } rows[] = {
        {"pair of the attacker", SpecialMove_Pair(&A(), &att, &vic), 1},
        {"later phase (attacker)", SpecialMove_IsLaterPhase(&A()), 1},
        {"later phase (victim)", SpecialMove_IsLaterPhase(&V()), 0},
        {"phased move (victim)", SpecialMove_InPhasedMove(&V()), 1},
        {"ignores attacks (victim)", SpecialMove_VictimIgnoresAttacks(&V()), 1},
        {"ignores attacks (attacker)", SpecialMove_VictimIgnoresAttacks(&A()), 0},
        {"moving variant", SpecialMove_IsMovingVariant(&A()), 0},
        {"layers", int32_t(SpecialMove_AddExtraLayers(0x1, &V())), 0x25},
        {"no layers outside a move", int32_t(SpecialMove_AddExtraLayers(0x1, &chars[2])), 0x1},
        {"no pair outside a move", SpecialMove_Pair(&chars[2], nullptr, nullptr), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
    EXPECT_EQ(att, &A());
    EXPECT_EQ(vic, &V());
    // Set by hand to check the query alone; the started move did not have it.
    A().specialFlags |= kSpecialStateMoving;
    EXPECT_EQ(SpecialMove_IsMovingVariant(&A()), 1);

    // Aborting either side takes both out, and they collide again.
    SpecialMove_Abort(&V());
    EXPECT_EQ(A().ctx.contextId, -1);
    EXPECT_EQ(V().ctx.contextId, -1);
    EXPECT_EQ(A().stateBlock.state, -1);
    EXPECT_EQ(A().exclusionMask | V().exclusionMask, 0u);
    // Failing also clears the output: att held the attacker from the first call and must be null
    // now.
    EXPECT_EQ(SpecialMove_Pair(&A(), &att, &vic), 0);
    EXPECT_EQ(att, nullptr);
}

// The blend on leaving needs both a mash move and a player. The rows drop one of the two at a time
// and then expect no blend.
TEST_F(SpecialMoveChoiceTest, APlayerLeavingAMashMoveBlendsTheCamera) {
    ASSERT_NO_FATAL_FAILURE(Moves({"mash", ""}));
    struct Case {
        int32_t move;
        bool player;
        float blend;
    } cases[] = {{0, true, 0.5f}, {0, false, 0.0f}, {1, true, 0.0f}};
    for (const Case& c : cases) {
        A().charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        A().ctx.contextId = V().ctx.contextId = -1;
        ASSERT_EQ(SpecialMove_Start(&A(), &V(), c.move, 0), 1);
        // The start of a mash move blends the camera by itself, also for 0.5 s. Without this
        // reset, that blend would be mistaken for the one made on leaving. The mode is set after
        // it, because the reset clears the camera.
        GameCameraResetForTests();
        GameCam_Main.mode = CAM_FOLLOW;  // a camera blends only while it has a mode
        SpecialMove_LeaveState(&A());
        EXPECT_EQ(A().ctx.contextId, -1);
        EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, c.blend) << c.move << c.player;
        EXPECT_EQ(GameCam_Main.blendKind, c.blend > 0.0f ? 1 : 0);  // position only
    }
}

}  // namespace
}  // namespace special_move_choice_test
