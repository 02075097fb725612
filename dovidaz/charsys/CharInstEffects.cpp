// A character instance's pose modifiers and the placing of its trigger
// effects: sounds, particles and visual effects at its locators, once or
// tracked while their trigger keeps firing.
#include <algorithm>
#include <memory>
#include <new>

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoposemtx.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharVfxHooks.h"

namespace {

// Consulted by PlaySoundAtLocator only for triggers with kCharTriggerGameHook. While it is null,
// or when it returns null, the sound falls back to its locator or the listener point.
constinit CharSysSoundPositionHook s_soundPositionHook = nullptr;

// A record of the instance pool built in place; null without pool or room.
template <class T, class... Args>
T* CharInstEffects_new(Args... args) {
    MemoryManager* pool = CharSys_GetAllocator();
    void* block = pool ? pool->AllocMem(int32_t(sizeof(T)), int32_t(alignof(T))) : nullptr;
    return block ? new (block) T(args...) : nullptr;
}

template <class T>
void CharInstEffects_delete(T* record) {
    if (!record)
        return;
    record->~T();
    // The block goes back with the size it was allocated with, so T must be the record's own type
    // and not a base of it.
    if (MemoryManager* pool = CharSys_GetAllocator())
        pool->FreeMem(record, int32_t(sizeof(T)));
}

// Destroys every tracker of the list and empties it.
template <class T>
void CharInstEffects_clear(CMList<T*>& list) {
    while (list.head) {
        // The tracker pointer is taken out of the node before the node leaves the list, so the
        // node is not read after Remove.
        auto* node = CMList<T*>::NodeOf(list.head);
        T* tracker = node->value;
        list.Remove(node);
        CharInstEffects_delete(tracker);
    }
}

// One aging pass: every tracker one older, those at 2 destroyed.
template <class T>
void CharInstEffects_age(CMList<T*>& list) {
    for (CSListLinkBase* l = list.head; l;) {
        // The successor is read first because the current node may be removed below.
        CSListLinkBase* following = l->next;
        auto* node = CMList<T*>::NodeOf(l);
        T* tracker = node->value;
        // The play methods set age back to 0. A tracker refreshed once passes the next aging at 1
        // and is destroyed at the following one, when it reaches 2, unless its trigger has fired
        // again in between.
        if (++tracker->age >= 2) {
            list.Remove(node);
            CharInstEffects_delete(tracker);
        }
        l = following;
    }
}

template <class T>
T* CharInstEffects_find(CMList<T*>& list, int32_t key, int32_t locator) {
    for (CSListLinkBase* l = list.head; l; l = l->next) {
        T* tracker = CMList<T*>::NodeOf(l)->value;
        // Both parts must match, so one effect playing at two locators has two trackers.
        if (tracker->key == key && tracker->locator == locator)
            return tracker;
    }
    return nullptr;
}

// The tracker of (key, locator), made and appended when there is none and
// the list holds fewer than limit; null otherwise.
template <class T>
T* CharInstEffects_track(CMList<T*>& list, int32_t key, int32_t locator, int32_t limit) {
    // Looked up before the limit is tested, so a full list still refreshes the trackers it already
    // holds.
    if (T* known = CharInstEffects_find(list, key, locator))
        return known;
    if (list.GetCount() >= limit)
        return nullptr;
    T* made = CharInstEffects_new<T>(key, locator);
    // A tracker that could not be linked would belong to no list, so it is destroyed here.
    if (made && !list.AddTail(made)) {
        CharInstEffects_delete(made);
        made = nullptr;
    }
    return made;
}

// A locator index the model does not have (the root, -1, always exists).
bool CharInstEffects_unknownLocator(const CharInst* inst, int32_t locator) {
    if (locator == -1)
        return false;
    const QoScene* scene = inst->GetModel();
    // With 4 locators the indices 0 to 3 pass; without a model only -1 does.
    return locator < 0 || !scene || locator >= scene->locatorCount;
}

// Row 3 of the matrix holds the translation.
VuVec CharInstEffects_translation(const QoMtx& m) {
    return VuVec(QoVec{m.m[3][0], m.m[3][1], m.m[3][2]});
}

float CharInstEffects_volume(float volume) {
    // Clamps to 0..1: 1.5 gives 1 and -0.2 gives 0. The test is written as >= because any
    // comparison with NaN is false.
    return volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN: 0
}

}  // namespace

