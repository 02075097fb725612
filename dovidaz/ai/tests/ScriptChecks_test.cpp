// The built-in AI script conditions: the table's rows and order, every
// row's test over a small level (two players, a creature with an opponent,
// locators, trigger areas and a level path) and over nothing, argument
// preparation, and the bearing and path edge cases.
#include "davade/qomath/qorand.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the built-in script conditions one by one against a small level whose distances can be
// worked out by hand, and again against empty input. A condition works in two steps: its row may
// have a parse function that turns the argument text into a prepared pointer or number, and its
// test function then reads that together with the script instance, the creature and the system.
// The fixture's helpers chain both steps, and later tests change one part of the level at a time
// to see the fallback. Range rows without an answer mostly give kFar, the largest finite float, so
// a "less than" line fails. The last two groups take the same rows through compiled scripts and
// through an AI manager's records.
constexpr float kFar = 3.4028235e38f;
constexpr float kSkip = -12345.0f;  // no expectation in that column

// Stands in for the game's character records (only their addresses count).
int g_checksFredRecord;
GameObject* const kFred = reinterpret_cast<GameObject*>(&g_checksFredRecord);
// Chosen for round results: 5 from the creature at the zero point, 4 when height is ignored. The
// opponent at (6, 5, 4) is off by 2, 2 and 4, which gives the square root of 24.
QoVec g_checksOrigin = {4.0f, 3.0f, 0.0f};

// Knows a single name, compared with its case, and gives null for the rest. That null is what
// sends "IAm Bob" to the creature's own name.
GameObject* ChecksFindCharacter(AISys*, const char* name) {
    return std::strcmp(name, "Fred") == 0 ? kFred : nullptr;
}

// Hands out the address of a global, so the pointer stays valid after the call returns.
const QoVec* ChecksOrigin(AISys*, AICreature*) { return &g_checksOrigin; }

struct ScriptChecksTest : ::testing::Test {
    // Resets the plugs first and installs the two host hooks last. The positions, masks and stored
    // values set in between are the source of the numbers expected in the tests, so changing one
    // means working out the table again.
    void SetUp() override {
        AIPlugsResetForTests();
        // The random test reseeds the shared generator; TearDown puts this seed back so that other
        // tests are not affected.
        savedSeed = QoRandGetSeed();
        for (AICreature* c : {&creature, &opponent, &player1, &player2})
            AICreature_Init(c);
        // The creature stands at the zero point, so another body's coordinates are also its
        // offsets. Player 1 is 5 away and player 2 is 4, but without height player 1 is the nearer
        // at 3, so the two nearest-player rows pick different players.
        Place(&body, &creature, 0, 0, 0);
        Place(&opponentBody, &opponent, 6, 5, 4);
        Place(&player1Body, &player1, 3, 4, 0);
        Place(&player2Body, &player2, 0, 0, -4);
        sys.firstPlayer = &player1Body;
        sys.secondPlayer = &player2Body;

        AIRecordName_Set(locators[0].fixedName, "Post");
        // From the creature this is 5 away, 4 without height, and 3 below it.
        locators[0].position = {0, -3, 4};
        AIRecordName_Set(locators[1].fixedName, "Gate");
        // 36 + 4 + 64 = 104 squared from the creature, 10 without height. It lies 2 above, so the
        // signed height row gives -2.
        locators[1].position = {6, 2, 8};
        sys.locators = locators;
        sys.locatorCount = 2;

        areas[1].typeFlags = 0x02;  // a goody inside
        areas[2].typeFlags = 0x04;  // a baddy inside
        sys.areas = areas;
        sys.areaCount = 3;
        // Bit n of a mask stands for areas[n]: 0x4 is area 2, and player 1's 0x6 is areas 1 and 2.
        // Player 2 gets no bits here.
        creature.triggerAreaMask = 0x4;
        player1.triggerAreaMask = 0x6;
        opponent.triggerAreaMask = 0x4;

        std::strcpy(path.name, "Level");
        nodes[0].name = "A";
        nodes[0].position.Set(0, 0, 1, 1);
        nodes[1].name = "B";
        nodes[1].position.Set(2, 0, 0, 1);
        path.nodes = nodes;
        path.nodeCount = 2;
        pathList[0] = &path;
        sys.paths.paths = pathList;
        sys.paths.count = 1;
        // Node names in script arguments are looked up on this path.
        sys.paths.levelPath = &path;
        sys.pathMode = 1;
        creature.path.path = &path;
        creature.path.node = 0;
        // The creature and the opponent are marked as on their path but player 1 is not, so the
        // three on-path rows cannot be mixed up unnoticed.
        creature.path.state = kAIPathOnPath;
        opponent.path.path = &path;
        opponent.path.state = kAIPathOnPath;
        player1.path.path = &path;
        player1.path.node = 1;

        creature.opponent = &opponent;
        // Differs on purpose from the real distance, the square root of 77 or about 8.77. A result
        // of 7 shows that the row reads this stored value and does not measure.
        creature.opponentDistance = 7.0f;
        creature.nearestOpponent = &opponent;
        creature.nearestOpponentDistance = 6.5f;
        creature.aiFlags = kAIFlagThreat | kAIFlagPathBlocked;
        creature.timeOffPath = 1.5f;
        creature.name = "Bob";
        body.stuckTime = 0.75f;
        // Ties the body to the record the host hook returns for "Fred", while the creature itself
        // is named "Bob". "IAm" can therefore hold in two separate ways.
        body.thing = kFred;

        // The instance holds the current locator and trigger area, which rows fall back on when no
        // prepared argument is given.
        AIScriptInst& inst = creature.script;
        inst.stateTimer = 2.5f;
        inst.locator = &locators[0];
        inst.locatorSet = &locatorSet;
        inst.triggerArea = &areas[2];
        inst.interruptId = 3;

        AIHost_SetFindCharacter(ChecksFindCharacter);
        AIHost_SetCreatureOrigin(ChecksOrigin);
    }
    // Takes the hooks out again and restores the random seed saved in SetUp.
    void TearDown() override {
        AIPlugsResetForTests();
        QoRandSetSeed(savedSeed);
    }

