// The VFX thing: the player of the VFX library's scripts in a thing manager.
//
// Game code starts a definition at a matrix and gets back a serial id (from
// one counter for every thing, starting at 1; -1 none). Each step advances
// every live instance's clock, fires the commands whose start time has come
// (particle effects, part spawners, sounds, nested effects, specials and
// callbacks), keeps what they started in step with the instance's matrix,
// and ends the instance once its script and its running commands are done.
// An instance moved through a handle is held: when its script ends it stays
// in its slot, inactive, until stopped or until nothing has moved it for its
// keep-alive frames. The level's placed VFX (VfxPlacement.h) and the beams
// belong to the thing too.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/VfxBeam.h"
#include "dovidaz/Effects/VfxPlacement.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct VfxDef;
struct VfxCommand;

constexpr int32_t kVfxInstanceSlots = 128;
constexpr float kVfxFirstStep = 1.0f / 30.0f;

// Instance flags.
enum : uint16_t {
    kVfxInstanceActive = 0x0001,
    kVfxInstanceHeld = 0x0002,
    kVfxInstanceMoved = 0x0004,
    kVfxInstanceKeepMask = 0x0018,  // keep-alive frames, 0 to 3
    kVfxInstanceKeepShift = 3,
    kVfxInstanceResetMask = 0x001F,
    kVfxInstanceCountMask = 0xFF00,  // frames since the last update
    kVfxInstanceCountShift = 8,
};

// Running-command kinds.
enum : uint8_t {
    kVfxRunEmitter = 0,
    kVfxRunSpawner = 1,
    kVfxRunSpecial = 2,
};

// What a fired command keeps running: an emitter handle, a part-spawner row
// or a special-handle index.
struct VfxRunningCommand : public CSListLink<VfxRunningCommand> {
    FRAMEWORK_CLASS_ALLOCATION(VfxRunningCommand, g_frameworkPool)

    void Init(uint8_t runKind, int32_t commandIndex, intptr_t held);
    void InitSpecial(int32_t commandIndex, intptr_t special);

    intptr_t handle = -1;
    int8_t command = -1;  // -1: finished
    uint8_t kind = kVfxRunSpecial;
};

// Releases what the record holds (the emitter, or the spawner row with its
// callback block cleared).
void VfxRunningCommand_Release(VfxRunningCommand* running);
// Releases and frees every record of the list.
void VfxRunningCommandList_Clear(CSListHeader<VfxRunningCommand>* list);
// Releases and frees every finished record (command -1).
void VfxRunningCommandList_DropFinished(CSListHeader<VfxRunningCommand>* list);

struct VfxInstance {
    QoMtx matrix;
    int32_t def = -1;  // -1: free
    int32_t id = -1;
    int32_t parent = -1;
    float time = 0.0f;
    uint16_t flags = 0;
    CSListHeader<VfxRunningCommand> running;
};

// The thing's instance buffer.
struct VfxInstanceBuffer {
    FRAMEWORK_CLASS_ALLOCATION(VfxInstanceBuffer, g_frameworkPool)

    CSListHeader<VfxPlacementGroup> groups;
    VfxPlacementGroup* newGroup = nullptr;  // where new placements go
    VfxPlacementGroup* reading = nullptr;   // during a placement-file read
    float range = 30.0f;
    float range2 = 900.0f;
    QoMtx camera;  // the point placements are activated around
    VfxInstance slots[kVfxInstanceSlots];
    uint8_t disabled = 0;
};

// Receives the framework's level events for the thing (its own OnEvent
// name stays the thing's).
class VfxLevelListener : public IFrameworkEventListener {
public:
    int OnEvent(int32_t eventId, FrameworkEventData* data) final {
        return OnLevelEvent(eventId, data);
    }
    virtual int OnLevelEvent(int32_t eventId, FrameworkEventData* data) = 0;
};

class VfxThing : public BaseThing, public VfxLevelListener {
public:
    // Update phase 5, render phases 0 and 6; joins the framework's
    // listeners and its manager's VFX slot; the first thing when none.
    explicit VfxThing(ThingManager* manager = nullptr);
    // Stops being first or current, frees its groups and buffer, leaves the
    // manager's slot and the listeners.
    ~VfxThing() override;
    const char* GetName() const override { return "VfxThing"; }

    // The instance buffer, the range 30 and every slot free; current when
    // there is none.
    void Init();

    // 0x4001 reads the level folder's "\VFX_Placed.cfg" into a new group
    // (once) and resolves pending names; 0x4002 and 0x4003 start and stop
    // it; 0x4004 frees it. Only for this thing's manager. Always 1.
    int OnLevelEvent(int32_t eventId, FrameworkEventData* data) override;

    // Phase 5: the camera point, then a step unless paused.
    void Update(int32_t phase, ThingUpdateData* data) override;
    // Render phases 0, 9, 6, 7, 10 draw passes 0 to 4.
    void Render(int32_t phase, FrameworkEventData* data) override;
    void DrawPass0() { Draw(0); }
    void DrawPass1() { Draw(1); }
    void DrawPass2() { Draw(2); }
    void DrawPass3() { Draw(3); }
    void DrawPass4() { Draw(4); }
    void Draw(int32_t pass);

