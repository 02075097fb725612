// Scatter placements: a level's many small copies of scene instances (grass
// tufts, pebbles, flowers) laid out from a few records instead of by hand.
// A placement copies one instance `count` times around a centre in a pattern
// with sizes from a range, optionally on the ground and tilted to it; its
// copies' matrices go to the scatter groups (ScatterGroups.h) that cull,
// sway and draw them.
//
// 128 placement records are shared by 8 scatter slots (a slot per loaded
// file); a record with no copies is free. The pools are carved once by
// edgraSetup; main thread only.
//
// File (little-endian, reversed under the binary stream's swap switch, no
// padding): int32 version (1 to 9); version 9: float near, far; int32 record
// count; version 8 on: int32 matrix capacity; the records: a 20-byte
// instance name, int32 count, float centre[3], radius, sway scale; version 2
// on int32 group value A; 3 on float group value B; 4 on int32 seed, float
// min size, max size; 5 on byte pattern, size mode; 6 on byte kind; 5 on
// int16 tilt z, tilt y; 6 on float near, far; 7 on byte snap, byte tilt,
// float ground offset; kind 3 from version 6: count table entries of 20
// bytes (float x, y, z, size fraction, int16 angle z, angle y); version 8
// on: count ground entries of 3 floats (tilt about x, height, tilt about z).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;

constexpr int32_t kScatterPlacements = 128;
constexpr int32_t kScatterSlots = 8;
constexpr int32_t kScatterTables = 16;
constexpr int32_t kScatterTableEntries = 32;
constexpr int32_t kScatterCopiesMax = 12288;
constexpr int32_t kScatterVersion = 9;
constexpr int32_t kScatterNameSize = 20;

enum : uint8_t {
    kScatterRing = 1,
    kScatterDisc = 2,
    kScatterSquare = 3,
    kScatterGrid = 4,
};
enum : uint8_t {
    kScatterKindSway = 1,
    kScatterKindInstanced = 2,
    kScatterKindTable = 3,
};

struct ScatterPlacement {
    int32_t instance;  // the scene instance copied; -1 when its name was not found
    int32_t count;     // 0: a free record
    QoVec centre;
    float radius;
    float swayScale;
    int32_t groupValueA;
    float groupValueB;
    uint8_t slot;
    uint8_t pattern;
    uint8_t sizeMode;
    uint8_t kind;
    int32_t seed;
    float minSize;
    float maxSize;
    int16_t tiltZ;
    int16_t tiltY;
    float nearDistance;
    float farDistance;
    int16_t tableIndex;
    uint8_t snapToGround;
    uint8_t tiltToGround;
    float groundOffset;
    QoMtx* matrices;  // count instance matrices
    float* ground;    // count entries of {tilt about x, height, tilt about z}
};

struct ScatterTableEntry {
    float x, y, z;
    float sizeFraction;
    int16_t angleZ;
    int16_t angleY;
};
static_assert(sizeof(ScatterTableEntry) == 20);

struct ScatterSlot {
    uint8_t loaded;  // a file was read into it
    uint8_t inUse;
    uint8_t groundStored;  // its ground entries came from the file or an earlier snap
    uint8_t generated;
    uint8_t built;
    QoScene* scene;
    QoMtx* matrixBase;
    int32_t matrixCapacity;
    int32_t copies;  // matrices its placements take
    float* groundBase;
};

// The density settings (1: every record, full counts; the editor mode
// ignores both) and the two distances every load sets.
extern int32_t Scatter_KeepEvery;
extern int32_t Scatter_CountDivisor;
extern uint8_t Scatter_EditorMode;
extern float Scatter_NearDistance;
extern float Scatter_FarDistance;

// Carves, 16-byte aligned, the placement records, the tables and their flags
// and the scatter groups' pools from [*cursor, end): false (nothing carved)
// when they do not fit. Counts are bounded to the fixed sizes; no tables
// when entries is 0.
bool edgraSetup(uintptr_t* cursor, uintptr_t end, int32_t placements, int32_t tables,
                int32_t entriesPerTable);
// Reads the file into a free slot for the scene: the slot's matrix area
// starts at the 16-aligned cursor, its ground area after the reserved
// matrices (both bounded by the buffer); the cursor moves past the ground
// entries. Generates at once when the file stored ground entries. The slot,
// or -1 for no free slot, a file that does not open, a version outside 1 to
// 9 or a file that ends early (nothing of it is kept).
int32_t Scatter_Load(const char* fileName, QoScene* scene, uintptr_t* cursor, uintptr_t end);
// Marks a loaded slot in use with its scene (what the level load does).
void Scatter_UseSlot(int32_t slot, QoScene* scene);
void Scatter_Generate(int32_t slot, int32_t snap);
void Scatter_BuildSlot(int32_t slot);
void Scatter_DropSlot(int32_t slot);
void Scatter_UnloadSlot(int32_t slot);
void Scatter_RebuildAll();
void Scatter_ResetAll();
const ScatterTableEntry* Scatter_GetTableEntry(int32_t table, int32_t entry);

// For tests and the level's checks.
ScatterPlacement* Scatter_Placements();
const ScatterSlot* Scatter_GetSlot(int32_t slot);

void ScatterPlacementsResetForTests();
