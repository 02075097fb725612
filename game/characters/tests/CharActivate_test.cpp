/*
 * Checks how characters are put back into play: respawned at a start or a point, activated from a
 * spawn record or an AI set entry, started as a whole set, sent inactive and removed. Most tests
 * prepare raw GameObject records, call one entry point and read back both the record and the
 * counters that the seam records keep. Those counters, the character array, the start records and
 * the mission and free play flags are process-wide, so the fixtures reset or restore shared state
 * around each test. The closing part uses a second fixture with a real animation table, which the
 * deactivated start needs. Headings are 16-bit angles in which 0x4000 is a quarter turn.
 */
#include "game/characters/CharActivate.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharActionResetSeams.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/characters/tests/charscript.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/SockTable.h"
#include "game/maths/tests/fakeworld.h"
#include "game/progress/ProgressSeams.h"
#include "game/progress/StoryProgressSeams.h"
#include "physics/dynamics/character.h"

#include "game/characters/tests/RtlTestLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace charactivate_test {

// The tests address records up to index 7, so eight is the smallest array that holds them.
constexpr int32_t kRecords = 8;
// As a placement index this means the character belongs to no AI set entry; activation at a start
// also leaves this value in routeSetEntry.
constexpr uint8_t kNoSet = 255;

// Compares each axis on its own with an absolute tolerance. The default of 0.0001 is far below the
// 0.01 by which activation lifts a character, so a missing lift still fails.
void ExpectVec(const QoVec& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Owns the records, the world and the AI set that the globals point at during a test. The globals
// hold plain pointers into this object, so they have to be detached in TearDown before its members
// are destroyed.
struct CharActivateTest : ::testing::Test {
    void SetUp() override {
        QoSeamsResetForTests();
        CharActivateResetForTests();
        CharActionResetSeamsResetForTests();
        WareKitResetForTests();
        StoryProgressSeamsResetForTests();
        CharChangeSeamsResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        CharStartSeamsResetForTests();
        PlayerSlotsResetForTests();
        TestNamedChars::Install();
        CharContextIdsResetForTests();
        Mission_Clear(nullptr);
        // Both globals are saved before they are overwritten; TearDown puts back exactly these
        // values.
        savedWorld = WorldInfo_Current;
        savedFreePlay = freePlay;
        freePlay = 0;
        // The array form of make_unique value-initialises the records, so none is marked in use
        // until Make or Char_Create takes it.
        records = std::make_unique<GameObject[]>(kRecords);
        GameObjects = records.get();
        NumGameObjects = kRecords;
        // The level's AI: two spawn records on the script "Guard", which has
        // no "InActive" state; "Holder" holds its members back in one;
        // "Patrol" is a third.
        set = AISys{};
        world.aiSys = &set;
        WorldInfo_Current = &world;
        // The set borrows the fixture's own array. With a count of 2, placement indexes 0 and 1
        // are valid and a test can use 9 as one that has no entry.
        set.creatures = locators;
        set.creatureCount = 2;
        CharScript_Reset();
        // Compiled before any test names them in an entry. A failed assertion here ends SetUp and
        // skips the test body, but TearDown still runs.
        for (const char* name : {"Guard", "Patrol"})
            ASSERT_NE(CharScript_Compile(name, "STATE Base\n{\n}\n", &set), nullptr);
        ASSERT_NE(CharScript_Compile("Holder", "STATE Base\n{\n}\nSTATE InActive\n{\n}\n", &set),
                  nullptr);
        // One creature per entry means that a set start activates the member straight away unless
        // its script holds it back; tests of staggered starts raise the count.
        for (AICREATURE& entry : locators) {
            entry = AICREATURE{};
            entry.creatureCount = 1;
            AIRecordName_Set(entry.scriptName, "Guard");
        }
        // These are the values later expected after a reset: health 6 and shield hits 3.
        fixture.data.hitPoints = 6;
        fixture.data.shieldHitPoints = 3;
    }
    void TearDown() override {
        // The bodies go while the records that point to them still exist; the array itself is
        // freed later, with the fixture.
        for (int32_t i = 0; i < kRecords; ++i)
            Char_DestroyBody(&records[i]);
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = savedWorld;
        freePlay = savedFreePlay;
        Mission_Clear(nullptr);
        CharContextIdsResetForTests();
        PlayerSlotsResetForTests();
        CharActivateResetForTests();
        CharScript_Reset();
        WareKitResetForTests();
    }
    // The name of the script the character runs, "" none, and its state.
    static const char* ScriptOf(const GameObject* c) {
        // A character without a script, or with an unnamed one, gives an empty string, so the
        // tests can compare text in both cases.
        const AIScript* s = c->ai.script.rootScript;
        return s && s->name ? s->name : "";
    }
    static const char* StateOf(const GameObject* c) { return CharScript_State(c->ai.script); }

    // Record i in use with the fixture's type; an AI set member of entry
    // `entry` unless that is 255.
    GameObject* Make(int32_t i, uint8_t entry = kNoSet) {
        // Gives a record ready for use and may be called again for the same index, as the
        // table-driven tests do on each round.
        GameObject* c = &records[i];
        // The body has to be destroyed first, because the next assignment wipes the pointer to it
        // and the body would leak.
        Char_DestroyBody(c);
        *c = GameObject{};
        c->index = i;
        c->charFlags = kCharFlagInUse;
        // The record and its embedded AI part refer to each other by pointer. The assignment above
        // cleared these links, so they are set again for this record.
        c->self = c;
        c->ai.character = c;
        c->aiRecord = &c->ai;
        c->ai.placementIndex = entry;
        fixture.Apply(c);
        // The spawn slot equals the index, so record i takes PlayerStarts[i] unless the test sets
        // a player index or another slot.
        c->spawnSlot = uint8_t(i);
        // Membership depends on whether an entry was asked for and not on whether it exists:
        // Make(5, 9) gives a member whose entry is out of range.
        if (entry != kNoSet)
            c->modeFlags |= kModeFlagAISetMember;
        return c;
    }

    std::unique_ptr<GameObject[]> records;
    CharPlacementTypeFixture fixture;
    WorldInfo world{};
    AISys set;
    AICREATURE locators[2]{};
    WorldInfo* savedWorld = nullptr;
    int32_t savedFreePlay = 0;
};

// ---- Respawn ----------------------------------------------------------------------

TEST_F(CharActivateTest, RespawnOfNoCharacterReturnsZeroAndCallsNothing) {
    EXPECT_EQ(Char_Respawn(nullptr, 1, nullptr, 1), 0u);
    // A null character must be turned away before any seam is called, not just before the
    // placement.
    EXPECT_EQ(QoSeamCallCount(), 0);
    EXPECT_EQ(CharActivate_Record.placeInScene, 0);
}

TEST_F(CharActivateTest, RespawnWithoutPointTakesTheStartRecordOfItsSlot) {
    // The start record of playerIndex when it is 0 to 31, else of spawnSlot.
    struct Case {
        int8_t playerIndex;
        uint8_t spawnSlot;
        int32_t slot;
    };
    // A player index of -1 falls back to spawn slot 3; an index of 5 wins over slot 3; 31 is the
    // last index that counts as a start record.
    const Case cases[] = {{-1, 3, 3}, {5, 3, 5}, {31, 2, 31}};
    for (const Case& k : cases) {
        // Clearing the records on each round leaves just the expected slot filled, so a start read
        // from another slot cannot give the right position.
        PlayerSlotsResetForTests();
        PlayerStarts[k.slot] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f}, 0, 0x4000};
        GameObject* c = Make(1);
        c->playerIndex = k.playerIndex;
        c->spawnSlot = k.spawnSlot;
        // Position, pitch and roll begin at values the start record does not hold, so the checks
        // show that they were rewritten.
        c->pos = {9.0f, 9.0f, 9.0f};
        c->pitch = c->roll = 77;
        Char_Respawn(c, 1, nullptr, 1);
        ExpectVec(c->pos, 1.0f, 2.0f, 3.0f);
        ExpectVec(c->recordedPos, 1.0f, 2.0f, 3.0f);
        ExpectVec(c->lastSafePos, 1.0f, 2.0f, 3.0f);
        EXPECT_EQ(c->targetHeading, 0x4000);
        EXPECT_EQ(c->heading, 0x4000);
        EXPECT_EQ(c->heading2, 0x4000);
        EXPECT_EQ(c->pitch, 0);
        EXPECT_EQ(c->roll, 0);
        // A heading of 0x4000 faces along +x, which means that heading 0 faces along +z.
        ExpectVec(c->dir, 1.0f, 0.0f, 0.0f);
    }
}