    // Links body and creature in both directions. Both are needed: players are reached from the
    // system through their bodies, while the creature under test is handed over directly and finds
    // its position through its body.
    static void Place(AIBody* b, AICreature* c, float x, float y, float z) {
        b->position.Set(x, y, z, 1);
        b->creature = c;
        c->body = b;
    }

    // Does the work that linking a script does for a line. A row that is missing or has no parse
    // function gives a zeroed argument, which the tests read as "nothing prepared".
    static AIScriptArg Prepare(AISys* s, const char* name, const char* argument) {
        const AIScriptConditionDef* row = ScriptKit_Row(g_AIScriptConditions, name);
        return row && row->parse ? row->parse(s, argument, nullptr) : AIScriptArg{};
    }

    // The row's argument prepared over the level, then its test.
    float Check(const char* name, const char* argument = nullptr) {
        return CheckWith(name, argument, Prepare(&sys, name, argument));
    }
    // Takes the text and the prepared argument separately, so a test can pass a pointer that no
    // text would lead to. A missing row or test records a failure and returns kSkip instead of
    // calling a null function. A null `who` means the fixture's creature.
    float CheckWith(const char* name, const char* argument, AIScriptArg prepared,
                    AICreature* who = nullptr) {
        const AIScriptConditionDef* row = ScriptKit_Row(g_AIScriptConditions, name);
        if (!row || !row->test) {
            ADD_FAILURE() << name << " has no test";
            return kSkip;
        }
        AICreature* c = who ? who : &creature;
        return row->test(&sys, &c->script, c, argument, prepared);
    }

    AISys sys;
    AIBody body{}, opponentBody{}, player1Body{}, player2Body{};
    AICreature creature, opponent, player1, player2;
    // The braces zero these plain records, so fields that SetUp does not fill, such as the type
    // flags of areas[0], start at 0.
    AILOCATOR locators[2]{};
    AILOCATORSET locatorSet{};
    AIAREA areas[3]{};
    AIPathNode nodes[2]{};
    AIPath path{};
    AIPath* pathList[1] = {};
    uint32_t savedSeed = 0;
};

