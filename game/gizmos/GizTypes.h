// The table of gizmo kinds, built once at start-up from a list of describe
// functions: per kind its type name (also its .giz section name), display
// label, instance-name prefix, manager factory, the callbacks of kinds that
// keep light-weight records, and a flag word. A kind's position in the table
// is its kind index. The table lives in the permanent start-up arena; every
// query answers "nothing" (-1, 0 or null) while no table exists.
#pragma once

#include <cstdint>

struct Bolt;
struct BoltAimTarget;
struct GameObject;
struct GIZMO;
struct GizmoSet;
struct QoVec;
struct WorldInfo;
class GizmoManager;

// Flag bits read by the core and the builder.
constexpr uint32_t kGizTypeBuilderPiece = 0x100;    // the kind's gizmos are builder pieces
constexpr uint32_t kGizTypeShortSection = 0x200;    // section starts with u8 version + u16 count
constexpr uint32_t kGizTypeAttachRecords = 0x4000;  // version-6 instance records carry attachment

// The callbacks and words a describe function fills, in record order; copied
// unchanged into the kind's record.
struct GizmoTypeCallbacks {
    GizmoManager* (*createManager)(WorldInfo* world);
    int32_t (*recordCapacity)(WorldInfo* world);
    void (*registerRecords)(GizmoSet* set, int32_t kind, WorldInfo* world, void* context);
    void (*update)(WorldInfo* world, void* context, float dt);
    void (*postUpdate)(WorldInfo* world, void* context, float dt);
    void (*draw)(WorldInfo* world, void* context, float dt);
    void (*drawOverlay)(void* target, void* context, float dt);
    const char* (*getName)(GIZMO* record);
    int32_t (*getOutput)(GIZMO* record, int32_t index, int32_t force);
    const char* (*getOutputName)(GIZMO* record, int32_t index);
    int32_t (*getOutputCount)(GIZMO* record);
    int32_t (*activate)(GIZMO* record, int32_t on);
    int32_t (*setFinished)(GIZMO* record, int32_t finished, int32_t flags);
    int32_t (*setVisible)(GIZMO* record, int32_t on);
    int32_t (*isVisible)(GIZMO* record);
    void (*spare)(GIZMO* record);
    QoVec* (*getPosition)(GIZMO* record);
    void (*getBounds)(GIZMO* record, QoVec* min, QoVec* max);
    int32_t (*objectHit)(WorldInfo* world, void* context, void* hit, void* extra);
    // The queries of kinds without a manager (GizmoManager::FindRayTarget
    // and FindSweptTarget give their forms).
    int32_t (*rayTarget)(WorldInfo* world, GameObject* character, const QoVec* point,
                         const QoVec* vector, float reach, float reachSqr, int32_t word0,
                         int32_t word1, int32_t word2, BoltAimTarget** outTarget,
                         float* outDistance);
    int32_t (*sweptTarget)(WorldInfo* world, GameObject* shooter, const QoVec* points,
                           int32_t pointCount, float radius, int32_t word0, int32_t word1,
                           Bolt* bolt, int32_t flag, int32_t word2);
    int32_t spareWords[2];
    // A kind that supplies a progress block keeps no class progress record.
    void* (*progressBlock)(uintptr_t* cursor, uintptr_t* end);
    void (*progressDefaults)(WorldInfo* world, void* progress);
    int32_t (*storeProgress)(int32_t flag, void* context, void* block);
    int32_t (*restoreProgress)(int32_t flag, void* context, void* block);
    void* (*createContext)(WorldInfo* world);
    int32_t (*loadSection)(WorldInfo* world, void* context);
    void (*resetForLoad)(WorldInfo* world, void* context);
    void (*postLoad)(WorldInfo* world, void* context);
    void (*collectSounds)(WorldInfo* world, void* context, int32_t* list, int32_t* count,
                          int32_t max);
    void (*saveSection)(int32_t pass, void* context);
    uint32_t flags;
};

// What a describe function fills.
struct GizmoTypeDesc {
    const char* typeName;
    const char* prefix;
    int16_t word;
    GizmoTypeCallbacks callbacks;
};

// describe(kind index, cleared descriptor): copies GizmoType_Defaults over the
// descriptor, sets its own fields and records the index in its kind's index
// variable.
using GizmoDescribeFn = void (*)(int32_t kind, GizmoTypeDesc* desc);

// One entry of a kind list; a list ends at the first null describe.
struct GizmoTypeEntry {
    GizmoDescribeFn describe;
    const char* label;  // null: no label
};

constexpr int32_t kGizTypeNameChars = 32;
constexpr int32_t kGizTypePrefixChars = 8;
// Kind indexes are held in a byte of every gizmo header.
constexpr int32_t kGizTypeMaxKinds = 64;

struct GizmoTypeRecord {
    char typeName[kGizTypeNameChars];  // at most 31 characters
    char label[kGizTypeNameChars];     // all zero when the entry had none
    char prefix[kGizTypePrefixChars];  // at most 7 characters
    int16_t word;
    GizmoTypeCallbacks callbacks;
};

struct GizmoTypeRegistry {
    int32_t count;
    int32_t callerWord;  // carried for the caller; not read here
    GizmoTypeRecord* kinds;
};

// The defaults every describe function starts from: word -1, outputs
// answering 0, "default" and 1, everything else null or 0.
extern const GizmoTypeDesc GizmoType_Defaults;

// The registry; null until GizmoTypes_Register succeeds.
extern GizmoTypeRegistry* GizmoTypes_Registry;

// Builds the registry from the arena (16-byte aligned blocks, ArenaAlloc16)
// and gives the managers its names (Gizmo_TypeNameHooks).
// Nothing happens when a registry exists (it is returned) or the list is null
// or empty (null). No head from the arena: null; no room for the records: a
// registry of 0 kinds. A list of more kinds than a kind index can hold
// registers nothing.
GizmoTypeRegistry* GizmoTypes_Register(uintptr_t* cursor, uintptr_t* end,
                                       const GizmoTypeEntry* list, int32_t word);
// The index of the kind of that type name, ignoring case; -1 when none.
int32_t GizmoTypes_FindByName(const char* typeName);
// The index of the registered gizmo kind of that name (as
// GizmoTypes_FindByName): the look-up the script actions name kinds by.
int32_t GizmoKinds_IndexByName(const char* name);
// 1 when the index names a kind that supplies no progress block.
int32_t GizmoTypes_HasClassProgress(int32_t kind);
// The record of a kind, or null (no registry, index out of range).
const GizmoTypeRecord* GizmoTypes_Get(int32_t kind);
// The number of kinds (0 without a registry).
int32_t GizmoTypes_Count();

// Forgets the registry (its arena belongs to the caller) and the names hook.
void GizmoTypes_ResetForTests();
