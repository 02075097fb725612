// The tube gizmo kind ("Tube"): an invisible cylinder of force, vertical or
// (with its horizontal bit) lying along its heading. A character whose body
// enters a lifting tube is put into the character state "Tube" and rises
// at the tube's speed, bobbing about a set fraction of the tube's height
// when the tube has its stop bit; a gliding character that flies into a
// tube keeps gliding with the tube as its state gizmo, which lifts it. A
// magnet tube carries nobody: it draws characters of magnetic types toward
// its axis with the magnet sound. A tube can follow a named level special,
// and gives the AI graph a walkable area at its top ("TubeTop") and links
// between the ground and that area.
//
// Progress: two bit arrays (active, visible), one entry per tube.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

class Entity;
struct GameObject;
struct PadInput;

constexpr int32_t kTubeSectionVersion = 12;
constexpr float kTubeDefaultSpeed = 1.25f;
// The entry sound and its cooldown, and the magnet's sound.
constexpr int32_t kTubeSfxEnter = 6;
constexpr float kTubeSoundCooldown = 4.0f;
constexpr int32_t kTubeSfxMagnet = 67;
// Character type (kind) flags: not carried by tubes; drawn by magnets.
constexpr uint32_t kTubeTypeNotCarried = 0x2000;
constexpr uint32_t kTubeTypeMagnetic = 0x10;

// GizmoTube::tubeFlags.
enum : uint8_t {
    kTubeMagnet = 0x01,       // draws characters toward the axis; never carries
    kTubeFinished = 0x02,     // set by SetFinished
    kTubeGlidersOnly = 0x04,  // takes gliding characters only
    kTubeHorizontal = 0x08,   // lies along its heading
    kTubeLifting = 0x10,      // the "Tube" state moves the character
    kTubeStops = 0x20,        // a lifted character bobs at the stop fraction
};

class GizmoTube : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTube, g_frameworkPool)
    // Destroys its body.
    ~GizmoTube() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    // Switches the tube on or off (the visible bit stays).
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    bool IsOn() const {
        return (flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
    }

    QoHSpecial anchor = {};
    float height = 0.0f;
    float radius = 0.0f;
    float stopFraction = 0.0f;
    float speed = kTubeDefaultSpeed;
    float top = 0.0f;
    float radiusSqr = 0.0f;
    float soundCooldown = 0.0f;
    uint8_t tubeFlags = 0;
    uint64_t visited = 0;
    Entity* body = nullptr;
};

class GizmoTubeManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTubeManager, g_frameworkPool)
    GizmoTubeManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Anchors, cooldowns and the magnets' pull.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // The "TubeTop" area of every tube.
    void OnSceneReset(void* aiManager) override;
    // The links between the ground and the tops.
    void OnSceneLinked(void* aiManager) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The axis as a line (flag set: nothing); 0 for a null gizmo, else 1.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t yaw, int flag);
    // The first tube of that name (case blind); null none.
    GizmoTube* FindByName(const char* name);
};

GizmoTube* GizmoTube_From(const void* gizmo);
GizmoTubeManager* GizmoTube_GetManager(WorldInfo* world);

// 1 when the character's body is inside the tube (its squared distance from
// the axis through out when given).
int32_t Tube_Contains(const GameObject* character, const GizmoTube* tube, float* outDistanceSqr,
                      int32_t ignoreHeight);
// 1 while a tube carries the character ("Tube" with a tube that takes
// walkers, or "Glide" with a tube).
int32_t Tube_IsCarrying(const GameObject* character);
// The per-character step: a tube taken or left.
void Tube_UpdateCharacter(GameObject* character, WorldInfo* world);
// The "Tube" state's control: the lift; 1.
int32_t Tube_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                          float* rates);

GizmoManager* GizmoTubeManager_Create(WorldInfo* world);
void GizmoTube_ResetProgress(WorldInfo* world, void* progress);
void GizmoTube_Describe(int32_t kind, GizmoTypeDesc* desc);
