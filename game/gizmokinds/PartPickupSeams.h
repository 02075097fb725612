// What thrown parts ask of the pickup gizmos before they exist: a thrown
// collectable that a character meets becomes a pickup, recorded.
#pragma once

#include <cstdint>

struct GameObject;
struct FlyingPart;

// Makes a pickup of the thrown part that the character met. Recorded: the
// seam log notes "Pickups_FromThrownPart"; the calls and the last part and
// character are kept.
void Pickups_FromThrownPart(FlyingPart* part, GameObject* character);
struct PartPickupRecord {
    int32_t calls;
    FlyingPart* part;
    GameObject* character;
};
extern PartPickupRecord Pickups_PartRecord;

void PartPickupSeamsResetForTests();
