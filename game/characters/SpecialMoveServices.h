// TEMPORARY: declarations of services other branches provide.
#pragma once

#include <cstdint>

// Declares character services for sound, rumble, stun, deactivation, whip tying and animation
// queries, with forward declarations so that includers need neither full type.
struct GameObject;
struct CharModel;

void Char_PlayAttackSfx(GameObject* ch);
void Char_PlayHurtSfx(GameObject* ch);
int32_t Char_PlayDoomedSfx(GameObject* ch);
void Rumble_CharacterLight(GameObject* ch);
void Rumble_CharacterShort(GameObject* ch);
void Rumble_CharacterMedium(GameObject* ch);
// The definition reads none of its arguments and returns 1 for null characters too.
int32_t Char_Stun(GameObject* v, GameObject* a, float strength, uint32_t hitFlags, int32_t kind,
                  int32_t action, int32_t zero);
int32_t Char_Deactivate(GameObject* v, float seconds, GameObject* a);
int32_t Char_WhipTie(GameObject* v, int32_t kind);
int32_t Char_WhipTieKind(const GameObject* a);
void Char_FindActionTarget(GameObject* a);
bool CharAnim_IsLooping(const CharModel* model, int32_t anim);
