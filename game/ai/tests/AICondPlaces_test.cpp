// The game's conditions on places and level state: the trigger-area box,
// the area, locator, route, sock and level-state rows with their edge
// cases, and scripts that run for many frames without looking names up.
#include "game/ai/AICondPlaces.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIGameTables.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/MiniCutQuerySeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/PlaceFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/PlaceQuerySeams.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/PlaceCounterSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/progress/PlaceProgressSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Size of the character array that GameObjects and NumGameObjects describe, so Char() takes an
// index from 0 to 7.
constexpr int32_t kPlacesChars = 8;
constexpr int32_t kPlacesAreas = 70;  // beyond the 64 bits of the masks
// The answer of the distance rows when there is nothing to measure: no player, no locator, no
// waypoint, or two characters that do not share a sock.
constexpr float kPlacesFar = 1e9f;

// One row of the game's table by name.
const AIScriptConditionDef& PlacesRow(const char* name) {
    // The table ends at the row whose name is null. The names are compared exactly, case included,
    // unlike the words in script arguments, which the tests below pass in mixed case.
    for (const AIScriptConditionDef* row = AIGame_Conditions; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return *row;
    static const AIScriptConditionDef none = {nullptr, nullptr, nullptr};
    ADD_FAILURE() << name;
    return none;
}

// Builds a small level by hand: 70 areas, 3 locators, 8 characters and one script instance. Test()
// and Parse() call the table's functions directly, so a row can be checked without compiling a
// script. GoogleTest makes a new fixture object for each test, so the members start zeroed, while
// the globals have to be put back by Reset().
class AICondPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are cleared first and filled afterwards. With the order turned round,
        // Reset() would wipe WorldInfo_Current again.
        Reset();
        chars.reset(new GameObject[kPlacesChars]());
        GameObjects = chars.get();
        NumGameObjects = kPlacesChars;
        for (int32_t i = 0; i < kPlacesChars; ++i) {
            // The rows receive an AICritter, not a GameObject; this back pointer leads from the
            // one to the other.
            chars[size_t(i)].ai.character = &chars[size_t(i)];
            // -1 means "in no sock". The zero left by the value-initialised array would put every
            // character in sock 0, and two characters would then seem to share it.
            chars[size_t(i)].sockIndex = -1;
        }
        for (int32_t i = 0; i < kPlacesAreas; ++i) {
            AIRecordName_Set(areas[i].fixedName, ("Area" + std::to_string(i)).c_str());
            // The boxes stand 100 apart along x and reach 1 to each side, so no point lies in two
            // of them. Area 2 is around x = 200 and area 5 around x = 500, numbers the locator
            // tests rely on.
            areas[i].size = {1.0f, 2.0f, 1.0f};
            areas[i].position = {100.0f * float(i), 0.0f, 0.0f};
            areas[i].sys = &sys;
        }
        sys.areas = areas;
        sys.areaCount = kPlacesAreas;
        for (int32_t i = 0; i < 3; ++i)
            AIRecordName_Set(locators[i].fixedName, ("Spot" + std::to_string(i)).c_str());
        sys.locators = locators;
        sys.locatorCount = 3;
        WorldInfo_Current = &world;
    }
    // The game's globals point into this fixture's array, which is freed with the fixture, so they
    // are cleared here before that happens.
    void TearDown() override {
        Reset();
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    // Static because it touches globals and no member: the characters, areas and script instance
    // keep their values. ModesAndSwitches counts on this when it calls Reset() between its cases
    // and goes on using the same character.
    static void Reset() {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        AIGameTablesResetForTests();
        AICondPlacesResetForTests();
        GameObjectsResetForTests();
        Players_ClearSlots();
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        PlaceQuerySeamsResetForTests();
        PlaceFlowSeamsResetForTests();
        GameClocksResetForTests();
        PlaceProgressSeamsResetForTests();
        PlaceCounterSeamsResetForTests();
        MiniCutQuerySeamsResetForTests();
        LinkKindsResetForTests();
        WorldInfo_Current = nullptr;
        freePlay = challengeMode = playMode = 0;
    }
    // A present character in play at (x, 0, z).
    GameObject* Char(int32_t i, float x = 0.0f, float z = 0.0f) {
        GameObject* c = &chars[size_t(i)];
        // Both flags together make a character present. They are assigned, not or-ed in, so a
        // second call for the same index drops any other flag, while masks, set number and mode
        // flags stay as they were.
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->pos = {x, 0.0f, z};
        return c;
    }
    // Runs a row's test function as a script would. A null own becomes a null critter, which lets
    // the tests ask for the answer without a character. The default prepared argument is empty and
    // stands for a row that has no parse result.
    float Test(const char* name, GameObject* own, AIScriptArg prepared = {},
               const char* argument = nullptr) {
        const AIScriptConditionDef& row = PlacesRow(name);
        return row.test(&sys, &instance, own ? &own->ai : nullptr, argument, prepared);
    }
    // Gives what the row's parse function makes of the word, to be handed to Test(). A row without
    // a parse function yields an empty argument. The script matters to ScriptParam, whose words
    // can be parameter names.
    AIScriptArg Parse(const char* name, const char* argument, AIScript* script = nullptr) {
        const AIScriptConditionDef& row = PlacesRow(name);
        return row.parse ? row.parse(&sys, argument, script) : AIScriptArg{};
    }
    // Makes the prepared argument straight from an area and skips the name lookup, so the mask
    // tests do not depend on parsing.
    static AIScriptArg Area(AIAREA* area) {
        AIScriptArg out{};
        out.pointer = area;
        return out;
    }

    AISys sys{};
    AIAREA areas[kPlacesAreas] = {};
    AILOCATOR locators[3] = {};
    AIScriptInst instance{};
    WorldInfo world{};
    std::unique_ptr<GameObject[]> chars;
};

// ---- The trigger-area box ----------------------------------------------------------

