/*
 * Tests the questions and small operations that act on a character: which collection an area or
 * type belongs to, which cheats and power-ups apply, whether a character or level type matches a
 * set of criteria, and what water and deadly surfaces do to it. The fixture builds four character
 * types, a level that has models for two of them and one player character, then points the game's
 * globals at them. Tests steer the code through global records, such as the answer a water volume
 * should give, and read back from other records what was called. Many tests walk a table of cases,
 * and those whose cases alter the fixture run its setup again before each row. Since the globals
 * are shared by the tests, they are reset both before and after each one.
 */
#include "game/characters/CharAsk.h"
#include "game/gizmokinds/pickups/PickupCollect.h"

#include <gtest/gtest.h>

#include <vector>

#include "davade/qocore/qoseams.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Suits.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/WaterVolSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/CoinDropSeams.h"

namespace {

// Type ids run from 0 to 3 and index both type arrays, so an id such as 9 lies outside the
// character list.
constexpr int32_t kCharAskTestTypes = 4;
// The surface is only an index into the surface type table; each test writes the flags it needs
// into that entry.
constexpr int32_t kCharAskTestSurface = 7;

// Holds everything the globals point at during a test. The level, its model table, the types and
// the unlocked bits are members, so they outlive the test body and are still there when the
// teardown resets the globals.
struct CharAskTest : ::testing::Test {
    CharTypeInfo types[kCharAskTestTypes] = {};
    CharTypeData data[kCharAskTestTypes] = {};
    GameObject ch = {};
    GameObject rider = {};
    WorldInfo world{};
    CharModel models[2] = {};
    // Maps a type id to its model slot, with -1 for no model. Types 0 and 2 have models and types
    // 1 and 3 have none, which decides who takes part in the search over the level's types.
    int16_t slotOfType[kCharAskTestTypes] = {0, -1, 1, -1};
    CharModelTable modelTable = {};
    uint32_t unlocked = 0;
    SuitRecord suit = {};
    // Only the address matters: it makes the level's water volume pointer non-null, while the
    // class of the water comes from the water record.
    int32_t volumes = 0;

    // Used by both setup and teardown, so a test neither inherits global state from the one before
    // nor leaves its own pointers behind.
    void Reset() {
        CharAskResetForTests();
        CharListsResetForTests();
        CheatsResetForTests();
        CharInteractionsResetForTests();
        CharActionSeamsResetForTests();
        PlayerPadsResetForTests();
        SuitsResetForTests();
        CharContextIdsResetForTests();
        CharMotionResetForTests();
        BuilderCameraSeamsResetForTests();
        WaterVolSeamsResetForTests();
        CoinDropSeamsResetForTests();
        HintSystemResetForTests();
        ItemFlagSeamsResetForTests();
        SurfaceTypesResetForTests();
        GameFlagsResetForTests();
        QoSeamsResetForTests();
        Players_ClearSlots();
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
    }
    // Reassigns members that were only just constructed because table tests call this again for
    // each row. Without that, a flag set by one row's arrange function would still be set in the
    // next.
    void SetUp() override {
        Reset();
        ch = GameObject{};
        rider = GameObject{};
        suit = SuitRecord{};
        for (int32_t i = 0; i < kCharAskTestTypes; ++i) {
            types[i] = CharTypeInfo{};
            data[i] = CharTypeData{};
            slotOfType[i] = i == 0 ? 0 : i == 2 ? 1 : -1;
            types[i].typeId = int16_t(i);
            types[i].gameData = &data[i];
        }
        // Vehicle kinds: 0 driving, 1 floating, 2 flying, 3 both.
        data[1].flagWords[2] = kCharTypeVehicleFloating;
        data[2].flagWords[2] = kCharTypeVehicleFlying;
        // Type 3 carries both vehicle bits, so the floating and the flying filter must each accept
        // it, while the driving filter takes only type 0, which has neither.
        data[3].flagWords[2] = kCharTypeVehicleFloating | kCharTypeVehicleFlying;
        CharList_Set(types, kCharAskTestTypes);
        modelTable.typeCount = kCharAskTestTypes;
        modelTable.modelCount = 2;
        modelTable.models = models;
        modelTable.slotOfType = slotOfType;
        world.charModels = &modelTable;
        WorldInfo_Current = &world;
        // The character is a player-controlled one of type 0. With no vehicle, kind or ability
        // flags set, whatever a test adds is the sole cause of a changed answer.
        ch.type = &types[0];
        ch.playerIndex = 0;
        ch.charFlags = kCharFlagPlayerControlled;
        ch.centre = {1.0f, 2.0f, 3.0f};
        ch.health = 4;
        Cheats_UnlockedBits = &unlocked;
        Cheats_SetList(Cheats_ListVariant2);
    }
    void TearDown() override { Reset(); }
};

}  // namespace

