/*
 * Holds the shared slab-burst id table and its reset.
 */
#include "dovidaz/Effects/SlabBursts.h"

constinit int32_t Effects_SlabBurstIds[kSlabBurstCount] = {-1, -1, -1, -1, -1, -1, -1};

void SlabBurstsResetForTests() {
    for (int32_t& id : Effects_SlabBurstIds)
        id = -1;
}