// Pins down the table itself: the order of the rows, which have a test, which prepare their
// argument, and how names are found. No condition is evaluated here.
TEST(ScriptChecksTableTest, RowsInOrderWithTheirParseFunctions) {
    static const char* const kOrder[] = {"PreviousResult",
                                         "AlwaysTrue",
                                         "LocatorRange",
                                         "LocatorRangeXZ",
                                         "LocatorRangeY",
                                         "Timer",
                                         "Random",
                                         "GotLocator",
                                         "GotLocatorSet",
                                         "CurrentLocatorIs",
                                         "InTriggerArea",
                                         "PlayerRange",
                                         "Player2Range",
                                         "NearestPlayerRange",
                                         "NearestPlayerXZRange",
                                         "NearestPlayerYRange",
                                         "InLevelNode",
                                         "PlayerInLevelNode",
                                         "EitherPlayerInLevelNode",
                                         "NodeRange",
                                         "GotTriggerArea",
                                         "PlayerInTriggerArea",
                                         "Player2InTriggerArea",
                                         "EitherPlayerInTriggerArea",
                                         "BaddyInTriggerArea",
                                         "GoodyInTriggerArea",
                                         "OpponentInTriggerArea",
                                         "GotOpponent",
                                         "OpponentIsAThreat",
                                         "OpponentOnSamePath",
                                         "OpponentRange",
                                         "NearestOpponentRange",
                                         "YawToOpponent",
                                         "OpponentBelow",
                                         "OriginRange",
                                         "OriginRangeXZ",
                                         "OpponentToOrigin",
                                         "PlayerToOrigin",
                                         "OpponentToLocator",
                                         "OpponentToLocatorXZ",
                                         "OpponentToLocatorY",
                                         "PlayerToLocator",
                                         "NearestPlayerToLocator",
                                         "OnPath",
                                         "PlayerOnPath",
                                         "OpponentOnPath",
                                         "TimeOffPath",
                                         "PathBlocked",
                                         "InterruptID",
                                         "IAm",
                                         "StuckTime",
                                         "Param",
                                         "PlatformWii",
                                         "APIMenuOnScreen"};
    static_assert(std::size(kOrder) == 54);
    // Rows that prepare their argument (the trigger-area rows with the
    // functions of TriggerAreas.h).
    const std::set<std::string> parsed = {"AlwaysTrue",
                                          "LocatorRange",
                                          "LocatorRangeXZ",
                                          "LocatorRangeY",
                                          "CurrentLocatorIs",
                                          "InTriggerArea",
                                          "PlayerInTriggerArea",
                                          "Player2InTriggerArea",
                                          "EitherPlayerInTriggerArea",
                                          "BaddyInTriggerArea",
                                          "GoodyInTriggerArea",
                                          "OpponentInTriggerArea",
                                          "InLevelNode",
                                          "PlayerInLevelNode",
                                          "EitherPlayerInLevelNode",
                                          "NodeRange",
                                          "OpponentToLocator",
                                          "OpponentToLocatorXZ",
                                          "OpponentToLocatorY",
                                          "PlayerToLocator",
                                          "NearestPlayerToLocator",
                                          "IAm"};

    AIScript_RegisterGameConditions(nullptr);
    // Has to stop the test if it fails, because the loop below uses this count to index kOrder,
    // which has exactly 54 entries.
    ASSERT_EQ(kAIScriptBuiltInConditions, 54);
    for (int32_t i = 0; i < kAIScriptBuiltInConditions; ++i) {
        const AIScriptConditionDef& row = g_AIScriptConditions[i];
        ASSERT_NE(row.name, nullptr) << i;
        EXPECT_STREQ(row.name, kOrder[i]) << i;
        EXPECT_EQ(row.test == nullptr, i == 0) << row.name;  // only "PreviousResult" lacks one
        // Checked both ways: a row that gains a parse function without being listed fails, as does
        // a listed row that loses it.
        EXPECT_EQ(row.parse != nullptr, parsed.count(row.name) == 1) << row.name;
        // Compares addresses, so the lookup must return the table's own row and not an equal one
        // elsewhere.
        EXPECT_EQ(AIScript_FindCondition(kOrder[i]), &row);
    }
    // The row after the last built-in one has a null name, which marks the end for code that walks
    // the table.
    EXPECT_EQ(g_AIScriptConditions[kAIScriptBuiltInConditions].name, nullptr);
    // Condition names are found whatever their case.
    EXPECT_EQ(AIScript_FindCondition("alwaystrue"), &g_AIScriptConditions[1]);
}

