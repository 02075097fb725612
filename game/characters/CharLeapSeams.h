// What the jumps ask of the character actions and interactions before they
// exist (the landing sounds are game/interactions/GameSfx.h): the lunge contact, the special
// strike, the late jump hook, the motion trail, whether the held item's type lunges and whether the
// whip lets go. Recorded: each notes itself in the seam log; the calls and the last arguments are
// kept.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/interactions/GameSfx.h"

#include <cstdint>

struct GameObject;

// The lunge contact against the lunge target with two reach values.
void Char_LungeContact(GameObject* character, float reach, float height);
// The special strike of types that lunge without an item.
void Char_SpecialStrike(GameObject* character);
// The late jump hook of the control routine: may a character touching
// something (contactFlags 0x1000) jump? The record's answer (1 at start).
int32_t Char_LateJumpAllowed(GameObject* character);
// Whether the type of the item the character holds has a lunge anim: the
// record's answer (0 at start: no item type names one yet).
int32_t Char_HeldItemHasLungeAnim(GameObject* character);
// Whether the whip of a character in "Whip" lets go, so that it may jump:
// the record's answer (0 at start).
int32_t Char_WhipLetsGo(GameObject* character);

struct CharLeapSeamRecord {
    int32_t lungeContacts;
    float lungeReach;
    int32_t specialStrikes;
    int32_t lateJumpAnswer = 1;
    int32_t heldItemLungeAnswer;
    int32_t whipLetsGoAnswer;
};
extern CharLeapSeamRecord CharLeapSeams_Record;

void CharLeapSeamsResetForTests();
