/*
 * Resolves an animation name by passing it straight to CharAnimTable_Find.
 */
#include "game/characters/CharacterApi.h"

#include "game/characters/CharAnimTable.h"

int32_t CharAnim_IdFromName(const char* animationName) { return CharAnimTable_Find(animationName); }
