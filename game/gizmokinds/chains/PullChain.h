// The pull-chain gizmo kind ("PullChain"): a chain hangs from a level object
// with its handle near the ground. A character at the handle that presses
// the interaction button grabs it, enters the character state "PullChain"
// and drags the handle down; when the pull completes the chain reports
// "Down", and "Down(Goodie)" or "Down(Baddie)" after who pulled it. A chain
// can spring back and reset its outputs, follow a named level special, and
// shows a pulsing ground marker at its handle while it is available.
//
// Progress: three bit arrays (active, visible, down), one entry per chain
// in list order.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct Entity;
struct GameObject;
struct HintRecord;
struct PadInput;

// GizmoPullChain::chainFlags.
enum : uint16_t {
    kPullChainResets = 0x1,         // springs back and clears its outputs
    kPullChainResetRequest = 0x2,   // set by a completed weak pull
    kPullChainFileBit2 = 0x4,       // from the file, kept with the saved bits
    kPullChainFollowsGround = 0x8,  // the handle point follows the ground
    kPullChainInUse = 0x10,         // a character holds it
    kPullChainBeingPulled = 0x20,
    kPullChainTugging = 0x40,
    kPullChainPullingDown = 0x80,
    kPullChainSpringing = 0x100,
    kPullChainMarkerOff = 0x200,
    kPullChainDown = 0x400,         // "Down"
    kPullChainDownGoodie = 0x800,   // "Down(Goodie)"
    kPullChainDownBaddie = 0x1000,  // "Down(Baddie)"
};

constexpr int32_t kPullChainSectionVersion = 2;
// The handle point: this far behind the chain, this far above the ground.
constexpr float kPullChainHandleBack = 0.335f;
constexpr float kPullChainHandleLift = 0.01f;
// The handle point's height when there is no ground below it.
constexpr float kPullChainNoGround = 2000000.0f;
// How far down the handle is drawn at a full pull.
constexpr float kPullChainPullLength = 0.4f;
// The interaction kind of a chain offered to a character, and the AI action
// kind that uses one.
constexpr int32_t kPullChainInteractionKind = 42;
constexpr int32_t kPullChainAIActionKind = 12;
// The character's animations: the pull, the tug of a weak puller and the
// finishing pull down.
constexpr int32_t kPullChainPullAnim = 495;
constexpr int32_t kPullChainTugAnim = 496;
constexpr int32_t kPullChainFinishAnim = 497;
// The pull animation's frame after which a pull becomes a tug.
constexpr float kPullChainTugFrame = 11.0f;
// The two hints of the chain (after the 58 of the hint table): the one of a
// character strong enough to pull (shown on grabbing the chain and on a
// pull that succeeds) and the one of a character too weak (shown when a
// pull fails).
constexpr int32_t kPullChainHintCanPull = 59;
constexpr int32_t kPullChainHintCannotPull = 60;
// The five chain models (base, handle, three links): the level's models of
// these names.
constexpr int32_t kPullChainModels = 5;
extern const char* const kPullChainModelNames[kPullChainModels];

class GizmoPullChain : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPullChain, g_frameworkPool)
    // Destroys the body when there is one.
    ~GizmoPullChain() override;

    // 3.
    int GetOutputCount() override;
    // 0 inactive unless forced; 0 down, 1 down by a goodie, 2 down by a baddie.
    int GetOutput(int index, int force) override;
    // "Down", "Down(Goodie)", "Down(Baddie)"; null for other indices.
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    // The body follows the visible bit in the physics world.
    void SetVisible(int on) override;
    // Keeps bits 0-3, 9 and 13-15 of the chain flags (all of them when the
    // chain is down and resets); the matrix and handle point; visible,
    // active, the body in the world.
    void Init(WorldInfo* world) override;
    // Versions 1 and 2; 1.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 2; 1.
    int SaveData(GizSaveContext* context) override;

    QoMtx chainMatrix = {};
    QoVec handlePoint = {};
    float glow = 0.0f;
    uint16_t groundAngleX = 0;
    uint16_t groundAngleZ = 0;
    float pullAmount = 0.0f;
    Entity* body = nullptr;   // none
    uint16_t chainFlags = 0;  // kPullChain*
    QoHSpecial anchor = {};
};

class GizmoPullChainManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPullChainManager, g_frameworkPool)
    GizmoPullChainManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Anchor, ground, spring back and glow.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The chain models and the ground marker.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // A new chain with the source's resets and follows-ground bits.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The chain whose handle point (without a character: position) is
    // nearest the point, and its squared distance (1e9 when none). With a
    // character only active chains that are neither held nor down and have
    // ground under the handle count.
    GizmoPullChain* FindNearest(const QoVec* point, GameObject* character, float* distanceSqr);

    // The five chain models, looked up once in the level's scene.
    QoHSpecial models[kPullChainModels] = {};
    uint8_t modelsLooked = 0;
    uint8_t modelsLoaded = 0;
};

// The chain a gizmo is; null for anything else.
GizmoPullChain* GizmoPullChain_From(void* gizmo);
// The kind's manager in the world's gizmo set; null none.
GizmoPullChainManager* GizmoPullChain_GetManager(WorldInfo* world);
// The chain matrix and the handle point (with its ground angles) again.
void GizmoPullChain_Place(GizmoPullChain* chain);

// The per-frame character routine of the interaction update.
void PullChain_UpdateCharacter(WorldInfo* world, GameObject* character);
// The "PullChain" state's control: pulls the character to the handle, and
// while pulling down draws the handle after it; 1.
int32_t PullChain_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                               float* rates);
// The character lets go of a chain that is not down.
void PullChain_ReleaseCharacter(GameObject* character);
// 1 when a player stands within 0.16 of a free chain's handle and the pull
// test passes (the can-pull hint) or fails (the cannot-pull hint).
int32_t PullChain_HintTest(HintRecord* hint);

// The kind's manager and progress defaults (arrays 0 and 1 set, 2 clear);
// its describe function is GizmoPullChain_Describe (GizDescribe.h).
GizmoManager* GizmoPullChainManager_Create(WorldInfo* world);
void GizmoPullChain_ResetProgress(WorldInfo* world, void* progress);
