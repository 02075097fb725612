// The per-frame movement control of vehicle characters (carts, boats,
// planes, every driven or ridden machine that is itself a character). A
// vehicle drives forward along its own heading at a speed fraction of its
// "run_speed" that rises over "speed_up_time" and falls over
// "slow_down_time"; it steers like a car ("use_turnmul": the wheel
// position steer moves toward the stick and keeps curving the vehicle until
// it has centred) or turns toward the stick at its turn rate. It may follow
// the special of the attach record that holds it, be driven by a drive
// zone, be held to a side track (its heading kept within 60 - 30 x the
// speed fraction degrees of the track axis) and it turns side-on on ground
// too steep for it.
//
// Names of the record as this file uses them: the target facing is
// targetHeading, the moving facing heading, the shown facing heading2, the
// stick's world yaw stickHeading; the wanted velocity is wantedVel; the
// one-frame external velocity is forcedMove.x and .z. Allocates nothing.
#pragma once

#include "davade/qomath/qovec.h"

#include <cstdint>

struct CharTypeData;
struct GameObject;

// A drive zone (GameObject::driveZone): inside its radius (on the XZ plane)
// a zone with kDriveZoneDrives drives the vehicle along its yaw at its
// speed, and one with kDriveZoneSteers sets the heading and the rate the
// moving facing eases at.
enum : uint8_t {
    kDriveZoneDrives = 0x1,
    kDriveZoneSteers = 0x2,
};
struct VehicleDriveZone {
    QoVec centre;
    float radius;
    float speed;
    float turnRate;
    uint16_t yaw;
    uint8_t flags;
};

// One frame of vehicle control of the character (nothing for null).
void CharControl_Vehicle(GameObject* vehicle);

// The speed input of a vehicle steered by an owner's pad: the vehicle's
// "run_speed", "walk_speed" or "tiptoe_speed" as the stick magnitude
// reaches the owner's speed of the same name, else 0. Without owner data
// the stick magnitude itself.
float Vehicle_SpeedInput(float stickMag, const CharTypeData* owner, const CharTypeData& vehicle);
// The heading allowed on a side track of the axis: within (60 - 30 x
// speedFraction) degrees (at least 0) of the axis, or of the reversed axis
// for a heading more than a quarter turn from it.
uint16_t Vehicle_SideTrackClamp(uint16_t yaw, uint16_t axis, float speedFraction);
// The slowing of the vehicle behind in a shared lane: d the distance to the
// other along the axis, r the sum of the radii; 1 - f k with k = (|d| -
// 2r) / (5r + 0.1 - 2r) at most 1 and f 0.75 (1 with the other dead); 1
// while |d| is at most 2r.
float Vehicle_LaneFactor(float d, float r, bool otherDead);
// The water-depth factor for the share r of the vehicle's height under
// water: 1 - 2 r (1 - 0.7) up to a half, 0.7 beyond.
float Vehicle_DepthFactor(float r);
