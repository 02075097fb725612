/*
 * Takes the start-up arena, carves the framework pool from it and hands that pool to the string
 * memory, the list nodes and the name table. The carve must succeed before anything else is set,
 * so a failed start-up leaves the previous settings alone. Once running, the same code answers the
 * dump switches of the listed managers.
 */
#include "dovidaz/Memory/FrameworkMemory.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Memory/TopBlock.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

constinit MemoryManager* g_frameworkPool = nullptr;

namespace {

// Case does not matter; a null argv or a null entry counts as no match.
bool HasWord(int argc, const char* const* argv, const char* word) {
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i] && QoStrICmp(argv[i], word) == 0)
            return true;
    return false;
}

}  // namespace

bool FrameworkArenaTake(FrameworkArena* arena, uint32_t size) {
    *arena = FrameworkArena{};
    void* block = QoMemAlloc(size);
    if (!block)
        return false;
    arena->base = arena->cursor = reinterpret_cast<uintptr_t>(block);
    // With base 0x1008 and size 0x100 the end is 0x1100, not 0x1108; size keeps the bytes asked
    // for.
    arena->end = (arena->base + size) & ~uintptr_t(15);
    arena->size = size;
    return true;
}

bool FrameworkMemoryStartUp(MemoryManager* pool, uintptr_t* arenaCursor, uintptr_t* arenaEnd,
                            uint32_t poolSize, int argc, const char* const* argv) {
    if (!pool->CarveRegion(arenaCursor, arenaEnd, poolSize))
        return false;
    if (HasWord(argc, argv, "memtrack"))
        pool->SetTracking(HasWord(argc, argv, "memverify"));
    g_frameworkPool = pool;
    SetStringMemoryManager(pool);
    CMListBase::SetDefaultNodePool(pool);
    NameTable_Init(pool, kNameTableFrameworkCapacity);
    TopBlock_SetTopWord(arenaEnd, arenaCursor);
    return true;
}

namespace {

void ServeDumps(MemoryManager* manager, void*) {
    // The switch is cleared even when tracking is off, so such a request is dropped, not kept for
    // later.
    if (manager->dumpOnScreen) {
        if (manager->flags & MemoryManager::kFlagTracking)
            manager->Report(0, 0, false, 0);
        manager->dumpOnScreen = 0;
    }
    if (manager->dumpText) {
        manager->WriteReport(true, 0, false, 0);
        manager->dumpText = 0;
    }
    if (manager->dumpCsv) {
        manager->WriteReport(true, 0, true, 0);
        manager->dumpCsv = 0;
    }
}

}  // namespace

void MemoryManagerServiceDumps() { MemoryManager::VisitManagers(ServeDumps, nullptr); }

void FrameworkMemoryResetForTests() {
    g_frameworkPool = nullptr;
    SetStringMemoryManager(nullptr);
    CMListBase::SetDefaultNodePool(nullptr);
    NameTable_ResetForTests();
    TopBlock_ResetForTests();
}