TEST_F(CharActivateTest, RespawnWithoutStartRecordStaysWhereItIs) {
    GameObject* c = Make(1);
    c->pos = {4.0f, 5.0f, 6.0f};
    // Slots run from 0 to 31, so 40 must be refused before the table is read; the character then
    // keeps its position.
    c->spawnSlot = 40;  // outside the start records
    Char_Respawn(c, 1, nullptr, 1);
    ExpectVec(c->pos, 4.0f, 5.0f, 6.0f);
    c->spawnSlot = 2;  // a start record that was never set (index -1)
    PlayerStarts[2] = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, -1, 0};
    Char_Respawn(c, 1, nullptr, 1);
    ExpectVec(c->pos, 4.0f, 5.0f, 6.0f);
}

TEST_F(CharActivateTest, RespawnAtAPointPlacesResetsAndKeepsALockedHeading) {
    GameObject* c = Make(2);
    // This record is set and has a different heading. A given point replaces the record's
    // position, but its heading would still be taken if the character's own were not locked.
    PlayerStarts[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0, 0x2000};
    c->modeFlags |= kModeFlagHeadingLocked;
    c->targetHeading = 0x8000;
    c->vel = {1.0f, 2.0f, 3.0f};
    c->charFlags |= kCharFlagPlayerControlled;
    CharRespawnBlock block{};
    // A nonzero word shows that the respawn clears the block the character points to.
    block.words[0] = 7;
    c->respawnBlock = &block;
    const QoVec point = {10.0f, 0.0f, -2.0f};
    const uint32_t mode = Char_Respawn(c, 1, &point, 0);
    // The return value is the mode flags as they stand after the respawn.
    EXPECT_EQ(mode, c->modeFlags);
    ExpectVec(c->pos, 10.0f, 0.0f, -2.0f);
    ExpectVec(c->vel, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(c->targetHeading, 0x8000);  // locked: the start record's heading is not taken
    EXPECT_EQ(c->heading, 0x8000);
    EXPECT_TRUE(c->moveFlags3 & 0x1000);  // a player's character
    EXPECT_EQ(block.words[0], 0u);
    EXPECT_EQ(c->firstFrame, 1);
    EXPECT_EQ(CharActivate_Record.postRespawnSteps, 1);
    EXPECT_EQ(CharActivate_Record.placeInScene, 1);
    EXPECT_EQ(CharActionReset_Record.actionResets, 1);
    EXPECT_EQ(c->actionValues[0], 1.0f);
    EXPECT_TRUE(RtlTestLights_Lit(c));
    // The value 7 is a marker. It survives while the world has no sock set and turns to -1 once a
    // set exists but none of its socks holds the point.
    c->sockIndex = 7;
    Char_Respawn(c, 1, &point, 0);
    EXPECT_EQ(c->sockIndex, 7);                // the level has no camera socks: no pick
    auto socks = std::make_unique<SockSet>();  // no valid sock holds the point
    world.sockSet = socks.get();
    Char_Respawn(c, 1, &point, 0);
    // The set is freed when this test body ends, before TearDown runs, so the world must let go of
    // it here.
    world.sockSet = nullptr;
    EXPECT_EQ(c->sockIndex, -1);  // picked: no sock
}

TEST_F(CharActivateTest, RespawnWithoutSnapPutsTheFeetAtTheGroundAndMovesTheBody) {
    FakeWorld ground;
    // A flat floor at height 2 that covers the point, which itself lies above it at height 5.
    ground.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 2.0f, 0});
    // Set on the type before the respawn, which copies the values into the character; the
    // assertions on scale and bottom offset below check that before the height is judged.
    fixture.type.defaults[2] = 0.25f;  // the bottom offset
    fixture.type.defaults[4] = 2.0f;   // the scale
    GameObject* c = Make(1);
    c->body = CharBody_Alloc();
    ASSERT_NE(c->body, nullptr);
    const QoVec point = {1.0f, 5.0f, -1.0f};
    Char_Respawn(c, 1, &point, 0);
    ASSERT_EQ(c->scale, 2.0f);
    ASSERT_EQ(c->bottomOffset, 0.25f);
    // The feet, 0.5 above the position, stand on the ground at 2.
    ExpectVec(c->pos, 1.0f, 1.5f, -1.0f);
    ExpectVec(c->recordedPos, 1.0f, 1.5f, -1.0f);
    ExpectVec(c->lastSafePos, 1.0f, 1.5f, -1.0f);
    // Row 3 of the matrix is the translation. The body has to follow the grounded position, not
    // the height of 5 that was asked for.
    EXPECT_NEAR(c->body->GetMatrix().m[3][1], 1.5f + c->sizeFactor * 0.25f, 1e-4f);
}

