// Decals: textures laid onto the level's geometry (scorch marks, craters,
// glows, light blobs). A decal collects the collision triangles in a box
// around its point, keeps those facing its projection and maps the texture
// onto them; the level's DecalManager keeps 16 of them and draws them faded
// by camera distance every frame. Beside them it offers timed projected
// textures and two one-frame projections (a splat and the block shadow).
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class DecalManager;
class PholmWorld;
class ThingManager;
struct PholmClipBuffer;
struct QoMaterial;
struct QoRenderMesh;
struct QoScene;

constexpr int32_t kDecalSlots = 16;
constexpr int32_t kDecalTextures = 22;
constexpr int32_t kDecalBlockShadowTexture = 19;
constexpr int32_t kDecalMaxTriangles = 169;
constexpr float kDecalMaxSize = 4.0f;
// Flags: the low 16 bits a group key (0 none), then the active bit.
constexpr uint32_t kDecalGroupMask = 0xFFFF;
constexpr uint32_t kDecalActive = 0x10000;

struct alignas(16) Decal {
    FRAMEWORK_CLASS_ALLOCATION(Decal, g_frameworkPool)

    DecalManager* owner = nullptr;
    QoVec4 position = {0.0f, 1000000.0f, 0.0f, 1.0f};
    int32_t texture = 0;
    QoVec4 size = {0.0f, 0.0f, 0.0f, 0.0f};  // x, z half width; y half height
    float rotation = 0.0f;                   // degrees
    uint16_t triangleCount = 0;
    uint16_t ringIndex = 0;  // the triangle whose colour the next draw refreshes
    QoVec4 triangles[kDecalMaxTriangles][3];
    float uvs[kDecalMaxTriangles][3][2];
    uint32_t colours[kDecalMaxTriangles];  // ARGB, 0x80 full in a channel
    float halfSize = 0.0f;                 // as the caller gave it, at most 4
    int32_t frameMade = 0;
    float strength = 1.0f;
    float lifetime = -1.0f;  // -1: permanent
    float remaining = -1.0f;
    uint32_t flags = 0;
};

constexpr int32_t kProjectedMaxPolygons = 64;
constexpr int32_t kProjectedMaxCorners = 256;

// One timed projection.
struct ProjectedTexture : public CSListLink<ProjectedTexture> {
    FRAMEWORK_CLASS_ALLOCATION(ProjectedTexture, g_frameworkPool)

    QoMtx projection;  // rows 0 to 2 the texture axes (scaled), row 3 the offset
    QoVec position = {0.0f, 0.0f, 0.0f};
    QoVec corners[kProjectedMaxCorners];
    int32_t cornerCounts[kProjectedMaxPolygons];
    QoVec normals[kProjectedMaxPolygons];
    int32_t polygonCount = 0;
    float expiry = 0.0f;
    float targetAlpha = 1.0f;
    float currentAlpha = 1.0f;
    int32_t texture = 0;
};

struct ProjectedTextureList {
    // Fading: the target falls to 0 at expiry; the current alpha moves 0.1
    // towards it; at 0.05 or below the record is freed.
    void Update();
    void Draw();
    void FreeAll();

    CSListHeader<ProjectedTexture> list;
    DecalManager* manager = nullptr;
};

class DecalManager : public BaseThing, public IFrameworkEventListener {
public:
    // Update and render masks 1; in its manager's decal slot; a framework
    // listener. The manager may be null (tests).
    explicit DecalManager(ThingManager* manager = nullptr);
    // Frees the slots and the projections, leaves the slot and the listeners.
    ~DecalManager() override;
    const char* GetName() const override { return "DecalManager"; }

    // Frame count, half-width factor, running time and the decals' lives
    // (skipped while paused).
    void Update(int32_t phase, ThingUpdateData* data) override;
    // Draws the stored decals, then the timed projections.
    void Render(int32_t phase, FrameworkEventData* data) override;
    // 0x4002 (entering a level): textures again, level entry 1, no active
    // decals, frame 0; 0x4003 (leaving it): the slots freed. Only for this
    // manager's level (or an event for every manager). Always 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

    // All 22 textures the default material, then the specials "quennaGlow",
    // "scorchTex", "crater", "subScorchTex", "craterNoNormMap",
    // "craterNoLSV", "craterNotLit" and "lightBlob" found in the scene in
    // turn from slot 0, and "blockShadow" in slot 19.
    void LoadTextures(QoScene* scene);

    // A reset slot, or null (every slot active and made this frame).
    Decal* PickSlot(bool replaceOldest);
    // A decal projected down onto the ground at the point (texture -1: 10
    // below size 1.5, else 11). Whether a decal stands there afterwards.
    bool AddGroundDecal(const QoVec* position, uint16_t angle, float size, int32_t texture,
                        bool replaceOldest, float strength, float lifetime);
    // A decal projected along -normal onto the surface at the point.
    bool AddSurfaceDecal(const QoVec* position, const QoVec* normal, uint16_t angle, float size,
                         int32_t texture, bool replaceOldest, float strength, float lifetime);
    // A timed projection along the direction; false when nothing was laid.
    bool AddProjectedTexture(const QoVec* position, const QoVec* direction, float duration,
                             float size, int32_t texture);
    // One-frame projections, drawn now; the triangles drawn.
    int32_t DrawSplat(const QoVec* position, float size, float strength, int32_t texture,
                      bool faceCamera, uint16_t angle, const uint8_t* colour,
                      const uint16_t* queryMask);
    int32_t DrawBlockShadow(const QoVec* position, float height, float sizeX, float sizeZ,
                            float strength, float fadeNear, float fadeFar);
    void ClearGroup(uint16_t key);
    bool IsNearDecal(const QoVec* point) const;
    void SetActive(Decal* decal, bool on);
    void FreeSlots();
    // Strength, faded by the remaining life of a timed decal.
    static float DecalAlpha(const Decal& decal);

    // The level's collision world (the manager's physics world when null).
    PholmWorld* CollisionWorld() const;

    ThingManager* manager = nullptr;
    int32_t words[4] = {0, -1, 0, 0};
    Decal* slots[kDecalSlots] = {};
    int32_t levelEntry = 0;
    int32_t activeCount = 0;
    QoMaterial* textures[kDecalTextures] = {};
    int32_t frameCounter = 0;
    float halfWidth = 1.0f;
    float runningTime = 0.0f;
    float shadowAngles[3] = {0.0f, 0.0f, 0.0f};  // the block shadow's turn, degrees
    ProjectedTextureList projected;
    PholmWorld* world = nullptr;  // set by tests; else the manager's
    // What the last Render drew: decals, triangles and batches, the
    // batches' meshes, and the triangles of those that their texture's draw
    // list holds.
    int32_t drawnDecals = 0, drawnTriangles = 0, drawnBatches = 0, listedTriangles = 0;
    const QoRenderMesh* drawnMeshes[kDecalSlots] = {};
};

// The level things' decal manager: made in the manager's thing list.
DecalManager* Decals_CreateManager(ThingManager* manager);
// The triangles of the mesh's draws in the material's draw list.
int32_t Decals_TrianglesInList(const QoMaterial* material, const QoRenderMesh* mesh);
// The VFX scene whose specials give the decal textures (null when none).
QoScene* Decals_VfxScene();

// The decal manager of the level entered last (event 0x4002), or null.
DecalManager* Decals_Current();
