// Gizmos and their managers.
//
// Every interactive level object is a gizmo: a class derived from GizmoBase,
// owned by the manager of its kind (a class derived from GizmoManager). A few
// kinds keep light-weight records that share only the GIZMO header.
//
// Gizmos and managers come from the framework pool and go back to it with
// the size of their concrete class (the sized delete of a class with a
// virtual destructor). Gizmos live in their manager's intrusive list in
// creation order; a manager may keep an active list of pooled nodes for the
// gizmos that ask for it each frame.
//
// A manager also has a serialisable part (the saved level state streams the
// manager of one kind through it): by default two words.
//
// Everything here runs on the game thread.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class EdStream;
struct Bolt;
struct BoltAimTarget;
struct GameObject;
class GizmoBase;
class GizmoManager;
struct GizmoSet;
struct GizmoGroupRecord;
struct GizmoLinkedExtras;
struct GizSaveContext;
struct WorldInfo;
class ThingManager;

// ---------------------------------------------------------------------------
// Headers

// Only the virtual table.
struct GizmoVirtualBase {
    virtual ~GizmoVirtualBase() = default;
};

// The header class gizmos and light-weight records share. A light-weight
// record is exactly this header (its handle points at the kind's own data).
struct GIZMO : GizmoVirtualBase {
    void* handle = nullptr;  // a class gizmo: itself
    uint8_t kindIndex = 0;   // the kind's index in the registry
    uint8_t classFlag = 0;   // 1 for a GizmoBase, 0 for a light-weight record
    uint8_t small[2] = {};   // copied with the header, not read here
};

// Bits of GizmoBase::flags (nine bits).
enum : uint16_t {
    kGizmoVisible = 0x1,
    kGizmoActive = 0x2,
    kGizmoMarked = 0x4,         // skipped by saving, deleted by PurgeMarked
    kGizmoDynamic = 0x8,        // made at run time, never saved
    kGizmoWantsActive = 0x10,   // asks to be in the active list this frame
    kGizmoInActiveList = 0x20,  // is in the active list
    kGizmoCutsceneHidden = 0x40,
    kGizmoShared = 0x80,     // may be the template of other levels' instances
    kGizmoKindFlag = 0x100,  // the kind's own
    kGizmoFlagMask = 0x1FF,
};

constexpr int32_t kGizmoNameSize = 32;
constexpr int32_t kGizmoParams = 11;

// Attachment kinds and flags.
enum : uint8_t {
    kGizmoAttachNone = 0,
    kGizmoAttachObject = 1,     // a level object
    kGizmoAttachCharacter = 3,  // a character locator
};
enum : uint8_t {
    kGizmoAttachMade = 0x1,   // set at creation
    kGizmoAttachForce = 0x2,  // the next position update reports a change
};

// Where a gizmo is attached. From the framework pool, owned by the gizmo.
struct GizmoAttachment {
    QoVec offset;          // from the target, in the target's space (kind 1)
    QoVec lastPosition;    // the world position of the last update
    char* pendingName;     // the target's name until it is resolved (pool copy)
    uint8_t kind;          // kGizmoAttach*
    uint8_t charIndex;     // kind 3: the character definition
    uint8_t locatorIndex;  // kind 3: the locator followed
    uint8_t flags;         // kGizmoAttachMade, kGizmoAttachForce
    void* target;          // a ZuboSpecial (kind 1) or a GameObject (kind 3); null until resolved
};

// ---------------------------------------------------------------------------
// GizmoBase

