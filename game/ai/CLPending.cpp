/*
 * Subtracts two 16-bit angles the short way round.
 */
#include "game/ai/CLPending.h"

int32_t AngleDelta16(int32_t target, int32_t own) {
    // Target 100 and own 65500 give -65400, which wraps to 136.
    return int32_t(int16_t(uint16_t(uint32_t(target) - uint32_t(own))));
}
