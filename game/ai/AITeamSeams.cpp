/*
 * Stands in for creature groups by handing out addresses from a fixed token array and recording
 * the latest arguments and the totals.
 */
#include "game/ai/AITeamSeams.h"

#include "davade/qocore/qoseams.h"

AITeamSeamsRecord AITeamSeams_Record;
namespace {
// The groups handed out: tokens only, never dereferenced by callers.
uint8_t g_groupTokens[64];
}  // namespace

void* AICreatureGroup_Create(AISys*, uint8_t kind, const int32_t* groupValues, int32_t) {
    QoSeamCall("AICreatureGroup_Create");
    AITeamSeamsRecord& r = AITeamSeams_Record;
    r.lastKind = kind;
    // A non-null groupValues must point to at least two values.
    r.lastGroupValues[0] = groupValues ? groupValues[0] : 0;
    r.lastGroupValues[1] = groupValues ? groupValues[1] : 0;
    // Tokens repeat after 64 groups: the 65th group gets the first one's address again, so a token
    // is no unique key.
    void* token = &g_groupTokens[r.groupsMade % 64];
    ++r.groupsMade;
    return token;
}

void AICreatureGroup_Add(void* group, GameObject* ch) {
    if (!group)
        return;
    QoSeamCall("AICreatureGroup_Add");
    ++AITeamSeams_Record.joins;
    AITeamSeams_Record.lastJoinedGroup = group;
    AITeamSeams_Record.lastJoined = ch;
}

void AITeamSeamsResetForTests() { AITeamSeams_Record = AITeamSeamsRecord{}; }