// Each row over the level (argument prepared there) and over nothing (no AI
// system contents, instance or creature; the argument prepared without a
// level).
TEST_F(ScriptChecksTest, EveryRowOverTheLevelAndOverNothing) {
    // One condition with its argument and two expected results: over the fixture's level, and with
    // null for instance and creature.
    struct Case {
        const char* name;
        const char* argument;
        float level;
        float nothing;
    };
    const float root104 = std::sqrt(104.0f);
    // An unknown name counts as no argument: "LocatorRange Nowhere" prepares null and falls back
    // to the current locator, hence 5 and not kFar. NearestPlayerYRange gives 4, the height of
    // player 1, although player 2 is level with the creature, so it is not the smaller height
    // difference.
    const Case cases[] = {
        {"AlwaysTrue", nullptr, 1.0f, 1.0f},
        {"AlwaysTrue", "2.5", 2.5f, 2.5f},
        {"LocatorRange", nullptr, 5.0f, kFar},  // the current locator "Post"
        {"LocatorRange", "Gate", root104, kFar},
        {"LocatorRange", "gate", root104, kFar},
        {"LocatorRange", "Nowhere", 5.0f, kFar},
        {"LocatorRangeXZ", nullptr, 4.0f, kFar},
        {"LocatorRangeXZ", "Gate", 10.0f, kFar},
        {"LocatorRangeY", nullptr, 3.0f, 0.0f},
        {"LocatorRangeY", "Gate", -2.0f, 0.0f},
        {"Timer", nullptr, 2.5f, 0.0f},
        {"GotLocator", nullptr, 1.0f, 0.0f},
        {"GotLocatorSet", nullptr, 1.0f, 0.0f},
        {"CurrentLocatorIs", "Post", 1.0f, 0.0f},
        {"CurrentLocatorIs", "Gate", 0.0f, 0.0f},
        {"CurrentLocatorIs", nullptr, 0.0f, 0.0f},
        {"InTriggerArea", nullptr, 1.0f, 0.0f},  // the current area, bit 2
        {"PlayerRange", nullptr, 5.0f, kFar},
        {"Player2Range", nullptr, 4.0f, kFar},
        {"NearestPlayerRange", nullptr, 4.0f, kFar},    // player 2
        {"NearestPlayerXZRange", nullptr, 3.0f, kFar},  // player 1
        {"NearestPlayerYRange", nullptr, 4.0f, kFar},
        {"InLevelNode", "A", 1.0f, 0.0f},
        {"InLevelNode", "B", 0.0f, 0.0f},
        {"InLevelNode", nullptr, 0.0f, 0.0f},
        {"PlayerInLevelNode", "B", 1.0f, 0.0f},
        {"PlayerInLevelNode", "A", 0.0f, 0.0f},
        {"EitherPlayerInLevelNode", "B", 1.0f, 0.0f},
        {"EitherPlayerInLevelNode", "A", 0.0f, 0.0f},
        {"NodeRange", "B", 2.0f, kFar},
        {"NodeRange", "Zed", kFar, kFar},
        {"GotTriggerArea", nullptr, 1.0f, 0.0f},
        {"PlayerInTriggerArea", nullptr, 1.0f, 0.0f},
        {"Player2InTriggerArea", nullptr, 0.0f, 0.0f},
        {"EitherPlayerInTriggerArea", nullptr, 1.0f, 0.0f},
        {"BaddyInTriggerArea", nullptr, 1.0f, 0.0f},
        {"GoodyInTriggerArea", nullptr, 0.0f, 0.0f},
        {"OpponentInTriggerArea", nullptr, 1.0f, 0.0f},
        {"GotOpponent", nullptr, 1.0f, 0.0f},
        {"OpponentIsAThreat", nullptr, 1.0f, 0.0f},
        {"OpponentOnSamePath", nullptr, 1.0f, 0.0f},
        {"OpponentRange", nullptr, 7.0f, kFar},
        {"NearestOpponentRange", nullptr, 6.5f, kFar},
        {"YawToOpponent", nullptr, 56.31f, -180.0f},  // atan(6 / 4)
        {"OpponentBelow", nullptr, 0.0f, 0.0f},
        {"OriginRange", nullptr, 5.0f, 0.0f},
        {"OriginRangeXZ", nullptr, 4.0f, 0.0f},
        {"OpponentToOrigin", nullptr, std::sqrt(24.0f), kFar},
        {"PlayerToOrigin", nullptr, std::sqrt(2.0f), kFar},
        {"OpponentToLocator", nullptr, 10.0f, kFar},
        {"OpponentToLocator", "Gate", 5.0f, kFar},
        {"OpponentToLocatorXZ", "Gate", 4.0f, kFar},
        {"OpponentToLocatorY", "Gate", 3.0f, kFar},
        {"PlayerToLocator", nullptr, std::sqrt(74.0f), kFar},
        {"PlayerToLocator", "Gate", std::sqrt(77.0f), kFar},
        {"NearestPlayerToLocator", nullptr, std::sqrt(73.0f), kFar},  // player 2
        {"NearestPlayerToLocator", "Gate", std::sqrt(77.0f), kFar},   // player 1
        {"OnPath", nullptr, 1.0f, 0.0f},
        {"PlayerOnPath", nullptr, 0.0f, 0.0f},
        {"OpponentOnPath", nullptr, 1.0f, 0.0f},
        {"TimeOffPath", nullptr, 1.5f, 0.0f},
        {"PathBlocked", nullptr, 1.0f, 0.0f},
        {"InterruptID", nullptr, 3.0f, -1.0f},
        {"IAm", "Bob", 1.0f, 0.0f},
        {"IAm", "bob", 1.0f, 0.0f},   // character names compare ignoring case
        {"IAm", "Fred", 1.0f, 0.0f},  // its body is the character the host finds
        {"IAm", "Nobody", 0.0f, 0.0f},
        {"StuckTime", nullptr, 0.75f, 0.0f},
        {"Param", nullptr, 0.0f, 0.0f},
        {"PlatformWii", nullptr, 0.0f, 0.0f},
        {"APIMenuOnScreen", nullptr, 0.0f, 0.0f},
    };
    // A default system with no players, locators, areas or paths put into it.
    AISys bare;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " " + (k.argument ? k.argument : "-"));
        // The tolerance covers the square roots and the angle. For kFar it still asks for the
        // exact value, as neighbouring floats of that size are much further apart than 0.01.
        EXPECT_NEAR(Check(k.name, k.argument), k.level, 0.01f);
        const AIScriptConditionDef* row = ScriptKit_Row(g_AIScriptConditions, k.name);
        ASSERT_TRUE(row && row->test);
        // Null instance and creature are passed on purpose: each test function has to check both
        // before use. The argument is prepared with a null system, so names resolve to nothing,
        // while the number of "AlwaysTrue 2.5" still gets through.
        const float nothing =
            row->test(&bare, nullptr, nullptr, k.argument, Prepare(nullptr, k.name, k.argument));
        EXPECT_NEAR(nothing, k.nothing, 0.01f);
    }
}