class GizmoBase : public GIZMO, public CSListLink<GizmoBase> {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoBase, g_frameworkPool)

    // Empty name, at the origin, no manager, template or attachment, serial
    // and spare word 0, params 0 to 2 zero, visible and active.
    GizmoBase();
    // Both copy every field but the attachment (a copy has none: a record
    // has one owner). The copy takes the list link; the assignment keeps
    // its own and frees its own attachment.
    GizmoBase(const GizmoBase& other);
    GizmoBase& operator=(const GizmoBase& other);

    // Slot 0 (DeleteSelf): frees the attachment; the sized delete returns
    // the object to the pool with its class size.
    ~GizmoBase() override;
    // Ends the gizmo; with flags bit 0 set its memory goes back to the pool.
    void DeleteSelf(int32_t flags);

    virtual int GetOutputCount();
    virtual int GetOutput(int index, int force);
    virtual int GetDoneOutput();
    virtual const char* GetOutputName(int index);
    // 2 when bit 1 changed, 0 when it already had that value.
    virtual int SetActive(int on);
    // Flags bit 0: only test whether the change applies.
    virtual int SetFinished(int finished, int flags);
    virtual void SetVisible(int on);
    virtual void SetLayer(int layer, int keepHigher);
    virtual void Draw(WorldInfo* world, float dt);
    virtual void GetModelCentre(QoVec* out);
    virtual void SetAnimUpdating(int on);
    // Every character of the gizmo's world whose current gizmo is this one
    // lets go of it and its state block is reset with -1.
    virtual void ReleaseCharacters();
    virtual void Init(WorldInfo* world);
    virtual void OnLevelStart(WorldInfo* world);
    virtual void OnLevelEnd(int arg);
    // Load, Save, LoadInstance and SaveInstance read and write the records of
    // the .giz file (their bodies are in game/gizmos/GizDisk.cpp).
    virtual int Load(WorldInfo* world, int fileVersion, int sectionVersion);
    virtual int LoadData(WorldInfo* world, int sectionVersion);
    virtual int Save(GizSaveContext* context);
    virtual int SaveData(GizSaveContext* context);
    virtual void LoadInstance(WorldInfo* world, int fileVersion);
    virtual void LoadInstanceData(WorldInfo* world, int value);
    virtual void SaveInstance(GizSaveContext* context);
    virtual void SaveInstanceData(GizSaveContext* context);
    // Identity rotated by the three angles, translated to the position.
    virtual void GetWorldMatrix(QoMtx* out);
    virtual void GetBounds(QoVec* outMin, QoVec* outMax);
    // An instance re-places itself; with propagate, its linked gizmos follow
    // to its position and heading.
    virtual void OnInstanceMoved(int propagate);
    virtual void UpdatePlacement();
    virtual void SetAngleX(uint16_t angle);
    virtual void SetYaw(uint16_t angle);
    virtual void SetAngleZ(uint16_t angle);
    virtual void SetParam0(int16_t value);
    virtual void SetParam1(int16_t value);
    virtual void SetParam2(int16_t value);
    virtual void SetParam3(int16_t value);
    virtual void SetParam4(int16_t value);
    virtual void SetParam5(int16_t value);
    virtual void SetParam6(int16_t value);
    virtual void SetParam7(int16_t value);
    virtual void SetParam8(int16_t value);
    virtual void SetParam9(int16_t value);
    virtual void SetParam10(int16_t value);
    // Ignores null.
    virtual void SetPosition(const QoVec* position);
    virtual void MoveTo(const QoVec* position);
    virtual void SetMatrix(const QoMtx* matrix);
    virtual void* GetSpellItRecord();
    virtual void* GetSpellItLink();
    virtual int IsHeightAdjustable();
    virtual void* UpdateBuildItArray(WorldInfo* world, void* array, int mode);
    virtual void RemapReferences(void* map, void* table);
    virtual int AdjustParamAnalog(void* input);
    virtual int GetParamCount();
    virtual int GetDefaultParam();
    virtual int GetParamHandle(int index, QoVec* out);
    virtual const char* GetParamName(int index);
    virtual float GetParamValue(int index);
    virtual void SetParamValue(int index, float value);
    virtual int StepParam(int index, int word, int up, int down, int word2, int word3);
    virtual void ReleaseReference();
    // Linked kinds 0 to 2 (dig, build-it, blow-up) of an instance's linked
    // extras; 0 or null for any other kind number or without extras.
    virtual int HasLinkedKind(int kind);
    virtual int ToggleLinkedKind(int kind);
    virtual int IsLinkedKindPresent(int kind);
    virtual GizmoBase* GetLinkedKind(int kind);
    virtual GizmoBase* GetMarkedLink();
    // Copies the position; 1.
    virtual int GetFocusPosition(QoVec* out);
    virtual void SetHiddenByCutscene(int on);
    virtual void SetCollisionGroup(int group);
    virtual int HasBuilderToggle();
    virtual int GetBuilderToggle();
    virtual void SetBuilderToggle(int on);
    virtual int FlipBuilderToggle();
    virtual void SetMode(uint8_t mode);
    virtual int IsDynamic();

    // ---- Non-virtual helpers ----
    // The last template of the chain; null for a gizmo that is no instance.
    GizmoBase* GetRootTemplate();
    // Frees any old attachment and makes a cleared one (kind 0, flags bit 0);
    // null when the pool has no room.
    GizmoAttachment* NewAttachment();
    void FreeAttachment();
    // Attaches to the level object of that name (kind 1, the offset taken
    // from the current position); without a match the gizmo is left
    // unattached. flag set: the next position update reports a change.
    void AttachToObject(WorldInfo* world, const char* objectName, int flag);
    void AttachToCharacter(WorldInfo* world, const char* characterName, int locatorIndex);
    void ResolveAttachment(WorldInfo* world);
    int ApplyAttachment(QoMtx* matrix, QoVec* outPosition, int zeroTranslation);
    int UpdateAttachmentPosition();
    int IsAttachmentActive();
    void ForceAttachmentUpdate();
    // Draws only this gizmo through its manager's Draw.
    void DrawSingle(WorldInfo* world, float dt);
    // The attachment record of the .giz file (game/gizmos/GizDisk.cpp): kind
    // byte 0 (none), 1 (object name and offset) or 3 (character name and
    // locator byte).
    void LoadAttachment(WorldInfo* world);
    void SaveAttachment(GizSaveContext* context);

    // Accessors.
    GizmoManager* GetManager() const { return manager; }
    uint8_t GetLayer() const { return layer; }
    void SetLayerByte(uint8_t value) { layer = value; }
    bool IsMarked() const { return (flags & kGizmoMarked) != 0; }
    void SetMarked(bool on);
    bool IsCutsceneHidden() const { return (flags & kGizmoCutsceneHidden) != 0; }
    void SetCutsceneHiddenFlag(bool on);
    bool IsShared() const { return (flags & kGizmoShared) != 0; }
    void SetSharedFlag(bool on);
    bool HasMadeAttachment() const;
    int16_t GetParam3() const { return params[3]; }
    int16_t GetParam4() const { return params[4]; }
    int16_t GetParam7() const { return params[7]; }
    int16_t GetParam8() const { return params[8]; }
    void* GetLevelObject() const { return levelObject; }
    void SetLevelObject(void* object) { levelObject = object; }
    GizmoAttachment* GetAttachment() const { return attachment; }
    bool HasSpellItRecord() { return GetSpellItRecord() != nullptr; }

    GizmoManager* manager = nullptr;
    GizmoBase* templateGizmo = nullptr;  // null for a top-level gizmo
    char name[kGizmoNameSize] = {};
    QoVec position = {};
    uint16_t angleX = 0;
    uint16_t angleY = 0;  // the heading
    uint16_t angleZ = 0;
    uint16_t flags = kGizmoVisible | kGizmoActive;  // kGizmo*, nine bits
    int16_t params[kGizmoParams] = {};
    uint8_t mode = 0;
    uint8_t layer = 0;            // the gizmo's minimum level layer
    void* levelObject = nullptr;  // a ZuboSpecial, or an instance's builder piece
    GizmoAttachment* attachment = nullptr;
    int32_t savedWord = 0;  // saved, copied to instances; a mask for lookups
    uint16_t serial = 0;
    uint16_t spareWord = 0;
    void* listPointers[2] = {};
    GizmoGroupRecord* groupRecord = nullptr;    // the group it is the template of
    GizmoLinkedExtras* linkedExtras = nullptr;  // an instance's linked gizmos