void CharSys_SetSoundPositionHook(CharSysSoundPositionHook hook) { s_soundPositionHook = hook; }

// ---------------------------------------------------------------------------
// Joint and blend-shape modifiers

bool CharInst::AddJointModifier(int32_t joint, JointModifierFn callback, void* userData) {
    QoScene* scene = GetModel();
    const QoCharModel* model = scene ? QoSceneCharModel(scene) : nullptr;
    // The joint is checked against the joint-to-matrix table, not against the number of matrices;
    // CharInst_applyJointModifiers turns it into a matrix index later and skips it if it has none.
    if (!model || joint < 0 || joint >= model->jointToMatrixCount ||
        jointModifierCount >= kModifierSlots)
        return false;
    auto* m = CharInstEffects_new<JointModifier>();
    if (!m)
        return false;
    m->instance = this;
    m->callback = callback;
    m->userData = userData;
    // Slots fill from 0 without gaps. CharInst_applyJointModifiers depends on that, as it stops at
    // the first null slot.
    jointModifiers[jointModifierCount] = m;
    jointModifierJoints[jointModifierCount] = joint;
    ++jointModifierCount;
    return true;
}

void CharInst::ClearJointModifiers() {
    // Goes over every slot rather than up to the count, leaving each one null with joint -1 for
    // the next AddJointModifier.
    for (int32_t i = 0; i < kModifierSlots; ++i) {
        CharInstEffects_delete(jointModifiers[i]);
        jointModifiers[i] = nullptr;
        jointModifierJoints[i] = -1;
    }
    jointModifierCount = 0;
}

bool CharInst::AddBlendShapeModifier(BlendShapeModifierFn callback, void* userData) {
    if (!GetModel() || blendShapeModifierCount >= kModifierSlots)
        return false;
    auto* m = CharInstEffects_new<BlendShapeModifier>();
    if (!m)
        return false;
    m->instance = this;
    m->callback = callback;
    m->userData = userData;
    blendShapeModifiers[blendShapeModifierCount++] = m;
    return true;
}

void CharInst::ClearBlendShapeModifiers() {
    // Taken by reference so that the array slot itself is set to null after its record is
    // destroyed.
    for (BlendShapeModifier*& m : blendShapeModifiers) {
        CharInstEffects_delete(m);
        m = nullptr;
    }
    blendShapeModifierCount = 0;
}

// Runs the joint callbacks over the instance's joint matrices in place, in one pass from joint 0
// up. Each changed joint records how it moved, and its children apply that record before their own
// callback runs. Nothing is touched when no modifier maps to a usable matrix.
void CharInst_applyJointModifiers(CharInst* inst, QoScene* scene, void* pose) {
    const QoCharModel* model = scene ? QoSceneCharModel(scene) : nullptr;
    const int32_t n = inst->jointCount;
    if (!model || !inst->joints || n <= 0 || inst->jointModifierCount <= 0)
        return;
    // The modifier of each joint matrix: the later one when two name it.
    std::unique_ptr<CharInst::JointModifier*[]> byMatrix(new CharInst::JointModifier*[size_t(n)]());
    bool any = false;
    for (int32_t i = 0; i < CharInst::kModifierSlots && inst->jointModifiers[i]; ++i) {
        const int32_t m = QoSceneJointMatrixIndex(scene, inst->jointModifierJoints[i]);
        // A joint that maps to 255 or outside 0 to n-1 has no matrix here, so its modifier is
        // ignored.
        if (m == 255 || m < 0 || m >= n)
            continue;
        byMatrix[size_t(m)] = inst->jointModifiers[i];
        any = true;
    }
    if (!any)
        return;
    // Parents come before their children: a changed joint hands its change
    // (its old matrix's inverse times its new one) down to the joints below.
    std::unique_ptr<QoMtx[]> change(new QoMtx[size_t(n)]);
    // Zeroed, unlike the change array: an entry of change may be read only where changed is true.
    std::unique_ptr<bool[]> changed(new bool[size_t(n)]());
    const QoSkeleton* skel = &model->skeleton;
    for (int32_t j = 0; j < n; ++j) {
        QoMtx& joint = inst->joints[j];
        // Kept because the joint is overwritten below, while both the parent's change and the
        // joint's own change are worked out from the unmodified matrix.
        const QoMtx original = joint;
        // Matrices past the end of the skeleton have no parent entry and are treated as roots.
        const int32_t parent = j < skel->jointCount ? QoSkelParent(skel, j) : kQoSkelRoot;
        // The parent < j test ensures that the parent has already been handled in this pass and
        // its change is filled in.
        if (parent >= 0 && parent < j && changed[size_t(parent)]) {
            // For example, a parent moved from x = 5 to x = 7 has a change of +2, which takes a
            // child from x = 6 to x = 8.
            QoMtxMul(&joint, &original, &change[size_t(parent)]);
            changed[size_t(j)] = true;
        }
        if (CharInst::JointModifier* m = byMatrix[size_t(j)]; m && m->callback) {
            // The callback works on a matrix mirrored in Z, which is mirrored back before it is
            // used further. It already contains the parent's change, so the callback sees the
            // joint where it would otherwise end up.
            QoAnimMirrorZ(&joint);
            m->callback(inst, m->userData, &joint, pose);
            QoAnimMirrorZ(&joint);
            changed[size_t(j)] = true;
        }
        if (changed[size_t(j)]) {
            // Measured from the original matrix, the change covers the inherited part as well as
            // the callback's own, so a child needs to look only at its direct parent.
            QoMtx inverse;
            QoMtxInvAffine(&inverse, &original);
            QoMtxMul(&change[size_t(j)], &inverse, &joint);
        }
    }
}

