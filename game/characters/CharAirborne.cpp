#include "game/characters/CharAirborne.h"

#include "game/characters/gameobject.h"

GlideControlResult Glide_LastResult = {};
uint8_t Char_HeadingFollow = 0;

void Char_ForceJump(GameObject*, int32_t, int32_t) {}
int32_t Char_BigJumpTo(GameObject*, const QoVec*, int32_t, float, float, int32_t, int32_t) {
    return 0;
}
void Char_UpdateBigJump(GameObject*) {}
int32_t Char_StartGlide(GameObject*) { return 0; }
void Char_UpdateGlide(GameObject*) {}
int32_t Glide_Control(GameObject*, int32_t, int32_t, int32_t, int32_t) { return 7; }
int32_t Char_InHoldingState(GameObject*) { return 0; }
int32_t Hint_HighJumpSpot() { return 0; }
int32_t Char_HasHighJump(const GameObject*) { return 0; }
int32_t Players_HighJumperControlled() { return 0; }
void CharAirborne_InstallRowHandlers() {}
void CharAirborneResetForTests() { Glide_LastResult = {}; }
