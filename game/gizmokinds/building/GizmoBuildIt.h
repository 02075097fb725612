// The build-it kind ("GizBuildit"): a pile of loose slabs that characters
// assemble into an object. Its pieces are the animated level objects of one
// animation set, each animating from its loose pose in the pile (the node's
// start time) to its built pose (the node's end time). While a character
// builds, the pieces leave the pile one by one, hop along an arc to their
// built place and snap in; after the last one the model hops, a sound plays,
// the camera judders, coins are paid out once, and the output "Finished"
// comes on.
//
// GizmoBuildIt.cpp holds the gizmo, its manager, the .giz record, the
// progress record and the usable-items array; BuildItSequence.cpp the
// per-frame construction sequence, the reset and the level builder's
// preview; BuildItCharacter.cpp what characters do to build (the "BuildIt"
// state).
//
// The .giz body (section version 14): below version 13 a 16-byte name and
// the position; the pieces' animation-set record; from 12 the source name;
// the wobble height; from 14 the hop height; up to 6 a dropped float; coin
// value, bounce heading (16-bit); group size, reach percent (bytes); from 10
// the spare value; from 6 the outline value; in 7 only the legacy word; from
// 8 a skipped string; from 7 the coin pitch and heading and the finish
// offset; from 9 the reach; the options (a byte below 4, with one flag byte
// in 2 and 3 and a second in 3); from 5 the yaw and a reserved-block flag
// (16 skipped bytes when set). The common gizmo fields follow from version
// 11 on.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GameAnimSet;
class GizBuildItArray;
class GizBuildItItem;
struct GizmoTypeDesc;

// GizmoBuildIt::options.
enum : uint16_t {
    kBuildItSidewaysHop = 0x1,       // the finishing hop is sideways (bounce heading set)
    kBuildItHideWhenDone = 0x2,      // the model is hidden when finished
    kBuildItRepelAtPile = 0x4,       // others are pushed off while a player stands at it
    kBuildItRepelFromBuilt = 0x8,    // the placed pieces push a player out of them
    kBuildItRepelNearest = 0x10,     // pushing uses the nearest piece's bounds
    kBuildItRepelWhileBuilt = 0x20,  // others are pushed off while it is being built
    kBuildItAutoBuild = 0x40,        // every object is a piece; a source builds it
    kBuildItHurts = 0x80,            // a builder without protection takes a hit
    kBuildItOutline = 0x100,         // the pieces' outline is drawn
    kBuildItRewardAgain = 0x200,     // switching on forgets that the reward was paid
};
constexpr uint16_t kBuildItDefaultOptions = 0x24;

// GizmoBuildIt::state.
enum : uint8_t {
    kBuildItUnbuilt = 0,    // unbuilt, or being built
    kBuildItFinishing = 1,  // every piece placed, the final hop runs
    kBuildItFinished = 2,
};

// GizmoBuildIt::stateBits.
enum : uint16_t {
    kBuildItPlayerNear = 0x1,  // renewed every frame a player stands at the pile
    kBuildItRewardPaid = 0x20,
};

constexpr int32_t kBuildItSectionVersion = 14;
// The flight time of a piece without a builder's speed, and the finishing hop.
constexpr float kBuildItPieceTime = 0.3f;
constexpr float kBuildItHopTime = 0.6f;

class GizmoBuildIt : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoBuildIt, g_frameworkPool)

    GizmoBuildIt() = default;
    // Deletes the usable-items array and the pieces set.
    ~GizmoBuildIt() override;

    // 1, "Finished": on in state 2 while visible and active (or forced).
    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // 2 when the active bit changed, else 0.
    int SetActive(int on) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void Init(WorldInfo* world) override;
    // 1 from version 11 on (the common fields follow), else 0.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    void* UpdateBuildItArray(WorldInfo* world, void* array, int mode) override;
    int GetFocusPosition(QoVec* out) override;
    void SetHiddenByCutscene(int on) override;
    // The pieces' physics bodies on or off.
    void SetPhysics(int on);

    GameAnimSet* pieces = nullptr;
    GizmoBase* source = nullptr;  // whose pieces this one builds; null none
    char sourceName[kGizmoNameSize] = {};
    GizBuildItArray* items = nullptr;
    QoVec pileCentre = {};
    QoVec builtCentre = {};
    float pileRadius = 0.1f;
    float pieceTimer = 0.0f;
    float pieceDuration = 0.0f;
    float wobbleHeight = 1.0f;
    float hopHeight = 1.0f;
    float outlineValue = 0.0f;
    float spareValue = 1.0f;
    uint16_t bounceHeading = 0;  // degrees; 0 vertical
    uint16_t coinValue = 1000;
    uint16_t coinPitch = 0;
    uint16_t coinHeading = 0;
    QoVec finishOffset = {};
    float reach = 1.75f;
    uint8_t state = kBuildItUnbuilt;
    uint8_t beingBuilt = 0;
    uint8_t placed = 0;
    uint8_t groupSize = 1;
    uint8_t reachPercent = 100;
    uint16_t options = kBuildItDefaultOptions;
    int16_t zone = -1;
    uint16_t legacyWord = 0xFFFF;
    uint16_t stateBits = 0;  // kBuildIt* state bits
};

class GizmoBuildItManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoBuildItManager, g_frameworkPool)
    GizmoBuildItManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Clears the player-near bit and the being-built byte of every pile:
    // builders renew both later in the same frame.
    void Update(WorldInfo* world, float dt) override;
    // The construction sequence (BuildItSequence.cpp).
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void PostLoad(WorldInfo* world) override;
    void AfterLevelLoad(WorldInfo* world) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
    // The level builder's placement preview: the pieces as built, moved to
    // the position with the three angles and the scale, faded by the
    // colour's top byte; 1 when anything was drawn.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t yaw,
                    uint16_t angleZ, float scale, uint32_t colour);
};

// The kind's descriptor ("GizBuildit", flags 0x380); its index is
// Gizmo_LinkedKindIndex[1].
void GizmoBuildIt_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoBuildItManager_Create(WorldInfo* world);
// The progress defaults: state 0, active and visible, reward not paid,
// nothing placed. Nothing without a record.
void GizmoBuildIt_ResetProgress(WorldInfo* world, void* progress);

// The build-it a gizmo is; null for null or another kind's gizmo.
GizmoBuildIt* GizmoBuildIt_From(void* gizmo);
// The current level's build-it manager; null without one.
GizmoBuildItManager* GizmoBuildItManager_Of(const WorldInfo* world);

// The first pile of the world whose name equals the name without regard to
// case; null none.
GizmoBuildIt* GizmoBuildIt_FindByName(const WorldInfo* world, const char* name);
int32_t GizmoBuildIt_GetPlacedCount(const GizmoBuildIt* gizmo);
void GizmoBuildIt_SetPlacedCount(GizmoBuildIt* gizmo, int32_t placed);
int32_t GizmoBuildIt_GetState(const GizmoBuildIt* gizmo);
void GizmoBuildIt_SetState(GizmoBuildIt* gizmo, int32_t state);
void GizmoBuildIt_SetPlayerNear(GizmoBuildIt* gizmo, int32_t on);
int32_t GizmoBuildIt_IsPlayerNear(const GizmoBuildIt* gizmo);
int32_t GizmoBuildIt_IsFinished(const GizmoBuildIt* gizmo);
int32_t GizmoBuildIt_IsUntouched(const GizmoBuildIt* gizmo);
void GizmoBuildIt_Hide(GizmoBuildIt* gizmo);
// The coin values of every pile of the world.
int32_t GizmoBuildIt_TotalCoinValue(const WorldInfo* world);
// One flying part from every piece's built place (the level script's burst
// of a pile whose character cannot be activated).
void GizmoBuildIt_BurstPieces(GizmoBuildIt* gizmo);

// ---- The construction sequence (BuildItSequence.cpp) ----

// Piece duration = 0.3 s / BuildIt_GetSpeed(builder) (0.3 s without one);
// the timer starts at it.
void GizmoBuildIt_StartPieceTimer(GizmoBuildIt* gizmo, GameObject* builder);
// The first player character in the "BuildIt" state at this pile; null none.
GameObject* GizmoBuildIt_FindBuilder(const GizmoBuildIt* gizmo);
void GizmoBuildIt_Finish(GizmoBuildIt* gizmo);
void GizmoBuildIt_ForceFinish(GizmoBuildIt* gizmo);
// Back to state 0 with slab bursts from the placed pieces (burst); with
// keepQuarters the placed count keeps its last full quarter of the pile.
void GizmoBuildIt_Reset(GizmoBuildIt* gizmo, int32_t burst, int32_t keepQuarters);
// The rattle of the loose pieces (preview: the level builder's own poses).
void GizmoBuildIt_Wobble(GizmoBuildIt* gizmo, float dt, int32_t preview);
// The rattle chance of a pile with that many pieces left.
float GizmoBuildIt_WobbleChance(int32_t remaining, int32_t playerNear);
// Poses (and with the array driving the objects draws) the piece in flight.
void GizmoBuildIt_DrawFlyingPiece(GizmoBuildIt* gizmo, int32_t draw, int32_t mirrorAxis,
                                  float mirrorHeight);
void GizmoBuildIt_FlyPieceFromSource(GizmoBuildIt* gizmo, GizBuildItItem* item);
// A slab burst at the point: one of the seven slab-burst effects.
void GizmoBuildIt_SlabBurst(const QoVec* point);
// The level builder's looping preview of every pile and its draw of the
// unbuilt pieces; both only in the builder's editing mode.
void GizmoBuildItManager_BuilderPreview(GizmoBuildItManager* manager, WorldInfo* world, float dt);
void GizmoBuildItManager_BuilderDrawUnbuilt(GizmoBuildItManager* manager, WorldInfo* world);

// The values all piles share: the rattle cooldown and the piece the
// auto-build last showed.
struct BuildItShared {
    float rattleCooldown = 0.0f;
    int32_t lastShownSourcePiece = -1;
};
extern BuildItShared BuildIt_Shared;
void GizmoBuildItResetForTests();
