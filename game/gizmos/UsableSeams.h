// What the type swap asks of the usable items before they exist: finding a
// usable thing near a character and making the character hold an item. Each
// call notes itself in the seam log and in UsableSeams_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The first usable thing near the character whose masks fit; the record's
// answer (null at start).
void* Char_FindNearbyUsable(GameObject* ch, uint32_t required, uint32_t excluded, uint32_t option,
                            int32_t zero, int32_t kind);
// Makes the character hold the item; 0 for a null item, else the record's
// answer (1 at start).
int32_t Char_HoldItem(GameObject* ch, void* item, int32_t a, int32_t b);

struct UsableSeamsRecord {
    void* nearby = nullptr;  // what Char_FindNearbyUsable answers
    int32_t finds = 0;
    uint32_t lastRequired = 0;
    int32_t lastKind = -1;
    int32_t holds = 0;
    void* held = nullptr;
    int32_t holdAnswer = 1;
};
extern UsableSeamsRecord UsableSeams_Record;
void UsableSeamsResetForTests();