TEST_F(CharActivateTest, RespawnInEveryCaseClearsTheTransientRespawnState) {
    GameObject* c = Make(1);
    // Of these character flags just 0x40 has to survive along with the in-use flag; the other bits
    // stand for transient state and are cleared.
    c->charFlags |= 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x200 | 0x800 | 0x40000 | 0x40;
    c->modeFlags |= 0x100 | 0x1;
    c->inactive = 1;
    c->pathIndex = 5;
    c->stunByte = 2;
    c->moveFlags4 = 0x1;
    c->controlFlags2 = kCharControl2Frozen | 0x1;  // the frozen mark goes
    c->pos = {1.0f, 2.0f, 3.0f};
    // The second argument is 0, so nothing is placed, yet the clean-up still runs. Of the mode
    // flags 0x101 the bit 0x100 goes, and the remaining 0x1 is returned.
    EXPECT_EQ(Char_Respawn(c, 0, nullptr, 0), 0x1u);
    EXPECT_EQ(c->charFlags, kCharFlagInUse | 0x40u);
    EXPECT_EQ(c->modeFlags, 0x1u);
    EXPECT_EQ(c->inactive, 0);
    EXPECT_EQ(c->pathIndex, -1);
    EXPECT_EQ(c->stunByte, 0);
    EXPECT_EQ(c->moveFlags4, 0x1u);
    EXPECT_EQ(c->controlFlags2, 0x1u);
    EXPECT_TRUE(c->moveFlags2 & 0x2000);
    EXPECT_TRUE(c->stateFlags1 & 0x80000);
    EXPECT_EQ(c->stepScale, 1.0f);
    EXPECT_EQ(c->speedFactor, 1.0f);
    EXPECT_EQ(c->prevGroundY, kGameObjectNoGround);
    ExpectVec(c->pos, 1.0f, 2.0f, 3.0f);  // not placed
    EXPECT_EQ(CharActivate_Record.placeInScene, 0);
}

TEST_F(CharActivateTest, RespawnGivesFullHealthToInactiveCharactersAndByTheRules) {
    struct Case {
        uint8_t inactive;
        uint8_t fullHealth;
        bool restored;
    };
    // Without the rule, an active character keeps its health of 1. Either being inactive or the
    // rule alone is enough to restore it.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
    for (const Case& k : cases) {
        GameObject* c = Make(1);
        // Restored health is the type's default maximum capped by the character's own, hence the
        // smaller of the two in the check below.
        c->maxHealth = 200;
        c->health = 1;
        c->healthLevel = 1;
        c->inactive = k.inactive;
        CharRespawn_Rules.fullHealth = k.fullHealth;
        const QoVec point = {};
        Char_Respawn(c, 1, &point, 1);
        if (k.restored) {
            EXPECT_EQ(c->health, std::min<int32_t>(Char_DefaultMaxHealth(c), 200));
            EXPECT_EQ(c->healthLevel, 4);
        } else {
            EXPECT_EQ(c->health, 1);
            EXPECT_EQ(c->healthLevel, 1);
        }
    }
}

TEST_F(CharActivateTest, RespawnRestoresTheSavedPartyBytesByTheRules) {
    GameObject* c = Make(1);
    // The party slot is 3 while the record index and spawn slot are 1, so the saved bytes can be
    // found just by looking the character up in PlayerCharacters.
    PlayerCharacters[3] = c;
    SavedChars[3].flag = 1;
    SavedChars[3].healthLevel = 2;
    CharRespawn_Rules.restoreParty = 1;
    const QoVec point = {};
    Char_Respawn(c, 1, &point, 1);
    EXPECT_EQ(c->savedFlag, 1);
    EXPECT_EQ(c->healthLevel, 2);
}