TEST_F(CharAskTest, AnAreasCollectionFollowsItsCurioAndVehicleFlags) {
    struct Case {
        uint32_t flags;
        const char* name;
    };
    // Bit 0x4 wins over the vehicle bits, as 0x80005 shows. Otherwise 0x1 must be set for a
    // vehicle bit to count: 0x80001 is flying and 0x100001 floating, but 0x80000 alone falls back
    // to driving. With both vehicle bits, 0x180001, the answer is driving too.
    const Case cases[] = {
        {0x4, "Curios"},
        {0x80005, "Curios"},
        {0x80001, "FlyingVehicles"},
        {0x100001, "FloatingVehicles"},
        {0x180001, "DrivingVehicles"},
        {0x1, "DrivingVehicles"},
        {0x80000, "DrivingVehicles"},
        {0, "DrivingVehicles"},
    };
    AreaData area = {};
    for (const Case& c : cases) {
        area.flags = c.flags;
        EXPECT_STREQ(Area_GetCollection(&area), c.name) << std::hex << c.flags;
    }
    // No area gives a null name, not the driving fallback that an area without flags gets.
    EXPECT_EQ(Area_GetCollection(nullptr), nullptr);
}

TEST_F(CharAskTest, CollectionFiltersTakeTheirTypesAndNeverAnExcludedEntry) {
    // Type 1 is the first named type and type 3 the second, so the pair filter takes both and the
    // A and B filters one each.
    CollFilter_NamedTypes[0] = 1;
    CollFilter_NamedTypes[1] = 3;
    // The area list ends at -1, and its entries need not be in ascending order.
    const int16_t areaTypes[] = {3, 1, -1};
    CollFilter_AreaTypes = areaTypes;
    struct Case {
        const char* name;
        CollFilterFn filter;
        // Indexed by type id: the expected answer for an entry that is not excluded.
        bool takes[kCharAskTestTypes];
    };
    const Case cases[] = {
        {"driving", CollFilter_Driving, {true, false, false, false}},
        {"floating", CollFilter_Floating, {false, true, false, true}},
        {"flying", CollFilter_Flying, {false, false, true, true}},
        {"any", CollFilter_Any, {true, true, true, true}},
        {"named pair", CollFilter_NamedPair, {false, true, false, true}},
        {"named A", CollFilter_NamedA, {false, true, false, false}},
        {"named B", CollFilter_NamedB, {false, false, false, true}},
        {"area list", CollFilter_AreaList, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t id = 0; id < kCharAskTestTypes; ++id) {
            CollectionEntry entry{};
            entry.character = int16_t(id);
            EXPECT_EQ(c.filter(nullptr, id, &entry), c.takes[id]) << id;
            // The same entry is asked about again with only the excluded flag added, so an
            // accepted type must now be refused. A missing entry is refused as well.
            entry.flags = kCollectionEntryExcluded;
            EXPECT_FALSE(c.filter(nullptr, id, &entry)) << id;
            EXPECT_FALSE(c.filter(nullptr, id, nullptr)) << id;
        }
    }
    const CollectionEntry entry{};
    EXPECT_FALSE(CollFilter_Driving(nullptr, 9, &entry)) << "outside the character list";
    const int16_t empty[] = {-1};
    CollFilter_AreaTypes = empty;
    CollectionEntry three{};
    three.character = 3;
    EXPECT_FALSE(CollFilter_AreaList(nullptr, 3, &three)) << "an empty list takes nothing";
    // Clearing the pointer tests the case without a list and also stops the global from referring
    // to the local arrays once the test is over.
    CollFilter_AreaTypes = nullptr;
    EXPECT_FALSE(CollFilter_AreaList(nullptr, 3, &three)) << "no list takes nothing";
}

