/*
 * Ties a scene object to a special that remembers its start state, plays its animation, drives its
 * physics body and can be reset. A special is bound to an existing object or copied from a
 * definition, then linked into a list that owns it. The list's update walks the active specials at
 * its front, steps their animation and sends idle ones to the back. World matrix, animation track
 * and body share control of the object's place through the track's instance-matrix bit. Progress
 * records are matched to specials by the index given at linking.
 */
#include "game/gizmos/LevelProp.h"

#include "game/levels/LevelReleaseSeams.h"

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/effects/BoundFx.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/PropMemo.h"
#include "game/levels/LevelReleaseSeams.h"
#include "physics/dynamics/rigidbody.h"
#include "platform/os.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// The two sets of names are used for the same attribute bits: the made bit is handed to Duplicate
// and also set directly on a stand-alone object, so their values have to agree.
static_assert(kZuboInstanceDynamic == kQoInstanceDynamic);
static_assert(kZuboInstanceMade == kPlaceableAttrFromScene);

namespace {

// The start animation bits are the progress bits playing, pre-roll and
// loop moved up by four.
constexpr int32_t kLevelPropStartShift = 4;
// These three bits share the flags word with unrelated state, so they are replaced through this
// mask. The asserts below let one shift by four convert the whole group between the start bits and
// the progress bits.
constexpr uint16_t kLevelPropStartAnimBits =
    kZuboSpecialStartPlaying | kZuboSpecialStartPreRoll | kZuboSpecialStartLoop;
static_assert(kZuboSpecialStartPlaying == kZuboProgressPlaying << kLevelPropStartShift);
static_assert(kZuboSpecialStartPreRoll == kZuboProgressPreRoll << kLevelPropStartShift);
static_assert(kZuboSpecialStartLoop == kZuboProgressLoop << kLevelPropStartShift);

// The number the next made special's name ends in.
int32_t g_levelPropNameCounter = 0;

// The kind is tested before the cast, so an entity of another kind gives null just as a null
// entity does. Callers can therefore pass GetBody's result straight in.
RigidBody* LevelProp_rigid(Entity* e) {
    return e && e->kind == kPholmEntityRigidBody ? static_cast<RigidBody*>(e) : nullptr;
}

// The physics-driven rule: the scene object carries a rigid body.
bool LevelProp_carriesBody(SceneObject* object) {
    // A null object, or one that is not an EntityObject, makes the cast yield null and the answer
    // false.
    auto* carrier = dynamic_cast<EntityObject*>(object);
    return carrier && LevelProp_rigid(carrier->entity);
}

// Whether a manager of the scene slot lists the object (address compares
// only: the object may be gone).
bool LevelProp_slotLists(int32_t slot, const SceneObject* object) {
    // The const is dropped for the sake of the lists' Contains and nothing is written through the
    // pointer.
    auto* listed = const_cast<SceneObject*>(object);
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    if (scene && scene->sceneObjectManager && scene->sceneObjectManager->objects.Contains(listed))
        return true;
    PholmManager* physics = PholmManager_ForSlot(slot);
    return physics &&
           (physics->rigidObjects.Contains(listed) || physics->waterObjects.Contains(listed));
}

// The definition's name without its trailing digits, then the number, into
// a 32-character buffer: the stem gives way to the number.
void LevelProp_uniqueName(char* out, const char* base, int32_t number) {
    // Sixteen characters hold the longest 32-bit number with its sign and terminator. As an
    // example, "door12" with number 7 loses its two digits and becomes "door7". A null base, or
    // one made of digits alone, gives just the number.
    char digits[16];
    const int32_t n = std::snprintf(digits, sizeof digits, "%d", number);
    int32_t stem = base ? int32_t(std::strlen(base)) : 0;
    while (stem > 0 && base[stem - 1] >= '0' && base[stem - 1] <= '9')
        --stem;
    // One character is kept for the terminator. With a 32-character buffer and a two-digit number
    // the stem may use 29 characters.
    const int32_t room = kZuboSpecialNameSize - 1 - n;
    if (stem > room)
        stem = room;
    if (stem > 0)
        std::memcpy(out, base, size_t(stem));
    // The extra byte copies the terminator along with the digits, which is what ends the name,
    // since the stem is copied without one.
    std::memcpy(out + stem, digits, size_t(n) + 1);
}

}  // namespace

// A scene object that points back at its special goes: the special forgets
// the link (neither end reads the other once it is gone).
void LevelProp_objectGone(SceneObject* object) {
    // gameRecord has to be set when this runs. Clearing backLinked keeps a later LinkBack or
    // destructor from writing to the object that has gone.
    static_cast<ZuboSpecial*>(object->gameRecord)->backLinked = nullptr;
}

// ---------------------------------------------------------------------------
// Making and ending

ZuboSpecial::ZuboSpecial(SceneObject* object)
    : startMatrix(QoMtxIdentityRecord), worldMatrix(startMatrix) {
    // Both matrices are identity up to here; Bind then replaces them with the object's own
    // placement, or leaves identity when the object is null.
    Bind(object);
}

// Keeps the link one to one. The old object is released first, then the special that held the new
// object, and then both ends are set. When the same object is linked again, the first step has
// already cleared its gameRecord, so the check for a previous holder does not wipe the link just
// made.
void ZuboSpecial::LinkBack(SceneObject* object) {
    if (backLinked)
        backLinked->gameRecord = nullptr;
    backLinked = object;
    if (!object)
        return;
    if (auto* previous = static_cast<ZuboSpecial*>(object->gameRecord))
        previous->backLinked = nullptr;
    object->gameRecord = this;
    // The hook is shared by scene objects and is set again at each link, so it is in place before
    // a linked object can go.
    SceneObject::RecordGone = LevelProp_objectGone;
}

ZuboSpecial* ZuboSpecial::OfSceneObject(const SceneObject* object) {
    return object ? static_cast<ZuboSpecial*>(object->gameRecord) : nullptr;
}

// Takes the object's present state as the start state that Reset returns to. A null object leaves
// a visible special at identity with no effect.
void ZuboSpecial::Bind(SceneObject* object) {
    sceneObject = object;
    LinkBack(object);
    // The animated bit is dropped here and comes back through TakeStartAnimation if the new object
    // has a track, so a rebound special does not keep the old object's animation state.
    flags = uint16_t(flags & ~(kZuboSpecialPhysics | kZuboSpecialStartVisible |
                               kZuboSpecialStartAwake | kZuboSpecialAnimated));
    if (!object) {
        startMatrix = worldMatrix = QoMtxIdentityRecord;
        flags |= kZuboSpecialStartVisible;
        effectIndex = -1;
        return;
    }
    // Has to come before the matrix is read: it sets the physics bit, without which GetBody
    // returns null and ReadObjectMatrix would not ask the body's object where it is.
    TakeStartState();
    // The start matrix comes from where GetWorldMatrix reads.
    if (!ReadObjectMatrix(&startMatrix)) {
        VuMtx m;
        object->GetMatrix(&m);
        startMatrix = m;
    }
    worldMatrix = startMatrix;
    effectIndex = int16_t(SpecialEffects_FindBySpecial(&object->special));
    if (const QoSceneTrack* record = GetAnimInstance())
        TakeStartAnimation(record);
}

