/*
 * Supplies constant results for character sound, rumble, stun and whip services: the sound and
 * rumble calls do nothing, and Char_Stun, Char_Deactivate and Char_WhipTie report 1 without
 * touching the character.
 */
#include "game/characters/SpecialMoveServices.h"

void Char_PlayAttackSfx(GameObject*) {}
void Char_PlayHurtSfx(GameObject*) {}
int32_t Char_PlayDoomedSfx(GameObject*) { return 0; }
void Rumble_CharacterLight(GameObject*) {}
void Rumble_CharacterShort(GameObject*) {}
void Rumble_CharacterMedium(GameObject*) {}
int32_t Char_Stun(GameObject*, GameObject*, float, uint32_t, int32_t, int32_t, int32_t) { return 1; }
int32_t Char_Deactivate(GameObject*, float, GameObject*) { return 1; }
int32_t Char_WhipTie(GameObject*, int32_t) { return 1; }
int32_t Char_WhipTieKind(const GameObject*) { return 0; }
void Char_FindActionTarget(GameObject*) {}
bool CharAnim_IsLooping(const CharModel*, int32_t) { return false; }
