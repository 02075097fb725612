// Reading the character definition files into the character types: the
// reader's context, which the definition keywords fill through.
#pragma once

#include <cstdint>

#include "game/characters/CharTypeData.h"

// What one definition text is being read into; cleared before every text.
struct CharConfigContext {
    CharTypeInfo* type;
    CharTypeData* data;
    uint32_t seen;  // kCharConfigSeen... bits
    int16_t typeIndex;
    // The permanent arena's cursor and end words; null when the read may
    // not store customiser parts.
    uintptr_t* cursor;
    uintptr_t* end;
    SuperCharParts parts;  // the customiser parts under construction
    // The layer words of `parts` the hair, hat and customiser layer keywords fill.
    int32_t* hairLayer;
    int32_t* hatLayer;
    int32_t* headLayer;
};

// CharConfigContext::seen bits.
enum : uint32_t {
    kCharConfigSeenTurnRate = 0x02,      // "turn_rate"
    kCharConfigSeenTurnRate2 = 0x04,     // "turn_rate_2"
    kCharConfigSeenTimeBase = 0x08,      // a "timebaseupdate" line
    kCharConfigSeenItemsCleared = 0x10,  // the default items were emptied in this text
};

extern CharConfigContext CharConfig_Context;
// Non-zero while the start-up (full) configuration runs: "icon" and
// "weapon" may then add extra models.
extern int32_t CharConfig_Full;
// The headlight being filled, -1 outside a "headlight_start" block.
extern int32_t CharConfig_HeadlightCursor;

// ---- Definition files ----
