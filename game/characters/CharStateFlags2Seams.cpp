/*
 * Keeps one settable flag word per state row and answers 0 for a state outside the rows, -1
 * included.
 */
#include "game/characters/CharStateFlags2Seams.h"

constinit uint32_t CharState_RowFlagWords2[kCharStateRowCount] = {};

uint32_t CharState_RowFlags2(int32_t state) {
    if (state < 0 || state >= kCharStateRowCount)
        return 0;
    return CharState_RowFlagWords2[state];
}

void CharStateFlags2SeamsResetForTests() {
    for (uint32_t& flags : CharState_RowFlagWords2)
        flags = 0;
}