TEST_F(ScriptChecksTest, MissingPartsGiveTheFallbacks) {
    // LocatorRange without argument and without current locator: as far as
    // can be (a line "LocatorRange < 5" cannot hold).
    creature.script.locator = nullptr;
    EXPECT_EQ(Check("LocatorRange"), kFar);
    EXPECT_EQ(Check("LocatorRangeXZ"), kFar);
    // The creature's own height row falls back to 0 and not to kFar, so "LocatorRangeY < 5" does
    // hold without a locator. The opponent's height row below falls back to kFar.
    EXPECT_EQ(Check("LocatorRangeY"), 0.0f);
    EXPECT_EQ(Check("OpponentToLocatorY"), kFar);
    // A named locator does not depend on the current one, so this still measures the full
    // distance.
    EXPECT_NEAR(Check("LocatorRange", "Gate"), std::sqrt(104.0f), 0.01f);

    // A creature without body measures nothing; the kept distances and its
    // own records still answer.
    creature.body = nullptr;
    EXPECT_EQ(Check("LocatorRange", "Gate"), kFar);
    EXPECT_EQ(Check("PlayerRange"), kFar);
    EXPECT_EQ(Check("NearestPlayerRange"), kFar);
    EXPECT_EQ(Check("OriginRange"), 0.0f);
    EXPECT_EQ(Check("YawToOpponent"), -180.0f);
    EXPECT_EQ(Check("StuckTime"), 0.0f);
    // Answered from the stored distance, so it needs no body.
    EXPECT_EQ(Check("OpponentRange"), 7.0f);
    // "Fred" is matched through the body's record and fails without a body; "Bob" is matched
    // through the creature's name and still holds.
    EXPECT_EQ(Check("IAm", "Fred"), 0.0f);
    EXPECT_EQ(Check("IAm", "Bob"), 1.0f);

    // The players' tests need their bodies; the nearer-player tests take
    // whichever exists.
    creature.body = &body;
    sys.secondPlayer = nullptr;
    EXPECT_EQ(Check("Player2Range"), kFar);
    // Player 1 is the only one left, at offsets 3 and 4, so the result is 5 where both players
    // together gave 4.
    EXPECT_NEAR(Check("NearestPlayerRange"), 5.0f, 1e-4f);
    sys.firstPlayer = nullptr;
    EXPECT_EQ(Check("NearestPlayerRange"), kFar);
    EXPECT_EQ(Check("NearestPlayerYRange"), kFar);
    EXPECT_EQ(Check("PlayerToOrigin"), kFar);
    EXPECT_EQ(Check("PlayerOnPath"), 0.0f);
    sys.firstPlayer = &player1Body;

    // The players' locator tests need a creature.
    const AIScriptArg gate = Prepare(&sys, "PlayerToLocator", "Gate");
    const AIScriptConditionDef* row = ScriptKit_Row(g_AIScriptConditions, "PlayerToLocator");
    EXPECT_EQ(row->test(&sys, nullptr, nullptr, "Gate", gate), kFar);
    row = ScriptKit_Row(g_AIScriptConditions, "NearestPlayerToLocator");
    EXPECT_EQ(row->test(&sys, nullptr, nullptr, "Gate", gate), kFar);

    // Without the host's origin hook or a spawn locator there is no origin:
    // the creature's own range to it is 0, the others' far.
    AIHost_SetCreatureOrigin(nullptr);
    // The same fallback as for a missing body: 0 would satisfy a "less than" line, unlike the
    // opponent's kFar.
    EXPECT_EQ(Check("OriginRange"), 0.0f);
    EXPECT_EQ(Check("OpponentToOrigin"), kFar);
}

// A yaw of 0 faces +z; the bearing grows towards +x like the yaw does.
TEST_F(ScriptChecksTest, YawToOpponentIsTheBearingFromTheFacing) {
    // A full turn is 0x10000 yaw units, so 0x4000 is 90 degrees. The opponent's x and z are
    // offsets, as the creature stays at the zero point.
    struct Case {
        int32_t yaw;
        float x, z;
        float degrees;
    };
    // Yaw 0x2000 is 45 degrees and an opponent at (3, 3) bears 45, which leaves 0. Yaw 0xC000 is
    // 270 degrees with the opponent at bearing 0: -270 is wrapped to 90, so results stay within
    // half a turn either way.
    const Case cases[] = {
        {0, 0, 5, 0.0f},         // straight ahead
        {0x4000, 5, 0, 0.0f},    // straight ahead, facing +x
        {0, 5, 0, 90.0f},        // the side the yaw grows towards
        {0, -5, 0, -90.0f},      //
        {0x4000, 0, 5, -90.0f},  // facing +x, the opponent on +z
        {0xC000, 0, 5, 90.0f},   // facing -x
        {0x2000, 3, 3, 0.0f},    // an eighth of a turn
        {0x10000, 0, 5, 0.0f},   // a whole turn is no turn
        {-0x4000, -5, 0, 0.0f},  // negative yaw: facing -x
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yaw);
        body.yaw = k.yaw;
        opponentBody.position.Set(k.x, 7, k.z, 1);  // heights do not count
        EXPECT_NEAR(Check("YawToOpponent"), k.degrees, 0.02f);
    }
    body.yaw = 0;
    opponentBody.position.Set(0, 0, -5, 1);
    // Straight behind may come out as +180 or -180 depending on rounding, so only the size is
    // checked.
    EXPECT_NEAR(std::fabs(Check("YawToOpponent")), 180.0f, 0.02f);  // straight behind

    creature.opponent = nullptr;
    // -180 doubles as the answer for "no opponent". A script line such as "YawToOpponent > 50"
    // therefore fails without one.
    EXPECT_EQ(Check("YawToOpponent"), -180.0f);
    creature.opponent = &opponent;
    opponent.body = nullptr;
    EXPECT_EQ(Check("YawToOpponent"), -180.0f);
}