// ---------------------------------------------------------------------------
// Placing trigger effects

bool CharInst::LocatorWorldMatrix(int32_t locator, QoMtx* out) const {
    QoMtx local;
    if (locator >= 0 && GetJointMatrix(locator, &local)) {
        QoMtxMul(out, &local, &world);
        return true;
    }
    *out = world;
    return false;
}

int32_t CharInst::PlaySoundAtLocator(int32_t sound, int32_t locator, int32_t flags, float volume) {
    SoundInterface* si = g_soundInterface;
    if (!si || CharInstEffects_unknownLocator(this, locator))
        return 0;
    const SoundSample* sample = si->GetSample(sound);  // null outside the table
    if (!sample)
        return 0;
    volume = CharInstEffects_volume(volume);
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The position comes from the hook if it supplies one, then from the locator if the trigger
    // asks for it, and otherwise from the listener point.
    const QoVec* hooked =
        (flags & kCharTriggerGameHook) && s_soundPositionHook ? s_soundPositionHook(this) : nullptr;
    if (hooked) {
        position[0] = hooked->x;
        position[1] = hooked->y;
        position[2] = hooked->z;
    } else if (flags & kCharTriggerAtLocator) {
        QoMtx m;
        LocatorWorldMatrix(locator, &m);
        position[0] = m.m[3][0];
        position[1] = m.m[3][1];
        position[2] = m.m[3][2];
        // Replaces only the height, and only on the locator path; a hooked position keeps its own
        // y.
        if (flags & kCharTriggerGroundHeight)
            position[1] = groundHeight;
    } else {
        SoundListenerPoint(position);
    }
    // A one-shot sample starts anew on every call and needs no handle. A looping one goes through
    // a tracker, so that repeated triggers address the same handle instead of starting another
    // loop.
    if (!(sample->flags & kSoundSampleLoop)) {
        si->PlaySample(sound, position, nullptr, volume, 1.0f, -1, 0);
        return 1;
    }
    return PlayTrackedSound({sound, locator, {position[0], position[1], position[2]}, volume});
}

int32_t CharInst::PlayTrackedSound(const TrackedSound& args) {
    SoundInterface* si = g_soundInterface;
    if (!si || !si->GetSample(args.sound))
        return 0;
    CharInstTrackingSFX* t = CharInstEffects_find(trackedSounds, args.sound, args.locator);
    if (!t) {
        // Reached only when this sound and locator have no tracker. A different pair is refused
        // until the present tracker ages out or ClearTrackedSounds removes it.
        if (trackedSounds.GetCount() > 0)
            return 0;  // one tracked sound at a time
        t = CharInstEffects_track(trackedSounds, args.sound, args.locator, 1);
        if (!t)
            return 0;
    }
    t->age = 0;
    std::copy(args.position, args.position + 3, t->position);
    const float position[4] = {t->position[0], t->position[1], t->position[2], 1.0f};
    // The tracker's own handle is passed on each call, along with the newly updated position and
    // volume.
    si->PlaySample(args.sound, position, &t->handle, CharInstEffects_volume(args.volume), 1.0f, -1,
                   0);
    return 1;
}

