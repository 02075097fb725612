#include "game/progress/CollectionSeams.h"

#include "game/progress/MasterCollection.h"

constinit CollectionUnlockedFn Collection_UnlockedHook = nullptr;
constinit const CollectionCodeRecord* Collection_CodeRecordTable = nullptr;
constinit int32_t Collection_CodeRecordCount = 0;

bool Collection_IsCharacterUnlocked(int32_t character, int32_t slot) {
    return !Collection_UnlockedHook || Collection_UnlockedHook(character, slot);
}

int32_t Collection_UnlockCharacter(int32_t, int32_t, int32_t) { return 0; }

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
    Collection_CodeRecordTable = nullptr;
    Collection_CodeRecordCount = 0;
}
