// Attachments: their resources, the definition's lookups over them, and the
// attachment instances of character instances.
#include "dovidaz/charsys/CharAttachment.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qoext.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysModule.h"

namespace {

int32_t CharAttachment_jointBytes(int32_t count) { return count * int32_t(sizeof(QoMtx)); }

// Clears both fields through their addresses, so joints and the count cannot disagree and a second
// call does nothing. The count must still be the one allocated with, as the pool is told the
// block's size.
void CharAttachment_freeJoints(QoMtx** joints, int32_t* count) {
    MemoryManager* pool = CharSys_GetAllocator();
    if (*joints && *count > 0 && pool)
        pool->FreeMem(*joints, CharAttachment_jointBytes(*count));
    *joints = nullptr;
    *count = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Attachments

void CharAttachment::Request() {
    int32_t fileType;
    int32_t kind;
    if (attachmentType == kCharAttachmentSceneObject) {
        fileType = kQoFileTypeScene;
        kind = kResourceScene;
    } else if (attachmentType == kCharAttachmentAnimated) {
        fileType = kQoFileTypeModel;
        kind = kResourceCharacter;
    } else {
        return;
    }
    if (!resourceFile || !resourceFile[0])
        return;
    char path[kCharSysResourcePathMax];
    if (!CharSys_ResourcePath(path, resourceFile, fileType, "attachment"))
        return;
    ResourceKey key;
    key.Init(path, nullptr, kind, owner ? owner->cache : nullptr, 1);
    // Acquired into a local handle first, so the early returns above leave the previous resource
    // in place and only the final Assign replaces it.
    ResourceEntryPtr acquired;
    ResourceCache::Acquire(acquired, key, false);
    resource.Assign(acquired);
}

void CharAttachment::Unload(bool keepResource) {
    // Must come before the Reset, because the resource can only pass to the kept handle while this
    // one still has it.
    CharSys_KeepResource(&keptResource, resource, keepResource);
    resource.Reset();
}

void CharAttachment::Retarget(const char* newResourceFile, const char* newObjectName) {
    // Both copies are made before the old strings are freed, so a caller may pass this
    // attachment's own resourceFile or objectName to change just one of the two.
    char* fileCopy = CharSysStrDup(newResourceFile);
    char* nameCopy = CharSysStrDup(newObjectName);
    CharSysStrFree(resourceFile);
    CharSysStrFree(objectName);
    resourceFile = fileCopy;
    objectName = nameCopy;
    // Without a load hold only the strings change, and the next Request uses the new file. With
    // one, the old resource is offered to the kept handle before the new one is requested.
    if (owner && owner->useCount > 0) {
        Unload(true);
        Request();
    }
}

void CharAttachment::Reload() {
    Unload(false);
    Request();
}

bool CharAttachment::FindSpecial(QoHSpecial* handle) const {
    if (!handle)
        return false;
    *handle = QoHSpecial{};
    // The handle is already emptied here, so these early returns leave no old special in it. An
    // animated attachment's resource is a model and has no specials to search.
    if (attachmentType != kCharAttachmentSceneObject || !resource.IsLoaded())
        return false;
    QoScene* scene = resource.GetScene();
    return scene && objectName && QoSpecialFind(scene, handle, objectName) != 0;
}

Placeable* CharAttachment::CopySceneObject() const {
    QoHSpecial special;
    if (!FindSpecial(&special))
        return nullptr;
    SceneObject* source = SceneObject_FindForSpecial(&special);
    if (!source)
        return nullptr;
    ObjectCreateArgs args{1, -1, nullptr};
    return source->Duplicate(&args, 0);
}

void CharAttachment_OnPropertyChanged(CharAttachment* attachment, const char* propertyName) {
    if (!attachment)
        return;
    // The name plays no part in loading, so a rename needs only the new hash, with no reload and
    // no event. A null property name is treated as any other change and reloads.
    if (propertyName && std::strcmp(propertyName, "Name") == 0) {
        attachment->nameHash = uint32_t(QoStrHash(attachment->name));
        return;
    }
    attachment->Reload();
    FrameworkEventData record = {0, 0xFFFFFFFFu, -1, 0};
    FrameworkSendEvent(kCharAttachmentChangedEvent, &record);
}

CharAttachment* CharDef::FindAttachment(const char* attachmentName) const {
    // Compares stored hashes and never the text, so a changed name is found once it has been
    // hashed again, as CharDef::Bind and a "Name" property change do. With duplicates the first in
    // the list wins.
    const uint32_t hash = uint32_t(QoStrHash(attachmentName));
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        CharAttachment* attachment = CMList<CharAttachment*>::NodeOf(l)->value;
        if (attachment && attachment->nameHash == hash)
            return attachment;
    }
    return nullptr;
}

const char* CharDef::GetAttachmentFiles(const char* attachmentName, const char** objectName) const {
    const CharAttachment* attachment = FindAttachment(attachmentName);
    if (!attachment)
        return nullptr;
    // Both results point at the attachment's own strings, which Retarget frees, so they must not
    // be kept across it. When no attachment matches, objectName is left unwritten.
    if (objectName)
        *objectName = attachment->objectName;
    return attachment->resourceFile;
}

void CharDef::RequestAttachments() {
    for (CSListLinkBase* l = attachments.head; l; l = l->next)
        if (CharAttachment* attachment = CMList<CharAttachment*>::NodeOf(l)->value)
            attachment->Request();
}

void CharDef::RetargetAttachments(const char* attachmentName, const char* path,
                                  const char* shortName) {
    const uint32_t hash = uint32_t(QoStrHash(attachmentName));
    // Goes on past the first match, unlike FindAttachment, so attachments that share a name all
    // get the new files.
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        CharAttachment* attachment = CMList<CharAttachment*>::NodeOf(l)->value;
        if (attachment && attachment->nameHash == hash)
            attachment->Retarget(path, shortName);
    }
}

