// What the game's top level asks of the player characters, their actions
// and their interactions before they exist: the party, the character steps
// of the level update and the level flow, and the full-screen movie (the
// player slots themselves are in game/characters/PlayerSlots.h). Step bodies note their calls in
// the seam log (davade/qocore/qoseams.h); null arguments are accepted.
#pragma once

#include "game/characters/PlayerSlots.h"

#include <cstdint>

class CharInst;
struct GameObject;
struct LevelData;
struct WorldInfo;

// Whether the second player is active.
extern int32_t Player2_Active;

// ---- The party ---------------------------------------------------------------
// The party's character records and their count (tests fill them), the player
// slot word of each party record (-1 none), the start-mode word, the count
// word, the saved copy's valid mark and its pending slot table, and the
// party-reset switch.
extern GameObject* Party_Members[kPlayerSlots];
extern int32_t Party_Count;
extern int32_t Party_SlotWords[kPlayerSlots];
extern int32_t Party_StartMode;
extern uint8_t Party_CopyValid;
extern int32_t Party_PendingSlots[kPlayerSlots];
extern int32_t Party_ResetSwitch;
void PartyHelpers_Reset();
void Party_Refresh();
void Party_RefreshStates();
void Party_Restore();
void Party_RosterStep();
void Party_ReleaseRecord(GameObject* record);

// ---- Character steps ---------------------------------------------------------
void Chars_ResetSlots();
void CharStateHelpers_Reset();
void Chars_BoundingBoxes();
void Chars_ModeStep();
void Chars_MovementModes();
// Character actions and abilities.
void CharHit_SetLevelFlag(int32_t on);
void CharReactions_Update();
void Chars_CreatureAttackFollowUp();
void CharBehaviour_CleanUp();
void AbilityEffects_Update(WorldInfo* world);
void Chars_ControlRoutine();
// Character interactions.
void InputHelpers_Reset();
void Char_CutsceneControl(GameObject* character);
void PushStates_Update();
void WallShuffle_Update();
void Game_LateFrameHook();

void CharacterSeamsResetForTests();
