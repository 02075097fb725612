// What the parts and the coins ask of the pickup gizmos before they exist:
// the game's pickup set (its type table and the coin type), the part
// gravity and the zero-gravity part movement.
#pragma once

#include <cstdint>

struct FlyPart;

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

// The parts' fall acceleration (-10.0 at start; the pickups set it per level).
extern float Part_Gravity;
constexpr float kPartGravityStart = -10.0f;

// Zero-gravity movement of a part. Recorded: the seam log notes
// "Part_FloatMove".
void Part_FloatMove(FlyPart* part, float frameTime);

void PickupSetResetForTests();
