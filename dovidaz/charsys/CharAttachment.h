// Attachments of a character definition (objects hung on the character at a
// locator: an object of a scene file or an animated model), the attachment
// animations of an animation entry, and the attachment instances of a
// character instance.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"
#include "dovidaz/charsys/CharAnimSet.h"

class CharInst;
class Placeable;
struct QoHSpecial;
struct QoScene;

// Attachment types.
enum : int32_t {
    kCharAttachmentSceneObject = 0,  // an object of a scene file
    kCharAttachmentAnimated = 1,     // an animated model
};

// The parameters a new attachment is created from.
struct CharAttachmentParams {
    int32_t attachmentType = 0;
};

// An object hung on a definition's character at a locator.
class CharAttachment : public CharSysPooled {
public:
    CharAttachment() = default;
    // The type from the parameters, -1 without.
    CharAttachment(const CharAttachmentParams* params, CharDef* def);
    // Frees the strings; the handles are released with it (not while the
    // framework shuts down).
    virtual ~CharAttachment();
    CharAttachment(const CharAttachment&) = delete;
    CharAttachment& operator=(const CharAttachment&) = delete;

    CharDef* owner = nullptr;
    char* name = nullptr;
    uint32_t nameHash = 0;
    int32_t attachmentType = -1;
    int32_t locator = -1;          // index of the owner model's locator; -1 none
    int32_t layer = -1;            // layer-mask bit that shows it; -1 always shown
    char* resourceFile = nullptr;  // without the platform extension
    ResourceEntryPtr resource;     // type 0 the SceneResource, type 1 the CharacterResource
    ResourceEntryPtr keptResource;
    char* objectName = nullptr;  // type 0: the placed object or special in the scene

    // Type 0 with a resource file: "%s%s%s" of the root folder, the file and
    // the scene extension acquired as a scene (no folder) in the owner's
    // cache; type 1 the same with the model extension as a character model.
    // Nothing for other types or without a file.
    void Request();
    // As CharMaterialMapping::Unload for the resource and kept handles.
    void Unload(bool keepResource);
    // Copies of both texts; while the owner holds a load hold the resource
    // is kept (when nothing is kept yet), released and requested again.
    void Retarget(const char* newResourceFile, const char* newObjectName);
    // Releases the kept resource, then the resource, and requests it again.
    void Reload();
    // With a loaded scene: the scene's special named by the object name into
    // handle; true when found (false also for type 1).
    bool FindSpecial(QoHSpecial* handle) const;
    // With a loaded scene: a copy (Placeable::Duplicate with {1, -1}) of the
    // framework's placed object of that special; null without a loaded
    // scene or such an object.
    Placeable* CopySceneObject() const;
};

// The name of a locator of the attachment owner's loaded model; null while
// no model is loaded or it has no such locator.
const char* CharAttachment_LocatorName(const CharAttachment& attachment);

// An animation played on a named attachment while its entry plays.
class CharAttachmentAnim : public CharSysPooled {
public:
    CharAttachmentAnim() = default;
    explicit CharAttachmentAnim(CharAnimEntry* entry) : owner(entry) {}
    // Frees the strings; the handles are released with it (not while the
    // framework shuts down).
    virtual ~CharAttachmentAnim();
    CharAttachmentAnim(const CharAttachmentAnim&) = delete;
    CharAttachmentAnim& operator=(const CharAttachmentAnim&) = delete;

    CharAnimEntry* owner = nullptr;
    char* attachmentName = nullptr;
    uint32_t nameHash = 0;
    char* animFile = nullptr;
    char* blendShapeFile = nullptr;
    ResourceEntryPtr anim;            // AnimResource of the animation file
    ResourceEntryPtr blendShapeAnim;  // AnimResource of the blend-shape file
    uint8_t packedMasks[kCharAnimPackedVariants] = {};
    uint8_t packedMask = 0;
    uint8_t looseMasks[kCharAnimPackedVariants] = {};
    uint8_t looseMask = 0;

    // Marks the archives the owner's set needs for the packed mask and
    // hashes the attachment name.
    void Bind();
    // Both files as the owner entry loads its own (same folder, archives and
    // mask rules, with this object's masks).
    void LoadAnims();
    void ReleaseAnims();
};

// One attachment hung on one character instance: keeps the attachment's
// world matrix up to date, owns the copied scene object (type 0) or the
// animated model's joint matrices (type 1) and draws it. Blocks of the
// instance pool, 16-byte aligned.
class CharAttachmentInst {
public:
    static constexpr uint32_t kAllJoints = 0xFFFFFFFFu;

    // Type 0: the attachment's scene object copied and hidden (drawn by the
    // attachment alone); type 1: every joint animated. Then one Update.
    CharAttachmentInst(CharInst* ownerInstance, CharAttachment* data);
    // Type 0: the copy announces its removal and deletes itself; type 1: the
    // joint matrices go back to the pool.
    virtual ~CharAttachmentInst();
    CharAttachmentInst(const CharAttachmentInst&) = delete;
    CharAttachmentInst& operator=(const CharAttachmentInst&) = delete;

    // From the instance pool (null without pool or room) and back.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // The world matrix (the locator's matrix times the owner's world, or
    // the owner's world when the locator matrix cannot be had), then type 1
    // the joint matrices of the model's bind pose (remade when the model's
    // joint count changes), type 0 the copy's matrix.
    void Update();
    // Draws the attachment at its world matrix, or, with an extra matrix,
    // at the locator's matrix times that matrix. Other types draw nothing.
    void Draw(const QoMtx* extra);
    // Type 1: the model the attachment's resource holds (when a character
    // model), its sub-model of the owner's variant unless it has variants
    // of its own or the owner has none (-1). Null otherwise.
    QoScene* GetModel() const;
    // Whether the owner's layer mask lets it be drawn: layer -1, or its bit
    // (modulo 32) set.
    bool IsShown() const;

    CharInst* owner;
    CharAttachment* attachment;
    QoMtx world;
    Placeable* sceneObject = nullptr;
    QoMtx* joints = nullptr;  // 16-aligned, jointCount of them
    int32_t jointCount = 0;
    uint32_t jointMask = 0;  // joints 0 to 31 that take animation
};

// The framework event a change of an attachment's files or type broadcasts
// (the record's first two words 0 and -1).
constexpr int32_t kCharAttachmentChangedEvent = 0x8007;
// What an edit of an attachment's property does: "Name" rehashes the name;
// anything else releases both handles, loads again and broadcasts
// kCharAttachmentChangedEvent.
void CharAttachment_OnPropertyChanged(CharAttachment* attachment, const char* propertyName);