TEST_F(CharActivateTest, RespawnedVehicleStartsAtItsStartSpeedAlongItsHeading) {
    GameObject* c = Make(1);
    PlayerStarts[1] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, 0, 0x4000};
    // The speed the seam will report. It is set before both respawns, so the kind flag alone
    // decides whether it is used.
    CharActionReset_Record.startSpeed = 3.0f;
    const QoVec point = {};
    Char_Respawn(c, 1, &point, 1);
    EXPECT_EQ(c->startSpeed, 0.0f);  // not a vehicle
    ExpectVec(c->vel, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(CharActivate_Record.vehicleSetups, 0);

    // The character refers to the type, so the change takes effect without applying the fixture
    // again.
    fixture.type.kindFlags |= kCharTypeKindVehicle;
    Char_Respawn(c, 1, &point, 1);
    EXPECT_EQ(c->startSpeed, 3.0f);
    // Start speed 3 along heading 0x4000, whose direction is (1, 0, 0), gives a velocity of (3, 0,
    // 0).
    ExpectVec(c->vel, 3.0f, 0.0f, 0.0f);
    EXPECT_EQ(CharActivate_Record.vehicleSetups, 1);
}

TEST_F(CharActivateTest, PlayersArePlacedAroundAPointAnEighthTurnApart) {
    GameObject* a = Make(0);
    GameObject* b = Make(1);
    PlayerCharacters[0] = a;
    PlayerCharacters[4] = b;  // the next character, though not the next slot
    // Players stand on a circle of radius 0.2. The first is at angle 0, straight along +z; the
    // second is at 45 degrees, so x and z each move by 0.2 x 0.7071, about 0.141. Empty party
    // slots use up no angle.
    Players_PlaceAround(1.0f, 2.0f, 3.0f);
    ExpectVec(a->pos, 1.0f, 2.0f, 3.2f);
    const float d = 0.2f * 0.70710678f;
    ExpectVec(b->pos, 1.0f + d, 2.0f, 3.0f + d);
    EXPECT_EQ(CharActivate_Record.placeInScene, 2);
}

TEST_F(CharActivateTest, StartPointIsTheSlotsStartRecordOrNone) {
    PlayerStarts[7] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f}, 0, 0};
    GameObject* c = Make(7);
    ASSERT_NE(Char_GetStartPoint(c), nullptr);
    ExpectVec(*Char_GetStartPoint(c), 1.0f, 2.0f, 3.0f);
    PlayerStarts[6].index = -1;  // record 6 is unset
    // The player index takes precedence over spawn slot 7. Record 7 is still valid, but there is
    // no falling back to it when record 6 is unset.
    c->playerIndex = 6;
    EXPECT_EQ(Char_GetStartPoint(c), nullptr);
    EXPECT_EQ(Char_GetStartPoint(nullptr), nullptr);
}

// ---- Activation at a start ---------------------------------------------------------

TEST_F(CharActivateTest, ActivateAtStartWithoutActivateOnlyResetsTheAttackState) {
    // With the second argument 0 the attack state and the path index are reset, but health is not
    // refilled and the character is not activated.
    GameObject* c = Make(1);
    c->pathIndex = 3;
    c->health = 1;
    Char_ActivateAtStart(c, 0);
    EXPECT_EQ(CharActionReset_Record.attackResets, 1);
    EXPECT_EQ(c->pathIndex, -1);
    EXPECT_EQ(c->health, 1);
}

TEST_F(CharActivateTest, ActivateAtStartWithoutSpawnRecordStopsAfterTheResets) {
    GameObject* c = Make(1);
    // Waiting and not active beforehand, so the checks can tell the resets, which happen, from the
    // activation, which does not.
    c->ai.activation = kCharAIWaiting;
    Char_SetActive(c, 0);
    Char_ActivateAtStart(c, 1);
    EXPECT_EQ(c->maxHealth, 6);
    EXPECT_EQ(c->health, 6);
    EXPECT_EQ(c->shieldHits, 3);
    EXPECT_EQ(c->healthLevel, 4);
    EXPECT_EQ(c->ai.activation, kCharAIWaiting);
    EXPECT_EQ(c->charFlags & kCharFlagActive, 0u);
}

TEST_F(CharActivateTest, ActivateAtStartPlacesAtTheSpawnRecordAndActivates) {
    GameObject* c = Make(1);
    fixture.type.defaults[2] = 0.25f;  // the foot offset
    Char_SetActive(c, 0);
    c->inactive = 1;
    c->idleTimer = 5.0f;
    // In order: position, heading, the two seed values, a further field and the kind. The seed
    // values are copied to the AI part because the kind is the seeded one.
    CharSpawnRecord record = {{2.0f, 1.0f, -4.0f}, 0x4000, {7, 9}, 1, kCharSpawnKindSeeded};
    c->spawnRecord = &record;
    Char_ActivateAtStart(c, 1);
    // The height works out as 1 - 0.25 + 0.01 = 0.76: the foot offset is taken off and a small
    // lift added.
    ExpectVec(c->pos, 2.0f, 1.0f - 0.25f + 0.01f, -4.0f);
    ExpectVec(c->lastSafePos, c->pos.x, c->pos.y, c->pos.z);
    ExpectVec(c->ai.point, c->pos.x, c->pos.y, c->pos.z);
    EXPECT_EQ(c->heading, 0x4000);
    EXPECT_EQ(c->targetHeading, 0x4000);
    EXPECT_EQ(c->ai.seedValues[0], 7);
    EXPECT_EQ(c->ai.seedValues[1], 9);
    EXPECT_EQ(c->ai.activation, kCharAIActive);
    EXPECT_EQ(c->ai.activationCount, 1);
    EXPECT_EQ(c->ai.routeSetEntry, kNoSet);
    EXPECT_EQ(c->inactive, 0);
    EXPECT_EQ(c->idleTimer, 0.0f);
    EXPECT_NE(c->charFlags & kCharFlagActive, 0u);
    EXPECT_EQ(CharActivate_Record.refreshes, 1);
    // Its route step: without routes its route point is where it stands.
    ExpectVec(c->ai.path.routePoint, c->pos.x, c->pos.y, c->pos.z);

    // Another kind of record seeds nothing.
    c->ai.seedValues[0] = c->ai.seedValues[1] = 0;
    record.kind = 3;
    Char_ActivateAtStart(c, 1);
    EXPECT_EQ(c->ai.seedValues[0], 0);
    EXPECT_EQ(c->ai.activationCount, 2);
}

