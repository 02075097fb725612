// The game's answers to the AI module: type and list lookups, speeds,
// origins, characters by name and slot, the graph file's game block and the
// link-flag conversion, and the none values for null records.
#include "game/ai/AIGameHooks.h"

#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Position in this table is the type id: Krolin is 2, Thief 3 and Archer 5. The tests write these
// ids as plain numbers, so reordering the names breaks them.
constexpr const char* kHookTypeNames[] = {"Guard", "Pelwin",     "Krolin",
                                          "Thief", "Glide_Pack", "Archer"};
// Sizes the fixture's arrays and must equal the number of names above. Tests also use 6 as the
// first type id past the end.
constexpr int32_t kHookTypes = 6;

class AIGameHooksTest : public ::testing::Test {
protected:
    // Reset comes first, so that nothing a previous test left in the globals survives; the type
    // records are filled before they are handed over.
    void SetUp() override {
        Reset();
        for (int32_t i = 0; i < kHookTypes; ++i) {
            types[i].fileName = kHookTypeNames[i];
            types[i].typeId = int16_t(i);
            types[i].gameData = &data[i];
        }
        CharList_Set(types, kHookTypes);
        // Has to follow Reset, which clears these ids; the floating and deactivated checks compare
        // a character's context with them.
        CharContextIds_SetAll();
        // The trailing parentheses value-initialise the array, so characters start with a zero
        // position, which the warp test counts on.
        chars.reset(new GameObject[kChars]());
        GameObjects = chars.get();
        NumGameObjects = kChars;
        savedFrameTime = GameFrameTime;
    }
    // Runs before the fixture's members are destroyed, so the globals let go of the character
    // array while it still exists. The variant goes back to a fixed value, not to a saved one.
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        GameVariant = kGameVariantTavi2;
        Reset();
    }
    static void Reset() {
        AIGameHooksResetForTests();
        AIPlugsResetForTests();
        CharListsResetForTests();
        CharContextIdsResetForTests();
        GameObjectsResetForTests();
        Players_ClearSlots();
        // These hold plain pointers into a fixture's character array, which is freed with its
        // test.
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
    }
    // Puts one slot in play with the given type. Fields it doesn't set keep their values when a
    // test takes the same slot again, so looping tests must set or clear those themselves.
    GameObject* Char(int32_t i, int32_t typeId) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->type = &types[typeId];
        // 255 stands for no spawn locator. A zero here would select the first locator instead.
        c->ai.placementIndex = 255;
        return c;
    }

    // Also serves as the first slot number past the end in the slot lookup test.
    static constexpr int32_t kChars = 8;
    CharTypeInfo types[kHookTypes] = {};
    CharTypeData data[kHookTypes] = {};
    std::unique_ptr<GameObject[]> chars;
    float savedFrameTime = 0.0f;
};

