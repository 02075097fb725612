// What the game's level update and level flow ask of the sound side before
// it is built: the rumble layer's source (the first player's character
// instance), the sound players' step, the audio configuration's per-frame
// state and the music group of a hub area. The bodies note their calls in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

class CharInst;

void Rumble_SetSource(CharInst* instance);
void SoundPlayers_Step(float timeStep);
void AudioConfig_FrameStep();
void LevelMusic_AreaGroup(int32_t area);
