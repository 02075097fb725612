// The hint gizmo kind ("GizHint"): an invisible trigger volume that shows one
// context hint when a player character stands inside it.
//
// The volume may follow a placed special, may spray coloured marker
// particles, waits out a cooldown after each showing and starts finished in
// a level that was completed before. A request-mode gizmo (style bit 31)
// asks the hint system for its hint once and switches itself off.
//
// Progress: four bit arrays (active, visible, state bit 6, finished), one
// entry per gizmo in list order.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;
struct HintRecord;

// GizmoHint::styleFlags.
enum : uint32_t {
    kGizHintStyleMade = 0x40,            // set at creation
    kGizHintStyleMarkers = 0x200,        // spray coloured marker particles
    kGizHintStyleRequest = 0x80000000u,  // show through the request path once
};

// GizmoHint::stateFlags.
enum : uint32_t {
    kGizHintFinished = 0x1,
    kGizHintOption1 = 0x2,
    kGizHintOption2 = 0x4,
    kGizHintOption3 = 0x8,
    kGizHintStateBit6 = 0x40,
    kGizHintPaused = 0x80,
    kGizHintStateBit9 = 0x200,
    kGizHintInRange = 0x800,
};

constexpr int32_t kGizHintSectionVersion = 7;
constexpr int32_t kGizHintNameSize = 32;
// The seven marker colours.
constexpr int32_t kGizHintMarkerTypes = 7;
extern const char* const kGizHintMarkerNames[kGizHintMarkerTypes];

class GizmoHint : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoHint, g_frameworkPool)
    ~GizmoHint() override;

    // 2.
    int GetOutputCount() override;
    // 0 "Played": 1 once shown, else the active bit; 1 "Active": the active
    // bit; 0 for other indices.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // On: the active bit unless finished; off: clears it.
    int SetActive(int on) override;
    // Visible and active, state bits 6 and 9 and the level's scratch value
    // cleared; names, points and the hint entry unchanged.
    void Init(WorldInfo* world) override;
    // Version 7: the type part (returns 7, so the common fields follow);
    // versions 1 to 6 through LoadOld (returns 0).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    int LoadOld(WorldInfo* world, int sectionVersion);
    // On: finished, invisible and inactive; off: only the finished bit
    // cleared.
    void SetComplete(int on);

    QoVec triggerCentre = {};
    HintRecord* hintEntry = nullptr;
    float displayTime = 3.0f;
    float reshowDelay = 5.0f;
    int32_t playedCount = 0;
    float cooldown = 0.0f;
    uint32_t styleFlags = kGizHintStyleMade;
    uint32_t abilityFilter = 0;
    int32_t settingWord = 0;
    char hintName[kGizHintNameSize] = "DEFAULT";
    char textLabel[kGizHintNameSize] = "DEFAULT";
    const char* text = "DEFAULT";  // the text tables' text of the label
    QoVec secondPoint = {};
    float radius = 1.0f;
    uint32_t stateFlags = 0;  // kGizHint*
    QoHSpecial anchor = {};
    char anchorName[kGizHintNameSize] = {};
    GameObject* followed = nullptr;
    int32_t scratch = 0;
};

class GizmoHintManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoHintManager, g_frameworkPool)
    GizmoHintManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Cooldowns, the in-range bits, anchoring and the marker particles.
    void PostUpdate(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    // The gizmo that would show for the character (mode 0 and 3: visible
    // and active only; 2: any), then the showing (see GizmoHint_UpdateCharacter).
    GizmoHint* FindForCharacter(GameObject* character, int32_t mode);
    void UpdateCharacter(GameObject* character);
    // The first hint gizmo of that name (any case); null none.
    GizmoHint* FindByName(const char* name);
};

// The game's hint filter: non-zero when a hint with that ability filter
// applies to the character (null: every hint applies).
using GizmoHintFilter = int32_t (*)(GameObject* character, uint32_t abilityFilter);
void GizmoHint_SetFilter(GizmoHintFilter filter);
GizmoHintFilter GizmoHint_GetFilter();

// One character's step with the world's hint kind: the nearest volume it
// stands in shows its hint.
void GizmoHint_UpdateCharacter(WorldInfo* world, GameObject* character);

// 1 when the character, player or not, stands inside a visible, active and
// unfinished hint volume of the world (the volume test of the showing).
int32_t GizmoHint_IsInside(WorldInfo* world, const GameObject* character);

// The kind's descriptor and manager.
void GizmoHint_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoHint_CreateManager(WorldInfo* world);
// The progress defaults: items 0 and 1 set, 2 and 3 cleared.
void GizmoHint_ResetProgress(WorldInfo* world, void* progress);

// Forgets the filter and the marker ids.
void GizmoHintResetForTests();
// The marker colours' particle types: first to first + 6.
void GizmoHintSetMarkerTypesForTests(int32_t first);
