// The character modification slots: the 16 records of the shared pool
// (game/gameplay/SwapRecords.h) that timed changes of a character take, with
// the switch that stops their timers. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct TypeSwapRecord;

// Set: the slots' timers do not run down.
extern uint8_t CharMods_NoTimeLimit;

// Frees every slot (when the area or the level set changes).
void CharMods_Clear();
// The first slot not in use, as it is (the caller sets it up); null when
// all 16 are in use.
TypeSwapRecord* CharMods_FindFree();
// At the level start: every slot in use with a player index points each of
// the first 32 character records that is active and has that player index
// at it.
void CharMods_LinkToPlayers();
// Flags 0, no time, kind and type -1, no player, not in use.
void CharMod_Init(TypeSwapRecord* slot);
// 0 for a null character, while its slot is locked, and when its slot has
// this kind and the same-kind lock; else 1.
int32_t Character_CanBeModified(const GameObject* character, int32_t kind);
void CharMods_SetNoTimeLimit(int32_t on);
