// What the item table asks of the carrying code before it exists: a
// character's carried records, the pick-up of an item, the recompute of
// the item masks and the start of hiding inside an item. Each call notes
// itself in the seam log (davade/qocore/qoseams.h) and is recorded; the
// carried records are small lists that tests fill.
#pragma once

#include "game/gizmos/WareTote.h"

#include <cstdint>

class GizItem;
struct GameObject;

// One carried record as the table reads it: the item, the record's state
// (2 and 3: in hand) and whether it is the character's current held record.
struct StashCarried {
    GizItem* item;
    int32_t state;
    int32_t current;
};

constexpr int32_t kStashCarriedMax = 8;
constexpr int32_t kStashListsMax = 4;
constexpr int32_t kStashPickUpsMax = 8;

struct StashCarryList {
    GameObject* character;  // null: an unused list
    StashCarried records[kStashCarriedMax];
    int32_t count;
};

struct StashPickUp {
    GameObject* character;
    GizItem* item;
    int32_t inHand;
    int32_t makeCurrent;
    int32_t owned;
    float value;
    int32_t allowStow;
};

struct StashSeamsRecord {
    StashCarryList lists[kStashListsMax];   // tests fill them
    StashPickUp pickUps[kStashPickUpsMax];  // the first calls
    int32_t pickUpCount;
    void* pickUpAnswer;  // what Char_PickUpItem answers (null at start)
    int32_t maskCalls;
    GameObject* masked;  // the last character
    int32_t hidingCalls;
    GameObject* hider;
    const StashCarried* hidingRecord;
};
extern StashSeamsRecord Stash_Record;

// The character's carried records in list order (the first list of that
// character); 0 and null for none. Recorded: "Char_CarriedRecords".
int32_t Char_CarriedRecords(GameObject* character, const StashCarried** records);
// The character starts hiding inside the record's item. Recorded:
// "Char_EnterHiding".
void Char_EnterHiding(GameObject* character, const StashCarried* record);

void StashSeamsResetForTests();
