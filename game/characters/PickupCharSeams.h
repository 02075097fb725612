// What the pickups ask of the characters' actions and combat before those
// parts exist: the character's note that it collected something, the bonus
// effect level, the frame's bonus-player mask and the party's extras. Tests
// set the answers; the notes are counted and note themselves in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The character collected something (word and the address of the
// collecting character, as the pickup passes them). Recorded:
// "Char_NotifyPickup".
void Char_NotifyPickup(GameObject* character, int32_t word, GameObject** collector);
// The bonus effect level: above 0 while a bonus effect runs.
int32_t Bonus_EffectLevel();
// The players whose bit is set in this frame's bonus mask.
uint32_t Bonus_PlayerMask();
// 1 when the party holds the extra of that name.
int32_t Party_HasEntry(const char* extra);

// The current difficulty row's heart and coin entries (1, 0 or -1) while
// the party holds the adaptive-difficulty extra.
int32_t Difficulty_HeartEntry();
int32_t Difficulty_CoinEntry();
// A torpedo part thrown from the position. Recorded: "Torpedo_SpawnPart".
void Torpedo_SpawnPart(const QoVec* position, const QoVec* velocity);

struct PickupCharAnswers {
    int32_t notes;
    GameObject* lastNoted;
    int32_t bonusLevel;
    uint32_t bonusPlayers;
    int32_t heartEntry;
    int32_t coinEntry;
    int32_t torpedoParts;
    uint32_t partyExtras;  // bit 0: the score-multiply-always extra; bit 1: adaptive difficulty
};
extern PickupCharAnswers PickupChar_Answers;

void PickupCharSeamsResetForTests();
