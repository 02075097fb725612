// The pickup gizmo kind ("GizmoPickup"): everything a character collects by
// touching it. Level designers place pickups in the .giz file; further
// pickups are made at run time when thrown coins come to rest (dynamic
// pickups, in the manager's own list). The manager keeps the level-wide
// settings (draw distance, pickup scale, pickup gravity), steps spin, life,
// respawn and sparkle every frame, draws every pickup with its shadow and
// ring models and saves which pickups were collected.
//
// The .giz section (version 11) carries after its version and count: from
// version 3 an s32 header word, from version 5 the draw distance and the
// pickup scale (f32). A pickup's type data: versions 1 to 8 start with an
// 8-byte name and the position (from version 8 the common fields follow
// again and win); then the key letter, from version 2 the options, from 4
// the switch group, from 10 the stored word (s16), from 11 the respawn time
// (f32). A section of a version above 11 is not read.
//
// Progress: four bit arrays of one entry per placed pickup: active,
// visible, collected, switched on (defaults 1, 1, 0, 0). Dynamic pickups are
// not saved.
//
// Main thread only.
#pragma once

#include "davade/qocore/qolist.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct CharInst;
struct GizmoTypeDesc;
struct PickupTypeRow;
struct PickupGlowRecord;

// GizmoPickup::options.
enum : uint8_t {
    kPickupOptionStartsOff = 0x1,
    kPickupOptionAnyCharacter = 0x4,  // taken by any character without a distance test
    kPickupOptionStubDraw = 0x8,
};

// GizmoPickup::state.
enum : uint16_t {
    kPickupPresent = 0x1,
    kPickupCollected = 0x2,
    kPickupDrawn = 0x4,
    kPickupShow = 0x8,  // cleared on alternate frames while blinking
    kPickupCurioReplaced = 0x10,
    kPickupSwitchedOn = 0x20,
    kPickupRedSlabReplaced = 0x40,
    kPickupRefused = 0x80,
    kPickupDynamic = 0x100,
};

constexpr int32_t kPickupSectionVersion = 11;
// The ground height of a pickup without ground below it (no shadow).
constexpr float kPickupNoGround = 2000000.0f;
// The width of the name field of the older records.
constexpr int32_t kPickupOldNameBytes = 8;

class GizmoPickup : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPickup, g_frameworkPool)

    // 1.
    int GetOutputCount() override;
    // "Collected": the collected bit, whatever the index.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // Switching on: the super counter hears of it; an active pickup is
    // switched on, plays its appear sound and effect and a curio gets its
    // glow light. Switching off removes the light. A pickup of a group
    // switches its whole group's flags. The pickup's own active flag is not
    // changed here (group 0 stays as it is). 1.
    int SetActive(int on) override;
    // Flags bit 0: whether it would change anything; otherwise active :=
    // !finished and 1.
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    // Type, ground and shadow, variant, zone; present, visible and active.
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    uint8_t key = 0;
    uint8_t options = 0;  // kPickupOption*
    uint8_t variant = 0;
    uint8_t group = 0;
    uint16_t state = 0;  // kPickup*
    int16_t storedWord = 0;
    float fade = 1.0f;
    CharInst* curioCharacter = nullptr;
    float groundHeight = kPickupNoGround;
    uint16_t shadowAngleX = 0;
    uint16_t shadowAngleZ = 0;
    int8_t zone = -1;
    uint8_t typeIndex = 0;
    uint16_t spin = 0;
    float life = 0.0f;  // seconds left; 0 unlimited
    float respawnTimer = 0.0f;
    float respawnTime = 0.0f;  // 0 never
    float idleTimer = 0.0f;
    float hoverRamp = 0.0f;
    uint16_t soundRecord[2] = {};
};

class GizmoPickupManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPickupManager, g_frameworkPool)
    GizmoPickupManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    // Every dynamic pickup deleted (its light removed), every glow record
    // removed.
    ~GizmoPickupManager() override;

    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Versions above 11 are not read (0).
    int LoadSection(WorldInfo* world, int fileVersion) override;
    void PrepareLoad(WorldInfo* world) override;
    void SaveHeader(GizSaveContext* context, int fileVersion) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
    // Draws the pickup at a placement; 1, 0 for a null pickup.
    int DrawPreview(GizmoBase* pickup, const QoVec* position, uint16_t angleX, uint16_t angleY,
                    uint16_t angleZ);

    CSListHeader<GizmoBase> dynamicList;
    int32_t headerWord = 0;
    float drawDistance = 10.0f;
    float pickupScale = 1.0f;
    float pickupGravity = -10.0f;
    float clock = 0.0f;  // seconds, wraps at 10
    PickupGlowRecord* glowHead = nullptr;
    int32_t glowCount = 0;
    int32_t sectionVersion = kPickupSectionVersion;  // of the section being read
};

// The kind's descriptor ("GizmoPickup", flags 0x182); the index is kept in
// GizKind_Pickup.
void GizmoPickup_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoPickupManager_Create(WorldInfo* world);
// The progress defaults: 1, 1, 0, 0.
void GizmoPickup_ProgressDefaults(WorldInfo* world, void* progress);

// The world's pickup manager; null without one.
GizmoPickupManager* GizmoPickupManager_Of(const WorldInfo* world);
// The pickup a gizmo is; null for another kind's gizmo.
GizmoPickup* GizmoPickup_From(GizmoBase* gizmo);
const GizmoPickup* GizmoPickup_From(const GizmoBase* gizmo);
// The row the pickup shows: its own, or the curio or red-slab replacement.
const PickupTypeRow* Pickup_DisplayType(const GizmoPickup* pickup);

void Pickup_SwitchOn(GizmoPickup* pickup, int32_t on);
int32_t Pickup_IsSwitchedOn(const GizmoPickup* pickup);
void Pickups_ClearDrawnFlags(GizmoPickupManager* manager);
int32_t Pickups_TotalValue(const WorldInfo* world);
int32_t Pickups_Count(const WorldInfo* world, int32_t typeIndex, uint8_t key);
GizmoPickup* Pickups_FindInBox(const WorldInfo* world, int32_t typeIndex, const QoVec* min,
                               const QoVec* max);
GizmoPickup* Pickup_FindByName(GizmoPickupManager* manager, const char* name);
GizmoPickup* Pickup_FindNearest(GizmoPickupManager* manager, const QoVec* point, float* distanceSq);
// 1 when any character's ellipsoid overlaps the pickup.
int32_t Pickup_IsTouchedByAnyCharacter(const GizmoPickup* pickup);

// One list's frame step (placed or dynamic).
void PickupManager_UpdateList(GizmoPickupManager* manager, WorldInfo* world, float dt,
                              int32_t placed);
void Pickup_Draw(WorldInfo* world, float dt, GizmoPickup* pickup, const QoVec* position,
                 uint16_t angleX, uint16_t angleY, uint16_t angleZ, int32_t placing);
// A dynamic pickup in the dynamic list; null when there is no room.
GizmoPickup* PickupManager_CreateDynamic(GizmoPickupManager* manager);
// Deletes a dynamic pickup (1); a placed one is left alone (0).
int32_t PickupManager_RemoveDynamic(GizmoPickupManager* manager, GizmoPickup* pickup);

struct GameObject;
// The roster helpers.
struct CharRosterEntry {
    int16_t characterId;
};
struct CharRosterHeader {
    const CharRosterEntry* entries;
    uint16_t count;
};
int32_t CharList_IndexOf(int16_t characterId, const CharRosterEntry* list, int32_t count);
int32_t CharList_IndexOfIn(int16_t characterId, const CharRosterHeader* header);

// The draw hooks the tests watch: the model draw and the shadow sprite of
// the last pickup drawn.
struct PickupDrawRecord {
    int32_t models;
    int32_t shadows;
    int32_t culled;
};
extern PickupDrawRecord PickupDraw_Record;

void GizmoPickupResetForTests();