TEST_F(ScriptChecksTest, OpponentBelowAndOnSamePath) {
    // The creature is at height 0. A drop of 0.05 does not count as below, one of 0.2 does, so the
    // margin lies between the two.
    opponentBody.position.y = -0.05f;  // within the margin
    EXPECT_EQ(Check("OpponentBelow"), 0.0f);
    opponentBody.position.y = -0.2f;
    EXPECT_EQ(Check("OpponentBelow"), 1.0f);

    // A level without paths: any opponent counts as on the same path.
    AIPath other{};
    opponent.path.path = &other;
    // Both are in path mode with a path each, but not the same one.
    EXPECT_EQ(Check("OpponentOnSamePath"), 0.0f);
    sys.pathMode = 0;
    sys.paths = {};
    creature.path.path = nullptr;
    // The opponent still points to the other path here; with path mode off and the level's paths
    // gone that no longer matters.
    EXPECT_EQ(Check("OpponentOnSamePath"), 1.0f);
    creature.opponent = nullptr;
    // The shortcut for levels without paths still asks for an opponent.
    EXPECT_EQ(Check("OpponentOnSamePath"), 0.0f);
}

TEST_F(ScriptChecksTest, OnPathOutsideAndInPathMode) {
    // Turns the fixture's states round, player on and the other two off, so each row is seen to
    // read its own character's state.
    creature.path.state = 0;
    player1.path.state = kAIPathOnPath;
    opponent.path.state = 0;
    EXPECT_EQ(Check("OnPath"), 0.0f);
    EXPECT_EQ(Check("PlayerOnPath"), 1.0f);
    EXPECT_EQ(Check("OpponentOnPath"), 0.0f);
    player1Body.creature = nullptr;  // a player body without AI record
    // Path mode needs the AI record for its state, so a body alone gives 0. Once path mode is off,
    // the same body is enough and the row gives 1.
    EXPECT_EQ(Check("PlayerOnPath"), 0.0f);

    sys.pathMode = 0;  // outside path mode: existing is enough
    EXPECT_EQ(Check("OnPath"), 1.0f);
    EXPECT_EQ(Check("PlayerOnPath"), 1.0f);
    EXPECT_EQ(Check("OpponentOnPath"), 1.0f);
    creature.opponent = nullptr;
    sys.firstPlayer = nullptr;
    EXPECT_EQ(Check("PlayerOnPath"), 0.0f);
    EXPECT_EQ(Check("OpponentOnPath"), 0.0f);
}

// Membership is the area's bit in the character's mask; a prepared area
// comes before the instance's current one.
TEST_F(ScriptChecksTest, TriggerAreasByIndexInTheMask) {
    // Built by hand, as if a name had been resolved to areas[1]. The instance's current area stays
    // areas[2], which makes it visible which of the two a row used.
    AIScriptArg goodyArea{};
    goodyArea.pointer = &areas[1];
    // The expected results with no prepared area, where areas[2] is used, and with areas[1]
    // prepared.
    struct Case {
        const char* name;
        float current;   // areas[2]
        float prepared;  // areas[1]
    };
    const Case cases[] = {
        {"InTriggerArea", 1, 0},         {"PlayerInTriggerArea", 1, 1},
        {"Player2InTriggerArea", 0, 0},  {"EitherPlayerInTriggerArea", 1, 1},
        {"OpponentInTriggerArea", 1, 0}, {"BaddyInTriggerArea", 1, 0},
        {"GoodyInTriggerArea", 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CheckWith(k.name, nullptr, {}), k.current);
        // The text is not resolved here; the pointer passed with it decides. The creature's mask
        // 0x4 lacks bit 1, so InTriggerArea turns to 0, while player 1's 0x6 has both bits.
        EXPECT_EQ(CheckWith(k.name, "Goody", goodyArea), k.prepared);
    }

    player2.triggerAreaMask = 0x2;
    // Mask 0x2 is bit 1, which is areas[1], the prepared area.
    EXPECT_EQ(CheckWith("Player2InTriggerArea", nullptr, goodyArea), 1.0f);
    player2Body.creature = nullptr;
    // The mask belongs to the creature record, so a player body without one is in no area.
    EXPECT_EQ(CheckWith("Player2InTriggerArea", nullptr, goodyArea), 0.0f);

    // No area at all, an area the level does not hold, an index past the
    // mask's 64 bits.
    creature.script.triggerArea = nullptr;
    // With all 64 bits set the mask can no longer cause a 0. The zeros that follow come from the
    // missing area, the area outside the level or the index.
    creature.triggerAreaMask = ~uint64_t(0);
    EXPECT_EQ(CheckWith("InTriggerArea", nullptr, {}), 0.0f);
    EXPECT_EQ(CheckWith("BaddyInTriggerArea", nullptr, {}), 0.0f);
    AIAREA stray{};
    AIScriptArg strayArea{};
    strayArea.pointer = &stray;
    // An area that is not an element of the system's array has no index, and so no bit to look at.
    EXPECT_EQ(CheckWith("InTriggerArea", nullptr, strayArea), 0.0f);
    AIAREA many[70]{};
    sys.areas = many;
    sys.areaCount = 70;
    AIScriptArg area{};
    area.pointer = &many[63];
    // Index 63 is the last one a 64-bit mask can hold. Index 65 has to be refused before the
    // shift, because shifting a 64-bit value by 65 is undefined in C++.
    EXPECT_EQ(CheckWith("InTriggerArea", nullptr, area), 1.0f);
    area.pointer = &many[65];
    EXPECT_EQ(CheckWith("InTriggerArea", nullptr, area), 0.0f);
}

