// A character instance: one character definition placed in the world with
// its own world matrix, stack of playing animation states (newest on top),
// joint matrices, pose hooks, tracked trigger effects, attachment instances
// and, optionally, a rag doll. Every constructed instance is listed once in
// the global instance list. Main thread; the render thread reads the joint
// matrices only through the frame's copies.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/charsys/RagDoll.h"

#include <cstdint>

class CharAnimEntry;
class CharAttachment;
class CharAttachmentInst;
class CharDef;
class CharInst;
class PholmRagDoll;
struct CharInstTrackingSFX;
struct CharInstTrackingVFX;
struct CharInstTrackingPTL;
struct QoScene;

// The root joint's transform as a state samples it.
struct CharRootTransform {
    QoVec position;
    float rotation[4];  // quaternion x, y, z, w
    QoVec scale;
};

// One playing animation of an instance.
class CharAnimState {
public:
    // The defaults; the saved layer mask is the instance's (0 without one).
    CharAnimState(CharInst* owner, CharAnimEntry* playedEntry, int32_t stateSerial);
    virtual ~CharAnimState() = default;

    // Copies the timing of another state (blend time, weight, no-blend-shape
    // byte, frames, looped, progress, rate, lock frame, first update, cycle,
    // speed scaled, loop count and the loop count of its last sample).
    void CopyTiming(const CharAnimState& other);
    // Refreshes rate, run velocity (unset components become 0), cycle, speed
    // scaled and lock frame from the entry.
    void ReloadFromEntry();
    // One advance by dt seconds at the speed factor; 0 without an entry.
    int32_t Advance(float dt, float speed);

    int32_t serial;
    CharAnimEntry* entry;
    CharInst* instance;
    uint32_t savedLayerMask;
    float blendTime = 0.0f;
    float weight = 1.0f;
    uint8_t noBlendShapeBlending = 0;
    float frame = 1.0f;
    float previousFrame = 1.0f;
    uint8_t looped = 0;
    float progress = 0.0f;
    float previousProgress = 0.0f;
    float rate = 0.0f;
    float lockFrame = 0.0f;
    CharAnimState* newer = nullptr;
    CharAnimState* older = nullptr;
    CharRootTransform root;
    CharRootTransform previousRoot;
    float rootAngles[3] = {};
    float previousRootAngles[3] = {};
    QoVec rootDrift = {};
    float rootYawDrift = 0.0f;
    QoVec runVelocity = {};
    uint8_t firstUpdate = 1;
    uint8_t cycle = 0;
    uint8_t speedScaled = 0;
    int32_t loopCount = 0;
    uint32_t firedTriggers = 0;
    // The loop count at the last pose sample: the wraps since then each hand
    // the instance one clip's root travel.
    int32_t sampledLoops = 0;
};

// Play flags of CharInst::PlayAnim.
enum : uint32_t {
    kCharPlayReplace = 0x1,
    kCharPlayIgnoreLock = 0x2,
    kCharPlayRestart = 0x4,
    kCharPlayAtEnd = 0x20,
    kCharPlayFreezeOld = 0x40,
    kCharPlayLoop = 0x80,
    kCharPlayNoSpeed = 0x100,
};

class CharInst {
public:
    class JointModifier;
    class BlendShapeModifier;
    static constexpr int32_t kModifierSlots = 32;

    // Constructor: builds the instance in place (on a block from
    // CharSysAllocInstance, or an instance never initialised or already
    // freed) with the defaults, lists it at the tail of the instance list,
    // then Reset. Returns the instance.
    CharInst* Init(CharDef* def, void* owner);
    void Reset();
    void Release();
    // Destructor: Release, unlisted; the caller returns the memory with
    // CharSysFreeInstance.
    void Free();

    QoScene* GetModel() const;
    QoScene* GetModelAnyVariant() const;
    const void* GetVariantAnim(const void* anim) const;

    void AdvanceAnims(float dt, float speed);
    // Samples the stack (the bind pose without states or animations) into
    // the joint matrices, remade when the model's joint count changes (which
    // also drops the motion history); feeds the rag doll. Returns 1.
    int32_t ComputePose();
    int32_t FireAnimTriggers();
    // Draws the instance at the matrix (null: its own), then its mirrored
    // copy when a mirror matrix is given. Returns the first draw's result.
    int32_t Render(const QoMtx* world, const QoMtx* mirror, void* context);

    void UpdateAttachments();
    void RenderAttachments(const QoMtx* world);
    int32_t AddAttachment(CharAttachment* attachment);
    void ClearAttachments();
    CMList<CharAttachmentInst*>& GetAttachmentList() { return attachments; }
    CharAttachmentInst* FindAttachment(const char* name);

