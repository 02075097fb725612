// What the item table asks of the character code before it exists: the start
// of hiding inside a carried item. The call notes itself in the seam log
// (davade/qocore/qoseams.h) and is recorded.
#pragma once

#include <cstdint>

struct CarriedItem;
struct GameObject;

struct StashSeamsRecord {
    int32_t hidingCalls;
    GameObject* hider;
    const CarriedItem* hidingRecord;
};
extern StashSeamsRecord Stash_Record;

// The character starts hiding inside the record's item. Recorded:
// "Char_EnterHiding".
void Char_EnterHiding(GameObject* character, const CarriedItem* record);

void StashSeamsResetForTests();
