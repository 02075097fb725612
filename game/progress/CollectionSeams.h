// The character collection as the customiser and the code entry ask it
// before the collection is built: whether a character is unlocked (yes,
// unless a test's hook says otherwise), unlocking one (nothing changes) and
// the characters' unlock codes (none unless a test gives them).
#pragma once

#include <cstdint>

struct GameObject;

// Whether the character (a collection slot - 1 or a type index, as the
// caller's table keeps it) is unlocked in a collection slot (-1: any).
// Asks Collection_UnlockedHook; true without one.
bool Collection_IsCharacterUnlocked(int32_t character, int32_t slot);
using CollectionUnlockedFn = bool (*)(int32_t character, int32_t slot);
extern CollectionUnlockedFn Collection_UnlockedHook;

// Unlocks the character type in a slot; 1 when that changed something.
// Nothing changes yet: 0. The last type asked for is kept in
// Collection_LastUnlocked (-1 none).
int32_t Collection_UnlockCharacter(int32_t characterType, int32_t slot, int32_t flags);
extern int32_t Collection_LastUnlocked;

// The price of a character type in a price list (key): asks
// Collection_PriceHook; -1 (not for sale) without one.
int32_t Collection_GetPrice(int32_t characterType, int32_t priceListKey);
using CollectionPriceFn = int32_t (*)(int32_t characterType, int32_t priceListKey);
extern CollectionPriceFn Collection_PriceHook;

// Sets or clears a character's not-taggable flag by whether it is for sale:
// nothing yet (noted in the seam log as "Char_RefreshForSale").
void Char_RefreshForSale(GameObject* character);

// A character's unlock code: the character, its slot and six letters.
struct CollectionCodeRecord {
    int16_t character;
    int16_t slot;
    char code[7];  // six letters and a terminator
};
// The code records and their count in *count (when given); none (null, 0)
// unless a test set Collection_CodeRecordTable.
const CollectionCodeRecord* Collection_CodeRecords(int32_t* count);
extern const CollectionCodeRecord* Collection_CodeRecordTable;
extern int32_t Collection_CodeRecordCount;

// The collection slot of a character type: its position in the master
// collection list + 1; 0 when the list does not hold it.
int32_t Collection_SlotOfType(int32_t typeId);

void CollectionSeamsResetForTests();
