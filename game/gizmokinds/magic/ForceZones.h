// Force-back zones: up to four circles about a character or a point that
// throw characters walking into them back out (the "ForcedBack" state), or
// steer them to a target point, or make an idle owner push them away with
// magic. A level script puts zones up and clears them; the character
// controls run the zone test each frame.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct PadInput;
struct GameObject;

constexpr int32_t kForceZoneCount = 4;

// ForceZone::flags.
enum : uint32_t {
    kForceZoneHiding = 0x1,     // a character in the zone hides through it
    kForceZoneOuterRing = 0x2,  // the zone tests only its outer ring
};

// A zone's target: a point and a facing (types 5, 6 and 7).
struct ForceZoneTarget {
    QoVec point;
    uint16_t yaw;
};

struct ForceZone {
    int16_t active;
    GameObject* owner;    // the character at the centre, or null
    const QoVec* centre;  // the owner's position or the maker's point
    int32_t type;         // 0..7
    const ForceZoneTarget* target;
    float radius;  // 1.5 x the radius given
    float radiusSq;
    int32_t pushedCount;  // characters held in "ForcedBack"; may go below 0
    uint32_t flags;       // kForceZone*
};

struct ForceZoneTable {
    ForceZone zones[kForceZoneCount];
    int16_t next;  // the rotating index
};
extern ForceZoneTable ForceZones;

// Puts a zone up about the owner (its position) or, without one, the point;
// a zone of the same owner (by character id) is reused, else the record at
// the rotating index is taken. The chosen record, null without a centre.
ForceZone* ForceZones_Add(GameObject* owner, const QoVec* point, float radius, int32_t type,
                          const ForceZoneTarget* target, int32_t outerRing);
// Takes every zone down (pushedCount and the hiding bit stay).
void ForceZones_Clear();
// True when no zone is up.
bool ForceZones_AllFree();
// The per-frame zone test of a character.
void ForceZones_UpdateCharacter(GameObject* character);
// The control handler of the "ForcedBack" state row; 1.
int32_t ForcedBack_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);

void ForceZonesResetForTests();
