#include "game/levels/SuperCounter.h"

#include <cstring>

void SuperCounter_Init(SuperCounterSet* set) {
    std::memset(set, 0, sizeof(*set));
    set->colour[0] = set->colour[1] = set->colour[2] = 255;
    set->id = -1;
}

int32_t SuperCounter_ReadLine(SuperCounterSet*, QoFPar*) { return 1; }
