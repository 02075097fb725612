// Character creation, the AI set spawner, placement by name, the player
// set-up at level start, the type swap and the model preloader, on
// characters of synthetic types in a small scripted world.
#include "game/characters/CharCreate.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/charsys/CharModelMemory.h"
#include "game/ai/AITeamSeams.h"
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeTeam.h"
#include "game/builder/BuilderSeams.h"
#include "game/builder/QuestForgeSeams.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreateSeams.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charscript.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/CreationFlowSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gameplay/CharMods.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmokinds/DoorPageSeams.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/maths/tests/fakeworld.h"
#include "game/progress/CollectionHintSeams.h"
#include "game/progress/CollectionSeams.h"
#include "game/progress/ProgressSeams.h"
#include "platform/os.h"

#include "game/characters/tests/RtlTestLights.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace charcreate_test {

// Small on purpose: a test can fill the whole record array with six creations and check what the
// seventh does. The four types likewise leave room for loaded, unloaded and out-of-list cases.
constexpr int32_t kRecords = 6;
constexpr int32_t kTypes = 4;
constexpr int32_t kSurfaceSlippy = 16;

// Bits for a type's kindFlags. They are a different set from the modeFlags bits checked on a
// character: 0x4 here marks a baddie kind, while 0x4 in modeFlags is the team bit that a neutral
// kind receives.
constexpr uint32_t kKindBaddie = 0x4;
constexpr uint32_t kKindNeutral = 0x200;
constexpr uint32_t kKindShootOffscreen = 0x1000;
constexpr uint32_t kKindVehicle = 0x2000;
constexpr uint32_t kKindCurio = 0x4000000;

// Puts the global state these tests touch back to a known start. The fixture calls it before
// filling in its own world and again after taking it down, so a value set by a test must come
// after SetUp or it is wiped here.
void ResetAll() {
    GameFlowResetForTests();
    WorldQueryResetForTests();
    SurfaceTypesResetForTests();
    GroundHooksResetForTests();
    CharGroundResetForTests();
    CharContextIdsResetForTests();
    CharContextsResetForTests();
    CharPlacementResetForTests();
    CharModelsResetForTests();
    CharListsResetForTests();
    CharTypeAssignResetForTests();
    CharCreateResetForTests();
    CharCreateSeamsResetForTests();
    SwapRecordsResetForTests();
    CharEffectSeamsResetForTests();
    AITeamSeamsResetForTests();
    TestNamedChars::Install();
    CreationFlowSeamsResetForTests();
    QuestForgeSeamsResetForTests();
    CollectionHintSeamsResetForTests();
    CollectionResetForTests();
    CharModelMemoryResetForTests();
    DoorPageSeamsResetForTests();
    PlayerSlotsResetForTests();
    PartySourceSeamsResetForTests();
    AreaLoadSeamsResetForTests();
    ProgressSeamsResetForTests();
    QoSeamsResetForTests();
    Mission_Clear(nullptr);
    Area_IsVehicle = 0;
    Area_IsVehicleNotBonus = 0;
    freePlay = 0;
    playedLevel = nullptr;
    // Zero is a valid type index, so an unused entry has to hold -1; the list of players a level
    // names also ends at the first -1.
    for (int16_t& t : LevelText_Loads.playerCharacters)
        t = -1;
}

