// The whip strike and spin entry points the whip's start selection hands
// over to, in their least form until the strike and spin code joins them.
#pragma once

#include <cstdint>

struct GameObject;

// Enters "Whip" with the start anim: whipMode = mode, ctxAnim = anim,
// actionKind 0, ctxTimer 0.
void Whip_Start(GameObject* character, int32_t mode, int32_t anim);
// Turns the started whip into the strike of its mode: actionKind = whipMode.
void Whip_BeginStrike(GameObject* character, GameObject* targetChar, void* targetObject);
// Enters "Whip_Spin"; 1 when started.
int32_t Whip_EnterSpin(GameObject* character);
// One frame of "Whip_Spin" with the whip button held or not.
void WhipSpin_Update(GameObject* character, int32_t buttonHeld);
// One frame of "Whip": the strike's phases, its impact and its end.
void Whip_UpdateStrike(GameObject* character);
