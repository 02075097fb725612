// Characters that ride a cart along a track: the track is a level special
// whose animation runs on and on; a rider follows it some frames behind (its
// offset), so several carts can share one track. A player leans and brakes
// with the stick, a computer rider keeps near the first player, and the cart
// throws sparks and squeals when it leans hard or runs fast. A rider is
// switched to the level's cart character type; its entry holds two animated
// instances, the rider's own model and the cart's. The level's
// "max_railcreatures" gives the number of entries. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/characters/CharAnimPlayer.h"

#include <cstdint>

struct GameObject;
struct LevelPath;
struct WorldInfo;

// Entry flags.
enum : uint32_t {
    kRailInUse = 0x1,
    kRailLocked = 0x2,   // set by script: the stick cannot change the offset
    kRailFalling = 0x4,  // a locked cart ran more than 10 frames behind: it falls
};

constexpr int32_t kRailJoints = 50;
// Tuning.
constexpr float kRailLeanRate = 25.0f;   // a second
constexpr float kRailLeanReturn = 3.0f;  // a second
constexpr float kRailPadOffsetGain = 0.4f;
constexpr float kRailOffsetDrag = 1.5f;  // a second
constexpr float kRailMaxOffsetTarget = 40.0f;
constexpr float kRailLeanEase = 8.0f;
// Flag word 2 bit of a type that rides rails ("move_on_rails").
constexpr uint32_t kCharTypeRailRider = 0x20000000;
// charFlags bit a ride sets every frame.
constexpr uint32_t kCharFlagRiding = 0x20;

struct RailEntry {
    QoHSpecial track;
    QoHSpecial previousTrack;
    CharAnimPlayer riderPlayer;
    CharAnimPlayer cartPlayer;
    QoMtx riderJoints[kRailJoints];
    QoMtx cartJoints[kRailJoints];
    const LevelPath* spline;  // the level spline "rail_<index + 1>"; null none
    int32_t rider;            // index in the character array, -1 none
    int32_t riderType;        // the rider's type before it was attached, -1 none
    int32_t cartType;         // the cart model's type, -1 none
    float lean, leanTarget;
    float offset, offsetTarget;  // frames behind the track's animation
    uint32_t flags;
    QoVec railPos;  // where the track put the rider last (its ride position)
};

struct RailsRecord {
    RailEntry* entries;
    int16_t capacity;
    int16_t used;  // one past the highest entry ever taken
    int32_t minecartType;
};

// The game's smoothed speed value (above 0 while the game runs at speed);
// 1 until something sets it.
extern float Rails_SpeedValue;

// Makes the record with the level's "max_railcreatures" entries in the level
// buffer; none (world->rails null) for 0 or no room.
RailsRecord* Rails_Create(WorldInfo* world, int32_t minecartType);
void Rails_Reset(RailsRecord* rails);
// Frees the instances every entry below `used` still holds, in use or
// dropped; run when the level goes.
void Rails_Release(RailsRecord* rails);
// The entry taken for the character, -1 when none is free (nothing changes).
int32_t Rails_Attach(RailsRecord* rails, GameObject* ch, int32_t cartType);
// Frees the entry's instances and switches the character back to its type;
// the switch's result, or -1 when the character has no entry.
int32_t Rails_Detach(RailsRecord* rails, GameObject* ch);
int32_t Rails_FindSlot(const RailsRecord* rails, const GameObject* ch);
// A rider leaves its cart (Rails_Detach); nothing for a null record, a null
// character or a character that rides no cart.
void RailRide_Leave(RailsRecord* rails, GameObject* ch);
// Entry indices are refused below 0 and at or past min(used, capacity).
void Rails_SetTrack(RailsRecord* rails, int32_t index, const QoHSpecial* special);
void Rails_SetLocked(RailsRecord* rails, int32_t index, int32_t on);
void Rails_ClearTrack(RailsRecord* rails, int32_t index);
int32_t Rails_GetType(const RailsRecord* rails, int32_t index, bool cart);
CharAnimPlayer* Rails_GetPlayer(RailsRecord* rails, int32_t index, bool rider);
QoMtx* Rails_GetJoints(RailsRecord* rails, int32_t index, bool rider);
void Rails_UpdateAnims(RailsRecord* rails);

// The ride of a rail rider this frame: 0 when the character's type does not
// ride rails or the level has no rails record, else 1.
int32_t Minecart_Update(GameObject* ch);
// The cart's sparks, rumble and squeal for the entry.
void Minecart_Effects(RailsRecord* rails, int32_t index, GameObject* ch);

void TrackRideResetForTests();
