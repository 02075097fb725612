// The ledge gizmo kind ("Ledge"): short pieces of wall edge (the pieces of
// g_ledgePieces, game/gizmos/LedgePieces.h) chained to their neighbours at
// either end, that characters grab, hang from, shuffle along, climb up or
// drop from (the character state "Ledge"). A ledge may ride a level special
// (its carrier) and follows it every frame.
//
// Progress: two bit arrays (active, visible), one entry per ledge in list
// order.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class AIManager;
struct GizmoTypeDesc;
struct GameObject;
struct PadInput;

// GizmoLedge::options.
enum : uint8_t {
    kLedgeHot = 0x1,          // hurts an unprotected character; drawn with the hot model
    kLedgeStopA = 0x2,        // end A stops a player where no neighbour continues
    kLedgeStopB = 0x4,        // end B likewise
    kLedgeLineOfSight = 0x8,  // a player grabs only with a clear line; stays on its carrier's body
    kLedgeNotPlayers = 0x10,  // never for player characters
    kLedgeHidden = 0x20,      // not drawn
};

// The hang flags (ctx.ctxBits while in "Ledge").
enum : uint32_t {
    kLedgeHangGrabAnim = 0x200,  // the grab anim runs
    kLedgeHangEndB = 0x800000,   // the B end of the ledge is reached
    kLedgeHangEndA = 0x1000000,  // the A end is reached
};

// GameObject::ledgeFlags.
enum : uint32_t {
    kLedgeNoRegrab = 0x20000000,  // let go: no grab until out of reach of every ledge
};

constexpr int32_t kLedgeSectionVersion = 7;
// The AI action mode of an AI character that uses ledges.
constexpr int32_t kLedgeAIMode = 6;
// The anims of the state.
constexpr int32_t kLedgeAnimGrab = 240;
constexpr int32_t kLedgeAnimSnatch = 324;
constexpr int32_t kLedgeAnimIdle = 161;
constexpr int32_t kLedgeAnimLeft = 162;
constexpr int32_t kLedgeAnimRight = 163;
constexpr int32_t kLedgeAnimRollJump = 199;

class GizmoLedge : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLedge, g_frameworkPool)

    // 5.
    int GetOutputCount() override;
    // "CanUse", "Occupied", "MultiOccupied", "SetOccupied",
    // "SetMultiOccupied"; 0 for a ledge not both visible and active.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // Opens (on) or blocks (off) the AI edges the ledge owns.
    int SetActive(int on) override;
    // The piece from the type code, the box, visible and active.
    void Init(WorldInfo* world) override;
    // Versions 1 to 7; 1 from version 6 on (the common part follows).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    // An instance of a template joins its chains of neighbours.
    void UpdatePlacement() override;

    // The ledge's piece.
    int32_t Piece() const { return typeIndex; }
    bool Straight() const;

    QoVec boxMin = {};
    QoVec boxMax = {};
    QoHSpecial carrier = {};
    QoVec carrierOffset = {};
    char typeCode = '2';
    uint8_t typeIndex = 2;
    uint8_t options = 0;
    int16_t prevIndex = -1;
    int16_t nextIndex = -1;
    int16_t carrierYaw = 0;
    int16_t yawChange = 0;
    char nextName[32] = {};
    char prevName[32] = {};
    GizmoLedge* next = nullptr;  // joined at end B
    GizmoLedge* prev = nullptr;  // joined at end A
    void* aiNode = nullptr;      // its AI area (a ConvexNode) since the last scene reset
};

class GizmoLedgeManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLedgeManager, g_frameworkPool)
    GizmoLedgeManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Carried ledges follow their carriers.
    void Update(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // The piece models looked up again, every ledge's Init, then the bits.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // The neighbours by index or name, kept only where both name each other.
    void PostLoad(WorldInfo* world) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    // The ledges' AI areas ("LedgeyLedgington") and their links to the
    // ground below, the ground around and the ledges above; the manager
    // keeps the AI manager for switching.
    void OnSceneReset(void* aiManager) override;
    void OnSceneLinked(void* aiManager) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // The level builder's placement preview of a ledge: its model (the hot
    // one for a hot ledge) turned by the three angles (z, then x, then y) at
    // the position, faded by the colour's top byte. 0 without a ledge or
    // its model, else 1.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t yaw,
                    uint16_t angleZ, int32_t unused, uint32_t colour);
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    AIManager* ai = nullptr;  // the level's AI manager once it linked or reset its graph
};

// The ledge a gizmo is; null for anything else.
GizmoLedge* GizmoLedge_From(void* gizmo);
GizmoLedgeManager* GizmoLedge_GetManager(WorldInfo* world);
// The gizmo when the manager holds it, else null.
GizmoBase* GizmoLedge_IsManaged(GizmoManager* manager, GizmoBase* gizmo);
// The ledge whose position is nearest the point (first of equals); with a
// character only visible, active ledges, hot ones only for a protected
// character. The squared distance (1e9 none) goes to *distanceSqr.
GizmoLedge* GizmoLedge_FindClosest(WorldInfo* world, const QoVec* point, GameObject* character,
                                   float* distanceSqr);
// Places next at the B end of ledge (prev at its A end): 0 for two corners.
int32_t GizmoLedge_JoinAtB(GizmoLedge* ledge, GizmoLedge* next);
int32_t GizmoLedge_JoinAtA(GizmoLedge* ledge, GizmoLedge* prev);
// A ledge end point, turned by the yaw and moved to the position.
QoVec GizmoLedge_WorldEnd(const GizmoLedge* ledge, int32_t end);

// Set by a caller just before GizmoLedge_FindNearest: drop candidates beside
// the camera. Every search clears it.
extern int32_t GizmoLedge_CameraSide;
// The ledge point nearest the point (see Ledges.cpp); on success *point is
// the contact point and *angle the ledge's facing there.
GizmoLedge* GizmoLedge_FindNearest(GameObject* character, WorldInfo* world, QoVec* point,
                                   const QoVec* boxMin, const QoVec* boxMax, uint16_t* angle,
                                   int32_t* endB, int32_t* endA, GizmoLedge* forced);
// 1 when the point lies more than two radii to the side of the character as
// the main camera sees it.
int32_t Ledge_IsBesideCamera(const QoVec* point, const GameObject* character);

// Hanging.
int32_t Ledge_Grab(GameObject* character, GizmoLedge* ledge, const QoVec* contact, uint16_t angle);
void Ledge_SetHangPosition(GameObject* character, const QoVec* contact, uint16_t heading);
void Ledge_UpdateCharacter(WorldInfo* world, GameObject* character);
// The state's control: velocity = (body point - top point) x 20; 3.
int32_t Ledge_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);
// The body point lowered by the body height, 0.008 toward the wall.
int32_t Ledge_GetHangPoint(const GameObject* character, QoVec* out);
// The search of a hanging character with a fixed heading: a box of three
// radii about it at its top; the heading aims at the ledge found.
void Ledge_AbilitySearch(GameObject* character);

// The action button: held, or pressed this frame (players: the pad; others:
// AI mode 15, or the AI's use action).
int32_t Char_IsActionHeld(const GameObject* character);
int32_t Char_IsActionPressed(const GameObject* character);

GizmoManager* GizmoLedgeManager_Create(WorldInfo* world);
void GizmoLedge_ResetProgress(WorldInfo* world, void* progress);
void GizmoLedge_Describe(int32_t kind, GizmoTypeDesc* desc);