TEST_F(ScriptChecksTest, ArgumentPreparation) {
    // No text at all means 1, which makes a bare "AlwaysTrue" hold; text that is not a number
    // gives 0.
    EXPECT_EQ(Prepare(&sys, "AlwaysTrue", nullptr).number, 1.0f);
    EXPECT_EQ(Prepare(&sys, "AlwaysTrue", "-0.5").number, -0.5f);
    EXPECT_EQ(Prepare(&sys, "AlwaysTrue", "abc").number, 0.0f);

    EXPECT_EQ(Prepare(&sys, "LocatorRange", "Gate").pointer, &locators[1]);
    EXPECT_EQ(Prepare(&sys, "CurrentLocatorIs", "POST").pointer, &locators[0]);
    EXPECT_EQ(Prepare(&sys, "LocatorRange", nullptr).pointer, nullptr);
    EXPECT_EQ(Prepare(&sys, "LocatorRange", "").pointer, nullptr);
    // Only a whole name matches; a leading part of "Gate" finds nothing.
    EXPECT_EQ(Prepare(&sys, "LocatorRange", "Gat").pointer, nullptr);
    EXPECT_EQ(Prepare(nullptr, "LocatorRange", "Gate").pointer, nullptr);
    // A full 16-character fixed name has no terminator of its own.
    std::memset(locators[1].fixedName, 'x', kAIRecordNameSize);
    EXPECT_EQ(Prepare(&sys, "LocatorRange", "xxxxxxxxxxxxxxxx").pointer, &locators[1]);

    EXPECT_EQ(Prepare(&sys, "NodeRange", "B").pointer, &nodes[1]);
    EXPECT_EQ(Prepare(&sys, "InLevelNode", "b").pointer, nullptr);  // node names keep their case
    EXPECT_EQ(Prepare(&sys, "InLevelNode", nullptr).pointer, nullptr);
    sys.paths.levelPath = nullptr;
    // The creature still has its own path with a node "A", but names are resolved only on the
    // level path.
    EXPECT_EQ(Prepare(&sys, "InLevelNode", "A").pointer, nullptr);

    EXPECT_EQ(Prepare(&sys, "IAm", "Fred").pointer, kFred);
    EXPECT_EQ(Prepare(&sys, "IAm", "Nobody").pointer, nullptr);
    EXPECT_EQ(Prepare(&sys, "IAm", nullptr).pointer, nullptr);
    AIHost_SetFindCharacter(nullptr);
    // Without the host hook no name can become a character. A script's "IAm" can then match only
    // by the creature's own name.
    EXPECT_EQ(Prepare(&sys, "IAm", "Fred").pointer, nullptr);
}

TEST_F(ScriptChecksTest, RandomParamAndTheConstantRows) {
    // Seeding twice with the same value replays the sequence. The two results must equal the
    // generator's first two floats in order, which shows that each test draws exactly one number.
    QoRandSetSeed(77);
    const float first = Check("Random");
    const float second = Check("Random");
    QoRandSetSeed(77);
    EXPECT_EQ(first, QoRandFloat());
    EXPECT_EQ(second, QoRandFloat());
    for (int32_t i = 0; i < 200; ++i) {
        const float r = Check("Random");
        ASSERT_GE(r, 0.0f);
        // The upper end is excluded, so "Random < 1" holds for every draw.
        ASSERT_LT(r, 1.0f);
    }

    // "Param" is the argument's run-time value: a number or an expression.
    EXPECT_EQ(Check("Param", "1.5"), 1.5f);
    // The row has no parse function, so the text itself is evaluated when the condition is tested.
    EXPECT_NEAR(Check("Param", "3/4"), 0.75f, 1e-6f);
    EXPECT_EQ(Check("Param", nullptr), 0.0f);

    EXPECT_EQ(CheckWith("AlwaysTrue", nullptr, Prepare(&sys, "AlwaysTrue", nullptr)), 1.0f);
    EXPECT_EQ(Check("PlatformWii"), 0.0f);
    // Taken before the page is pushed, so that the 1 below can only come from that page.
    EXPECT_EQ(Check("APIMenuOnScreen"), 0.0f);
    ApiMenu_PushPage(1031, 0);  // a framework page on top of the menu stack
    EXPECT_EQ(Check("APIMenuOnScreen"), 1.0f);
    // The menu stack is global, so it is emptied here and the row has to return to 0.
    ApiMenuResetForTests();
    EXPECT_EQ(Check("APIMenuOnScreen"), 0.0f);
}

