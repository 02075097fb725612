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

class CharAttachmentAnim {
public:
    CharAnimEntry* owner = nullptr;
    uint8_t packedMasks[kCharAnimPackedVariants] = {};
    uint8_t packedMask = 0;
};
