// What the character placement code needs of character code that is not
// built yet: switching a character's collisions off for a while, and the
// flag words of the character-state table's rows with the id of "Climb".
#pragma once

#include <cstdint>

struct GameObject;

// Switches the character's collisions off for at least `seconds`: its
// collision-off time becomes the larger of its current value and the
// seconds. Nothing for a null character.
void Char_SetCollisionOff(GameObject* character, float seconds);

// The ctxFlags and ctxFlags2 words of the state-table row of a context id,
// and the id of the "Climb" context (-1: none). Until the state table is
// built these answer 0, 0 and -1 (weak forms; the table's own definitions
// replace them).
uint32_t CharContext_Flags(int16_t id);
uint32_t CharContext_Flags2(int16_t id);
int16_t CharContext_ClimbId();
