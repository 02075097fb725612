/*
 * Holds a fixed number of small progress entries, as bytes or packed bits, in one owned heap block
 * that is streamed whole. GizmoProgressItem_Alloc must succeed before the other functions do
 * anything; until then writes are dropped and reads give 0.
 */
#include "game/gizmos/ProgressBytes.h"

#include "dovidaz/Serialise/EdStream.h"

#include <algorithm>
#include <cstring>
#include <new>

GizmoProgressItem::~GizmoProgressItem() { delete[] data; }

void GizmoProgressItem::Serialise(EdStream* stream) {
    if (stream && data)
        stream->Transfer(data, 1, storageSize);
}

bool GizmoProgressItem_Alloc(GizmoProgressItem* item, int32_t n) {
    if (!item)
        return false;
    delete[] item->data;
    item->data = nullptr;
    item->count = 0;
    item->storageSize = 0;
    if (n < 0)
        return false;
    // Bits are packed eight to a byte, rounded up without adding to n, which could overflow: 20
    // bits need 20 / 8 + 1 = 3 bytes, raised to 8 below. An n of 0 also gets a block.
    const int32_t bytes = item->kind == GizmoProgressItem::kBits ? n / 8 + (n % 8 != 0) : n;
    const int32_t size = std::max(bytes, 8);
    item->data = new (std::nothrow) uint8_t[size]();
    if (!item->data)
        return false;
    item->count = n;
    item->storageSize = size;
    return true;
}

void GizmoProgressItem_Clear(GizmoProgressItem* item) {
    if (item && item->data)
        std::memset(item->data, 0, size_t(item->storageSize));
}

void GizmoProgressItem_SetByte(GizmoProgressItem* item, int32_t n, uint8_t value) {
    if (!item || !item->data || n < 0 || n >= item->count)
        return;
    if (item->kind == GizmoProgressItem::kBits) {
        // Entry 10 is bit 2 of data[1], mask 0x04.
        const uint8_t bit = uint8_t(1u << (n & 7));
        item->data[n / 8] =
            (value & 1) ? uint8_t(item->data[n / 8] | bit) : uint8_t(item->data[n / 8] & ~bit);
        return;
    }
    item->data[n] = value;
}

uint8_t GizmoProgressItem_GetByte(const GizmoProgressItem* item, int32_t n) {
    if (!item || !item->data || n < 0 || n >= item->count)
        return 0;
    if (item->kind == GizmoProgressItem::kBits)
        return uint8_t((item->data[n / 8] >> (n & 7)) & 1);
    return item->data[n];
}
