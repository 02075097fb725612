/*
 * Looks up a type's hit record in a table set from elsewhere, giving null without a table or
 * outside its count.
 */
#include "game/characters/CharHitRecords.h"

constinit CharHitRecord* CharHitRecords = nullptr;
constinit int32_t CharHitRecord_Count = 0;

const CharHitRecord* CharHitRecord_ForType(int32_t type) {
    if (!CharHitRecords || type < 0 || type >= CharHitRecord_Count)
        return nullptr;
    return &CharHitRecords[type];
}

void CharHitRecordsResetForTests() {
    CharHitRecords = nullptr;
    CharHitRecord_Count = 0;
}
