/*
 * Keeps the installed character list and answers questions about it: lookup by index or name, bulk
 * handler changes, and the extra models that characters bring with them. CharList_Set stores a
 * pointer without copying, so the array must outlive its use here. ExtraModelList_CreateMaster
 * then walks that list and writes rows that point back into the character data, and
 * CharLoadList_Build matches such rows against the characters of a level. The list and the cloak
 * type therefore have to be set before the master list is built.
 */
#include "game/levels/CharLists.h"

#include <cstring>

#include "davade/qocore/qostr.h"
#include "game/characters/CharTypeData.h"

namespace {

CharTypeInfo* g_charListsTypes = nullptr;
int32_t g_charListsCount = 0;

}  // namespace

constinit int16_t CharList_DefaultType = -1;
constinit ExtraModelRow* ExtraModelList_Master = nullptr;
// Held as a pointer because the cloak rows store it too: the id behind it is read once more when a
// load list is built.
constinit const int16_t* ExtraModelList_CloakType = nullptr;

void CharList_Set(CharTypeInfo* types, int32_t count) {
    // A null pointer or a count below 1 clears both values, so the pair stays consistent and the
    // other functions need to check only the count.
    const bool valid = types && count > 0;
    g_charListsTypes = valid ? types : nullptr;
    g_charListsCount = valid ? count : 0;
}

int32_t CharList_Count() { return g_charListsCount; }

CharTypeInfo* CharList_Get(int32_t index) {
    return index >= 0 && index < g_charListsCount ? &g_charListsTypes[index] : nullptr;
}

int32_t CharList_FindByName(const char* name) {
    if (!name)
        return -1;
    for (int32_t i = 0; i < g_charListsCount; ++i) {
        if (g_charListsTypes[i].fileName && QoStrICmp(g_charListsTypes[i].fileName, name) == 0)
            return i;
    }
    return -1;
}

void CharList_SetHandlers(uint32_t maskA, uint32_t valueA, uint32_t maskB, uint32_t valueB,
                          int32_t group, CharTypeHandler handler, CharTypeHandler handler2,
                          int32_t value) {
    // Handlers and value are overwritten, so the last matching call wins, and a null handler or a
    // value of 0 cannot clear an earlier setting. A value with bits outside its mask matches
    // nothing: mask 0x6 with value 0x8 never compares equal.
    for (int32_t i = 0; i < g_charListsCount; ++i) {
        CharTypeInfo& type = g_charListsTypes[i];
        const CharTypeData* data = CharType_Data(&type);
        if (maskA && (type.kindFlags & maskA) != valueA)
            continue;
        // A character without type data fails this filter and the group filter, but passes when
        // both are switched off.
        if (maskB && (!data || (data->flagWords[0] & maskB) != valueB))
            continue;
        if (group != -1 && (!data || data->group != group))
            continue;
        if (handler)
            type.handler = handler;
        if (handler2)
            type.handler2 = handler2;
        if (value)
            type.handlerValue = value;
    }
}

// ---- Extra models -------------------------------------------------------------

namespace {

// All three fields must be empty. A row with no ids but group 3 does not end the list.
bool CharLists_isEnd(const ExtraModelRow& row) {
    return !row.requiredId && row.group == -1 && !row.modelId;
}

// The rows a character adds to the master list; their count (at most 4).
int32_t CharLists_characterRows(const CharTypeInfo& type, ExtraModelRow* out) {
    const CharTypeData* data = CharType_Data(&type);
    if (!data)
        return 0;
    int32_t n = 0;
    // The rows hold addresses inside the character and its type data, not copies of the ids, so
    // both must stay in place while the rows are used.
    const int16_t* id = &type.typeId;
    if (data->parts && data->parts->faceType != -1)
        out[n++] = {id, -1, &data->parts->faceType};
    if (data->alterEgo != 0 && data->alterEgo != -1)
        out[n++] = {id, -1, &data->alterEgo};
    if ((data->flagWords[1] & kCharTypeHasWhip) && data->whipType != -1)
        out[n++] = {id, -1, &data->whipType};
    if ((data->flagWords[3] & kCharTypeHasCloak) && ExtraModelList_CloakType &&
        *ExtraModelList_CloakType != -1)
        out[n++] = {id, -1, ExtraModelList_CloakType};
    return n;
}

}  // namespace

