#include "game/gizmos/LevelProp.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"

static_assert(kZuboInstanceDynamic == kQoInstanceDynamic);

namespace {

QoMtx ZuboSpecial_identity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

}  // namespace

ZuboSpecial::ZuboSpecial() : worldMatrix(ZuboSpecial_identity()), restMatrix(worldMatrix) {
    sceneObject = &ownObject;
}

ZuboSpecial::~ZuboSpecial() = default;

ZuboAnimState* ZuboSpecial::GetAnimInstance() {
    return (flags & kZuboSpecialAnimated) ? &anim : nullptr;
}

float ZuboSpecial::GetAnimLength() const {
    return (flags & kZuboSpecialAnimated) ? clipLength : 0.0f;
}

void ZuboSpecial::SetAnimTime(float t) {
    if (!(flags & kZuboSpecialAnimated))
        return;
    anim.time = t;
    QoMtx m;
    EvalAnimMatrix(t, &m, 1, 0, 0);
    worldMatrix = m;
}

void ZuboSpecial::ApplyAnimTime(float t) {
    if (!(flags & kZuboSpecialAnimated))
        return;
    SetAnimTime(t);
    if (const QoHSpecial* handle = GetHandle(); handle && QoSpecialExists(handle))
        QoSpecialSetPos(handle, worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]);
}

void ZuboSpecial::AdvanceAnim(float frames) {
    if ((flags & kZuboSpecialAnimated) && (anim.flags & kZuboAnimPlaying) && !holdAnim)
        SetAnimTime(anim.time + anim.speed * frames);
}

void ZuboSpecial::Reset(void*) {
    worldMatrix = restMatrix;
    anim = ZuboAnimState{};
    holdAnim = 0;
    velocity = {};
    bodyActive = (flags & kZuboSpecialPhysicsDefault) ? hasBody : 0;
}

void ZuboSpecial::SetPlaying(int32_t on) {
    if (!(flags & kZuboSpecialAnimated))
        return;
    if (!on) {
        anim.flags &= ~kZuboAnimPlaying;
        return;
    }
    anim.flags |= kZuboAnimPlaying;
    if (!(flags & kZuboSpecialWoken) && hasBody)
        WakeBody();
}

void ZuboSpecial::WakeBody() {
    if (hasBody)
        bodyActive = 1;
}

void ZuboSpecial::SetPhysicsActive(int32_t on) { bodyActive = (on && hasBody) ? 1 : 0; }

void ZuboSpecial::EvalAnimMatrix(float time, QoMtx* out, int32_t, int32_t, int32_t) const {
    if (!out)
        return;
    if (!(flags & kZuboSpecialAnimated) || clipLength <= 0.0f) {
        *out = worldMatrix;
        return;
    }
    const float frames = (time < 1.0f ? 1.0f : time > clipLength ? clipLength : time) - 1.0f;
    *out = restMatrix;
    out->m[3][0] += animStep.x * frames;
    out->m[3][1] += animStep.y * frames;
    out->m[3][2] += animStep.z * frames;
}

void ZuboSpecial::SetWorldMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    worldMatrix = *matrix;
    if (const QoHSpecial* handle = GetHandle(); handle && QoSpecialExists(handle))
        QoSpecialSetMtx(handle, matrix);
}

void ZuboSpecial::SetPosition(float x, float y, float z) {
    QoMtx m = worldMatrix;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    SetWorldMatrix(&m);
}

void ZuboSpecial::SetAnimHold(int32_t on) {
    holdAnim = on ? 1 : 0;
    if (on)
        anim.flags &= ~kZuboAnimPlaying;
}

void ZuboSpecial::SetMinAnimLevel(int32_t level, int32_t keepHigher) {
    if (!keepHigher || level > animLevel)
        animLevel = level;
}

void ZuboSpecial::GetScenePosition(QoVec* out) const {
    if (!out)
        return;
    const QoHSpecial* handle = GetHandle();
    if (const float* at = handle ? QoSpecialGetPos(handle) : nullptr)
        *out = QoVec{at[0], at[1], at[2]};
    else
        *out = GetPosition();
}

