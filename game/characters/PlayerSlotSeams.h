// What the player slots ask of later character code before it exists:
// switching a player to another character, the type swap, and the ids of the
// two contexts the slots test. The two calls are recorded.
#pragma once

#include <cstdint>

struct GameObject;

// Switches the player of `playerChar` to `target` (else to the next free
// playable character) and swaps the control flags. Recorded: the seam log
// notes "Player_TagNextCharacter"; the calls and the last arguments are kept.
void Player_TagNextCharacter(GameObject* playerChar, GameObject* target, int32_t flag);
struct PlayerTagRecord {
    int32_t calls;
    GameObject* playerChar;
    GameObject* target;
    int32_t flag;
};
extern PlayerTagRecord Player_TagRecord;

// Turns `ch` into the type at `newIndex`. Recorded ("Char_SwapCharacterType",
// the calls and the last arguments); changes nothing and returns 0.
int32_t Char_SwapCharacterType(GameObject* ch, int32_t newIndex, int32_t oldIndex);
struct CharSwapTypeRecord {
    int32_t calls;
    GameObject* ch;
    int32_t newIndex;
    int32_t oldIndex;
};
extern CharSwapTypeRecord Char_SwapTypeRecord;

// The context ids of "WeaponIn" and "Deactivated"; -1 while the context does
// not exist (nothing compares equal to it then).
extern int16_t PlayerSlots_CtxWeaponIn;
extern int16_t PlayerSlots_CtxDeactivated;

void PlayerSlotSeamsResetForTests();