private:
    void gizmoCopyFields(const GizmoBase& other);
};

// A rotation from three 16-bit angles: z first, then x, then y.
void Gizmo_MtxFromAngles(QoMtx* out, uint16_t angleX, uint16_t angleY, uint16_t angleZ);
// The world matrix of a level object (a ZuboSpecial); identity for null.
void LevelObject_GetMatrix(QoMtx* out, const void* levelObject);
// The gizmo's manager's world (GizmoManager::GetWorld); null without one.
WorldInfo* Gizmo_GetWorld(const GizmoBase* gizmo);
// The gizmo display override: while set, kinds that read it draw and light
// their gizmos whatever their flags say. Nothing in the game sets it yet.
extern uint8_t Gizmo_DisplayOverride;

// ---------------------------------------------------------------------------
// GizmoManager

// The part of a manager the saved level state streams.
class GizmoSerialisable {
public:
    // Reads or writes the part's state.
    virtual void Serialise(EdStream* stream) = 0;

protected:
    GizmoSerialisable() = default;
    ~GizmoSerialisable() = default;
};

// Framework event ids a manager handles, and the mask it registers with.
enum : int32_t {
    kGizmoEventSceneLinked = 257,
    kGizmoEventAiGraphLinked = 258,
    kGizmoEventSceneReset = 259,
};
constexpr uint32_t kGizmoManagerEventMask = 0x8000;
constexpr uint32_t kGizmoManagerListenMask = 0x100;
// WorldInfo::worldFlagByte: the world is a sub-world of its parentWorld.
constexpr uint8_t kWorldSubWorld = 0x4;

