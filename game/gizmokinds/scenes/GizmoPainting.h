// The painting gizmo kind ("Painting"): a placed special of the level scene
// (a picture or mirror surface) shown as a live view. At level start each
// painting makes a 512 x 512 render-to-texture target whose callback draws
// the level from the painting's camera once a frame; the kind's draw puts
// the target on the special's quad in the special's place. The camera is
// the one of the .giz record, the camera of a linked cutscene gizmo's
// playing clip, or (mirror mode) the game camera reflected in the
// painting's plane. At most 16 paintings a level.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GizmoCutscene;
struct GizmoTypeDesc;
struct QoCamera;
struct QoRndrTarget;

constexpr int32_t kGizPaintingsMax = 16;
constexpr int32_t kGizPaintingTargetSide = 512;
constexpr int32_t kGizPaintingName = 32;  // special and cutscene names, with the terminator
constexpr float kGizPaintingFovMin = 0.05f;
constexpr float kGizPaintingFovMax = 3.0f;

class GizmoPainting : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPainting, g_frameworkPool)
    GizmoPainting();
    // Releases the render target first.
    ~GizmoPainting() override;

    void OnLevelStart(WorldInfo* world) override;
    void OnLevelEnd(int arg) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;

    // The special's position when the special exists, else the gizmo's.
    virtual void GetViewPoint(QoVec* out);

    // Projects the point through the painting camera: true when it falls
    // inside the picture, with the matching point of the quad in *out.
    bool MapToSurface(const QoVec* point, QoVec* out);
    // Fires a bolt of the type at the target from where the named character
    // shows on the painting (its view point without such a character).
    void ShootBolt(const char* shooter, const QoVec* target, int32_t boltType);

    // The quad's corners in strip order (flip applied) and the special's
    // matrix: false, with the identity and four copies of the gizmo's
    // position, without a special.
    bool GetQuad(QoVec corners[4], QoMtx* matrix);
    // The painting camera for the fixed or cutscene-driven case (mirror
    // mode: GizmoPainting_MirrorCamera), its matrices made.
    void MakeCamera(QoCamera* out);

    QoHSpecial special = {};
    char specialName[kGizPaintingName] = {};
    QoMtx camera;  // the painting camera's placement: rows right, up, forward, position
    float fov = 0.75f;
    float spare = 0.0f;
    float aspect = 0.0f;  // width over height of the quad, made before every render
    float nearDistance = 0.15f;
    float farDistance = 10000.0f;
    QoRndrTarget* target = nullptr;
    uint32_t flip = 0;
    uint32_t mirror = 0;
    uint32_t cutsceneLock = 0;
    uint16_t roll = 0;
    GizmoCutscene* cutscene = nullptr;
    char cutsceneName[kGizPaintingName] = {};
};

class GizmoPaintingManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPaintingManager, g_frameworkPool)
    GizmoPaintingManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Draw(WorldInfo* world, float dt) override;
    int GetSectionVersion() override;
    // Drops every painting whose special does not exist, then the base's.
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    // Null once the kind has 16 gizmos.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    // A refresh of the target of every painting on a special of that name
    // (any case).
    void RefreshBySpecialName(const char* name);
    GizmoPainting* FindBySpecial(const QoHSpecial* special);
};

// The target's draw callback (user: the painting): the level from the
// painting's camera.
void GizmoPainting_Render(QoRndrTarget* target, void* user);
// The game camera reflected in the painting's plane: false (out untouched)
// when the camera is not in front of the painting.
bool GizmoPainting_MirrorCamera(GizmoPainting* painting, const QoCamera* game, QoCamera* out);
// Set while a painting's render runs.
extern uint8_t Painting_Rendering;

GizmoManager* GizmoPainting_CreateManager(WorldInfo* world);
void GizPainting_Describe(int32_t kind, GizmoTypeDesc* desc);