// The level list Guard, Pelwin, Thief, Krolin, Archer and the named list
// "Hero", "Sidekick": the listed numbering skips the excluded names and
// keeps the others consecutive.
TEST_F(AIGameHooksTest, TypeListLookupsBothWays) {
    // A level position is not a type id: position 2 holds type 3 (Thief) and position 3 holds type
    // 2 (Krolin). The entry with type id -1 ends the list.
    const AIGameTypeListEntry level[] = {{0, 0}, {1, 0}, {3, 0}, {2, 0}, {5, 0}, {-1, 0}};
    const char* const named[] = {"Hero", "Sidekick"};
    AIGame_LevelTypes = level;
    AIGame_NamedChars = named;
    AIGame_NamedCount = 2;
    // In both numberings 64 stands for "everyone" and 255 for not found. The listed numbers start
    // with the named characters, Hero 0 and Sidekick 1, then go on through the level list: Guard
    // 2, Thief 3, Archer 4. Pelwin and Krolin are left out and take no number.
    struct Case {
        const char* name;
        uint32_t level;
        uint32_t listed;
    } cases[] = {
        {"everyone", 64, 64}, {"EVERYONE", 64, 64}, {"Guard", 0, 2},  {"pelwin", 1, 255},
        {"Thief", 2, 3},      {"Krolin", 3, 255},   {"Archer", 4, 4}, {"Sidekick", 255, 1},
        {"Nobody", 255, 255}, {nullptr, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AIGame_FindLevelType(c.name), c.level) << (c.name ? c.name : "null");
        EXPECT_EQ(AIGame_FindListedType(c.name), c.listed) << (c.name ? c.name : "null");
        // Leaves out the 64 and 255 answers, which have no name to convert back to.
        if (c.listed < 64) {
            EXPECT_STREQ(AIGame_ListedTypeName(int32_t(c.listed)), c.name);
        }
        // Compared with the type table's spelling rather than the searched word, because "pelwin"
        // is found without regard to case while this comparison is exact.
        if (c.level < 64) {
            EXPECT_STREQ(AIGame_LevelTypeName(int32_t(c.level)),
                         types[level[c.level].typeId].fileName);
        }
    }
    // Index 4 happens to give Archer both ways: level position 4 holds type 5, and listed number 4
    // is two named characters plus Guard and Thief before it. Index 64 means "everyone" in a
    // search but has no type id or name of its own.
    struct IndexCase {
        int32_t index;
        int32_t typeId;
        const char* listed;
    } indexes[] = {{0, 0, "Hero"},     {4, 5, "Archer"},  {5, -1, nullptr}, {6, -1, nullptr},
                   {255, -1, nullptr}, {-1, -1, nullptr}, {64, -1, nullptr}};
    for (const IndexCase& c : indexes) {
        EXPECT_EQ(AIGame_LevelTypeId(c.index), c.typeId) << c.index;
        EXPECT_STREQ(AIGame_ListedTypeName(c.index), c.listed) << c.index;
    }
    EXPECT_EQ(AIGame_LevelTypeName(5), nullptr);  // the end mark
    // With no level list set, the lookups give their none values instead of reading through the
    // pointer.
    AIGame_LevelTypes = nullptr;
    EXPECT_EQ(AIGame_LevelTypeName(0), nullptr);
    EXPECT_EQ(AIGame_FindLevelType("Guard"), 255u);
}

// A level list without an end mark is read for 64 positions at most.
TEST_F(AIGameHooksTest, LevelListIsReadForSixtyFourPositionsAtMost) {
    // Every entry has type 0 and none has -1, so nothing in the data stops the search; the
    // position limit has to.
    std::vector<AIGameTypeListEntry> level(80, AIGameTypeListEntry{0, 0});
    level[70].typeId = 5;  // beyond the 64 positions: never found
    AIGame_LevelTypes = level.data();
    EXPECT_EQ(AIGame_FindLevelType("Archer"), 255u);
    // Position 63 is the last one readable. Position 70 holds a real entry, yet answers -1 because
    // the limit applies to direct lookups too.
    EXPECT_EQ(AIGame_LevelTypeId(63), 0);
    EXPECT_EQ(AIGame_LevelTypeId(70), -1);
}

TEST_F(AIGameHooksTest, TypeTableLookupsCheckTheirRanges) {
    // Names match without regard to case, and the result is the table position, 3 for Thief.
    EXPECT_EQ(AIGame_FindTypeId("thief"), 3);
    EXPECT_EQ(AIGame_FindTypeId("Nobody"), -1);
    EXPECT_EQ(AIGame_FindTypeId(nullptr), -1);
    // Id 6 equals the registered count, so it tests the upper edge exactly; 1000 lies far past it.
    struct Case {
        int32_t typeId;
        const char* name;
    } cases[] = {{0, "Guard"}, {5, "Archer"}, {6, nullptr}, {-1, nullptr}, {1000, nullptr}};
    for (const Case& c : cases)
        EXPECT_STREQ(AIGame_TypeName(c.typeId), c.name) << c.typeId;

    // Carried items: "NONE" for column -1, nothing outside the columns or
    // the table; a name no column holds gives column 0 as column 0 does.
    struct ItemCase {
        // Types 9 and -1 are outside the table. Column 0 of type 0 is a valid place that holds no
        // name, so it gives null as well.
        int32_t typeId;
        int32_t column;
        const char* name;
    } items[] = {{0, -1, "NONE"}, {0, 5, nullptr},  {0, -2, nullptr},
                 {9, 0, nullptr}, {-1, 1, nullptr}, {0, 0, nullptr}};
    for (const ItemCase& c : items)
        EXPECT_STREQ(AIGame_TypeItemName(c.typeId, c.column), c.name)
            << c.typeId << " " << c.column;
    // The reverse of the "NONE" name for column -1, in any case. Unknown names, unknown types and
    // null all give 0, so a 0 alone does not tell a found item from a missing one.
    EXPECT_EQ(AIGame_FindTypeItem(0, "none"), -1);
    EXPECT_EQ(AIGame_FindTypeItem(0, "Sword"), 0);
    EXPECT_EQ(AIGame_FindTypeItem(9, "Sword"), 0);
    EXPECT_EQ(AIGame_FindTypeItem(0, nullptr), 0);
}

