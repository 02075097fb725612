// The frame of every vehicle: the manager's update (UpdateVehicles,
// game/flow/VehicleManager.h) runs Vehicle_Update for each record in use, in
// a fixed order of steps, and the small steps that order owns: the pad, the
// pose sample and play-back, the surface, the collision spheres in the
// world, the spawning ghost, projectile immunity, the respawnable flag, the
// hand-back of the chassis motion to the character, and the lingering
// emitters.
#pragma once

#include <cstdint>

struct GameObject;
struct LingeringEmitterTable;
struct VehicleRecord;

// The button masks the vehicle pad reads: jump (pressed), wheelie
// (pressed), boost (pressed; held: reverse).
extern uint32_t Vehicle_JumpMask;
extern uint32_t Vehicle_WheelieMask;
extern uint32_t Vehicle_BoostMask;
// VehicleRecord::inputBits.
enum : uint8_t {
    kVehicleInputJump = 0x01,
    kVehicleInputBoost = 0x02,
    kVehicleInputWheelie = 0x04,
    kVehicleInputReverse = 0x08,
    kVehicleInputAutomatic = 0x10,
};
// The hint shown while a player holds the reverse button.
constexpr int32_t kVehicleReverseHint = 51;
// The speed request of a reset drive command.
constexpr float kVehicleDriveSpeedRequest = 89.38889f;

// One vehicle's frame.
void Vehicle_Update(VehicleRecord* record);
// The steps of a vehicle's frame note their names here, in order, while a
// test has switched the trace on (the step-order test); off in the game.
struct VehicleStepTrace {
    bool on = false;
    int32_t count = 0;
    const char* names[64] = {};
};
extern VehicleStepTrace Vehicle_StepTrace;
void Vehicle_NoteStep(const char* name);
// steerInput, throttleInput and inputBits from the character's pad; nothing
// without a pad or with one not in use.
void Vehicle_ReadPad(VehicleRecord* record);
// The drive command of a new frame.
void Vehicle_ResetDriveCommand(VehicleRecord* record);
// True when the vehicle was played back from a recording this frame; else
// its pose is sampled into the recording.
bool Vehicle_SampleOrPlayBack(VehicleRecord* record);
void Vehicle_SamplePose(VehicleRecord* record);
void Vehicle_PlayBackPose(VehicleRecord* record);

void Vehicle_UpdateWorldShapes(VehicleRecord* record);
void Vehicle_UpdateSurface(VehicleRecord* record);
void Vehicle_UpdateSpawnGhost(VehicleRecord* record);
void Vehicle_UpdateProjectileImmunity(VehicleRecord* record);
void Vehicle_UpdateRespawnableFlag(VehicleRecord* record);
void Vehicle_SetPlayerControlled(VehicleRecord* record, bool on);
void Vehicle_SyncCharacterBody(VehicleRecord* record, GameObject* character, bool isPassenger);
// The chassis motion handed to the character: its velocity, its wheel
// speed and its body's velocity.
void Vehicle_HandBackMotion(VehicleRecord* record);

// Ages every lingering emitter by a frame: one not refreshed since the last
// tick is stopped and its slot emptied.
void LingeringEmitters_Tick(LingeringEmitterTable* table);

// The global sphere scale of the vehicles' collision spheres.
extern float Vehicle_SphereScale;

void VehicleUpdateResetForTests();
