// Steering and AI driving: the vehicle character's heading and stick turned
// into the physics vehicle's steer angle, target speed and a yaw correction
// of the chassis; the heading kept near the vehicle's own; the AI rider's
// speed limit, stall and reverse; the automatic turn-around of a player
// vehicle that leaves its level's drivable area.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct VehicleRecord;

// Constants of the steering.
constexpr float kVehicleAssistDeadBand = 5.0f;    // degrees
constexpr float kVehicleAssistFullScale = 80.0f;  // degrees
constexpr float kVehicleSteerExponent = 1.2f;
constexpr float kVehicleAssistGain = 0.5f;
constexpr float kVehicleTurnAroundTime = 2.0f;
constexpr float kVehicleTurnAroundHold = 0.2f;
constexpr float kVehicleAlignTime = 0.2f;
constexpr float kVehicleBackAwayTime = 0.5f;
// The boundary polygons of the turn-around: area and band of flying types,
// of boat types and of the others (who have no band).
constexpr int32_t kVehicleAreaFlying = 16;
constexpr int32_t kVehicleAreaBoat = 18;
constexpr int32_t kVehicleAreaGround = 20;
// The game sound of a turn-around.
constexpr int32_t kVehicleTurnAroundSfx = 197;

// Steering and throttle of the frame (nothing while the set-upright move
// runs): the turn-around and the heading alignment first.
void Vehicle_Steer(VehicleRecord* vehicle);
// A player vehicle's character facing is kept near the vehicle's heading,
// and a vehicle pushing slowly into something ahead backs away.
void Vehicle_AlignHeading(VehicleRecord* vehicle);
// The heading-alignment timer shared by every vehicle: counted down once a
// frame by the vehicle update.
void Vehicle_TickAlignTimer(float frameTime);
extern float Vehicle_AlignTimer;

void Vehicle_UpdateTurnAround(VehicleRecord* vehicle);
// The turn back toward the area across the edge from edgeStart to edgeEnd;
// `direction` is the edge's inward normal.
void Vehicle_StartTurnAround(VehicleRecord* vehicle, const QoVec* direction, const QoVec* edgeStart,
                             const QoVec* edgeEnd);
// The preferred turn of an edge: +1 when the ray from edgeEnd to edgeStart
// (both raised by 0.5) hits something, else -1 when the reverse ray does, else
// 0. `side` gives the vehicle whose own shapes the rays pass by.
int32_t Vehicle_EdgeSideBlocked(const QoVec* edgeStart, const QoVec* edgeEnd, VehicleRecord* side);
void Vehicle_EndTurnAround(VehicleRecord* vehicle);

// The AI rider's steps.
void Vehicle_ReadAiInput(VehicleRecord* vehicle);
void Vehicle_UpdateAiPushStill(VehicleRecord* vehicle);
void Vehicle_UpdateAiReverse(VehicleRecord* vehicle);
void Vehicle_UpdateAiStill(VehicleRecord* vehicle);

// Rescales the two stick axes by the dead zone: v > 0 becomes
// min(v - zone, 1) / (1 - zone), not below 0; v < 0 max(v + zone, -1) /
// (1 - zone), not above 0.
void Vehicle_ApplyDeadZone(float* x, float* y, float zone);
// Jump, reverse or automatic input, or a stick axis beyond 0.01.
bool Vehicle_HasDriveInput(const VehicleRecord* vehicle);
// The chassis up axis has a height below 0.3.
bool Vehicle_IsTilted(const VehicleRecord* vehicle);
// The steering authority of a chassis whose up axis has the height: 1 from
// 0.5, 0 below 0, (2u)^2 between.
float Vehicle_SteerAuthority(float upHeight);
// The yaw assist of a heading error in degrees, before the speed and the
// authority: 0 inside the dead band, full at the band plus the full scale.
float Vehicle_YawAssist(float degrees);

void VehicleSteerResetForTests();