TEST_F(CharActivateTest, ActivateAtStartTurnsAnExistingBodyUpright) {
    GameObject* c = Make(1);
    c->body = CharBody_Alloc();
    ASSERT_NE(c->body, nullptr);
    QoMtx turned;
    // The body starts out turned, so an identity rotation afterwards has to come from the
    // activation.
    QoMtxSetRotY(&turned, 0x3000);
    c->body->SetMatrix(turned);
    CharSpawnRecord record = {{2.0f, 0.0f, 1.0f}, 0, {0, 0}, 0, 0};
    c->spawnRecord = &record;
    Char_ActivateAtStart(c, 1);
    // The rotation part is compared exactly because it is written as an identity, while the
    // translation, which is computed, gets a tolerance.
    const QoMtx& m = c->body->GetMatrix();
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(m.m[r][k], r == k ? 1.0f : 0.0f) << r << k;
    EXPECT_NEAR(m.m[3][0], 2.0f, 1e-4f);  // it stays where the warp put it
    EXPECT_NEAR(m.m[3][2], 1.0f, 1e-4f);
}

// ---- Activation from a set ----------------------------------------------------------

TEST_F(CharActivateTest, FormationColumnsAlternateSidesAndRowsGoBack) {
    locators[0].position = {10.0f, 0.0f, 20.0f};
    locators[0].rowSpacing = 2.0f;     // across a row
    locators[0].columnSpacing = 3.0f;  // back between the rows
    struct Case {
        uint8_t column, row;
        uint16_t heading;
        float x, z;  // offset from the entry's position
    };
    // Odd columns go to -x and even ones to +x, a further step out for each pair: column 3 is two
    // steps of 2, so -4. Row 2 lies 2 x 3 = 6 behind. The offset is then turned by the entry's
    // yaw, so at 0x4000 the offset (2, 0) becomes (0, -2) and (0, -3) becomes (-3, 0).
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.0f},       {1, 0, 0, -2.0f, 0.0f},      {2, 0, 0, 2.0f, 0.0f},
        {3, 0, 0, -4.0f, 0.0f},      {4, 0, 0, 4.0f, 0.0f},       {0, 1, 0, 0.0f, -3.0f},
        {2, 2, 0, 2.0f, -6.0f},      {2, 0, 0x4000, 0.0f, -2.0f},  // turned a quarter
        {0, 1, 0x4000, -3.0f, 0.0f},
    };
    for (const Case& k : cases) {
        locators[0].yaw = k.heading;
        // A fresh record has an activation count of 0, so each round uses the formation and not a
        // return point.
        GameObject* c = Make(1, 0);
        c->ai.column = k.column;
        c->ai.row = k.row;
        Char_ActivateFromSet(c, &set);
        ExpectVec(c->pos, 10.0f + k.x, 0.01f, 20.0f + k.z);
        EXPECT_EQ(c->heading, k.heading);
        EXPECT_EQ(c->ai.activation, kCharAIActive);
    }
}

TEST_F(CharActivateTest, ActivateFromSetStartsTheEntrysScriptWithABody) {
    AICREATURE& entry = locators[1];
    entry.position = {1.0f, 0.0f, 1.0f};
    entry.yaw = 0x1000;
    AIRecordName_Set(entry.scriptName, "Patrol");
    GameObject* c = Make(3, 1);
    // This flag and the idle timer are set so that the activation can be seen to clear them.
    c->ai.flags = 0x80;
    c->idleTimer = 2.5f;
    ASSERT_EQ(c->body, nullptr);
    Char_ActivateFromSet(c, &set);
    EXPECT_NE(c->body, nullptr);  // created when missing
    EXPECT_STREQ(ScriptOf(c), "Patrol");
    EXPECT_STREQ(StateOf(c), "Base");
    EXPECT_FALSE(c->ai.flags & 0x80);
    EXPECT_EQ(c->idleTimer, 0.0f);
    EXPECT_EQ(c->heading, 0x1000);
    EXPECT_EQ(c->ai.activation, kCharAIActive);
    // A record without a script name starts the default script, which this
    // level lacks: the member is active on no script.
    AIRecordName_Set(entry.scriptName, "");
    GameObject* d = Make(4, 1);
    Char_ActivateFromSet(d, &set);
    EXPECT_STREQ(ScriptOf(d), "");
    EXPECT_EQ(d->ai.activation, kCharAIActive);
}

TEST_F(CharActivateTest, ActivatedAgainAMemberGoesBackToItsReturnPoint) {
    locators[0].position = {5.0f, 0.0f, 5.0f};
    GameObject* c = Make(1, 0);
    // Both conditions are needed for the return: an earlier activation and a stored point.
    c->ai.activationCount = 1;
    c->ai.hasReturnPoint = 1;
    c->ai.returnPoint = {-3.0f, 0.0f, 8.0f};
    c->ai.returnHeading = 0x3000;
    Char_ActivateFromSet(c, &set);
    ExpectVec(c->pos, -3.0f, 0.01f, 8.0f);
    EXPECT_EQ(c->heading, 0x3000);
    // The point is used up by the return, so a later activation does not go there again unless a
    // new one is stored.
    EXPECT_EQ(c->ai.hasReturnPoint, 0);
    EXPECT_EQ(c->ai.activationCount, 2);

    // The first activation uses the formation whatever the return point says.
    GameObject* d = Make(2, 0);
    d->ai.hasReturnPoint = 1;
    d->ai.returnPoint = {-3.0f, 0.0f, 8.0f};
    Char_ActivateFromSet(d, &set);
    ExpectVec(d->pos, 5.0f, 0.01f, 5.0f);
    // The first activation leaves the stored point alone, so it is still there for the next one.
    EXPECT_EQ(d->ai.hasReturnPoint, 1);
}