// Reads visibility, body state and alpha from the object as they are now. The three bits are
// cleared first so that a repeated call does not keep stale ones.
void ZuboSpecial::TakeStartState() {
    flags = uint16_t(flags &
                     ~(kZuboSpecialPhysics | kZuboSpecialStartVisible | kZuboSpecialStartAwake));
    if (!sceneObject) {
        flags |= kZuboSpecialStartVisible;
        return;
    }
    if (LevelProp_carriesBody(sceneObject))
        flags |= kZuboSpecialPhysics;
    if (sceneObject->IsVisible())
        flags |= kZuboSpecialStartVisible;
    // Depends on the physics bit set just above, because IsBodyAwake goes through GetBody.
    if (IsBodyAwake())
        flags |= kZuboSpecialStartAwake;
    // The object's alpha byte becomes a fraction, so 51 is kept as 0.2. SetAlpha converts it back
    // on a reset.
    startAlpha = float(sceneObject->alpha) / 255.0f;
}

// Records how the track stands now as the state to reset to. Track flags are first turned into
// progress bits, then moved up by four into the start bits, replacing the former three.
void ZuboSpecial::TakeStartAnimation(const QoSceneTrack* record) {
    flags |= kZuboSpecialAnimated;
    flags = uint16_t((flags & ~kLevelPropStartAnimBits) |
                     ((ZuboProgress_FromTrack(record->flags) << kLevelPropStartShift) &
                      kLevelPropStartAnimBits));
    startTime = record->time;
    startSpeed = record->rate;
}

// Gives the special a track of its own, which GetAnimInstance then prefers to the scene's. The
// track is copied, but the clip is kept as a pointer and has to outlive its use here. A null
// record changes nothing.
void ZuboSpecial::SetOwnAnimation(const QoSceneTrack* record, const void* clip) {
    if (!record)
        return;
    // A second call reuses the block, so pointers to the track obtained earlier stay valid but see
    // the new contents.
    if (!ownAnim)
        ownAnim = new ZuboSpecialAnim;
    ownAnim->record = *record;
    ownAnim->clip = clip;
    TakeStartAnimation(record);
    // Comes last because the move requires both the block and the animated bit set above.
    MoveToFrontOnce();
}

// Builds the object inside the special's own storage, so there is room for one at a time and the
// former one is released first. The caller still has to fill it and make it the sceneObject.
SceneObject* ZuboSpecial::MakeObject(bool standAlone) {
    ReleaseObject();
    SceneObject* made;
    if (standAlone)
        made = ::new (static_cast<void*>(madeObject)) SceneInstance;
    else
        made = ::new (static_cast<void*>(madeObject)) SceneObject;
    madeObjectLive = true;
    return made;
}

// Ends what the special itself brought into being: the duplicate, the object in its own storage,
// or neither. An object that was merely bound is left alone.
void ZuboSpecial::ReleaseObject() {
    // The member is cleared before the copy is told to go, so a second call finds nothing to
    // remove.
    if (SceneObject* copy = copiedObject) {
        copiedObject = nullptr;
        if (sceneObject == copy)
            sceneObject = nullptr;
        // A copy its slot's manager held goes with the slot: told to remove
        // itself only while the manager still lists it.
        if (!copiedListed || LevelProp_slotLists(copiedSlot, copy))
            copy->OnRemoved();
    }
    if (!madeObjectLive)
        return;
    // The storage is raw bytes, so the pointer to the live object is recovered through launder.
    // The destructor is called by hand because the memory belongs to the special and must not be
    // freed.
    SceneObject* made = std::launder(reinterpret_cast<SceneObject*>(madeObject));
    if (sceneObject == made)
        sceneObject = nullptr;
    made->~SceneObject();
    madeObjectLive = false;
}

// Builds a run-time copy in steps: settings, scene object, name and effect, animation, placement,
// and last the list. A null definition gives null; a null matrix places the copy at identity.
ZuboSpecial* ZuboSpecial::CreateFromDefinition(const ZuboSpecial* definition,
                                               ZuboSpecialList* owner, const QoMtx* matrix,
                                               int32_t noOwnAnimation) {
    if (!definition)
        return nullptr;
    auto* special = new ZuboSpecial(nullptr);
    // The masked-out bits describe what has happened to the definition's own object, such as
    // having been pushed or moved to the front. The copy starts without them, and enabled even if
    // the definition is not.
    special->flags =
        uint16_t(((definition->flags & kZuboSpecialDefinitionBits) &
                  ~(kZuboSpecialMatrixSaved | kZuboSpecialPushed | kZuboSpecialAtFront)) |
                 kZuboSpecialEnabled);
    special->scriptFlags = definition->scriptFlags;
    special->startTime = definition->startTime;
    special->startSpeed = definition->startSpeed;
    special->speedScale = definition->speedScale;
    special->dynamic = definition->dynamic;
    special->bodyQuery = definition->bodyQuery;
    special->bodyHook = definition->bodyHook;
    // A set definition marks the special as a copy. GetAnimInstance and GetAnimClip then ignore
    // the scene's track, and the searches by name and by handle treat it differently from a scene
    // special.
    special->definition = definition;

    // The instance: a copy made by the definition's scene object (count 1,
    // flag 0x10000000), which brings a clone of its body along; where it
    // makes none (no scene manager or physics manager for its slot), a
    // stand-alone scene object kept in the special, showing the
    // definition's special.
    SceneObject* made = nullptr;
    SceneObject* source = definition->sceneObject;
    if (source) {
        ObjectCreateArgs args{1, source->GetSceneIndex(), nullptr};
        if (Placeable* copy = source->Duplicate(&args, kZuboInstanceMade)) {
            made = static_cast<SceneObject*>(copy);
            special->copiedObject = made;
            special->copiedSlot = args.sceneSlot;
            // Noted while the copy is certainly alive, so ReleaseObject can later tell a copy that
            // a manager once listed from one that was not listed at all.
            special->copiedListed = LevelProp_slotLists(args.sceneSlot, made);
        }
    }
    if (!made) {
        // With no source object either, the special still gets a valid, blank object, so the code
        // below can use made without a test.
        made = special->MakeObject(true);
        made->attributes |= kZuboInstanceMade;
        if (source) {
            made->special = source->special;
            made->alpha = source->alpha;
            made->sceneFlags =
                uint8_t(source->sceneFlags &
                        (SceneObject::kVisible | SceneObject::kDrawn | SceneObject::kCopied));
        }
    }
    // Set for duplicates and stand-alone objects alike; IsRunTimeInstance reads it.
    made->sceneFlags |= kZuboSceneRunTime;
    special->sceneObject = made;
    special->LinkBack(made);
    // The counter is shared by copies of all definitions. After a counter of 4, a copy of
    // "crate_3" is named "crate_5".
    LevelProp_uniqueName(special->name, definition->GetName(), ++g_levelPropNameCounter);
    special->effectIndex = int16_t(SpecialEffects_FindBySpecial(&made->special));

    const QoSceneTrack* record = noOwnAnimation ? nullptr : definition->GetAnimInstance();
    if (record) {
        // The copy gets its own track, so its time and flags run apart from the definition's. With
        // lastTime at 0, an update that shows another frame counts as a change and evaluates the
        // clip.
        special->ownAnim = new ZuboSpecialAnim{*record, definition->GetAnimClip()};
        QoMtxSetIdentity(&special->ownAnim->record.mtx);
        special->ownAnim->record.lastTime = 0.0f;
        special->flags |= kZuboSpecialAnimated;
    } else {
        // Without a block of its own the copy plays nothing.
        special->flags =
            uint16_t(special->flags & ~(kZuboSpecialAnimated | kLevelPropStartAnimBits));
    }

    QoMtx at = QoMtxIdentityRecord;
    // An animated copy takes the position alone and drops the rotation and scale of the matrix.
    // Given a turned matrix at 5, 0, 2, it starts unrotated at 5, 0, 2.
    if (matrix && (special->flags & kZuboSpecialAnimated)) {
        at.m[3][0] = matrix->m[3][0];
        at.m[3][1] = matrix->m[3][1];
        at.m[3][2] = matrix->m[3][2];
    } else if (matrix) {
        at = *matrix;
    }
    // startMatrix is set as well because Reset returns to it. The call that follows then places
    // the object; it cannot move the special in a list yet, as the owner is still null.
    special->startMatrix = special->worldMatrix = at;
    special->SetWorldMatrix(&at);
    made->SetVisible(1);
    // Taken after the object is placed and shown, so the start bits describe the finished copy and
    // not the bare object.
    special->TakeStartState();
    if (owner)
        owner->Link(special);
    return special;
}

