#include "game/characters/LBCharSeams.h"

#include "davade/qocore/qoseams.h"

uint8_t TakeOver_ReleaseBlocked = 0;
uint8_t CharCustomiser_NoTimeLimit = 0;

int32_t Suits_Next(int32_t) {
    QoSeamCall("Suits_Next");
    return -1;
}

int32_t Suits_IsOwned(int32_t) { return 0; }

int32_t Suits_Count() { return 0; }

void Suit_CharIndexes(int32_t, int32_t* first, int32_t* second) {
    if (first)
        *first = -1;
    if (second)
        *second = -1;
}

int32_t Char_WornSuit(const GameObject*) { return -1; }

void LBCharSeamsResetForTests() {
    TakeOver_ReleaseBlocked = 0;
    CharCustomiser_NoTimeLimit = 0;
}
