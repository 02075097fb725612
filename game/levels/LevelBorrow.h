// Level sets: whole other levels a level (or the current area) borrows as
// building blocks — their scene, gizmos, gizmo flow, texture animations,
// player item types and positional sounds — and the lookups of named scene
// objects, specials and gizmos across a level and its sets. Also the level's
// start-point table and the world info's named value table.
//
// List files ("ZuboSets.txt") and the saved builder theme are outside input:
// list recursion stops at kZuboSetListDepth and never reopens a list already
// being read, listed paths must stay below the data root (no absolute paths,
// no ".." part), and names that do not fit their buffers are not found.
#pragma once

#include "davade/qocore/qolist.h"

#include <cstdint>

class ThingManager;
struct GIZFLOW;
struct GizItemTypeList;
class ZuboSpecial;
class ZuboSpecialList;
class GameAnimSys;
struct QoHSpecial;
struct QoScene;
struct SpecialSfxSlot;
struct WorldInfo;

constexpr int32_t kZuboSetNameSize = 32;
constexpr int32_t kZuboSetPathSize = 128;
constexpr int32_t kZuboSetListDepth = 8;         // nested "Collection" lists read at most
constexpr int32_t kZuboSetLookupNameSize = 128;  // "boo_" and the name, terminator included
constexpr int32_t kZuboSetThingManagerKind = 2;

// Set flags.
constexpr uint8_t kZuboSetKeep = 0x1;            // survives ClearUnkept
constexpr uint8_t kZuboSetUpdateTexAnims = 0x2;  // its texture animations advance

struct ZuboSet {
    char name[kZuboSetNameSize];      // the borrowed level's file
    char basePath[kZuboSetPathSize];  // "levels\" + dir + "\" + file
    QoScene* scene;                   // its ".gsc" scene, null when none
    int32_t editorScene;              // level-editor registration, -1 none
    int32_t animation;                // its ".anm" emitter-animation slot, -1 none
    void* gizmoSet;                   // CreateGizmoSys's set, null when none
    GIZFLOW* gizmoFlow;               // LoadGizFlow's flow, null when none
    ZuboSpecialList* specials;        // the set's special objects
    GameAnimSys* animSys;             // the animation system on them
    SpecialSfxSlot* sfx;              // its paged sound list, null when none
    void* sceneInstance;              // the scene's drawing instance, null when none
    GizItemTypeList*
        playerItemTypes;  // "PlayerItemTypes.txt" of its folder (level arena), null none
    uint8_t flags;        // kZuboSetKeep, kZuboSetUpdateTexAnims

    // Releases what the set holds (sounds, gizmo set, animation system,
    // specials, editor registration, texture animation, scene, flow) and
    // empties the fields; the record itself stays.
    void Release();
};

struct ZuboSetNode : CSListLink<ZuboSetNode> {
    ZuboSet* set;
};

class ZuboSetCollection {
public:
    // Reads a list file: "Collection <path>" reads another list (at most
    // kZuboSetListDepth deep, never one already open), "level <name> [words]"
    // adds a set unless "Wii_only" comes after the last "ZOD_only",
    // "update_tex_anims" sets the last added set's kZuboSetUpdateTexAnims.
    // The list is always read from the data files: the archive argument (the
    // level load's packed-text flag) is not used yet, as the packed level
    // text's directory is not handed to the level load's steps.
    // Returns the number of lines handled (-1: the file was refused or
    // missing).
    int32_t LoadList(const char* path, int32_t archive, uintptr_t* cursor, uintptr_t* end);
    // Adds the set of that level; null for a null name, a name already in
    // this collection (or, for a level's collection, in the area's), a level
    // the level list lacks, or a failed allocation.
    ZuboSet* AddSet(const char* levelName, int32_t archive, uintptr_t* cursor, uintptr_t* end,
                    int32_t keep);
    // Frees every set; ClearUnkept keeps those with kZuboSetKeep.
    void Clear();
    void ClearUnkept();
    void RemoveSet(ZuboSetNode* node);
    // Main thread: lists the thing manager with the framework (active) and
    // enters each set's scene in the level editor ("<set>_zuboset_<n>",
    // animated, owned by the thing manager), which the load, running off
    // the main thread, leaves undone. Once; later calls do nothing.
    void Link();
    // Clears, unregisters and frees the thing manager, frees the collection.
    void Destroy();