TEST_F(CharActivateTest, ActivateFromSetWithoutEntryStopsAfterTheResets) {
    GameObject* c = Make(1, 0);
    // The set has two entries, so index 9 finds none. Health is still refilled, because the resets
    // come before the lookup, but no position or script is taken.
    c->ai.placementIndex = 9;  // outside the locators
    c->pos = {1.0f, 1.0f, 1.0f};
    Char_ActivateFromSet(c, &set);
    ExpectVec(c->pos, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(c->health, 6);
    EXPECT_EQ(c->ai.script.rootScript, nullptr);
    // There is nothing to check afterwards; the call just has to return.
    Char_ActivateFromSet(nullptr, &set);
}

// ---- Set start ----------------------------------------------------------------------

TEST_F(CharActivateTest, SetStartRunsOncePerLevel) {
    GameObject* c = Make(1, 0);
    AISet_Start(&set);
    EXPECT_EQ(AISets_Started, 1);
    EXPECT_EQ(c->ai.activation, kCharAIActive);
    EXPECT_EQ(c->ai.activationCount, 1);
    // Put back to waiting by hand, so a second run of the set start would show as a change to
    // active and a count of 2.
    c->ai.activation = kCharAIWaiting;
    AISet_Start(&set);
    EXPECT_EQ(c->ai.activation, kCharAIWaiting);
    EXPECT_EQ(c->ai.activationCount, 1);
    AISets_Started = 0;  // what the spawner does for the next level
    // The guard is clear again here, so it is the null set that keeps the member waiting.
    AISet_Start(nullptr);
    EXPECT_EQ(c->ai.activation, kCharAIWaiting);
}

TEST_F(CharActivateTest, SetStartDecidesEachMembersActivation) {
    struct Case {
        const char* script;
        uint8_t members;  // the entry's character count
        float stagger;
        uint8_t column;
        uint8_t state;
        float activationDelay;
        const char* stateAfter;
    };
    // The script is asked first: one with an "InActive" state takes the member there and activates
    // nothing. Otherwise a lone member is activated at once, and one of several gets a delay of
    // stagger x column, 0.5 x 3 = 1.5 seconds in the third row. A delay of 0 selects
    // kCharAIActivateNow.
    const Case cases[] = {
        {"Holder", 1, 0.0f, 0, kCharAIActivateNow, 0.0f, "InActive"},  // the script holds it
        {"Guard", 1, 0.0f, 0, kCharAIActive, 0.0f, "Base"},            // alone: activated now
        {"Guard", 3, 0.5f, 3, kCharAIActivateDelayed, 1.5f, "Base"},   // stagger x column
        {"Guard", 3, 0.5f, 0, kCharAIActivateNow, 0.0f, "Base"},       // column 0: no delay
        {"Guard", 3, 0.0f, 2, kCharAIActivateNow, 0.0f, "Base"},       // no stagger
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.script << " " << int32_t(k.members));
        // Without this the guard would make the set start do nothing from the second round on.
        AISets_Started = 0;
        AIRecordName_Set(locators[0].scriptName, k.script);
        locators[0].creatureCount = k.members;
        locators[0].staggerStart = k.stagger;
        GameObject* c = Make(1, 0);
        c->ai.column = k.column;
        // Leftover values from an earlier run. The set start clears the count to 0 before it may
        // activate, so a lone member ends at 1 and not at 6.
        c->ai.activationCount = 5;
        c->ai.follow = 3.0f;
        AISet_Start(&set);
        EXPECT_EQ(c->ai.activation, k.state);
        EXPECT_EQ(c->ai.activationDelay, k.activationDelay);
        EXPECT_STREQ(ScriptOf(c), k.script);
        EXPECT_STREQ(StateOf(c), k.stateAfter);
        EXPECT_EQ(c->ai.follow, 0.0f);
        EXPECT_EQ(c->ai.activationCount, k.state == kCharAIActive ? 1 : 0);
    }
}

TEST_F(CharActivateTest, SetStartLeavesOtherCharactersOut) {
    GameObject* member = Make(3, 0);
    GameObject* other = Make(4);  // no set member
    // Active without being a member: the set start must neither switch it off nor give it a
    // script.
    Char_SetActive(other, 1);
    GameObject* lost = Make(5, 9);  // its entry is outside the records
    lost->ai.activation = kCharAIWaiting;
    AISet_Start(&set);
    EXPECT_EQ(member->ai.activation, kCharAIActive);
    EXPECT_NE(other->charFlags & kCharFlagActive, 0u);
    EXPECT_EQ(other->ai.script.rootScript, nullptr);
    EXPECT_EQ(lost->ai.activation, kCharAIWaiting);
    EXPECT_EQ(lost->ai.script.rootScript, nullptr);
}

TEST_F(CharActivateTest, CreatedMembersHaveTheirOwnIndexAndScriptInstance) {
    GameObject* made[3] = {};
    // Taken by reference so that the new pointer lands in the array. Char_Create does not apply
    // the test's type or the set membership, so both are added by hand.
    for (GameObject*& c : made) {
        c = Char_Create();
        ASSERT_NE(c, nullptr);
        fixture.Apply(c);
        c->ai.placementIndex = 0;
        c->modeFlags |= kModeFlagAISetMember;
    }
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(made[i]->index, i);
    AISet_Start(&set);
    for (GameObject* c : made) {
        EXPECT_EQ(c->ai.activation, kCharAIActive);
        EXPECT_STREQ(ScriptOf(c), "Guard");
    }
    // All three members run "Guard". If they shared one instance, this timer would show up in the
    // last member as well.
    made[0]->ai.script.stateTimer = 4.0f;
    EXPECT_EQ(made[2]->ai.script.stateTimer, 0.0f);
}

