/*
 * Prepares a table of suits and answers lookups over it by linear scan, so the lowest matching
 * index wins. The table stays the caller's memory: Suits_Init writes into its rows and the lookups
 * return pointers into it, so it must outlive them. The owned and available masks hold one bit per
 * row index, which ties the limit of 32 rows to their width.
 */
#include "game/characters/Suits.h"

#include "davade/qocore/qotexttable.h"
#include "game/levels/CharLists.h"

constinit SuitRecord* Suits_Table = nullptr;
constinit int32_t Suits_TableCount = 0;
constinit uint32_t Suits_OwnedMask = 0;
constinit uint32_t Suits_AvailableMask = 0;

namespace {

// A mask of 0 is held by every suit, which leaves the callers' other test to decide.
bool SuitsHasAll(const SuitRecord* s, uint32_t mask) { return (s->flags & mask) == mask; }

bool SuitsHasBit(uint32_t mask, int32_t i) { return (mask >> i & 1u) != 0; }

}  // namespace

void Suits_Init(SuitRecord* table, int32_t count) {
    // A refused call leaves the previous table in place.
    if (!table || count <= 0)
        return;
    if (count > kSuitsMax)
        count = kSuitsMax;
    Suits_Table = table;
    Suits_TableCount = count;
    for (int32_t i = 0; i < count; ++i) {
        SuitRecord& s = table[i];
        s.listIndex = uint8_t(i);
        s.typeKeys[0] = int16_t(CharList_FindByName(s.firstName));
        s.typeKeys[1] = int16_t(CharList_FindByName(s.secondName));
        // Without an id name the text counts as missing, and displayText becomes null as well.
        const void* text = s.textIdName ? QoTextTableFind(s.textIdName) : kQoTextMissing;
        s.displayText = text == kQoTextMissing ? s.textIdName : static_cast<const char*>(text);
    }
}

int32_t Suits_Count() { return Suits_Table ? Suits_TableCount : 0; }

int32_t Suits_IndexOf(const SuitRecord* record) {
    if (!record || !Suits_Table || record < Suits_Table || record >= Suits_Table + Suits_Count())
        return -1;
    return int32_t(record - Suits_Table);
}

SuitRecord* Suits_FindByKey(int32_t key) {
    // Key 0x1FF compares as 0xFF, and so does -1.
    for (int32_t i = 0; i < Suits_Count(); ++i)
        if (Suits_Table[i].keyBytes[1] == uint8_t(key))
            return &Suits_Table[i];
    return nullptr;
}

SuitRecord* Suits_FindFor(int32_t charIndex, uint32_t mask) {
    for (int32_t i = 0; i < Suits_Count(); ++i) {
        SuitRecord& s = Suits_Table[i];
        const bool ours =
            charIndex == -1 || s.typeKeys[0] == charIndex || s.typeKeys[1] == charIndex;
        if (ours && SuitsHasAll(&s, mask))
            return &s;
    }
    return nullptr;
}

SuitRecord* Suits_FindByChar(int32_t charIndex) {
    // typeKeys holds -1 for a name that was not found, so without this test -1 would match such a
    // row.
    if (charIndex == -1)
        return nullptr;
    for (int32_t i = 0; i < Suits_Count(); ++i)
        if (Suits_Table[i].typeKeys[0] == charIndex || Suits_Table[i].typeKeys[1] == charIndex)
            return &Suits_Table[i];
    return nullptr;
}

int32_t Suits_IsOwned(const SuitRecord* record) {
    const int32_t i = Suits_IndexOf(record);
    return i >= 0 && SuitsHasBit(Suits_OwnedMask, i) ? 1 : 0;
}

SuitRecord* Suits_FindAvailable(uint32_t mask) {
    for (int32_t i = 0; i < Suits_Count(); ++i)
        if (SuitsHasBit(Suits_AvailableMask, i) && SuitsHasAll(&Suits_Table[i], mask))
            return &Suits_Table[i];
    return nullptr;
}

SuitRecord* Suits_Next(const SuitRecord* record) {
    const int32_t i = Suits_IndexOf(record);
    if (i < 0)
        return nullptr;
    // With 3 suits, index 2 gives (2 + 1) % 3 = 0. The count cannot be 0 here, since the record
    // was found in the table.
    return &Suits_Table[(i + 1) % Suits_Count()];
}

void SuitsResetForTests() {
    Suits_Table = nullptr;
    Suits_TableCount = 0;
    Suits_OwnedMask = 0;
    Suits_AvailableMask = 0;
}