// Each cheat query: its cheat's flag in the combined mask, or power-up time
// on the given character.
TEST_F(CharAskTest, CheatQueriesAnswerTheirCheatOrARunningPowerUp) {
    using Query = bool (*)(const GameObject*);
    struct Case {
        const char* name;
        Query query;
        int32_t cheat;  // index of the cheat record that carries the flag, -1 none
    };
    const Case cases[] = {
        {"fast build", Cheats_FastBuildOn, 13}, {"fast fix", Cheats_FastFixOn, 16},
        {"fast dig", Cheats_FastDigOn, 17},     {"flag 0x2", Cheats_Flag2On, -1},
        {"flag 0x800", Cheats_Flag800On, -1},
    };
    // Each query is tried with no cause, then with power-up time on the character, then with the
    // cheat alone. The time goes back to zero before the cheat is switched on, and the cheat query
    // gets no character, so only the combined mask can make it true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ch.powerUpTime = 0.0f;
        EXPECT_FALSE(c.query(&ch));
        EXPECT_FALSE(c.query(nullptr));
        ch.powerUpTime = 0.5f;
        EXPECT_TRUE(c.query(&ch));
        ch.powerUpTime = 0.0f;
        if (c.cheat >= 0) {
            Cheats_SetActive(&Cheats_Records[c.cheat], 1);
            EXPECT_TRUE(c.query(nullptr));
            // Switched off again so that the next row starts with no cheat flag in the mask.
            Cheats_SetActive(&Cheats_Records[c.cheat], 0);
        }
    }
    // This bit belongs to the type and speeds up building only, so the fast-fix query must stay
    // false for the same character.
    data[0].flagWords[3] = 0x2;
    EXPECT_TRUE(Cheats_FastBuildOn(&ch)) << "the type's own fast-build bit";
    EXPECT_FALSE(Cheats_FastFixOn(&ch));

    // Only the second player has power-up time. The argument is a bit mask of players in which bit
    // 0 takes precedence: 0x2 finds the second player, 0x3 looks at the first and fails, and 0x4
    // names neither.
    GameObject second = {};
    second.powerUpTime = 1.0f;
    PlayerCharacters[0] = &ch;
    PlayerCharacters[1] = &second;
    EXPECT_FALSE(Cheats_Flag2OnForPlayer(0x1));
    EXPECT_TRUE(Cheats_Flag2OnForPlayer(0x2));
    EXPECT_FALSE(Cheats_Flag2OnForPlayer(0x3)) << "bit 0 names the first player";
    EXPECT_FALSE(Cheats_Flag2OnForPlayer(0x4));
    PlayerCharacters[0] = nullptr;
    // With the flag in the mask no character is needed, so player bit 0x1 succeeds on an empty
    // slot. An argument with neither player bit still fails.
    Cheats_Current->mask = kCheatFlag2;
    EXPECT_TRUE(Cheats_Flag2OnForPlayer(0x1)) << "the mask alone, even for an empty entry";
    EXPECT_FALSE(Cheats_Flag2OnForPlayer(0x4)) << "neither bit";
    EXPECT_EQ(GameRule_StubFalse(), 0);
}

// The character's own time counts for that character alone. The shared power-up counts for
// everyone, even when no character is given, until the area is a vehicle area.
TEST_F(CharAskTest, PowerUpActiveMeansAPowerUpOfTheCharacterOrSharedOutsideVehicleAreas) {
    EXPECT_FALSE(Char_PowerUpActive(nullptr));
    ch.powerUpTime = 2.0f;
    EXPECT_TRUE(Char_PowerUpActive(&ch));
    EXPECT_FALSE(Char_PowerUpActive(&rider));
    Cheats_PowerUpShared = 1;
    Cheats_PowerUpTimer = 5.0f;
    EXPECT_TRUE(Char_PowerUpActive(nullptr));
    Cheats_VehicleArea = 1;
    EXPECT_FALSE(Char_PowerUpActive(nullptr)) << "its record lacks the vehicle-area flag";
}

