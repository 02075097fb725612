#include "dovidaz/Support/Misc/ShortString.h"

#include "dovidaz/Memory/MemoryManager.h"

#include <cstring>

char* ShortString_Make(MemoryManager* pool, const char* text) {
    if (!text || !pool)
        return nullptr;
    const size_t length = strnlen(text, size_t(kShortStringMaxText));
    const int32_t size = int32_t(length) + 2;
    char* block = static_cast<char*>(pool->AllocMem(size, 4));
    if (!block)
        return nullptr;
    block[0] = char(uint8_t(size));
    std::memcpy(block + 1, text, length);
    block[length + 1] = '\0';
    return block;
}

void ShortString_Free(MemoryManager* pool, char* block) {
    if (block && pool)
        pool->FreeMem(block, uint8_t(block[0]));
}
