#include "game/characters/CharStateSeams.h"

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

void CharStateSeamsResetForTests() {
    for (uint32_t& flags : CharState_RowFlagWords)
        flags = 0;
    for (uint32_t& flags : CharState_RowFlagWords2)
        flags = 0;
}
