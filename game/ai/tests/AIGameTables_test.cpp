// The game's registration with the AI module: its two tables, their
// numbering and lookups, the hooks in their slots, the defaults and the
// route-link rules.
#include "game/ai/AIGameTables.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/FacingActions.h"
#include "game/aiactions/PathCnxActions.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/LinkBits.h"
#include "game/interactions/LinkTrav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class AIGameTablesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        GameVariant = kGameVariantTavi2;
    }
    static void Reset() {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        AISysLoadResetForTests();
        LinkKindsResetForTests();
        AIActionTableResetForTests();
        AIGameTablesResetForTests();
        QoSeamsResetForTests();
    }
};

int32_t TableByte(const AIScriptActionDef& row) { return int32_t((row.word >> 8) & 0xFF); }
int32_t RowIndex(const AIScriptActionDef& row) { return int32_t(row.word >> 16); }

TEST_F(AIGameTablesTest, TablesHoldTheirRowsAndEndRows) {
    int32_t conditions = 0;
    while (AIGame_Conditions[conditions].name)
        ++conditions;
    EXPECT_EQ(conditions, kAIGameConditionRows);
    int32_t actions = 0;
    while (AIGame_Actions[size_t(actions)].name)
        ++actions;
    EXPECT_EQ(actions, kAIGameActionRows);
    EXPECT_EQ(AIGame_Actions[kAIGameActionRows].fn, nullptr);
    for (int32_t i = 0; i < kAIGameActionRows; ++i)
        ASSERT_NE(AIGame_Actions[size_t(i)].fn, nullptr) << i;
}

// Registration writes byte 1 and the index of every row and keeps the
// stored flag byte; the built-in rows carry table byte 0 and their own
// index.
TEST_F(AIGameTablesTest, RegistrationNumbersBothTablesAndKeepsTheFlagByte) {
    uint8_t flags[kAIGameActionRows];
    for (int32_t i = 0; i < kAIGameActionRows; ++i)
        flags[i] = uint8_t(AIGame_Actions[size_t(i)].word & 0xFF);
    AIGame_Register();
    int32_t flagged = 0;
    for (int32_t i = 0; i < kAIGameActionRows; ++i) {
        const AIScriptActionDef& row = AIGame_Actions[size_t(i)];
        EXPECT_EQ(TableByte(row), 1) << row.name;
        EXPECT_EQ(RowIndex(row), i) << row.name;
        EXPECT_EQ(row.word & 0xFF, flags[i]) << row.name;
        flagged += int32_t(row.word & 0xFF);
    }
    EXPECT_EQ(flagged, 46);
    for (int32_t i = 0; i < kAIScriptBuiltInActions; ++i) {
        EXPECT_EQ(TableByte(g_AIScriptActions[i]), 0) << g_AIScriptActions[i].name;
        EXPECT_EQ(RowIndex(g_AIScriptActions[i]), i) << g_AIScriptActions[i].name;
    }
}