TEST_F(AIGameHooksTest, MoveModeWordsAndSpeeds) {
    struct Case {
        const char* word;
        bool taken;
        uint8_t mode;
    } cases[] = {{"RUN", true, 0},     {"walk", true, 1}, {"TipToe", true, 2},
                 {"Sprint", false, 9}, {"", false, 9},    {nullptr, false, 9}};
    for (const Case& c : cases) {
        // Starting at 9, which is no mode, shows that a refused word leaves the caller's value
        // untouched.
        uint8_t mode = 9;
        EXPECT_EQ(AIGame_ParseMoveMode(c.word, &mode), c.taken) << (c.word ? c.word : "null");
        EXPECT_EQ(mode, c.mode) << (c.word ? c.word : "null");
    }

    data[0].runSpeed = 6.0f;
    data[0].walkSpeed = 3.0f;
    data[0].tiptoeSpeed = 1.0f;
    GameFrameTime = 0.5f;
    GameObject* c = Char(0, 0);
    // Move speed is the type's speed times the frame time: running 6 * 0.5 = 3, walking 3 * 0.5 =
    // 1.5, tiptoe 1 * 0.5 = 0.5. Mode 3 has no speed and gives 0.
    const float speeds[] = {3.0f, 1.5f, 0.5f, 0.0f};
    for (uint8_t mode = 0; mode < 4; ++mode) {
        c->ai.moveMode = mode;
        EXPECT_EQ(AIGame_GetMoveSpeed(c), speeds[mode]) << int(mode);
    }
    // Top speed is not scaled by the frame time: 6, where the move speed for running gave 3.
    EXPECT_EQ(AIGame_GetCharTopSpeed(c), 6.0f);
    // With this action bit set the top speed falls to the type's tiptoe speed, 1.
    c->actionFlags = 1u << 25;
    EXPECT_EQ(AIGame_GetCharTopSpeed(c), 1.0f);

    // These queries take a type id, not a character, and read the data record that SetUp attached
    // to type 3. An id outside the table gives 0.
    data[3].viewRange = 12.0f;
    data[3].hearDistance = 8.0f;
    data[3].viewHeightMax = 2.0f;
    data[3].viewHeightMin = -1.0f;
    EXPECT_EQ(AIGame_TypeViewDistance(3), 12.0f);
    EXPECT_EQ(AIGame_TypeHearDistance(3), 8.0f);
    EXPECT_EQ(AIGame_TypeMaxViewHeight(3), 2.0f);
    EXPECT_EQ(AIGame_TypeMinViewHeight(3), -1.0f);
    EXPECT_EQ(AIGame_TypeViewDistance(-1), 0.0f);
}

