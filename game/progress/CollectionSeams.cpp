#include "game/progress/CollectionSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/progress/MasterCollection.h"

constinit CollectionUnlockedFn Collection_UnlockedHook = nullptr;
constinit CollectionPriceFn Collection_PriceHook = nullptr;
constinit int32_t Collection_LastUnlocked = -1;
constinit const CollectionCodeRecord* Collection_CodeRecordTable = nullptr;
constinit int32_t Collection_CodeRecordCount = 0;

bool Collection_IsCharacterUnlocked(int32_t character, int32_t slot) {
    return !Collection_UnlockedHook || Collection_UnlockedHook(character, slot);
}

int32_t Collection_UnlockCharacter(int32_t characterType, int32_t, int32_t) {
    Collection_LastUnlocked = characterType;
    return 0;
}

int32_t Collection_GetPrice(int32_t characterType, int32_t priceListKey) {
    return Collection_PriceHook ? Collection_PriceHook(characterType, priceListKey) : -1;
}

void Char_RefreshForSale(GameObject*) { QoSeamCall("Char_RefreshForSale"); }

const CollectionCodeRecord* Collection_CodeRecords(int32_t* count) {
    const bool any = Collection_CodeRecordTable && Collection_CodeRecordCount > 0;
    if (count)
        *count = any ? Collection_CodeRecordCount : 0;
    return any ? Collection_CodeRecordTable : nullptr;
}

int32_t Collection_SlotOfType(int32_t typeId) {
    if (!MasterCollection_Types)
        return 0;
    for (int32_t i = 0; i < MasterCollection_Count; ++i)
        if (MasterCollection_Types[i] == typeId)
            return i + 1;
    return 0;
}

void CollectionSeamsResetForTests() {
    Collection_UnlockedHook = nullptr;
    Collection_PriceHook = nullptr;
    Collection_LastUnlocked = -1;
    Collection_CodeRecordTable = nullptr;
    Collection_CodeRecordCount = 0;
}