namespace {
// Types 1 and 2 are both in group 2, but only type 2 has a level model. The player's type is in
// group 1, so a match through this test can come only from the level's types.
int32_t CharAskTestGroupTwo(const CharTypeData* d) { return d->group == 2; }
// Rejects every type, to show that a failing test outweighs a matching kind when all criteria must
// hold.
int32_t CharAskTestNever(const CharTypeData*) { return 0; }
}  // namespace

TEST_F(CharAskTest, AnyMatchesSearchesThePlayersThenTheLevelsTypesOutsideStoryMode) {
    types[0].kindFlags = 0x4;
    data[0].abilities = 0x10;
    data[0].group = 1;
    data[2].group = 2;  // type 2 has a level model; type 1 has none
    data[1].group = 2;
    // The only player sits in slot 3, so the search has to pass over empty slots to find it.
    PlayerCharacters[3] = &ch;
    struct Case {
        const char* name;
        // A zero flag word, a kind of -1 and a null test each mean that the criterion is not asked
        // for.
        uint32_t typeFlags, abilityFlags, customFlags;
        int32_t kind;
        CharTypeTestFn test;
        int32_t all;
        uint64_t capability;
        int32_t story, expected;
    };
    // Take type flags 0x8 with ability flags 0x10: the first misses the type's 0x4 and the second
    // hits its 0x10, so "any" succeeds. In "all" mode a player also needs capability bit 0x800000,
    // so the row where every criterion passes still gives 0 without it. The level's types need no
    // such bit, and they are searched only outside story mode.
    const Case cases[] = {
        {"nothing asked, no capability", 0, 0, 0, -1, nullptr, 0, 0, 0, 0},
        {"nothing asked, the capability bit", 0, 0, 0, -1, nullptr, 0, 0x800000, 1, 1},
        {"any: type flags pass", 0x4, 0, 0, -1, nullptr, 0, 0, 1, 1},
        {"any: the second criterion passes", 0x8, 0x10, 0, -1, nullptr, 0, 0, 1, 1},
        {"any: the suit criterion fails without a suit", 0, 0, 0x1, -1, nullptr, 0, 0, 1, 0},
        {"all: every one passes but no capability", 0x4, 0x10, 0, 1, nullptr, 1, 0, 1, 0},
        {"all: every one passes with the capability", 0x4, 0x10, 0, 1, nullptr, 1, 0x800000, 1, 1},
        {"all: one fails", 0x4, 0x20, 0, -1, nullptr, 1, 0x800000, 1, 0},
        {"a level type passes the test", 0, 0, 0, -1, CharAskTestGroupTwo, 0, 0, 0, 1},
        {"story mode stops before the types", 0, 0, 0, -1, CharAskTestGroupTwo, 0, 0, 1, 0},
        {"all: a failing test decides", 0, 0, 0, 2, CharAskTestNever, 1, 0, 0, 0},
        {"all: a level type passes the test", 0, 0, 0, -1, CharAskTestGroupTwo, 1, 0, 0, 1},
        {"all: a level type's kind without a test", 0, 0, 0, 2, nullptr, 1, 0, 0, 1},
        {"any: a level type's kind without a test goes on", 0, 0, 0, 2, nullptr, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ch.capabilityMask = c.capability;
        // Story mode here means that free play is off; with it on, the search goes on from the
        // players to the level's types.
        freePlay = c.story ? 0 : 1;
        EXPECT_EQ(
            Chars_AnyMatches(c.typeFlags, c.abilityFlags, c.customFlags, c.kind, c.test, c.all),
            c.expected);
    }
    // Only the types whose model the level has take part.
    freePlay = 1;
    // Type 2 loses its model slot. Type 1 is still in group 2 but never had a slot, so nobody is
    // left to match.
    slotOfType[2] = -1;
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0, -1, CharAskTestGroupTwo, 0), 0);
    // A type that waits for the extras toggle takes part only with its flag.
    slotOfType[2] = 1;
    // Type 2 has its model back, but ability bit 31 makes it wait for the extras toggle, which
    // this test leaves off.
    data[2].abilities = 1u << 31;
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0, -1, CharAskTestGroupTwo, 0), 0);
}

