// What the climbing code needs of the player characters' control before it
// exists: the pad mode a climber asks for (noted in the seam log with the
// last mode asked) and an AI character's carry kind (ClimbSeams_CarryKind
// for every character, 0 at start: no AI character free-climbs or holds a
// ledge).
#pragma once

#include <cstdint>

struct GameObject;

// Asks for the pad mode of the character's pad this frame. Noted as
// "Char_RequestPadMode".
void Char_RequestPadMode(GameObject* character, int32_t mode);
extern int32_t ClimbSeams_LastPadMode;
// The character's AI carry kind.
int32_t Char_CarryKind(const GameObject* character);
extern int32_t ClimbSeams_CarryKind;

void ClimbSeamsResetForTests();