ExtraModelRow* ExtraModelList_CreateMaster(const ExtraModelRow* rows, uintptr_t* cursor,
                                           uintptr_t end) {
    if (!cursor)
        return nullptr;
    // The first pass only counts, so that nothing is written unless the whole list fits. The
    // second pass must apply the same conditions, or the rows would overrun the checked size.
    int64_t total = 1;  // the terminator
    for (const ExtraModelRow* r = rows; r && !CharLists_isEnd(*r); ++r)
        ++total;
    // Room for the most rows one character can add; the contents are thrown away.
    ExtraModelRow scratch[4];
    for (int32_t i = 0; i < g_charListsCount; ++i)
        total += CharLists_characterRows(g_charListsTypes[i], scratch);
    // 4-byte aligned at least; the rows hold pointers.
    constexpr uintptr_t kAlign = alignof(ExtraModelRow) > 4 ? alignof(ExtraModelRow) : 4;
    // Rounds up to the alignment: with an alignment of 8, a cursor of 0x1005 gives 0x100C, masked
    // to 0x1008.
    const uintptr_t at = (*cursor + kAlign - 1) & ~(kAlign - 1);
    const uint64_t bytes = uint64_t(total) * sizeof(ExtraModelRow);
    // The first test catches an address that wrapped while rounding up. The second must come
    // before the third, since end - at would wrap if at lay beyond end.
    if (at < *cursor || at > end || bytes > end - at)
        return nullptr;
    ExtraModelRow* list = reinterpret_cast<ExtraModelRow*>(at);
    int64_t n = 0;
    for (const ExtraModelRow* r = rows; r && !CharLists_isEnd(*r); ++r)
        list[n++] = *r;
    for (int32_t i = 0; i < g_charListsCount; ++i)
        n += CharLists_characterRows(g_charListsTypes[i], &list[n]);
    list[n++] = {nullptr, -1, nullptr};
    *cursor = at + uintptr_t(n) * sizeof(ExtraModelRow);
    ExtraModelList_Master = list;
    return list;
}

int32_t CharLoadList_Build(const void* entries, int32_t count, int32_t stride,
                           const ExtraModelRow* master, int16_t* out, int32_t capacity) {
    if (!entries || count <= 0 || stride < int32_t(sizeof(int16_t)) || !master || !out ||
        capacity < 2)
        return 0;
    const auto characterAt = [&](int32_t i) {
        int16_t c;
        // Copied bytewise because the stride may put an entry at an odd address.
        std::memcpy(&c, static_cast<const uint8_t*>(entries) + int64_t(i) * stride, sizeof c);
        return c;
    };
    int32_t written = 0;
    // Stops one short of the capacity to keep a place for the closing -1. The master rows must end
    // with the terminator, as no row count is passed.
    for (const ExtraModelRow* row = master; !CharLists_isEnd(*row) && written < capacity - 1;
         ++row) {
        if (!row->modelId || *row->modelId == -1)
            continue;
        const int16_t model = *row->modelId;
        bool listed = false;
        for (int32_t k = 0; k < written && !listed; ++k)
            listed = out[k] == model;
        if (listed)
            continue;
        bool take = false;
        if (row->requiredId) {
            const int16_t required = *row->requiredId;
            // A required id of -1 takes no row, even if an entry holds -1 itself.
            for (int32_t i = 0; i < count && !take && required != -1; ++i)
                take = characterAt(i) == required;
        } else {
            for (int32_t i = 0; i < count && !take; ++i) {
                const CharTypeData* data = CharType_Data(CharList_Get(characterAt(i)));
                take = data && row->group != -1 && data->group == row->group;
            }
        }
        if (take)
            out[written++] = model;
    }
    // Also written when no row applied, so the output is then a valid empty list.
    out[written] = -1;
    return written;
}

void CharListsResetForTests() {
    g_charListsTypes = nullptr;
    g_charListsCount = 0;
    CharList_DefaultType = -1;
    ExtraModelList_Master = nullptr;
    ExtraModelList_CloakType = nullptr;
}
