// Suits: outfits a pair of characters can wear to gain an ability. One table
// of up to 32 suits is prepared once at start-up (Suits_Init) and answers the
// character, HUD and gizmo code's questions: a character's suit, the suit
// that grants an ability, the owned and available suits and the next suit in
// the cycle. A character wearing a suit points at its record (`custom`).
#pragma once

#include <cstdint>

constexpr int32_t kSuitsMax = 32;

struct SuitRecord {
    uint32_t flags;       // the ability word (mask of the abilities it grants)
    const char* textKey;  // the text key (also the key of the AI-team lookup)
    // The layer masks picked by the character's layer choice: 0, 2, 3 and 4
    // their own, mask 1 for any other choice.
    uint32_t layerMasks[5];
    uint8_t listIndex;      // its index in the table
    int16_t typeKeys[2];    // the two characters' indices in the character list, -1 none
    const char* firstName;  // the two characters' names
    const char* secondName;
    const char* textIdName;   // the text id of its display name
    const char* abilityName;  // null none
    uint32_t* word;           // a per-suit word
    const char* displayText;  // filled by Suits_Init
    uint8_t keyBytes[4];      // the second is the suit's key
};
// The bit of a suit record's flag word that hides the type's layer B.
constexpr uint32_t kSuitHidesLayerB = 0x200;

// The table (null none) and its count; the owned mask and the mask of the
// suits available to the current player (kept by the front end): bit i for
// suit i.
extern SuitRecord* Suits_Table;
extern int32_t Suits_TableCount;
extern uint32_t Suits_OwnedMask;
extern uint32_t Suits_AvailableMask;

// Takes the table: nothing for a null table or a count of 0 or less; at most
// 32 rows are kept. Each row gets its index, its two character indices (by
// name, -1 not found) and its display text (the id name itself when the text
// table has no such text).
void Suits_Init(SuitRecord* table, int32_t count);
int32_t Suits_Count();
// The record's index; -1 when it is not in the table.
int32_t Suits_IndexOf(const SuitRecord* record);
// The first suit whose key byte is the low byte of key; null none.
SuitRecord* Suits_FindByKey(int32_t key);
// The first suit of the character (either index; -1 matches every suit)
// whose ability word holds every bit of mask; null none.
SuitRecord* Suits_FindFor(int32_t charIndex, uint32_t mask);
// The first suit whose first or second character index is charIndex; null
// for -1 (no character).
SuitRecord* Suits_FindByChar(int32_t charIndex);
// 1 when the record is in the table and owned.
int32_t Suits_IsOwned(const SuitRecord* record);
// The first available suit whose ability word holds every bit of mask.
SuitRecord* Suits_FindAvailable(uint32_t mask);
// The suit after the record, the last wrapping to the first; null for a
// record not in the table.
SuitRecord* Suits_Next(const SuitRecord* record);

void SuitsResetForTests();