void ZuboSpecial::ResetNameCounterForTests() { g_levelPropNameCounter = 0; }

// Leaves the list first, which the list's own delete loops rely on to reach their end. The link is
// cut before the object is released, so the object no longer points at a special that is being
// destroyed.
ZuboSpecial::~ZuboSpecial() {
    if (owner)
        owner->specials.Remove(this);
    owner = nullptr;
    LinkBack(nullptr);
    ReleaseObject();
    sceneObject = nullptr;
    delete ownAnim;
    ownAnim = nullptr;
}

// ---------------------------------------------------------------------------
// Matrix

bool ZuboSpecial::ReadObjectMatrix(QoMtx* out) const {
    // On false the output is left untouched. Bind uses that to fall back to the object's own
    // matrix, and GetWorldMatrix to keep the last one stored.
    if (!sceneObject)
        return false;
    // An object with a matrix (or body) of its own tells where it is; a
    // scene special where its instance was placed (the matrix SetWorldMatrix
    // writes), and nothing without an instance.
    if ((sceneObject->sceneFlags & SceneObject::kStandAlone) || GetBody()) {
        VuMtx m;
        sceneObject->GetMatrix(&m);
        *out = m;
        return true;
    }
    if (const QoMtx* placed = QoSpecialGetPlacementMtx(&sceneObject->special)) {
        *out = *placed;
        return true;
    }
    return false;
}

// Although const, this refreshes the stored worldMatrix from the object. While an animation drives
// the object the stored matrix is returned as it is, because it is the base the clip is added to;
// reading the posed object back would apply the clip twice.
const QoMtx* ZuboSpecial::GetWorldMatrix() const {
    if (!sceneObject || ((flags & kZuboSpecialAnimated) && !IsBodyAwake()))
        return &worldMatrix;
    ReadObjectMatrix(&worldMatrix);
    return &worldMatrix;
}

// A special with its own track multiplies the clip's matrix by the whole world matrix, so its
// rotation turns the motion too. A scene track takes the translation alone: a clip at x 1 over a
// world at x 10 gives x 11.
void ZuboSpecial::Combine(const QoMtx* anim, QoMtx* out) const {
    if (ownAnim) {
        QoMtxMul(out, anim, &worldMatrix);
        return;
    }
    *out = *anim;
    out->m[3][0] += worldMatrix.m[3][0];
    out->m[3][1] += worldMatrix.m[3][1];
    out->m[3][2] += worldMatrix.m[3][2];
}

void ZuboSpecial::Push(const QoMtx* m, float frameTime, int32_t flag) {
    if (!sceneObject)
        return;
    const VuMtx v{*m};
    sceneObject->SetMatrixEx(&v, frameTime, flag);
}

// Brings a special to the front, where Update looks for active ones. The at-front bit makes
// repeated calls cheap and keeps the order steady; Update clears it when the special goes idle.
// Specials without a list, without their own track, or with neither animation nor effect stay
// where they are.
void ZuboSpecial::MoveToFrontOnce() {
    if ((flags & kZuboSpecialAtFront) || !ownAnim || !owner)
        return;
    if (!(flags & kZuboSpecialAnimated) && effectIndex < 0)
        return;
    owner->specials.Remove(this);
    owner->specials.InsertBefore(this, nullptr);
    flags |= kZuboSpecialAtFront;
}

// Sets the base placement and shows the result at once. Without a track, or with the track in
// instance-matrix mode, the object goes exactly to the matrix; otherwise the current clip pose is
// laid over it.
void ZuboSpecial::SetWorldMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    worldMatrix = *matrix;
    QoSceneTrack* record = GetAnimInstance();
    if (!record || (record->flags & kQoTrackUseInstanceMtx)) {
        if (record)
            record->mtx = worldMatrix;
        Push(&worldMatrix, 0.0f, 0);
    } else {
        QoMtx anim;
        // Uses lastTime, the frame already shown, and not time, so moving the special does not
        // also advance its pose.
        QoSpecialAnimEval(GetAnimClip(), 0, record->lastTime, &anim, nullptr);
        Combine(&anim, &record->mtx);
        Push(&record->mtx, 0.0f, 0);
    }
    if (!ownAnim && sceneObject)
        QoSpecialUpdateBounds(&sceneObject->special);
    // The next UpdateAnim then rebuilds the track's matrix from the new base, even if the frame
    // has not changed.
    flags = uint16_t(flags & ~kZuboSpecialPushed);
    MoveToFrontOnce();
}

