// Getting vehicles going again: the tilt timers and the automatic jump
// press, the jump and the flip reset with its hop back onto the wheels (or,
// under a low ceiling, the instant warp to the character's safe place), the
// stuck player vehicle, the warp requested by others, the carrier and the
// held vehicle moved kinematically, the overlap flag of a spawned vehicle,
// the floor below which no vehicle falls and the drive command of a floating
// vehicle. Every step runs once a frame from Vehicle_Update.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class poVehicle;
struct GameObject;
struct VehicleRecord;

// The length of a reset, in seconds.
constexpr float kVehicleResetTime = 0.75f;

void Vehicle_UpdateTiltTimers(VehicleRecord* vehicle);
void Vehicle_UpdateJump(VehicleRecord* vehicle);
void Vehicle_StartFlipReset(VehicleRecord* vehicle);
// A small sphere swept 0.6 up from the body centre meets nothing.
bool Vehicle_IsSpaceAbove(VehicleRecord* vehicle);
void Vehicle_UpdateResetHop(VehicleRecord* vehicle);
void Vehicle_FinishResetInstant(VehicleRecord* vehicle);
// The target placed on the ground below it and raised by the ride height
// (the largest wheel radius + 0.2 when the ride height is 0).
void poVehicle_GroundedMatrix(poVehicle* vehicle, QoMtx* out, const QoMtx* target);
void Vehicle_UpdateStuck(VehicleRecord* vehicle);
void Vehicle_SparkWheels(VehicleRecord* vehicle);
void Vehicle_UpdateWarpRequest(VehicleRecord* vehicle);
void Vehicle_UpdateCarrier(VehicleRecord* vehicle);
// The matrix of the object carrying the character (its aligned object,
// brought up to date from its body unless its matrix is locked): the whole
// matrix when the object is of the kind whose rotation characters follow,
// else the identity rotation at its position. False when the character has
// no carrier or its carrier is not in the level.
bool Vehicle_GetCarrierMatrix(const GameObject* character, QoMtx* out);
void Vehicle_UpdateHeld(VehicleRecord* vehicle);
void Vehicle_UpdateOverlapFlag(VehicleRecord* vehicle);
// One bit of the body's 16-bit ignore-group word; the body is refreshed in
// its world when the word changes.
void Vehicle_SetBodyFlag(VehicleRecord* vehicle, int32_t bit);
void Vehicle_ClearBodyFlag(VehicleRecord* vehicle, int32_t bit);
void Vehicle_ClampToFloor(VehicleRecord* vehicle);
void Vehicle_ResetFloatingDrive(VehicleRecord* vehicle);

// The hop's maths: t is clamped into 0..1 in each.
int32_t LerpInt(int32_t a, int32_t b, float t);
QoVec LerpVec(const QoVec& a, const QoVec& b, float t);
// from + (to - from) t, the step shortened to maxStep when longer.
QoVec MoveTowards(const QoVec& to, const QoVec& from, float t, float maxStep);
// Rotation by spherical interpolation from `from` to `to` (rows
// re-orthonormalised), position by MoveTowards.
void MtxBlendLimited(const QoMtx* to, const QoMtx* from, QoMtx* out, float t, float maxStep);

// The character's bit a warp request sets (pendingFlags).
constexpr uint8_t kVehicleWarpRequest = 0x01;
// The body flag kept while a spawned vehicle overlaps something.
constexpr int32_t kVehicleOverlapBodyFlag = 6;