    bool GetJointMatrix(int32_t locator, QoMtx* out) const;
    bool GetJointSkinMatrix(int32_t joint, QoMtx* out) const;
    struct EntryPoseArgs {
        int32_t locator;
        CharAnimEntry* entry;  // null: the newest state's
        float frame;           // negative: the anim's last frame span
        QoScene* target;
        // The target's joint matrices (one per target joint; null: the pose
        // is computed and dropped) and the locator's matrix (or null).
        QoMtx* targetJoints = nullptr;
        QoMtx* locatorOut = nullptr;
    };
    // 1 when posed; 0 for a locator outside the scene's, no newest state, no
    // animation or a target without a skeleton.
    int32_t ApplyEntryPose(const EntryPoseArgs& args);
    struct EntryPoseSceneArgs {
        QoScene* target;
        float frame;
        CharAnimEntry* entry;
        // The target's root joint matrix (or null: computed and dropped).
        QoMtx* rootOut = nullptr;
    };
    // Poses the target's root joint alone; 1 when posed, 0 as above.
    int32_t ApplyEntryPoseToScene(const EntryPoseSceneArgs& args);
    int32_t UpdateRagDoll(void* physicsContext, QoMtx* joints);

    // The anim-state stack.
    bool PlayAnim(CharAnimEntry* entry, uint32_t flags);
    bool PlayAnimByName(const char* action, uint32_t flags, const char* subAction);
    bool PlayAnimById(int32_t action, uint32_t flags, int32_t variant);
    static CharAnimState* PushAnimState(CharInst* instance, CharAnimEntry* entry);
    void RemoveAnimState(CharAnimState* state);
    void ClearAnimStates();
    void CopyAnimStates(CharInst* other);
    CharAnimState* GetOldestAnimState() const;
    CharAnimState* GetBaseAnimState() const;
    CharAnimState* GetNewestAnimState() const;
    float GetBlendWeight() const;
    float GetBlendTimeLeft() const;
    bool IsBlending() const;

    CharDef* definition = nullptr;
    QoMtx world;
    QoMtx previousWorld;
    QoMtx* joints = nullptr;          // 16-aligned, jointCount entries
    QoMtx* previousJoints = nullptr;  // 32-aligned
    uint8_t poseValid = 0;
    uint8_t historyValid = 0;
    int32_t jointCount = 0;
    int32_t modelVariant = 0;
    int32_t drawnVariant = -1;
    uint32_t viewStamps[3] = {};
    float terrainRadius = 0.3f;
    float terrainYScale = 1.0f;
    QoVec terrainOffset = {};
    float groundHeight = 0.0f;
    CharAnimState* newestState = nullptr;
    CharAnimState* oldestState = nullptr;
    int32_t stateCount = 0;
    int32_t stateSerial = 1;
    QoVec rootMotion = {};
    QoVec rootMotionWeight = {};
    QoVec rootRotation = {};
    QoVec rootRotationWeight = {};
    uint8_t highlightRequest = 0;
    int32_t highlightJoint = 0;
    uint32_t layerMask = 1;
    JointModifier* jointModifiers[kModifierSlots] = {};
    int32_t jointModifierJoints[kModifierSlots];
    int32_t jointModifierCount = 0;
    BlendShapeModifier* blendShapeModifiers[kModifierSlots] = {};
    int32_t blendShapeModifierCount = 0;
    uint8_t mirroredDraw = 0;
    CMList<CharInstTrackingSFX*> trackedSounds;
    CMList<CharInstTrackingVFX*> trackedVisuals;
    CMList<CharInstTrackingPTL*> trackedParticles;
    void* owner = nullptr;
    PholmRagDoll* ragDoll = nullptr;
    RagDollState ragDollState;
    float ragDollBlend = 0.0f;
    const void* ragDollTargetAnim = nullptr;
    CharAnimEntry* ragDollSourceEntry = nullptr;
    uint32_t ragDollGeneration = 0;  // of the rag-doll records when last copied
    CMList<CharAttachmentInst*> attachments;
    int32_t* remap = nullptr;
    int32_t remapCount = 0;
    uint8_t ownRemap = 0;
    // The part overrides of the game (one entry per material slot): a part's
    // mesh value and its material value, filled from the model on first use
    // (partOverrides set from then on).
    static constexpr int32_t kPartOverrideSlots = 16;
    uint8_t partOverrides = 0;
    const void* partMeshes[kPartOverrideSlots] = {};
    const char* partMaterials[kPartOverrideSlots] = {};

    // ---- Anim-trigger effects and pose modifiers ----------------------------
    // A joint modifier rewrites one joint's model-space matrix while the
    // next pose is built (presented with the terms mixing z with x or y
    // negated; the joints below inherit the change); pose is the pose
    // accumulator's joint data. A blend-shape modifier returns the weights
    // array (one per listed layer) the next draw uses. Each acts once.
    using JointModifierFn = void (*)(CharInst* instance, void* userData, QoMtx* joint, void* pose);
    using BlendShapeModifierFn = const float* const* (*)(void* userData,
                                                         const float* const* weights,
                                                         int32_t layerCount);
    // False without a scene, for a joint outside the scene's joint-to-matrix
    // map, with 32 registered, or without memory.
    bool AddJointModifier(int32_t joint, JointModifierFn callback, void* userData);
    void ClearJointModifiers();
    bool AddBlendShapeModifier(BlendShapeModifierFn callback, void* userData);
    void ClearBlendShapeModifiers();