void CharDef::ReleaseAttachments() {
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        if (CharAttachment* attachment = CMList<CharAttachment*>::NodeOf(l)->value)
            attachment->Unload(false);
    }
}

// ---------------------------------------------------------------------------
// Attachment instances

void* CharAttachmentInst::operator new(size_t size) noexcept {
    // As the operator is noexcept, a null result makes the new expression yield null without
    // running the constructor, which the check in AddAttachment relies on.
    MemoryManager* pool = CharSys_GetAllocator();
    return pool ? pool->AllocMem(int32_t(size), 16) : nullptr;
}

void CharAttachmentInst::operator delete(void* block, size_t size) {
    if (block)
        if (MemoryManager* pool = CharSys_GetAllocator())
            pool->FreeMem(block, int32_t(size));
}

CharAttachmentInst::CharAttachmentInst(CharInst* ownerInstance, CharAttachment* data)
    : owner(ownerInstance), attachment(data) {
    QoMtxSetIdentity(&world);
    if (attachment && attachment->attachmentType == kCharAttachmentSceneObject) {
        sceneObject = attachment->CopySceneObject();
        if (sceneObject)
            sceneObject->SetVisible(0);
    } else if (attachment && attachment->attachmentType == kCharAttachmentAnimated) {
        jointMask = kAllJoints;
    }
    // Runs after the copy is made, so the copy is placed and the joint matrices are built at once,
    // and the instance can be drawn before the next UpdateAttachments.
    Update();
}

CharAttachmentInst::~CharAttachmentInst() {
    if (sceneObject)
        sceneObject->OnRemoved();
    sceneObject = nullptr;
    CharAttachment_freeJoints(&joints, &jointCount);
}

QoScene* CharAttachmentInst::GetModel() const {
    if (!attachment || attachment->attachmentType != kCharAttachmentAnimated ||
        !attachment->resource.IsLoaded())
        return nullptr;
    QoScene* model = attachment->resource.GetCharacterModel();
    // With modelVariant 2, a model without a variant table yields its variant 2, while one with a
    // table is returned whole. Update compares the joint count each time because it can change
    // with the model.
    if (model && owner && owner->modelVariant != -1 && !QoSceneHasVariantTable(model))
        return QoSceneSelectVariant(model, owner->modelVariant, 0);
    return model;
}

bool CharAttachmentInst::IsShown() const {
    if (!attachment || attachment->layer == -1)
        return true;
    // Layer numbers wrap at 32: layer 33 tests bit 1, since 33 & 31 is 1. Layer -1 has returned
    // above and is shown even without an owner.
    return owner && ((owner->layerMask >> (uint32_t(attachment->layer) & 31u)) & 1u) != 0;
}

void CharAttachmentInst::Update() {
    if (!owner || !attachment)
        return;
    QoMtx locator;
    if (owner->GetJointMatrix(attachment->locator, &locator))
        QoMtxMul(&world, &locator, &owner->world);
    else
        world = owner->world;  // no locator matrix: the character's own
    if (attachment->attachmentType == kCharAttachmentAnimated) {
        QoScene* model = GetModel();
        const QoCharModel* charModel = model ? QoSceneCharModel(model) : nullptr;
        const int32_t n = charModel ? QoSceneJointCount(model) : 0;
        if (n != jointCount) {
            CharAttachment_freeJoints(&joints, &jointCount);
            MemoryManager* pool = CharSys_GetAllocator();
            if (n > 0 && pool) {
                // If this allocation fails, jointCount stays 0 and still differs from n, so the
                // next Update tries again.
                joints = static_cast<QoMtx*>(pool->AllocMem(CharAttachment_jointBytes(n), 16));
                if (joints)
                    jointCount = n;
            }
        }
        // At this point a positive jointCount equals n, and n is positive only when charModel was
        // found, so charModel is not null in the call.
        if (jointCount >= 1)
            QoSkelBuildPose(&charModel->skeleton, 0, nullptr, joints);
    } else if (attachment->attachmentType == kCharAttachmentSceneObject && sceneObject) {
        VuMtx m;
        static_cast<QoMtx&>(m) = world;
        sceneObject->SetMatrix(&m);
    }
}

