// A view of the game's pickup types for the parts and the coins: each
// type's model and sizes, and the coin type (filled from the pickup-type
// table, game/gizmokinds/pickups/PickupTypes.h, when it is selected).
#pragma once

#include <cstdint>

struct PickupType {
    int16_t specialIndex;  // the level special it shows, -1 none
    float sizes[2];        // the part's size and its touch radius
};

struct PickupSet {
    const PickupType* types;  // null: none
    int32_t typeCount;
    int8_t coinType;  // the coin's index in types, -1 none
};
extern PickupSet Pickups_GameSet;

void PickupSetResetForTests();