    // Trigger effects. Flags: 0x1 at the locator (sound: else at the
    // listener; effects and particles: tracked), 0x2 (sound: the game's
    // position hook; particles: emitted once; effects: upright), 0x4 y at
    // the ground height. A locator outside the model's places at the world
    // matrix. Sound index -1 or outside the sample table plays nothing.
    int32_t PlaySoundAtLocator(int32_t sound, int32_t locator, int32_t flags, float volume);
    struct TrackedSound {
        int32_t sound;
        int32_t locator;
        float position[3];
        float volume;
    };
    // Starts or refreshes the one tracked sound; 0 when another is tracked.
    int32_t PlayTrackedSound(const TrackedSound& args);
    int32_t PlayParticlesAtLocator(int32_t type, int32_t locator, int32_t flags, int32_t emitArg);
    int32_t PlayVfxAtLocator(int32_t effect, int32_t locator, int32_t flags);
    // Start or refresh a tracked effect or emitter; 0 when the instance
    // already tracks 64 of them.
    int32_t PlayTrackedVfx(int32_t effect, int32_t locator, const QoMtx* matrix);
    int32_t PlayTrackedParticles(int32_t type, int32_t locator, const QoMtx* matrix);
    // Ages every tracker by one; those reaching 2 are destroyed.
    void AgeTrackedEffects();
    void ClearTrackedSounds();
    void ClearTrackedVfx();
    void ClearTrackedParticles();
    // The matrix of a locator in the world (the world matrix for a locator
    // without one); false when it fell back.
    bool LocatorWorldMatrix(int32_t locator, QoMtx* out) const;
};

class CharInst::JointModifier {
public:
    virtual ~JointModifier() = default;
    CharInst* instance;
    JointModifierFn callback;
    void* userData;
};

class CharInst::BlendShapeModifier {
public:
    virtual ~BlendShapeModifier() = default;
    CharInst* instance;
    BlendShapeModifierFn callback;
    void* userData;
};

// The game's position hook of trigger sounds with flag 0x2: a position for
// the instance, or null.
using CharSysSoundPositionHook = const QoVec* (*)(CharInst* instance);
void CharSys_SetSoundPositionHook(CharSysSoundPositionHook hook);

// Instance memory: one instance-sized block aligned to 16 from the character
// system's instance pool, and its return.
CharInst* CharSysAllocInstance();
void CharSysFreeInstance(CharInst* instance);
// Frees every listed instance and returns its block.
void CharInst_FreeAll();
// The physics context ComputePose hands to the rag-doll update.
void CharSys_SetRagDollContext(void* context);
// Arms a one-pose extra state for the next instance posed.
void CharSys_SetOverrideAnim(const void* anim, const void* blendShapeAnim, float frame,
                             float weight, uint32_t layerMask);
int32_t CharSys_SetRootMotionToMatrix(int32_t* switchWord, int32_t value);
uint8_t CharSys_GetRootMotionToMatrix();
int32_t CharSys_SetRagDollDebug(int32_t* switchWord, int32_t value);
// The shared default state the accessors return instead of null: built by
// the static-initialisation step "CharAnimState" (or on first use).
CharAnimState* CharAnimState_Default();
void CharAnimState_StaticInit();
// One axis of the drift correction: drift += delta; the part of the
// position not yet handed over, scaled by the state's progress, is added to
// the root motion and to the drift.
void CharAnimState_CorrectDrift(const CharAnimState* state, float* drift, float* rootMotion,
                                float delta, float position);

// Every constructed instance, in construction order.
extern CMList<CharInst*> g_charInstList;
// The game's rag-doll switch: while set (and a rag-doll context is given)
// posing an instance runs its rag-doll update. Off at start.
extern uint8_t g_charRagDollSwitch;
// The rag-doll animation sampler the pose feed installs: the keys of the
// model's bones from the animation at the time (through the pose sampler).
struct PholmRagDollModel;
struct PholmAnimKey;
void CharSys_RagDollAnimSampler(const void* animation, float time, const PholmRagDollModel* model,
                                PholmAnimKey* keys);

// Every CharInst::Render call so far (drawn or not) and the last one's
// instance and matrix (the given one, else the instance's own).
struct CharInstDrawRecord {
    int32_t renders;
    const CharInst* last;
    float lastMatrix[16];
};
extern CharInstDrawRecord g_charInstDraws;

// Forgets the draw record, the override anim, the switches, the rag-doll
// context and the shared default state.
void CharInstResetForTests();
