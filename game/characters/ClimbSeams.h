// What the climbing code needs of the player characters' control before it
// exists: the pad mode a climber asks for (noted in the seam log with the
// last mode asked) and an AI character's carry kind (ClimbSeams_CarryKind
// for every character, 0 at start: no AI character free-climbs or holds a
// ledge), and the joints of a type's body sparks (the type data has no
// room for them yet).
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
// The type's body joints that give off sparks (bit n: joint n); answers
// ClimbSeams_SparkJoints (0 at start: none).
uint64_t CharType_SparkJoints(const GameObject* character);
extern uint64_t ClimbSeams_SparkJoints;

void ClimbSeamsResetForTests();