// The formation point: column c, row r of a spawn locator; odd columns on
// the left. Computed once and kept.
TEST_F(AIGameHooksTest, OriginOfAFormationSlot) {
    AISys sys;
    AICREATURE spawn = {};
    spawn.position = {10.0f, 1.0f, 20.0f};
    spawn.columnSpacing = 1.5f;
    spawn.rowSpacing = 2.0f;
    sys.creatures = &spawn;
    sys.creatureCount = 1;
    // Column 3 is odd: (3 + 1) / 2 = 2 steps of 1.5 to the left, so x = 10 - 3 = 7. Row 2 lies 2 *
    // 2 behind, so z = 20 - 4 = 16. Column 4 is 4 / 2 = 2 steps to the right, x = 13. Under the
    // quarter turn the offset (-3, -4) becomes (-4, 3), which gives 6 and 23.
    struct Case {
        uint8_t column, row;
        int32_t yaw;
        QoVec at;
    } cases[] = {
        {3, 2, 0, {7.0f, 1.0f, 16.0f}},
        {4, 0, 0, {13.0f, 1.0f, 20.0f}},
        {0, 0, 0, {10.0f, 1.0f, 20.0f}},
        {3, 2, 0x4000, {6.0f, 1.0f, 23.0f}},  // a quarter turn: x' = z, z' = -x
    };
    for (const Case& c : cases) {
        GameObject* ch = Char(0, 0);
        // Clears the point kept by the previous case; otherwise the first case's origin would be
        // returned again.
        ch->ai = {};
        ch->ai.placementIndex = 0;
        ch->ai.column = c.column;
        ch->ai.row = c.row;
        spawn.yaw = c.yaw;
        const QoVec* origin = AIGame_GetOrigin(&sys, &ch->ai);
        ASSERT_NE(origin, nullptr);
        EXPECT_NEAR(origin->x, c.at.x, 1e-4f) << int(c.column) << " " << c.yaw;
        EXPECT_NEAR(origin->y, c.at.y, 1e-4f);
        EXPECT_NEAR(origin->z, c.at.z, 1e-4f) << int(c.column) << " " << c.yaw;
        spawn.position.x += 100.0f;  // the kept point does not move with it
        EXPECT_EQ(AIGame_GetOrigin(&sys, &ch->ai)->x, origin->x);
        // Puts the locator back, since the next case computes its own point from the same record.
        spawn.position.x -= 100.0f;
    }
    GameObject* ch = Char(1, 0);
    EXPECT_EQ(AIGame_GetOrigin(&sys, &ch->ai), nullptr);  // no spawn locator
    // The system has a single locator, so index 3 is past its count.
    ch->ai.placementIndex = 3;
    EXPECT_EQ(AIGame_GetOrigin(&sys, &ch->ai), nullptr);  // none of that index
    EXPECT_EQ(AIGame_GetOrigin(nullptr, &ch->ai), nullptr);
    EXPECT_EQ(AIGame_GetOrigin(&sys, nullptr), nullptr);
    // The system merely borrowed the record. Locals are destroyed in reverse order, so spawn goes
    // before sys, which must not keep its address.
    sys.creatures = nullptr;
}

