// The sample manager: the wanted-sample set, the bank archives waiting and
// the background pass that loads and unloads samples to follow the set.
#include "davade/qocore/qosoundevent.h"


#include <cstring>

void QoSoundEventManager::SetRequestedSamples(const uint32_t* set, int32_t words) {
    if (!set)
        return;
    requestedSource = set;
    requestedWords = words < 0 ? 0 : words;
    if (useThread && threadSlot < 0)
        StartThread();
}

void QoSoundEventManager::SetBankPaths(const char* const* paths, int32_t count) {
    if (count < 0)
        count = 0;
    if (count > kBankPaths)
        count = kBankPaths;
    for (int32_t i = 0; i < count; ++i) {
        const char* path = paths ? paths[i] : nullptr;
        bankPaths[i][0] = '\0';
        if (path) {
            std::strncpy(bankPaths[i], path, kBankPathBytes - 1);
            bankPaths[i][kBankPathBytes - 1] = '\0';
        }
    }
    bankPathsWaiting = count;
}

void QoSoundEventManager::SetBankBuffer(void* start, void* end) {
    bankBufferStart = static_cast<uint8_t*>(start);
    bankBufferEnd = static_cast<uint8_t*>(end);
}