const QoHSpecial* ZuboSpecial::GetHandle() const {
    return sceneObject ? &sceneObject->special : nullptr;
}

const char* ZuboSpecial::GetName() const {
    const QoHSpecial* handle = GetHandle();
    return handle ? QoSpecialGetName(handle) : nullptr;
}

bool ZuboSpecial::IsRunTimeInstance() const {
    return sceneObject && (sceneObject->sceneFlags & kZuboSceneRunTime);
}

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

ZuboSpecialList::~ZuboSpecialList() {
    while (ZuboSpecial* special = head) {
        head = special->next;
        delete special;
    }
    tail = nullptr;
}

void ZuboSpecialList::Link(ZuboSpecial* special) {
    if (!special)
        return;
    special->next = nullptr;
    special->list = this;
    (tail ? tail->next : head) = special;
    tail = special;
}

void ZuboSpecialList::Delete(ZuboSpecial* special) {
    ZuboSpecial* before = nullptr;
    for (ZuboSpecial* at = head; at; before = at, at = at->next)
        if (at == special) {
            (before ? before->next : head) = special->next;
            if (tail == special)
                tail = before;
            delete special;
            return;
        }
}

ZuboSpecial* ZuboSpecialList::FindByName(const char* name) const {
    if (!name)
        return nullptr;
    for (ZuboSpecial* special = head; special; special = special->next) {
        const char* own = special->GetName();
        if (special->enabled && own && QoStrICmp(own, name) == 0)
            return special;
    }
    return nullptr;
}

ZuboSpecial* ZuboSpecialList::FindByHandle(const QoHSpecial* handle) const {
    if (!handle)
        return nullptr;
    for (ZuboSpecial* special = head; special; special = special->next)
        if (special->enabled && QoSpecialSameHandle(special->GetHandle(), handle))
            return special;
    return nullptr;
}

ZuboSpecial* ZuboSpecialList::Add(const ZuboSpecial* definition, const QoMtx* matrix, void* owner,
                                  int32_t) {
    if (!definition)
        return nullptr;
    auto* special = new ZuboSpecial;
    if (definition->sceneObject) {
        special->ownObject.special = definition->sceneObject->special;
        special->ownObject.sceneFlags =
            uint8_t(kZuboSceneRunTime |
                    (definition->sceneObject->sceneFlags &
                     (SceneObject::kVisible | SceneObject::kDrawn | SceneObject::kCopied)));
    } else {
        special->ownObject.sceneFlags |= kZuboSceneRunTime;
    }
    special->flags = definition->flags;
    special->clipLength = definition->clipLength;
    special->animStep = definition->animStep;
    special->hasBody = definition->hasBody;
    special->owner = owner;
    const QoMtx& at = matrix ? *matrix : definition->worldMatrix;
    special->restMatrix = at;
    special->worldMatrix = at;
    Link(special);
    return special;
}

int32_t ZuboSpecialList::Count() const {
    int32_t n = 0;
    for (const ZuboSpecial* special = head; special; special = special->next)
        ++n;
    return n;
}

ZuboSpecial* Gizmos_MakeSpecialObject(ZuboSpecialList* list, QoScene* scene, const char* name,
                                      void* owner, const void*, bool* made) {
    if (made)
        *made = false;
    if (!list || !scene || !name)
        return nullptr;
    QoHSpecial handle;
    if (!QoSpecialFind(scene, &handle, name))
        return nullptr;
    // One level special object per scene special.
    if (ZuboSpecial* existing = list->FindByHandle(&handle))
        return existing;
    auto* special = new ZuboSpecial;
    special->ownObject.special = handle;
    special->owner = owner;
    if (const QoMtx* m = QoSpecialGetMtx(&handle)) {
        special->restMatrix = *m;
        special->worldMatrix = *m;
    }
    list->Link(special);
    if (made)
        *made = true;
    return special;
}
