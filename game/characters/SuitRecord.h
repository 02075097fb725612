// A record of the suit list: what a character's `custom` points at while it
// wears a suit. The fields the character code reads: the flag word (bits 0x1
// and 0x200), the text key (also the key of the AI-team lookup), the five
// layer masks, the list index byte and the two type keys (type ids).
#pragma once

#include <cstdint>

struct SuitRecord {
    uint32_t flags;
    const char* textKey;
    uint32_t layerMasks[5];
    uint8_t listIndex;
    int16_t typeKeys[2];
};
