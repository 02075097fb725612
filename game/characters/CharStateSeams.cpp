#include "game/characters/CharStateSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharStateSeamRecord CharState_SeamRecord;
constinit uint32_t CharState_RowFlagWords[kCharStateRowCount] = {};
constinit uint32_t CharState_RowFlagWords2[kCharStateRowCount] = {};

uint32_t CharState_RowFlags(int32_t state) {
    if (state < 0 || state >= kCharStateRowCount)
        return 0;
    return CharState_RowFlagWords[state];
}

uint32_t CharState_RowFlags2(int32_t state) {
    if (state < 0 || state >= kCharStateRowCount)
        return 0;
    return CharState_RowFlagWords2[state];
}

bool Char_IsWaitingFor(const GameObject* character, int32_t state) {
    if (!character)
        return false;
    QoSeamCall("Char_IsWaitingFor");
    CharState_SeamRecord.waitingState = state;
    return CharState_SeamRecord.waitingAnswer;
}

void CharStateSeamsResetForTests() {
    CharState_SeamRecord = CharStateSeamRecord{};
    for (uint32_t& flags : CharState_RowFlagWords)
        flags = 0;
    for (uint32_t& flags : CharState_RowFlagWords2)
        flags = 0;
}