// ---- Going inactive ------------------------------------------------------------------

TEST_F(CharActivateTest, SendInactiveHandsTheMemberToItsInactiveStateOrLeavesItWaiting) {
    // The name has to be in the entry before the activation, since that is when the script is
    // started.
    AIRecordName_Set(locators[1].scriptName, "Holder");
    GameObject* c = Make(1, 1);
    Char_ActivateFromSet(c, &set);
    ASSERT_STREQ(StateOf(c), "Base");
    Char_SendInactive(c);
    // The script accepted the member, so it is left at kCharAIActivateNow, as after a set start
    // that is held back; without an "InActive" state it is left waiting instead.
    EXPECT_EQ(c->ai.activation, kCharAIActivateNow);
    EXPECT_EQ(c->inactive, 1);
    EXPECT_EQ(c->charFlags & kCharFlagActive, 0u);
    EXPECT_EQ(CharActionReset_Record.attackResets, 2);  // its activation's and its own
    EXPECT_STREQ(StateOf(c), "InActive");

    GameObject* d = Make(2, 0);  // "Guard" has no such state
    Char_ActivateFromSet(d, &set);
    Char_SendInactive(d);
    EXPECT_EQ(d->ai.activation, kCharAIWaiting);
    EXPECT_STREQ(StateOf(d), "Base");

    GameObject* e = Make(3);  // no set entry: the script is not asked
    Char_SendInactive(e);
    EXPECT_EQ(e->ai.activation, kCharAIWaiting);
}

TEST_F(CharActivateTest, SendInactiveReleasesWhatTheCharacterControlsOrRides) {
    // The id is arbitrary. What matters is that the partner's context below matches it, which
    // marks the partner as taken over.
    CharContextId_BeenTakenOver = 40;
    GameObject* c = Make(1);
    GameObject* taken = Make(2);
    taken->ctx.contextId = 40;
    c->rider = taken;
    c->ridingByte = 1;  // the controller's link
    Char_SendInactive(c);
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
    EXPECT_EQ(TakeOverSeams_Record.released, taken);
    EXPECT_EQ(TakeOverSeams_Record.releaseFlag, 1);
    // A character that was taken over is released and survives, unlike a plain mount, which is
    // killed further down.
    EXPECT_EQ(c->deadKind, 0);
    EXPECT_EQ(taken->deadKind, 0);

    // The victim's link back to its controller releases nothing: the
    // controller neither dies nor is released.
    GameObject* controller = Make(5);
    GameObject* victim = Make(6);
    // Both sides link to each other here, but the riding byte is set just on the controller. That
    // byte tells which end may release the other.
    victim->ctx.contextId = 40;
    victim->rider = controller;
    controller->rider = victim;
    controller->ridingByte = 1;
    Char_SendInactive(victim);
    EXPECT_EQ(controller->deadKind, 0);
    EXPECT_EQ(victim->deadKind, 0);
    // The count still stands at 1 from the first part, so sending the victim away added no
    // release.
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
    EXPECT_EQ(victim->inactive, 1);

    GameObject* rider = Make(3);
    GameObject* mount = Make(4);
    rider->rider = nullptr;
    // The mount is linked through the vehicle field and is in no taken-over context, so it goes
    // the other way and is killed with kind 2.
    rider->vehicle = mount;
    Char_SendInactive(rider);
    EXPECT_EQ(mount->deadKind, 2) << "killed as a partner";
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
}

TEST_F(CharActivateTest, SendInactiveByNameFindsTheCharacter) {
    GameObject* member = Make(1, 0);
    GameObject* loner = Make(2);
    TestNamedChars::rows[0] = {"Guard", member};
    TestNamedChars::rows[1] = {"Loner", loner};
    struct Case {
        const char* name;
        int32_t freePlay;
        int32_t mission;
        GameObject* sent;
    };
    // The lookup ignores case, as "guard" finds "Guard". In free play a set member can still be
    // sent but a character outside the sets cannot, and an active mission blocks the member too. A
    // null or unknown name does nothing.
    const Case cases[] = {
        {"guard", 0, 0, member},   {"Loner", 0, 0, loner},   {"Loner", 1, 0, nullptr},
        {"Guard", 1, 0, member},   {"Guard", 0, 1, nullptr}, {nullptr, 0, 0, nullptr},
        {"Nobody", 0, 0, nullptr},
    };
    for (const Case& k : cases) {
        // Both are made active again on each round, so one case cannot pass on the result of the
        // one before.
        Char_SetActive(member, 1);
        Char_SetActive(loner, 1);
        member->inactive = loner->inactive = 0;
        freePlay = k.freePlay;
        Mission_Global.active = k.mission;
        Char_SendInactiveByName(k.name);
        EXPECT_EQ(member->inactive, k.sent == member ? 1 : 0) << (k.name ? k.name : "null");
        EXPECT_EQ(loner->inactive, k.sent == loner ? 1 : 0) << (k.name ? k.name : "null");
    }
}

// ---- Removal and the waiting list ------------------------------------------------------

