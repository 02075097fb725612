#include "game/characters/CharacterApi.h"

#include "davade/qocore/qoseams.h"

int32_t CharAnim_IdFromName(const char*) { return -1; }

void CharSilhouette_Init() { QoSeamCall("CharSilhouette_Init"); }
