#include "dovidaz/Memory/TopBlock.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

constinit CSListHeaderBase g_topBlocks;
constinit uintptr_t* g_topWord = nullptr;
constinit uintptr_t g_topAtSet = 0;
constinit const uintptr_t* g_floorWord = nullptr;

TopBlockRecord* RecordOf(CSListLinkBase* link) {
    static_assert(offsetof(TopBlockRecord, link) == 0);
    return reinterpret_cast<TopBlockRecord*>(link);
}

}  // namespace

void TopBlock_SetTopWord(uintptr_t* topWord, const uintptr_t* floorWord) {
    g_topWord = topWord;
    g_topAtSet = topWord ? *topWord : 0;
    g_floorWord = floorWord;
}

TopBlockRecord* TopBlock_AllocRecord() {
    if (!g_frameworkPool)
        return nullptr;
    void* block = g_frameworkPool->AllocMem(int32_t(sizeof(TopBlockRecord)),
                                            int32_t(alignof(TopBlockRecord)), nullptr);
    return block ? new (block) TopBlockRecord{} : nullptr;
}

void TopBlock_FreeRecord(TopBlockRecord* record) {
    if (record && g_frameworkPool)
        g_frameworkPool->FreeMem(record, int32_t(sizeof(TopBlockRecord)), false);
}

void** TopBlock_Alloc(uint32_t size, uint32_t alignment) {
    if (!g_topWord)
        return nullptr;
    uintptr_t a = alignment ? alignment : 1;
    uintptr_t top = *g_topWord;
    uintptr_t s = (uintptr_t(size) + a - 1) / a * a;
    uintptr_t floor = g_floorWord ? *g_floorWord : 0;
    if (s > top || (top - s) / a * a < floor) {
        QO_WARNING("TopBlock_Alloc: no room for %u bytes below the top", size);
        return nullptr;
    }
    TopBlockRecord* record = TopBlock_AllocRecord();
    if (!record)
        return nullptr;
    uintptr_t start = (top - s) / a * a;
    record->block = record->start = reinterpret_cast<void*>(start);
    record->previousTop = top;
    record->live = 1;
    record->size = uint32_t(s);
    record->alignment = alignment;
    std::memset(record->start, 0, s);
    g_topBlocks.InsertAfter(&record->link, nullptr);
    *g_topWord = start;
    return &record->block;
}

void TopBlock_Release(void** handle) {
    if (!handle)
        return;
    bool found = false;
    for (CSListLinkBase* l = g_topBlocks.head; l && !found; l = l->next) {
        TopBlockRecord* record = RecordOf(l);
        if (&record->block == handle) {
            record->live = 0;
            found = true;
        }
    }
    if (!found)
        QO_WARNING("TopBlock_Release: %p is not a held top block", static_cast<void*>(handle));
    TopBlock_PopReleased();
}

void TopBlock_PopReleased() {
    while (CSListLinkBase* l = g_topBlocks.tail) {
        TopBlockRecord* record = RecordOf(l);
        if (record->live)
            break;
        if (g_topWord)
            *g_topWord = record->previousTop;
        g_topBlocks.Remove(l);
        TopBlock_FreeRecord(record);
    }
}

int32_t TopBlock_SelfTest() {
    constexpr uint32_t kSizes[7] = {0x200000, 0x100000, 0, 0, 0, 0x200000, 0x100000};
    void** slots[7];
    for (int i = 0; i < 7; ++i)
        slots[i] = TopBlock_Alloc(kSizes[i], 4);
    for (int i = 6; i >= 0; --i)
        TopBlock_Release(slots[i]);
    for (int i = 0; i < 7; ++i)
        slots[i] = TopBlock_Alloc(kSizes[i], 4);
    // Slots taken in the second round that could not be had stay empty.
    while (g_topBlocks.count > 0) {
        uint32_t i = QoRand() % 7;
        if (slots[i]) {
            TopBlock_Release(slots[i]);
            slots[i] = nullptr;
        }
    }
    return 0;
}

CSListHeaderBase& TopBlock_List() { return g_topBlocks; }
uintptr_t* TopBlock_GetTopWord() { return g_topWord; }

void TopBlock_ResetForTests() {
    g_topBlocks = CSListHeaderBase();
    g_topWord = nullptr;
    g_topAtSet = 0;
    g_floorWord = nullptr;
}
