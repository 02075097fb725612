// Short strings: a pooled block whose first byte holds the block's size,
// followed by the text and its zero. Placeables and class views keep their
// names in them; a text keeps at most kShortStringMaxText characters.
#pragma once

#include <cstdint>

class MemoryManager;

constexpr int32_t kShortStringMaxText = 253;
// What ShortString_Set keeps of a text.
constexpr int32_t kShortStringSetMaxText = 250;

// A block of the pool holding the text (cut to kShortStringMaxText); null for
// null text or when the pool has no block.
char* ShortString_Make(MemoryManager* pool, const char* text);
// Sets *block to the text: null frees the block and clears the pointer;
// otherwise the text (cut to kShortStringSetMaxText) goes into the present
// block when it holds the text and its zero, else into a new block of
// ((n + 1) rounded down to 4) + 4 bytes, at least 8 (the old one freed). A
// pool without a block leaves the pointer null.
void ShortString_Set(MemoryManager* pool, char** block, const char* text);
// Gives the block back to the pool (nothing for null).
void ShortString_Free(MemoryManager* pool, char* block);
// The text of a block; null for null.
inline const char* ShortString_Text(const char* block) { return block ? block + 1 : nullptr; }