    // The name of the first set whose name contains "BasePlates" (any case),
    // or null.
    const char* FindBasePlates(WorldInfo* world);
    bool HasFlaggedGizmo(WorldInfo* world, int32_t gizmoKind);
    // A new list of the flagged gizmos of the kind (free with
    // FlaggedGizmoList_Free); null when none.
    struct FlaggedGizmoList* ListFlaggedGizmos(WorldInfo* world, int32_t gizmoKind);
    void RestoreGizmoProgress(WorldInfo* world);
    void ApplyPlayerItemTypes(WorldInfo* world, int32_t value);
    void UpdateTexAnims(WorldInfo* world, float time);

    // The set that has this name, or null.
    ZuboSet* FindSet(const char* name) const;

    CSListHeader<ZuboSetNode> sets;
    ThingManager* thingManager = nullptr;  // "%s_LSC_TM"; null for the area's
    WorldInfo* world = nullptr;            // the owning world info; null for the area's
    int32_t depth = 0;                     // lists being read now
    char openLists[kZuboSetListDepth][kZuboSetPathSize] = {};
    ZuboSet* lastAdded = nullptr;  // the last set a "level" line added
    bool linked = false;           // Link has run
};

// The flagged gizmos ListFlaggedGizmos collects (at most kFlaggedGizmosMax).
constexpr int32_t kFlaggedGizmosMax = 64;
struct FlaggedGizmoList {
    const void* gizmos[kFlaggedGizmosMax];
    int32_t count;
};
void FlaggedGizmoList_Free(FlaggedGizmoList* list);

// The collection of the current area (null when it has no set).
extern ZuboSetCollection* ZuboSetCollection_Area;

// The collections a lookup across sets walks: the given one (or, when null,
// the world's own zuboSets) and the area's, the area's left out when it is
// the same; areaFirst puts the area's first. Entries may be null.
struct ZuboSetWalk {
    const ZuboSetCollection* lists[2];
};
ZuboSetWalk ZuboSetCollection_Walk(const ZuboSetCollection* collection, const WorldInfo* world,
                                   bool areaFirst);

// The level load's step: the level's own collection read from the list file
// (or, in a builder user area, from its save slot's theme); null when it
// holds no set.
ZuboSetCollection* ZuboSetCollection_LevelLoadZuboSets(WorldInfo* world, const char* listPath,
                                                       int32_t archive, uintptr_t* cursor,
                                                       uintptr_t* end);
// The area load's steps: the area's collection from its list, its unkept
// sets cleared, all of it freed.
void ZuboSetCollection_AreaLoad(const char* fileName, uintptr_t* cursor, uintptr_t end);
void ZuboSetCollection_EmptyAreaSets();
void ZuboSetCollection_AreaFree();

// Lookups across a level and its sets (a null collection means the world
// info's own).
int32_t Level_FindSceneObject(ZuboSetCollection* collection, WorldInfo* world, QoHSpecial* handle,
                              const char* name);
ZuboSpecial* Level_FindSpecial(ZuboSetCollection* collection, WorldInfo* world, const char* name);
const void* Level_FindGizmo(ZuboSetCollection* collection, WorldInfo* world, int32_t gizmoKind,
                            const char* name, int32_t onlyFlagged);

// The start-point table the game installs: entries ended by a null name.
struct StartPointEntry {
    QoScene* scene;       // null: the level scene
    const char* name;     // the path's name
    int16_t minPoints;    // a path with fewer points is dropped
    int16_t maxPoints;    // when >= minPoints: a path with more points is dropped
    int16_t levelFilter;  // -1 any
    int16_t areaFilter;   // -1 any
};
extern const StartPointEntry* StartPoints_Table;
// The entries the game keeps as "start" and "start_cam" (-1 none).
extern int32_t StartPoints_StartIndex;
extern int32_t StartPoints_StartCamIndex;
// The shop visit flag of the game's top level: set while a hub is entered
// for the shop (0 at start).
extern uint8_t StartPoints_ShopVisit;
// Resolves the table into one path pointer per entry in the world's arena
// (null where dropped); returns that array, null when there is no table or
// no room.
const void** StartPoints_Resolve(WorldInfo* world);

// The world info's named values: a header slot then 31 slots.
constexpr int32_t kNamedValueSlots = 31;
struct LevelNamedValue {
    char name[16];
    int32_t values[4];
};
struct LevelNamedValues {
    int32_t header[5];
    LevelNamedValue slots[kNamedValueSlots];
};
// Copies the values of the slot named like record->name (any case).
void LevelNamedValues_Get(WorldInfo* world, LevelNamedValue* record);

void LevelBorrowResetForTests();