// Moves the object without writing worldMatrix or the track, so an animated special's next rebuilt
// pose still starts from the old base.
void ZuboSpecial::SetSceneMatrix(const QoMtx* matrix) {
    if (!matrix || !sceneObject)
        return;
    Push(matrix, 0.0f, 0);
    QoSpecialUpdateBounds(&sceneObject->special);
}

// Keeps the rotation and scale of the stored matrix. It does not ask the object first, so a turn
// made by the body since the last GetWorldMatrix is not picked up.
void ZuboSpecial::SetPosition(const QoVec& point) {
    QoMtx m = worldMatrix;
    m.m[3][0] = point.x;
    m.m[3][1] = point.y;
    m.m[3][2] = point.z;
    m.m[3][3] = 1.0f;
    SetWorldMatrix(&m);
}

// Works out a pose without changing the track or the object. The result is 1 when there was a
// track to evaluate; 0 means the output is the object's present matrix when relative is set and
// there is an object, else identity.
int32_t ZuboSpecial::EvalAnimMatrix(float time, QoMtx* out, int32_t relative,
                                    int32_t translationOnly, int32_t fromStart) {
    if (!out)
        return 0;
    if (!GetAnimInstance()) {
        if (relative && sceneObject) {
            VuMtx m;
            sceneObject->GetMatrix(&m);
            *out = m;
        } else {
            QoMtxSetIdentity(out);
        }
        return 0;
    }
    QoSpecialAnimEval(GetAnimClip(), 0, time, out, nullptr);
    if (relative) {
        // fromStart measures from the placement Reset returns to, otherwise from the current base.
        const QoMtx& base = fromStart ? startMatrix : worldMatrix;
        if (translationOnly) {
            out->m[3][0] += base.m[3][0];
            out->m[3][1] += base.m[3][1];
            out->m[3][2] += base.m[3][2];
        } else {
            // The product is written to out, so its former contents are copied to serve as the
            // input.
            const QoMtx anim = *out;
            QoMtxMul(out, &anim, &base);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Animation

void ZuboSpecial::SetMinAnimLevel(int32_t level, int32_t keepHigher) {
    // Sets the layer to the level, but with keepHigher leaves a layer that is already as high.
    // With level 2, a layer of 3 stays at 3; without keepHigher it drops to 2. Layer 0 is replaced
    // in both cases.
    const QoHSpecial* handle = GetHandle();
    if (!handle || !QoSpecialExists(handle))
        return;
    const int32_t current = QoSpecialGetLayer(handle);
    if (keepHigher && current != 0 && current >= level)
        return;
    QoSpecialSetLayer(handle, level);
}

// The special's own track comes first. A copy without one gets null and not the scene's track, so
// it cannot step or stop an animation that belongs to the scene special.
QoSceneTrack* ZuboSpecial::GetAnimInstance() const {
    if (ownAnim)
        return &ownAnim->record;
    return sceneObject && !definition ? QoSpecialGetAnimTrack(&sceneObject->special) : nullptr;
}

const void* ZuboSpecial::GetAnimClip() const {
    if (ownAnim)
        return ownAnim->clip;
    return sceneObject && !definition ? QoSpecialGetAnimClip(&sceneObject->special) : nullptr;
}

// Gives the length in frames, with 0 for a special that is not animated. The clip is asked first;
// the scene's stored length is a fallback for scene specials alone.
float ZuboSpecial::GetAnimLength() const {
    if (!(flags & kZuboSpecialAnimated))
        return 0.0f;
    if (const void* clip = GetAnimClip())
        return QoAnimGetNumFrames(clip);
    return (!ownAnim && !definition && sceneObject) ? QoSpecialGetAnimLength(&sceneObject->special)
                                                    : 0.0f;
}

// Jumps to a frame and poses the object at once. The time is stored even when the frame is the one
// already shown, but the pose is then skipped unless force is set.
void ZuboSpecial::SetAnimTime(float frame, bool force) {
    QoSceneTrack* record = GetAnimInstance();
    if (!record)
        return;
    record->time = frame;
    if (frame == record->lastTime && !force)
        return;
    QoMtx anim;
    QoSpecialAnimEval(GetAnimClip(), 0, frame, &anim, nullptr);
    record->lastTime = frame;
    if (record->flags & kQoTrackUseInstanceMtx)
        record->mtx = worldMatrix;
    else
        Combine(&anim, &record->mtx);
    // The background level load places its objects: no frame's motion (and
    // the frame time is the main thread's).
    const bool loading = plat::os::currentThreadId() == bgProcThreadId();
    Push(&record->mtx, loading ? 0.0f : GameFrameTime, 0);
}

// While the bit is set the track's matrix is the world matrix and the clip pose is not applied.
// SetBodyEnabled sets the same bit to hand the object to its body.
void ZuboSpecial::SetAnimHold(int32_t on) {
    if (QoSceneTrack* record = GetAnimInstance())
        record->flags = on ? (record->flags | kQoTrackUseInstanceMtx)
                           : (record->flags & ~kQoTrackUseInstanceMtx);
}

// Starting also moves the special to the front, since Update stops at the first inactive one.
// Stopping leaves it in place until Update finds it idle.
void ZuboSpecial::SetAnimPlaying(int32_t on) {
    if (QoSceneTrack* record = GetAnimInstance())
        record->flags = on ? (record->flags | kQoTrackPlaying) : (record->flags & ~kQoTrackPlaying);
    if (on)
        MoveToFrontOnce();
}

// Zero means no stop frame, and negative values become zero.
void ZuboSpecial::SetAnimStop(float frame) { animStop = frame > 0.0f ? frame : 0.0f; }

// Advances the track, picks the frame to show, evaluates the clip if that frame is new, and places
// the object. A result of 1 keeps the special among the active ones; 0 lets Update send it to the
// back.
int32_t ZuboSpecial::UpdateAnim(float dt) {
    QoSceneTrack* a = GetAnimInstance();
    if (!a)
        return effectIndex >= 0 ? 1 : 0;
    const float n = GetAnimLength();
    float frame = a->time;
    if (a->flags & kQoTrackPlaying) {
        // Clips run at 60 frames a second: a dt of 0.05 at rate 2 adds 6 frames.
        a->time += dt * 60.0f * a->rate;
        // The stop applies to forward play alone. It is tested before the hold and the loop, so a
        // looping clip stops there instead of wrapping past it.
        if (animStop > 0.0f && a->rate > 0.0f && !(a->flags & kQoTrackBackwards) &&
            a->time >= animStop) {
            a->time = animStop;
            a->flags &= ~kQoTrackPlaying;
        }
        bool shown = false;
        if (a->flags & kQoTrackHeld) {
            // While held, time counts towards holdTime and frame 0 is shown. On release the wait
            // is taken off so that play begins at frame 1: with holdTime 30, a time of 30.5
            // becomes 1.5.
            if (a->time >= a->holdTime) {
                a->flags &= ~kQoTrackHeld;
                a->time -= a->holdTime - 1.0f;
            } else {
                frame = 0.0f;
                shown = true;
            }
        }
        if (!shown) {
            const float u = a->startTime + n;
            if (a->time >= u) {
                // Frames are counted from 1, so one lap is u - 1. With n 40 and startTime 1, u is
                // 41; a time of 43 is one lap of 40 too far and becomes 3. The floor takes off
                // several laps at once after a long frame.
                if (a->flags & kQoTrackLoop) {
                    // A clip of one frame (or none) has nothing to wrap over.
                    if (u <= 1.0f)
                        a->time = 1.0f;
                    else
                        a->time -= std::floor((a->time - 1.0f) / (u - 1.0f)) * (u - 1.0f);
                    frame = a->time;
                } else {
                    // A clip that does not loop rests on its last frame and stops playing.
                    a->time = n;
                    a->flags &= ~kQoTrackPlaying;
                    frame = n;
                }
            } else if (a->time > n) {
                // Between n and u the last frame stays on show while time runs on. With n 40 and u
                // 41, a time of 40.5 shows frame 40.
                frame = n;
            } else if (a->time < 1.0f) {
                // Reached when a negative rate runs past the start: the clip rests on frame 1 and
                // stops.
                a->time = 1.0f;
                a->flags &= ~kQoTrackPlaying;
                frame = 1.0f;
            } else {
                frame = a->time;
            }
            // Time itself keeps counting as before and just the shown frame is mirrored: with n
            // 40, frame 3 shows as 38. The held frame 0 does not come through here.
            if (a->flags & kQoTrackBackwards)
                frame = n + 1.0f - frame;
        }
    }

    QoMtx evaluated;
    bool haveEvaluated = false;
    const void* clip = GetAnimClip();
    // A frame already shown is not evaluated again, which also leaves an alpha set from elsewhere
    // alone until the frame changes.
    if (frame != a->lastTime) {
        a->lastTime = frame;
        if (clip) {
            // Starts opaque in case the evaluation leaves it unset.
            float alpha = 1.0f;
            QoSpecialAnimEval(clip, 0, frame, &evaluated, &alpha);
            haveEvaluated = true;
            SetAlpha(alpha);
            flags = uint16_t(flags & ~kZuboSpecialPushed);
        }
    }

    bool pushed = false;
    // The pushed bit says that the track's matrix is up to date. When it is clear the matrix is
    // rebuilt and pushed with flag 0; otherwise the same matrix is sent again with flag 1.
    if (!(flags & kZuboSpecialPushed)) {
        if (a->flags & kQoTrackUseInstanceMtx) {
            a->mtx = *GetWorldMatrix();  // a body may have moved it
        } else {
            // The bit may have been cleared by SetWorldMatrix or Reset without a new frame, and
            // then the shown frame has to be evaluated here.
            if (!haveEvaluated)
                QoSpecialAnimEval(clip, 0, a->lastTime, &evaluated, nullptr);
            Combine(&evaluated, &a->mtx);
        }
        Push(&a->mtx, dt, 0);
        flags |= kZuboSpecialPushed;
        pushed = true;
    } else {
        Push(&a->mtx, dt, 1);
    }
    // A fresh push counts as activity, so a special that has just stopped gets one more update
    // before it is found idle.
    return ((a->flags & kQoTrackPlaying) || pushed || effectIndex >= 0) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Physics body

Entity* ZuboSpecial::GetBody() const {
    // The physics bit gates access, so a body added after the start state was taken is not seen
    // until it is taken again. The entity may be of another kind than a rigid body.
    if (!(flags & kZuboSpecialPhysics))
        return nullptr;
    auto* carrier = dynamic_cast<EntityObject*>(sceneObject);
    return carrier ? carrier->entity : nullptr;
}

// Tells whether the body is free to move, that is, not kinematic. A body that physics has put to
// sleep still counts.
int32_t ZuboSpecial::IsBodyAwake() const {
    const RigidBody* body = LevelProp_rigid(GetBody());
    return body && !body->IsKinematic() ? 1 : 0;
}

// Hands the object over between its body and its animation. Returns 0 when there is no rigid body,
// otherwise 1.
int32_t ZuboSpecial::SetBodyEnabled(int32_t on) {
    RigidBody* body = LevelProp_rigid(GetBody());
    if (!body)
        return 0;
    QoSceneTrack* record = (flags & kZuboSpecialAnimated) ? GetAnimInstance() : nullptr;
    if (on) {
        // The body, not the animation, moves the object now.
        if (record)
            record->flags |= kQoTrackUseInstanceMtx;
        body->SetKinematic(false);
        body->SyncDynamics();
        // A disabled special's body becomes movable but is not woken here.
        if (flags & kZuboSpecialEnabled)
            body->Wake();
    } else {
        if (record)
            record->flags &= ~kQoTrackUseInstanceMtx;
        if (PholmDynamics* d = body->dynamics) {
            // Velocities are cleared before the body is frozen, so it does not set off with its
            // old motion when it is enabled again.
            d->linearVelocity = PholmVec{0.0f, 0.0f, 0.0f, 0.0f};
            d->angularVelocity = PholmVec{0.0f, 0.0f, 0.0f, 0.0f};
        }
        body->SetKinematic(true);
        body->SyncDynamics();
        body->Sleep();
    }
    return 1;
}

// The motion state of a body that is not frozen; null otherwise.
static PholmDynamics* LevelProp_moving(Entity* e) {
    // The dynamics pointer may itself be null, so callers test the result once and cover a
    // missing, frozen or stateless body alike.
    RigidBody* body = LevelProp_rigid(e);
    return body && body->IsDynamic() ? body->dynamics : nullptr;
}

int32_t ZuboSpecial::SetPhysicsActive(int32_t on) {
    RigidBody* body = LevelProp_rigid(GetBody());
    if (!body)
        return 0;
    // Nothing is done when the body is already in the wanted state, so switching on a moving body
    // does not touch it. Both sides are reduced to true or false, so a value such as 2 counts as
    // on.
    if ((on != 0) == !body->IsKinematic())
        return 1;
    return SetBodyEnabled(on);
}

// A missing or frozen body reads as zero, the same as one at rest.
QoVec ZuboSpecial::GetLinearVelocity() const {
    const PholmDynamics* d = LevelProp_moving(GetBody());
    return d ? QoVec{d->linearVelocity.x, d->linearVelocity.y, d->linearVelocity.z} : QoVec{};
}

QoVec ZuboSpecial::GetAngularVelocity() const {
    const PholmDynamics* d = LevelProp_moving(GetBody());
    return d ? QoVec{d->angularVelocity.x, d->angularVelocity.y, d->angularVelocity.z} : QoVec{};
}

// Wakes the body before changing its speed. A frozen body, or a special without one, is left as it
// is.
void ZuboSpecial::AddVelocity(const QoVec& v) {
    Entity* body = GetBody();
    if (PholmDynamics* d = LevelProp_moving(body)) {
        body->Wake();
        d->linearVelocity.x += v.x;
        d->linearVelocity.y += v.y;
        d->linearVelocity.z += v.z;
    }
}

void ZuboSpecial::SetVelocity(const QoVec* v) {
    if (PholmDynamics* d = v ? LevelProp_moving(GetBody()) : nullptr) {
        GetBody()->Wake();
        d->linearVelocity = PholmVec{v->x, v->y, v->z, 0.0f};
    }
}

// Adds to the spin without a Wake, unlike AddVelocity.
void ZuboSpecial::AddAngularVelocity(const QoVec& v) {
    if (PholmDynamics* d = LevelProp_moving(GetBody())) {
        d->angularVelocity.x += v.x;
        d->angularVelocity.y += v.y;
        d->angularVelocity.z += v.z;
    }
}

void ZuboSpecial::SetAngularVelocity(const QoVec& v) {
    if (PholmDynamics* d = LevelProp_moving(GetBody()))
        d->angularVelocity = PholmVec{v.x, v.y, v.z, 0.0f};
}

// The fourth component tells the two apart: 0 for the force, a direction, and 1 for the point, a
// position.
void ZuboSpecial::AddForceAtPoint(const QoVec& force, const QoVec& point) {
    if (PholmDynamics* d = LevelProp_moving(GetBody()))
        d->AddForceAtPoint(PholmVec{force.x, force.y, force.z, 0.0f},
                           PholmVec{point.x, point.y, point.z, 1.0f});
}

// The result is the hook's own; 0 is returned when there is no body or no hook.
int32_t ZuboSpecial::CallBodyHook(int32_t value) {
    if (!GetBody() || !bodyHook)
        return 0;
    return bodyHook(this, value);
}

// Without a body or a query the answer is 1, the opposite default to CallBodyHook's.
int32_t ZuboSpecial::BodyQuery() {
    if (!GetBody() || !bodyQuery)
        return 1;
    return bodyQuery(this);
}

// ---------------------------------------------------------------------------
// State

void ZuboSpecial::Reset(ZuboSpecialProgress* record) {
    // Done for both ways of resetting, so a special with its own track is back among those Update
    // visits.
    MoveToFrontOnce();
    flags = uint16_t(flags & ~kZuboSpecialPushed);
    if (record) {
        record->Restore(this);
        return;
    }
    // Not through a start-state record: its Restore sets the hold with the
    // animation bits after the body, where this releases it before.
    flags |= kZuboSpecialEnabled;
    if (sceneObject) {
        sceneObject->SetVisible(1);
        SetAlpha(startAlpha);
    }
    // Runs while a hold may still be set. Whichever pose it pushes, the pushed bit it clears makes
    // the next UpdateAnim rebuild the matrix after the hold has been released.
    SetWorldMatrix(&startMatrix);
    SetAnimHold(0);
    RestoreBodyEnabled();
    QoSceneTrack* a = (flags & kZuboSpecialAnimated) ? GetAnimInstance() : nullptr;
    if (!a)
        return;
    const uint32_t bits =
        ZuboProgress_ToTrack(kZuboProgressPlaying | kZuboProgressPreRoll | kZuboProgressLoop);
    // Only playing, pre-roll and loop go back to their start values; other track flags are kept.
    a->flags = (a->flags & ~bits) | ZuboProgress_ToTrack(StartAnimProgress());
    SetAnimTime(startTime);
    a->rate = startSpeed;
}

// Clamps to the byte range before converting, as a float outside it has no defined byte value.
// Fractions are cut, so 0.5 gives 127.
void ZuboSpecial::SetAlpha(float alpha) {
    if (sceneObject)
        sceneObject->alpha = uint8_t(alpha >= 1.0f ? 255.0f : alpha > 0.0f ? alpha * 255.0f : 0.0f);
}

uint16_t ZuboSpecial::StartAnimProgress() const {
    return uint16_t((flags & kLevelPropStartAnimBits) >> kLevelPropStartShift);
}

// ---------------------------------------------------------------------------
// Level helpers

void ZuboSpecial::GetScenePosition(QoVec* out) const {
    if (!out)
        return;
    // The scene's position is preferred because it includes the animation. The special's own
    // position is used when there is no object or the scene gives none.
    const QoHSpecial* handle = GetHandle();
    if (const float* at = handle ? QoSpecialGetPos(handle) : nullptr)
        *out = QoVec{at[0], at[1], at[2]};
    else
        *out = GetPosition();
}

const QoHSpecial* ZuboSpecial::GetHandle() const {
    return sceneObject ? &sceneObject->special : nullptr;
}

// A copy has its numbered name in the special; a scene special leaves that empty and uses the name
// behind its handle. The result may be null, so searches test it before comparing.
const char* ZuboSpecial::GetName() const {
    if (name[0])
        return name;
    const QoHSpecial* handle = GetHandle();
    return handle ? QoSpecialGetName(handle) : nullptr;
}

bool ZuboSpecial::IsRunTimeInstance() const {
    return sceneObject && (sceneObject->sceneFlags & kZuboSceneRunTime);
}

// While the handle has an instance, that holds the setting; otherwise the special's own field
// does. SetDynamic chooses in the same way, so both look at the same place.
int32_t ZuboSpecial::IsDynamic() const {
    const QoHSpecial* handle = GetHandle();
    if (handle && QoSpecialGetInstance(handle))
        return QoSpecialIsDynamic(handle);
    return dynamic;
}

void ZuboSpecial::SetDynamic(int32_t on) {
    const QoHSpecial* handle = GetHandle();
    if (handle && QoSpecialGetInstance(handle)) {
        QoSpecialSetDynamic(handle, on);
        return;
    }
    dynamic = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// ZuboSpecialList

ZuboSpecialList::~ZuboSpecialList() {
    // Each delete takes the special out of this list, so Head moves on until the list is empty.
    while (ZuboSpecial* special = specials.Head())
        delete special;
}

// Moves the special to the end of this list, leaving its former one first. The index is the count
// before insertion, so the fourth special gets 3. Later moves within the list do not change it,
// which lets progress records find their special.
void ZuboSpecialList::Link(ZuboSpecial* special) {
    if (!special)
        return;
    if (special->owner)
        special->owner->specials.Remove(special);
    special->owner = this;
    special->index = uint16_t(specials.Count());
    specials.InsertAfter(special, nullptr);
}

void ZuboSpecialList::Clear() {
    while (ZuboSpecial* special = specials.Head())
        delete special;
    activeCount = 0;
}

// A special that belongs to another list, or to none, is left alone.
void ZuboSpecialList::Delete(ZuboSpecial* special) {
    if (special && special->owner == this)
        delete special;
}

// Disabled and unnamed specials are skipped. A scene special is returned as soon as it is met,
// while the first matching copy is kept until the whole list has been searched.
ZuboSpecial* ZuboSpecialList::FindByName(const char* name) const {
    if (!name)
        return nullptr;
    // A copy's numbered name may equal a scene special's own: the latter wins.
    ZuboSpecial* copy = nullptr;
    for (ZuboSpecial* special = Head(); special; special = special->Next()) {
        const char* own = special->GetName();
        if (!special->IsEnabled() || !own || QoStrICmp(own, name) != 0)
            continue;
        if (!special->definition)
            return special;
        if (!copy)
            copy = special;
    }
    return copy;
}

SceneObject* ZuboSpecial_KinematicBodyOf(const QoHSpecial* special) {
    if (!special)
        return nullptr;
    const void* owner = QoSpecialGetOwner(special);
    if (!owner)
        return nullptr;
    for (int32_t slot = 0; slot < kLevelEditorSceneSlots; ++slot) {
        PholmManager* physics = PholmManager_ForSlot(slot);
        if (!physics)
            continue;
        for (SceneObject* o = physics->rigidObjects.Head(); o;
             o = o->CSListLink<SceneObject>::Next()) {
            // The owner is an untyped address of the Placeable part, so the object is converted to
            // that base before comparing; other bases may lie at other addresses.
            if (static_cast<Placeable*>(o) != owner)
                continue;
            const Entity* body = static_cast<EntityObject*>(o)->entity;
            // The first match settles the answer: an object whose body is missing or not kinematic
            // gives null and the search ends.
            return body && PholmManager_MotionClass(body) == kPholmMotionKinematic ? o : nullptr;
        }
    }
    return nullptr;
}

ZuboSpecial* ZuboSpecialList::FindBySpecial(const QoHSpecial* handle) const {
    if (!handle)
        return nullptr;
    // A copy made from a definition shares its handle but is never the
    // scene special's own.
    for (ZuboSpecial* special = Head(); special; special = special->Next())
        if (!special->definition && special->IsEnabled() &&
            QoSpecialSameHandle(special->GetHandle(), handle))
            return special;
    return nullptr;
}

// Each axis is compared by itself, so the reach is a box and not a ball: a point off by 0.009 on
// all three axes still matches, though it is about 0.0156 away. The first enabled special in list
// order wins.
ZuboSpecial* ZuboSpecialList::FindAtPosition(const QoVec& point) const {
    constexpr float kNear = 0.01f;
    for (ZuboSpecial* special = Head(); special; special = special->Next()) {
        if (!special->IsEnabled())
            continue;
        const QoMtx* m = special->GetWorldMatrix();
        if (std::fabs(m->m[3][0] - point.x) <= kNear && std::fabs(m->m[3][1] - point.y) <= kNear &&
            std::fabs(m->m[3][2] - point.z) <= kNear)
            return special;
    }
    return nullptr;
}

// Makes an enabled copy with its own animation where the definition has one. The owner record is
// set before Activate runs. The last argument is not used.
ZuboSpecial* ZuboSpecialList::Add(const ZuboSpecial* definition, const QoMtx* matrix,
                                  void* ownerRecord, int32_t) {
    ZuboSpecial* special = ZuboSpecial::CreateFromDefinition(definition, this, matrix, 0);
    if (special) {
        special->ownerRecord = ownerRecord;
        special->Activate();
    }
    return special;
}

// The object stays the caller's: the special neither duplicated nor built it, so its release
// leaves the object standing.
ZuboSpecial* ZuboSpecialList::Create(SceneObject* object, void* owner) {
    if (!object)
        return nullptr;
    auto* special = new ZuboSpecial(object);
    special->ownerRecord = owner;
    Link(special);
    return special;
}

// A null owner matches specials of any owner.
ZuboSpecial* ZuboSpecialList::FindByObject(const SceneObject* object, const void* owner) const {
    if (!object)
        return nullptr;
    for (ZuboSpecial* special = Head(); special; special = special->Next())
        if (special->sceneObject == object && (!owner || special->ownerRecord == owner))
            return special;
    return nullptr;
}

// Unlike FindByName this also finds disabled specials and gives copies no lower rank: the first
// match in list order is returned.
ZuboSpecial* ZuboSpecialList::FindByNameAndOwner(const char* name, const void* owner) const {
    if (!name)
        return nullptr;
    for (ZuboSpecial* special = Head(); special; special = special->Next()) {
        const char* own = special->GetName();
        if (own && QoStrICmp(own, name) == 0 && (!owner || special->ownerRecord == owner))
            return special;
    }
    return nullptr;
}

// Fills out in list order and returns how many were written, at most max. Entries past that number
// are not touched, and an empty prefix finds nothing instead of everything.
int32_t ZuboSpecialList::FindAllByPrefix(const char* prefix, ZuboSpecial** out, int32_t max) const {
    if (!prefix || !prefix[0] || !out || max <= 0)
        return 0;
    const int32_t length = int32_t(std::strlen(prefix));
    int32_t found = 0;
    for (ZuboSpecial* special = Head(); special && found < max; special = special->Next()) {
        const char* own = special->GetName();
        if (own && QoStrNICmp(own, prefix, length) == 0)
            out[found++] = special;
    }
    return found;
}

// Matches the entity by address, whatever its kind.
ZuboSpecial* ZuboSpecialList::FindByBody(const Entity* body) const {
    if (!body)
        return nullptr;
    for (ZuboSpecial* special = Head(); special; special = special->Next())
        if ((special->GetFlags() & kZuboSpecialPhysics) && special->GetBody() == body)
            return special;
    return nullptr;
}

void ZuboSpecialList::Update(float dt) {
    activeCount = 0;
    // The active specials lead the list; one that goes back behind the last
    // is not met again this frame.
    const int32_t n = Count();
    ZuboSpecial* special = Head();
    // The count limits the walk. With A, B and C active and A sent behind C, the step after C
    // leads to A again, but three have then been visited and the loop ends.
    for (int32_t visited = 0; special && visited < n && special->IsActive(); ++visited) {
        // Taken before the special can move, as its own link would then lead from its new place.
        ZuboSpecial* next = special->Next();
        ++activeCount;
        bool animates = false;
        // A body moves a held special: its own clip waits.
        const bool held = special->GetBody() && special->ownAnim &&
                          (special->ownAnim->record.flags & kQoTrackUseInstanceMtx);
        if (!held && special->GetAnimInstance())
            animates = special->UpdateAnim(dt) != 0;
        // An effect keeps a special active without animation. Clearing the at-front bit is what
        // allows MoveToFrontOnce to bring the special back later.
        if (!animates && special->effectIndex < 0) {
            specials.Remove(special);
            specials.InsertAfter(special, nullptr);
            special->flags = uint16_t(special->flags & ~kZuboSpecialAtFront);
        }
        special = next;
    }
}

SpecialSystemProgress::SpecialSystemProgress(ZuboSpecialList* list) {
    // Slots are addressed by the special's index and start out null. A special whose index is
    // beyond the count, or whose slot is already filled, gets no record of its own.
    count = list ? list->Count() : 0;
    const int32_t room = count > 2 ? count : 2;
    items = new ZuboSpecialProgress*[size_t(room)]();
    for (ZuboSpecial* special = list ? list->Head() : nullptr; special; special = special->Next())
        if (special->index < count && !items[special->index])
            items[special->index] = ZuboSpecialList::MakeProgress(special);
}

SpecialSystemProgress::~SpecialSystemProgress() {
    // Slots without a record are null, which delete accepts.
    for (int32_t i = 0; items && i < count; ++i)
        delete items[i];
    delete[] items;
}

// The constructor makes records holding the start state, and StoreProgress then writes the present
// state into them. An empty list gives null; otherwise the caller owns the result.
SpecialSystemProgress* ZuboSpecialList::CreateProgress() {
    if (Count() == 0)
        return nullptr;
    auto* progress = new SpecialSystemProgress(this);
    StoreProgress(progress);
    return progress;
}

void ZuboSpecialList::StoreProgress(SpecialSystemProgress* progress) {
    // A null progress makes the walk start at null, so nothing is stored.
    for (ZuboSpecial* special = progress ? Head() : nullptr; special; special = special->Next())
        if (ZuboSpecialProgress* item = progress->Item(special->index))
            item->Capture(special);
}

void ZuboSpecialList::StoreInitialProgress(SpecialSystemProgress* progress) {
    for (ZuboSpecial* special = progress ? Head() : nullptr; special; special = special->Next())
        if (ZuboSpecialProgress* item = progress->Item(special->index))
            item->CaptureStart(special);
}

// A null progress, or a special without a record, resets to the start state instead.
void ZuboSpecialList::RestoreProgress(SpecialSystemProgress* progress) {
    // Restoring moves specials to the front: each is visited once.
    const int32_t n = Count();
    ZuboSpecial* special = Head();
    for (int32_t done = 0; special && done < n; ++done) {
        // Read before Reset, which may move the special to the front and so change what follows
        // it.
        ZuboSpecial* next = special->Next();
        special->Reset(progress ? progress->Item(special->index) : nullptr);
        special = next;
    }
}

void ZuboSpecialList::ResetAll(const Restore* records, int32_t count) {
    // Records go by special, not by place: a reset moves specials to the
    // front. Those already reset are passed by.
    const int32_t n = Count();
    ZuboSpecial* special = Head();
    for (int32_t done = 0; special && done < n; ++done) {
        ZuboSpecial* next = special->Next();
        ZuboSpecialProgress* record = nullptr;
        // The search ends at the first entry for this special that has a record. Specials without
        // one go back to their start state.
        for (int32_t i = 0; records && i < count && !record; ++i)
            if (records[i].special == special)
                record = records[i].record;
        special->Reset(record);
        special = next;
    }
}

// Picks the record type by whether the special is animated and whether its matrix is saved, so
// those bits have to be settled before the call. The record starts out with the start state, and
// the caller owns it.
ZuboSpecialProgress* ZuboSpecialList::MakeProgress(ZuboSpecial* special) {
    if (!special)
        return nullptr;
    const bool anim = (special->flags & kZuboSpecialAnimated) != 0;
    const bool matrix = (special->flags & kZuboSpecialMatrixSaved) != 0;
    ZuboSpecialProgress* record;
    if (anim)
        record = matrix ? static_cast<ZuboSpecialProgress*>(new ZuboSpecialProgress_Anim_Matrix)
                        : new ZuboSpecialProgress_Anim_NoMatrix;
    else
        record = matrix ? static_cast<ZuboSpecialProgress*>(new ZuboSpecialProgress_NoAnim_Matrix)
                        : new ZuboSpecialProgress_NoAnim_NoMatrix;
    record->CaptureStart(special);
    return record;
}

namespace {

// The level special object of a scene special: the listed one, else a new
// one linked to the list (made set when it is new).
ZuboSpecial* LevelPropObjectFor(ZuboSpecialList* list, const QoHSpecial& handle, void* owner,
                                bool* made) {
    // One level special object per scene special.
    if (ZuboSpecial* existing = list->FindBySpecial(&handle))
        return existing;
    // The special is made empty because its object lives in its own storage. The handle has to be
    // in the object before Bind, which reads placement, effect and animation through it.
    auto* special = new ZuboSpecial(nullptr);
    SceneObject* object = special->MakeObject(false);
    object->special = handle;
    special->Bind(object);
    special->ownerRecord = owner;
    list->Link(special);
    if (made)
        *made = true;
    return special;
}

}  // namespace

ZuboSpecial* Gizmos_MakeSpecialObject(ZuboSpecialList* list, QoScene* scene, const char* name,
                                      void* owner, const void*, bool* made) {
    // Cleared before the checks, so it is false after a failure as well as when an existing
    // special is returned.
    if (made)
        *made = false;
    if (!list || !scene || !name)
        return nullptr;
    QoHSpecial handle;
    if (!QoSpecialFind(scene, &handle, name))
        return nullptr;
    return LevelPropObjectFor(list, handle, owner, made);
}

// A handle that already has an enabled scene special in the list adds nothing.
void SpecialList_Add(void* list, const QoHSpecial* special) {
    if (list && special && QoSpecialExists(special))
        LevelPropObjectFor(static_cast<ZuboSpecialList*>(list), *special, nullptr, nullptr);
}

void SpecialList_Free(WorldInfo* world) {
    // The list's block is the level arena's: only its specials go.
    if (world && world->specialList)
        static_cast<ZuboSpecialList*>(world->specialList)->~ZuboSpecialList();
}

// Gives the index set by Link, or -1 for null and for a special in no list, whose index has no
// meaning.
int32_t ZuboSpecial_GetHitIndex(const ZuboSpecial* special) {
    return special && special->owner ? int32_t(special->index) : -1;
}