TEST_F(CharActivateTest, RemoveAllReleasesAndRemovesEachMember) {
    // Starting from a cleared pool makes the order in which the two stocks are handed out
    // repeatable.
    TorpedoPacket_ClearPool();
    void* stockA = TorpedoPacket_Take();
    void* stockB = TorpedoPacket_Take();
    // Keeps record 0 in use, so the first free record after the removal is record 1.
    Make(0);
    GameObject* a = Make(1, 0);
    GameObject* keep = Make(2);
    GameObject* b = Make(5, 1);
    a->torpedoStock = stockA;
    b->torpedoStock = stockB;
    // A character outside the sets deliberately points to the same stock: the removal must leave
    // its pointer as it is.
    keep->torpedoStock = stockA;
    QoSeamsResetForTests();
    AISets_RemoveAll();
    EXPECT_EQ(CharActivate_Record.removals, 2);
    // The stock has to go back before the character is removed, as the removal seam counts each
    // character that still holds one.
    EXPECT_EQ(CharActivate_Record.removalsWithStock, 0) << "each stock released first";
    EXPECT_EQ(a->torpedoStock, nullptr);
    EXPECT_EQ(b->torpedoStock, nullptr);
    EXPECT_EQ(keep->torpedoStock, stockA);
    // Both stocks are back in the pool, taken again in pool order.
    EXPECT_EQ(TorpedoPacket_Take(), stockA);
    EXPECT_EQ(TorpedoPacket_Take(), stockB);
    TorpedoPacket_ClearPool();
    EXPECT_EQ(a->charFlags & kCharFlagInUse, 0u);
    EXPECT_EQ(b->charFlags & kCharFlagInUse, 0u);
    EXPECT_NE(keep->charFlags & kCharFlagInUse, 0u);
    // Records 0 and 2 remain in use, yet the expected value is 3: one past the highest used index,
    // not the number of used records.
    EXPECT_EQ(GameObject_UsedCount, 3);
    // The freed records are taken again by the next creation.
    EXPECT_EQ(Char_Create(), a);
}

TEST_F(CharActivateTest, ListWaitingHoldsTheWaitingMembersInArrayOrder) {
    Make(0, 0)->ai.activation = kCharAIWaiting;
    Make(1, 0)->ai.activation = kCharAIActive;
    Make(2)->ai.activation = kCharAIWaiting;  // no member
    Make(4, 1)->ai.activation = kCharAIWaiting;
    GameObject* freed = Make(6, 1);
    freed->ai.activation = kCharAIWaiting;
    // Still marked as a member and waiting, but no longer in use, so it must not be listed.
    freed->charFlags = 0;
    CharIndexList list;
    // A stale count: the list has to be started afresh and not appended to.
    list.count = 9;
    AISets_ListWaiting(&list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0], 0);
    EXPECT_EQ(list.items[1], 4);
    AISets_ListWaiting(nullptr);
}

// ---- Starting deactivated ----------------------------------------------------------------

int32_t CharActivateTest_idOfName(const char*) { return -1; }

// Works on a single character held in the fixture, with no array or AI set, since a start from a
// spawn record needs neither. The base supplies the model and animation definition, and names
// resolve to no id here.
class CharActivateAnimTest : public CharAnimFixture {
protected:
    CharActivateAnimTest() : CharAnimFixture("char activate tests", CharActivateTest_idOfName) {}
    void SetUp() override {
        CharAnimFixture::SetUp();
        QoSeamsResetForTests();
        CharActivateResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        CharContextIdsResetForTests();
        // The entry goes in before the table is built, so that the table contains the deactivated
        // animation.
        AddEntry(kDeactivatedAnim, 9);
        fixture->def.BuildAnimTable();
        // Set after the ids are reset, which would otherwise undo it.
        CharContextId_Deactivated = 30;
        ch.self = &ch;
        ch.ai.character = &ch;
        ch.aiRecord = &ch.ai;
        ch.ai.placementIndex = kNoSet;
        ch.model = &model;
        // Without a spawn record the activation would stop after its resets.
        ch.spawnRecord = &record;
    }
    void TearDown() override {
        CharContextIdsResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        CharActivateResetForTests();
        CharAnimFixture::TearDown();
    }
    static constexpr int16_t kDeactivatedAnim = 66;
    // Not applied in SetUp, because the test sets the type's kind flags first.
    CharPlacementTypeFixture typeFixture;
    CharSpawnRecord record = {{1.0f, 0.0f, 1.0f}, 0, {0, 0}, 0, 0};
    GameObject ch{};
};

TEST_F(CharActivateAnimTest, ATypeMarkedDeactivatedStartsInItWithAFreshStateBlock) {
    typeFixture.type.kindFlags |= 0x20000000;  // the type starts deactivated
    typeFixture.Apply(&ch);
    // A leftover value that shows the state block is started afresh when the context is entered.
    ch.stateBlock.scratch[0] = 7;
    Char_ActivateAtStart(&ch, 1);
    EXPECT_EQ(ch.ctx.contextId, 30);
    EXPECT_EQ(ch.ctx.ctxAnim, kDeactivatedAnim);
    // So long a timer that the context does not run out by itself in play.
    EXPECT_EQ(ch.ctx.ctxTimer, 1.0e9f);
    EXPECT_EQ(ch.stateBlock.state, 30);
    EXPECT_EQ(ch.stateBlock.none, 255);
    EXPECT_EQ(ch.stateBlock.scratch[0], 0);
    EXPECT_EQ(ch.anim.currentAnim, kDeactivatedAnim);
    EXPECT_EQ(ch.ai.activation, kCharAIActive);

    // Unmarked, or without the anim, it starts in no context.
    struct Case {
        uint32_t kindFlags;
        bool hasModel;
    };
    // Each case lacks one of the two things needed: the first has the model but not the mark, the
    // second the mark but no model to supply the animation.
    const Case cases[] = {{0, true}, {0x20000000, false}};
    for (const Case& k : cases) {
        typeFixture.type.kindFlags = k.kindFlags;
        ch.model = k.hasModel ? &model : nullptr;
        // The character enters the loop still in context 30 from the activation above, so -1 shows
        // that an activation also clears an old context.
        Char_ActivateAtStart(&ch, 1);
        EXPECT_EQ(ch.ctx.contextId, -1) << k.kindFlags;
        EXPECT_EQ(ch.stateBlock.state, -1) << k.kindFlags;
    }
}

}  // namespace charactivate_test
