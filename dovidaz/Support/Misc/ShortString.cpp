#include "dovidaz/Support/Misc/ShortString.h"

#include "dovidaz/Memory/MemoryManager.h"

#include <cstring>

char* ShortString_Make(MemoryManager* pool, const char* text) {
    if (!text || !pool)
        return nullptr;
    const size_t length = strnlen(text, size_t(kShortStringMaxText));
    // The pool files a block of 8 bytes or less as 8 when it is freed, so no
    // block is asked for with less.
    const int32_t size = int32_t(length) + 2 < 8 ? 8 : int32_t(length) + 2;
    char* block = static_cast<char*>(pool->AllocMem(size, 4));
    if (!block)
        return nullptr;
    block[0] = char(uint8_t(size));
    std::memcpy(block + 1, text, length);
    block[length + 1] = '\0';
    return block;
}

void ShortString_Set(MemoryManager* pool, char** block, const char* text) {
    if (!block)
        return;
    if (!text) {
        ShortString_Free(pool, *block);
        *block = nullptr;
        return;
    }
    const size_t length = strnlen(text, size_t(kShortStringSetMaxText));
    if (!*block || size_t(uint8_t((*block)[0])) < length + 2) {
        ShortString_Free(pool, *block);
        *block = nullptr;
        // The pool files a block of 8 bytes or less as 8 when it is freed,
        // so no block is asked for with less.
        const int32_t rule = int32_t((length + 1) & ~size_t(3)) + 4;
        const int32_t size = rule < 8 ? 8 : rule;
        char* fresh = pool ? static_cast<char*>(pool->AllocMem(size, 4)) : nullptr;
        if (!fresh)
            return;
        fresh[0] = char(uint8_t(size));
        *block = fresh;
    }
    std::memmove(*block + 1, text, length);
    (*block)[length + 1] = '\0';
}

void ShortString_Free(MemoryManager* pool, char* block) {
    if (block && pool)
        pool->FreeMem(block, uint8_t(block[0]));
}
