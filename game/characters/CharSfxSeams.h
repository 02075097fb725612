// The character sounds the character code plays before the character
// interactions exist: a character's grunt, its movement sounds, the action
// sounds of the item it holds, and its attack shout, hurt sound and doomed
// sound. Recorded: each notes itself in the seam log; the calls and the last
// kind are kept.
#pragma once

#include <cstdint>

struct GameObject;

void Char_PlayGruntSfx(GameObject* character);
// kind 0 is the carry jump's sound.
void Char_PlayMoveSfx(GameObject* character, int32_t kind);
// kind 0 is the landing with an item.
void Char_PlayHeldItemSfx(GameObject* character, int32_t kind, int32_t flags);
void Char_PlayAttackSfx(GameObject* character);
void Char_PlayHurtSfx(GameObject* character);
// 1 when the character has a doomed sound (the record's answer, 1 at start).
int32_t Char_PlayDoomedSfx(GameObject* character);

struct CharSfxRecord {
    int32_t grunts;
    int32_t moves;
    int32_t moveKind;
    int32_t heldItem;
    int32_t heldItemKind;
    int32_t attackShouts;
    int32_t hurtSounds;
    int32_t doomedSounds;
    int32_t doomedAnswer = 1;
};
extern CharSfxRecord CharSfx_Record;

void CharSfxSeamsResetForTests();
