/*
 * Answers the level start's calls by writing their names to the seam log and, for some, keeping
 * the value passed in the shared CharStart_Record. Char_SetAIState differs: it hands the
 * character's AI record and script to the level's AI system and writes no log entry itself.
 */
#include "game/characters/CharStartSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AISets.h"
#include "game/characters/gameobject.h"

constinit CharStartRecord CharStart_Record;

bool LevelMusic_ClearsParty() {
    QoSeamCall("LevelMusic_ClearsParty");
    return CharStart_Record.musicClearsParty;
}

void PlayerTagging_Reset(int32_t value) {
    QoSeamCall("PlayerTagging_Reset");
    CharStart_Record.taggingValue = value;
}

void CharHits_Reset(const ControlScriptSet* scripts) {
    QoSeamCall("CharHits_Reset");
    // The record keeps the pointer, not a copy, so it is good only while the script set lives.
    CharStart_Record.hitScripts = scripts;
}

void CharBehaviour_ResetHelper(int32_t) { QoSeamCall("CharBehaviour_ResetHelper"); }

bool Char_SetAIState(GameObject* character, const char* state) {
    return character &&
           AIScriptInst_SetState(AISys_Get(), &character->ai, &character->ai.script, state) != 0;
}

#define CHARSTARTSEAMS_STEP(name) \
    void name() { QoSeamCall(#name); }
CHARSTARTSEAMS_STEP(PartyRoster_LevelRefresh)
CHARSTARTSEAMS_STEP(PushStates_Reset)
CHARSTARTSEAMS_STEP(CharReactions_Reset)
CHARSTARTSEAMS_STEP(CharModes_Reset)
CHARSTARTSEAMS_STEP(CharHits_Refresh)
CHARSTARTSEAMS_STEP(AbilityEffects_Reset)
CHARSTARTSEAMS_STEP(Chars_RefreshStates)
CHARSTARTSEAMS_STEP(CharLinks_Refresh)
CHARSTARTSEAMS_STEP(CharLinks_Start)
#undef CHARSTARTSEAMS_STEP

void CharStartSeamsResetForTests() { CharStart_Record = CharStartRecord{}; }
