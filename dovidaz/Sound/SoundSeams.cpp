/*
 * Lets level code link and run with no sound side: arguments are dropped, and just names are
 * passed on.
 */
#include "dovidaz/Sound/SoundSeams.h"

#include "davade/qocore/qoseams.h"

void Rumble_SetSource(CharInst*) { QoSeamCall("Rumble_SetSource"); }
void SoundPlayers_Step(float) { QoSeamCall("SoundPlayers_Step"); }
void AudioConfig_FrameStep() { QoSeamCall("AudioConfig_FrameStep"); }
void LevelMusic_AreaGroup(int32_t) { QoSeamCall("LevelMusic_AreaGroup"); }