// Base of the other fixtures: a world of six records, four types and one level, reached by the
// code under test through global pointers. The globals only borrow the members below, so TearDown
// must clear or reset them before the fixture is destroyed. Tests that loop over cases call
// TearDown and SetUp by hand; the pairs still balance with the framework's own calls around the
// test body.
struct CharCreateTest : ::testing::Test {
    void SetUp() override {
        ResetAll();
        records = std::make_unique<GameObject[]>(kRecords);
        GameObjects = records.get();
        NumGameObjects = kRecords;
        static const char* const names[kTypes] = {"alpha", "beta", "gamma", "delta"};
        for (int32_t i = 0; i < kTypes; ++i) {
            data[i] = CharTypeData{};
            // Every byte is 0xFF, so a signed entry reads as -1 and not as locator 0.
            std::memset(data[i].singleLocators, 0xFF, sizeof data[i].singleLocators);
            types[i] = CharTypeInfo{};
            types[i].typeId = int16_t(i);
            types[i].fileName = names[i];
            const float defaults[5] = {2.0f, 0.5f, 0.0f, 1.6f, 1.0f};
            std::memcpy(types[i].defaults, defaults, sizeof defaults);
            types[i].gameData = &data[i];
        }
        CharList_Set(types, kTypes);
        // Types 0 and 1 have models in the level's table; 2 and 3 have none.
        table = CharModelTable{};
        table.typeCount = kTypes;
        table.modelCapacity = kTypes;
        table.models = models;
        table.slotOfType = slotOfType;
        // The slots must be emptied before the first Load, because Load fills in just the slot of
        // the type it is given.
        for (int32_t i = 0; i < kTypes; ++i)
            slotOfType[i] = -1;
        // The order decides the slots: type 0 gets models[0] and type 1 gets models[1], which the
        // swap test relies on when it compares c->model with &models[1].
        Load(0);
        Load(1);
        area = AreaData{};
        level = LevelData{};
        world = WorldInfo{};
        // Without this flag Players_CreateForLevel makes no players; ALevelWithoutPlayersMakesNone
        // clears it to show that.
        level.flags = kLevelFlagPlay;
        level.area = &area;
        world.level = &level;
        world.charModels = &table;
        WorldInfo_Current = &world;
        // A fixed frame length, so that countdowns can be traced by hand: the preloader's delay of
        // 0.1 takes two calls to run out.
        GameFrameTime = 0.05f;
    }
    void TearDown() override {
        // Queued jobs go first, while the types, the model table and the records they may refer to
        // still exist. The bodies follow while GameObjects still points at the records, and only
        // then is the global state reset.
        QoJobsFlushPending();
        for (int32_t i = 0; i < kRecords; ++i)
            Char_DestroyBody(&records[i]);
        ResetAll();
        // The array itself is freed later, by the unique_ptr, when the fixture is destroyed or the
        // next SetUp replaces it. The global pointer must not outlast it.
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    // Marks type t as loaded by appending an entry to the table; no real model is read. After
    // SetUp, Load(3) writes models[2] and sets slotOfType[3] to 2. There is no bounds check:
    // models holds kTypes entries, so each type should be loaded at most once between resets.
    void Load(int32_t t) {
        models[table.modelCount] = {int16_t(t), kCharModelLoaded, 0, nullptr};
        // The index is taken before the count goes up, so the slot names the entry written on the
        // line above.
        slotOfType[t] = int16_t(table.modelCount++);
    }
    // Empties the table by count and slots alone. The old entries stay in models until the next
    // Load overwrites them from index 0.
    void UnloadAll() {
        table.modelCount = 0;
        for (int16_t& s : slotOfType)
            s = -1;
    }
    // A record in use, of type t, placed at pos.
    GameObject* Make(int32_t t, QoVec pos) {
        // The result is used unchecked, so a caller needs a free record left in the array.
        GameObject* c = Char_Create();
        c->type = &types[t];
        c->typeIndex = int16_t(t);
        // -1 stands for no held item, as 0 would be a type index.
        c->heldItemType = -1;
        c->pos = c->centre = pos;
        c->bottomPoint = pos;
        // No ground is known yet, so a character made here does not count as standing merely
        // because of its position.
        c->groundY = kGameObjectNoGround;
        return c;
    }

    // Owns the array behind GameObjects; the other members are the storage behind the level's and
    // the model table's pointers.
    std::unique_ptr<GameObject[]> records;
    CharTypeInfo types[kTypes];
    CharTypeData data[kTypes];
    CharModel models[kTypes] = {};
    int16_t slotOfType[kTypes];
    CharModelTable table = {};
    AreaData area = {};
    LevelData level = {};
    WorldInfo world = {};
};

// ---- Creation of one character ---------------------------------------------------

// The arcade AI's teams for the creations of one test; counts the members.
struct CreateArcadeTeams {
    // The pool pointer has to be in place before ArcadeAI_Create. The arena is a member, so it is
    // already constructed when this body runs, and it is destroyed after the destructor's body,
    // which means it outlives ArcadeAI_Destroy.
    CreateArcadeTeams() {
        g_frameworkPool = &arena.pool;
        Arcade_AIFlags.arcadeAI = 1;
        ArcadeAI_Create();
    }
    // Tests declare this as a local, so it runs at the end of the test body and before the
    // fixture's TearDown. Both pool pointers are cleared because the arena goes away right after.
    ~CreateArcadeTeams() {
        ArcadeAI_Destroy();
        ArcadeSeamsResetForTests();
        g_frameworkPool = ArcadeAI_Pool = nullptr;
    }
    // Sums the members over every team in the manager's list. With no manager the list counts as
    // empty and the result is 0, so the call is valid at any time.
    static int32_t Members() {
        int32_t n = 0;
        for (Team* t = AITeams_Manager ? AITeams_Manager->teams.Head() : nullptr; t; t = t->Next())
            n += t->members.Count();
        return n;
    }
    TestArenaPool arena{"CharCreateTeams"};
};

// Checks the three refusals for a bad type first, and that they add nobody to a team, so the later
// count of six members comes from the successful creations alone.
TEST_F(CharCreateTest, CreateOfTypeNeedsAValidLoadedTypeAndAFreeRecord) {
    CreateArcadeTeams teams;
    // 500 is past the four types, -1 is below them, and 2 on the third call is a proper type that
    // SetUp left without a model.
    EXPECT_EQ(Char_CreateOfType(500, 1), nullptr);
    EXPECT_EQ(Char_CreateOfType(-1, 1), nullptr);
    EXPECT_EQ(Char_CreateOfType(2, 1), nullptr);  // no model
    EXPECT_EQ(CreateArcadeTeams::Members(), 0);
    for (int32_t i = 0; i < kRecords; ++i)
        ASSERT_NE(Char_CreateOfType(1, 1), nullptr) << i;
    EXPECT_EQ(CreateArcadeTeams::Members(), kRecords);  // each joined its side
    EXPECT_EQ(Char_CreateOfType(1, 1), nullptr);        // the array is full
}

// ---- The AI set spawner ----------------------------------------------------------

struct CharSpawnTest : CharCreateTest {
    // Adds an AI system whose locators belong to the fixture. Its creatureCount stays at what
    // AISys{} gives until a test sets it, so each test states how many of the four locators take
    // part.
    void SetUp() override {
        CharCreateTest::SetUp();
        sys = AISys{};
        sys.creatures = locators;
        for (AICREATURE& l : locators)
            l = AICREATURE{};
    }
    // A locator for count members of one type, in rows of two. The row and column spacings differ
    // (1.0 and 1.5) so that a position shows which of them was used, and the flags hold a
    // recognisable pattern that must reappear in the members' setFlags.
    static AICREATURE Locator(int16_t type, uint8_t count) {
        AICREATURE l{};
        l.characterType = type;
        l.creatureCount = count;
        l.creaturesPerRow = 2;
        l.rowSpacing = 1.0f;
        l.columnSpacing = 1.5f;
        l.position = {4.0f, 0.0f, 6.0f};
        l.flags = 0x1234;
        return l;
    }
    AICREATURE locators[4] = {};
    AISys sys;
};

TEST_F(CharSpawnTest, MembersAreSpawnedAtTheirRecordsAndWaitInactive) {
    CreateArcadeTeams teams;
    // Only type 0 gets this kind bit. It accounts for the extra 0x4 expected in ai.flags of the
    // first two members, which the member of type 1 must lack.
    types[0].kindFlags = kKindShootOffscreen;
    locators[0] = Locator(0, 2);
    locators[1] = Locator(500, 1);  // outside the types
    locators[2] = Locator(2, 1);    // no model
    locators[3] = Locator(1, 1);
    sys.creatureCount = 4;
    // The result counts locators gone through, not characters made: four locators, of which two
    // are unusable, yield three characters.
    EXPECT_EQ(AISets_SpawnCharacters(&sys), 4);
    // The index stored in a member is that of its locator. The skipped locators 1 and 2 use no
    // record but still count, so the third record says 3.
    const int32_t expectSet[3] = {0, 0, 3};
    for (int32_t i = 0; i < 3; ++i) {
        const GameObject& c = records[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(c.charFlags & kCharFlagInUse);
        EXPECT_FALSE(c.charFlags & kCharFlagActive);
        EXPECT_TRUE(c.modeFlags & 0x400);
        EXPECT_TRUE(c.modeFlags & kCharKindAIDriven);  // spawned for the AI
        EXPECT_EQ(c.ai.placementIndex, expectSet[i]);
        EXPECT_EQ(c.ai.flags & 0x5u, i < 2 ? 0x5u : 0x1u);
        EXPECT_EQ(c.ai.setFlags, 0x1234u);
    }
    // In the record's formation: the second member a column across.
    EXPECT_NEAR(records[0].pos.x, 4.0f, 1e-4f);
    EXPECT_NEAR(records[0].pos.z, 6.0f, 1e-4f);
    EXPECT_EQ(records[1].ai.column, 1);
    // The distance is rowSpacing, 1.0, and not columnSpacing, 1.5. The absolute value leaves open
    // on which side of the locator the member stands.
    EXPECT_NEAR(std::fabs(records[1].pos.x - 4.0f), 1.0f, 1e-4f);
    EXPECT_FALSE(records[3].charFlags & kCharFlagInUse);
    EXPECT_EQ(CreateArcadeTeams::Members(), 3);
    // Only the locator with two members makes a group, and both of them join it; the single member
    // of locator 3 adds to neither number.
    EXPECT_EQ(AITeamSeams_Record.groupsMade, 1);  // the pair shares a group
    EXPECT_EQ(AITeamSeams_Record.joins, 2);
}

TEST_F(CharSpawnTest, TeamBitsFollowTheKindAndFlipInVillainsAreas) {
    const struct {
        uint32_t kind;
        bool villains;
        // Expected value of modeFlags masked with 0x5. Bit 0x1 is the baddie side and 0x4 the
        // neutral one; a neutral kind wins over a baddie kind, and a villains' area flips only the
        // 0x1 bit, so a neutral stays 0x4 there.
        uint32_t team;
    } cases[] = {
        {kKindBaddie, false, 0x1},  {0, false, 0x0},
        {kKindNeutral, false, 0x4}, {kKindNeutral | kKindBaddie, false, 0x4},
        {kKindBaddie, true, 0x0},   {0, true, 0x1},
        {kKindNeutral, true, 0x4},
    };
    // Each case needs an empty record array, since the check looks at records[0]. Rebuilding the
    // fixture also resets kindFlags and the area, so the case values are set after SetUp.
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        types[1].kindFlags = k.kind;
        area.flags = k.villains ? uint32_t(kAreaFlagVillain) : 0u;
        locators[0] = Locator(1, 1);
        sys.creatureCount = 1;
        ASSERT_EQ(AISets_SpawnCharacters(&sys), 1);
        EXPECT_EQ(records[0].modeFlags & 0x5u, k.team) << k.kind << " " << k.villains;
    }
}

// Ten members are asked for and six records exist, so locator 0 takes them all and locator 1 gets
// none. The call still returns 2, having gone through both locators.
TEST_F(CharSpawnTest, AFullArraySkipsTheRest) {
    locators[0] = Locator(1, 10);
    locators[1] = Locator(0, 1);
    sys.creatureCount = 2;
    EXPECT_EQ(AISets_SpawnCharacters(&sys), 2);
    // Index 0 in every record shows that no member of locator 1 found a place.
    for (int32_t i = 0; i < kRecords; ++i)
        EXPECT_EQ(records[i].ai.placementIndex, 0) << i;
}

// The three ways to spawn nothing return different values: 0 while blocked, -1 during a mission,
// and 0 for a null system. Each condition is lifted before the next is tried, so that one alone is
// being tested.
TEST_F(CharSpawnTest, NothingWhileBlockedDuringAMissionOrWithoutASystem) {
    locators[0] = Locator(1, 1);
    sys.creatureCount = 1;
    AISets_SpawnBlocked = 1;
    EXPECT_EQ(AISets_SpawnCharacters(&sys), 0);
    AISets_SpawnBlocked = 0;
    Mission_Global.active = 1;
    EXPECT_EQ(AISets_SpawnCharacters(&sys), -1);
    Mission_Global.active = 0;
    EXPECT_EQ(AISets_SpawnCharacters(nullptr), 0);
    EXPECT_FALSE(records[0].charFlags & kCharFlagInUse);
}

TEST_F(CharSpawnTest, LocatorsPastTheIndexByteAreNotSpawned) {
    // The placement index byte keeps 255 for "none": a member of record 255
    // or later could not find its record again.
    std::vector<AICREATURE> many(257);
    // 254 is the last index that can be stored; 255 is the mark for no locator, and 256 does not
    // fit in a byte at all. The other 254 locators are zeroed, so their creature count is 0 and
    // they make nobody.
    many[254] = Locator(1, 1);
    many[255] = Locator(1, 1);
    many[256] = Locator(0, 1);
    sys.creatures = many.data();
    sys.creatureCount = 257;
    // Locators beyond the limit still count in the result, although they spawn nothing.
    EXPECT_EQ(AISets_SpawnCharacters(&sys), 257);
    EXPECT_EQ(records[0].ai.placementIndex, 254);
    EXPECT_FALSE(records[1].charFlags & kCharFlagInUse);
}

// ---- Placement by name ------------------------------------------------------------

struct CharPlaceTest : CharCreateTest {
    // Prepares one inactive character that the name lookup knows as "Guard", with a script
    // running. Its script is parked in the second state so that a restart, which goes to "Base",
    // can be told from no change.
    void SetUp() override {
        CharCreateTest::SetUp();
        c = Make(0, {0.0f, 5.0f, 0.0f});
        Char_SetActive(c, 0);
        // 255 means it belongs to no AI set. Free play refuses such a character, and the last part
        // of Refusals changes this value to make it a set member.
        c->ai.placementIndex = 255;
        TestNamedChars::rows[0] = {"Guard", c};
        // Its script stands in "Waiting"; the level holds it.
        ai = AISys{};
        world.aiSys = &ai;
        CharScript_Reset();
        AIScript* script =
            CharScript_Compile("Guard", "STATE Base\n{\n}\nSTATE Waiting\n{\n}\n", &ai);
        ASSERT_NE(script, nullptr);
        AIScriptInst_Start(&ai, &c->ai, &c->ai.script, nullptr, nullptr, "Waiting", false, script,
                           nullptr);
        ASSERT_STREQ(CharScript_State(c->ai.script), "Waiting");
    }
    // The script state goes before the base fixture does, because the script instance lives in a
    // character record that the base TearDown takes apart.
    void TearDown() override {
        CharScript_Reset();
        CharCreateTest::TearDown();
    }
    AISys ai;
    GameObject* c = nullptr;
};

TEST_F(CharPlaceTest, ActivatesTurnsAndPlacesTheNamedCharacter) {
    FakeWorld fake;
    // One floor at height 1 under the whole area used. The character is placed at 1.5, so the snap
    // has half a unit to cover.
    fake.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 0});
    // Both velocities start away from zero so that the checks below can see placement clear them.
    c->vel = {1.0f, 2.0f, 3.0f};
    c->pushVelocity = {4.0f, 0.0f, 0.0f};
    const QoVec at = {2.0f, 1.5f, 3.0f};
    // The lookup ignores case: the row is stored as "Guard". The result is the character that was
    // placed, or null on a refusal.
    ASSERT_EQ(Char_PlaceByName("guard", &at, 1, 0x4000), c);
    EXPECT_TRUE(c->charFlags & kCharFlagActive);
    EXPECT_STREQ(CharScript_State(c->ai.script), "Base");
    EXPECT_EQ(c->heading, 0x4000);
    EXPECT_EQ(c->heading2, 0x4000);
    EXPECT_EQ(c->targetHeading, 0x4000);
    // Its route step: without routes the route point is where it stands.
    EXPECT_EQ(c->ai.path.routePoint.x, c->pos.x);
    EXPECT_EQ(c->ai.path.routePoint.z, c->pos.z);
    EXPECT_EQ(c->lastSafePos.x, 2.0f);
    EXPECT_EQ(c->homePoints[1].z, 3.0f);
    // The remembered point is the one passed in, height 1.5, and not the height of about 1.0 the
    // character ends at after the snap.
    EXPECT_EQ(Char_LastPlacedPoint.y, 1.5f);
    EXPECT_EQ(c->vel.x, 0.0f);
    EXPECT_EQ(c->pushVelocity.x, 0.0f);
    EXPECT_NEAR(c->pos.y, 1.0f, 0.2f);  // snapped onto the floor
    // The AI target is the placed point: the character stands there.
    EXPECT_EQ(c->ai.steerTarget.x, 2.0f);
    EXPECT_EQ(c->ai.steerTarget.z, 3.0f);
    EXPECT_TRUE(RtlTestLights_Lit(c));
}