// A box turned a quarter turn: its local x runs along world -z and its local
// z along world +x; the floor is 0.1 below the centre.
TEST_F(AICondPlacesTest, BoxTestUsesTheAreasOwnFrame) {
    AIAREA box{};
    box.position = {10.0f, 5.0f, 5.0f};
    box.size = {2.0f, 3.0f, 1.0f};
    // 16384 is a quarter turn, so a full turn is 65536 units.
    box.yaw = 16384;
    // The points lie in pairs just inside and just outside a face, never on it, so rounding cannot
    // change an answer. The x and z sizes reach to both sides of the centre, and the height of 3
    // counts upward from it: y = 7.99 is inside and 8.01 is not. The point x = 8.9 is 1.1 away
    // along local z and so outside, although an unturned box, 2 wide along x, would hold it.
    struct Case {
        QoVec point;
        bool inside;
    } cases[] = {
        {{10.0f, 5.0f, 5.0f}, true},   {{10.0f, 5.0f, 3.1f}, true},  // local x 1.9
        {{10.0f, 5.0f, 2.9f}, false},  {{10.9f, 5.0f, 5.0f}, true},  // local z 0.9
        {{11.1f, 5.0f, 5.0f}, false},  {{8.9f, 5.0f, 5.0f}, false},  {{10.0f, 4.91f, 5.0f}, true},
        {{10.0f, 4.89f, 5.0f}, false}, {{10.0f, 7.99f, 5.0f}, true}, {{10.0f, 8.01f, 5.0f}, false},
        {{10.0f, 5.0f, 6.9f}, true},   {{10.0f, 5.0f, 7.1f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIArea_ContainsPoint(&box, c.point), c.inside)
            << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_FALSE(AIArea_ContainsPoint(nullptr, {}));
}

// ---- Trigger areas -----------------------------------------------------------------

// Every area row sees areas 0 to 63 through the characters' masks; an area
// past the mask is never entered.
TEST_F(AICondPlacesTest, AreaRowsSeeEveryMaskBit) {
    GameObject* own = Char(0);
    GameObject* p1 = Char(1, 5.0f, 0.0f);
    GameObject* other = Char(2);
    // The party slots and the current players are separate arrays. The party rows read the first
    // and the player rows the second, so P1 is entered in both.
    PlayerCharacters[0] = CurrentPlayerChar[0] = p1;
    own->ai.takeOver = other;
    other->modeFlags = kModeFlagNeutral;
    // P1 keeps set 0, so a set count of 2 means own and other and leaves P1 out, although P1
    // carries the same mask.
    own->setNumber = other->setNumber = 3;
    // The indices sit at both ends of the mask and around bit 32, where a shift done in 32 bits
    // would go wrong; 64 and 69 lie past the mask.
    for (const int32_t index : {0, 1, 31, 32, 62, 63, 64, 69}) {
        SCOPED_TRACE(index);
        const bool bit = index < 64;
        // Shifting a 64-bit value by 64 or more is undefined in C++, so for areas 64 and 69 the
        // mask is simply zero.
        const uint64_t mask = bit ? uint64_t{1} << index : 0;
        own->ai.triggerAreaMask = p1->ai.triggerAreaMask = other->ai.triggerAreaMask = mask;
        const AIScriptArg area = Area(&areas[index]);
        // The rows that take no argument read the area from the script instance, so it has to
        // follow the loop as well.
        instance.triggerArea = &areas[index];
        const float yes = bit ? 1.0f : 0.0f;
        EXPECT_EQ(Test("TakeOverTargetInTriggerArea", own, area), yes);
        EXPECT_EQ(Test("EitherPlayerInMyTriggerArea", own), yes);
        EXPECT_EQ(Test("AnyPartyInTriggerArea", own, area), yes);
        EXPECT_EQ(Test("AllPartyInTriggerArea", own, area), yes);
        EXPECT_EQ(Test("NumOfMySetInTriggerArea", own, area), bit ? 2.0f : 0.0f);
        EXPECT_EQ(Test("NeutralInTriggerArea", own, area), yes);
        EXPECT_EQ(Test("InSameTriggerAreaAsNearestPlayer", own), yes);
        // The instance's area stands in for a missing parse result.
        EXPECT_EQ(Test("AnyPartyInTriggerArea", own), yes);
    }
}

// The party, set and neutral rows' own rules: who counts and who does not.
TEST_F(AICondPlacesTest, AreaRowsCountOnlyTheCharactersTheyName) {
    GameObject* own = Char(0);
    GameObject* a = Char(1);
    GameObject* b = Char(2);
    const AIScriptArg area = Area(&areas[4]);
    // Bit 4 stands for area 4, a mask of 16.
    const uint64_t in = uint64_t{1} << 4;

    // Nobody present in the party: every present one is inside.
    EXPECT_EQ(Test("AllPartyInTriggerArea", own, area), 1.0f);
    // With an empty party the two rows part ways: "all" is true of nobody, "any" is not.
    EXPECT_EQ(Test("AnyPartyInTriggerArea", own, area), 0.0f);
    // Slots 3 and 7 show that the party is searched beyond the two current players, who are not
    // set in this test.
    PlayerCharacters[3] = a;
    PlayerCharacters[7] = b;
    a->ai.triggerAreaMask = in;
    EXPECT_EQ(Test("AllPartyInTriggerArea", own, area), 0.0f);
    EXPECT_EQ(Test("AnyPartyInTriggerArea", own, area), 1.0f);
    b->charFlags &= ~kCharFlagActive;  // no longer present: not asked
    EXPECT_EQ(Test("AllPartyInTriggerArea", own, area), 1.0f);
    // An area that belongs to no AI system answers 0, even though the one present party member has
    // its bit set. The pointer is put back because the checks below use the same area.
    areas[4].sys = nullptr;
    EXPECT_EQ(Test("AllPartyInTriggerArea", own, area), 0.0f);
    areas[4].sys = &sys;
    // The instance has no area either, so there is nothing to fall back on. This is different from
    // the empty party above: with no area the answer is 0, not 1.
    EXPECT_EQ(Test("AllPartyInTriggerArea", own, AIScriptArg{}), 0.0f);  // no area at all

    // The set count: present, not dying, of own's set, inside.
    own->setNumber = a->setNumber = 5;
    own->ai.triggerAreaMask = in;
    EXPECT_EQ(Test("NumOfMySetInTriggerArea", own, area), 2.0f);
    // A non-zero deadKind means dying. Own and a make 2, and with a dying just own is left.
    a->deadKind = 1;
    EXPECT_EQ(Test("NumOfMySetInTriggerArea", own, area), 1.0f);
    a->deadKind = 0;
    a->setNumber = 6;
    EXPECT_EQ(Test("NumOfMySetInTriggerArea", own, area), 1.0f);
    // Without own there is no set to compare with, so the count is 0.
    EXPECT_EQ(Test("NumOfMySetInTriggerArea", nullptr, area), 0.0f);

    // Neutral: a player-controlled or dying neutral does not count.
    a->modeFlags = kModeFlagNeutral;
    // a now belongs to set 6, not to own's set 5, and sits in a party slot; neither keeps it from
    // counting as a neutral.
    EXPECT_EQ(Test("NeutralInTriggerArea", own, area), 1.0f);
    a->charFlags |= kCharFlagPlayerControlled;
    EXPECT_EQ(Test("NeutralInTriggerArea", own, area), 0.0f);
    // The player flag is taken off before deadKind is set, so that the next 0 is due to the dying
    // alone.
    a->charFlags &= ~kCharFlagPlayerControlled;
    a->deadKind = 2;
    EXPECT_EQ(Test("NeutralInTriggerArea", own, area), 0.0f);
}

// The nearer player by XZ decides; P2 only when strictly nearer.
TEST_F(AICondPlacesTest, SameAreaAsTheNearerPlayer) {
    GameObject* own = Char(0);
    GameObject* p1 = Char(1, 4.0f, 0.0f);
    GameObject* p2 = Char(2, 0.0f, 3.0f);
    CurrentPlayerChar[0] = p1;
    CurrentPlayerChar[1] = p2;
    // Own is in areas 1 and 2, P1 in area 2 and P2 in area 0. Own shares an area with P1 (0x6 &
    // 0x4 = 0x4) and none with P2 (0x6 & 0x1 = 0), so the answer tells which player was chosen. P1
    // is 4 away and P2 first 3, then 4.
    own->ai.triggerAreaMask = 0x6;
    p1->ai.triggerAreaMask = 0x4;
    p2->ai.triggerAreaMask = 0x1;
    EXPECT_EQ(Test("InSameTriggerAreaAsNearestPlayer", own), 0.0f);  // P2 nearer
    p2->pos = {0.0f, 0.0f, 4.0f};                                    // a tie: P1
    EXPECT_EQ(Test("InSameTriggerAreaAsNearestPlayer", own), 1.0f);
    // With P1 gone, P2 is the nearest although its distance has not changed, and it shares no area
    // with own.
    CurrentPlayerChar[0] = nullptr;
    EXPECT_EQ(Test("InSameTriggerAreaAsNearestPlayer", own), 0.0f);
}

// Cave_0, Cave_1 and Cave_3: the search stops at the missing Cave_2.
TEST_F(AICondPlacesTest, MultiAreaStopsAtTheFirstMissingName) {
    // The numbered names are put on areas 10, 20 and 30, away from each other, so the family has
    // to be found by name and not by neighbouring index.
    AIRecordName_Set(areas[10].fixedName, "Cave_0");
    AIRecordName_Set(areas[20].fixedName, "Cave_1");
    AIRecordName_Set(areas[30].fixedName, "Cave_3");
    // The word is the family name without its number. The parse gathers Cave_0 and Cave_1, so
    // being in area 30, Cave_3, counts for nothing.
    const AIScriptArg family = Parse("InMultiTriggerArea", "Cave");
    GameObject* own = Char(0);
    struct Case {
        int32_t area;
        float answer;
    } cases[] = {{10, 1.0f}, {20, 1.0f}, {30, 0.0f}, {11, 0.0f}};
    for (const Case& c : cases) {
        own->ai.triggerAreaMask = uint64_t{1} << c.area;
        EXPECT_EQ(Test("InMultiTriggerArea", own, family), c.answer) << c.area;
    }
    // A family without a member numbered 0, or no word at all, is an empty family that nobody is
    // in.
    EXPECT_EQ(Test("InMultiTriggerArea", own, Parse("InMultiTriggerArea", "Hill")), 0.0f);
    EXPECT_EQ(Test("InMultiTriggerArea", own, Parse("InMultiTriggerArea", nullptr)), 0.0f);
}

// The chosen locator against the boxes of the areas own is in, and the
// mainland rule: exactly one of own and the locator on the mainland.
TEST_F(AICondPlacesTest, LocatorAreasAndTheCrossingOfTheSea) {
    AIRecordName_Set(areas[2].fixedName, "MainlandNorth");
    AIRecordName_Set(areas[5].fixedName, "Isle");
    GameObject* own = Char(0);
    // The row takes no word from the script, yet its parse result is kept and passed to every
    // test.
    const AIScriptArg mainland = Parse("TaviHubNeedsToCrossSea", nullptr);
    EXPECT_EQ(Test("TaviHubNeedsToCrossSea", own, mainland), 0.0f);  // no locator
    EXPECT_EQ(Test("LocatorInSameArea", own), 0.0f);
    AILOCATOR spot{};
    instance.locator = &spot;
    // Own's place comes from its mask alone; its position stays at the origin throughout. The
    // locator has no mask and is placed by its position against the area boxes. In the last case y
    // = -0.2 is under the floor 0.1 below the centre, so the locator is off the mainland while own
    // is on it, and the sea lies between them.
    struct Case {
        uint64_t ownMask;
        QoVec locator;
        float sameArea;
        float crossSea;
    } cases[] = {
        {1u << 2, {200.0f, 0.0f, 0.0f}, 1.0f, 0.0f},   // both on the mainland
        {1u << 5, {500.0f, 1.0f, 0.5f}, 1.0f, 0.0f},   // both on the isle
        {1u << 5, {200.0f, 0.0f, 0.0f}, 0.0f, 1.0f},   // isle to mainland
        {1u << 2, {500.0f, 0.0f, 0.0f}, 0.0f, 1.0f},   // mainland to isle
        {1u << 2, {200.0f, -0.2f, 0.0f}, 0.0f, 1.0f},  // below the mainland's floor
    };
    for (const Case& c : cases) {
        own->ai.triggerAreaMask = c.ownMask;
        spot.position = c.locator;
        EXPECT_EQ(Test("LocatorInSameArea", own), c.sameArea) << c.locator.x;
        EXPECT_EQ(Test("TaviHubNeedsToCrossSea", own, mainland), c.crossSea) << c.locator.x;
    }
    EXPECT_EQ(Test("TaviHubNeedsToCrossSea", nullptr, mainland), 0.0f);
}

// ---- Locators --------------------------------------------------------------------------

TEST_F(AICondPlacesTest, LocatorRowsReadTheChosenOrNamedLocator) {
    // Locator names are matched without regard to case: "spot1" finds "Spot1".
    EXPECT_EQ(Test("LocatorExist", nullptr, Parse("LocatorExist", "spot1")), 1.0f);
    EXPECT_EQ(Test("LocatorExist", nullptr, Parse("LocatorExist", "Nowhere")), 0.0f);
    EXPECT_EQ(Test("LocatorExist", nullptr, Parse("LocatorExist", nullptr)), 0.0f);
    // The fixture has no AI manager, and the sets belong to the manager, so no set can be found.
    EXPECT_EQ(Test("LocatorSetExist", nullptr, Parse("LocatorSetExist", "Any")), 0.0f);

    // The smaller XZ distance of the players; 1e9 without players or locator.
    locators[1].position = {10.0f, 50.0f, 0.0f};
    const AIScriptArg named = Parse("EitherPlayerLocatorRangeXZ", "Spot1");
    EXPECT_EQ(Test("EitherPlayerLocatorRangeXZ", nullptr, named), kPlacesFar);
    // P2 alone is enough: (10, 6) to (10, 0) is 6. P1 at (13, 4) then makes a 3-4-5 triangle with
    // the locator, and the smaller distance, 5, wins.
    CurrentPlayerChar[1] = Char(2, 10.0f, 6.0f);
    EXPECT_FLOAT_EQ(Test("EitherPlayerLocatorRangeXZ", nullptr, named), 6.0f);
    CurrentPlayerChar[0] = Char(1, 13.0f, 4.0f);
    EXPECT_FLOAT_EQ(Test("EitherPlayerLocatorRangeXZ", nullptr, named), 5.0f);
    EXPECT_EQ(Test("EitherPlayerLocatorRangeXZ", nullptr, AIScriptArg{}), kPlacesFar);
    // The same empty argument that gave 1e9 now gives 5, because the instance's chosen locator
    // stands in for the missing name.
    instance.locator = &locators[1];
    EXPECT_FLOAT_EQ(Test("EitherPlayerLocatorRangeXZ", nullptr, AIScriptArg{}), 5.0f);
}

// Bearings from the chosen locator: to own along +z, the targets around it.
TEST_F(AICondPlacesTest, AngleAboutTheChosenLocator) {
    GameObject* own = Char(0, 0.0f, 10.0f);
    GameObject* p1 = Char(1, 10.0f, 0.0f);      // a quarter turn on
    GameObject* p2 = Char(2, -3.0f, 0.0f);      // a quarter turn back, nearer own
    GameObject* slot1 = Char(3, -1.0f, -5.0f);  // nearly half a turn back
    // "player1" and "player2" name party slots, whereas "nearest" chooses among the current
    // players. Slot 1 and the second current player are different characters here, so a row that
    // mixed up the arrays would give -90 instead of -168.69.
    CurrentPlayerChar[0] = PlayerCharacters[0] = p1;
    CurrentPlayerChar[1] = p2;
    PlayerCharacters[1] = slot1;
    EXPECT_EQ(
        Test("AngleAboutMyLocatorToPlayer", own, Parse("AngleAboutMyLocatorToPlayer", "player1")),
        0.0f);  // no chosen locator
    AILOCATOR spot{};
    instance.locator = &spot;
    // Own's bearing is 0, along +z. P1 at +x gives 90 and P2 at -x gives -90. Slot 1 at (-1, -5)
    // gives -(180 - atan(1/5)) = -(180 - 11.31) = -168.69, so answers keep their sign and lie
    // within half a turn. P2 is nearest, about 10.4 from own against 14.1 for P1. An unknown word
    // or none means player1.
    struct Case {
        const char* word;
        float degrees;
    } cases[] = {{"player1", 90.0f},
                 {"PLAYER2", -168.69f},
                 {"nearest", -90.0f},
                 {"somebody", 90.0f},
                 {nullptr, 90.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(
            Test("AngleAboutMyLocatorToPlayer", own, Parse("AngleAboutMyLocatorToPlayer", c.word)),
            c.degrees, 0.01f)
            << (c.word ? c.word : "none");
    // An empty slot gives 0. The second current player, still at -90, is not taken instead.
    PlayerCharacters[1] = nullptr;
    EXPECT_EQ(
        Test("AngleAboutMyLocatorToPlayer", own, Parse("AngleAboutMyLocatorToPlayer", "player2")),
        0.0f);
}

// From (1, 1) to (4, 5) in XZ is again a 3-4-5 triangle, and the waypoint's height of 30 is left
// out. Without a waypoint or without own the distance is 1e9. Two active tasks still answer 1,
// since the guide row is a yes or no and not a count.
TEST_F(AICondPlacesTest, HubGuideWaypoint) {
    GameObject* own = Char(0, 1.0f, 1.0f);
    EXPECT_EQ(Test("DistanceToCurrentTaskWaypoint", own), kPlacesFar);
    EXPECT_EQ(Test("GuideAlreadyActive", own), 0.0f);
    PlaceQuery.hasWaypoint = true;
    PlaceQuery.waypoint = {4.0f, 30.0f, 5.0f};
    PlaceQuery.activeTasks = 2;
    EXPECT_FLOAT_EQ(Test("DistanceToCurrentTaskWaypoint", own), 5.0f);
    EXPECT_EQ(Test("DistanceToCurrentTaskWaypoint", nullptr), kPlacesFar);
    EXPECT_EQ(Test("GuideAlreadyActive", own), 1.0f);
}

// ---- Locator sets (the AI manager's) ------------------------------------------------

class AICondPlacesSetTest : public AICondPlacesTest {
protected:
    void SetUp() override {
        AICondPlacesTest::SetUp();
        // The default list pool is global, so the old one is remembered for TearDown. Both pool
        // pointers are set before the manager, the sets and the locators are made, since building
        // these lists takes nodes from a pool.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        for (const char* name : {"Posts", "Gates"}) {
            auto* set = new AIConvexLocatorSet();
            AIRecordName_Set(set->fixedName, name);
            // Each set goes in after the tail, which keeps the order: Posts is the head and Gates
            // the tail. Posts() and the empty-set check rely on it.
            manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        }
        for (int32_t i = 0; i < 2; ++i) {
            members[i] = new AIConvexLocator();
            // The order of adding matters: members[0] becomes entry 0, the one LocatorIsFirstInSet
            // accepts.
            Posts()->AddLocator(members[i]);
        }
        sys.manager = &*manager;
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the system forgets the manager, then the
        // locators and the manager go, and the pools are put back after the last object that used
        // them.
        sys.manager = nullptr;
        for (AIConvexLocator*& l : members)
            delete l;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        AICondPlacesTest::TearDown();
    }
    AIConvexLocatorSet* Posts() { return manager->locatorSets.Head(); }

    // Declared ahead of the manager, so it is destroyed after it, whatever the manager still holds
    // at that point.
    TestArenaPool nav{"AI navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;  // its class allocation has no pool here
    AIConvexLocator* members[2] = {};
};

TEST_F(AICondPlacesSetTest, SetRowsReadTheChosenSet) {
    EXPECT_EQ(Test("LocatorSetExist", nullptr, Parse("LocatorSetExist", "gates")), 1.0f);
    EXPECT_EQ(Test("LocatorSetExist", nullptr, Parse("LocatorSetExist", "Walls")), 0.0f);
    const AIScriptArg posts = Parse("LocatorSetIs", "POSTS");
    // The prepared argument holds an untyped address of the base class. The cast gives the same
    // base address to compare with, which need not equal the address of the derived object.
    EXPECT_EQ(posts.pointer, static_cast<AILOCATORSET*>(Posts()));
    EXPECT_EQ(Parse("LocatorSetRangeXZ", "Posts").pointer, posts.pointer);
    EXPECT_EQ(Parse("GotLocatorInSet", "Posts").pointer, posts.pointer);

    // The word was found, but the instance has chosen no set yet, so there is nothing for it to
    // match.
    EXPECT_EQ(Test("LocatorSetIs", nullptr, posts), 0.0f);
    EXPECT_EQ(Test("LocatorIsFirstInSet", nullptr), 0.0f);
    instance.locatorSet = Posts();
    EXPECT_EQ(Test("LocatorSetIs", nullptr, posts), 1.0f);
    EXPECT_EQ(Test("LocatorSetIs", nullptr, Parse("LocatorSetIs", "Gates")), 0.0f);
    // An empty argument does not match a chosen set; unlike the area and locator rows, this one
    // has no fallback on the instance.
    EXPECT_EQ(Test("LocatorSetIs", nullptr, AIScriptArg{}), 0.0f);
    // Entry 0 is the first locator added.
    instance.locator = members[0];
    EXPECT_EQ(Test("LocatorIsFirstInSet", nullptr), 1.0f);
    instance.locator = members[1];
    EXPECT_EQ(Test("LocatorIsFirstInSet", nullptr), 0.0f);
    // members[1] is still the chosen locator, but an empty set has no entry 0 to compare it with.
    instance.locatorSet = manager->locatorSets.Tail();  // empty
    EXPECT_EQ(Test("LocatorIsFirstInSet", nullptr), 0.0f);
}

// ---- Routes ----------------------------------------------------------------------------

TEST_F(AICondPlacesTest, NodesReachedThroughTheRoutesTable) {
    AIPathNode nodes[3] = {};
    nodes[0].name = "Gate";
    nodes[1].name = "Yard";
    nodes[2].name = "Tower";
    // From 0 only 1 can be reached; from 1 both others.
    uint8_t hops[9] = {255, 1, 255, 0, 255, 2, 255, 255, 255};
    AIPath route{};
    route.nodeCount = 3;
    route.nodes = nodes;
    route.nextHop = hops;
    AIPath* list[1] = {&route};
    sys.paths.count = 1;
    sys.paths.paths = list;
    sys.paths.levelPath = &route;
    // The route is entered in the system's paths before these parses, because the node names are
    // looked up there.
    const AIScriptArg yard = Parse("CanGetToNode", "Yard");
    const AIScriptArg tower = Parse("CanGetToNode", "Tower");
    const AIScriptArg none = Parse("CanGetToNode", "Moat");
    GameObject* own = Char(0);
    EXPECT_EQ(Test("CanGetToNode", own, yard), 0.0f);  // not on the route
    own->ai.path.path = &route;
    // From Gate to Tower is 0 although Gate leads to Yard and Yard to Tower: the row reads the one
    // table entry, hops[2] = 255, and does not chain steps itself. Standing on the node already
    // counts as reaching it, even though hops[4] is 255. Node -1 and the unknown name "Moat" both
    // give 0.
    struct Case {
        int32_t at;
        AIScriptArg node;
        float answer;
    } cases[] = {{0, yard, 1.0f}, {0, tower, 0.0f}, {1, tower, 1.0f},
                 {1, yard, 1.0f}, {-1, yard, 0.0f}, {0, none, 0.0f}};
    for (const Case& c : cases) {
        own->ai.path.node = c.at;
        EXPECT_EQ(Test("CanGetToNode", own, c.node), c.answer) << c.at;
    }
    EXPECT_EQ(Test("PlayerCanGetToNode", own, tower), 0.0f);  // no P1
    // Own becomes P1 and is still at node 0 from the last case, so Yard is one hop away. Passing a
    // null own shows that this row goes by the player.
    CurrentPlayerChar[0] = own;
    EXPECT_EQ(Test("PlayerCanGetToNode", nullptr, yard), 1.0f);
}

TEST_F(AICondPlacesTest, ConnectionCapabilityWords) {
    // The capability words have to be registered before the parse, or none of them would be known.
    AIRoute_RegisterLinkFlags();
    GameObject* own = Char(0);
    own->ai.capabilityFlags = 0x20000000;  // "Obstacle"
    // Words joined by "|" are alternatives, so "Block|Obstacle" holds through Obstacle alone. A
    // word has to match whole, apart from case: "Obstacles" is not taken for "Obstacle". Unknown,
    // empty and missing words give no capability and answer 0.
    struct Case {
        const char* words;
        float answer;
    } cases[] = {
        {"obstacle", 1.0f}, {"Block|Obstacle", 1.0f}, {"Block+PermBlock", 0.0f}, {"Nothing", 0.0f},
        {"", 0.0f},         {nullptr, 0.0f},          {"Obstacles", 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Test("GotCnxCapability", own, Parse("GotCnxCapability", c.words)), c.answer)
            << (c.words ? c.words : "none");
}

// ---- Camera socks ----------------------------------------------------------------------

TEST_F(AICondPlacesTest, SockRowsNeedTheSameSock) {
    auto socks = std::make_unique<SockSet>();
    // Record 4 is the number that sockIndex has to carry for a character to be in "Bridge".
    socks->records[4].valid = 1;
    std::strcpy(socks->records[4].name, "Bridge");
    world.sockSet = socks.get();
    GameObject* own = Char(0);
    GameObject* p1 = Char(1);
    GameObject* p2 = Char(2);
    own->ai.opponent = &p2->ai;
    const AIScriptArg bridge = Parse("PlayerInSock", "bridge");
    EXPECT_EQ(Test("PlayerInSock", own, bridge), 0.0f);
    EXPECT_EQ(Test("SockDistanceToPlayer", own), kPlacesFar);
    EXPECT_EQ(Test("PlayerDistanceAlongSock", own), kPlacesFar);
    EXPECT_EQ(Test("FurthestPlayerDistanceAlongSock", own), kPlacesFar);
    // P1 joins own in sock 4, while P2 keeps index -1. P2's position of 0.5 is therefore ignored
    // until its index is set further down: the opponent distance stays 1e9 and the furthest player
    // is P1 at 0.75.
    CurrentPlayerChar[0] = p1;
    CurrentPlayerChar[1] = p2;
    own->sockIndex = p1->sockIndex = 4;
    // The positions are quarters and halves, which floats hold exactly, so the differences 0.75 -
    // 0.25 and 0.5 - 0.25 can be compared for equality.
    own->sockPosition = 0.25f;
    p1->sockPosition = 0.75f;
    p2->sockPosition = 0.5f;
    EXPECT_EQ(Test("PlayerInSock", own, bridge), 1.0f);
    EXPECT_EQ(Test("PlayerInSock", own, Parse("PlayerInSock", "Tunnel")), 0.0f);
    EXPECT_EQ(Test("SockDistanceToPlayer", own), 0.5f);
    EXPECT_EQ(Test("SockDistanceToOpponent", own), kPlacesFar);  // the opponent is in no sock
    EXPECT_EQ(Test("PlayerDistanceAlongSock", own), 0.75f);
    EXPECT_EQ(Test("FurthestPlayerDistanceAlongSock", own), 0.75f);
    p2->sockIndex = 4;
    EXPECT_EQ(Test("SockDistanceToOpponent", own), 0.25f);
    p2->sockPosition = 0.9f;
    EXPECT_EQ(Test("FurthestPlayerDistanceAlongSock", own), 0.9f);
    // Own stays in sock 4 and P1 moves to 5. Positions in different socks cannot be compared, so
    // both distances to the player fall back to 1e9.
    p1->sockIndex = 5;
    EXPECT_EQ(Test("SockDistanceToPlayer", own), kPlacesFar);
    EXPECT_EQ(Test("SockXDistanceToPlayer", own), kPlacesFar);
}

// A flat sock along +x, 4 wide: the sideways offsets are taken across it,
// to the right of its direction.
TEST_F(AICondPlacesTest, SockSidewaysOffsets) {
    // Two points of x, y, z each: both sides and the camera path run from x = 0 to x = 10, at z =
    // 2, -2 and 0.
    const float left[] = {0.0f, 0.0f, 2.0f, 10.0f, 0.0f, 2.0f};
    const float right[] = {0.0f, 0.0f, -2.0f, 10.0f, 0.0f, -2.0f};
    const float middle[] = {0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f};
    const QoSceneSpline a = {2, "sock_a_04", left, 2};
    const QoSceneSpline b = {2, "sock_b_04", right, 2};
    const QoSceneSpline cam = {2, "sock_cam_04", middle, 2};
    auto socks = std::make_unique<SockSet>();
    Sock& sock = socks->records[4];
    sock.valid = 1;
    sock.flags = kSockFlat;
    sock.segmentCount = 1;
    sock.side[0] = &a;
    sock.side[1] = &b;
    sock.camPath = &cam;
    // The bounds match the side splines in x and z. The height is generous, so that the characters
    // at y = 0 are well within it.
    const float low[3] = {0.0f, -10.0f, -2.0f};
    const float high[3] = {10.0f, 10.0f, 2.0f};
    std::memcpy(sock.boundsMin, low, sizeof low);
    std::memcpy(sock.boundsMax, high, sizeof high);
    world.sockSet = socks.get();
    GameObject* own = Char(0, 3.0f, 1.0f);
    GameObject* p1 = Char(1, 6.0f, -1.5f);
    CurrentPlayerChar[0] = p1;
    // The index has to agree with the record filled above. It stays 4 for P1 later on, when P1 has
    // left the sock's bounds.
    own->sockIndex = p1->sockIndex = 4;
    own->sockHints[0] = p1->sockHints[0] = -1;
    // Right of a sock running along +x is toward -z, so own at z = 1 is at -1 and P1 at z = -1.5
    // is at 1.5, which makes 2.5. The 3 units between them along the sock do not count.
    EXPECT_NEAR(Test("SockXDistanceToPlayer", own), 2.5f, 1e-4f);
    // z = 3 is beyond the side at 2. P1's sockIndex still says 4, so the row has to check the
    // position itself and not just compare indices.
    p1->pos = {6.0f, 0.0f, 3.0f};  // the sock no longer holds P1
    EXPECT_EQ(Test("SockXDistanceToPlayer", own), kPlacesFar);
}

// ---- Level state ---------------------------------------------------------------------------

// The clock passes 10 s in exactly one frame.
TEST_F(AICondPlacesTest, LevelTimePastIsTrueInOneFrame) {
    const AIScriptArg ten = Parse("LevelTimePast", "10");
    // The row is true when previous < 10 <= current. Landing on 10 counts, starting from 10 does
    // not, and a jump from 0 to 30 is still caught in its one frame.
    struct Case {
        float previous, current;
        float answer;
    } cases[] = {
        {9.9f, 10.0f, 1.0f}, {10.0f, 10.1f, 0.0f}, {9.0f, 9.99f, 0.0f}, {0.0f, 30.0f, 1.0f}};
    for (const Case& c : cases) {
        GameClock_Level.previous = c.previous;
        GameClock_Level.time = c.current;
        EXPECT_EQ(Test("LevelTimePast", nullptr, ten), c.answer) << c.previous;
    }
    GameClocksResetForTests();
    GameFrameTime = 1.0f / 30.0f;
    int32_t frames = 0;
    // The level clock skips 57 of the 400 frames and takes 343 steps of 1/30 s, about 11.4 s,
    // which is enough to pass 10 s once. The real-time clock takes all 400 steps, about 13.3 s.
    for (int32_t i = 0; i < 400; ++i) {
        // Menus stop the level clock, not the real-time clock.
        if (i % 7 != 3)
            Clock_Advance(&GameClock_Level);
        Clock_Advance(&GameClock_Real);
        // The row answers 1 or 0, so the sum is the number of frames in which it was true.
        frames += int32_t(Test("LevelTimePast", nullptr, ten));
    }
    EXPECT_EQ(frames, 1);
    // LevelTimeNoAPI follows the clock that menus do not stop, so it is ahead by the skipped
    // frames.
    EXPECT_GT(Test("LevelTimeNoAPI", nullptr), Test("LevelTime", nullptr));
    EXPECT_FLOAT_EQ(Test("LevelTimePast", nullptr, Parse("LevelTimePast", "2.5")), 0.0f);
}

// Levels by name: the current area's list for "BeenToLevel", the global
// list for "LastLevel", the area list for "AreaComplete".
TEST_F(AICondPlacesTest, LevelsAndAreasByName) {
    auto levels = std::make_unique<LevelData[]>(3);
    std::strcpy(levels[0].file, "Docks");
    std::strcpy(levels[1].file, "Hub");
    std::strcpy(levels[2].file, "Caves");
    auto areaList = std::make_unique<AreaData[]>(1);
    std::strcpy(areaList[0].file, "Harbour");
    // The area lists level numbers in its own order: entry 0 is level 2, Caves, and entry 1 is
    // level 0, Docks. Hub, level 1, is not in it.
    areaList[0].levels[0] = 2;
    areaList[0].levels[1] = 0;
    areaList[0].levelCount = 2;
    Levels_List = levels.get();
    Levels_Count = 3;
    Areas_List = areaList.get();
    Areas_Count = 1;
    // Reset() does not touch the current area index, so the test keeps the old value and puts it
    // back itself.
    const int32_t savedArea = currentAreaIndex;
    currentAreaIndex = 0;
    // Indexed by level number in the global list, not by the entry in the area.
    const uint32_t visited[3] = {kLevelProgressVisited, kLevelProgressVisited, 0};
    PlaceProgress.levelFlags = visited;
    PlaceProgress.levelFlagCount = 3;
    PlaceFlow.lastLevel = 1;
    struct Case {
        const char* row;
        const char* word;
        float answer;
    } cases[] = {
        {"BeenToLevel", "docks", 1.0f},  // entry 1 of the area: level 0, visited
        {"BeenToLevel", "Caves", 0.0f},  // entry 0: level 2, not visited
        {"BeenToLevel", "Hub", 0.0f},    // visited, but not in the current area
        {"BeenToLevel", "Moon", 0.0f},     {"LastLevel", "HUB", 1.0f},
        {"LastLevel", "Docks", 0.0f},      {"LastLevel", nullptr, 0.0f},
        {"AreaComplete", "Harbour", 0.0f},  // no save data marks it
        {"AreaComplete", "Nowhere", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Test(c.row, nullptr, Parse(c.row, c.word)), c.answer)
            << c.row << " " << (c.word ? c.word : "none");
    // A level list shorter than the area's entries is never read past.
    const AIScriptArg docks = Parse("BeenToLevel", "Docks");
    // Docks was parsed while it was entry 1 of two. With one entry left, the old parse result
    // points past the end of the list, and the row has to notice this when it is tested.
    areaList[0].levelCount = 1;
    EXPECT_EQ(Test("BeenToLevel", nullptr, docks), 0.0f);
    currentAreaIndex = savedArea;
    // The lists belong to this function, so the globals must let go of them before it returns. The
    // checks above are EXPECTs, which do not leave the test early.
    Levels_List = nullptr;
    Levels_Count = 0;
    Areas_List = nullptr;
    Areas_Count = 0;
}

// A type of the character list counts while the level's table holds a model
// for it.
TEST_F(AICondPlacesTest, CharacterLoadedAsksTheLevelsModels) {
    CharTypeInfo types[3] = {};
    types[0].fileName = "Guard";
    types[1].fileName = "Thief";
    types[2].fileName = "Archer";
    CharList_Set(types, 3);
    CharModel models[1] = {};
    // Indexed by type: Thief, type 1, has model slot 0, and -1 marks Guard and Archer as not
    // loaded. Slot 0 is a real model, so the row must not treat it as "none".
    int16_t slots[3] = {-1, 0, -1};
    CharModelTable table = {};
    table.typeCount = 3;
    table.modelCount = 1;
    table.models = models;
    table.slotOfType = slots;
    struct Case {
        const char* word;
        float answer;
    } cases[] = {{"thief", 1.0f}, {"Guard", 0.0f}, {"Bandit", 0.0f}, {nullptr, 0.0f}};
    for (const Case& c : cases) {
        // Parsed while the level has no model table. The word is resolved against the character
        // list and the table is asked at test time, so the same argument gives 0 and then, for
        // "thief", 1.
        const AIScriptArg type = Parse("CharacterLoaded", c.word);
        EXPECT_EQ(Test("CharacterLoaded", nullptr, type), 0.0f);  // the level has no table
        world.charModels = &table;
        EXPECT_EQ(Test("CharacterLoaded", nullptr, type), c.answer) << (c.word ? c.word : "-");
        world.charModels = nullptr;
    }
    // The character list still refers to the local types array and has to drop it before the array
    // goes away.
    CharListsResetForTests();
}

// A parameter's name gives its slot; a number its slot; anything else slot 0.
TEST_F(AICondPlacesTest, ScriptParamBySlot) {
    AIScript script{};
    char speed[] = "Speed";
    char range[] = "Range";
    // Slots 0 and 2 have no name, and each slot has its own value, so the answer shows which slot
    // was read.
    script.params[1].name = speed;
    script.params[3].name = range;
    instance.params[0] = 10.0f;
    instance.params[1] = 11.0f;
    instance.params[2] = 12.0f;
    instance.params[3] = 13.0f;
    // "-1", "4" and "400000" are numbers outside slots 0 to 3 and answer 0. That differs from an
    // unknown name such as "Fred" or no word, which read slot 0 and give 10.
    struct Case {
        const char* word;
        float value;
    } cases[] = {{"speed", 11.0f}, {"Range", 13.0f}, {"2", 12.0f}, {"Fred", 10.0f},
                 {nullptr, 10.0f}, {"-1", 0.0f},     {"4", 0.0f},  {"400000", 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Test("ScriptParam", nullptr, Parse("ScriptParam", c.word, &script)), c.value)
            << (c.word ? c.word : "none");
}

TEST_F(AICondPlacesTest, MessageValueByName) {
    TestArenaPool frame{"framework", 1 << 18};
    // The message system takes its memory from the framework pool and its list nodes from the
    // default list pool, so both are set before it is made.
    g_frameworkPool = &frame.pool;
    MemoryManager* savedList = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&frame.pool);
    ASSERT_NE(ZUBOMessageSys_Make(), nullptr);
    // The argument is not null although nobody has set a value yet. The value set afterwards under
    // "door_state" is seen through it, so the parse result refers to the message itself, not to a
    // copy of its value, and the case of the name does not matter.
    const AIScriptArg door = Parse("Message", "Door_State");
    ASSERT_NE(door.pointer, nullptr);
    ZUBOMessageSys::SetValue(Game_MessageSys, "door_state", 0, 3.0f, nullptr);
    EXPECT_EQ(Test("Message", nullptr, door), 3.0f);
    // Without a parse result the word is read when tested.
    ZUBOMessageSys::SetValue(Game_MessageSys, "Lift", 0, 2.0f, nullptr);
    EXPECT_EQ(Test("Message", nullptr, AIScriptArg{}, "lift"), 2.0f);
    EXPECT_EQ(Test("Message", nullptr, AIScriptArg{}, nullptr), 0.0f);
    // The door argument refers into the message system and is not used after this. A row that goes
    // by the word finds no system and answers 0.
    ZUBOMessageSys_Destroy();
    EXPECT_EQ(Test("Message", nullptr, AIScriptArg{}, "lift"), 0.0f);
    CMListBase::SetDefaultNodePool(savedList);
    FrameworkMemoryResetForTests();
}

// Game modes and switches, each off and on.
TEST_F(AICondPlacesTest, ModesAndSwitches) {
    GameObject* own = Char(0);
    // The switches are lambdas without captures, so they convert to plain function pointers and
    // can change nothing but globals. The answers show which rows compare with one value: playMode
    // 2, missionResult 1 and bossStage 2 are not zero and still give 0. ArcadeState,
    // DropBackInTimer and CurrentHintId hand back the value itself. A hold answers InMiniCut just
    // when the word "Hold" asks for it.
    struct Case {
        const char* row;
        void (*on)();
        float answer;
        const char* argument;
    } cases[] = {
        {"Freeplay", [] { freePlay = 1; }, 1.0f, nullptr},
        {"ChallengeMode", [] { challengeMode = 1; }, 1.0f, nullptr},
        {"LevelPlay", [] { playMode = 1; }, 1.0f, nullptr},
        {"LevelPlay", [] { playMode = 2; }, 0.0f, nullptr},
        {"MissionWon", [] { PlaceProgress.missionResult = 2; }, 1.0f, nullptr},
        {"MissionWon", [] { PlaceProgress.missionResult = 1; }, 0.0f, nullptr},
        {"ArcadeState", [] { PlaceProgress.arcadeState = 4; }, 4.0f, nullptr},
        {"QFRGLevel", [] { PlaceFlow.userLevel = 1; }, 1.0f, nullptr},
        {"MusicOn", [] { PlaceFlow.musicOn = 0; }, 0.0f, nullptr},
        {"InMiniCut", [] { MiniCut_Flags.running = 1; }, 1.0f, nullptr},
        {"InMiniCut", [] { MiniCut_Flags.hold = 1; }, 0.0f, nullptr},
        {"InMiniCut", [] { MiniCut_Flags.hold = 1; }, 1.0f, "Hold"},
        {"DropBackInTimer", [] { CharCounters_DropBackInTimer = 2.5f; }, 2.5f, nullptr},
        {"TamskOnQuenna", [] { PlaceFlow.bossStage = 1; }, 1.0f, nullptr},
        {"TamskOnQuenna", [] { PlaceFlow.bossStage = 2; }, 0.0f, nullptr},
        {"CurrentHintId", [] { PlaceQuery.currentHint = 7; }, 7.0f, nullptr},
        {"AbilityUnlocked", [] { PlaceProgress.unlockedAbilities = ~uint64_t{0}; }, 0.0f, "Flight"},
    };
    for (const Case& c : cases) {
        // Each case starts from cleared globals; otherwise the first missionResult or the running
        // mini cut would still be set in the next case.
        Reset();
        SCOPED_TRACE(c.row);
        // Parsed before the switch is thrown, so an answer that follows the switch has to come
        // from reading the state at test time.
        const AIScriptArg prepared = Parse(c.row, c.argument);
        c.on();
        EXPECT_EQ(Test(c.row, own, prepared, c.argument), c.answer);
    }
}

// The rows of developers, other platforms and other variants answer
// fixed values.
TEST_F(AICondPlacesTest, FixedRows) {
    // The rows are given by their place in the table, so a row inserted ahead of them shifts these
    // numbers.
    struct Case {
        int32_t row;
        float answer;
    } cases[] = {{0, 1.0f},   {1, 0.0f},   {136, 0.0f}, {137, 0.0f},
                 {140, 0.0f}, {146, 0.0f}, {162, 0.0f}, {208, 0.0f}};
    // Both modes are switched on to show that these answers do not move with them.
    freePlay = challengeMode = 1;
    for (const Case& c : cases)
        EXPECT_EQ(Test(AIGame_Conditions[c.row].name, Char(0)), c.answer) << c.row;
}

TEST_F(AICondPlacesTest, HintsAndHelp) {
    GameObject* own = Char(0);
    EXPECT_EQ(Test("HintComplete", own, Parse("HintComplete", "0")), 0.0f);
    EXPECT_EQ(Test("HintComplete", own, Parse("HintComplete", "12")), 0.0f);
    EXPECT_EQ(Test("HintAvailable", own, Parse("HintAvailable", "JumpHint")), 0.0f);
    // The help entries go by party slot: help[2] belongs to whoever is in PlayerCharacters[2].
    LevelHelpEntry help[32] = {};
    PlaceFlow.help = help;
    help[2].triggerHelpCount = 1;
    EXPECT_EQ(Test("HelpWithTriggers", own), 0.0f);  // in no slot
    GameObject* partner = Char(1);
    PlayerCharacters[2] = partner;
    // Own is in no slot itself. The partner in slot 2 has a help count of 1, and the row finds it
    // through own's rider.
    own->rider = partner;
    EXPECT_EQ(Test("HelpWithTriggers", own), 1.0f);  // through the take-over partner
    // Own takes over slot 2, and with the count there at 0 the answer is 0 again.
    PlayerCharacters[2] = own;
    help[2].triggerHelpCount = 0;
    EXPECT_EQ(Test("HelpWithTriggers", own), 0.0f);
}

// ---- Compiled scripts -----------------------------------------------------------------------

// Every row with an argument is linked once; 100 frames of the script then
// look no name up.
TEST_F(AICondPlacesTest, RunningScriptsLookNothingUp) {
    TestArenaPool frame{"framework", 1 << 18};
    g_frameworkPool = &frame.pool;
    MemoryManager* savedList = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&frame.pool);
    ASSERT_NE(ZUBOMessageSys_Make(), nullptr);
    // Registers the game's tables before the script is compiled, so that the condition names in
    // the text can be found.
    AIGame_Register();
    AIRecordName_Set(areas[3].fixedName, "Cave_0");
    // No condition but the last should reach its value: none of the rows answers 5 in this setup,
    // so the script stays in Base and asks them again each frame. Some words name nothing here,
    // such as Posts, as there is no manager. That matters too, because a lookup that found nothing
    // must not be tried again every frame.
    const char* text =
        "PARAM 1 Speed 2\n"
        "STATE Base\n"
        "{\n"
        "  CONDITIONS\n"
        "  {\n"
        "    IF LocatorExist Spot1 = 5 goto Base\n"
        "    IF LocatorSetExist Posts = 5 goto Base\n"
        "    IF EitherPlayerLocatorRangeXZ Spot2 = 5 goto Base\n"
        "    IF AngleAboutMyLocatorToPlayer nearest = 5 goto Base\n"
        "    IF InMultiTriggerArea Cave = 5 goto Base\n"
        "    IF AnyPartyInTriggerArea Cave_0 = 5 goto Base\n"
        "    IF AllPartyInTriggerArea Cave_0 = 5 goto Base\n"
        "    IF NumOfMySetInTriggerArea Cave_0 = 5 goto Base\n"
        "    IF NeutralInTriggerArea Cave_0 = 5 goto Base\n"
        "    IF TakeOverTargetInTriggerArea Cave_0 = 5 goto Base\n"
        "    IF TaviHubNeedsToCrossSea = 5 goto Base\n"
        "    IF LocatorInSameArea = 5 goto Base\n"
        "    IF CanGetToNode Yard = 5 goto Base\n"
        "    IF GotCnxCapability Block = 5 goto Base\n"
        "    IF PlayerInSock Bridge = 5 goto Base\n"
        "    IF BeenToLevel Docks = 5 goto Base\n"
        "    IF LastLevel Docks = 5 goto Base\n"
        "    IF AreaComplete Harbour = 5 goto Base\n"
        "    IF CharacterLoaded Guard = 5 goto Base\n"
        "    IF ScriptParam Speed = 5 goto Base\n"
        "    IF HintAvailable JumpHint = 5 goto Base\n"
        "    IF HintComplete 3 = 5 goto Base\n"
        "    IF Message Door_State = 5 goto Base\n"
        "    IF AbilityUnlocked Flight = 5 goto Base\n"
        "    IF LocatorSetIs Posts = 5 goto Base\n"
        "    IF LevelTimePast 1.5 = 1 goto Done\n"
        "  }\n"
        "}\n"
        "STATE Done\n"
        "{\n"
        "}\n";
    // The script, its name and its compiled body are placed one after another in this buffer, with
    // the cursor moving past each piece. They are not freed one by one. Static storage keeps 256
    // KB off the stack.
    alignas(16) static uint8_t arena[256 * 1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = cursor + sizeof arena;
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
    ASSERT_NE(script, nullptr);
    script->name = AIScript_ArenaText(&cursor, end, "Guard");
    QoFPar* parser = QoFParOpenText("Guard", text, int32_t(std::strlen(text)));
    ASSERT_NE(parser, nullptr);
    AIScript_CompileBody(&cursor, end, parser, script);
    QoFParClose(parser);
    // Targets are resolved after the whole body is compiled, because "goto Done" names a state
    // that comes later in the text.
    AIScript_ResolveTargets(script);
    script->flags |= kAIScriptLevel;
    // The script has to be in the system's list before AIScript_LinkAll, which goes over the
    // system's scripts and prepares their arguments.
    AIScriptList_Append(&sys.levelScripts, script);
    AIScript_LinkAll(&sys);
    // Makes sure that the counter really counts. If it stayed at 0, the comparison after the 100
    // frames would hold without proving anything.
    EXPECT_GT(AICondPlaces_NameLookups(), 20);

    GameObject* own = Char(0);
    // A player and a chosen locator are supplied so that the rows get past their early answers for
    // missing ones and do their real work.
    CurrentPlayerChar[0] = PlayerCharacters[0] = Char(1, 3.0f, 0.0f);
    own->ai.script.locator = &locators[1];
    ASSERT_EQ(AIScriptInst_Start(&sys, &own->ai, &own->ai.script, nullptr, "Guard", nullptr, false,
                                 script, nullptr),
              1);
    // Taken after the start of the instance, so that any lookups made while starting are not
    // charged to the frames.
    const int32_t linked = AICondPlaces_NameLookups();
    for (int32_t frame = 0; frame < 100; ++frame) {
        GameFrameTime = 1.0f / 30.0f;
        // The clock moves one step before each update, so LevelTimePast sees every step once. 1.5
        // s is reached after about 45 frames of 1/30 s, well within the 100.
        Clock_Advance(&GameClock_Level);
        AIScriptInst_Update(&sys, nullptr, &own->ai, &own->ai.script, 1.0f / 30.0f, 1);
    }
    EXPECT_EQ(AICondPlaces_NameLookups(), linked);
    // "PARAM 1 Speed 2" puts the value 2 in slot 1, and the started instance carries it.
    EXPECT_EQ(own->ai.script.params[1], 2.0f);
    // The clock passed 1.5 s on the way.
    ASSERT_NE(own->ai.script.state, nullptr);
    EXPECT_STREQ(own->ai.script.state->name, "Done");
    // The message system goes first, then the list pool is put back and the framework memory
    // reset, all while the local pool they used still exists.
    ZUBOMessageSys_Destroy();
    CMListBase::SetDefaultNodePool(savedList);
    FrameworkMemoryResetForTests();
}

}  // namespace
