// Small record helpers of the framework: the level's export list, the order
// comparator and the payload address of records with external storage.
#pragma once

#include <cstdint>

constexpr int32_t kExportListCapacity = 128;

// Appends the object to the export list; a 129th is refused (false, with a
// warning). The list is emptied with the level (ExportList_Reset).
bool ExportList_Add(void* object);
void ExportList_Reset();
int32_t ExportList_Count();
// The object at index, or null outside the list.
void* ExportList_Get(int32_t index);

// Records sorted by an order word carry it first.
struct OrderWordRecord {
    int32_t order;
};

// Sort comparator: below 0, 0 or above 0 as a's order word is below, equal to
// or above b's (the sign of a's minus b's, without overflow).
int32_t CompareByOrderWord(const OrderWordRecord* a, const OrderWordRecord* b);

// The address 16 bytes into the external block when there is one, else the
// inline storage.
inline void* PayloadAddress(void* externalBlock, void* inlineStorage) {
    return externalBlock ? static_cast<uint8_t*>(externalBlock) + 16 : inlineStorage;
}
