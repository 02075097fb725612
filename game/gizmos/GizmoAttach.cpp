// Gizmo attachments (to a level object or to a character locator), the
// gizmo rotation helper and the world matrix of a level object.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vumtx.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"

// Longest pending target name kept (longer names are cut).
constexpr int32_t kGizmoAttachNameMax = 127;

// Writes the translation row, keeping the rest of the matrix.
static void GizmoAttach_putTrans(QoMtx* m, const QoVec& v) {
    m->m[3][0] = v.x;
    m->m[3][1] = v.y;
    m->m[3][2] = v.z;
}

// The pool size of a pending name's copy, asked and given back alike. The
// pool gives blocks of 4 bytes or less back as 8, so a copy takes at least 8:
// a shorter one, freed, would hand out the 4 bytes after it again.
static int32_t GizmoAttach_nameBytes(const char* text) {
    const int32_t bytes = QoStrLen(text) + 1;
    return bytes < 8 ? 8 : bytes;
}

GizmoAttachment* GizmoBase::NewAttachment() {
    FreeAttachment();
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(GizmoAttachment)),
                                        FrameworkClassAlignment<GizmoAttachment>(), nullptr)
                       : nullptr;
    if (!block)
        return nullptr;
    attachment = new (block) GizmoAttachment{};
    attachment->flags = kGizmoAttachMade;
    return attachment;
}

static void GizmoAttach_freeName(GizmoAttachment* a) {
    if (a->pendingName && g_frameworkPool)
        g_frameworkPool->FreeMem(a->pendingName, GizmoAttach_nameBytes(a->pendingName), false);
    a->pendingName = nullptr;
}

void GizmoBase::FreeAttachment() {
    if (!attachment)
        return;
    GizmoAttach_freeName(attachment);
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(attachment, int32_t(sizeof(GizmoAttachment)), false);
    attachment = nullptr;
}

void GizmoBase::ForceAttachmentUpdate() {
    if (attachment)
        attachment->flags |= kGizmoAttachForce;
}

void Gizmo_MtxFromAngles(QoMtx* out, uint16_t angleX, uint16_t angleY, uint16_t angleZ) {
    if (!out)
        return;
    QoMtxSetIdentity(out);
    QoMtxRotateZ(out, angleZ);
    QoMtxRotateX(out, angleX);
    QoMtxRotateY(out, angleY);
}

void LevelObject_GetMatrix(QoMtx* out, const void* levelObject) {
    if (!out)
        return;
    const auto* special = static_cast<const ZuboSpecial*>(levelObject);
    if (special)
        *out = *special->GetWorldMatrix();
    else
        QoMtxSetIdentity(out);
}

// ---------------------------------------------------------------------------
// Attaching

void GizmoBase::AttachToObject(WorldInfo* w, const char* objectName, int flag) {
    ZuboSpecial* target =
        (objectName && objectName[0]) ? Level_FindSpecial(nullptr, w, objectName) : nullptr;
    if (!target) {
        FreeAttachment();
        return;
    }
    GizmoAttachment* a = NewAttachment();
    if (!a)
        return;
    a->kind = kGizmoAttachObject;
    a->target = target;
    // The offset is the gizmo's position in the object's space now.
    QoMtx m, inverse;
    LevelObject_GetMatrix(&m, target);
    QoMtxInvAffine(&inverse, &m);
    QoVecMtxTransform(&a->offset, &position, &inverse);
    a->lastPosition = position;
    if (flag)
        a->flags |= kGizmoAttachForce;
}

// The live character of that name in the world's character list; null for
// none.
static GameObject* GizmoAttach_findLive(WorldInfo* w, const char* name) {
    if (!w || !w->charList || !name)
        return nullptr;
    for (int32_t i = 0; i < w->charListCount; ++i) {
        GameObject* ch = w->charList[i].character;
        if (ch && ch->name && QoStrICmp(ch->name, name) == 0)
            return ch;
    }
    return nullptr;
}

// Is character definition i used by the level (its definition loaded)?
static bool GizmoAttach_definitionInLevel(int32_t i) {
    const CharTypeInfo* t = CharList_Get(i);
    return t && t->definition;
}

static void GizmoAttach_toCharacter(GizmoBase* g, GameObject* ch, int32_t definition,
                                    int32_t locator) {
    GizmoAttachment* a = g->NewAttachment();
    if (!a)
        return;
    a->kind = kGizmoAttachCharacter;
    a->target = ch;
    a->charIndex = uint8_t(definition);
    a->locatorIndex = uint8_t(locator);
}

