// Ride seats: up to four seats of the current level on animated objects of
// a ride gizmo (a gizmo with an animation set: a special or an obstacle). A
// player walks up to a free seat, is shown the prompt "[T]" and presses the
// tag button: the character gets on (phase 0 and 1, drawn to the seat),
// rides (phase 2, the ride gizmo runs at the player's ride speed) and gets
// off again (phase 3) when the tag button is pressed or the owner's exit
// output comes on. The character is in the state "RideObject" meanwhile,
// with the slot's owner as its ride key (ctxObject), the phase (ctxStage)
// and the phase timer (ctxTimer).
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;
class ZuboSpecial;
struct GameObject;
struct WorldInfo;

constexpr int32_t kRideSlots = 4;
// GameObject::charFlags while riding.
constexpr uint32_t kRideCharFlagRiding = 0x10000000u;
// The get-on, riding and get-off phases.
enum : int8_t {
    kRidePhaseGetOn = 0,
    kRidePhaseGettingOn = 1,
    kRidePhaseRiding = 2,
    kRidePhaseGetOff = 3
};

struct RideSlot {
    void* owner;
    GizmoBase* rideGizmo;
    GameObject* rider;
    float useRadiusSq;
    ZuboSpecial* seat;
    int32_t anims[3];  // get on, ride, get off
    uint16_t seatHeading;
    uint8_t enabled;
    uint8_t playerFlag;
    uint8_t exitFlag;
    QoVec seatOffset;
};

extern RideSlot Rides_Table[kRideSlots];
// The ride speed of players 0 and 1.
extern float Rides_Speed[2];

// Every slot empty (level start).
void Rides_Clear();
// The first free slot takes the ride; a fifth ride is ignored. Null names
// mean none. The slot, or null.
RideSlot* Rides_Register(void* owner, GizmoBase* rideGizmo, const char* seatName,
                         const char* getOnAnim, const char* rideAnim, const char* getOffAnim,
                         const QoVec* seatOffset, uint16_t seatHeading, float useRadius,
                         int32_t exitFlag);
// Frees the owner's slots; their riders leave the ride.
void Rides_ReleaseOwner(void* owner);
RideSlot* Rides_FindByOwner(const void* owner);
RideSlot* Rides_FindByRider(const GameObject* character);
// The first enabled slot without a rider whose ride gizmo allows the
// character's type (players only: its player flag set too).
RideSlot* Rides_FindUsable(const GameObject* character, int32_t playersOnly);
// A spawned creature put straight onto the owner's seat, riding.
void Rides_PutCreature(GameObject* creature, void* owner);
// 1 when a player-controlled character may get on a seat now.
int32_t Rides_CanUse(void* unused, GameObject* character);
// The prompt "[T]" bobbing above the character.
void Rides_ShowPrompt(GameObject* character, float scale, float alpha, const char* text);
// The per-frame ride of a character (the first argument is unused).
void Rides_UpdateCharacter(WorldInfo* world, GameObject* character);
// The seat's point: the seat object's place and the slot's offset.
QoVec Rides_SeatPoint(const RideSlot* slot);

void RidesResetForTests();
