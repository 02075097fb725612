// Physics data blocks: the physics of a level scene or a character model as
// the content tools write it, either a ".phm" file beside the scene or a
// block inside a scene or character resource. A block holds a version word
// and twelve arrays of records that refer to one another by index (-1 for
// none); PholmData_Prepare reads it, whatever its version and byte order,
// into native records (PholmDataHeader) that a physics scene instance turns
// into live objects.
//
// Blocks are outside input. Every read is bounded by the block's real size,
// every record is read field by field (the block's bytes never become
// pointers), and the prepared records are checked: every index inside its
// array, every material 0-15, every controller's body and joint range inside
// the entity and joint arrays, and the level geometry through its own
// checks. A block that fails any of this is refused (null).
//
// Stream layout, block versions 16 to 19: the version word; for version 19
// the rest of the 100-byte header (its descriptors are not read), then the
// arrays in header order (versions 17 and 18: no tile maps; 17: no dynamic
// meshes; 16: names, matrices, meshes, shapes, entities, joints, splines,
// controllers, hulls, terrains). Each array: a 32-bit count, its 32-bit
// version, padding to the next 16-byte boundary of the block, the elements,
// then each element's lists in element order, each on a 16-byte boundary.
// Version 9 blocks hold entities, meshes, matrices, joints, shapes and names
// one after the other, each with a 32-bit count and no padding.
#pragma once

#include "physics/collision/convexmesh.h"
#include "physics/collision/dynamicmesh.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/splinegeom.h"
#include "physics/collision/tilemapgeom.h"

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

// The current array versions.
enum : int32_t {
    kPholmDataBlockVersion = 19,
    kPholmDataNamesVersion = 1,
    kPholmDataMatricesVersion = 1,
    kPholmDataMeshVersion = 15,
    kPholmDataEntityVersion = 20,
    kPholmDataJointVersion = 15,
    kPholmDataShapeVersion = 18,
    kPholmDataSplineVersion = 14,
    kPholmDataControllerVersion = 3,
    kPholmDataTileMapVersion = 1,
    kPholmDataHullVersion = 1,
    kPholmDataTerrainVersion = 13,
};

// The marker the writers put where a record's list pointer stood.
constexpr uint32_t kPholmDataListMarker = 0xCDCDCDCDu;

// Shape record: kinds 1 sphere, 2 capsule, 3 box, 4 convex hull, 5 terrain,
// 6 spline, 7 ellipsoid, 8 dynamic mesh, 9 tile map.
enum : uint8_t {
    kPholmShapeRecordSphere = 1,
    kPholmShapeRecordCapsule = 2,
    kPholmShapeRecordBox = 3,
    kPholmShapeRecordHull = 4,
    kPholmShapeRecordTerrain = 5,
    kPholmShapeRecordSpline = 6,
    kPholmShapeRecordEllipsoid = 7,
    kPholmShapeRecordDynamicMesh = 8,
    kPholmShapeRecordTileMap = 9,
};

struct PholmShapeRecord {
    float a, b, c;  // dimensions; the scale of hulls, terrains and meshes
    float extra;    // spline width or dynamic-mesh parameter; -1 none
    int16_t owner;  // entity record
    int16_t matrix;
    int16_t data;  // into the kind's data array
    uint16_t category;
    uint8_t userByte;
    uint8_t flags;  // bit 1: shape flag 8
    uint8_t material;
    uint8_t kind;
};

// Entity record: kinds 1 rigid body, 2 character, 4 water, 8 cloth.
struct PholmEntityRecord {
    float mass;  // -1 means 1; a cloth's total mass
    float clothParameter;
    float unused;
    int16_t name;
    int16_t matrix;
    uint8_t motion;  // 0 static, 1 dynamic, 2 kinematic
    uint8_t reserved17;
    uint8_t reserved18;
    uint8_t massMode;  // 0 the mass, 1 mass x volume, 2 from the material
    uint8_t owned;     // owned by a controller
    uint8_t kind;
    uint8_t inertiaMode;  // 0 solid box, 3 scaled inverse diagonal, else the shape's
    uint8_t large;
    float inertia[3];
    const uint16_t* clothList;  // particle ids, or null
    uint8_t clothCount;
    uint8_t positionOnly;
};

// Joint record: kinds 1 ball, 2 limited hinge, 3 distance, 4 rag doll,
// 5 glue, 6 wheel. Points and rotations in each body's frame.
struct PholmJointRecord {
    float pointA[3];
    float pointB[3];
    float rotationA[4];
    float rotationB[4];
    float cone[2];    // degrees
    float limits[2];  // hinge angles or rag-doll twist, degrees
    int16_t bodyA;
    int16_t bodyB;
    uint8_t kind;
    uint8_t bodiesCollide;
    uint8_t mode1;  // hinge axis selector (1 default); rag doll: 2 sets its second mode
    uint8_t mode2;  // rag doll: 2 sets its first mode
};

