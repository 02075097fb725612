// Short strings: a pooled block whose first byte holds the block's size,
// followed by the text and its zero. Placeables and class views keep their
// names in them; a text keeps at most kShortStringMaxText characters.
#pragma once

#include <cstdint>

class MemoryManager;

constexpr int32_t kShortStringMaxText = 253;

// A block of the pool holding the text (cut to kShortStringMaxText); null for
// null text or when the pool has no block.
char* ShortString_Make(MemoryManager* pool, const char* text);
// Gives the block back to the pool (nothing for null).
void ShortString_Free(MemoryManager* pool, char* block);
// The text of a block; null for null.
inline const char* ShortString_Text(const char* block) { return block ? block + 1 : nullptr; }