// With the lock set, placement turns the character at once but leaves the heading it is turning
// towards alone. The null position also shows that activation and turning do not depend on being
// moved.
TEST_F(CharPlaceTest, AHeadingLockKeepsTheTargetHeading) {
    c->modeFlags |= kModeFlagHeadingLocked;
    c->targetHeading = 0x100;
    ASSERT_EQ(Char_PlaceByName("Guard", nullptr, 1, 0x2000), c);
    EXPECT_EQ(c->heading, 0x2000);
    EXPECT_EQ(c->targetHeading, 0x100);
    EXPECT_EQ(c->pos.y, 5.0f);  // no position given
}

TEST_F(CharPlaceTest, Refusals) {
    const struct {
        const char* name;
        // A plain function pointer: the lambdas capture nothing and receive the fixture as an
        // argument instead. It is called after SetUp, since SetUp would reset freePlay and the
        // mission again.
        void (*set)(CharPlaceTest* t);
        const char* lookup;
    } cases[] = {
        {"no name", [](CharPlaceTest*) {}, nullptr},
        {"unknown", [](CharPlaceTest*) {}, "Nobody"},
        {"already active", [](CharPlaceTest* t) { Char_SetActive(t->c, 1); }, "Guard"},
        {"free play, not a set member", [](CharPlaceTest*) { freePlay = 1; }, "Guard"},
        {"a mission runs", [](CharPlaceTest*) { Mission_Global.active = 1; }, "Guard"},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        k.set(this);
        EXPECT_EQ(Char_PlaceByName(k.lookup, nullptr, 1, 0x1000), nullptr) << k.name;
        // The requested heading of 0x1000 serves as a marker: if the character has it, a refused
        // call has still turned it. The lights check does the same for the lighting step.
        EXPECT_NE(c->heading, 0x1000) << k.name;
        EXPECT_FALSE(RtlTestLights_Lit(c)) << k.name;
    }
    // A set member may be placed in free play.
    TearDown();
    SetUp();
    freePlay = 1;
    // Both parts are needed to stand for a set member: the 0x400 mode bit that spawning gives and
    // an index other than 255. The script then stays in "Waiting", unlike the direct activation,
    // which restarts it in "Base".
    c->modeFlags |= 0x400;
    c->ai.placementIndex = 0;
    EXPECT_EQ(Char_PlaceByName("Guard", nullptr, 0, 0), c);
    // Activated through its set instead (which this level lacks).
    EXPECT_STREQ(CharScript_State(c->ai.script), "Waiting");
}

