// Timed type swaps: a character turned into another character type for a
// while (a transformation), turned back when its time runs out, when another
// swap replaces it, or when the character is reset or dies. Each swap holds
// a record of the shared pool (game/gameplay/SwapRecords.h) through the
// character's typeSwap. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct TypeSwapRecord;

// GameObject::frameFlags bit set when a timed swap has changed the type. The
// hits mark a damaging hit with the same bit (kHitsFrameHurt): nothing reads
// it as a swap mark, so the two do not disturb each other.
constexpr uint32_t kCharFrameTypeSwapped = 0x1;

// Turns the character into type newType for `time` seconds (0 or less: until
// replaced or ended). Refused (null, nothing changed) for a null character,
// while its current swap is locked (kTypeSwapLocked), when the current swap
// has kTypeSwapRefuseSameKey and the same key, and when no pool record is
// free, and when the type cannot be changed (Char_CanSwapCharacterType from
// the type the current swap would give back): the running swap then goes on.
// Otherwise the current swap ends first; the new one restores the type the
// character had before its first swap.
// The control block's source byte is kept across the change.
TypeSwapRecord* TypeSwap_Timed(GameObject* character, float time, int32_t newType, uint32_t flags,
                               uint16_t key);
// Ends the character's active swap: its end callback runs first; unless that
// ended it, the type to restore comes back (nothing when it is the current
// one): with keepModel and that type's model loaded, the model, type id
// and type record are put on the character directly, otherwise through
// Char_SwapCharacterType. The record goes back to the pool and the
// character's typeSwap is cleared. Nothing for null.
void TypeSwap_End(GameObject* character, int32_t keepModel);
// Gives the character's swap record back to the pool without restoring its
// type or running the end callback: for a character leaving the level.
// Nothing for null.
void TypeSwap_Drop(GameObject* character);
// One frame: unless the game is paused or the slots' no-time-limit switch is
// on (game/gameplay/CharMods.h), a positive time left counts down by
// the frame time and the swap ends when it reaches 0.
void TypeSwap_Update(GameObject* character);

// Whether the character holds a swap record (false for null).
bool Char_HasTypeSwap(const GameObject* character);
// Whether its swap record is active (false for null).
bool TypeSwap_IsActive(const GameObject* character);