void CharAttachmentInst::Draw(const QoMtx* extra) {
    if (!owner || !attachment)
        return;
    // An extra matrix takes the place of the owner's world and is not combined with it; the stored
    // world stays unchanged for later draws.
    QoMtx drawMatrix = world;
    if (extra) {
        QoMtx locator;
        if (owner->GetJointMatrix(attachment->locator, &locator))
            QoMtxMul(&drawMatrix, &locator, extra);
        else
            drawMatrix = *extra;
    }
    if (attachment->attachmentType == kCharAttachmentAnimated) {
        QoScene* model = GetModel();
        if (!model || jointCount < 1)
            return;
        // Lists the set bits in ascending order: a mask of 0x5 gives {0, 2} and a count of 2. The
        // mask has 32 bits, so 32 entries are enough.
        int16_t layers[32];
        int32_t layerCount = 0;
        for (int32_t bit = 0; bit < 32; ++bit)
            if (jointMask & (1u << bit))
                layers[layerCount++] = int16_t(bit);
        // The newest state and the one below it each give this attachment's
        // animation of their entry and their frame; the engine's joint-pose
        // evaluator reads the blend-shape animation.
        const CharAnimState* newest = owner->newestState;
        const CharAnimState* below = newest ? newest->older : nullptr;
        auto animOf = [this](const CharAnimState* s) -> const void* {
            const CharAttachmentAnim* a =
                s && s->entry ? s->entry->FindAttachmentAnim(attachment->nameHash) : nullptr;
            return a ? a->blendShapeAnim.GetAnim() : nullptr;
        };
        const void* animNew = animOf(newest);
        const void* animOld = animOf(below);
        // The factor falls as the newest state gains weight: 0.25 gives 0.75 and 1 gives 0.
        // Without a state, or with blend-shape blending turned off, it is 0 as at full weight.
        const float factor = !newest || newest->noBlendShapeBlending ? 0.0f : 1.0f - newest->weight;
        const float* const* pose = nullptr;
        // When neither state has an animation, pose stays null and the model is drawn with the
        // matrices from Update alone.
        if (animNew || animOld)
            pose = QoAnimBlendJointPoses(layerCount, layers, animNew, newest ? newest->frame : 0.0f,
                                         animOld, below ? below->frame : 0.0f, factor);
        QoDrawSkinnedModel(model, &drawMatrix, layerCount, layers, joints, pose, 0, nullptr,
                           nullptr);
    } else if (attachment->attachmentType == kCharAttachmentSceneObject && sceneObject) {
        VuMtx m;
        static_cast<QoMtx&>(m) = drawMatrix;
        sceneObject->Render(extra ? &m : nullptr);
    }
}

// ---------------------------------------------------------------------------
// The character instance's attachments

void CharInst::UpdateAttachments() {
    // Hidden attachments are updated too, so one whose layer is switched on later is already in
    // place. No null check is made, as AddAttachment lists only instances that were created.
    for (CSListLinkBase* l = attachments.head; l; l = l->next)
        CMList<CharAttachmentInst*>::NodeOf(l)->value->Update();
}

void CharInst::RenderAttachments(const QoMtx* matrix) {
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        CharAttachmentInst* inst = CMList<CharAttachmentInst*>::NodeOf(l)->value;
        if (inst->IsShown())
            inst->Draw(matrix);
    }
}

int32_t CharInst::AddAttachment(CharAttachment* attachment) {
    if (!attachment || attachment->locator == -1)
        return -1;
    auto* inst = new CharAttachmentInst(this, attachment);
    if (!inst)
        return -1;
    // ClearAttachments reaches instances through the list alone, so one that could not be listed
    // is deleted here, along with its scene copy or joint matrices.
    if (!attachments.AddTail(inst)) {
        delete inst;
        return -1;
    }
    return 0;
}

void CharInst::ClearAttachments() {
    while (attachments.head) {
        // The instance is read before its node is removed, and unlinked before it is deleted, so
        // the list never points at a deleted instance.
        CharAttachmentInst* inst = CMList<CharAttachmentInst*>::NodeOf(attachments.head)->value;
        attachments.Remove(attachments.Head());
        delete inst;
    }
}

CharAttachmentInst* CharInst::FindAttachment(const char* name) {
    const uint32_t hash = uint32_t(QoStrHash(name));
    for (CSListLinkBase* l = attachments.head; l; l = l->next) {
        CharAttachmentInst* inst = CMList<CharAttachmentInst*>::NodeOf(l)->value;
        // Reads the hash through the definition's attachment, so after a rename and rehash the
        // instance is found under the new name without being touched.
        if (inst->attachment && inst->attachment->nameHash == hash)
            return inst;
    }
    return nullptr;
}
