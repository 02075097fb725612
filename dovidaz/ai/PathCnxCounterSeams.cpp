/*
 * Keeps one global counter, hands it out for index 0 and zeroes it.
 */
#include "dovidaz/ai/PathCnxCounterSeams.h"

constinit AIPathCnxCounter AIPathCnx_Counter = {};

AIPathCnxCounter* AISys_PathCnxCounter(AISys*, int32_t index) {
    return index == 0 ? &AIPathCnx_Counter : nullptr;
}

void PathCnxCounterSeamsResetForTests() { AIPathCnx_Counter = {}; }
