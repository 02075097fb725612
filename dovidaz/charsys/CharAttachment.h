// Attachments of a character definition and the attachment animations of an
// animation entry, as far as their editor properties read and write them.
#pragma once

#include <cstdint>

#include "dovidaz/charsys/CharAnimSet.h"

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
    // Frees the strings.
    virtual ~CharAttachment();
    CharAttachment(const CharAttachment&) = delete;
    CharAttachment& operator=(const CharAttachment&) = delete;

    CharDef* owner = nullptr;
    char* name = nullptr;
    uint32_t nameHash = 0;
    int32_t attachmentType = -1;
    int32_t locator = -1;  // index of the owner model's locator; -1 none
    int32_t layer = -1;    // layer-mask bit that shows it; -1 always shown
    char* resourceFile = nullptr;
    char* objectName = nullptr;
};

// The name of a locator of the attachment owner's loaded model; null while
// no model is loaded or it has no such locator.
const char* CharAttachment_LocatorName(const CharAttachment& attachment);

// An animation played on a named attachment while its entry plays.
class CharAttachmentAnim : public CharSysPooled {
public:
    CharAttachmentAnim() = default;
    explicit CharAttachmentAnim(CharAnimEntry* entry) : owner(entry) {}
    // Frees the strings.
    virtual ~CharAttachmentAnim();
    CharAttachmentAnim(const CharAttachmentAnim&) = delete;
    CharAttachmentAnim& operator=(const CharAttachmentAnim&) = delete;

    CharAnimEntry* owner = nullptr;
    char* attachmentName = nullptr;
    uint32_t nameHash = 0;
    char* animFile = nullptr;
    char* blendShapeFile = nullptr;
    uint8_t packedMasks[kCharAnimPackedVariants] = {};
    uint8_t packedMask = 0;
    uint8_t looseMasks[kCharAnimPackedVariants] = {};
    uint8_t looseMask = 0;
};