TEST_F(AIGameHooksTest, ActiveCharacterBySlot) {
    // A slot's character is found when it is in use and either active or in spawn state 3. A dying
    // one still counts while its respawn time is above zero: 0.5 is found, 0 is not.
    struct Case {
        uint32_t flags;
        uint8_t spawnState;
        uint8_t dying;
        float respawnTime;
        bool found;
    } cases[] = {
        {kCharFlagInUse | kCharFlagActive, 0, 0, 0.0f, true},
        {kCharFlagInUse, 3, 0, 0.0f, true},    // held by its AI
        {kCharFlagInUse, 2, 0, 0.0f, false},   // neither present nor held
        {kCharFlagActive, 0, 0, 0.0f, false},  // not in use
        {kCharFlagInUse | kCharFlagActive, 0, 1, 0.5f, true},
        {kCharFlagInUse | kCharFlagActive, 0, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        // The same slot serves every case, so all four fields are written each time, replacing the
        // flags Char has just set.
        GameObject* ch = Char(2, 0);
        ch->charFlags = c.flags;
        ch->ai.spawnState = c.spawnState;
        ch->dying = c.dying;
        ch->respawnTime = c.respawnTime;
        EXPECT_EQ(AIGame_GetActiveChar(2), c.found ? ch : nullptr)
            << c.flags << " " << c.respawnTime;
    }
    EXPECT_EQ(AIGame_GetActiveChar(-1), nullptr);
    EXPECT_EQ(AIGame_GetActiveChar(kChars), nullptr);
}

TEST_F(AIGameHooksTest, CharactersByName) {
    GameObject* guard = Char(0, 0);
    GameObject* thief = Char(1, 3);
    // Both players have type 5, a name not searched for here, so a type-name search cannot hit
    // them by accident.
    GameObject* p0 = Char(4, 5);
    GameObject* p1 = Char(5, 5);
    PlayerCharacters[0] = p0;
    PlayerCharacters[1] = p1;
    // Slot 7 is filled and slot 3 left empty, so "Player7" gives the thief and "Player3" gives
    // null.
    PlayerCharacters[7] = thief;
    CurrentPlayerChar[0] = p0;
    AISys sys;
    // Type names need a system: "Guard" without one gives null. Player names go through the player
    // slots and work without it.
    struct Case {
        AISys* sys;
        const char* name;
        GameObject* found;
    } cases[] = {
        {&sys, "guard", guard},     {&sys, "THIEF", thief},    {nullptr, "Guard", nullptr},
        {&sys, "player", p0},       {&sys, "player_2", p1},    {nullptr, "Player7", thief},
        {&sys, "Player3", nullptr}, {&sys, "Nobody", nullptr}, {&sys, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIGame_FindCharacter(c.sys, c.name), c.found) << (c.name ? c.name : "null");
    // Player 1 steering the second slot's character: "player_2" is the first.
    CurrentPlayerChar[0] = p1;
    // "player_2" means the one of the first two slots that player 1 is not steering, so the answer
    // flips from p1 to p0.
    EXPECT_EQ(AIGame_FindCharacter(nullptr, "player_2"), p0);

    // The helper asks the installed hook, and nothing without it.
    EXPECT_EQ(AISys_FindCharByName(&sys, "Guard"), nullptr);
    AIHost_SetFindCharacter(AIGame_FindCharacter);
    EXPECT_EQ(AISys_FindCharByName(&sys, "Guard"), guard);
}

// Busy has three independent causes: a character flag, a schedule flag and ability bit 7 of the
// type. Each is cleared before the next is set, or the earlier one would hide a failure of the
// later.
TEST_F(AIGameHooksTest, OneBitQuestions) {
    GameObject* c = Char(0, 0);
    EXPECT_FALSE(AIGame_IsCharBusy(c));
    c->charFlags |= 0x2;
    EXPECT_TRUE(AIGame_IsCharBusy(c));
    c->charFlags &= ~0x2u;
    c->scheduleFlags = 0x20;
    EXPECT_TRUE(AIGame_IsCharBusy(c));
    c->scheduleFlags = 0;
    data[0].abilities = 1u << 7;  // "dontmove"
    EXPECT_TRUE(AIGame_IsCharBusy(c));
    // Assigning rather than adding the bit drops "dontmove", so the character stops being busy
    // while the other type flag comes on.
    data[0].abilities = 1u << 8;  // "turning_circle"
    EXPECT_FALSE(AIGame_IsCharBusy(c));
    EXPECT_TRUE(AIGame_CharTypeFlag(c));

    EXPECT_FALSE(AIGame_IsCharBreakable(c));
    c->objectFlags = kCharObjectBreakable;
    EXPECT_TRUE(AIGame_IsCharBreakable(c));

    // One field holds the context, so setting Deactivated below also ends floating.
    c->ctx.contextId = int16_t(CharContextId_Float);
    EXPECT_TRUE(AIGame_IsCharFloating(c));
    EXPECT_FALSE(AIGame_IsCharDeactivated(c));
    c->ctx.contextId = int16_t(CharContextId_Deactivated);
    EXPECT_TRUE(AIGame_IsCharDeactivated(c));

    c->topPoint = {1.0f, 2.0f, 3.0f};
    QoVec top = {};
    EXPECT_TRUE(AIGame_GetCharTopPoint(c, &top));
    EXPECT_EQ(top.y, 2.0f);
}

// Every hook answers its none value for null records.
TEST_F(AIGameHooksTest, NullRecordsGiveNoneValues) {
    QoVec v = {};
    EXPECT_EQ(AIGame_GetMoveSpeed(nullptr), 0.0f);
    EXPECT_EQ(AIGame_GetCharTopSpeed(nullptr), 0.0f);
    EXPECT_FALSE(AIGame_GetCharTopPoint(nullptr, &v));
    EXPECT_EQ(AIGame_GetCharBody(nullptr), nullptr);
    EXPECT_EQ(AIGame_BodyOwner(nullptr), nullptr);
    EXPECT_EQ(AIGame_BodyPartner(nullptr), nullptr);
    EXPECT_FALSE(AIGame_CharTypeFlag(nullptr));
    EXPECT_FALSE(AIGame_IsCharBreakable(nullptr));
    EXPECT_FALSE(AIGame_IsCharFloating(nullptr));
    EXPECT_FALSE(AIGame_IsCharDeactivated(nullptr));
    EXPECT_FALSE(AIGame_IsCharBusy(nullptr));
    // Returns nothing to compare; the check is that the call comes back.
    AIGame_JumpAway(nullptr);
    // A missing character answers true, the same as a dying one does in the warp test, so true
    // does not mean that anything moved.
    EXPECT_TRUE(AIGame_MoveCharTo(nullptr, &v));
    EXPECT_TRUE(AIGame_PlaceCharAt(nullptr, &v));
    EXPECT_FALSE(AIGame_RescueStuckChar(nullptr));
    EXPECT_FALSE(AIGame_IsSphereOffScreen(nullptr, 1.0f));
    EXPECT_FALSE(AIGame_NextVisibleSpecial(nullptr, nullptr));
    EXPECT_EQ(AIGame_TypeScene(0), nullptr);  // no level
    EXPECT_EQ(AIGame_ActingRecord(nullptr), nullptr);
    // Holds a known address beforehand, so that any write to it would show.
    const void* facing = &v;
    AISys_RouteTargetFrom(nullptr, &v, &facing, &v, nullptr);
    EXPECT_EQ(facing, &v);  // nothing written without a system
    float x = 1.0f, z = 1.0f;
    // The none value here is 4, not 0 or -1.
    EXPECT_EQ(AIGame_BuilderCellAt(x, z), 4);
}

// Moving characters: a dying or missing one stays; a point moves it.
TEST_F(AIGameHooksTest, PlaceCharAtWarpsUnlessDying) {
    GameObject* c = Char(0, 0);
    const QoVec at = {4.0f, 0.0f, 5.0f};
    // The call still answers true for a dying character, so the unchanged position is what shows
    // that it stayed.
    c->dying = 1;
    EXPECT_TRUE(AIGame_PlaceCharAt(c, &at));
    EXPECT_EQ(c->pos.x, 0.0f);
    c->dying = 0;
    EXPECT_TRUE(AIGame_PlaceCharAt(c, &at));
    EXPECT_EQ(c->pos.x, 4.0f);
    EXPECT_EQ(c->pos.z, 5.0f);
    const QoVec next = {7.0f, 0.0f, 1.0f};
    data[0] = {};
    types[0].kindFlags = 1u << 21;  // "cannotbigjump": put there at once
    // A non-zero velocity, so that the check below can see the immediate move bring it to a stop.
    c->vel = {1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(AIGame_MoveCharTo(c, &next));
    EXPECT_EQ(c->pos.x, 7.0f);
    EXPECT_EQ(c->vel.x, 0.0f);
}

TEST_F(AIGameHooksTest, LinkFlagsByVariant) {
    // Under variant 2 the low two bits pass through, the others move to new places and 0x40000000
    // is dropped. Variant 1 maps differently: 0x8 and 0x200 together give the single bit 0x10.
    // Variants 0 and 3 return the word unchanged.
    struct Case {
        int32_t variant;
        uint32_t in, out;
    } cases[] = {
        {2, 0x1 | 0x2, 0x3},
        {2, 0x8, 0x10},
        {2, 0x20, 0x4},
        {2, 0x1000, 0x8},
        {2, 0x100000, 0x40},
        {2, 0x1000000, 0x80},
        {2, 0x40000000, 0},
        {1, 0x8 | 0x200, 0x10},
        {1, 0x1000 | 0x100000, 0x4 | 0x8},
        {1, 0x1000000, 0x80},
        {3, 0x40000008, 0x40000008},
        {0, 0x7, 0x7},
    };
    for (const Case& c : cases) {
        GameVariant = c.variant;
        EXPECT_EQ(AIGame_RemapLinkFlags(c.in), c.out) << c.variant << " " << std::hex << c.in;
    }
}

// One route with one link of the two flag words, in an AI system, and the
// check run over the bytes as the file's rest.
struct GraphBlockKit {
    // The members point at one another, path at link and paths at path, so a kit must be used
    // where it was built; a copy would still point into the first one.
    AIPathConnection link = {};
    AIPath path = {};
    AIPath* paths[1] = {&path};
    AISys sys;
    GraphBlockKit(uint32_t a, uint32_t b) {
        link.kindA = a;
        link.kindB = b;
        path.connectionCount = 1;
        path.connections = &link;
        sys.paths.count = 1;
        sys.paths.paths = paths;
    }
    // The body runs before the members are destroyed, so the system goes without a pointer to the
    // kit's own array.
    ~GraphBlockKit() { sys.paths.paths = nullptr; }
    void Check(std::vector<uint8_t> bytes, size_t size) {
        // Keeps at least one byte in the buffer, so that an empty file still has a valid address
        // behind it.
        bytes.resize(std::max<size_t>(bytes.size(), 1));
        // The reader is told the size passed in, not the buffer's, which may have grown by the
        // padding byte.
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(size), nullptr};
        // The check reads from the file opened here, which is not among its arguments. If the open
        // fails, the links keep their flags.
        if (BinFileOpen("graph", kBinFileRead) == 1) {
            AIGame_CheckGraphFile(&sys, 7, nullptr, nullptr, 0);
            BinFileClose();
        }
    }
};

// The graph file's game block is outside input: only a block named "ZUBO"
// (any case) of version 0 or 1 remaps the links' flags.
TEST_F(AIGameHooksTest, GraphFileGameBlock) {
    // The length is stored apart from the name so that it can be zero, negative or too long.
    // "ZUBOX" with length 5 shows that a matching beginning is not enough.
    struct Case {
        int32_t length;  // the name length word; the name's bytes follow it
        const char* name;
        bool remapped;
    } cases[] = {
        {4, "ZUBO", true}, {4, "zubo", true},  {0, "", false},      {9, "ZUBOZUBOZ", false},
        {-1, "", false},   {4, "ZUBA", false}, {5, "ZUBOX", false}, {3, "ZUB", false},
    };
    for (const Case& c : cases) {
        for (int32_t version : {0, 1, 2}) {
            // Builds the block as a four-byte length, the name without its terminator and a
            // four-byte version, 12 bytes for "ZUBO".
            std::vector<uint8_t> bytes(4);
            std::memcpy(bytes.data(), &c.length, 4);
            bytes.insert(bytes.end(), c.name, c.name + std::strlen(c.name));
            const int32_t v = version;
            const uint8_t* vb = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), vb, vb + 4);

            // A new kit each round, because a remap changes the link in place. Under variant 2,
            // 0x8 becomes 0x10 and 0x20 becomes 0x4.
            GraphBlockKit kit(0x8, 0x20);
            GameVariant = 2;
            kit.Check(bytes, bytes.size());
            const AIPathConnection& link = kit.link;
            const bool remapped = c.remapped && version < 2;
            EXPECT_EQ(link.kindA, remapped ? 0x10u : 0x8u) << c.name << " " << version;
            EXPECT_EQ(link.kindB, remapped ? 0x4u : 0x20u) << c.name << " " << version;
            if (remapped) {
                // Despite its name this field is written: it ends up equal to the converted second
                // word.
                EXPECT_EQ(link.reserved[1], 0x4u);
            }
        }
    }
}

// A block cut short ends the check with nothing changed.
TEST_F(AIGameHooksTest, ShortGraphBlockChangesNothing) {
    const uint8_t bytes[] = {4, 0, 0, 0, 'Z', 'U'};
    // The cuts fall before the length word, in the middle of it, and after two of the four name
    // bytes that it promises.
    for (size_t size : {size_t(0), size_t(2), sizeof bytes}) {
        GraphBlockKit kit(0x8, 0);
        kit.Check(std::vector<uint8_t>(bytes, bytes + size), size);
        const AIPathConnection& link = kit.link;
        EXPECT_EQ(link.kindA, 0x8u) << size;
    }
}

}  // namespace
