// The GUI object pool: every GUI object, list node, queue entry, event
// payload, callback entry and focus entry comes from it and goes back to it
// with its exact size. The GUI thing's Init names it; until then (and in
// tests without a GUI thing) the framework pool serves.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstddef>

extern MemoryManager* g_guiObjectPool;

// The GUI object pool, or the framework pool while none is named.
inline MemoryManager* GUI_ObjectPool() {
    return g_guiObjectPool ? g_guiObjectPool : g_frameworkPool;
}

// Class-level allocation from the GUI object pool at the given alignment (at
// least the class's own),
// back with the size C++ hands to the sized delete (the dynamic type's size
// for classes with a virtual destructor). No pool, or no room, makes the
// new-expression yield null.
#define GUI_POOL_ALLOCATION(Class, alignment)                                              \
    static void* operator new(std::size_t size) noexcept {                                 \
        MemoryManager* from = GUI_ObjectPool();                                            \
        constexpr int32_t align =                                                          \
            int32_t(alignof(Class)) > (alignment) ? int32_t(alignof(Class)) : (alignment); \
        return from ? from->AllocMem(int32_t(size), align, nullptr) : nullptr;             \
    }                                                                                      \
    static void operator delete(void* block, std::size_t size) noexcept {                  \
        if (MemoryManager* from = GUI_ObjectPool())                                        \
            from->FreeMem(block, int32_t(size), false);                                    \
    }
