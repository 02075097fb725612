// The hit record of each character type: how the type takes hits (its hit
// flags) and the side it fights for (an index into the side list,
// game/characters/CharSides.h; -1 none). The character actions that fill it
// are not built yet; until then tests fill the table.
#pragma once

#include <cstdint>

struct CharHitRecord {
    uint32_t flags;
    int32_t side;
};

// The table, indexed by character type (null: none).
extern CharHitRecord* CharHitRecords;
extern int32_t CharHitRecord_Count;

// The hit record of a character type; null when the type is outside the table.
const CharHitRecord* CharHitRecord_ForType(int32_t type);

void CharHitRecordsResetForTests();
