// What items keep across level changes: the placement of a placed item (its
// level and its slot in that level), and the one global table that remembers
// the items the players carried out of a level and the placed items taken
// for good.
#pragma once

#include "dovidaz/Serialise/Serialisable.h"

#include <cstdint>

// The level index that stands for any level.
constexpr uint16_t kGizItemAnyLevel = 0x1FF;

// A placed item's identity: place word bit 0 placed, bits 1-9 the level
// index; slot word bits 0-6 the slot. The other bits are kept as they are.
// Saved as one 16-bit value: bit 15 placed, bits 7-14 the level index's low
// 8 bits, bits 0-6 the slot.
class GizItemPlacement : public Serialisable {
public:
    void Serialise(EdStream* stream) override;

    bool IsPlaced() const { return (placeWord & 0x1) != 0; }
    uint16_t LevelIndex() const { return uint16_t((placeWord >> 1) & 0x1FF); }
    uint16_t Slot() const { return uint16_t(slotWord & 0x7F); }
    void SetPlaced(bool placed) { placeWord = uint16_t((placeWord & ~0x1u) | (placed ? 1u : 0u)); }
    void SetLevelIndex(uint16_t level) {
        placeWord = uint16_t((placeWord & ~(0x1FFu << 1)) | ((level & 0x1FFu) << 1));
    }
    void SetSlot(uint16_t slot) { slotWord = uint16_t((slotWord & ~0x7Fu) | (slot & 0x7Fu)); }
    // Placed bit, level index and slot of the other placement.
    void CopyPlace(const GizItemPlacement& other) {
        SetPlaced(other.IsPlaced());
        SetLevelIndex(other.LevelIndex());
        SetSlot(other.Slot());
    }
    // Both placed, same level index, same slot.
    bool Matches(const GizItemPlacement& other) const {
        return IsPlaced() && other.IsPlaced() && LevelIndex() == other.LevelIndex() &&
               Slot() == other.Slot();
    }

    uint16_t placeWord = 0;
    uint16_t slotWord = 0;
};
