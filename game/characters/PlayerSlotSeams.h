// What the player slots ask of later character code before it exists:
// switching a player to another character. The call is recorded.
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

void PlayerSlotSeamsResetForTests();
