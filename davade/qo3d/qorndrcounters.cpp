/*
 * Holds the counter words, zero from program start, and clears them one by one.
 */
#include "davade/qo3d/qorndrcounters.h"

constinit std::atomic<int32_t> QoRndrCounters[kQoRndrCounterWords] = {};

void QoRndrCountersClear() {
    for (std::atomic<int32_t>& word : QoRndrCounters)
        word.store(0, std::memory_order_relaxed);
}
