// The magic gizmo kind ("Magic"): a set of animated level objects (a
// GameAnimSet) that a character with the magic ability moves by holding the
// action button on it. While a character pushes it each frame the objects
// play from their rest end toward their goal end; let go early, they play
// back. Objects may stack (eight stacks per manager, eight members each),
// count as complete after a hold time at the goal, hide or break a linked
// destructible object when complete, pay coins once, react to projectile
// hits and be thrown.
//
// Outputs "AtEnd", "NotAtStart", "AtStart", "StackComplete",
// "StackCompleteInOrder", "Destroyed/Thrown", "Complete", "BeingUsed".
// Progress: seven bit items (active, visible, coins paid, hidden at goal,
// completion done, forced move, destroyed).
//
// Only game variant 1 lists the kind; elsewhere no level has a magic
// manager and every routine here that looks for one finds none and does
// nothing. The character side sets `user` every frame it pushes; the
// manager's PostUpdate reads and clears it. Gizmo, manager, link records
// and view-list nodes come from the framework pool. Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/BoltAssist.h"

#include <cstdint>

class GameAnimObj;
class GameAnimSet;
struct GameObject;
struct GizmoTypeDesc;
struct QoFPar;

constexpr int32_t kGizmoMagicSectionVersion = 20;
constexpr int32_t kGizmoMagicOutputs = 8;
constexpr int32_t kGizmoMagicProgressItems = 7;
constexpr int32_t kGizmoMagicStacks = 8;
constexpr int32_t kGizmoMagicStackMembers = 8;
constexpr int32_t kGizmoMagicExtraBytes = 8;  // per level object
constexpr int32_t kGizmoMagicLinkName = 32;   // the link keeps 31 characters
constexpr int32_t kGizmoMagicFileName = 64;   // a file's link name keeps 63
// The permanent target-check buffer: one half per player (1 and 2).
constexpr int32_t kGizmoMagicTargetBufferHalf = 1584;
constexpr int32_t kGizmoMagicTargetBufferBytes = 2 * kGizmoMagicTargetBufferHalf;
// Game sounds of the kind.
constexpr int32_t kGizmoMagicHoldSfx = 84;
constexpr int32_t kGizmoMagicMoveSfx = 232;
constexpr int32_t kGizmoMagicBounceSfx = 62;

// GizmoMagic::fileFlags.
enum : uint32_t {
    kMagicFileReturns = 0x2,
    kMagicFileMirror = 0x4,
    kMagicFileCoinsAgain = 0x8,
    kMagicFileNeedsType = 0x10,  // needs character-type flag 4; sparkle type B
    kMagicFileBreakEach = 0x20,
    kMagicFileHideAtGoal = 0x40,
    kMagicFileThrowable = 0x80,
    kMagicFilePushedByHits = 0x100,
    kMagicFileShatters = 0x200,
    kMagicFileSparkleEach = 0x400,
    kMagicFileLineOfSight = 0x800,
    kMagicFileNoDrawState = 0x1000,
    kMagicFileBodiesStay = 0x2000,
    kMagicFileRestart = 0x4000,
};

// GizmoMagic::runFlags.
enum : uint32_t {
    kMagicRunFinished = 0x4,
    kMagicRunPlaced = 0x8,
    kMagicRunReversed = 0x10,
    kMagicRunInView = 0x20,
    kMagicRunHasBodies = 0x40,
    kMagicRunCoinsPaid = 0x80,
    kMagicRunLinkPending = 0x100,
    kMagicRunHiddenAtGoal = 0x200,
    kMagicRunJittered = 0x400,
    kMagicRunHeld = 0x800,
    kMagicRunCompletionDone = 0x1000,
    kMagicRunForcedMove = 0x2000,
    kMagicRunDestroyed = 0x4000,
    kMagicRunTargeted = 0x8000,
    kMagicRunBeingUsed = 0x80000,
    kMagicRunInViewList = 0x100000,
    // What GizmoBase::Init keeps.
    kMagicRunKeptByInit = kMagicRunFinished | kMagicRunInView | kMagicRunLinkPending |
                          kMagicRunTargeted | kMagicRunBeingUsed | kMagicRunInViewList,
};

// MagicStack::flags.
enum : uint16_t {
    kMagicStackBusy = 0x1,  // a member moved this frame
    kMagicStackComplete = 0x2,
    kMagicStackInOrder = 0x4,
};