void GizmoBase::AttachToCharacter(WorldInfo* w, const char* characterName, int locatorIndex) {
    const bool named = characterName && characterName[0];
    // Locators are kept in a byte; a number outside the character's locator
    // table could never be followed.
    if (!named || locatorIndex < 0 || locatorIndex >= kGameObjectLocators) {
        FreeAttachment();
        return;
    }
    const bool hasCharSys = w && w->charList;
    if (hasCharSys) {
        if (GameObject* ch = GizmoAttach_findLive(w, characterName)) {
            const int32_t def = CharList_FindByName(characterName);
            GizmoAttach_toCharacter(this, ch, def >= 0 && def <= 0xFF ? def : 0, locatorIndex);
            return;
        }
        // Definitions are kept by a byte index: later ones cannot be named.
        const int32_t n = CharList_Count();
        for (int32_t i = 0; i < n && i <= 0xFF; ++i) {
            const CharTypeInfo* t = CharList_Get(i);
            if (GizmoAttach_definitionInLevel(i) && t->fileName &&
                QoStrICmp(t->fileName, characterName) == 0) {
                GizmoAttach_toCharacter(this, nullptr, i, locatorIndex);
                return;
            }
        }
        FreeAttachment();
        return;
    }
    // No character system yet: keep the name until ResolveAttachment.
    GizmoAttachment* a = NewAttachment();
    if (!a)
        return;
    a->kind = kGizmoAttachCharacter;
    a->locatorIndex = uint8_t(locatorIndex);
    char cut[kGizmoAttachNameMax + 1];
    QoStrNCpy(cut, characterName, kGizmoAttachNameMax + 1);
    const int32_t bytes = GizmoAttach_nameBytes(cut);
    if (auto* copy = static_cast<char*>(g_frameworkPool->AllocMem(bytes, 4, nullptr))) {
        QoStrNCpy(copy, cut, bytes);
        a->pendingName = copy;
    }
}

void GizmoBase::ResolveAttachment(WorldInfo* w) {
    GizmoAttachment* a = attachment;
    if (!a || !a->pendingName)
        return;
    if (a->kind != kGizmoAttachCharacter) {
        GizmoAttach_freeName(a);
        return;
    }
    char name[kGizmoAttachNameMax + 1];
    QoStrNCpy(name, a->pendingName, kGizmoAttachNameMax + 1);
    const int32_t locator = a->locatorIndex;
    GizmoAttach_freeName(a);
    AttachToCharacter(w, name, locator);
}

// ---------------------------------------------------------------------------
// Following the target

int GizmoBase::ApplyAttachment(QoMtx* matrix, QoVec* outPosition, int zeroTranslation) {
    GizmoAttachment* a = attachment;
    if (!a || !matrix)
        return 0;
    if (a->kind == kGizmoAttachObject) {
        if (!a->target)
            return 0;
        QoMtx t;
        LevelObject_GetMatrix(&t, a->target);
        QoMtxMul(matrix, matrix, &t);
        const QoVec zero = {};
        if (!outPosition && zeroTranslation) {
            GizmoAttach_putTrans(matrix, zero);
            return 1;
        }
        const QoVec p = QoVecMtxTransform(a->offset, t);
        GizmoAttach_putTrans(matrix, p);
        if (outPosition)
            *outPosition = p;
        if (zeroTranslation)
            GizmoAttach_putTrans(matrix, zero);
        return 1;
    }
    if (a->kind != kGizmoAttachCharacter)
        return 0;
    // A name not yet resolved names no definition: nothing to follow yet.
    if (a->pendingName)
        return 0;
    auto* ch = static_cast<GameObject*>(a->target);
    if (!ch) {
        const CharTypeInfo* t = CharList_Get(a->charIndex);
        if (t && t->fileName)
            ch = GizmoAttach_findLive(Gizmo_GetWorld(this), t->fileName);
        a->target = ch;
    }
    if (!ch || !ch->locatorsPosed || a->locatorIndex >= kGameObjectLocators)
        return 0;
    QoMtxMul(matrix, matrix, &ch->locators[a->locatorIndex]);
    if (outPosition)
        QoMtxGetTrans(matrix, outPosition);
    if (zeroTranslation) {
        const QoVec zero = {};
        GizmoAttach_putTrans(matrix, zero);
    }
    return 1;
}

int GizmoBase::UpdateAttachmentPosition() {
    GizmoAttachment* a = attachment;
    if (!a || a->kind != kGizmoAttachObject || !a->target)
        return 0;
    QoMtx t;
    LevelObject_GetMatrix(&t, a->target);
    const QoVec p = QoVecMtxTransform(a->offset, t);
    const bool moved =
        p.x != a->lastPosition.x || p.y != a->lastPosition.y || p.z != a->lastPosition.z;
    if (!(a->flags & kGizmoAttachForce) && !moved)
        return 0;
    a->flags &= uint8_t(~kGizmoAttachForce);
    a->lastPosition = p;
    return 1;
}

int GizmoBase::IsAttachmentActive() {
    GizmoAttachment* a = attachment;
    if (!a || !a->target)
        return 0;
    if (a->kind == kGizmoAttachObject) {
        auto* special = static_cast<ZuboSpecial*>(a->target);
        const QoSceneTrack* anim = special->GetAnimInstance();
        return anim && (anim->flags & kQoTrackPlaying) ? 1 : 0;
    }
    if (a->kind == kGizmoAttachCharacter) {
        const auto* ch = static_cast<const GameObject*>(a->target);
        return (ch->charFlags & kCharFlagActive) && !ch->inactive ? 1 : 0;
    }
    return 0;
}