TEST_F(CharAskTest, SuitCriteriaReadTheCharactersSuitAndTheAvailableSuits) {
    // The suit holds bits 0x4 and 0x1. Asking for 0x4 succeeds, while asking for 0x6 fails because
    // 0x5 & 0x6 leaves only 0x4.
    suit.flags = 0x5;
    suit.listIndex = 2;
    ch.custom = &suit;
    PlayerCharacters[0] = &ch;
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0x4, -1, nullptr, 0), 1);
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0x6, -1, nullptr, 0), 0) << "the suit must hold every bit";
    // The level's types pass the suit criterion through an available suit.
    ch.custom = nullptr;
    freePlay = 1;
    SuitRecord table[3] = {};
    table[2].flags = 0x5;
    Suits_Init(table, 3);
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0x4, -1, nullptr, 1), 0) << "the suit is not available";
    // Bit 2 stands for the suit at index 2 of the table, the only one whose flags include 0x4. The
    // same question failed just before while the mask had no such bit.
    Suits_AvailableMask = 1u << 2;
    EXPECT_EQ(Chars_AnyMatches(0, 0, 0x4, -1, nullptr, 1), 1);
}

TEST_F(CharAskTest, WaterVolumesCountOnlyForCharactersThatCanDrown) {
    struct Case {
        const char* name;
        // Changes the fixture or the globals for one row. The lambdas capture nothing, so they
        // convert to a plain function pointer and get the fixture as an argument.
        void (*arrange)(CharAskTest& t);
        int32_t volumeClass;
        float untargetable;
        bool expected;
    };
    // Class 1 counts, class 2 counts only while the character is untargetable, and class 3 does
    // not count. The rows from "no volumes" on all use class 1, which would otherwise give true,
    // so each shows one exemption on its own.
    const Case cases[] = {
        {"class 1", nullptr, 1, 0.0f, true},
        {"class 2, untargetable", nullptr, 2, 1.0f, true},
        {"class 2", nullptr, 2, 0.0f, false},
        {"class 3", nullptr, 3, 0.0f, false},
        {"outside", nullptr, 0, 0.0f, false},
        {"no volumes", [](CharAskTest&) { WaterVolumes_Level = nullptr; }, 1, 0.0f, false},
        {"builder mode", [](CharAskTest&) { Builder_CameraRecord.mode = 1; }, 1, 0.0f, false},
        {"the water-ignoring type", [](CharAskTest&) { CharTypeId_WaterIgnorer = 0; }, 1, 0.0f,
         false},
        {"move flag bit 24", [](CharAskTest& t) { t.ch.moveFlags1 = 1u << 24; }, 1, 0.0f, false},
        {"capability 0x200000", [](CharAskTest& t) { t.ch.capabilityMask = 0x200000; }, 1, 0.0f,
         false},
        {"vehicle mode", [](CharAskTest& t) { t.ch.moveFlags5 = 0x1000; }, 1, 0.0f, false},
        {"a flying vehicle type", [](CharAskTest& t) { t.ch.type = &t.types[2]; }, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Set before the arrange function runs, because the "no volumes" row clears it again.
        WaterVolumes_Level = &volumes;
        if (c.arrange)
            c.arrange(*this);
        WaterVolumes_Record.classAnswer = c.volumeClass;
        ch.untargetableTime = c.untargetable;
        EXPECT_EQ(Char_InWaterVolume(&ch), c.expected);
    }
    EXPECT_FALSE(Char_InWaterVolume(nullptr));
}

// The steps of a deadly surface: builder mode, the safe zone, deep water,
// the sparing rules, the mud-proof type, the coins and the kill or the door.
TEST_F(CharAskTest, DeadlySurfacesKillOnlyWhomTheyDoom) {
    struct Case {
        const char* name;
        uint32_t surfaceFlags;
        void (*arrange)(CharAskTest& t);
        // When false, the surface is touched with a null contact, and the contact speed is not
        // used.
        bool contactValid;
        float contactSpeed;
        int32_t killed;
    };
    // Rows come in pairs that differ in one condition, such as a moving and a still player on a
    // non-party surface. Lacking a contact cuts both ways: it does not save a player from the
    // non-party surface, but class 3 water does nothing without one.
    const Case cases[] = {
        {"harmless", 0, nullptr, true, 0.0f, 0},
        {"deadly to all", kSurfaceFlagKill, nullptr, true, 0.0f, 1},
        {"builder mode", kSurfaceFlagKill, [](CharAskTest&) { Builder_CameraRecord.mode = 1; },
         true, 0.0f, 0},
        {"kills non-mekors", kSurfaceFlagKillNonMekors, nullptr, true, 0.0f, 1},
        {"a mekor type", kSurfaceFlagKillNonMekors,
         [](CharAskTest& t) { t.types[0].kindFlags = 0x10; }, true, 0.0f, 0},
        {"a ghost", kSurfaceFlagKillNonMekors, [](CharAskTest& t) { t.data[0].abilities = 0x8000; },
         true, 0.0f, 0},
        {"non-party, a moving player", kSurfaceFlagKillNonParty, nullptr, true, 1.0f, 0},
        {"non-party, a still player", kSurfaceFlagKillNonParty, nullptr, true, 0.0f, 1},
        {"non-party, without a contact", kSurfaceFlagKillNonParty, nullptr, false, 0.0f, 1},
        {"non-party, a moving computer character", kSurfaceFlagKillNonParty,
         [](CharAskTest& t) { t.ch.charFlags = 0; }, true, 1.0f, 1},
        {"phobia kill", kSurfaceFlagPhobiaKill, nullptr, true, 0.0f, 1},
        {"phobia kill in a safe zone", kSurfaceFlagPhobiaKill,
         [](CharAskTest&) { CharAction_Record.safeZoneAnswer = 1; }, true, 0.0f, 0},
        {"hot, plain suit", kSurfaceFlagHot, nullptr, true, 0.0f, 0},
        {"hot, a suit with flag 0x1", kSurfaceFlagHot,
         [](CharAskTest& t) {
             // Flag 0x1 on the suit is what makes a hot surface deadly; the row before has the
             // same surface and no such flag, and the character lives.
             t.suit.flags = 0x1;
             t.ch.custom = &t.suit;
         },
         true, 0.0f, 1},
        {"hazard-proof in mud", kSurfaceFlagKill,
         [](CharAskTest& t) {
             // The ability spares the character only on the mud layer. The next row keeps the
             // ability, drops the layer, and the character dies.
             t.ch.layerKind = kLayerMudKill;
             t.data[0].abilities = 0x4000000;
         },
         true, 0.0f, 0},
        {"hazard-proof on dry land", kSurfaceFlagKill,
         [](CharAskTest& t) { t.data[0].abilities = 0x4000000; }, true, 0.0f, 1},
        {"deep water dooms", 0,
         [](CharAskTest& t) {
             // The surface itself has no flags in the water rows, so the death here comes from the
             // water class alone.
             WaterVolumes_Level = &t.volumes;
             WaterVolumes_Record.classAnswer = 3;
         },
         true, 0.0f, 1},
        {"water of class 2 while untargetable", 0,
         [](CharAskTest& t) {
             WaterVolumes_Level = &t.volumes;
             WaterVolumes_Record.classAnswer = 2;
             // Being untargetable is what saves the character in class 2 water; the next row
             // differs only in this time and ends in death.
             t.ch.untargetableTime = 1.0f;
         },
         true, 0.0f, 0},
        {"water of class 2", 0,
         [](CharAskTest& t) {
             WaterVolumes_Level = &t.volumes;
             WaterVolumes_Record.classAnswer = 2;
         },
         true, 0.0f, 1},
        {"deep water without a contact", 0,
         [](CharAskTest& t) {
             WaterVolumes_Level = &t.volumes;
             WaterVolumes_Record.classAnswer = 3;
         },
         false, 0.0f, 0},
        {"deep water, second capability exempts", 0,
         [](CharAskTest& t) {
             WaterVolumes_Level = &t.volumes;
             WaterVolumes_Record.classAnswer = 3;
             // This bit sits in the second capability mask. The same value in the first mask is
             // tried in the rider test, where the character is also marked.
             t.ch.capabilityMask2 = 0x200000;
         },
         true, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to follow the setup call, which also resets the surface types.
        SurfaceTypeTable[kCharAskTestSurface].flags = c.surfaceFlags;
        Purse purse = {30, 1.0f, 0, 1, 0.0f};  // it holds 30 coins: it loses them all
        ch.purse = &purse;
        if (c.arrange)
            c.arrange(*this);
        const CharSurfaceContact contact = {c.contactSpeed};
        EXPECT_EQ(
            Char_TouchDeadlySurface(kCharAskTestSurface, &ch, c.contactValid ? &contact : nullptr),
            c.killed);
        EXPECT_EQ(ch.deadKind, c.killed ? 2 : 0) << "killed outright";
        if (c.killed) {
            // Only the player-controlled character drops its 30 coins. The row that clears the
            // character flags dies as well but must spawn none.
            EXPECT_EQ(CoinSpawn_Record.spawnCoins, ch.charFlags ? 30 : 0);
        } else {
            EXPECT_EQ(CoinSpawn_Record.loseCalls, 0);
        }
    }
}

TEST_F(CharAskTest, ADoomedCharactersRiderGoesFirstAndADoorTakesItsOwn) {
    SurfaceTypeTable[kCharAskTestSurface].flags = kSurfaceFlagKill;
    const CharSurfaceContact contact = {0.0f};
    ch.rider = &rider;
    // Static so that the captureless hook below can reach it. It keeps its contents between runs
    // of the test, hence the clear that follows.
    static std::vector<GameObject*> died;
    died.clear();
    DeathHook = [](GameObject* c) { died.push_back(c); };
    EXPECT_EQ(Char_TouchDeadlySurface(kCharAskTestSurface, &ch, &contact), 1);
    EXPECT_EQ(died, (std::vector<GameObject*>{&rider, &ch})) << "the character last";

    died.clear();
    // The first touch left both of them dead, so their state is cleared before the surface is
    // tried again.
    ch.deadKind = rider.deadKind = 0;
    // The id is arbitrary; what counts is that the rider's current context equals it. That rider
    // must stay out of the list of deaths.
    CharContextId_MindControl = 60;
    rider.ctx.contextId = 60;
    Char_TouchDeadlySurface(kCharAskTestSurface, &ch, &contact);
    EXPECT_EQ(died, std::vector<GameObject*>{&ch}) << "a mind-controlling rider is spared";

    died.clear();
    ch.deadKind = 0;
    // Health is put back to a known value because the door record is checked for exactly this
    // number.
    ch.health = 4;
    // With this flag the touch still reports 1, but the character is handed to the door and no
    // death reaches the hook.
    ch.moveFlags2 = 0x200;
    EXPECT_EQ(Char_TouchDeadlySurface(kCharAskTestSurface, &ch, &contact), 1);
    DeathHook = nullptr;
    EXPECT_TRUE(died.empty());
    EXPECT_EQ(Door_HandOffRecord.calls, 1);
    EXPECT_EQ(Door_HandOffRecord.health, 4);

    // Deep water marks the character and equips an item that gives the
    // capability instead of dooming it.
    SurfaceTypeTable[kCharAskTestSurface].flags = 0;
    WaterVolumes_Level = &volumes;
    WaterVolumes_Record.insideAnswer = 1;
    WaterVolumes_Record.classAnswer = 3;
    // The water class would doom the character, but this capability turns the outcome into 0 and
    // sets a mark in the third set of move flags.
    ch.capabilityMask = 0x200000;
    EXPECT_EQ(Char_TouchDeadlySurface(kCharAskTestSurface, &ch, &contact), 0);
    EXPECT_TRUE(ch.moveFlags3 & 0x100);
    // Nothing carried gives the capability, so nothing is equipped.
    EXPECT_EQ(Char_GetHeldItem(&ch), nullptr);
    // The count is one past the last valid surface type, so this checks the upper bound of the
    // table index.
    EXPECT_EQ(Char_TouchDeadlySurface(kSurfaceTypeCount, &ch, &contact), 0);
    EXPECT_EQ(Char_TouchDeadlySurface(0, nullptr, &contact), 0);
}

TEST_F(CharAskTest, SmallOperations) {
    EXPECT_FALSE(Char_IsPlacedVehicle(&ch));
    types[0].kindFlags = kCharTypeKindVehicle;
    EXPECT_FALSE(Char_IsPlacedVehicle(&ch)) << "no spawn record";
    int32_t spawn = 0;
    // Any non-null pointer will do: a placed vehicle is a character of vehicle kind that also has
    // a spawn record.
    ch.spawnRecord = &spawn;
    EXPECT_TRUE(Char_IsPlacedVehicle(&ch));
    EXPECT_FALSE(Char_IsPlacedVehicle(nullptr));

    // Owners 0 and 1 each rumble their own pad for one tick.
    for (int32_t owner : {0, 1}) {
        Rumble_ForOwner(owner);
        EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(owner));
        EXPECT_EQ(Rumble_Record.ticks, 1);
    }
    // Any owner other than the two players, negative ones included, goes to the call that rumbles
    // all pads. The tick count therefore stays at the two calls from the loop.
    Rumble_ForOwner(2);
    Rumble_ForOwner(-1);
    EXPECT_EQ(Rumble_Record.tickCalls, 2);
    EXPECT_EQ(Rumble_Record.allCalls, 2);

    using EndFn = GameObject* (*)(GameObject*);
    struct Case {
        EndFn end;
        int32_t timer;
        // Ending a state swaps its running bit for its ending bit.
        uint32_t running, ending;
    };
    const Case cases[] = {{Char_EndTimedStateA, 0, 0x8000, 0x10000},
                          {Char_EndTimedStateB, 1, 0x800, 0x1000},
                          {Char_EndTimedStateC, 2, 0x2000, 0x4000}};
    for (const Case& c : cases) {
        // All three states run at once and bit 0x1 belongs to none of them. Ending state A turns
        // 0xA801 into 0x12801: 0x8000 goes, 0x10000 comes, and the other bits and timers stay as
        // they were.
        ch.stateFlags2 = 0x8000 | 0x800 | 0x2000 | 0x1;
        ch.timedStateTimers[0] = ch.timedStateTimers[1] = ch.timedStateTimers[2] = 3.0f;
        EXPECT_EQ(c.end(&ch), &ch);
        EXPECT_EQ(ch.stateFlags2, ((0x8000u | 0x800u | 0x2000u | 0x1u) & ~c.running) | c.ending);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(ch.timedStateTimers[i], i == c.timer ? 0.0f : 3.0f);
        EXPECT_EQ(c.end(nullptr), nullptr);
        // Not running: the timer is cleared and no ending bit appears.
        ch.stateFlags2 = 0x1;
        ch.timedStateTimers[c.timer] = 3.0f;
        c.end(&ch);
        EXPECT_EQ(ch.stateFlags2, 0x1u);
        EXPECT_FLOAT_EQ(ch.timedStateTimers[c.timer], 0.0f);
    }
}

TEST_F(CharAskTest, RandomRumbleAtThreeASecondAndTheTypesHint) {
    // The hint shown for the character's type is expected to come from this entry of the default
    // table.
    CharAsk_DefaultHints[1] = 9;
    GameFrameTime = 0.0f;
    Char_RandomRumbleAndHint(&ch);
    EXPECT_EQ(Rumble_Record.tickCalls, 0) << "no time, no events";
    EXPECT_EQ(Hint_ShowRecord.calls, 0);
    GameFrameTime = 1.0f;  // three events at least
    Char_RandomRumbleAndHint(&ch);
    // One second at three events a second yields several events, yet a single call rumbles only
    // once, for one tick.
    EXPECT_EQ(Rumble_Record.tickCalls, 1);
    EXPECT_EQ(Rumble_Record.ticks, 1);
    // This type bit is what lets the hint through on the next call.
    data[0].flagWords[1] = 0x1000;
    Char_RandomRumbleAndHint(&ch);
    EXPECT_EQ(Hint_ShowRecord.hint, 9);
}