// The rows through compiled script lines: the lines are prepared when the
// scripts are linked (a line without argument gets the parse function's
// answer for no text) and tested like the interpreter tests them.
struct ScriptChecksLinkedTest : ScriptChecksTest {
    // The base fixture is set up first, since it resets the plugs and builds the level the scripts
    // are linked against.
    void SetUp() override {
        ScriptChecksTest::SetUp();
        ScriptKit_Reset();
    }
    // The reverse of SetUp: the scripts go first, while the level their prepared arguments point
    // into is still in place.
    void TearDown() override {
        AIScriptResetForTests();
        ScriptChecksTest::TearDown();
    }
};

TEST_F(ScriptChecksLinkedTest, CompiledLinesArePreparedAtLinkAndTested) {
    // Each line shows one feature of prepared arguments. "PreviousResult" comes right after
    // "LocatorRange Gate" because it reads the value of the line tested before it: about 10.2,
    // which is both below 11 and above 10.
    AIScript* script = ScriptKit_Compile("checks", R"(
STATE Base
{
    CONDITIONS
    {
        IF AlwaysTrue = 1 goto Base
        IF AlwaysTrue 0.5 = 0.5 goto Base
        IF LocatorRange < 5 goto Base
        IF LocatorRange Gate < 11 goto Base
        IF PreviousResult > 10 goto Base
        IF PlatformWii = 0 goto Base
        IF IAm Fred = 1 goto Base
        IF InLevelNode A = 1 goto Base
        IF YawToOpponent > 50 goto Base
    }
}
)",
                                         &sys);
    ASSERT_NE(script, nullptr);
    // Has to run after compiling and before any line is tested, since it resolves "Gate", "Fred"
    // and "A" to pointers.
    AIScript_LinkAll(&sys);
    const AIScriptState* base = AIScript_FindState("Base", script);
    ASSERT_NE(base, nullptr);

    // Without a current locator "LocatorRange < 5" cannot hold.
    creature.script.locator = nullptr;
    // "IAm Fred" holds through the character prepared at link (its name is "Bob").
    const std::vector<bool> expected = {true, true, false, true, true, true, true, true, true};
    // Collected in line order and compared as a whole, so a failure shows the entire pattern.
    std::vector<bool> held;
    // Walks the list from head to tail. The order is part of the test, as "PreviousResult" depends
    // on the line before it.
    for (AIScriptCondition* line = base->conditions.head; line; line = line->next)
        held.push_back(AIScript_TestCondition(&sys, &creature.script, &creature, line, 0));
    EXPECT_EQ(held, expected);
}

// With an AI manager the locators and trigger areas are the manager's.
struct ScriptChecksManagerTest : GraphTest {};

// Covers both sources at once: the manager holds one locator and two areas, while the system keeps
// a locator of its own under another name. Names are looked for in the manager and then among the
// system's own.
TEST_F(ScriptChecksManagerTest, LocatorsAndAreasOfTheManager) {
    AIManager manager;
    auto* post = new AIConvexLocator();
    AIRecordName_Set(post->fixedName, "Post");
    post->SetLongName("Post_Long");
    post->position = {1, 0, 0};
    manager.locators.InsertAfter(post, nullptr);
    AIConvexArea* areaList[2];
    for (AIConvexArea*& a : areaList) {
        a = new AIConvexArea();
        // Each area goes in after the current tail, so areaList[i] is also the i-th area of the
        // manager, which the mask bits below rely on.
        manager.areas.InsertAfter(a, manager.areas.Tail());
    }

    AISys sys;
    sys.manager = &manager;
    AILOCATOR own{};
    AIRecordName_Set(own.fixedName, "Gate");
    sys.locators = &own;
    sys.locatorCount = 1;

    const AIScriptConditionDef* row = ScriptKit_Row(g_AIScriptConditions, "LocatorRange");
    // The manager's locator is found by its long name, ignoring case; its fixed name is just
    // "Post".
    AIScriptArg prepared = row->parse(&sys, "post_long", nullptr);
    // The prepared pointer is untyped, so it has to be compared with the address of the AILOCATOR
    // base and not with that of the derived object.
    EXPECT_EQ(prepared.pointer, static_cast<AILOCATOR*>(post));
    EXPECT_EQ(row->parse(&sys, "Gate", nullptr).pointer, &own);  // not the manager's: the own
    EXPECT_EQ(row->parse(&sys, "Nowhere", nullptr).pointer, nullptr);

    AIBody body{};
    AICreature creature;
    AICreature_Init(&creature);
    creature.body = &body;
    // The zeroed body stands at the zero point and the locator at x 1, so the distance is 1.
    EXPECT_NEAR(row->test(&sys, &creature.script, &creature, "post_long", prepared), 1.0f, 1e-6f);

    creature.triggerAreaMask = 0x2;  // the manager's second area
    AIScriptArg area{};
    // Cast to the base type before it is stored, because the test function reads the pointer back
    // as an AIAREA.
    area.pointer = static_cast<AIAREA*>(areaList[1]);
    row = ScriptKit_Row(g_AIScriptConditions, "InTriggerArea");
    EXPECT_EQ(row->test(&sys, &creature.script, &creature, nullptr, area), 1.0f);
    area.pointer = static_cast<AIAREA*>(areaList[0]);
    // The first area is bit 0, which the mask 0x2 does not have.
    EXPECT_EQ(row->test(&sys, &creature.script, &creature, nullptr, area), 0.0f);
}

}  // namespace
