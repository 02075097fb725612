#include "dovidaz/ai/AISys.h"

#include "dovidaz/ai/NavKeeper.h"

#include <cstring>

void AISys_Attach(AISys* sys, AIManager* manager, int32_t sceneIndex) {
    if (!sys)
        return;
    sys->manager = manager;
    sys->sceneIndex = sceneIndex;
    if (!manager) {
        sys->readFlag = 1;
        return;
    }
    manager->aiSystem = sys;
    manager->sceneIndex = sceneIndex;
    sys->readFlag = manager->gameDataFlag;
}

void* AISys_HeapAlloc(AISys* sys, int32_t bytes) {
    if (!sys || !sys->heapCursor || !sys->heapEnd || bytes <= 0)
        return nullptr;
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(sys->heapCursor);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sys->heapEnd);
    const uintptr_t at = (cursor + 15) & ~uintptr_t(15);
    if (at < cursor || at > end || uint64_t(bytes) > end - at)
        return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(at);
    std::memset(p, 0, size_t(bytes));
    sys->heapCursor = p + bytes;
    return p;
}