    // ---- Starting and stopping
    // The new serial id, or -1 (no library, bad or empty definition, no free
    // slot). Commands below 1/30 s fire inside the call.
    int32_t Start(int32_t def, const QoMtx* matrix, int32_t parent, int32_t keep);
    int32_t StartByName(const char* name, const QoMtx* matrix);
    // A negative handle gets a new held instance (keep 1); else the instance
    // is moved, and the handle becomes -1 when it is gone.
    int32_t StartOrUpdate(int32_t* handle, int32_t def, const QoMtx* matrix);
    // Children keep their world place; null when the id names no slot.
    VfxInstance* Stop(int32_t id);
    void Deactivate(int32_t id);
    // Every slot and beam freed; the level's group restarted. Its id or -1.
    int32_t StopAllInstances();

    // ---- Moving and querying
    int32_t SetMatrix(int32_t id, const QoMtx* matrix);
    void SetMatrixOnly(int32_t id, const QoMtx* matrix);
    void SetPosition(int32_t id, const QoVec* position);
    void MoveBy(int32_t id, const QoVec* offset);
    bool GetMatrix(int32_t id, QoMtx* out) const;
    bool IsActive(int32_t id) const;
    void SetKeepAliveOne(int32_t id);
    void SetRange(float diameter);
    void SetDisabled();
    void ClearDisabled();
    bool IsDisabled() const;
    // The slot of an id (with a definition), null for none.
    VfxInstance* Find(int32_t id);
    const VfxInstance* Find(int32_t id) const;
    int32_t LiveCount() const;

    // ---- Steps
    void UpdateCamera();
    void Step(float dt);
    // Logs the live instances and their running emitters and specials when
    // they have changed since the last step.
    void LogLiveCounts();
    // Fires the commands with time <= start < time + dt.
    void RunScriptStep(const VfxDef* def, const QoMtx* world, VfxInstance* slot, float dt);
    // The slot's matrix followed by its live parents'.
    void WorldMatrix(const VfxInstance* slot, QoMtx* out) const;

    // ---- Placements (VfxPlacement.cpp)
    int32_t NewPlacementGroup(const char* fileName);
    void UpdatePlacements(float dt);
    int32_t AddPlacement(int32_t def, const QoMtx* matrix);
    void ActivatePlacementGroup();
    void DeactivatePlacementGroup();
    void FreePlacementGroup(VfxPlacementGroup* group);
    void FreePlacementData();

    // ---- Beams: forwarders to the beam list (VfxBeam.h, VfxThingBeams.cpp).
    // The beam of the handle kept alive with the current ends, or a new one
    // (its id written to the handle) when the handle names no live beam;
    // chained to the beam made before it when chain is set. Null without a
    // library, while disabled, or without a definition.
    VfxBeam* Beam(int32_t* handle, const QoVec* start, const QoVec* end, const VfxBeamDef* def,
                  bool chain);
    VfxBeam* FindBeam(int32_t id) const;
    void FreeBeam(VfxBeam* beam);
    // Refused without a library or while disabled.
    void FreeBeamById(int32_t id);
    void ClearBeamFreeList();
    void UpdateBeams(float dt);
    // Pass 0 only.
    void DrawBeams(int32_t pass = 0);

    // ---- The things
    static VfxThing* Current();
    static VfxThing* First();
    static void SetCurrent(VfxThing* thing);
    static void SetFirst(VfxThing* thing);
    // Every instance of any thing playing `from` plays `to` instead; those
    // playing `to` become idle (a tool deleted definition `to`).
    static void RenumberDefinition(int32_t to, int32_t from);

    VfxInstanceBuffer* buffer = nullptr;
    int32_t paused = 0;
    int32_t placementGroupId = -1;
    VfxBeamList beams;
    ThingManager* manager = nullptr;
    int32_t loggedCounts[3] = {};
};

// The level folder's placement file name: the folder followed by
// "\VFX_Placed.cfg". False (out empty) for a null folder, a name that does
// not fit, or one that leaves the data folder.
bool VfxThing_PlacedConfigName(const char* levelFolder, char* out, int32_t capacity);

// The matrix turned to face the game camera, its row lengths and translation
// kept; the second form turns about the vertical axis only. Nothing without
// a game camera.
void Vfx_BillboardMatrix(QoMtx* m);
void Vfx_BillboardMatrixY(QoMtx* m);
// Draws a running special of the instance in the pass (a special with a
// parameter record draws only in its own pass): faded in and out, eased
// from its parameters' from values to their to values, billboarded by its
// flags.
void Vfx_DrawSpecial(const VfxRunningCommand* running, const VfxInstance* instance,
                     const VfxThing* thing, const QoMtx* billboard, const QoMtx* billboardY,
                     int32_t pass);

// The serial counter back at 1; no first or current thing.
void VfxThingResetForTests();
