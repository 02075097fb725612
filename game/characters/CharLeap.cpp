#include "game/characters/CharLeap.h"

#include "game/characters/gameobject.h"

CharJumpHooks Char_JumpHooks = {};
uint8_t Char_DefaultSlamDebris = 0;

void CharJumpHooks_InstallGame() {}
void Char_UpdateJump(GameObject*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t) {}
void Char_StartFall(GameObject*) {}
void Char_StartLunge(GameObject*, float, float) {}
int32_t Char_StartSlam(GameObject*, float) { return 0; }
int32_t Char_StartBackFlip(GameObject*) { return 0; }
void Char_UpdateBackFlip(GameObject*) {}
int32_t Char_StartFallLand(GameObject*, int32_t) { return 0; }
float Char_SetJumpHeight(GameObject*, float height, int32_t, const float* base) {
    return (base ? *base : 0.0f) + height;
}
int32_t Char_TrampolineBounce(GameObject*) { return 0; }
int32_t Char_GetDoubleJumpAnim(GameObject*) { return -1; }
int32_t Char_GetDoubleLandAnim(GameObject*) { return -1; }
void Char_GetFootPoints(GameObject*, QoVec*, QoVec*) {}
int32_t Char_CanPlayFallAnim(GameObject*) { return 0; }
void CharLeapResetForTests() { Char_JumpHooks = {}; }
