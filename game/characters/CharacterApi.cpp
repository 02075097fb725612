#include "game/characters/CharacterApi.h"

int32_t CharAnim_IdFromName(const char*) { return -1; }
