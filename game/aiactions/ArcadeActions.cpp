/*
 * Notes each call of the action in one global record instead of acting on the creature.
 */
#include "game/aiactions/ArcadeActions.h"

#include "davade/qocore/qoseams.h"

#include <cstdio>

ArcadeActionsRecord ArcadeActions_Record;

namespace {

void Note(ArcadeActionCalls& calls, const char* name, AICreature* creature, char** words,
          int32_t count, int32_t firstCall) {
    QoSeamCall(name);
    ++calls.calls;
    if (firstCall)
        ++calls.firstCalls;
    calls.creature = creature;
    // Only the latest call's words are kept: surplus ones are dropped, and a null word is stored
    // as empty text.
    calls.wordCount = 0;
    for (int32_t i = 0; words && i < count && i < kArcadeActionWords; ++i)
        std::snprintf(calls.words[calls.wordCount++], kArcadeActionWordSize, "%s",
                      words[i] ? words[i] : "");
}

}  // namespace

int32_t AIAction_PullLever(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                           int32_t firstCall, float) {
    Note(ArcadeActions_Record.pullLever, "PullLever", creature, words, count, firstCall);
    // Unfinished on the first call, finished on the next.
    return firstCall ? 0 : 1;
}

void ArcadeActionsResetForTests() { ArcadeActions_Record = ArcadeActionsRecord{}; }
