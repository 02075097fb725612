/*
 * Answers the pickups' questions from one shared record and counts the actions they request. The
 * queries return fields of PickupChar_Answers as they stand, so a test fills them before the call
 * it checks. The reset zeroes the answers together with the counts, so set answers after it.
 */
#include "game/characters/PickupCharSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

constinit PickupCharAnswers PickupChar_Answers = {};

void Char_NotifyPickup(GameObject* character, int32_t, GameObject**) {
    QoSeamCall("Char_NotifyPickup");
    ++PickupChar_Answers.notes;
    PickupChar_Answers.lastNoted = character;
}

int32_t Bonus_EffectLevel() { return PickupChar_Answers.bonusLevel; }

uint32_t Bonus_PlayerMask() { return PickupChar_Answers.bonusPlayers; }

// A partyExtras of 3 answers 1 to both names; an unknown name gets 0.
int32_t Party_HasEntry(const char* extra) {
    if (!extra)
        return 0;
    if (QoStrICmp(extra, "score_multiply_always") == 0)
        return (PickupChar_Answers.partyExtras & 1) ? 1 : 0;
    if (QoStrICmp(extra, "adaptive_difficulty") == 0)
        return (PickupChar_Answers.partyExtras & 2) ? 1 : 0;
    return 0;
}

int32_t Difficulty_HeartEntry() { return PickupChar_Answers.heartEntry; }

int32_t Difficulty_CoinEntry() { return PickupChar_Answers.coinEntry; }

void Torpedo_SpawnPart(const QoVec*, const QoVec*) {
    QoSeamCall("Torpedo_SpawnPart");
    ++PickupChar_Answers.torpedoParts;
}

void PickupCharSeamsResetForTests() { PickupChar_Answers = PickupCharAnswers{}; }
