// Particle-type libraries (".ptl", versions 5 to 50): the reader of their
// type and placed-emitter records, the eight library slots, the table of 512
// placed-emitter records the level libraries fill, and the camera points
// that distances to the nearest camera are measured from.
//
// Slot 0 holds the general library (mode 0); modes 1 (a level library, the
// only one whose placed emitters are read) and 2 (the character library)
// take the first free slot from 1 to 7.
//
// Library files are outside input: a missing file, a short header or a
// version outside 5..50 takes no slot; every index-like field is brought
// into its table's range on read; a record cut short by the end of the file
// is not kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct ParticleType;
struct QoScene;

constexpr int32_t kPtlVersionMin = 5;
constexpr int32_t kPtlVersionMax = 50;
constexpr int32_t kPtlSlots = 8;
constexpr int32_t kPlacedEmitterCount = 512;
constexpr int32_t kPlacedNotStarted = 99999;
constexpr int32_t kParticleCameraPoints = 4;
constexpr int32_t kPtlOverflowFrames = 300;
constexpr int32_t kPtlSoundEntries = 4;

// Table sizes the reader keeps file values within.
constexpr int32_t kPtlKinds = 18;
constexpr int32_t kPtlDrawLayers = 6;
constexpr int32_t kPtlShapes = 13;
constexpr int32_t kPtlSpecials = 7;
constexpr int32_t kPtlHitPoints = 8;

struct PlacedEmitter {
    QoVec position;
    int32_t type;    // -1: no type of that name
    int32_t handle;  // -1 free, 99999 loaded and not running, else the emitter
    int16_t placeAngleZ, placeAngleY;
    int16_t emitAngleZ, emitAngleY, emitAngleX;
    float phase;
    char typeName[16];
    int32_t switchMode, switchIndex;
    float switchValue;
    int16_t planeMode, planeAngle;
    float planeHeight, bounce;
    int16_t areaId;
    uint16_t priority;
    uint8_t priorityFlags;
    uint8_t slot;
    uint8_t visibilityMask;
    uint8_t orientOn;
    int16_t orientAngleX, orientAngleY;
    float scale;
};

struct PtlSlot {
    uint8_t inUse;
    uint8_t active;
    uint8_t writable;
    uint8_t rangeManaged;
    QoScene* scene;  // the caller's value
};

struct PtlLibraryState {
    PtlSlot slots[kPtlSlots];
    PlacedEmitter placed[kPlacedEmitterCount];
    int32_t placedCount;
    uint8_t anyRangeManaged;
    int32_t currentSlot;
    int32_t missingTypes;  // placed emitters of the last level library without a type
    int32_t overflowFrames;
    int32_t overflowTypes;
    int32_t placedCursor;
    const QoVec* cameraPoints[kParticleCameraPoints];
    int32_t cameraPointCount;
    uint8_t ready;
};

extern PtlLibraryState g_ptlLibrary;

// ---- Library files

int32_t Particles_LoadLibrary(const char* file, int32_t mode, QoScene* value);
// Reads one type record of a file version from the open binary stream into
// the record; false when the record was cut short by the file's end.
bool Particles_ReadType(ParticleType* record, int32_t version);
// Reads one placed-emitter record (the type name not yet resolved); false
// when it was cut short.
bool Particles_ReadPlaced(PlacedEmitter* record, int32_t version);
void Particles_ResetLibraries();
int32_t Particles_ReserveSlot(QoScene* value);
void Particles_UnloadLibrary(int32_t slot);
void Particles_UnloadAll();
int32_t Particles_IsFileWritable(const char* file);
// The number of types loaded from a slot's last load, for the log.
int32_t Particles_SlotTypeCount(int32_t slot);
// The number of placed-emitter records of a slot.
int32_t Particles_SlotPlacedCount(int32_t slot);
// The number of a slot's placed-emitter records whose emitter runs.
int32_t Particles_SlotRunningPlacedCount(int32_t slot);

// ---- Writing (the content tool and the tests): the same layout as the
// reader takes, for every version 5 to 50.

struct PtlWriteLibrary {
    const ParticleType* types;
    int32_t typeCount;
    const PlacedEmitter* placed;  // written only with writePlaced
    int32_t placedCount;
    const char (*groupNames)[16];  // version 43 on; null: none
    int32_t groupCount;
    // Sound names of the types' entries (types x 4, 16 characters each;
    // null: written as empty names) for version 23 on.
    const char (*soundNames)[kPtlSoundEntries][16];
    bool writePlaced;
};
// Writes the library to a file: 1 on success, 0 for a version outside 5..50
// or when the file does not open or take every byte.
int32_t Particles_WriteLibrary(const char* file, int32_t version, const PtlWriteLibrary& library);
// Writes the library into memory: the bytes written, 0 on failure (also when
// it does not fit).
int64_t Particles_WriteLibraryToMemory(void* buffer, int64_t size, int32_t version,
                                       const PtlWriteLibrary& library);
void Particles_WriteType(const ParticleType& type, int32_t version, const char (*soundNames)[16]);
void Particles_WritePlaced(const PlacedEmitter& record, int32_t version);

// ---- Placed emitters

// Stops the running emitters of placed records that use the type of a
// variant's base (switch -1), marking them not started.
void Particles_StopPlacedOfBase(int32_t baseIndex);
// Stops and frees every placed record of the type.
void Particles_FreePlacedOfType(int32_t index);
// Sets the capacity of the running emitters placed records started with
// the type.
void Particles_ResizePlacedOfType(int32_t index, int32_t slots);
int32_t Particles_FreePlaced(int32_t index);
void Particles_StopPlaced(int32_t index);
// Starts the record's emitter when its handle is -1 (the handle stays -1
// when none could be had): the type's variant for the record's scale,
// prefilled, with the record's angles, timing, switch, plane, orientation,
// area, zone and visibility.
void Particles_StartPlaced(int32_t index);
// Clears the slot's active flag and stops its running records (idle).
void Particles_StopSlotPlaced(int32_t slot);
// Looks the types of the slot's records up again, marks the slot active
// and runs the distance manager over every record.
void Particles_ActivateSlot(int32_t slot);
// As Particles_ActivateSlot, with the slot range-managed first.
void Particles_ActivateRangedSlot(int32_t slot);
// Looks every record's type up again, starts the idle ones and marks their
// slots active.
void Particles_RestartAllPlaced();
// The distance manager: `count` records from a cursor that wraps at 512
// (every record for a count of 0 or below). Records of active slots start
// while in range (in a range-managed slot: at least the type's "CutOn Rad"
// from the nearest camera and, when its "CutOff Rad" is above 0, at most
// that); a running record out of range is released and its particles
// finish.
void Particles_UpdatePlaced(int32_t count);

// ---- Camera points

void Particles_ClearCameraPoints();
void Particles_AddCameraPoint(const QoVec* position);
void Particles_SetCameraPoint(const QoVec* position);
// The smallest distance from the point to the camera points; 0 when none is
// registered.
float Particles_NearestCameraDistance(const QoVec* point);

void PtlLibraryResetForTests();
