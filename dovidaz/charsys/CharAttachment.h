// Attachments of a character definition and the attachment animations of an
// animation entry, as far as their editor properties read and write them.
#pragma once

#include <cstdint>

#include "dovidaz/charsys/CharAnimSet.h"

class CharAttachment {
public:
    CharDef* owner = nullptr;
    char* name = nullptr;
    int32_t locator = -1;  // index of the owner model's locator; -1 none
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
