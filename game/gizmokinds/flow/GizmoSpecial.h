// The special gizmo kind ("QoSpecial"): an animated object of the level's
// scene driven by the flow graph. The flow-box reader names specials, and
// GizmoSpecial_FindOrCreate makes the gizmo "qaz_" + the special's name the
// first time, with the scene's special in its animation set. Switching the
// gizmo on plays the animation forwards from its start; finishing it plays it
// backwards. "AtEnd" is on when every object has reached its end,
// "NotAtStart" while any is away from its start.
//
// Nothing is kept in the .giz file. The kind's progress is a 64-byte block:
// words 0 to 7 hold an active bit per special (list order), words 8 to 15 a
// reversed bit; a level's specials past the 256th keep their start state.
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GameAnimSet;
struct GizmoTypeDesc;

// GizmoSpecial::options.
enum : uint32_t {
    kGizmoSpecialReversed = 0x1,  // last sent backwards by SetFinished
};

// The progress block: 256 active bits, then 256 reversed bits.
constexpr uint32_t kGizmoSpecialProgressBytes = 64;
constexpr int32_t kGizmoSpecialProgressEntries = 256;

class GizmoSpecial : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpecial, g_frameworkPool)

    // Deletes the animation set.
    ~GizmoSpecial() override;
    // 2.
    int GetOutputCount() override;
    // 0 without an animation set, an object or its special, or while
    // inactive unless forced. Else the set's progress (recomputed unless the
    // set runs): index 0 at the end, index 1 away from the start.
    int GetOutput(int index, int force) override;
    // "AtEnd", "NotAtStart", else null.
    const char* GetOutputName(int index) override;
    // The active bit; on: the set snaps to its start and plays forwards,
    // off: its playing stops; then every object's enabled bit follows on.
    // 2 when the active bit changed, else 0.
    int SetActive(int on) override;
    // Flags bit 0 (test): whether finished differs from the reversed bit.
    // Otherwise finished plays backwards (reversed), not finished forwards;
    // 1.
    int SetFinished(int finished, int flags) override;
    // The visible bit, and every object shown or hidden.
    void SetVisible(int on) override;
    // Visible, active, forwards.
    void Init(WorldInfo* world) override;

    GameAnimSet* animSet = nullptr;
    uint32_t options = 0;  // kGizmoSpecial*
};

class GizmoSpecialManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSpecialManager, g_frameworkPool)
    GizmoSpecialManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    // Leaves the world's special-manager pointer when it is this one.
    ~GizmoSpecialManager() override;

    // The block's defaults, then per special i (below 256) its active bit
    // cleared when inactive and its reversed bit set when reversed.
    void StoreProgress(WorldInfo* world, void* block) override;
    // Init on every special; with a block the first 256 take their active
    // and reversed bits from it.
    void RestoreProgress(WorldInfo* world, void* block) override;
    int GetSectionVersion() override;
    // No section body: nothing is read or written (0).
    int LoadSection(WorldInfo* world, int fileVersion) override;
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    // A special with an empty animation set of the world.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// "QoSpecial", tag "qaz_", its 64-byte progress block and defaults; the
// index is kept in GizKind_Special.
void GizmoSpecial_Describe(int32_t kind, GizmoTypeDesc* desc);
// The kind's manager, also kept as the world's special manager.
GizmoManager* GizmoSpecial_CreateManager(WorldInfo* world);
// 64 zeroed bytes from the arena with the defaults; null without room.
void* GizmoSpecial_ProgressBlock(uintptr_t* cursor, uintptr_t* end);
// Words 0 to 7 all ones, words 8 to 15 zero.
void GizmoSpecial_ResetProgress(WorldInfo* world, void* block);

// The special gizmo "qaz_" + name (cut to 31 characters) of the world's set;
// when there is none and the level has the special, a new one holding it,
// placed at its position. Null without a world or a name, or when the level
// has no such special.
GizmoBase* GizmoSpecial_FindOrCreate(WorldInfo* world, const char* name);
// The same in a given gizmo set (a borrowed level's, whose loading world
// does not hold it).
GizmoBase* GizmoSpecial_FindOrCreateIn(WorldInfo* world, GizmoSet* set, const char* name);

// The level-script actions' special play: the special's set played at the
// speed (forwards 1, backwards -1), or snapped to its end or start. Nothing
// for a gizmo of another kind.
void SpecialGizmo_PlayAnim(GizmoBase* gizmo, float speed);
void SpecialGizmo_SnapAnim(GizmoBase* gizmo, int32_t toEnd);
