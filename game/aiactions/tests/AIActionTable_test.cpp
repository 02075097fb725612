// The game's action table: the rows that carry the stored flag, the three
// pairs of names that share one function, and the activation rows reaching
// their actions by name in any case.
#include "game/aiactions/AIActionTable.h"

#include "davade/qocore/qostr.h"
#include "game/aiactions/ActivationActions.h"
#include "game/aiactions/tests/AIActionKit.h"

#include <set>
#include <string>

namespace {

using AIActionTableTest = AIActionKit;

// Reads the rows of AIGame_Actions and checks them against names written out here, so a change to
// the table shows up by row name. A row joins a name, a function and a word; the low byte of the
// word is the flag, and the next byte is 1 for a row of the game's table. The first two tests
// index the table directly and need no fixture, while the last goes through AIScript_FindAction,
// as a lookup by name does, on the AIActionKit fixture.
TEST(AIActionTable, TheFlagByteIsSetOnItsFortySixRowsAlone) {
    // These must match the table's spelling exactly, since the sets compare names with case:
    // "DeActivate" has a capital A, "DeactivateTakeOverObj" has not.
    static const char* const kFlagged[] = {
        "Activate",
        "DeActivate",
        "LastPartyActivate",
        "WhipTie",
        "SnapToLocator",
        "SetLocator",
        "SnapToOrigin",
        "SnapToPosition",
        "SnapToSockPosition",
        "SnapWeaponOut",
        "SetTaggable",
        "CannotDropIn",
        "NotWithParty",
        "TagCharacter",
        "SetSide",
        "Kill",
        "SetHitPoints",
        "SetShieldHitPoints",
        "SetMessage",
        "SetVisibility",
        "SpecialObjSetPos",
        "EnableSock",
        "ResetGameCamera",
        "PlayCutScene",
        "StopCutScene",
        "StopAllCutScenes",
        "SetPathCnxFlag",
        "CameraCut",
        "DynamicCameraCut",
        "EndCameraCut",
        "SetForceBack",
        "PlayGizObstacle",
        "PlayObstacle",
        "PlayGizmoSpecial",
        "SetObstacleToEnd",
        "TakeOver",
        "ReleaseTakeOver",
        "DeactivateTakeOverObj",
        "AddGameMsgCount",
        "CanBeCarried",
        "CanBeTargettedByCable",
        "AddTorpedoPacket",
        "DisableNarrowSocks",
        "DrawBossHitPoints",
        "CompleteLevel",
        "OverrideAnimation",
    };
    std::set<std::string> expected(std::begin(kFlagged), std::end(kFlagged));
    // A name listed twice would collapse into one entry, so this count checks the list itself
    // before the table is judged by it.
    ASSERT_EQ(expected.size(), 46u);
    std::set<std::string> flagged;
    // Only the low byte decides: a word of 0x0100 has 1 in its second byte but no flag, and stays
    // out.
    for (int32_t i = 0; i < kAIGameActionRows; ++i)
        if (AIGame_Actions[size_t(i)].word & 0xFF)
            flagged.insert(AIGame_Actions[size_t(i)].name);
    // Equality of the sets fails both for a listed row without the flag and for a flagged row that
    // is not listed.
    EXPECT_EQ(flagged, expected);
}

// Exactly three pairs of rows run one function each: the stand-ins and the
// built actions of every other row are their own.
TEST(AIActionTable, ThreePairsOfNamesShareOneFunction) {
    static const char* const kPairs[][2] = {{"CanHitMagicObjects", "CanHitForceObjects"},
                                            {"PlayGizObstacle", "PlayObstacle"},
                                            {"MagicLightning", "ForceLightning"}};
    // Gives the index of the first row with the name, or -1 if there is none.
    auto rowOf = [](const char* name) {
        for (int32_t i = 0; i < kAIGameActionRows; ++i)
            if (QoStrCmp(AIGame_Actions[size_t(i)].name, name) == 0)
                return i;
        return -1;
    };
    std::set<std::pair<int32_t, int32_t>> shared;
    for (const auto& pair : kPairs) {
        const int32_t a = rowOf(pair[0]), b = rowOf(pair[1]);
        // Stops on -1 before the cast to size_t below would turn it into a huge index.
        ASSERT_GE(a, 0) << pair[0];
        ASSERT_GE(b, 0) << pair[1];
        EXPECT_EQ(AIGame_Actions[size_t(a)].fn, AIGame_Actions[size_t(b)].fn) << pair[0];
        // Stored in the order of kPairs, while the scan below asks with the lower row first. The
        // first name of a pair must therefore have the lower row: rows 12 and 7 would be stored as
        // {12, 7} and not be found as {7, 12}.
        shared.insert({a, b});
    }
    // Compares each row with the later ones, so a further row on a shared function forms new pairs
    // that are not in the set and fails by name.
    for (int32_t i = 0; i < kAIGameActionRows; ++i)
        for (int32_t j = i + 1; j < kAIGameActionRows; ++j)
            if (AIGame_Actions[size_t(i)].fn == AIGame_Actions[size_t(j)].fn) {
                EXPECT_TRUE(shared.count({i, j}))
                    << AIGame_Actions[size_t(i)].name << " and " << AIGame_Actions[size_t(j)].name;
            }
}

// The activation rows run their actions, found by name in any case.
TEST_F(AIActionTableTest, TheActivationRowsRunTheirActions) {
    struct Case {
        const char* name;
        AIActionFn fn;
    } cases[] = {
        {"ACTIVATE", AIAction_Activate},
        {"deactivate", AIAction_DeActivate},
        {"LastPartyActivate", AIAction_LastPartyActivate},
        {"WhipTie", AIAction_WhipTie},
        {"ActivatePlayer", AIAction_ActivatePlayer},
        {"DeActivatePlayer", AIAction_DeActivatePlayer},
        {"SetStateArea", AIAction_SetStateArea},
        {"SetDeActivated", AIAction_SetDeActivated},
        {"SetScriptState", AIAction_SetScriptState},
        {"SetAIOverrideControl", AIAction_SetAIOverrideControl},
        {"addtoset", AIAction_AddToSet},
    };
    for (const Case& c : cases) {
        const AIScriptActionDef* row = AIScript_FindAction(c.name);
        // Ends the test here, because the row is read through the pointer next.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->fn, c.fn) << c.name;
        EXPECT_EQ((row->word >> 8) & 0xFF, 1u) << c.name;  // a row of the game's table
    }
}

}  // namespace