// The 8 bytes each level object of a magic set keeps.
struct GizmoMagicObjectData {
    uint16_t objectFlags;  // bit 0 no body, bit 1 its body does not follow (saved from v9)
    uint16_t runWord;      // bit 0: no sparkle here this frame
    int32_t bodyId;        // -1 none
};
static_assert(sizeof(GizmoMagicObjectData) == kGizmoMagicExtraBytes);
enum : uint16_t {
    kMagicObjectNoBody = 0x1,
    kMagicObjectBodyStays = 0x2,
};

class GizmoMagic;

// The destructible object a magic object breaks when it completes.
struct GizmoMagicLink {
    FRAMEWORK_CLASS_ALLOCATION(GizmoMagicLink, g_frameworkPool)
    GizmoBase* blowUp = nullptr;  // resolved BlowUp gizmo, null until then
    char name[kGizmoMagicLinkName] = {};
};

struct MagicStack {
    GizmoMagic* members[kGizmoMagicStackMembers];  // placed objects, bottom first
    float liftHeight;                              // heights of the placed objects below the top
    uint16_t flags;                                // kMagicStack*
    uint8_t placedCount;
    uint8_t memberCount;
};

class GizmoMagic : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMagic, g_frameworkPool)
    // Frees the link record and the set.
    ~GizmoMagic() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void SetPhysics(int on);
    void Init(WorldInfo* world) override;
    // Section versions 1 to 20; 1 only for 19 and later (the common part
    // follows).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // The current version's layout.
    int SaveData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    int GetFocusPosition(QoVec* out) override;
    void SetHiddenByCutscene(int on) override;

    void SetDefaults();
    // Every GizmoMagic field of the source; the link becomes a copy of its
    // own and the set is left as it is.
    void Assign(const GizmoMagic& source);
    // radius 1 and centre the position, then both from the set's bounds.
    void RecomputeBounds();

    // ---- Motion (the manager's PostUpdate) ----
    void PlayForward();
    void PlayBackward();
    void PlayTowardGoal();
    void PlayTowardStart();
    // Eases speedMultiplier toward 3 (pushed with the boost) or 1.
    void EaseSpeedMultiplier(const GameObject* pusher, float dt);
    // Puts the object at the top of its stack; nothing when placed, without
    // a stack or with a full stack. 1 when it is placed afterwards.
    int32_t JoinStack();
    // Takes the object off its stack (only the current top).
    void LeaveStack();
    // Top minus bottom of its level objects' bounds.
    float GetHeight() const;
    // The linked destructible object breaks (at every object with file flag
    // 0x200, else at the centre); the set hides.
    void BreakWithLink(WorldInfo* world);
    // Pays coinValue coins from centre + coinOffset.
    void PayCoins();
    // A projectile hit by the player's character (-1 none): 1 when handled.
    int32_t OnHit(int32_t player);
    // The objects follow the moving attachment.
    void PlaceOnAttachment();
    // Emits this frame's sparkles.
    void Sparkle(float dt);

    QoVec centre = {};
    GameAnimSet* animSet = nullptr;
    QoHSpecial completeSpecial = {};  // drawn in place of the hidden objects
    GameObject* user = nullptr;       // set by the character side each frame
    GameObject* reservedBy = nullptr;
    MagicStack* stack = nullptr;
    GameObject* lastPusher = nullptr;  // the pusher of the last update
    float returnDelay = 0.0f;
    float returnTimer = 0.0f;
    float holdTime = 0.0f;
    float holdTimer = 0.0f;
    float useRange = 3.0f;
    float speedMultiplier = 1.0f;
    float forwardSpeed = 1.0f;
    float backwardSpeed = 1.0f;
    float noReturnTime = 0.0f;
    float radius = 1.0f;
    float mirrorHeight = 0.0f;
    float sparkleScale = 1.0f;
    uint32_t fileFlags = kMagicFileLineOfSight;
    int8_t stackIndex = -1;
    uint8_t orderMask = 0;
    GizmoMagicLink* link = nullptr;
    uint8_t spareByte = 0;
    int16_t sceneZone = -1;
    int16_t processSample = -1;
    int16_t completeSample = -1;
    int16_t returnSample = -1;
    int16_t legacyValue = -1;
    int16_t coinValue = 0;
    int16_t coinPitch = 0;
    int16_t coinYaw = 0;
    QoVec coinOffset = {};
    float coinSpread = 1.75f;
    uint32_t runFlags = 0;
    float extraValue = 0.5f;
    // The record the aim search hands out (FindRayTarget).
    BoltAimTarget aim = {};
};

class GizmoMagicManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoMagicManager, g_frameworkPool)
    GizmoMagicManager(WorldInfo* world, uint16_t kind);
    // Frees the view list's nodes.
    ~GizmoMagicManager() override;

    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    // hit: the projectile (a Bolt); 1 when a magic object took it.
    int OnObjectHit(WorldInfo* world, void* hit, void* extra) override;
    int FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                      const QoVec* vector, float reach, float reachSqr, int32_t word0,
                      int32_t word1, int32_t word2, BoltAimTarget** outTarget,
                      float* outDistance) override;
    int FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points, int pointCount,
                        float radius, int32_t word0, int32_t word1, Bolt* bolt, int32_t flag,
                        int32_t word2) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // Clears every stack first (member and placed counts, lift heights), so
    // that restoring twice counts each member once.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The magic object of that name (without regard to case), null none.
    GizmoMagic* FindByName(const char* name) const;
    // Empties every stack record.
    void ClearStacks();

    // The objects in view this frame (list order of their entry).
    CMList<GizmoMagic*> viewList;
    MagicStack stacks[kGizmoMagicStacks] = {};
};

// ---- The kind ----
// Index of the kind in the registry, -1 until registered.
extern int32_t GizKind_Magic;
void GizmoMagic_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoMagic_CreateManager(WorldInfo* world);
// Adds nothing to what StoreProgress writes.
void GizmoMagic_ProgressCallback(WorldInfo* world, void* progress);
// The per-object reader of the set: the object flags word (section v9 and
// later); context points at the section version (int32_t).
void GizmoMagic_ReadObjectData(GameAnimObj* member, void* context);
// The level's magic manager, null when the variant has no magic kind.
GizmoMagicManager* GizmoMagic_GetManager(const WorldInfo* world);
GizmoMagic* GizmoMagic_From(GIZMO* gizmo);
GizmoMagic* GizmoMagic_FindByName(const WorldInfo* world, const char* name);
// True for null, without a set, or when the set is at the goal end.
int32_t GizmoMagic_IsAtGoal(const GizmoMagic* gizmo);
int32_t GizmoMagic_IsComplete(const GizmoMagic* gizmo);
// True when the object has bodies and the character stands on one of them.
int32_t GizmoMagic_IsCharacterOnIt(const GizmoMagic* gizmo, const GameObject* character);

// The level script's "PlayForce": plays a magic object toward its end
// (forward) or its start through its own play operations; the snap puts
// its set at the end (the hold then counts as run out) or at the start.
// Nothing for anything that is no magic object.
void MagicGizmo_Play(GizmoBase* gizmo, int32_t forward);
void MagicGizmo_Snap(GizmoBase* gizmo, int32_t toEnd);

// ---- The permanent target-check buffer ----
// Boot step: 3,168 zero-filled bytes, 16-byte aligned, from the permanent
// arena (nothing when it has no room); sets the game's sparkle rate (60).
void GizmoMagicManager_InitializePerm(uintptr_t* cursor, uintptr_t* end);
// Player 0 or 1's half (1,584 bytes); null before the boot step or for
// other players.
uint8_t* GizmoMagic_TargetBuffer(int32_t player);

// The sparkle-rate setting (90 at first; the boot step sets 60) and the two
// sparkle particle types (A, B; -1 none: the level data names none).
extern int32_t GizmoMagic_SparkleRate;
extern int32_t GizmoMagic_SparkleTypes[2];

// ---- The magic sound block of the level text ----
// Reads the block between "magicsfx_start"/"forcesfx_start" and
// "magicsfx_end"/"forcesfx_end" of the level text (null: nothing) and gives
// the named objects of the world their samples. The number of lines that
// named an object found.
int32_t MagicSfx_ReadSection(WorldInfo* world, const char* levelText);
// Its handlers (keyword-table form). The name handler makes the object it
// finds the current one (MagicSfx_Current; null when none).
void MagicSfx_SetName(QoFPar* reader);
void MagicSfx_SetProcessSfx(QoFPar* reader);
void MagicSfx_SetCompleteSfx(QoFPar* reader);
void MagicSfx_SetReturnSfx(QoFPar* reader);
GizmoMagic* MagicSfx_Current();

void GizmoMagicResetForTests();