class GizmoManager : public IFrameworkEventListener, public GizmoSerialisable {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoManager, g_frameworkPool)
    using ActiveList = CMList<GizmoBase*>;

    // A manager of kind kindIndex for world (null: none). When world is a
    // sub-world the manager keeps its parent (and GetWorld answers null).
    // When the world has a level thing manager the manager joins its
    // listeners with mask 0x100. A kind's manager passes both on:
    //     MyManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    explicit GizmoManager(WorldInfo* world = nullptr, uint16_t kindIndex = 0);
    // Slot 0 (DeleteSelf): deletes every gizmo (after ReleaseCharacters on
    // each) and empties the active list; leaves the thing manager's
    // listeners.
    ~GizmoManager() override;
    void DeleteSelf(int32_t flags);

    // 257, 258, 259 go to OnSceneLinked, OnAiGraphLinked, OnSceneReset with
    // the payload; 1 for every id.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    virtual void Update(WorldInfo* world, float dt);
    virtual void PostUpdate(WorldInfo* world, float dt);
    // GizmoBase::Draw on every gizmo in list order.
    virtual void Draw(WorldInfo* world, float dt);
    virtual void DrawOverlay(void* target, float dt);
    virtual int OnObjectHit(WorldInfo* world, void* hit, void* extra);
    // The kind's target for a character's aimed throw or shot (the query
    // words as Gizmos_FindRayTarget, game/ai/GameGizTypes.h): 1 with the
    // target record and its distance, else 0.
    virtual int FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                              const QoVec* vector, float reach, float reachSqr, int32_t word0,
                              int32_t word1, int32_t word2, BoltAimTarget** outTarget,
                              float* outDistance);
    // 1 when the bolt's swept points hit one of the kind's gizmos (the query
    // as Gizmos_BoltHit), else 0.
    virtual int FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points,
                                int pointCount, float radius, int32_t word0, int32_t word1,
                                Bolt* bolt, int32_t flag, int32_t word2);
    virtual void OnLevelStart(WorldInfo* world);
    virtual void OnLevelEnd(int arg);
    virtual void* CreateProgress(WorldInfo* world);
    virtual void StoreProgress(WorldInfo* world, void* progress);
    virtual void RestoreProgress(WorldInfo* world, void* progress);
    virtual int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                           float scale, int word3, int word4, float value);
    virtual void PlaceGizmoRelative(GizmoBase* gizmo, const QoMtx* matrix, const uint16_t* angles,
                                    int flag, int word0, int word1);
    virtual int GetSectionVersion();
    // LoadSection and SaveSection read and write the kind's .giz section
    // (their bodies are in game/gizmos/GizDisk.cpp).
    virtual int LoadSection(WorldInfo* world, int fileVersion);
    virtual void ResetForLoad(WorldInfo* world);
    virtual void PrepareLoad(WorldInfo* world);
    virtual void PostLoad(WorldInfo* world);
    virtual void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max);
    virtual void AfterLevelLoad(WorldInfo* world);
    virtual void SaveHeader(GizSaveContext* context, int fileVersion);
    virtual int SaveSection(GizSaveContext* context, int fileVersion);
    // Removes every gizmo with flag bit 2 (RemoveGizmo(gizmo, 0)).
    virtual void PurgeMarked(int unused);
    virtual void OnGizmoRemoved(GizmoBase* gizmo);
    // The AI manager (an AIManager) dropped its run-time nodes: the resets
    // of the named level objects among the gizmos (NamedSetups.h).
    virtual void OnSceneReset(void* aiManager);
    // The AI manager (an AIManager) links its graph: the set-ups of the named
    // level objects among the gizmos (NamedSetups.h).
    virtual void OnSceneLinked(void* aiManager);
    virtual void OnAiGraphLinked(void* aiManager);
    virtual const char* GetInstanceName(WorldInfo* world, const char* name);
    virtual void OnGizmoDeleted(GizmoBase* gizmo);
    // A kind allocates and constructs one gizmo of its class.
    virtual GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw);
    // A kind makes a gizmo through AddGizmo and copies its settings.
    virtual GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                  uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra);

    // The saved level state's part: the two words, 4 bytes each.
    void Serialise(EdStream* stream) override;

    // ---- Non-virtual operations ----
    GizmoBase* AddGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw, int dynamic);
    GizmoBase* CreateInstance(WorldInfo* world, GizmoBase* templ, const QoVec* position,
                              uint16_t angleX, uint16_t yaw, uint16_t angleZ, int32_t linkedId,
                              int32_t extra, void* extraRecord, int dynamic);
    GizmoBase* CreateBuilderInstance(WorldInfo* world, GizmoBase* templ, const QoVec* position,
                                     uint16_t angleX, uint16_t yaw, uint16_t angleZ,
                                     int32_t linkedId, int32_t extra, void* extraRecord);
    // Removes and deletes one gizmo of this manager; returns it (no longer
    // valid; for comparison only).
    GizmoBase* RemoveGizmo(GizmoBase* gizmo, int unlinkFromGroup);
    void DeleteGizmo(GizmoBase* gizmo);
    void SyncActiveList();
    WorldInfo* GetWorld() const { return worldIsParent ? nullptr : world; }
    GizmoBase* FindBySerial(uint16_t serial) const;
    // The registry record of the kind; null while no registry is installed.
    const void* GetTypeRecord() const;
    // The kind's display name when it has one, else its type name; "" when
    // unknown.
    const char* GetTypeName() const;

    // Accessors.
    uint16_t GetKindIndex() const { return kindIndex; }
    uint16_t GetNextSerial() const { return nextSerial; }
    GizmoSet* GetGizmoSet() const { return gizmoSet; }
    void SetGizmoSet(GizmoSet* set) { gizmoSet = set; }
    uint32_t GetEventMask() const { return eventMask; }

    CSListHeader<GizmoBase> gizmos;  // creation order
    int32_t instanceCount = 0;
    ActiveList activeList;
    WorldInfo* world = nullptr;
    uint8_t worldIsParent = 0;
    uint16_t nextSerial = 0;
    uint16_t kindIndex = 0;
    GizmoSet* gizmoSet = nullptr;

    // The saved level state's two words (the default serialisable part).
    int32_t words[2] = {};
    // The thing manager whose listeners the manager joined; null none.
    ThingManager* listenedTo = nullptr;
};