// ---- The type swap ---------------------------------------------------------------

struct CharSwapTest : CharCreateTest {
    void SetUp() override {
        CharCreateTest::SetUp();
        // ResetAll has just cleared the context ids, so they are assigned here, after the base
        // SetUp; the sliding test compares against one of them.
        CharContextIds_SetAll();
        c = Make(0, {0.0f, 0.0f, 0.0f});
    }
    GameObject* c = nullptr;
};

TEST_F(CharSwapTest, RefusedSwapsChangeNothing) {
    c->centre = {1.0f, 2.0f, 3.0f};
    const struct {
        const char* name;
        // newIndex is the type asked for and oldIndex the one the caller says the character has.
        // kTypes is the first index past the list, and type 2 is inside it but has no model.
        int32_t newIndex, oldIndex;
    } cases[] = {
        {"the same index", 0, 0}, {"negative", -1, 0},       {"past the list", kTypes, 0},
        {"far past", 500, 0},     {"no model loaded", 2, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Char_SwapCharacterType(c, k.newIndex, k.oldIndex), 0) << k.name;
        EXPECT_EQ(c->type, &types[0]) << k.name;
        EXPECT_EQ(c->typeIndex, 0) << k.name;
    }
    // Checked once after the loop, so it covers all five refusals: none of them may start the
    // visual effect.
    EXPECT_EQ(CharEffectSeams_Record.effects, 0);
    EXPECT_EQ(Char_SwapCharacterType(nullptr, 1, 0), 0);
}

// Every field below gets a value that differs from what a fresh character would be expected to
// have, so that each check separates what the swap carries over from what it takes from the new
// type or resets.
TEST_F(CharSwapTest, TheSwapTakesTheNewTypeAndKeepsThePlayersState) {
    Game_TypeSwapEffect = 12;
    data[1].abilities = 1u << 17;  // "is_a_girl"
    data[1].layerMasks[kCharLayersHigh] = 0xF0F0;
    data[1].shieldHitPoints = 3;
    // pos stays at the origin, so the effect position checked later, z = 3, can only have come
    // from the centre.
    c->centre = {1.0f, 2.0f, 3.0f};
    c->health = 3;
    c->maxHealth = 5;
    c->charFlags |= 0x4000;
    c->heldItemType = 7;
    // Two bits with opposite fates: 0x8000000 is carried over to the new type and 0x2000000 is
    // dropped.
    c->moveFlags2 |= 0x8000000 | 0x2000000;
    c->playerMoveWords[1] = 99;
    c->ai.bookkeeping[6] = 42;
    c->fadeValue = 0.5f;
    c->stateFlags1 = 0x200000;
    c->partyFlags |= 0x20;  // a player slot's character
    c->controlScript = 1;
    // Clears the record of control script starts, so the count of 1 after the swap belongs to the
    // swap alone.
    GameHooksResetForTests();
    ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1);
    EXPECT_EQ(c->type, &types[1]);
    EXPECT_EQ(c->model, &models[1]);
    EXPECT_EQ(c->typeIndex, 1);
    EXPECT_STREQ(c->name, "beta");
    EXPECT_EQ(CharEffectSeams_Record.effects, 1);
    EXPECT_EQ(CharEffectSeams_Record.lastType, 12);
    EXPECT_EQ(CharEffectSeams_Record.lastPos.z, 3.0f);
    EXPECT_EQ(c->health, 3);
    EXPECT_EQ(c->maxHealth, 5);
    EXPECT_TRUE(c->charFlags & 0x4000);
    EXPECT_EQ(c->heldItemType, 7);
    EXPECT_TRUE(c->moveFlags2 & 0x8000000);
    EXPECT_FALSE(c->moveFlags2 & 0x2000000);
    EXPECT_TRUE(c->moveFlags2 & 0x2000);
    EXPECT_EQ(c->playerMoveWords[1], 99u);
    EXPECT_EQ(c->ai.bookkeeping[6], 42u);
    EXPECT_TRUE(c->moveFlags3 & 0x20000);
    EXPECT_EQ(c->layerMask, 0xF0F0u);
    EXPECT_EQ(c->shieldHits, 3);
    EXPECT_EQ(c->healthLevel, 4);
    EXPECT_EQ(c->fadeValue, 0.0f);
    EXPECT_EQ(c->statusDisplayTime, 2.0f);
    EXPECT_EQ(c->weaponOut, 1.0f);
    // Its control script starts again: with no script set in the level, the
    // party's fallback, which is not player control.
    EXPECT_EQ(ControlScript_Last.starts, 1);
    EXPECT_EQ(ControlScript_Last.character, c);
    EXPECT_STREQ(ControlScript_Last.script, "GeneralParty");
    EXPECT_EQ(c->controlScript, 0);
    GameHooksResetForTests();
    // Not a vehicle: it looks for something to hold (nothing near).
    EXPECT_EQ(Char_GetHeldItem(c), nullptr);
}

TEST_F(CharSwapTest, TransformationsEndFirstAndVehicleAreasShowNoEffect) {
    // A vehicle area suppresses only the effect; the swap itself goes through. The flag is lowered
    // again so that the later effects are counted.
    Area_IsVehicle = 1;
    ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1);
    EXPECT_EQ(CharEffectSeams_Record.effects, 0);
    Area_IsVehicle = 0;
    // SetUp loads types 0 and 1 only, and a swap to a type without a model is refused.
    Load(2);
    ASSERT_NE(TypeSwap_Timed(c, 10.0f, 0, 0, 1), nullptr);  // type 0 for a while
    EXPECT_EQ(CharEffectSeams_Record.effects, 1);
    // The timed swap ends first: back to type 1 (with the effect), then on
    // to type 2 without another.
    ASSERT_EQ(Char_SwapCharacterType(c, 2, 0), 1);
    EXPECT_EQ(c->typeIndex, 2);
    EXPECT_EQ(c->typeSwap, nullptr);
    EXPECT_EQ(SwapRecords.InUse(), 0);
    // Two in all: one when the timed swap began and one when it ended. The step from type 1 to
    // type 2 adds none.
    EXPECT_EQ(CharEffectSeams_Record.effects, 2);
}

