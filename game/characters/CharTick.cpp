// The characters' frame: scheduling, the control and movement passes, the
// timers and kill tests.
#include "game/characters/CharTick.h"

void Chars_FrameUpdate(WorldInfo*) {}
int32_t Char_UpdateRateDivisor(const QoVec*, const GameObject*) { return 1; }
float Chars_LightFlicker() { return 1.0f; }
void Chars_SetReducedRate(bool) {}
void CharTickResetForTests() {}
