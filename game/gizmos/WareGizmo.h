// Carryable items: the gizmo kind "GizItem". An item lies in a level, is
// carried by a character or flies after a throw; its item type (Wares.h)
// says what it is. The manager owns a level's items: their .giz records,
// the hidden template item of every item type of a collection set, the
// spawning of new items from those templates, the per-frame update (respawn
// countdown, blinking, pushing characters away) and the saved state of the
// placed items.
//
// Items and managers come from the framework pool. Game thread only.
#pragma once

#include "game/gizmos/WareStash.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class Entity;
class ZuboSpecial;
struct GizmoPlug;
struct FlyingPart;
struct GameObject;
struct GizItemType;
struct ZuboSet;
struct QoHSpecial;

// The section version the manager writes.
constexpr int32_t kGizItemSectionVersion = 7;
// Names read from the section are at most 31 characters.
constexpr int32_t kGizItemNameSize = 32;
// The respawn timer's blink window and the blink period in frames (shown
// while frame % 6 < 3).
constexpr float kGizItemBlinkTime = 2.5f;
constexpr uint32_t kGizItemBlinkFrames = 6;

// GizItem::flagsA.
enum : uint16_t {
    kGizItemTemplate = 0x1,      // the hidden per-type item; never placed
    kGizItemOwnObject = 0x2,     // created its own level object
    kGizItemGivenUp = 0x4,       // an owned item its character gave up
    kGizItemKeepPlace = 0x8,     // spawned with its placement kept; not in the progress
    kGizItemFromFile = 0x10,     // read from the .giz file; others go at level end
    kGizItemUsedUp = 0x20,       // hidden for good
    kGizItemRespawning = 0x40,   // the respawn timer runs
    kGizItemHasThrower = 0x100,  // thrower is valid
    kGizItemPickingUp = 0x200,   // a character is picking it up
    kGizItemDropClear = 0x400,   // cleared with kGizItemHasThrower on a drop
};

// GizItem::flagsB.
enum : uint16_t {
    kGizItemCarried = 0x1,
    kGizItemLaunchHigh = 0x2,  // second bit of the last throw's launch mode
    kGizItemAvailable = 0x4,   // may be picked up; first bit of the launch mode
    kGizItemHeldBack = 0x8,    // cleared by Init and Drop
    kGizItemTaken = 0x10,      // picked up or thrown: the "Picked Up" output
    kGizItemOwned = 0x20,      // belongs to a character
};

// GizItem::carryBits: what the carrying code keeps on an item beyond the
// item's own fields.
enum : uint8_t {
    kGizItemCarryAttached = 0x1,        // fixed to its holder's hands
    kGizItemCarryNeedsSight = 0x2,      // found only with a clear line of sight
    kGizItemCarrySpecialHeld = 0x4,     // its level object is in its held state
    kGizItemCarryShared = 0x8,          // two characters may hold it at once
    kGizItemCarryProtected = 0x10,      // scripts may not hand it over or destroy it
    kGizItemCarryDropOnDestroy = 0x20,  // destroyed by script while loose: dropped back
};
// GizItem::KindId of an item without a type: no plug accepts it.
constexpr int32_t kGizItemNoKind = 0xFF;

class GizItem : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizItem, g_frameworkPool)
    // Home (0, 0, 0), radius 0, respawn timer running, everything else null
    // or 0.
    GizItem();
    // Frees the flight piece; deletes the level object when the item made
    // it (its scene object is a run-time copy), else forgets it.
    ~GizItem() override;
    void ReleaseCharacters() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    void MoveTo(const QoVec* position) override;
    void SetMatrix(const QoMtx* matrix) override;
    void* UpdateBuildItArray(WorldInfo* world, void* array, int mode) override;
    void SetHiddenByCutscene(int on) override;

    // The item leaves its carrier for good: back home (a placed item of this
    // level), into its plug, back to its owner, or removed. 1 when it stays,
    // 0 when it was removed.
    int32_t Drop();

    // Small accessors the character code reads.
    bool IsCarried() const { return (flagsB & kGizItemCarried) != 0; }
    bool IsFlying() const { return flight != nullptr; }
    bool IsUsedUp() const { return (flagsA & kGizItemUsedUp) != 0; }
    bool IsPlugged() const { return plug != nullptr; }
    // In flight, or let go by a recorded thrower.
    bool IsThrown() const { return flight || (flagsA & kGizItemHasThrower); }
    // The type's flag words; 0 without a type.
    uint64_t TypeFlags() const;
    // The kind id plugs accept or refuse: the type index; kGizItemNoKind
    // without a type.
    int32_t KindId() const;
    // From its base to its top: the height of its bounds.
    float Height() const { return boundsMax.y - boundsMin.y; }
    // The level object's physics body; null without one.
    Entity* Body() const;

    QoVec home = {};
    QoVec current = {};
    float centreHeight = 0.0f;  // the bounding sphere's centre y, from the object
    float baseHeight = 0.0f;    // lowest y of the bounds plus the radius
    GizItemType* type = nullptr;
    ZuboSpecial* object = nullptr;  // the level object; owned with kGizItemOwnObject
    FlyingPart* flight = nullptr;   // its part of the flying-parts pool while it flies
    GameObject* holder = nullptr;
    GameObject* thrower = nullptr;
    GizmoPlug* plug = nullptr;  // the plug gizmo it sits in
    // The name of the linked blow-up gizmo (empty: none), found again when
    // used: that gizmo may be removed while the item lives.
    char destructible[kGizItemNameSize] = {};
    float radius = 0.0f;
    float respawnTimer = 0.0f;
    float life = 0.0f;
    uint16_t plugId = 0;
    uint16_t flagsA = kGizItemRespawning;
    uint16_t flagsB = 0;
    uint8_t ammo = 0;
    GizItemPlacement placement;

    // ---- Kept for the carrying code ----
    // The last matrix SetMatrix gave it (identity at first).
    QoMtx matrix = {};
    // Its bounds in its own space (x across, y up from its base, z along);
    // GizItem_RegisterPlacement takes them from the level object.
    QoVec boundsMin = {};
    QoVec boundsMax = {};
    float bounce = 0.0f;    // the bounce factor of its thrown body
    uint8_t carryBits = 0;  // kGizItemCarry*
};

class GizItemManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizItemManager, g_frameworkPool)
    using GizmoManager::GizmoManager;
    ~GizItemManager() override = default;

    void Update(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void OnLevelEnd(int arg) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void AfterLevelLoad(WorldInfo* world) override;
    const char* GetInstanceName(WorldInfo* world, const char* name) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The item type a gizmo name stands for: the type of that name, or of
    // the name less a final "_item"; null for none.
    GizItemType* MapName(WorldInfo* world, const char* name);

    int32_t placedCount = 0;  // the next placement slot
};

// The kind's manager (its progress defaults are GizmoProgress_SetAllDefaults).
GizmoManager* GizItem_CreateManager(WorldInfo* world);
// The gizmo as an item (of the item kind), or null.
GizItem* GizItem_From(GizmoBase* gizmo);
// The item manager of the world's gizmo set, or of a set; null none.
GizItemManager* GizItems_GetManager(const WorldInfo* world);
GizItemManager* GizItems_GetSetManager(const GizmoSet* set);

// A new item made from the template of the type (the collection sets'
// template items, the global sets first, then the world's) at the position
// (origin for null). keep non-null: the caller keeps it (not dynamic) and
// gets it back before Init. Null when no set has a template of the type.
GizItem* GizItems_Spawn(WorldInfo* world, GizItemType* type, void* keep, int32_t keepPlacement,
                        const QoVec* position);
// The template items (and their dig and group gizmos) of a set's types.
void GizItems_MakeSetItems(WorldInfo* world, ZuboSet* set);
// Names a gizmo of the set: typeName cut to `cut` characters, then suffix,
// made unique among the set's gizmos (the first free number appended when
// the name is taken); an empty name when no unique name fits.
void GizItems_MakeSetName(GizmoSet* set, GizmoBase* gizmo, const char* typeName, int32_t cut,
                          const char* suffix);
// Gives the item a level object made from the special at the handle's
// position (or the world's "defaultitem"); 1 when made.
int32_t GizItem_AttachSpecial(GizItem* item, WorldInfo* world, const QoHSpecial* handle,
                              GizItemType* type);
// Gives the item its placement (level index, next slot) and its sizes.
void GizItem_RegisterPlacement(GizItem* item, WorldInfo* world);
// The nearest counting item to the point (squared distance within *best;
// 1e9 with a null best); ties keep the later one. Null for none.
GizItem* GizItems_FindNearest(GizItemManager* manager, const QoVec* point, int32_t availableOnly,
                              float* best);
// Removes the world's dynamic items that are not owned.
void GizItems_RemoveDynamic(WorldInfo* world);
// The pulse table (four floats) and the pulsing prompt. They run on the
// game clock (GameTime, seconds), which the game's frame update advances.
void GizItems_UpdatePulse(int32_t mode, float blend);
extern float GizItems_Pulse[4];
void Gizmo_ShowPulsingPrompt(const char* text, float alphaScale);
// The prompt's alpha byte at the game clock (80 + 48 sin) x scale.
uint8_t Gizmo_PulsingPromptAlpha(float alphaScale);
// A gizmo's glow this frame: a one-frame game message of the glow model
// (level model 135), size 3.5, at the point with the pulsing alpha x
// strength.
void Gizmo_DrawGlow(const QoVec* point, float strength);
constexpr int16_t kGizmoGlowModel = 135;
constexpr float kGizmoGlowSize = 3.5f;
// The break of an item: its linked blow-up destroyed in passing there
// (BlowUps_BlowUpAt), else its type's shatter effects and parts, else the
// default burst.
void GizItem_PlayDestroyEffects(GizItem* item, const GizItemType* type, const QoVec* position);
// The default burst of a breaking item, until the particle effects run:
// recorded ("GizItem_DefaultBurst"), the calls and the last position.
void GizItem_DefaultBurst(const QoVec* position);
struct GizItemBurstRecord {
    int32_t calls;
    QoVec position;
};
extern GizItemBurstRecord GizItem_BurstRecord;
void GizItem_SetHome(GizItem* item, const QoVec* point);

void WareGizmoResetForTests();