TEST_F(CharSwapTest, VerticalSpeedGroundGraceAndHeldItems) {
    const struct {
        const char* name;
        float y, vy;
        bool floor;
        // What the swap must leave behind. A height of 5 is too far above the floor at 0 to snap,
        // so there is no grace time, and the speed is carried over unless it is exactly 0, which
        // is replaced by -0.1.
        float wantVy, wantGrace;
    } cases[] = {
        {"in the air keeps its fall", 5.0f, -3.0f, true, -3.0f, 0.0f},
        {"in the air without ground", 5.0f, 2.0f, false, 2.0f, 0.0f},
        {"a speed of exactly 0 becomes -0.1", 5.0f, 0.0f, false, -0.1f, 0.0f},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        // Built after SetUp, whose ResetAll resets the world query state, and gone again at the
        // end of each round, so one case's floor does not reach the next.
        FakeWorld fake;
        if (k.floor)
            fake.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 0});
        // The bottom point moves with the position: Make placed both at the origin, and one left
        // behind would give the character two different heights.
        c->pos = c->bottomPoint = {0.0f, k.y, 0.0f};
        c->vel = {0.0f, k.vy, 0.0f};
        ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1) << k.name;
        EXPECT_FLOAT_EQ(c->vel.y, k.wantVy) << k.name;
        EXPECT_EQ(c->jumpGraceTime, k.wantGrace) << k.name;
    }
    // Standing: snapped, with ground grace, and never a vertical speed of 0.
    TearDown();
    SetUp();
    FakeWorld fake;
    fake.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 0});
    // A remembered carried item is let go with the rest before the new type
    // looks for one: nothing remembers the given-up record.
    GizItemType kind = {};
    // Locator 0 is where this kind of item is held; the item must also be marked available before
    // it can be picked up.
    kind.holdLocator.locator = 0;
    GizItem thing;
    thing.type = &kind;
    thing.flagsB = kGizItemAvailable;
    // The item is remembered in usableItem as well as carried, so the swap has two references to
    // drop, and both are checked below together with the item's own carried flag.
    c->usableItem = Char_PickUpItem(c, &thing, 0, 0, 0, 0.0f, 1);
    ASSERT_NE(c->usableItem, nullptr);
    ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1);
    // On the floor the swap grants 0.2 of ground grace, against 0 for the airborne cases in the
    // table.
    EXPECT_EQ(c->jumpGraceTime, 0.2f);
    EXPECT_NE(c->vel.y, 0.0f);
    EXPECT_EQ(c->usableItem, nullptr);
    EXPECT_EQ(Char_FirstCarried(c), nullptr);
    EXPECT_FALSE(thing.flagsB & kGizItemCarried);
    // A vehicle type holds nothing.
    data[0].flagWords[1] = 1u << 31;
    // The bit set on the line above is in type 0's game data, so the swap goes back from type 1 to
    // type 0. This is a different mark from the vehicle bit in kindFlags that the tilt test uses.
    ASSERT_EQ(Char_SwapCharacterType(c, 0, 1), 1);
    EXPECT_EQ(Char_GetHeldItem(c), nullptr);
}

TEST_F(CharSwapTest, ASlidingCharacterKeepsItsHorizontalSpeed) {
    FakeWorld fake;
    // A slippery slope: the last value is the surface normal, of unit length since 0.36 + 0.64 =
    // 1. Both the surface type and the slide context below are set, so the new type finds the
    // conditions for sliding still there.
    fake.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, kSurfaceSlippy, {0.6f, 0.8f, 0.0f}});
    c->ctx.contextId = int16_t(CharContextId_Slide);
    c->vel = {1.5f, 0.0f, -2.5f};
    ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1);
    EXPECT_EQ(c->ctx.contextId, CharContextId_Slide);  // the new type slides on
    EXPECT_EQ(c->vel.x, 1.5f);
    EXPECT_EQ(c->vel.z, -2.5f);
    EXPECT_NE(c->vel.y, 0.0f);
}

// Both types carry the vehicle kind; the tilt is carried over for a swap from one vehicle type to
// another.
TEST_F(CharSwapTest, VehiclesKeepTheirTiltBetweenVehicleTypes) {
    types[0].kindFlags = types[1].kindFlags = kKindVehicle;
    c->tilt[0] = 1234;
    ASSERT_EQ(Char_SwapCharacterType(c, 1, 0), 1);
    EXPECT_EQ(c->tilt[0], 1234);
}

TEST_F(CharSwapTest, ThePlayersFormSwitchSwapsTheirOwnCharacter) {
    // The player list is set up and freed by hand here, since this fixture does not do it;
    // CharPreloadTest does so in its SetUp and TearDown.
    PlayerList_Init();
    *Players_Get(0) = {0, 1, -1, 0, 0.0f};
    // The form switch finds the character to change through the player slot, so the slot has to
    // point at it first.
    PlayerCharacters[0] = c;
    PlayerList_ApplyForm(2);
    EXPECT_EQ(c->type, &types[1]);
    EXPECT_EQ(c->typeIndex, 1);
    PlayerList_Free();
}

// ---- The players at level start ----------------------------------------------------

struct CharPlayersTest : CharCreateTest {
    // The level's own list names types 0 and 1, both loaded. Tests that set no other source of
    // players therefore get two of them.
    void SetUp() override {
        CharCreateTest::SetUp();
        LevelText_Loads.playerCharacters[0] = 0;
        LevelText_Loads.playerCharacters[1] = 1;
        LevelText_Loads.playerCharacters[2] = -1;
    }
};

TEST_F(CharPlayersTest, ALevelWithoutPlayersMakesNone) {
    level.flags = 0;
    // A pointer left from an earlier level: the call must clear the slots even when it goes on to
    // make nobody.
    PlayerCharacters[3] = &records[5];
    Players_CreateForLevel();
    EXPECT_EQ(PlayerCharacters[3], nullptr);
    EXPECT_EQ(Players_Count, 0);
    EXPECT_EQ(PartyIndexTable[63], -1);
    EXPECT_FALSE(records[0].charFlags & kCharFlagInUse);
}

namespace {
// The warning hook is a lambda that captures nothing, so the lines it receives are collected in a
// variable it can reach without one.
std::vector<std::string> CharCreateTest_warnings;
}  // namespace