// Registry hook: the record and names of a kind index (installed by the
// kind registry; null: none).
struct GizmoTypeNameHooks {
    const void* (*record)(int32_t kindIndex);
    const char* (*displayName)(int32_t kindIndex);
    const char* (*typeName)(int32_t kindIndex);
};
extern GizmoTypeNameHooks Gizmo_TypeNameHooks;

// The registry indices of linked kinds 0 to 2 ("GizDig", "GizBuildit",
// "Blowup"); -1 until the registry sets them.
constexpr int32_t kGizmoLinkedKinds = 3;
extern const char* const kGizmoLinkedKindNames[kGizmoLinkedKinds];
extern int32_t Gizmo_LinkedKindIndex[kGizmoLinkedKinds];

// Forgets the hooks and linked-kind indices.
void GizmoManagerResetForTests();

// ---------------------------------------------------------------------------
// The level gizmo set as far as it exists.

struct GizmoTypeRecord;

// One registered kind of a level's gizmo set: its registry record, its
// light-weight records (recordCapacity of them, recordCount in use), its kind
// context and its manager (null for a kind without one).
struct GizmoKindEntry {
    const GizmoTypeRecord* record = nullptr;
    int32_t recordCount = 0;
    int32_t recordCapacity = 0;
    GIZMO* records = nullptr;
    void* context = nullptr;
    GizmoManager* manager = nullptr;
};

// GizmoSet::flags.
enum : uint16_t {
    kGizmoSetErrorOverflow = 0x1,  // the error text overflowed
    kGizmoSetErrorSecond = 0x2,    // cleared with bit 0 when a load starts
    kGizmoSetLoading = 0x4,        // a .giz load is running
};
constexpr int32_t kGizmoSetErrorTextSize = 2048;

// A level's gizmo set: one entry per registered kind in registry order
// (kindCount of them; null when the arena had no room), the reference errors
// of the last .giz load and the flags.
struct GizmoSet {
    GizmoKindEntry* kinds = nullptr;
    int32_t kindCount = 0;
    char* errorText = nullptr;  // kGizmoSetErrorTextSize bytes; null none
    uint16_t flags = 0;         // kGizmoSet*
};

// The manager of that kind's entry, or null (also for no set, a set without
// entries or a kind outside them). With the set's operations (KindSet.h).
GizmoManager* Gizmos_GetManager(const GizmoSet* set, int32_t typeIndex);
