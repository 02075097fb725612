// Part spawners: points in the world that throw parts of one definition in
// bursts on the part clock. Up to 40 rows live at a time; a row is free when
// its definition index is -1. Part files place them, and game code makes
// them for one-off showers. Only the rows of active definition sets are
// updated. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/FlyingParts.h"

#include <cstdint>

constexpr int32_t kPartSpawnerRows = 40;
constexpr float kPartSpawnerFarAway = 9999.9f;

// state values.
enum : uint8_t {
    kPartSpawnerOff = 0,
    kPartSpawnerOn = 1,
    kPartSpawnerOneWindow = 2,
};

struct PartSpawner {
    QoMtx orientation;  // translation row zero
    float position[3];
    int32_t def;  // -1 free
    char defName[16];
    float lastEmission, windowStart, windowEnd;
    int16_t angles[3];  // Z, Y, X: rotated about Z, then Y, then X
    uint8_t set;
    uint8_t lastInstance;
    int32_t remainingBursts;  // 0 without end
    float lastSchedule;
    uint8_t hasSounds;
    uint8_t state;  // kPartSpawner...
    uint8_t tintOverride;
    float cameraDistance;
    int16_t switchMode;  // 1: follows an emitter switch
    int16_t switchIndex;
    float tint[3];
    uint8_t instanceCounts[8];
    void (*preSpawn)(PartSpawnDescriptor* descriptor);
    FlyingPartCallbacks callbacks;  // handed to every part it makes
};

extern PartSpawner PartSpawnerRows[kPartSpawnerRows];
extern int32_t PartSpawnerCount;
extern uint32_t PartSetActive[8];

// Frees every row.
void Parts_ClearSpawners();
// -1 when 40 rows live or the definition cannot be emitted; else a new row
// at the position, scheduled.
int32_t Parts_CreateSpawner(int32_t def, const float* position);
// Frees a live row; rows outside 0..39 are ignored.
void Parts_KillSpawner(int32_t row);
void Parts_SetSpawnerAngles(int32_t row, int16_t z, int16_t y, int16_t x);
void Parts_SetSpawnerPos(int32_t row, float x, float y, float z);
// A spawner of the definition that starts a burst window at once and frees
// itself after `bursts` windows (0: without end): the row, or -1 for
// definition -1, one that cannot be emitted or no free row. The scaled form
// works on the definition's variant at the scale.
int32_t Parts_SpawnDebris(int32_t def, const QoVec* position, int32_t bursts);
int32_t Parts_SpawnDebrisScaled(int32_t def, const QoVec* position, int32_t bursts, float scale);
// The orientation (its translation row cleared); live rows only.
void Parts_SetSpawnerMatrix(int32_t row, const QoMtx* matrix);
// The tint the row's parts get instead of the definition's.
void Parts_SetSpawnerTint(int32_t row, float r, float g, float b);
// What the row hands to every part it makes: the pre-spawn callback and the
// eleven words.
struct PartSpawnerCallbacks {
    void (*preSpawn)(PartSpawnDescriptor* descriptor);
    FlyingPartCallbacks callbacks;
};
void Parts_SetSpawnerCallbacks(int32_t row, const PartSpawnerCallbacks* callbacks);
void Parts_ClearSpawnerCallbacks(int32_t row);
int32_t Parts_CountSpawners();
void Parts_ActivateSet(int32_t set);
void Parts_DeactivateSet(int32_t set);
// (Re)computes the row's burst window on the part clock.
void Parts_ScheduleSpawner(int32_t row, float offset);
// The per-frame run: every row of an active set advances its burst
// schedule on the part clock and emits its parts (at most 100 a row).
void Parts_UpdateSpawners(float dt);
// Emits the definition's parts due within `span` seconds of the part clock
// (at most 99) at the position, relative to the matrix (null: identity),
// without a spawner; a rate of 0 or below takes the definition's. The
// scaled form works on the definition's variant at the scale.
void Parts_EmitFromDef(int32_t def, const QoVec* position, float rate, float span,
                       const QoMtx* matrix);
void Parts_EmitFromDefScaled(int32_t def, const QoVec* position, float rate, float span,
                             const QoMtx* matrix, float scale);
// Frees the rows of a definition (a purged variant) or of a set.
void Parts_KillSpawnersOfDef(int32_t def);
void Parts_KillSpawnersOfSet(int32_t set);
// Reads the file's spawner records (the stream is open after the
// definitions) for the set: at most as many as rows are free. The rows made.
int32_t Parts_ReadSpawners(int32_t version, int32_t set);
