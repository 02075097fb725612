// Scene files loaded and released: the allocation descriptor every block is
// taken through, the scene descriptor pool, the load from an open file or
// by name (texture set, remap table, linked records, extra table), the
// release of everything the load made, the shader-type list and the global
// extra-table list. The body reader: qosceneread.h; the build: qoscene.h.
#pragma once

#include "davade/qo3d/qotexload.h"
#include "davade/qocore/qomem.h"

#include <cstdint>

struct QoMaterial;
struct QoScene;
struct QoTexAnimVM;
struct QoSceneRenderData;
template <class T>
class QoArray;
struct QoLight;
using QoLightArray = QoArray<QoLight>;

// {function flag; allocation function or bump cursor; free function or bump
// limit}. Without functions a block is taken at the cursor rounded up to 16
// while cursor + size stays below the limit (else null); freeing does
// nothing.
using QoAllocDesc = QoAllocator;

// The scene descriptor pool: every loaded scene keeps a copy of the
// descriptor it was loaded with in one of these slots, so at most 64 scenes
// are loaded at once.
constexpr int32_t kQoSceneDescPoolSize = 64;
// The slot's descriptor, or null for a slot outside the pool or not in use.
const QoAllocDesc* QoSceneDescPoolSlot(int32_t slot);
int32_t QoSceneDescPoolUsed();

// ---------------------------------------------------------------------------
// Shader types

// A named entry of the global shader-type list.
struct QoShaderType {
    const char* name;
    QoShaderType* next;
};
// Puts the entry at the end of the list (nothing for an entry already in it).
void QoShaderTypeAdd(QoShaderType* type);
// The first entry whose name equals `name` without case, or null.
QoShaderType* QoShaderTypeFind(const char* name);

// ---------------------------------------------------------------------------
// What the load makes

// The draw record of a linked record.
struct QoSceneLinkedDraw {
    QoShaderType* shaderType;
    uint32_t word0;  // 0
    uint32_t cleared[2];
    QoMaterial* material;
    uint16_t* range;  // the record's range of the remap table
    uint32_t word1;   // 0
    uint32_t flags;   // bit 0 cleared
};

struct QoSceneLinkedRecord {
    QoSceneLinkedRecord* next;
    QoSceneLinkedRecord* prev;
    uint32_t first;  // its range of the remap table
    uint16_t count;
    uint8_t flags;
    QoMaterial* material;
    QoSceneLinkedDraw* draw;
    const char* shaderTypeName;
    uint16_t* range;
    QoTexAnimVM* vm;  // its texture-animation interpreter (qotexanim.h)
};

// A table of texture indices (from version 3: texture handles once loaded)
// with the scene's materials; tables of version 3 or more join the global
// list.
struct QoSceneExtraRecord {
    int32_t count;
    uint16_t* indices;
};
struct QoSceneExtraTable {
    int32_t version;
    int32_t count;
    QoSceneExtraRecord* records;
    QoMaterial** materials;
    int32_t materialCount;
    QoSceneExtraTable* next;  // in the global list
};
// The head of the global extra-table list (newest first).
extern QoSceneExtraTable* QoSceneExtraTables;

// An object held by a pointer that QoReleaseHeld releases: its contents
// (through a release operation taking the descriptor, or none), its render
// data, and a list the post-processing code prepares (null for none).
struct QoSceneHeld {
    void (*releaseContents)(QoSceneHeld* self, const QoAllocDesc* desc);
    QoSceneRenderData* renderData;
    void* postList;
};

// The device buffers and mesh made for one mesh of a loaded scene
// (qosceneload.cpp).
struct QoSceneDeviceMesh;

// The engine side of a scene loaded from a file.
struct QoSceneLoaded {
    int32_t fileVersion;
    int32_t slot;     // in the descriptor pool
    QoTexSet texSet;  // its entries, presence bytes and handles
    uint16_t* remap;  // remapCount entries
    int32_t remapCount;
    QoSceneLinkedRecord* linked;
    int32_t linkedCount;
    QoSceneExtraTable* extra;  // or null
    QoSceneHeld* geometry;     // the scene's held geometry block
    int32_t finalWord;         // set to 0 at the end of the load
    // One record per mesh of the scene's draw block: the device meshes the
    // load made (null when there was no device).
    QoSceneDeviceMesh* deviceMeshes;
    int32_t deviceMeshCount;
    // Its materials: blank, prepared or registered (qoscenemtl.h); read
    // and written through QoSceneMtlState / QoSceneMtlSetState.
    uint8_t materialState;
    // The material group the materials are registered in: the loading
    // thread's creation group when they were prepared.
    uint8_t materialGroup;
    // The scene's light list (davade/qo3d/qoscenelights.h), null for none.
    QoLightArray* lights;
};

// ---------------------------------------------------------------------------
// Loading and release

// The scene-load-in-progress word and the scene renderer's instance-marking
// switch.
extern int32_t QoSceneLoadInProgress;
extern int32_t QoSceneMarkInstances;
// Set when a texture of a scene's texture set could not be loaded; cleared
// at the start of every scene load.
extern int32_t QoSceneTexLoadWarning;

// Loads the scene file through the descriptor: from `handle` (its current
// place; closed at the end) or, with handle 0, from the file `name`. Null,
// with everything the load took given back, when the file cannot be opened,
// the pool is full, or anything in the file is damaged or out of range.
// With a device, every mesh of the scene gets its device mesh (its vertex
// bytes as stored, in the layout of its format word; its 16-bit indices; a
// triangle list): QoSceneMesh::renderMesh. A mesh whose stride is not its
// format's, or whose buffers the device refuses, stays without one
// (reported) and draws nothing.
QoScene* QoSceneLoadFile(const QoAllocDesc* desc, const char* name, int32_t handle);
// QoSceneLoadFile by name with the in-progress word set; with instance
// marking on, bit 0x20 of every instance's flags is set.
QoScene* QoSceneLoadNamed(const char* name, const QoAllocDesc* desc);
// A load into the bump cursor with no limit.
QoScene* QoSceneLoadBump(uintptr_t* cursor, const char* name);
// A load into the arena [*cursor, end): its blocks stop at the end. Null,
// with the cursor where it was, when the scene cannot be loaded or does not
// fit.
QoScene* QoSceneLoadToArena(uintptr_t* cursor, uintptr_t end, const char* path);

// Releases everything the load made: the extra table's place in the list,
// the scene renderer's fix-ups, the scene's own textures, the render data,
// every block the load took (through the descriptor: nothing for a bump
// descriptor) and the descriptor slot. Nothing for null or a scene that was
// not loaded from a file.
void QoSceneFree(QoScene* scene);
// Frees the scene the pointer points to (the pointer is left as it is).
void QoSceneFreeRef(QoScene** scene);
// When *held is set: its contents through the descriptor, its render data,
// the object itself freed through the descriptor (when it has functions),
// and *held cleared.
void QoReleaseHeld(QoSceneHeld** held, const QoAllocDesc* desc);

// The pool empty, the lists and switches cleared (blocks of scenes still
// loaded are forgotten).
void QoSceneLoadResetForTests();
