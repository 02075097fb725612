// The framework pool and its start-up, and the class-level allocation of
// framework classes.
#pragma once

#include "dovidaz/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFrameworkArenaDefaultSize = 0x8000000;
constexpr char kFrameworkPoolName[] = "GameFrameworkMemory1";

// The framework pool, set by FrameworkMemoryStartUp.
extern MemoryManager* g_frameworkPool;

// The framework's start-up arena: a block taken through QoMemAlloc and bumped
// from its bottom (manager regions) and its top (temporary blocks).
struct FrameworkArena {
    uintptr_t cursor;
    uintptr_t end;
    uintptr_t base;
    uintptr_t size;
};

// Takes the arena through QoMemAlloc; its end is rounded down to 16. False
// (and the record cleared) when no memory could be had.
bool FrameworkArenaTake(FrameworkArena* arena, uint32_t size = kFrameworkArenaDefaultSize);

// Carves `poolSize` bytes for the pool from the arena (cursor rounded up to
// 4) and initialises it; switches tracking on when an argument word is
// "memtrack", verifying when one is "memverify"; makes the pool the framework
// pool, the string memory manager and the pool of list nodes, creates the
// name table of 64 entries from it, and points the top-of-arena blocks at the
// arena's end word (above its cursor). False when the arena cannot hold the
// pool.
bool FrameworkMemoryStartUp(MemoryManager* pool, uintptr_t* arenaCursor, uintptr_t* arenaEnd,
                            uint32_t poolSize, int argc, const char* const* argv);

// Once per frame: serves the dump switches of every manager and clears them.
// The on-screen switch reports to the debug output (when tracking is on), the
// text and CSV switches write numbered report files.
void MemoryManagerServiceDumps();

// Forgets the framework pool, the string memory manager, the list-node pool,
// the name table and the top-of-arena blocks.
void FrameworkMemoryResetForTests();

// Alignment a framework class asks of its pool: its own, at least 4.
template <class T>
constexpr int32_t FrameworkClassAlignment() {
    return alignof(T) < 4 ? 4 : int32_t(alignof(T));
}

// Class-level allocation: objects of the class come from `pool` with the
// exact class size and go back with the size C++ hands to the sized delete
// (the dynamic type's size for classes with a virtual destructor). A null
// block from the pool, or no pool, makes the new-expression yield null.
#define FRAMEWORK_CLASS_ALLOCATION(Class, pool)                                                \
    static void* operator new(std::size_t size) noexcept {                                     \
        MemoryManager* from = (pool);                                                          \
        return from ? from->AllocMem(int32_t(size), FrameworkClassAlignment<Class>(), nullptr) \
                    : nullptr;                                                                 \
    }                                                                                          \
    static void operator delete(void* block, std::size_t size) noexcept {                      \
        if (MemoryManager* from = (pool))                                                      \
            from->FreeMem(block, int32_t(size), false);                                        \
    }