int32_t CharInst::PlayParticlesAtLocator(int32_t type, int32_t locator, int32_t flags,
                                         int32_t emitArg) {
    if (CharInstEffects_unknownLocator(this, locator))
        return 0;
    QoMtx m;
    LocatorWorldMatrix(locator, &m);
    if (flags & kCharTriggerGroundHeight)
        m.m[3][1] = groundHeight;
    // Tested before the game hook flag, so a trigger carrying both is tracked and its emitArg goes
    // unused.
    if (flags & kCharTriggerAtLocator)
        return PlayTrackedParticles(type, locator, &m);
    const VuVec at = CharInstEffects_translation(m);
    if (flags & kCharTriggerGameHook)
        Particles_EmitRotated(type, &at, emitArg, 0.0f, 0, 0, nullptr);
    else
        Particles_StartEffect(nullptr, type, &at);
    return 1;
}

int32_t CharInst::PlayVfxAtLocator(int32_t effect, int32_t locator, int32_t flags) {
    if (CharInstEffects_unknownLocator(this, locator))
        return 0;
    QoMtx m;
    const bool found = LocatorWorldMatrix(locator, &m);
    // Drops the locator's rotation and scale and keeps only its position. This must come before
    // the ground height, which then adjusts the rebuilt matrix.
    if (flags & kCharTriggerGameHook) {
        const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
        QoMtxSetIdentity(&m);
        QoMtxSetTrans(&m, &at);
    }
    if (flags & kCharTriggerGroundHeight)
        m.m[3][1] = groundHeight;
    if (flags & kCharTriggerAtLocator)
        return PlayTrackedVfx(effect, locator, &m);
    // With no visual effects available, the result only reports whether the locator had a matrix;
    // for the root it is 0.
    if (!CharAnim_HasVfx())
        return found ? 1 : 0;
    CharAnim_StartVfx(effect, &m);
    return 1;
}

int32_t CharInst::PlayTrackedVfx(int32_t effect, int32_t locator, const QoMtx* matrix) {
    CharInstTrackingVFX* t =
        CharInstEffects_track(trackedVisuals, effect, locator, kCharInstTrackedEffectsMax);
    if (!t)
        return 0;
    t->age = 0;
    // Without visual effects the tracker is still kept and refreshed, and the call succeeds.
    if (CharAnim_HasVfx() && matrix) {
        // A serial of -1 means nothing has been started. If the start itself returns -1, the next
        // trigger tries again; any other serial is moved from then on.
        if (t->serial != -1)
            CharAnim_MoveVfx(t->serial, matrix);
        else
            t->serial = CharAnim_StartVfx(effect, matrix);
    }
    return 1;
}

int32_t CharInst::PlayTrackedParticles(int32_t type, int32_t locator, const QoMtx* matrix) {
    CharInstTrackingPTL* t =
        CharInstEffects_track(trackedParticles, type, locator, kCharInstTrackedEffectsMax);
    if (!t || !matrix)
        return 0;
    t->age = 0;
    // Starting takes only a position, so the full matrix is set right afterwards, on the first
    // call as on later ones. An emitter still at -1 is tried again at the next trigger.
    if (t->emitter == -1)
        Particles_StartEmitter(&t->emitter, type, matrix->m[3][0], matrix->m[3][1],
                               matrix->m[3][2]);
    if (t->emitter != -1) {
        VuMtx at;
        static_cast<QoMtx&>(at) = *matrix;
        Particles_SetEmitterMtx(&t->emitter, &at);
    }
    return 1;
}

// The play methods must refresh a tracker between passes to keep it; see CharInstEffects_age for
// the count.
void CharInst::AgeTrackedEffects() {
    CharInstEffects_age(trackedSounds);
    CharInstEffects_age(trackedVisuals);
    CharInstEffects_age(trackedParticles);
}

void CharInst::ClearTrackedSounds() { CharInstEffects_clear(trackedSounds); }
void CharInst::ClearTrackedVfx() { CharInstEffects_clear(trackedVisuals); }
void CharInst::ClearTrackedParticles() { CharInstEffects_clear(trackedParticles); }