// Names that scripts write, in any case, and the rows they reach.
TEST_F(AIGameTablesTest, LookupsReachTheGameRowsFirst) {
    AIGame_Register();
    struct Case {
        const char* name;
        int32_t row;  // in the game's condition table
    } conditions[] = {
        {"iamINVISIBLE", 278},
        {"Debug", 1},
        {"LevelPlay", 315},
        {"OpponentIsAThreat", 89},
        {"DevAlwaysOne", 0},
        {"OtherVariantPartyTest", 152},
        {"OtherVariantVehicleTest", 162},
        {"OtherVariantTransformed", 248},
    };
    for (const Case& c : conditions)
        EXPECT_EQ(AIScript_FindCondition(c.name), &AIGame_Conditions[c.row]) << c.name;
    EXPECT_STREQ(AIGame_Conditions[281].name, "IAmInvisible");

    struct ActionCase {
        const char* name;
        int32_t row;
        uint32_t flag;
    } actions[] = {
        {"activate", 0, 1},        {"GoToLocator", 316, 0},           {"SETLOCATOR", 10, 1},
        {"FollowPlayer", 175, 0},  {"OverrideAnimation", 335, 1},     {"Wait", 101, 0},
        {"TurnInvisible", 452, 0}, {"CreatureSpecialAttach", 365, 0}, {"TriggerAutoSave", 377, 0},
    };
    for (const ActionCase& c : actions) {
        const AIScriptActionDef* row = AIScript_FindAction(c.name);
        ASSERT_EQ(row, &AIGame_Actions[size_t(c.row)]) << c.name;
        EXPECT_EQ(row->word & 0xFF, c.flag) << c.name;
    }
    // A name only the built-in table has still reaches it.
    const AIScriptActionDef* idle = AIScript_FindAction("Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(TableByte(*idle), 0);
}

// Until the condition library exists a row answers 1 (row 0), 1e9 (rows
// that measure a distance) or 0.
TEST_F(AIGameTablesTest, StandInConditionsAnswerTheirNoneValues) {
    struct Case {
        int32_t row;
        float answer;
    } cases[] = {{0, 1.0f},   {1, 0.0f},   {162, 0.0f}, {278, 0.0f}, {288, 1e9f},
                 {123, 1e9f}, {184, 1e9f}, {263, 1e9f}, {307, 1e9f}, {312, 1e9f}};
    for (const Case& c : cases) {
        const AIScriptConditionDef& row = AIGame_Conditions[c.row];
        ASSERT_NE(row.test, nullptr) << row.name;
        EXPECT_EQ(row.test(nullptr, nullptr, nullptr, nullptr, AIScriptArg{}), c.answer)
            << row.name;
        EXPECT_EQ(row.parse, nullptr) << row.name;
    }
}

// No row is a stand-in any more: the last one, row 8, runs its action (which
// waits without a creature) and notes nothing.
TEST_F(AIGameTablesTest, NoRowIsAStandIn) {
    const AIScriptActionDef& row = AIGame_Actions[8];
    EXPECT_EQ(row.fn, &AIAction_GoToOriginalPath);
    EXPECT_EQ(row.fn(nullptr, nullptr, nullptr, nullptr, 0, 1, 0.0f), 0);
    EXPECT_EQ(QoSeamCalls("GoToOriginalPath"), 0);
}

// The game's rows that share a built-in movement command's name
// ("FaceLocator", "FollowPlayer", "GoToLocator") run the game's own actions.
TEST_F(AIGameTablesTest, MovementRowsRunTheGamesOwnActions) {
    EXPECT_EQ(AIGame_Actions[172].fn, &AIAction_FaceLocator);
    for (const int32_t i : {172, 175, 316}) {
        const AIScriptActionDef& row = AIGame_Actions[size_t(i)];
        SCOPED_TRACE(row.name);
        const AIScriptActionDef* builtIn = g_AIScriptActions;
        while (builtIn->name && std::strcmp(builtIn->name, row.name) != 0)
            ++builtIn;
        ASSERT_NE(builtIn->name, nullptr);
        EXPECT_NE(row.fn, builtIn->fn);
    }
}

// Both two-slot pairs end with the second slot overridden, and each slot
// holds the game function that answers its question.
TEST_F(AIGameTablesTest, RegistrationFillsTheHookSlots) {
    AIGame_Register();
    EXPECT_EQ(AIHost_KindMaskByName, &AIGame_FindLevelType);
    EXPECT_EQ(AIHost_KindMaskByName2, &AIGame_FindListedType);
    EXPECT_EQ(AIHost_KindName, &AIGame_LevelTypeName);
    EXPECT_EQ(AIHost_KindName2, &AIGame_ListedTypeName);
    EXPECT_EQ(AIHost_KindType, &AIGame_LevelTypeId);
    EXPECT_EQ(AIHost_TypeByName, &AIGame_FindTypeId);
    EXPECT_EQ(AIHost_TypeName, &AIGame_TypeName);
    EXPECT_EQ(AIHost_LinkedThing, &AIGame_GetCharBody);
    EXPECT_EQ(AIHost_LinkedThing2, &AIGame_BodyOwner);
    EXPECT_EQ(AIHost_LinkedThing3, &AIGame_BodyPartner);
    EXPECT_NE(AIHost_MayTakeOver, nullptr);  // the link traversal's may-warp test
    EXPECT_EQ(AIHost_ProbeScale, &AIGame_GetCharTopSpeed);
    EXPECT_EQ(AIHost_OnSpecialGround, &AIGame_IsCharFloating);
    EXPECT_EQ(AIHost_MovesFreely, &AIGame_IsCharBreakable);
    EXPECT_EQ(AIHost_BodyTest, &AIGame_IsCharDeactivated);
    EXPECT_EQ(AIHost_ProbePoint, &AIGame_GetCharTopPoint);
    EXPECT_EQ(AIHost_ResetBody, &AIGame_JumpAway);
    EXPECT_EQ(AIHost_IsDisabled, &AIGame_IsCharBusy);
    EXPECT_EQ(AIHost_GroundQuery, &AIGame_BuilderCellAt);
    EXPECT_EQ(AIHost_FormationStep, &AIGame_GetMoveSpeed);
    EXPECT_EQ(AIHost_DefaultViewDistance, &AIGame_TypeViewDistance);
    EXPECT_EQ(AIHost_DefaultHearDistance, &AIGame_TypeHearDistance);
    EXPECT_EQ(AIHost_DefaultMaxViewHeight, &AIGame_TypeMaxViewHeight);
    EXPECT_EQ(AIHost_DefaultMinViewHeight, &AIGame_TypeMinViewHeight);
    EXPECT_EQ(AIHost_AfterAIDataLoad, &AIGame_CheckGraphFile);
    EXPECT_EQ(AIHost_MoveModeWord, &AIGame_ParseMoveMode);
    EXPECT_EQ(AIHost_InSpecialState, &AIGame_RescueStuckChar);
    EXPECT_EQ(AIHost_ForceMoveTo, &AIGame_MoveCharTo);
    EXPECT_EQ(AIHost_PointBlocked, &AIGame_IsSphereOffScreen);
    EXPECT_EQ(AIHost_Teleport, &AIGame_PlaceCharAt);
    EXPECT_EQ(AIHost_KeepNodeObject, &AIGame_NextVisibleSpecial);
    EXPECT_EQ(AIHost_GetCharacter, &AIGame_GetActiveChar);
    EXPECT_EQ(AIHost_FindCharacter, &AIGame_FindCharacter);
    EXPECT_EQ(AIHost_CreatureOrigin, &AIGame_GetOrigin);
    EXPECT_EQ(AIHost_TypeItemName, &AIGame_TypeItemName);
    EXPECT_NE(AIHost_Notify, nullptr);
    EXPECT_NE(AIHost_Notify2, nullptr);
    EXPECT_NE(AIHost_ObjectByIndex, nullptr);
    EXPECT_EQ(AIHost_ObjectByIndex(-1), nullptr);
}

// Registration before any level exists: the defaults are set and no hook
// or link rule runs.
TEST_F(AIGameTablesTest, RegistrationSetsTheDefaultsAndCallsNoHook) {
    AIObstacle_SetHalfHeight(1.0f);
    AISys_SetCreatureDefaults({3, 4, 5, 6.0f, 7.0f});
    AIGame_Register();
    EXPECT_EQ(AIObstacle_GetHalfHeight(), 0.2f);
    const AICreatureDefaults& d = AISys_GetCreatureDefaults();
    EXPECT_EQ(d.activateDifficulty, 1);
    EXPECT_EQ(d.minRespawns, 0);
    EXPECT_EQ(d.maxRespawns, 0);
    EXPECT_EQ(d.minRespawnTime, 0.0f);
    EXPECT_EQ(d.maxRespawnTime, 0.0f);
    EXPECT_EQ(AIScript_GetMode(), 1);
    EXPECT_EQ(QoSeamCallCount(), 0);
}

// The link rules of a level change: the three standing kinds first, then
// the variant's own; the link traversal's hooks by the flag.
TEST_F(AIGameTablesTest, LinkRulesByFlagAndVariant) {
    struct Case {
        int32_t variant;
        int32_t flag;
        bool bit4;     // a variant table registers 0x4
        bool bit2000;  // and 0x2000
        int32_t routeKind;
        int32_t variant3SetUps;
    } cases[] = {
        {2, 0, true, true, 0, 0}, {2, 1, true, true, 1, 0},   {1, 0, true, false, 0, 0},
        {3, 5, true, true, 1, 1}, {7, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Reset();
        GameVariant = c.variant;
        AILinkKind_Register("Stale", "Stale", 0x4, nullptr, 0);
        AIGame_SetLinkRules(c.flag);
        ASSERT_GE(AILinkKind_Count(), 3) << c.variant;
        EXPECT_STREQ(AILinkKind_Get(0)->displayName, "Permanent Block");
        EXPECT_STREQ(AILinkKind_Get(1)->displayName, "Temporary Block");
        EXPECT_STREQ(AILinkKind_Get(2)->displayName, "Link Obstacle");
        EXPECT_EQ(AILinkKind_Get(2)->value, 1);
        EXPECT_EQ(AILinkKind_FindFlag(0x4) != nullptr, c.bit4) << c.variant;
        EXPECT_EQ(AILinkKind_FindFlag(0x2000) != nullptr, c.bit2000) << c.variant;
        // The link traversal's hooks of the route kind.
        EXPECT_NE(AIHost_TakeOverMovement, nullptr);
        EXPECT_NE(AIHost_TakeOverDispatch, nullptr);
        EXPECT_NE(AIHost_MayTakeOver, nullptr);
        EXPECT_EQ(AIGame_LevelStartRouteHook, &LinkTrav_GraphSetup);
        EXPECT_EQ(LinkTrav_Config.routeKind, c.routeKind) << c.variant << " " << c.flag;
        EXPECT_EQ(QoSeamCalls("Variant3_LinkKeywordSetUp"), c.variant3SetUps) << c.variant;
    }
    LinkTravResetForTests();
}

TEST_F(AIGameTablesTest, VariantLinkCheckAsksTheVariantsCheck) {
    struct Case {
        int32_t variant;
        uint32_t answer;
        const char* seam;  // null: no check is asked
    } cases[] = {
        {1, 1, "Variant_LinkCheck"},
        {2, 2, "Variant_LinkCheck"},
        {3, 3, "Variant3_LinkCheck"},
        {0, 0, nullptr},
        {9, 9, nullptr},
    };
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        GameVariant = c.variant;
        EXPECT_EQ(AIGame_VariantLinkCheck(nullptr), c.answer) << c.variant;
        EXPECT_EQ(QoSeamCallCount(), c.seam ? 1 : 0) << c.variant;
        if (c.seam) {
            EXPECT_EQ(QoSeamCalls(c.seam), 1) << c.variant;
        }
    }
}

}  // namespace