// Controller record: types 0 contraption, 1 rag doll, 3 vehicle.
struct PholmControllerRecord {
    uint8_t type;
    uint8_t bodyCount;
    uint8_t jointCount;
    uint8_t breakable;
    int16_t firstBody;
    int16_t firstJoint;
    uint8_t makeOnLoad;
    uint8_t reserved;
};

// A mesh record and dynamic-mesh data: the mesh and its fourth list.
struct PholmMeshRecord {
    PholmMeshData mesh;
    const int32_t* extra;
    int32_t extraCount;
};

template <class T>
struct PholmDataArray {
    T* items = nullptr;
    int32_t count = 0;
};

struct PholmDataHeader {
    int32_t version;  // negated once prepared
    PholmDataArray<const char*> names;
    PholmDataArray<QoMtx> matrices;
    PholmDataArray<PholmEntityRecord> entities;
    PholmDataArray<PholmMeshRecord> meshes;
    PholmDataArray<PholmJointRecord> joints;
    PholmDataArray<PholmShapeRecord> shapes;
    PholmDataArray<PholmSplineData> splines;
    PholmDataArray<PholmControllerRecord> controllers;
    PholmDataArray<PholmTileMapData> tileMaps;
    PholmDataArray<PholmHullData> hulls;
    PholmDataArray<PholmTerrainData> terrains;
    PholmDataArray<PholmMeshRecord> dynamicMeshes;
};

// Prepares the block of `size` bytes at `block` (which must be 16-byte
// aligned and writable): reads it into records placed from *cursor
// (rounded up to 16 bytes per allocation, never past `limit`), advances the
// cursor, and negates the block's version word. A block prepared before
// answers its records again at once. Null for a null or misaligned block,
// block versions 10 to 15 or other unknown ones, a truncated or malformed
// block, records that fail the checks or a full allocator; the cursor is
// then left where it was. The byte-swap read switch is left as it was
// found.
PholmDataHeader* PholmData_Prepare(void* block, size_t size, uint8_t** cursor, uint8_t* limit);
// A prepared block must stay where it is and unchanged while its records
// are in use (current arrays are used in place); its owner releases it
// before freeing or reusing the memory.
void PholmData_Release(const void* block);
// The reading state of a block being prepared: the bounded stream over its
// bytes and the allocator of its records.
struct PholmDataStream;
// Reads the arrays of a block of the header's version from the stream
// (positioned after the version word) into the header; a version it does
// not read, a short stream or a full allocator marks the stream failed.
void PholmData_ReadArrays(PholmDataHeader* header, PholmDataStream* stream);
// The checks of prepared records (Prepare runs them).
bool PholmData_Validate(const PholmDataHeader* header);
// Forgets every prepared block (for tests).
void PholmData_ResetForTests();

// The two reader switches, both off at start: every array skips its version
// word and padding (counting as current); or only its version word.
void PholmData_SetSkipArrayVersions(int on);
void PholmData_SetSkipVersionWord(int on);

// ---- Writing -----------------------------------------------------------------
// The content side: the name table and writers of the current stored forms
// through a file handle (the file layer's swap-write switch applies).

// Joins prefix and name (up to 511 characters); the index of an equal name
// (ignoring case) or of a new copy. -1 when the table is full.
int PholmData_AddName(const char* name, const char* prefix);
int PholmData_NameCount();
const char* PholmData_GetName(int index);
void PholmData_ClearNames();

void PholmData_WriteEntity(int32_t handle, const PholmEntityRecord& r);
void PholmData_WriteShape(int32_t handle, const PholmShapeRecord& r);
void PholmData_WriteJoint(int32_t handle, const PholmJointRecord& r);
void PholmData_WriteController(int32_t handle, const PholmControllerRecord& r);
void PholmData_WriteMatrix(int32_t handle, const QoMtx& m);
// Vertices as three floats each.
void PholmData_WriteVertices(int32_t handle, const float* xyz, int count);
// An array's framing: count, version, padding to 16 bytes.
void PholmData_WriteArrayHead(int32_t handle, int32_t count, int32_t version);
// Zero bytes up to the next 16-byte boundary of the file.
void PholmData_WritePadding(int32_t handle);

// ---- ".phm" files --------------------------------------------------------------

// Loads the ".phm" file beside a scene file (the scene's name with its
// extension replaced) into a 16-byte aligned block from *cursor and
// prepares it behind it; null when there is no such file, it does not fit
// before `limit`, or it is refused.
PholmDataHeader* PholmData_LoadBesideScene(const char* sceneName, uint8_t** cursor, uint8_t* limit);
