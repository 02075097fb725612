// One array of a gizmo kind's saved progress: a byte array or a bit array
// with its entry count, streamed with the level's progress.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoProgressItem : GizmoSerialisable {
    enum : uint8_t { kBytes = 0, kBits = 1 };

    GizmoProgressItem() = default;
    explicit GizmoProgressItem(uint8_t kindOfEntries) : kind(kindOfEntries) {}
    virtual ~GizmoProgressItem();
    GizmoProgressItem(const GizmoProgressItem&) = delete;
    GizmoProgressItem& operator=(const GizmoProgressItem&) = delete;

    // The storage bytes (at least 8), streamed as they are.
    void Serialise(EdStream* stream) override;

    uint8_t kind = kBytes;
    int32_t count = 0;        // entries
    int32_t storageSize = 0;  // bytes of data
    uint8_t* data = nullptr;
};

// n entries, all 0 (storage at least 8 bytes); any earlier storage is freed.
// False, with no entries, for a null item, a negative n or no memory.
bool GizmoProgressItem_Alloc(GizmoProgressItem* item, int32_t n);
// Zeroes the entries.
void GizmoProgressItem_Clear(GizmoProgressItem* item);
// Entry n (a bit array keeps the low bit); ignored past the end.
void GizmoProgressItem_SetByte(GizmoProgressItem* item, int32_t n, uint8_t value);
// Entry n; 0 past the end or for a null item.
uint8_t GizmoProgressItem_GetByte(const GizmoProgressItem* item, int32_t n);
