/*
 * Keeps the character instances: each owns a stack of blending anim states, the joint matrices
 * posed from them, and a rag doll when one is made. Playing an anim pushes a state on the newest
 * end, AdvanceAnims moves frames and weights and drops the states under a finished blend,
 * ComputePose samples the stack from oldest to newest into the joints and the root motion, and
 * Render draws the joints that ComputePose left. The armed override, the rag-doll context, the
 * switches and the default state are shared by all instances. Init must come first on an instance,
 * and Free before its memory goes back.
 */
#include "dovidaz/charsys/CharInst.h"

#include "davade/anim/qoanim.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "physics/collision/pholmmaths.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/ragdoll.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Runs the registered joint modifiers over the joint matrices just built
// (CharInstEffects.cpp).
void CharInst_applyJointModifiers(CharInst* inst, QoScene* scene, void* pose);

constinit CharInstDrawRecord g_charInstDraws = {};
constinit CMList<CharInst*> g_charInstList;
constinit uint8_t g_charRagDollSwitch = 0;

namespace {

// Marks a run velocity component that an entry leaves open. It is tested by exact equality, so it
// must stay the very value the entries hold. A replacing play turns it into 0, a blended play
// takes the component from the state below.
constexpr float kCharInstUnsetVelocity = 3.4028235e38f;
constexpr float kCharInstRagDollGain = 30.0f;

// Root-tracking bits of an entry.
constexpr uint8_t kCharTrackGround = 0x2;    // "Track root": x and z
constexpr uint8_t kCharTrackVertical = 0x4;  // "Track root": y
// The same bit as kCharTrackGround, without a clash: this one is tested in trackRootRot, the other
// in trackRoot.
constexpr uint8_t kCharTrackYaw = 0x2;       // "Track root rot"

// The armed one-pose extra state.
struct CharInstOverride {
    // A non-null anim or blendShapeAnim arms the record. CharInst_sampleStack clears both, so it
    // acts on one pose, that of the first instance with joints and a state to compute one after
    // the arming.
    const void* anim;
    const void* blendShapeAnim;
    float frame;
    float weight;
    uint32_t layerMask;
};
constinit CharInstOverride s_override = {nullptr, nullptr, 0.0f, 0.0f, 0xFFFFFFFFu};
// Handed on as the physics world in UpdateRagDoll. While it is null, ComputePose makes no rag
// doll, whatever g_charRagDollSwitch says.
constinit void* s_ragDollContext = nullptr;
constinit uint8_t s_rootMotionToMatrix = 0;
constinit uint8_t s_ragDollDebug = 0;

// The shared default state lives in static storage, built once.
alignas(CharAnimState) constinit unsigned char s_defaultStateBytes[sizeof(CharAnimState)] = {};
// Null until CharAnimState_StaticInit builds the object in the bytes above, and null again after
// CharInstResetForTests has destroyed it, so it can be rebuilt in place.
constinit CharAnimState* s_defaultState = nullptr;

const CharRootTransform kCharInstIdentityRoot = {{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};

// Can be null, so the callers test it before they allocate or free.
MemoryManager* CharInst_pool() { return CharSys_GetAllocator(); }

// A 16-bit angle held in a float, brought to -32768 .. 32767.
float CharInst_wrapAngle(float a) { return QoAngleFoldFloat(a); }

// A null entry counts as having no flag set, which lets states without an entry pass through the
// same tests.
bool CharInst_hasFlag(const CharAnimEntry* e, uint8_t flag) { return e && (e->flags & flag); }

// The count must be the one the array was allocated with, because the pool is told the size in
// bytes. The pointer is nulled even when there is no pool to give the block back to.
void CharInst_freeMatrices(QoMtx** array, int32_t count) {
    if (*array && CharInst_pool())
        CharInst_pool()->FreeMem(*array, count * int32_t(sizeof(QoMtx)));
    *array = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Instance memory and the global list

CharInst* CharSysAllocInstance() {
    MemoryManager* pool = CharInst_pool();
    // Raw memory: the object does not exist until CharInst::Init constructs it in the block.
    return pool ? static_cast<CharInst*>(pool->AllocMem(int32_t(sizeof(CharInst)), 16)) : nullptr;
}

// Gives back the block and runs no destructor. Free has to come first, else the global list keeps
// a pointer to the returned memory.
void CharSysFreeInstance(CharInst* instance) {
    if (instance && CharInst_pool())
        CharInst_pool()->FreeMem(instance, int32_t(sizeof(CharInst)));
}

void CharInst_FreeAll() {
    // Free takes the instance out of the list, so the loop reads the head anew each time instead
    // of stepping from a node that is gone.
    while (g_charInstList.head) {
        CharInst* inst = CMList<CharInst*>::NodeOf(g_charInstList.head)->value;
        inst->Free();
        CharSysFreeInstance(inst);
    }
}

void CharSys_SetRagDollContext(void* context) { s_ragDollContext = context; }

// A second call before the next sampled pose overwrites the first; nothing is queued.
void CharSys_SetOverrideAnim(const void* anim, const void* blendShapeAnim, float frame,
                             float weight, uint32_t layerMask) {
    s_override = {anim, blendShapeAnim, frame, weight, layerMask};
}

int32_t CharSys_SetRootMotionToMatrix(int32_t*, int32_t value) {
    // The exact value 1 turns the switch on; any other value, such as 2 or -1, turns it off.
    s_rootMotionToMatrix = value == 1;
    return 1;
}

uint8_t CharSys_GetRootMotionToMatrix() { return s_rootMotionToMatrix; }

int32_t CharSys_SetRagDollDebug(int32_t*, int32_t value) {
    s_ragDollDebug = value == 1;
    return 1;
}

void CharAnimState_StaticInit() {
    if (!s_defaultState)
        s_defaultState = new (s_defaultStateBytes) CharAnimState(nullptr, nullptr, -1);
}

// One object serves all instances whose stack is empty, so a write through the returned pointer
// shows up for all of them. It has no entry and no instance.
CharAnimState* CharAnimState_Default() {
    CharAnimState_StaticInit();
    return s_defaultState;
}

// `drift` is the part of the clip's root travel already handed over. The step `delta` is in
// rootMotion by now, so it is counted first; then a share of the remaining gap equal to the
// state's progress is handed over as well. With drift 2, delta 1, position 4 and progress 0.5,
// drift becomes 3, the gap is 1, rootMotion gains 0.5 and drift ends at 3.5. At progress 1 the
// whole gap closes, so travel held back by a low blend weight is made up by the end of the clip.
void CharAnimState_CorrectDrift(const CharAnimState* state, float* drift, float* rootMotion,
                                float delta, float position) {
    *drift += delta;
    const float e = (position - *drift) * state->progress;
    *rootMotion += e;
    *drift += e;
}

// Leaves the instance list and the instances in it alone. A pointer taken earlier from
// CharAnimState_Default is dangling afterwards.
void CharInstResetForTests() {
    g_charInstDraws = {};
    s_override = {nullptr, nullptr, 0.0f, 0.0f, 0xFFFFFFFFu};
    s_ragDollContext = nullptr;
    s_rootMotionToMatrix = 0;
    s_ragDollDebug = 0;
    g_charRagDollSwitch = 0;
    CharSys_SetSoundPositionHook(nullptr);
    if (s_defaultState) {
        s_defaultState->~CharAnimState();
        s_defaultState = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Anim states

CharAnimState::CharAnimState(CharInst* owner, CharAnimEntry* playedEntry, int32_t stateSerial)
    : serial(stateSerial),
      entry(playedEntry),
      instance(owner),
      savedLayerMask(owner ? owner->layerMask : 0),
      root(kCharInstIdentityRoot),
      previousRoot(kCharInstIdentityRoot) {}

// Takes over the clock and the blend, while entry, serial, links, run velocity and sampled root
// stay the receiver's own. CopyAnimStates relies on this, since its copies play entries of another
// definition.
void CharAnimState::CopyTiming(const CharAnimState& other) {
    blendTime = other.blendTime;
    weight = other.weight;
    noBlendShapeBlending = other.noBlendShapeBlending;
    frame = other.frame;
    previousFrame = other.previousFrame;
    looped = other.looped;
    progress = other.progress;
    previousProgress = other.previousProgress;
    rate = other.rate;
    lockFrame = other.lockFrame;
    firstUpdate = other.firstUpdate;
    cycle = other.cycle;
    speedScaled = other.speedScaled;
    loopCount = other.loopCount;
    // Goes together with loopCount: CharInst_wrapTravel pays root travel for the difference of the
    // two, so copying one alone would owe travel for loops that were already handed over.
    sampledLoops = other.sampledLoops;
}

// Refreshes what is derived from the entry and leaves frame, weight and blend as they are. The
// cycle and speed settings come from the entry alone here, without the play flags that
// CharInst_setStart mixes in.
void CharAnimState::ReloadFromEntry() {
    if (!entry)
        return;
    rate = QoHalfToFloat(entry->frameRate);
    const float* v = entry->runVelocity;
    runVelocity = {v[0] == kCharInstUnsetVelocity ? 0.0f : v[0],
                   v[1] == kCharInstUnsetVelocity ? 0.0f : v[1],
                   v[2] == kCharInstUnsetVelocity ? 0.0f : v[2]};
    cycle = CharInst_hasFlag(entry, kCharAnimEntryCycle);
    speedScaled = CharInst_hasFlag(entry, kCharAnimEntrySpeedMultiply);
    lockFrame = QoHalfToFloat(entry->lockFrame);
}

// Moves the frame by rate x dt (x speed when scaled), wraps or holds it at the exit frame, then
// moves the blend weight. Returns 0 and changes nothing for a state without an entry.
int32_t CharAnimState::Advance(float dt, float speed) {
    if (!entry)
        return 0;
    // Saved before the frame moves: FireAnimTriggers fires over the window from here to the new
    // frame.
    previousFrame = frame;
    previousProgress = progress;
    looped = 0;
    float step = rate * dt;
    if (speedScaled)
        step *= speed;
    if (!std::isfinite(step))
        step = 0.0f;  // a rate or time that is no number leaves the frame where it is
    frame += step;
    const float loop = QoHalfToFloat(entry->loopFrame);
    const float exit = QoHalfToFloat(entry->exitFrame);
    if (frame >= exit) {
        const float len = exit - loop;
        if (cycle && len > 0.0f) {
            float over = frame - exit;
            int32_t wraps = 1;
            // With loop frame 10 and exit frame 40 the length is 30. A frame brought to 43 is over
            // by 3, one wrap, and lands on 13. A frame brought to 108 is over by 68: floor(68 /
            // 30) + 1 = 3 wraps, the remainder is 8, and it lands on 18. An overshoot of exactly
            // 30 is not folded and lands on the exit frame, to wrap on the next call.
            if (over > len) {
                // Saturated: a hostile step cannot overflow the count.
                const double w = std::floor(double(over) / double(len)) + 1.0;
                wraps = w < 1.0e9 ? int32_t(w) : 1000000000;
                over = QoFMod(over, len);
                // More than a full loop has gone by, so the trigger window is widened to begin no
                // later than the loop frame.
                previousFrame = std::min(previousFrame, loop);
            }
            frame = loop + over;
            // Compared before adding, so the count stops at INT32_MAX instead of overflowing.
            loopCount = loopCount > INT32_MAX - wraps ? INT32_MAX : loopCount + wraps;
            looped = 1;
        } else {
            // Without a cycle, and for a loop of no length, the frame holds.
            frame = exit;
        }
    }
    // Taken after the wrap, so progress belongs to the frame that will be sampled.
    progress = entry->GetProgress(frame);
    if (blendTime > 0.0f) {
        // The step is a share of the weight still missing while blendTime shrinks along with it,
        // which makes the ramp linear. From weight 0 with 0.4 left and dt 0.1 the weights are
        // 0.25, 0.5, 0.75 and 1. A dt beyond the time left is clamped to weight 1 and time 0.
        weight = std::min(weight + (1.0f - weight) * dt / blendTime, 1.0f);
        blendTime = std::max(blendTime - dt, 0.0f);
    } else {
        weight = 1.0f;
    }
    if (CharInst* inst = instance) {
        const CharTerrainParams& t = entry->terrain;
        const QoVec offset = {t.offset[0], t.offset[1], t.offset[2]};
        if (weight >= 1.0f) {
            inst->terrainRadius = t.radius;
            inst->terrainYScale = t.yScale;
            inst->terrainOffset = offset;
        } else {
            inst->terrainRadius += (t.radius - inst->terrainRadius) * weight;
            inst->terrainYScale += (t.yScale - inst->terrainYScale) * weight;
            const QoVec was = inst->terrainOffset;
            QoVecLerp(&inst->terrainOffset, &offset, &was, weight);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Construction, reset, release

CharInst* CharInst::Init(CharDef* def, void* ownerObject) {
    // Constructs the object in the raw block from CharSysAllocInstance. On an instance already in
    // use this would overwrite its members without releasing what they own.
    new (this) CharInst();
    definition = def;
    owner = ownerObject;
    QoMtxSetIdentity(&world);
    previousWorld = world;
    for (int32_t& j : jointModifierJoints)
        j = -1;
    // The list holds the address, so the instance must stay where it is until Free removes it.
    g_charInstList.AddTail(this);
    Reset();
    return this;
}

// Back to the state after Init: the definition, the owner and the place in the global list
// survive, while states, matrices, effects, attachments, modifiers and rag doll go.
void CharInst::Reset() {
    Release();
    QoMtxSetIdentity(&world);
    previousWorld = world;
    CharTerrainParams terrain;
    if (definition) {
        terrain = definition->terrain;
        // The terrain values of the first anim in the table win over the definition's own.
        if (definition->animTableCount > 0 && definition->animTable && definition->animTable[0])
            terrain = definition->animTable[0]->terrain;
    }
    terrainRadius = terrain.radius;
    terrainYScale = terrain.yScale;
    terrainOffset = {terrain.offset[0], terrain.offset[1], terrain.offset[2]};
    groundHeight = 0.0f;
    // -1 tells Render that there is no earlier draw to take a previous world matrix from.
    drawnVariant = -1;
    mirroredDraw = 0;
    modelVariant = 0;
    // Without a definition just layer 0 is drawn, as mask 1 has bit 0 alone.
    layerMask = definition ? uint32_t(definition->defaultLayers) : 1u;
    // The stack is empty here, so this allocates the matrices and fills them without sampling an
    // anim; the attachments are added once joints exist.
    ComputePose();
    if (definition)
        for (CSListLinkBase* l = definition->attachments.head; l; l = l->next)
            AddAttachment(CMList<CharAttachment*>::NodeOf(l)->value);
}

// Can be called repeatedly: each pointer and count is reset once its memory is given back. The
// instance stays in the global list and can be posed again.
void CharInst::Release() {
    // The matrices go first, while jointCount still tells the size they were allocated with.
    if (jointCount > 0) {
        CharInst_freeMatrices(&joints, jointCount);
        CharInst_freeMatrices(&previousJoints, jointCount);
    }
    joints = previousJoints = nullptr;
    jointCount = 0;
    poseValid = 0;
    historyValid = 0;
    ClearAnimStates();
    ClearTrackedSounds();
    ClearTrackedVfx();
    ClearTrackedParticles();
    ClearAttachments();
    ClearJointModifiers();
    ClearBlendShapeModifiers();
    // Set after ClearAnimStates, which may write a saved layer mask back into it.
    layerMask = 1;
    delete ragDoll;
    ragDoll = nullptr;
    ragDollTargetAnim = nullptr;
    // A remap the instance does not own is left in place and not freed.
    if (ownRemap) {
        if (MemoryManager* pool = CharInst_pool()) {
            if (remap && remapCount > 0)
                pool->FreeMem(remap, remapCount * int32_t(sizeof(int32_t)));
        }
        remap = nullptr;
        remapCount = 0;
        ownRemap = 0;
    }
}

// The last call on an instance before CharSysFreeInstance. It empties the members by hand, because
// no destructor runs on the instance afterwards.
void CharInst::Free() {
    Release();
    CharInst* const me = this;
    if (CMList<CharInst*>::Node* node = g_charInstList.Find(&me))
        g_charInstList.Remove(node);
    attachments.Clear();
    {
        // Gives back what the rag-doll state holds (its name, its list
        // nodes); the instance's memory itself goes back with
        // CharSysFreeInstance, so its members are never destroyed twice.
        RagDollState blank;
        ragDollState = blank;
    }
    trackedSounds.Clear();
    trackedVisuals.Clear();
    trackedParticles.Clear();
}

// ---------------------------------------------------------------------------
// The scene

QoScene* CharInst::GetModelAnyVariant() const {
    // The kind is checked before the model is fetched, so a resource that is still loading or of
    // another kind gives null, which callers treat as having no model.
    if (!definition || !definition->model.IsLoaded() ||
        definition->model.GetKind() != kResourceCharacter)
        return nullptr;
    return definition->model.GetCharacterModel();
}

QoScene* CharInst::GetModel() const {
    QoScene* scene = GetModelAnyVariant();
    // A scene with a variant table is returned whole, as is one drawn with variant -1. Otherwise a
    // variant's scene is selected, and its joint count may differ, which is why ComputePose
    // compares the counts on each call.
    if (scene && modelVariant != -1 && !QoSceneHasVariantTable(scene))
        return QoSceneSelectVariant(scene, modelVariant, 0);
    return scene;
}

// Falls back to the anim itself when it has no sub-anim for the variant, so the result is null
// only for a null anim.
const void* CharInst::GetVariantAnim(const void* anim) const {
    QoScene* scene = GetModelAnyVariant();
    if (!anim || (scene && QoSceneHasVariantTable(scene)))
        return anim;
    const void* sub = QoAnimGetSub(anim, modelVariant);
    return sub ? sub : anim;
}

// ---------------------------------------------------------------------------
// The anim-state stack

CharAnimState* CharInst::PushAnimState(CharInst* instance, CharAnimEntry* entry) {
    MemoryManager* pool = CharInst_pool();
    void* block =
        pool ? pool->AllocMem(int32_t(sizeof(CharAnimState)), int32_t(alignof(CharAnimState)))
             : nullptr;
    if (!block || !instance)
        return nullptr;
    // The state saves the instance's current layer mask as it is constructed, so a mask change
    // meant to be undone on exit has to follow the push.
    auto* s = new (block) CharAnimState(instance, entry, instance->stateSerial++);
    s->older = instance->newestState;
    if (instance->newestState)
        instance->newestState->newer = s;
    else
        instance->oldestState = s;
    instance->newestState = s;
    ++instance->stateCount;
    return s;
}

// The state must belong to this instance, since the end pointers and the count changed are this
// instance's. The pointer is dead afterwards, so callers read `older` again from a state that is
// still linked.
void CharInst::RemoveAnimState(CharAnimState* state) {
    if (!state)
        return;
    if (state->newer)
        state->newer->older = state->older;
    else
        newestState = state->older;
    if (state->older)
        state->older->newer = state->newer;
    else
        oldestState = state->newer;
    --stateCount;
    // Built by placement new in a pool block, hence the explicit destructor call before the block
    // goes back.
    state->~CharAnimState();
    if (CharInst_pool())
        CharInst_pool()->FreeMem(state, int32_t(sizeof(CharAnimState)));
}

namespace {

// Removes every state below `keep`, restoring the saved layer mask of those
// whose entry asks for it when `restore` is set.
void CharInst_removeBelow(CharInst* inst, CharAnimState* keep, bool restore) {
    // Goes from the state just below `keep` down to the oldest, so the mask that remains is the
    // one saved by the oldest state with the flag. If the older of two flagged states saved 1 and
    // the newer saved 3, the mask becomes 3, then 1.
    while (CharAnimState* s = keep->older) {
        if (restore && CharInst_hasFlag(s->entry, kCharAnimEntryResetLayersOnExit))
            inst->layerMask = s->savedLayerMask;
        inst->RemoveAnimState(s);
    }
}

// The flags can add looping and take speed scaling away, not the reverse: an entry that cycles
// keeps cycling without kCharPlayLoop.
void CharInst_setStart(CharAnimState* s, const CharAnimEntry* e, uint32_t flags) {
    s->rate = QoHalfToFloat(e->frameRate);
    s->cycle = CharInst_hasFlag(e, kCharAnimEntryCycle) || (flags & kCharPlayLoop);
    s->speedScaled =
        CharInst_hasFlag(e, kCharAnimEntrySpeedMultiply) && !(flags & kCharPlayNoSpeed);
}

}  // namespace

// Removes from the newest down, so the mask saved by the oldest state with the exit flag is the
// one that stays.
void CharInst::ClearAnimStates() {
    while (CharAnimState* s = newestState) {
        if (CharInst_hasFlag(s->entry, kCharAnimEntryResetLayersOnExit))
            layerMask = s->savedLayerMask;
        RemoveAnimState(s);
    }
}

// Returns true when a new state was pushed. The new state either replaces the stack or goes on top
// with weight 0 and blends in; a null entry, a repeated action, a lock or a failed allocation
// gives false.
bool CharInst::PlayAnim(CharAnimEntry* e, uint32_t flags) {
    if (!e)
        return false;
    CharAnimState* n = newestState;
    const bool sameAction = n && n->entry && n->entry->actionId == e->actionId;
    // An action already playing alone goes on undisturbed, even when a replace is asked for. With
    // another state still below it, a replace does get through, and the test further down refuses
    // the rest.
    if (sameAction && !(flags & kCharPlayRestart) && !n->older)
        return false;
    const float first = e->GetStartFrame();
    const float length = e->GetLength();
    const float entryFrame = QoHalfToFloat(e->entryFrame);
    if ((flags & kCharPlayReplace) || !n) {
        // Frees the state `n` points to, so this branch must not use `n` from here on. It also
        // puts back saved layer masks before the push saves the current one.
        ClearAnimStates();
        CharAnimState* s = PushAnimState(this, e);
        if (!s)
            return false;
        s->weight = 1.0f;
        CharInst_setStart(s, e, flags);
        // Nothing is left to inherit from, so open components become 0.
        for (int32_t i = 0; i < 3; ++i) {
            const float v = e->runVelocity[i];
            (&s->runVelocity.x)[i] = v == kCharInstUnsetVelocity ? 0.0f : v;
        }
        s->lockFrame = QoHalfToFloat(e->lockFrame);
        s->frame = (flags & kCharPlayAtEnd) ? length : entryFrame;
        s->previousFrame = entryFrame;
        s->progress = e->GetProgress(s->frame);
        return true;
    }
    if (sameAction && !(flags & kCharPlayRestart))
        return false;
    // Has to come before the lock test: with lockFrame at 0, a frozen state at frame 0 or later no
    // longer refuses its successor.
    if (flags & kCharPlayFreezeOld) {
        n->rate = 0.0f;
        n->lockFrame = 0.0f;
    }
    // An anim cannot be interrupted before its lock frame: with lock frame 12, a play at frame 8
    // is refused and one at frame 12 goes through.
    if (n->entry && !(flags & kCharPlayIgnoreLock) && n->frame < n->lockFrame)
        return false;
    CharAnimState* s = PushAnimState(this, e);
    if (!s)
        return false;
    s->weight = 0.0f;
    CharInst_setStart(s, e, flags);
    // Copied with the open markers still in it; they are resolved below from the state underneath.
    s->runVelocity = {e->runVelocity[0], e->runVelocity[1], e->runVelocity[2]};
    const CharAnimEntry* old = n->entry;
    if (old && CharInst_hasFlag(e, kCharAnimEntryMatchCycles) &&
        CharInst_hasFlag(old, kCharAnimEntryMatchCycles) && e->cycleCount > 1 &&
        old->cycleCount > 1) {
        // Starts the new clip at the same point of a cycle as the old one, so that two gaits stay
        // in step. With old progress 0.6 and 2 cycles, the old clip is at 0.1 / 0.5 = 0.2 of a
        // cycle. A new clip of length 40 with 4 cycles and first frame 0 then starts at 40 x 0.25
        // x 0.2 = 2.
        const float perNew = 1.0f / float(e->cycleCount);
        const float perOld = 1.0f / float(old->cycleCount);
        s->frame = first + length * perNew * (QoFMod(n->progress, perOld) / perOld);
    } else {
        s->frame = (flags & kCharPlayAtEnd) ? length : entryFrame;
    }
    s->previousFrame = entryFrame;
    s->progress = e->GetProgress(s->frame);
    // An open component comes from the state below. That one may itself hold the marker, so a
    // second test turns it into 0.
    for (int32_t i = 0; i < 3; ++i) {
        float& v = (&s->runVelocity.x)[i];
        if (v == kCharInstUnsetVelocity)
            v = (&n->runVelocity.x)[i];
        if (v == kCharInstUnsetVelocity)
            v = 0.0f;
    }
    s->lockFrame = QoHalfToFloat(e->lockFrame);
    const float blendIn = QoHalfToFloat(e->blendIn);
    const float blendOut = old ? QoHalfToFloat(old->blendOut) : blendIn;
    // The shorter of the new clip's blend-in and the old clip's blend-out wins: 0.3 and 0.2 give
    // 0.2. A negative time counts as 0, a hard cut.
    s->blendTime = std::max(std::min(blendIn, blendOut), 0.0f);
    s->noBlendShapeBlending = CharInst_hasFlag(e, kCharAnimEntryNoBlendShapeBlend);
    if (s->blendTime == 0.0f) {
        s->weight = 1.0f;
        // A hard cut removes everything below at once, `n` included, so it comes after the last
        // read of `n`. Unlike the removal in AdvanceAnims, it does not restore saved layer masks.
        CharInst_removeBelow(this, s, false);
    }
    return true;
}

// The id is written out even when no entry is found, and is -1 for a null name.
CharAnimEntry* CharDef::FindAnimByName(const char* actionName, const char* subAction,
                                       int32_t* actionId, int32_t* position) const {
    const int32_t id = actionName ? CharSys_AnimIdForName(actionName) : -1;
    if (actionId)
        *actionId = id;
    return FindAnim(id, subAction, position);
}

bool CharInst::PlayAnimByName(const char* action, uint32_t flags, const char* subAction) {
    CharAnimEntry* e =
        definition ? definition->FindAnimByName(action, subAction, nullptr, nullptr) : nullptr;
    return PlayAnim(e, flags);
}

// Follows the definition's chain of table slots for the action. A negative variant means the first
// entry; an unknown action leaves nothing chosen, and PlayAnim then returns false.
bool CharInst::PlayAnimById(int32_t action, uint32_t flags, int32_t variant) {
    CharAnimEntry* chosen = nullptr;
    const CharDef* d = definition;
    if (d && d->animTable && action >= 0 && action < d->actionCount) {
        const int32_t wanted = std::max(variant, 0);
        int32_t index = 0;
        // A slot outside the table ends the chain, so -1 serves as the end mark.
        for (int32_t slot = d->firstPerAction[action]; slot >= 0 && slot < d->animTableCount;
             slot = d->nextOfAction[slot]) {
            CharAnimEntry* e = d->animTable[slot];
            // Skipped slots do not count toward the variant number.
            if (!e || e->actionId != action)
                continue;
            chosen = e;  // the last one when the variant is beyond the count
            if (index++ == wanted)
                break;
        }
    }
    return PlayAnim(chosen, flags);
}

void CharInst::CopyAnimStates(CharInst* other) {
    // The clearing comes before the checks, so a null `other`, or the instance itself, leaves an
    // empty stack.
    ClearAnimStates();
    if (!other || other == this || !definition)
        return;
    // From the oldest up, because each push goes on the newest end; this keeps the order. States
    // whose action this definition lacks are left out.
    for (CharAnimState* s = other->oldestState; s; s = s->newer) {
        if (!s->entry || s->entry->actionId < 0)
            continue;
        CharAnimEntry* e = definition->FindAnim(s->entry->actionId, nullptr, nullptr);
        if (!e)
            continue;
        if (CharAnimState* copy = PushAnimState(this, e))
            copy->CopyTiming(*s);
    }
}

CharAnimState* CharInst::GetOldestAnimState() const {
    return oldestState ? oldestState : CharAnimState_Default();
}

// The state directly under the newest, which is the one being blended away from, and not the
// bottom of the stack: with A, B and C pushed in that order it is B. A lone state is its own base.
CharAnimState* CharInst::GetBaseAnimState() const {
    if (newestState && newestState->older)
        return newestState->older;
    return newestState ? newestState : CharAnimState_Default();
}

CharAnimState* CharInst::GetNewestAnimState() const {
    return newestState ? newestState : CharAnimState_Default();
}

// 0 for a lone state, although its own weight may be 1: the value tells how far the newest has
// come over the one below.
float CharInst::GetBlendWeight() const {
    return newestState && newestState->older ? newestState->weight : 0.0f;
}

float CharInst::GetBlendTimeLeft() const {
    return newestState && newestState->older ? newestState->blendTime : 0.0f;
}

bool CharInst::IsBlending() const {
    return newestState && newestState->older && newestState->blendTime > 0.0f;
}

// Runs before FireAnimTriggers and ComputePose, which use the frames, weights and loop counts set
// here.
void CharInst::AdvanceAnims(float dt, float speed) {
    terrainRadius = 1.0f;
    terrainYScale = 1.0f;
    terrainOffset = {};
    for (CharAnimState* s = newestState; s; s = s->older)
        s->Advance(dt, speed);
    // The newest state that has finished blending hides everything under it. States above it are
    // still blending and stay; the break is needed because the older ones no longer exist.
    for (CharAnimState* s = newestState; s; s = s->older)
        if (s->blendTime == 0.0f) {
            CharInst_removeBelow(this, s, true);
            break;
        }
    AgeTrackedEffects();
}

// Relies on previousFrame and looped as the last Advance left them, so it belongs after
// AdvanceAnims. A state that stood still fires nothing.
int32_t CharInst::FireAnimTriggers() {
    // From the newest state down: each state whose frame moved fires its
    // entry's triggers over the window it moved through.
    for (CharAnimState* s = newestState; s; s = s->older)
        if (s->entry && s->frame != s->previousFrame)
            s->entry->FireTriggers(this, s, s->previousFrame, s->frame, s->looped != 0,
                                   &s->firedTriggers);
    return 1;
}

// ---------------------------------------------------------------------------
// The pose

namespace {

// The joint matrices as a rag doll's bone array: a slot per possible bone,
// those beyond the instance's joints (slot 255 among them) the identity.
void CharInst_boneArray(const QoMtx* joints, int32_t count, QoMtx* bones) {
    count = joints ? std::clamp(count, 0, kPholmRagDollBoneSlots - 1) : 0;
    if (count > 0)
        std::memcpy(bones, joints, size_t(count) * sizeof(QoMtx));
    for (int32_t b = count; b < kPholmRagDollBoneSlots; ++b)
        QoMtxSetIdentity(&bones[b]);
}

// Per-pose values the stack sampling shares.
struct CharInstPoseWork {
    // sampledAny stays false when no state had a clip to give; ComputePose then builds the joints
    // from the skeleton alone instead of finishing an empty accumulator.
    CharInst* inst;
    QoPoseAccum* acc;
    const QoSkeleton* skel;
    bool sampledAny;
};

// Null while the accumulator holds no joint, in which case root tracking is skipped.
float* CharInst_rootValues(QoPoseAccum* acc) {
    return acc->pose.values && acc->pose.jointCount > 0 ? acc->pose.values : nullptr;
}

// The accumulator's root rotation as 16-bit Euler angles.
void CharInst_rootEuler(const QoAnimPose& pose, const float* v, int32_t out[3]) {
    // Both storage forms, quaternion and radians, go through a matrix, so the angles come out in
    // one convention whichever form the clip uses.
    QoMtx m;
    if (pose.quatForm) {
        const QoQuat q = {v[kQoPoseRot0], v[kQoPoseRot0 + 1], v[kQoPoseRot0 + 2],
                          v[kQoPoseRot0 + 3]};
        QoQuatToMtx(&q, &m);
    } else {
        const int angles[3] = {QoAnimRadToAngle(v[kQoPoseRot0]),
                               QoAnimRadToAngle(v[kQoPoseRot0 + 1]),
                               QoAnimRadToAngle(v[kQoPoseRot0 + 2])};
        QoMtxSetRotXYZ(&m, angles);
    }
    int x = 0, y = 0, z = 0;
    QoMtxToEulerXYZ(&m, &x, &y, &z);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void CharInst_setRootRotationIdentity(const QoAnimPose& pose, float* v) {
    v[kQoPoseRot0] = v[kQoPoseRot0 + 1] = v[kQoPoseRot0 + 2] = 0.0f;
    // The fourth float is the quaternion's w, which must be 1 for no rotation; in the Euler form
    // it is not an angle and is set to 0.
    v[kQoPoseRot0 + 3] = pose.quatForm ? 1.0f : 0.0f;
}

// The clip's root position at a frame of its entry's timeline, as a sample
// of the state gives it (z turned to the accumulator's way).
QoVec CharInst_rootAt(const CharAnimEntry* e, const void* anim, float frame) {
    // A pose of one joint on the stack is enough, since just the root record of the sample is
    // used.
    alignas(16) float values[kQoPoseJointFloats] = {};
    uint8_t masks[4] = {};
    QoAnimPose root{};
    root.capacity = 1;  // the root joint alone
    root.values = values;
    root.masks = masks;
    QoAnimRootRecord rec{};
    QoAnimSampleJoints(&root, anim, e->GetAnimData(nullptr, nullptr, frame), 1, 1.0f, 0, nullptr,
                       &rec);
    return {rec.trans[0], rec.trans[1], rec.trans[2]};
}

// The root travel a state passed over in whole loops since its last sample:
// each wrap from "Exit Frame" back to "Loop Frame" moves the sampled root
// back by one loop's travel, which the instance is owed.
QoVec CharInst_wrapTravel(const CharAnimState* s, const void* anim) {
    // Subtracted in 64 bits, so no pair of counts can overflow. Several loops passed between two
    // poses are paid together: a root that goes from z 0 at the loop frame to z 120 at the exit
    // frame owes 240 for two wraps.
    const int64_t wraps = int64_t(s->loopCount) - int64_t(s->sampledLoops);
    if (wraps <= 0 || !s->entry)
        return {};
    const CharAnimEntry* e = s->entry;
    const QoVec exit = CharInst_rootAt(e, anim, QoHalfToFloat(e->exitFrame));
    const QoVec loop = CharInst_rootAt(e, anim, QoHalfToFloat(e->loopFrame));
    const float n = float(wraps);
    const QoVec travel = {(exit.x - loop.x) * n, (exit.y - loop.y) * n, (exit.z - loop.z) * n};
    return std::isfinite(travel.x) && std::isfinite(travel.y) && std::isfinite(travel.z) ? travel
                                                                                         : QoVec{};
}

// One state's sample into the accumulator and its share of root motion.
void CharInst_sampleState(CharInstPoseWork& work, CharAnimState* s, const void* anim, float frame) {
    CharInst* inst = work.inst;
    const float w = s->weight;
    // The last sample becomes the previous one before it is overwritten; the root step is the
    // difference of the two.
    s->previousRoot = s->root;
    std::memcpy(s->previousRootAngles, s->rootAngles, sizeof s->rootAngles);
    QoAnimRootRecord rec{};
    // No rotation and unit scale, in case the sample leaves the record alone.
    rec.rot[3] = 1.0f;
    rec.scale[0] = rec.scale[1] = rec.scale[2] = 1.0f;
    QoAnimSampleJoints(&work.acc->pose, anim, frame, w >= 1.0f ? 1 : 0, w, 0, work.skel, &rec);
    work.sampledAny = true;
    s->root.position = {rec.trans[0], rec.trans[1], rec.trans[2]};
    std::memcpy(s->root.rotation, rec.rot, sizeof s->root.rotation);
    s->root.scale = {rec.scale[0], rec.scale[1], rec.scale[2]};
    const bool first = s->firstUpdate != 0;
    if (first) {
        // The drift counts from where the clip's root starts, so that a
        // clip whose root does not start at the origin (or facing along z)
        // hands over its travel, not its starting place.
        s->previousRoot = s->root;
        s->rootDrift = s->root.position;
        s->rootYawDrift = 0.0f;
    }
    // Root motion is blended like the pose, each newer state over the older ones. A state at
    // weight 0.25 over one at 1 leaves three quarters of the lower step and adds a quarter of its
    // own. The fading also happens for a state that tracks nothing.
    QoVecScaleInPlace(&inst->rootMotion, 1.0f - w);
    QoVecScaleInPlace(&inst->rootMotionWeight, 1.0f - w);
    QoVecScaleInPlace(&inst->rootRotation, 1.0f - w);
    QoVecScaleInPlace(&inst->rootRotationWeight, 1.0f - w);
    const CharAnimEntry* e = s->entry;
    const uint8_t track = e ? e->trackRoot : 0;
    const uint8_t trackRot = e ? e->trackRootRot : 0;
    float* v = CharInst_rootValues(work.acc);
    if ((track || trackRot) && v) {
        const QoVec& p = s->root.position;
        const QoVec& q = s->previousRoot.position;
        const QoVec a = {p.x * w, p.y * w, p.z * w};
        const QoVec b = {(p.x - q.x) * w, (p.y - q.y) * w, (p.z - q.z) * w};
        // What is tracked leaves the pose as an offset (the weighted position) and reaches the
        // instance as a step (the weighted change since the last sample), so the character is not
        // moved twice.
        if (track & kCharTrackVertical) {
            v[kQoPoseTrans0 + 1] -= a.y;
            inst->rootMotion.y += b.y;
            inst->rootMotionWeight.y += w;
        }
        if (track & kCharTrackGround) {
            // A wrap jumps the sampled root back by the loops' travel: it is
            // added to the step, and the drift (counted from the clip's own
            // root) moves back with the clip.
            const QoVec travel = first ? QoVec{} : CharInst_wrapTravel(s, anim);
            // With a loop of 120 units, a root sampled at 110 and then at 5 gives a step of -105;
            // adding the travel of 120 makes it the true 15.
            const float bx = b.x + travel.x * w, bz = b.z + travel.z * w;
            v[kQoPoseTrans0] -= a.x;
            // Added, not subtracted as x is: the record's z runs opposite to the accumulator's.
            v[kQoPoseTrans0 + 2] += a.z;
            inst->rootMotion.x += bx;
            inst->rootMotion.z += bz;
            inst->rootMotionWeight.x += w;
            inst->rootMotionWeight.z += w;
            if (!first) {
                // Continues the example at full weight: drift 110 goes back to -10, the step of 15
                // brings it to 5, and that is the sampled position, so there is no gap to correct.
                // Without this the correction would pull the character back by a loop.
                s->rootDrift.x -= travel.x;
                s->rootDrift.z -= travel.z;
                CharAnimState_CorrectDrift(s, &s->rootDrift.x, &inst->rootMotion.x, bx, p.x);
                CharAnimState_CorrectDrift(s, &s->rootDrift.z, &inst->rootMotion.z, bz, p.z);
            }
        }
        if (trackRot & kCharTrackYaw) {
            int32_t angles[3];
            CharInst_rootEuler(work.acc->pose, v, angles);
            // The same rotation has two Euler triples: (x, y, z) and (x + half turn, half turn -
            // y, z + half turn), a half turn being 32768. A jump of about that size means the
            // other triple came out, so it is turned back. After (0, 16000, 0), a reading of
            // (-32768, 16768, -32768) becomes (0, 16000, 0) again and gives no false yaw.
            bool far = false;
            for (int32_t i = 0; i < 3; ++i)
                far = far || std::fabs(s->previousRootAngles[i] - float(angles[i])) >= 32767.0f;
            if (far) {
                angles[0] += 32768;
                angles[1] = 32768 - angles[1];
                angles[2] += 32768;
            }
            for (int32_t i = 0; i < 3; ++i)
                s->rootAngles[i] = CharInst_wrapAngle(float(angles[i]));
            if (first) {
                std::memcpy(s->previousRootAngles, s->rootAngles, sizeof s->rootAngles);
                s->rootYawDrift = s->rootAngles[1];
            }
            // Comes after the ground block, so the turn covers this state's own step along with
            // the motion gathered from the states below.
            QoVecRotateY(&inst->rootMotion, &inst->rootMotion, int(s->rootAngles[1]));
            // The change the short way round: crossing the half turn is a
            // small step, not a whole turn.
            const float yaw = CharInst_wrapAngle(s->rootAngles[1] - s->previousRootAngles[1]) * w;
            // Clears the whole root rotation of the pose, pitch and roll included, although just
            // the yaw is handed to the instance.
            CharInst_setRootRotationIdentity(work.acc->pose, v);
            inst->rootRotation.y += yaw;
            inst->rootRotationWeight.y += w;
            if (!first) {
                // The yaw still to hand over, the short way round.
                const float handed = s->rootYawDrift + yaw;
                // Places the sampled yaw within half a turn of what was handed over. For handed
                // 32000 and a sampled -32000, the difference of -64000 wraps to 1536 and the
                // position is 33536; the correction then sees a gap of 1536, not nearly a full
                // turn.
                const float position = handed + CharInst_wrapAngle(s->rootAngles[1] - handed);
                CharAnimState_CorrectDrift(s, &s->rootYawDrift, &inst->rootRotation.y, yaw,
                                           position);
                s->rootYawDrift = CharInst_wrapAngle(s->rootYawDrift);
            }
        }
    }
    s->firstUpdate = 0;
    // The travel of these loops is now handed over; a second pose without an advance in between
    // owes none.
    s->sampledLoops = s->loopCount;
}

// Samples the stack from the oldest to the newest, then the armed override.
void CharInst_sampleStack(CharInstPoseWork& work) {
    CharInst* inst = work.inst;
    // The order matters, as each sample is blended by its weight over what the older states left.
    for (CharAnimState* s = inst->oldestState; s; s = s->newer) {
        if (!s->entry)
            continue;
        void* anim = nullptr;
        const float frame = s->entry->GetAnimData(&anim, nullptr, s->frame);
        const void* variant = inst->GetVariantAnim(anim);
        // A state without a clip keeps firstUpdate and sampledLoops, so its root tracking begins
        // with its first real sample.
        if (!variant)
            continue;
        CharInst_sampleState(work, s, variant, frame);
    }
    if (s_override.anim || s_override.blendShapeAnim) {
        // A passing state without an entry: it tracks no root, so it adds no root motion, though
        // its weight fades the motion gathered so far.
        CharAnimState extra(inst, nullptr, -1);
        extra.weight = s_override.weight;
        if (const void* anim = inst->GetVariantAnim(s_override.anim))
            CharInst_sampleState(work, &extra, anim, s_override.frame);
        // Set even when there was no clip to sample, and it stays on the instance after this pose.
        inst->layerMask = s_override.layerMask;
        s_override.anim = nullptr;
        s_override.blendShapeAnim = nullptr;
    }
}

}  // namespace

// Fits the matrix buffers to the model, samples the stack, applies modifiers and rag doll, then
// moves the attachments. Returns 1 in all cases, also for an instance without a model, whose pose
// is empty but counts as valid.
int32_t CharInst::ComputePose() {
    QoScene* scene = GetModel();
    const QoCharModel* model = scene ? QoSceneCharModel(scene) : nullptr;
    const int32_t n = model ? QoSceneJointCount(scene) : 0;
    if (n != jointCount) {
        if (jointCount > 0) {
            CharInst_freeMatrices(&joints, jointCount);
            CharInst_freeMatrices(&previousJoints, jointCount);
        }
        jointCount = 0;
        // The new previousJoints are not filled yet, so Render must not use them until it has
        // saved a draw into them.
        historyValid = 0;
        MemoryManager* pool = CharInst_pool();
        if (n > 0 && pool) {
            const int32_t bytes = n * int32_t(sizeof(QoMtx));
            joints = static_cast<QoMtx*>(pool->AllocMem(bytes, 16));
            previousJoints = static_cast<QoMtx*>(pool->AllocMem(bytes, 32));
            // Both arrays or neither: when one allocation fails, jointCount stays 0 and the next
            // call tries again.
            if (joints && previousJoints) {
                jointCount = n;
            } else {
                CharInst_freeMatrices(&joints, n);
                CharInst_freeMatrices(&previousJoints, n);
            }
        }
    }
    if (jointCount == 0) {
        ClearJointModifiers();  // they act on one pose only
        poseValid = 1;
        return 1;
    }
    // Holds one pose's motion; whatever was not read since the last pose is lost here.
    rootMotion = rootMotionWeight = rootRotation = rootRotationWeight = {};
    // `model` is not null here: jointCount is above 0, so it equals `n`, which is 0 without a
    // model.
    const QoSkeleton* skel = &model->skeleton;
    if (!newestState) {
        QoSkelBuildPose(skel, 0, nullptr, joints);
        CharInst_applyJointModifiers(this, scene, nullptr);
    } else {
        QoPoseAccum acc;
        QoPoseAccumBegin(&acc);
        // The joint-modifier hook: no modifier is ever installed yet.
        CharInstPoseWork work = {this, &acc, skel, false};
        CharInst_sampleStack(work);
        // The motion is added along the world axes as it is. With the switch off it stays in
        // rootMotion and the world matrix is left alone.
        if (s_rootMotionToMatrix) {
            world.m[3][0] += rootMotion.x;
            world.m[3][1] += rootMotion.y;
            world.m[3][2] += rootMotion.z;
        }
        if (work.sampledAny)
            QoPoseAccumFinish(&acc, scene, joints);
        else
            QoSkelBuildPose(skel, 0, nullptr, joints);
        CharInst_applyJointModifiers(this, scene, &acc.pose);
        // A rag doll made by UpdateRagDoll further down is first blended and driven at the next
        // pose, since this block has already been passed.
        if (ragDoll) {
            alignas(16) QoMtx bones[kPholmRagDollBoneSlots];
            CharInst_boneArray(joints, jointCount, bones);
            if (ragDollBlend > 0.0f) {
                // The physical pose over the animated one by the weight (a
                // bone the rag doll gives nothing for keeps its own).
                ragDoll->GetBoneMatrices(bones, &world);
                const float t = std::min(ragDollBlend, 1.0f);
                const int32_t count = std::min(jointCount, kPholmRagDollBoneSlots - 1);
                // Blends each matrix element on its own, so at a weight of 0.25 a bone's position
                // goes a quarter of the way to the physical one. At 1 the physical pose replaces
                // the animated one.
                for (int32_t b = 0; b < count; ++b)
                    for (int32_t r = 0; r < 4; ++r)
                        for (int32_t c = 0; c < 4; ++c)
                            joints[b].m[r][c] += (bones[b].m[r][c] - joints[b].m[r][c]) * t;
                // `bones` held the physical pose. It is filled again so that the rag doll is
                // driven toward the pose that will be drawn.
                CharInst_boneArray(joints, jointCount, bones);
            }
            ragDoll->DrivePose(bones, &world, kCharInstRagDollGain);
        }
        if (g_charRagDollSwitch && s_ragDollContext)
            UpdateRagDoll(s_ragDollContext, joints);
        QoPoseAccumEnd(&acc);
    }
    ClearJointModifiers();  // they act on one pose only
    // After the last change to the joints, so that attachments follow the final pose.
    UpdateAttachments();
    poseValid = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Drawing

int32_t CharInst::Render(const QoMtx* matrix, const QoMtx* mirror, void* context) {
    // Draws the pose as it stands and computes none. Model, remap, material tables and mirror
    // setting are state shared with other draws, so each is set just before the draw and put back
    // after it.
    const QoMtx* drawWorld = matrix ? matrix : &world;
    ++g_charInstDraws.renders;
    g_charInstDraws.last = this;
    std::memcpy(g_charInstDraws.lastMatrix, drawWorld, sizeof g_charInstDraws.lastMatrix);

    const int32_t view = QoRndrCurrentView();
    const uint32_t frame = QoFrameCount;
    const bool paused = g_gameFramework && g_gameFramework->frameState.pause != 0;
    // The range of `view` is tested here, and viewStamps is indexed only where `history` holds.
    // While paused no history is saved either, so the matrices from before the pause survive.
    const bool history = view != QoRndrGetReservedView() && QoRndrGetPostEffectFlag() && !paused &&
                         QoRndrSwitches.copyMode[0] == 0 && view >= 0 && view < 3;
    QoScene* scene = GetModel();
    QoCharModel* model = scene ? QoSceneCharModel(scene) : nullptr;
    if (!scene || !model)
        return 0;

    // The layer list and the blend-shape weights: per-frame scratch.
    int16_t layers[32];
    int32_t layerCount = 0;
    // Lists the set bits in rising order: mask 0b1010 gives layers 1 and 3, count 2.
    for (int32_t bit = 0; bit < 32; ++bit)
        if (layerMask & (1u << bit))
            layers[layerCount++] = int16_t(bit);
    const float* const* weights = nullptr;
    {
        CharAnimState* newest = newestState;
        CharAnimState* below = newest ? newest->older : nullptr;
        void* shapeNew = nullptr;
        void* shapeOld = nullptr;
        float frameNew = 0.0f, frameOld = 0.0f;
        if (newest && newest->entry)
            frameNew = newest->entry->GetAnimData(nullptr, &shapeNew, newest->frame);
        if (below && below->entry)
            frameOld = below->entry->GetAnimData(nullptr, &shapeOld, below->frame);
        if (shapeNew || shapeOld) {
            // Weight 1 shows the newest shape anim in full; an entry that forbids blend-shape
            // blending keeps it there while its pose is still blending in.
            float w = 1.0f;
            if (newest && !CharInst_hasFlag(newest->entry, kCharAnimEntryNoBlendShapeBlend))
                w = newest->weight;
            weights = QoAnimBlendJointPoses(layerCount, layers, shapeOld, frameOld, shapeNew,
                                            frameNew, w);
        }
        // Each blend-shape modifier replaces the weights, in slot order.
        for (int32_t i = 0; i < kModifierSlots && blendShapeModifiers[i]; ++i)
            if (BlendShapeModifier* m = blendShapeModifiers[i]; m->callback)
                weights = m->callback(m->userData, weights, layerCount);
        // Blend-shape modifiers last for one draw and have to be added again for the next.
        ClearBlendShapeModifiers();
    }

    // The model may be shared by other instances, so its own setting is kept and put back after
    // the draw.
    const uint8_t savedMirror = model->mirror;
    model->mirror = mirroredDraw;
    if (highlightRequest) {
        if (highlightJoint >= 0 && highlightJoint < QoSceneJointCount(scene))
            QoRndrJointHighlight = QoSceneJointMatrixIndex(scene, highlightJoint);
        highlightRequest = 0;
        highlightJoint = 0;
    }
    const QoMtx* prevWorld = nullptr;
    const QoMtx* prevJoints = nullptr;
    if (history) {
        // On the first draw the current matrix serves as the previous one, which means no motion.
        prevWorld = drawnVariant == -1 ? drawWorld : &previousWorld;
        // After a change of variant the saved joints belong to another skeleton, so the current
        // ones stand in for them.
        prevJoints = modelVariant == drawnVariant ? previousJoints : joints;
        drawnVariant = modelVariant;
    }
    // The instance's own remap when it has one, else its definition's
    // replacement materials.
    QoRndrSetMtlRemap(ownRemap ? remapCount : 0, ownRemap ? remap : nullptr);
    if (!ownRemap && definition)
        QoRndrSetMtlTables(definition->materialTableACount, definition->materialTableA,
                           definition->materialTableB);
    int32_t result = 0;
    if (QoRndrCharDrawSwitch && jointCount > 0) {
        // Motion needs a draw in this view in the frame directly before: last drawn in frame 100,
        // it is given in 101 but not in 102.
        const bool motion = history && poseValid && historyValid && viewStamps[view] == frame - 1;
        result = QoDrawSkinnedModel(scene, drawWorld, layerCount, layers, joints, weights, 0,
                                    motion ? prevWorld : nullptr, motion ? prevJoints : nullptr);
    }
    QoRndrSetMtlRemap(0, nullptr);
    QoRndrSetMtlTables(0, nullptr, nullptr);
    // The first draw of a frame in a view saves the matrices, after the draw has used the old
    // ones. Further draws in that view and frame leave them alone.
    if (history && viewStamps[view] != frame) {
        previousWorld = *drawWorld;
        if (jointCount > 0)
            std::memcpy(previousJoints, joints, size_t(jointCount) * sizeof(QoMtx));
        if (poseValid)
            historyValid = 1;
    }
    if (history)
        viewStamps[view] = frame;
    model->mirror = savedMirror;
    RenderAttachments(matrix);
    if (mirror) {
        const uint8_t savedDraw = mirroredDraw;
        mirroredDraw = 1;
        QoRndrBeginReflection(result);
        // Passes no mirror on, so the recursion ends after one reflected pass.
        Render(mirror, nullptr, context);
        QoRndrEndReflection();
        mirroredDraw = savedDraw;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Joint queries and entry poses

bool CharInst::GetJointMatrix(int32_t locator, QoMtx* out) const {
    // The index is a locator's, not a joint's. Bit 0 of the locator call's result tells whether a
    // matrix was given.
    QoScene* scene = GetModel();
    if (!scene || !out || !joints || jointCount <= 0 || locator < 0 ||
        locator >= scene->locatorCount)
        return false;
    const QoCharLocatorJoint* entry = QoSceneLocatorJoint(scene, locator);
    if (!entry)
        return false;
    return (QoCharLocatorMatrix(scene, entry, joints, out) & 1) != 0;
}

bool CharInst::GetJointSkinMatrix(int32_t joint, QoMtx* out) const {
    QoScene* scene = GetModel();
    if (!scene || !out || !joints || joint < 0 || joint >= QoSceneJointCount(scene))
        return false;
    const int32_t index = QoSceneJointMatrixIndex(scene, joint);
    // 255 marks a joint without a matrix. The check against jointCount covers a model that has
    // changed since the last ComputePose.
    if (index == 255 || index < 0 || index >= jointCount)
        return false;
    *out = joints[index];
    return true;
}

namespace {

// The anim and frame an entry pose samples: the entry given, else the
// newest state's; a negative frame is the anim's frame span.
const void* CharInst_entryPoseAnim(const CharInst* inst, CharAnimEntry* given, float frame,
                                   float* frameOut) {
    CharAnimEntry* e = given ? given : (inst->newestState ? inst->newestState->entry : nullptr);
    if (!e)
        return nullptr;
    void* anim = nullptr;
    // Called for the clip alone; the frame it returns is not used.
    e->GetAnimData(&anim, nullptr, 0.0f);
    if (!anim)
        return nullptr;
    *frameOut = frame < 0.0f ? QoAnimGetFrameSpan(anim) : frame;
    return inst->GetVariantAnim(anim);
}

}  // namespace

// Poses another scene's skeleton with a clip of this character and leaves the instance's own
// joints untouched. The stack must not be empty, even when args.entry names the clip.
int32_t CharInst::ApplyEntryPose(const EntryPoseArgs& args) {
    QoScene* scene = GetModel();
    if (!scene || !newestState || args.locator < 0 || args.locator >= scene->locatorCount)
        return 0;
    const QoCharLocatorJoint* entry = QoSceneLocatorJoint(scene, args.locator);
    const QoCharModel* target = args.target ? QoSceneCharModel(args.target) : nullptr;
    float frame = 0.0f;
    const void* anim = CharInst_entryPoseAnim(this, args.entry, args.frame, &frame);
    if (!entry || !target || !anim)
        return 0;
    const int32_t n = target->skeleton.jointCount;
    // Bounds the joints to what `scratch` can hold; it is used when the caller wants just the
    // locator.
    if (n <= 0 || n > kPholmRagDollBoneSlots)
        return 0;
    alignas(16) QoMtx scratch[kPholmRagDollBoneSlots];
    QoMtx* out = args.targetJoints ? args.targetJoints : scratch;
    QoPoseAccum acc;
    QoPoseAccumBegin(&acc);
    QoAnimSampleJoints(&acc.pose, anim, frame, 1, 1.0f, 0, &target->skeleton, nullptr);
    QoPoseAccumFinish(&acc, args.target, out);
    QoPoseAccumEnd(&acc);
    if (args.locatorOut) {
        // The locator's matrix on the target: its joint (the locator's bone
        // byte) with the locator's offset.
        const QoCharLocatorJoint onTarget = {entry->joint, {255, 0, 0}, entry->offset};
        // 255 stands for no joint and passes. Any other index must exist on the target's skeleton,
        // which may have fewer joints than this character's; targetJoints is already filled when
        // this fails.
        if (entry->joint != 255 && entry->joint >= n)
            return 0;
        QoCharLocatorMatrix(args.target, &onTarget, out, args.locatorOut);
    }
    return 1;
}

int32_t CharInst::ApplyEntryPoseToScene(const EntryPoseSceneArgs& args) {
    if (!newestState || !args.target)
        return 0;
    const QoCharModel* target = QoSceneCharModel(args.target);
    float frame = 0.0f;
    const void* anim = CharInst_entryPoseAnim(this, args.entry, args.frame, &frame);
    if (!target || !anim || target->skeleton.jointCount <= 0)
        return 0;
    // The root joint alone, through a one-joint view of the skeleton (the
    // scene and the animation are never written).
    QoSkeleton one = target->skeleton;
    one.jointCount = 1;
    QoPoseAccum acc;
    QoPoseAccumBegin(&acc);
    QoAnimSampleJoints(&acc.pose, anim, frame, 1, 1.0f, 0, &one, nullptr);
    // The conversion below writes into a single matrix, so the pose must not claim more than one
    // joint.
    if (acc.pose.jointCount > 1)
        acc.pose.jointCount = 1;
    QoMtx root;
    QoAnimPoseToMtx(nullptr, &acc.pose, &one, &root, nullptr, nullptr);
    QoPoseAccumEnd(&acc);
    if (args.rootOut)
        *args.rootOut = root;
    return 1;
}

// ---------------------------------------------------------------------------
// The rag doll

void CharSys_RagDollAnimSampler(const void* animation, float time, const PholmRagDollModel* model,
                                PholmAnimKey* keys) {
    if (!model || !keys)
        return;
    // Gives each bone a neutral key first, so bones beyond the clip's joints, and all bones when
    // there is no usable clip, still hold a valid rotation.
    for (int32_t b = 0; b < model->boneCount; ++b) {
        keys[b].translation = {0, 0, 0, 0};
        keys[b].rotation = {0, 0, 0, 1};
    }
    if (!animation || !QoAnimIsVersioned(animation))
        return;
    QoPoseAccum acc;
    QoPoseAccumBegin(&acc);
    QoAnimSampleJoints(&acc.pose, animation, time, 1, 1.0f, 0, nullptr, nullptr);
    // Bone b reads joint b, so the rag doll's bones must be in the skeleton's joint order.
    const int32_t count = std::min(model->boneCount, acc.pose.jointCount);
    for (int32_t b = 0; acc.pose.values && b < count; ++b) {
        const float* v = acc.pose.values + b * kQoPoseJointFloats;
        keys[b].translation = {v[kQoPoseTrans0], v[kQoPoseTrans0 + 1], v[kQoPoseTrans0 + 2], 0};
        QoQuat q = {v[kQoPoseRot0], v[kQoPoseRot0 + 1], v[kQoPoseRot0 + 2], v[kQoPoseRot0 + 3]};
        // In this form the values are radians, not a quaternion. The angles are worked out before
        // the call, so writing the result into `q` does not disturb them.
        if (!acc.pose.quatForm)
            QoQuatFromEulerXYZ(&q, QoAnimRadToAngle(q.x), QoAnimRadToAngle(q.y),
                               QoAnimRadToAngle(q.z));
        keys[b].rotation = {q.x, q.y, q.z, q.w};
    }
    QoPoseAccumEnd(&acc);
}

// Picks the settings for the base state, asks for the full physical weight and, when there is no
// rag doll yet, builds one at the given pose. Returns 0 when none can be built; later calls then
// try again.
int32_t CharInst::UpdateRagDoll(void* physicsContext, QoMtx* jointMatrices) {
    CharAnimState* source = GetBaseAnimState();
    const uint32_t generation = RagDoll_Generation();
    // Settings are copied again when the base entry or the generation changes, not on each pose,
    // so values changed in ragDollState hold in between.
    if (source->entry != ragDollSourceEntry || generation != ragDollGeneration) {
        const RagDollState* from = nullptr;
        if (source->entry)
            from = source->entry->ragDollStates.GetNextValue(nullptr);
        // The entry's first state comes before the definition's default; with neither, the
        // settings in use stay.
        if (!from && definition)
            from = &definition->defaultRagDoll;
        if (from)
            ragDollState = *from;
        // Read before ragDollBlend is set to 1 below, so it records the weight from which the
        // change starts.
        ragDollState.blendStart = ragDollBlend;
        ragDollSourceEntry = source->entry;
        ragDollGeneration = generation;
    }
    ragDollBlend = 1.0f;
    ragDollState.stateId = kRagDollStateDriveToAnim;
    if (!ragDoll) {
        QoScene* scene = GetModelAnyVariant();
        const QoCharModel* model = scene ? QoSceneCharModel(scene) : nullptr;
        if (!model || !definition || scene != definition->model.GetCharacterModel() ||
            !scene->physicsData)
            return 0;
        // The bodies are bound to the skeleton's joints by their names (a
        // model that names none binds no named body), at the bind pose the
        // joints' parents and bind matrices give.
        const int32_t count = std::min(model->skeleton.jointCount, kPholmRagDollBoneSlots - 2);
        uint8_t parents[kPholmRagDollBoneSlots];
        alignas(16) QoMtx bones[kPholmRagDollBoneSlots];  // the bind matrices, then the pose
        for (int32_t j = 0; j < count; ++j) {
            parents[j] = model->skeleton.joints[j].parent;
            bones[j] = model->skeleton.joints[j].bind;
        }
        PholmRagDollModel ragModel = {count, model->jointNames, parents, bones};
        alignas(16) QoMtx scratch[kPholmRagDollBoneSlots];
        ragDoll = PholmRagDoll_MakeForModel(static_cast<const PholmDataHeader*>(scene->physicsData),
                                            &ragModel, scratch);
        if (!ragDoll)
            return 0;
        ragDoll->model = nullptr;  // the description lived on this stack
        ragDollState.bestTargetPoseId = 255;
        // Overwrites the bind matrices, so the rag doll must have been built from them by now.
        CharInst_boneArray(jointMatrices, jointCount, bones);
        // The pose is set before the bodies enter the world, so they appear where the character
        // stands.
        ragDoll->SetPose(bones, &world);
        ragDoll->AddToWorld(static_cast<PholmWorld*>(physicsContext));
        ragDoll->SetKinematic(true);  // follows the animation
    }
    if (ragDollTargetAnim) {
        ragDollTargetAnim = nullptr;
        ragDoll->RemoveGetUpJoints();  // stops the target animation
    }
    if (s_ragDollDebug)
        ragDoll->DebugText();
    return 1;
}
