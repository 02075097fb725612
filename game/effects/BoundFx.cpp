/*
 * Answers -1 for every handle, so a caller finds no bound effect.
 */
#include "game/effects/BoundFx.h"

int32_t SpecialEffects_FindBySpecial(const QoHSpecial*) { return -1; }
