// What the level start asks of the characters' later subsystems (the player
// characters, their actions and their interactions) before they exist: the
// party roster's refresh, the per-level resets, the per-character set-up
// steps and the character-state refresh. Each call notes itself in the seam
// log (davade/qocore/qoseams.h) and is counted in CharStart_Record; the
// answers are the record's, which tests may script, except Char_SetAIState,
// which asks the level's AI system.
#pragma once

#include <cstdint>

struct ControlScriptSet;
struct GameObject;
struct SaveOptions;

// ---- The party and the roster ----------------------------------------------
void PartyRoster_LevelRefresh();
// Whether the level's music state asks for the party to be cleared: the
// record's answer (false at start).
bool LevelMusic_ClearsParty();

// ---- Per-level resets ------------------------------------------------------------
void PushStates_Reset();
void CharReactions_Reset();
// One of the two character behaviour helpers (0 or 1).
void CharBehaviour_ResetHelper(int32_t helper);
// The player tagging back to its start with a value (1 with a full reset).
void PlayerTagging_Reset(int32_t value);
void CharModes_Reset();
// The characters' hit states with the level's AI script set (may be null).
void CharHits_Reset(const ControlScriptSet* scripts);
void CharHits_Refresh();
void AbilityEffects_Reset();

// ---- One character ---------------------------------------------------------------
// Puts the character's AI record into the named state through the level's AI
// system (AIScriptInst_SetState); whether it could (false for no character).
bool Char_SetAIState(GameObject* character, const char* state);
// The character-state refresh that ends the player placement.
void Chars_RefreshStates();
// The per-character linked-object tables: refreshed, then started.
void CharLinks_Refresh();
void CharLinks_Start();

struct CharStartRecord {
    int32_t taggingValue = -1;  // the last PlayerTagging_Reset value
    const ControlScriptSet* hitScripts = nullptr;
    const SaveOptions* soundOptions = nullptr;
    bool musicClearsParty = false;
};
extern CharStartRecord CharStart_Record;

void CharStartSeamsResetForTests();
