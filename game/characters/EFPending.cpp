/*
 * Each step has an empty body, so calling one changes nothing.
 */
#include "game/characters/EFPending.h"

void CharFx_LitBlade(GameObject*) {}
void CharFx_HandEffect(GameObject*) {}
void CharFx_SwordTrail(GameObject*) {}
void CharFx_WeaponTrail(GameObject*) {}
void CharFx_BladeSparks(GameObject*) {}