TEST_F(CharPlayersTest, FreshSelectionGivesControlToTheFirstPlayer) {
    SavedTypes[0] = 0;
    SavedTypes[1] = 600;  // outside the types: skipped with a warning
    SavedTypes[2] = 3;    // not loaded: skipped with a warning naming it
    SavedTypes[3] = 1;
    SavedTypes[4] = -1;
    freePlay = 1;  // the saved party is used
    // Each record keeps its own index as its start slot, and the level's own
    // characters were made first: the players get records 1 and 2.
    for (int32_t i = 0; i < kRecords; ++i)
        records[i].spawnSlot = uint8_t(i);
    records[0].charFlags = kCharFlagInUse;
    // Values the call has to overwrite: the checks compare the saved health with that of the new
    // characters.
    SavedChars[0].health = SavedChars[1].health = 9;
    std::vector<std::string>& warnings = CharCreateTest_warnings;
    warnings.clear();
    QoSetWarningHook([](const char* line) { CharCreateTest_warnings.push_back(line); });
    Players_CreateForLevel();
    // The hook is removed right after the call, so that warnings from later steps do not change
    // the count checked below.
    QoSetWarningHook(nullptr);
    // Five entries give two players: type 0, then 600 and 3 skipped, then type 1, then the end
    // mark. The skipped ones leave no gap, so type 1 becomes player 1.
    ASSERT_EQ(Players_Count, 2);
    GameObject* p0 = PlayerCharacters[0];
    GameObject* p1 = PlayerCharacters[1];
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p0, &records[1]);
    EXPECT_EQ(p0->playerIndex, 0);
    EXPECT_EQ(p1->playerIndex, 1);
    EXPECT_EQ(p0->slotRecord, Players_SlotRecord(0));
    EXPECT_NE(p0->torpedoStock, nullptr);
    EXPECT_NE(p0->torpedoStock, p1->torpedoStock);
    EXPECT_TRUE(p0->ai.flags & kCharAIFlagSetUp);
    EXPECT_TRUE(p0->modeFlags & 0x2);
    EXPECT_EQ(p0->walkSpeedOverride, 1e9f);
    EXPECT_TRUE(p0->moveFlags3 & 0x1000);
    EXPECT_EQ(p0->lastContactId, -1);
    // No selection: the first player steers the character of player slot 0,
    // whichever record holds it; the others are not steered. Each player
    // slot's saved record keeps its character's health.
    EXPECT_TRUE(p0->charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(p1->charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(SavedChars[0].health, p0->health);
    EXPECT_EQ(SavedChars[1].health, p1->health);
    EXPECT_EQ(p0->labelValue, 0);
    EXPECT_EQ(p0->typeIndex, 0);
    EXPECT_EQ(p1->typeIndex, 1);
    EXPECT_EQ(CharCreateSeams_Record.actionSetups, 2);
    EXPECT_EQ(CharCreateSeams_Record.actionSetups2, 2);
    // The types that made no character: the one outside the types and the
    // one whose model is not loaded, each named.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("type 600"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("delta"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find("model"), std::string::npos) << warnings[1];

    // With every record taken the players are skipped, and said so.
    for (int32_t i = 0; i < kRecords; ++i)
        records[i] = GameObject{};
    for (int32_t i = 0; i < kRecords; ++i)
        records[i].charFlags = kCharFlagInUse;
    // Ends the list after type 0, so the full array can cause just one warning. It names "alpha"
    // and the lack of a record, where the earlier one for "delta" spoke of the model.
    SavedTypes[1] = -1;
    warnings.clear();
    QoSetWarningHook([](const char* line) { CharCreateTest_warnings.push_back(line); });
    Players_CreateForLevel();
    QoSetWarningHook(nullptr);
    EXPECT_EQ(Players_Count, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("alpha"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("record"), std::string::npos) << warnings[0];
}

TEST_F(CharPlayersTest, EachLevelStartTakesTorpedoStocksAfresh) {
    // Twenty level starts of two players each: far more than the pool's 16
    // records. As in a level change, the slots are let go and the character
    // records made afresh before each start: the records go back all the same.
    for (int32_t round = 0; round < 20; ++round) {
        // Overwriting the records drops their torpedoStock pointers, so the stocks cannot be found
        // through the characters afterwards. Twenty rounds take 40 stocks from a pool of 16;
        // without a return in each round the pool would be empty in the ninth.
        Players_ClearSlots();
        for (int32_t i = 0; i < kRecords; ++i)
            records[i] = GameObject{};
        Players_CreateForLevel();
        ASSERT_EQ(Players_Count, 2) << round;
        ASSERT_NE(PlayerCharacters[0]->torpedoStock, nullptr) << round;
        ASSERT_NE(PlayerCharacters[1]->torpedoStock, nullptr) << round;
    }
}

TEST_F(CharPlayersTest, APlayersTypeSwapOutlivesTheLevelStartAndOthersGoBack) {
    TypeSwapRecord* player = SwapRecords.Take();
    TypeSwapRecord* other = SwapRecords.Take();
    ASSERT_TRUE(player && other);
    // A swap record outlives the level start if its playerSlot names a player; 0xFF names none, so
    // that record goes back to the pool.
    player->playerSlot = 0;
    other->playerSlot = 0xFF;  // a computer character's
    Players_CreateForLevel();
    ASSERT_NE(PlayerCharacters[0], nullptr);
    EXPECT_TRUE(player->inUse);
    EXPECT_FALSE(other->inUse);
    // The kept record has no link to the new character until this call, which finds the character
    // through playerSlot.
    CharMods_LinkToPlayers();
    EXPECT_EQ(PlayerCharacters[0]->typeSwap, player);
}

TEST_F(CharCreateTest, AReleasedTorpedoStockGoesBackToThePoolAndItsPointerIsCleared) {
    void* taken[kTorpedoPacketRecords];
    for (void*& r : taken)
        ASSERT_NE(r = TorpedoPacket_Take(), nullptr);
    EXPECT_EQ(TorpedoPacket_Take(), nullptr);
    void* stock = taken[5];
    TorpedoPacket_Release(&stock);
    EXPECT_EQ(stock, nullptr);
    // With the pool exhausted, the one released record is the only one free, so the next take must
    // return the same address.
    EXPECT_EQ(TorpedoPacket_Take(), taken[5]);
    int32_t outside = 0;
    void* foreign = &outside;
    TorpedoPacket_Release(&foreign);  // not the pool's: only let go
    EXPECT_EQ(foreign, nullptr);
    // The pool was full of taken records again, and a foreign pointer must not add to it: one more
    // take still fails. The last line shows that a null argument is accepted too.
    EXPECT_EQ(TorpedoPacket_Take(), nullptr);
    TorpedoPacket_Release(nullptr);
}

TEST_F(CharPlayersTest, ASelectionRestoresTheSavedPartyOnTheSameLevel) {
    SavedTypes[0] = 1;
    SavedTypes[1] = 0;
    SavedTypes[2] = -1;
    SavedChars[0] = {};
    // Control is saved the other way round from the default, in which the first player steers, so
    // the checks below prove that it was restored.
    SavedChars[0].playerControlled = 0;
    SavedChars[0].ready = 1;
    SavedChars[0].health = 3;
    SavedChars[0].timer = 4.5f;
    SavedChars[1] = {};
    SavedChars[1].playerControlled = 1;
    int suit = 0;
    // Only the address matters: the pointer must come back unchanged in p0->custom.
    SavedCustom[0] = &suit;
    SavedTorpedoCount[0] = 2;
    // The saved state counts only if it was made on the level now starting; the next test points
    // this at another level and gets none of it back.
    playedLevel = &level;
    CharSelect_State = 1;
    freePlay = 1;
    Players_CreateForLevel();
    GameObject* p0 = PlayerCharacters[0];
    GameObject* p1 = PlayerCharacters[1];
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    EXPECT_FALSE(p0->charFlags & kCharFlagPlayerControlled);
    EXPECT_TRUE(p1->charFlags & kCharFlagPlayerControlled);
    EXPECT_TRUE(p0->stateFlags1 & 0x200000);
    // The restored health is limited to what the new character can have, so the expected value
    // allows for a maximum below 3.
    EXPECT_EQ(p0->health, std::min<int>(3, p0->maxHealth));
    EXPECT_EQ(p0->partyTimer, 4.5f);
    EXPECT_EQ(p0->custom, &suit);
    const auto* stock = static_cast<const TorpedoPacket*>(p0->torpedoStock);
    EXPECT_EQ(stock->count, 2);
    EXPECT_EQ(stock->armTime, kTorpedoArmTime) << "restored armed";
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(stock->positions[i].x, p0->pos.x) << "at the character, not the origin";
        EXPECT_EQ(stock->positions[i].z, p0->pos.z);
    }
    EXPECT_EQ(CharSelect_State, 0);  // cleared at the end
}

// The saved types still choose the party, but the rest stays unused: no ready flag, no custom
// pointer and a torpedo count of 0.
TEST_F(CharPlayersTest, ASelectionFromAnotherLevelRestoresNothing) {
    SavedTypes[0] = 1;
    SavedTypes[1] = -1;
    SavedChars[0] = {};
    SavedChars[0].ready = 1;
    SavedChars[0].playerControlled = 1;
    SavedTorpedoCount[0] = 2;
    int suit = 0;
    SavedCustom[0] = &suit;
    LevelData other = {};
    playedLevel = &other;
    CharSelect_State = 1;
    freePlay = 1;
    Players_CreateForLevel();
    GameObject* p0 = PlayerCharacters[0];
    ASSERT_NE(p0, nullptr);
    EXPECT_TRUE(p0->charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(p0->stateFlags1 & 0x200000);
    EXPECT_EQ(p0->custom, nullptr);
    EXPECT_EQ(static_cast<TorpedoPacket*>(p0->torpedoStock)->count, 0);
}

TEST_F(CharPlayersTest, TheTwoPlayersAreExchangedInAVehicleArea) {
    // The first case meets every condition for the exchange, and each of the others breaks one:
    // the area is a bonus or no vehicle area, the front end has switched the party, the first
    // player is steered as well, or the remembered types differ from the saved ones.
    const struct {
        const char* name;
        uint32_t area;
        uint8_t frontEnd;
        uint8_t firstControlled;
        int16_t remembered;
        bool exchanged;
    } cases[] = {
        {"vehicle area", kAreaFlagVehicle, 0, 0, 0, true},
        {"bonus area", kAreaFlagVehicle | kAreaFlagBonus, 0, 0, 0, false},
        {"not a vehicle area", 0, 0, 0, 0, false},
        {"front-end switch", kAreaFlagVehicle, 1, 0, 0, false},
        {"the first player steered too", kAreaFlagVehicle, 0, 1, 0, false},
        {"other types remembered", kAreaFlagVehicle, 0, 0, 1, false},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        SavedTypes[0] = 0;
        SavedTypes[1] = 1;
        SavedTypes[2] = -1;
        SavedChars[0].playerControlled = k.firstControlled;
        SavedChars[1].playerControlled = 1;
        PartySource_Current.types[0] = k.remembered;
        PartySource_Current.types[1] = 1;
        // The hub flag has the saved party used; the area change classified
        // the area.
        area.flags = k.area | kAreaFlagHub;
        // Set by hand because ResetAll has zeroed it. An area with both the vehicle and the bonus
        // flag gives 0 here.
        Area_IsVehicleNotBonus = (k.area & kAreaFlagVehicle) && !(k.area & kAreaFlagBonus);
        FrontEnd_PartySwitch = k.frontEnd;
        CharSelect_State = 2;
        Players_CreateForLevel();
        ASSERT_NE(PlayerCharacters[0], nullptr) << k.name;
        ASSERT_NE(PlayerCharacters[1], nullptr) << k.name;
        EXPECT_EQ(PlayerCharacters[0]->typeIndex, k.exchanged ? 1 : 0) << k.name;
        EXPECT_EQ(PlayerCharacters[1]->typeIndex, k.exchanged ? 0 : 1) << k.name;
        // The selection state is used up by the level start whether or not the exchange took
        // place.
        EXPECT_EQ(CharSelect_State, 0) << k.name;
    }
}

TEST_F(CharPlayersTest, AnAdventureRowGivesThePlayersAndTheLoadedExtras) {
    // Three pairs: the players' types, their second choices and the extras.
    const QuestForgeRow row = {{1, 0}, {3, 1}, {-5, 0}};
    QuestForgeRecord adventure = {1, &row, 1, 0};
    QUESTFORGE = &adventure;
    Players_CreateForLevel();
    // Players 1 and 0, the extras (the first clamped to -1 and not loaded:
    // an empty place) and the second choices (3 is not loaded).
    ASSERT_EQ(Players_Count, 4);
    // In order: players 1 and 0, then extra 0, then second choice 1. The entries that could not be
    // made are passed over, so the four characters fill slots 0 to 3 without a gap.
    const int16_t want[4] = {1, 0, 0, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(PlayerCharacters[i]->typeIndex, want[i]) << i;
    for (int32_t i = 0; i < kRecords; ++i)
        records[i] = GameObject{};
    adventure.partyFlag = 0;
    Players_CreateForLevel();
    // With partyFlag cleared, the extras and second choices are left out and only the row's two
    // players remain.
    EXPECT_EQ(Players_Count, 2);
}

TEST_F(CharPlayersTest, AdventurePlayTakesTheRostersKindFourEntries) {
    const struct {
        const char* name;
        uint8_t frontEnd;
        bool built;
        int16_t pair[2];
        int32_t count;
        int16_t want[4];
    } cases[] = {
        {"both picked the first: it is doubled", 0, false, {-1, -1}, 3, {1, 1, 0}},
        {"the front-end switch keeps it single", 1, false, {-1, -1}, 2, {1, 0}},
        {"a built level appends the pair's new types", 0, true, {0, 3}, 4, {1, 1, 0, 3}},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        // Done after SetUp, which rebuilds the model table each round. The last case needs type 3
        // loaded to append it.
        Load(3);
        QuestForge_Play = 1;
        PartySource_Current.entries[0] = {1, {0, 0}, 4};
        PartySource_Current.entries[1] = {0, {0, 0}, 2};  // not kind 4
        PartySource_Current.entries[2] = {0, {0, 0}, 4};
        // Both players picked type 1, which is the roster's first entry of kind 4; that is what
        // makes the first case list it twice.
        CharSelect_Players[0] = CharSelect_Players[1] = 1;
        FrontEnd_PartySwitch = k.frontEnd;
        if (k.built)
            level.flags2 |= kLevelFlag2BuiltByBuilder;
        // In the built case the pair is {0, 3}: type 0 is already among {1, 1, 0}, so only 3 is
        // added. A pair of -1 adds nothing.
        Builder_PlayerPair[0] = k.pair[0];
        Builder_PlayerPair[1] = k.pair[1];
        Players_CreateForLevel();
        ASSERT_EQ(Players_Count, k.count) << k.name;
        for (int32_t i = 0; i < k.count; ++i)
            EXPECT_EQ(PlayerCharacters[i]->typeIndex, k.want[i]) << k.name << " " << i;
    }
}

TEST_F(CharPlayersTest, ABuiltLevelOutsideTheTestStartsWithTheBuildersPair) {
    level.flags2 |= kLevelFlag2BuiltByBuilder;
    Builder_PlayerPair[0] = 2;  // not loaded: its place stays empty
    Builder_PlayerPair[1] = 1;
    Players_CreateForLevel();
    // Type 2 makes no character, so type 1 moves up to player 0.
    ASSERT_EQ(Players_Count, 1);
    EXPECT_EQ(PlayerCharacters[0]->typeIndex, 1);
    // While the builder tests the level its own list is used.
    for (int32_t i = 0; i < kRecords; ++i)
        records[i] = GameObject{};
    Builder_TestWord = 1;
    Players_CreateForLevel();
    Builder_TestWord = 0;
    ASSERT_EQ(Players_Count, 2);
    EXPECT_EQ(PlayerCharacters[0]->typeIndex, 0);
}

// ---- The model preloader --------------------------------------------------------------

// Every type has a collection entry; without a save buffer all of them are
// owned.
struct CharPreloadTest : CharCreateTest {
    // Adds what the preloader chooses from: the player list with its forms and a collection entry
    // for each type.
    void SetUp() override {
        CharCreateTest::SetUp();
        PlayerList_Init();
        for (int16_t t = 0; t < kTypes; ++t)
            entries[t] = CollectionEntry{t, 0, 255, 0, 0, 0, "", 0.0f, 0.0f};
        Collection_SetEntriesForTests(entries, kTypes);
    }
    void TearDown() override {
        // save is owned by the fixture and freed only when the fixture is destroyed, so the global
        // pointer to it must be dropped first.
        g_saveGameData = nullptr;
        PlayerList_Free();
        CharCreateTest::TearDown();
    }
    CollectionEntry entries[kTypes] = {};
    std::unique_ptr<SaveGameData> save;
};

TEST_F(CharPreloadTest, PicksAmongTheUnlockedTypesByTheRandomValue) {
    UnloadAll();
    types[3].kindFlags = kKindCurio;  // never preloaded
    for (int32_t round = 0; round < 4; ++round) {
        // A pending load stops the preloader, and queued jobs use up job records, so both are
        // cleared before each round.
        CharModels_SetPending(-1);
        QoJobsFlushPending();
        // Works out the next random value without drawing it, so it must be read before
        // PreloadNext draws. Types 0, 1 and 2 share the range in steps of 21846: a current value
        // of 3 gives 28264 and picks 1, while 5 gives 47106 and picks 2. The largest value, 65535,
        // still gives 2.
        const uint32_t next = (uint32_t(Rand16Peek()) * 9421u + 1u) & 0xFFFFu;
        const int32_t expected = int32_t(next / 21846);
        CharModels_PreloadNext();
        EXPECT_EQ(CharModels_GetPending(), expected) << round;
    }
    // Vehicles, curios and locked types are left out; one left is taken.
    types[0].kindFlags = kKindVehicle;
    save = std::make_unique<SaveGameData>();
    g_saveGameData = save.get();
    // Type 0 is unlocked but now a vehicle, type 3 is unlocked but a curio, and type 2 stays
    // locked. That leaves type 1 whatever the random value is.
    for (int32_t t : {0, 1, 3})
        Collection_UnlockBytes()[t] = 1;
    CharModels_SetPending(-1);
    CharModels_PreloadNext();
    EXPECT_EQ(CharModels_GetPending(), 1);
    // None left: nothing starts.
    Load(1);
    CharModels_SetPending(-1);
    CharModels_PreloadNext();
    EXPECT_EQ(CharModels_GetPending(), -1);
}

TEST_F(CharPreloadTest, ALoadThatCannotBeStartedLeavesNothingPending) {
    // The job runner is not running here: started loads stay queued until
    // all eight job records are taken; the ninth cannot start.
    UnloadAll();
    int32_t started = 0;
    // The limit of 64 only keeps the loop finite; it is expected to stop at the break after eight
    // successful starts.
    for (; started < 64; ++started) {
        CharModels_SetPending(-1);
        CharModels_PreloadNext();
        if (CharModels_GetPending() == -1)
            break;
    }
    EXPECT_EQ(started, 8);
    EXPECT_EQ(CharModels_GetPending(), -1);
}

TEST_F(CharPreloadTest, FormsThenHintsComeFirst) {
    UnloadAll();
    Load(0);
    *Players_Get(0) = {0, 0, 3, 0, 0.0f};  // its first form is loaded
    *Players_Get(1) = {1, -1, 2, 0, 0.0f};
    // The first forms of all players come before any second form. Type 0 is already loaded and -1
    // is no type, so the search moves on to the second forms and finds type 3.
    CharModels_PreloadNext();
    EXPECT_EQ(CharModels_GetPending(), 3);  // formB of player 1 after two formA misses
    CharModels_SetPending(-1);
    Load(3);
    Load(2);
    // With types 0, 2 and 3 loaded no form is left to fetch, and the hint list supplies type 1.
    Collection_HintLists[1][0] = 1;
    CharModels_PreloadNext();
    EXPECT_EQ(CharModels_GetPending(), 1);
}

TEST_F(CharPreloadTest, Gates) {
    const struct {
        const char* name;
        void (*set)(CharPreloadTest* t);
    } cases[] = {
        {"254 models loaded", [](CharPreloadTest* t) { t->table.modelCount = 254; }},
        {"a load pending", [](CharPreloadTest*) { CharModels_SetPending(1); }},
        {"the second slot loads", [](CharPreloadTest*) { Game_SecondLoadSlotBusy = 1; }},
        {"memory low",
         [](CharPreloadTest*) {
             // u = 6750: the free part must be at least 1024.
             CharModel_Memory = {1000, 7750, 6727};
         }},
        {"memory top below its start",
         [](CharPreloadTest*) {
             CharModel_Memory = {1000, 999, 0};
         }},
        {"hub without a player centre",
         [](CharPreloadTest* t) {
             t->area.flags = kAreaFlagHub;
             PlayerCharacters[0] = &t->records[0];
         }},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        // Leaves plenty to load, so that only the gate can stop the preloader. It has to come
        // before k.set, because it zeroes the modelCount that the first case raises.
        UnloadAll();
        k.set(this);
        // One case begins with a load pending, so the check is for an unchanged value and not for
        // -1.
        const int32_t pendingBefore = CharModels_GetPending();
        CharModels_PreloadNext();
        EXPECT_EQ(CharModels_GetPending(), pendingBefore) << k.name;
    }
    // 253 models and just enough memory: it goes on.
    TearDown();
    SetUp();
    UnloadAll();
    // One below the limit of 254. Only the count is raised; the table still has no entry for any
    // type, so all of them are candidates.
    table.modelCount = 253;
    CharModel_Memory = {1000, 7750, 6726};
    CharModels_PreloadNext();
    EXPECT_NE(CharModels_GetPending(), -1);
}

// Shared between the test and the job thread, hence atomic. The test sets g_holdRunner to keep the
// job running, and the job sets g_runnerHeld to report that it has begun.
std::atomic<bool> g_holdRunner{false};
std::atomic<bool> g_runnerHeld{false};
// A job that does nothing but occupy the runner until the test lets it go, so that the runner is
// busy for as long as the test needs.
void HoldRunner(void*, uintptr_t, uintptr_t) {
    g_runnerHeld = true;
    while (g_holdRunner.load())
        plat::os::sleepMs(1);
}

// Starts the job runner: in a process of its own.
struct CharPreloadIsolated : CharPreloadTest {};

TEST_F(CharPreloadIsolated, WaitsWhileTheJobRunnerIsBusyThenForTheDelay) {
    UnloadAll();
    ASSERT_GE(bgProcInit(), 0);
    // Must be set before the job starts, or the job could find it false and finish at once.
    g_holdRunner = true;
    g_runnerHeld = false;
    ASSERT_EQ(QoJobStart(HoldRunner, nullptr, 0, 0), 1);
    // The job begins on another thread at some later moment. The wait is bounded, so a runner that
    // never starts fails the assertion below instead of hanging the test.
    for (int i = 0; i < 4000 && !g_runnerHeld.load(); ++i)
        plat::os::sleepMs(1);
    ASSERT_TRUE(g_runnerHeld.load());
    CharModels_PreloadDelay = 0.0f;
    CharModels_PreloadNext();
    // Finding the runner busy sets the delay to 0.1 and starts nothing.
    EXPECT_EQ(CharModels_PreloadDelay, 0.1f);
    EXPECT_EQ(CharModels_GetPending(), -1);
    g_holdRunner = false;
    for (int i = 0; i < 4000 && QoJobGetCurrent(); ++i)
        plat::os::sleepMs(1);
    ASSERT_EQ(QoJobGetCurrent(), nullptr);
    // Idle now: the delay runs down by the frame time first.
    CharModels_PreloadNext();
    // One frame of 0.05 has gone from 0.1. The next call brings it to about 0, with a small margin
    // for rounding, and still starts no load; that takes a further call with the delay already
    // used up.
    EXPECT_FLOAT_EQ(CharModels_PreloadDelay, 0.05f);
    EXPECT_EQ(CharModels_GetPending(), -1);
    CharModels_PreloadNext();
    EXPECT_LE(CharModels_PreloadDelay, 0.0f + 1e-6f);
    EXPECT_EQ(CharModels_GetPending(), -1);
    GameFrameTime = 0.05f;
    CharModels_PreloadDelay = 0.0f;
    CharModels_PreloadNext();
    EXPECT_EQ(CharModels_PreloadProgress, 0.0f);
    // The load runs on the job thread (these types have no definitions to
    // load); it is over before the fixture goes.
    for (int i = 0; i < 4000 && (QoJobGetCurrent() || bgProcQueuedCount() > 0); ++i)
        plat::os::sleepMs(1);
    EXPECT_TRUE(bgProcStop(2000));
}

}  // namespace charcreate_test
