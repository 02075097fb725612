// The blade steps of the character effects that are being built beside
// them: the lit blade, the hand effect, the sword and weapon trails and the
// blade sparks with their clash. Empty until they arrive.
#pragma once

struct GameObject;

void CharFx_LitBlade(GameObject* character);
void CharFx_HandEffect(GameObject* character);
void CharFx_SwordTrail(GameObject* character);
void CharFx_WeaponTrail(GameObject* character);
void CharFx_BladeSparks(GameObject* character);
