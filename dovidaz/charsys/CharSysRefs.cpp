/*
 * Computes the editor properties that no plain field holds. Each reference kind casts the untyped
 * object to the record it serves, so it must only be given that record type. The name kinds format
 * into a stack buffer and pass it to one shared copy helper, while the flag, mask and anim-set
 * kinds first choose the property from the code in the field-offset word. A result of 0 means
 * nothing was transferred; success gives a positive number.
 */
#include "dovidaz/charsys/CharSysRefs.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysSettings.h"

namespace {

// Room for the widest two-name format: "%.120s (%.120s)" takes at most 120 + 2 + 120 + 1
// characters and the zero, 244 bytes.
constexpr int32_t kCharSysRefsTextSize = 256;

// Copies a computed text and its zero when it fits; 0 (warning) otherwise.
int32_t CharSysRefs_putText(const char* refName, const char* text, void* destination,
                            int32_t destinationSize) {
    if (!destination)
        return 0;
    const int32_t bytes = int32_t(std::strlen(text)) + 1;
    // A text is copied whole or not at all, never cut. The count includes the zero, so "Run
    // (Fast)" has 10 characters but needs a buffer of 11. As bytes is at least 1, a zero or
    // negative size is refused here too.
    if (bytes > destinationSize) {
        QO_WARNING("character system: \"%s\" skipped: %d bytes, the buffer holds %d",
                   refName ? refName : "", int(bytes), int(destinationSize));
        return 0;
    }
    std::memcpy(destination, text, size_t(bytes));
    return bytes;
}

bool CharSysRefs_readByte(const void* source, int32_t size, uint8_t* out) {
    if (!source || size < 1)
        return false;
    *out = *static_cast<const uint8_t*>(source);
    return true;
}

bool CharSysRefs_readShort(const void* source, int32_t size, uint16_t* out) {
    if (!source || size < 2)
        return false;
    // The source is an untyped pointer that may not be aligned for a 16-bit read, hence memcpy.
    // The value is taken in the machine's own byte order.
    std::memcpy(out, source, 2);
    return true;
}

// The property codes have the top bit set; as signed 32-bit numbers they would be negative, so the
// range checks below compare them unsigned.
uint32_t CharSysRefs_code(const EdRef& ref) { return uint32_t(ref.fieldOffset); }

}  // namespace

// Bits 2 to 8 of the value become bits 0 to 6 of the mask: 0x0005 gives 0x01 and 0x01FC gives
// 0x7F, while 0x0203 gives 0 because bits 0, 1 and 9 are dropped.
uint8_t CharSysPackedMaskOf(uint16_t value) { return uint8_t((value >> 2) & 0x7F); }

// While this gives null, CharAttachmentNameRef takes its number-only form: name "Sword" with
// locator 3 reads "Sword (3)".
const char* CharAttachment_LocatorName(const CharAttachment&) {
    // Loaded character models do not name their locators yet.
    return nullptr;
}

int32_t CharMaterialMappingNameRef::GetValue(void* object, int32_t, void* destination,
                                             int32_t destinationSize) {
    if (!object)
        return 0;
    const auto* mapping = static_cast<const CharMaterialMapping*>(object);
    char text[kCharSysRefsTextSize];
    const int32_t slot = mapping->materialSlot;
    if (const char* slotName = CharSys_MaterialSlotName(slot))
        std::snprintf(text, sizeof text, "%s (%d)", slotName, int(slot));
    else
        std::snprintf(text, sizeof text, "%d", int(slot));
    // The name passed here is the reference's own member, used only in the warning about a short
    // buffer; it is not part of the text.
    return CharSysRefs_putText(name, text, destination, destinationSize);
}

int32_t CharAttachmentNameRef::GetValue(void* object, int32_t, void* destination,
                                        int32_t destinationSize) {
    if (!object)
        return 0;
    const auto* attachment = static_cast<const CharAttachment*>(object);
    char text[kCharSysRefsTextSize];
    const char* prefix = attachment->name ? attachment->name : "";
    // The space belongs to the name, so an attachment with a null name and locator 3 gives "(3)"
    // with nothing before it.
    const char* space = attachment->name ? " " : "";
    if (const char* locatorName = CharAttachment_LocatorName(*attachment))
        std::snprintf(text, sizeof text, "%.100s%s(%.100s - %d)", prefix, space, locatorName,
                      int(attachment->locator));
    else
        std::snprintf(text, sizeof text, "%.200s%s(%d)", prefix, space, int(attachment->locator));
    return CharSysRefs_putText(name, text, destination, destinationSize);
}

int32_t CharAnimEntryNameRef::GetValue(void* object, int32_t, void* destination,
                                       int32_t destinationSize) {
    if (!object)
        return 0;
    const auto* entry = static_cast<const CharAnimEntry*>(object);
    // An empty text (as an object file gives back for none) counts as none.
    const char* action = entry->action && entry->action[0] ? entry->action : nullptr;
    const char* subAction = entry->subAction && entry->subAction[0] ? entry->subAction : nullptr;
    char text[kCharSysRefsTextSize];
    // Empty texts are already null here, so the comparison gets two real strings. "Walk" with
    // "Fast" gives "Walk (Fast)", "Walk" with "walk" gives "Walk", and "Fast" as the sub action
    // alone gives "(Fast)".
    if (action && subAction && QoStrICmp(action, subAction) != 0)
        std::snprintf(text, sizeof text, "%.120s (%.120s)", action, subAction);
    else if (action)
        std::snprintf(text, sizeof text, "%.250s", action);
    else if (subAction)
        std::snprintf(text, sizeof text, "(%.250s)", subAction);
    else
        text[0] = '\0';
    // An empty text still copies its zero and returns 1, which keeps it distinct from the 0 of a
    // failure.
    return CharSysRefs_putText(name, text, destination, destinationSize);
}

int32_t CharAnimTriggerNameRef::GetValue(void* object, int32_t, void* destination,
                                         int32_t destinationSize) {
    if (!object)
        return 0;
    const auto* trigger = static_cast<const CharAnimTrigger*>(object);
    // A null must not reach "%s", so a missing type name becomes an empty text; a trigger named
    // "Step" then reads "Step ()".
    const char* type = trigger->typeName ? trigger->typeName : "";
    char text[kCharSysRefsTextSize];
    if (trigger->name && trigger->name[0])
        std::snprintf(text, sizeof text, "%.120s (%.120s)", trigger->name, type);
    else
        std::snprintf(text, sizeof text, "%.250s", type);
    return CharSysRefs_putText(name, text, destination, destinationSize);
}

namespace {

// The flag bit a flag code of CharAnimEntryRef stands for; 0 for the other codes.
uint8_t CharSysRefs_entryFlag(uint32_t code) {
    // The 0 for other codes doubles as a test: GetValue refuses such a code, while SetValue goes
    // on to the packed masks.
    switch (code) {
        case kCharAnimEntryRefSpeedMultiply:
            return kCharAnimEntrySpeedMultiply;
        case kCharAnimEntryRefCycle:
            return kCharAnimEntryCycle;
        case kCharAnimEntryRefPlayBackwards:
            return kCharAnimEntryPlayBackwards;
        case kCharAnimEntryRefMatchCycles:
            return kCharAnimEntryMatchCycles;
        case kCharAnimEntryRefResetLayers:
            return kCharAnimEntryResetLayersOnExit;
        case kCharAnimEntryRefNoBlendShapeBlend:
            return kCharAnimEntryNoBlendShapeBlend;
        default:
            return 0;
    }
}

}  // namespace

int32_t CharAnimEntryRef::GetValue(void* object, int32_t, void* destination,
                                   int32_t destinationSize) {
    const uint8_t flag = CharSysRefs_entryFlag(CharSysRefs_code(*this));
    if (!object || !destination || destinationSize < 1 || !flag)
        return 0;
    // A set flag is given as 0xFF, which has bit 0 set, so handing the byte read here back to
    // SetValue leaves the flag unchanged.
    const auto* entry = static_cast<const CharAnimEntry*>(object);
    *static_cast<uint8_t*>(destination) = (entry->flags & flag) ? 0xFF : 0;
    return 1;
}

int32_t CharAnimEntryRef::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    if (!object)
        return 0;
    auto* entry = static_cast<CharAnimEntry*>(object);
    const uint32_t code = CharSysRefs_code(*this);
    if (const uint8_t flag = CharSysRefs_entryFlag(code)) {
        uint8_t value;
        if (!CharSysRefs_readByte(source, sourceSize, &value))
            return 0;
        // Bit 0 alone decides: 1 and 0xFF set the flag, 0 and 2 clear it. The entry's other flags
        // keep their state.
        entry->flags = uint8_t((value & 1) ? entry->flags | flag : entry->flags & ~flag);
        return 1;
    }
    uint16_t value;
    // The upper bound keeps the mask index within the four variants: 0x8000000B - 0x80000008 is 3.
    // A source under two bytes is refused before the entry is touched.
    if (code < kCharAnimEntryRefFilesPacked || code > kCharAnimEntryRefLastCode ||
        !CharSysRefs_readShort(source, sourceSize, &value))
        return 0;
    // This code lies just below the variant codes and needs its own branch; subtracting
    // kCharAnimEntryRefAnimPacked from it would wrap to a huge unsigned index.
    if (code == kCharAnimEntryRefFilesPacked)
        entry->packedMask = CharSysPackedMaskOf(value);
    else
        entry->packedMasks[code - kCharAnimEntryRefAnimPacked] = CharSysPackedMaskOf(value);
    return 2;
}

int32_t CharAttachmentAnimRef::SetValue(void* object, int32_t, const void* source,
                                        int32_t sourceSize) {
    const uint32_t code = CharSysRefs_code(*this);
    uint16_t value;
    // These codes overlap those of CharAnimEntryRef with other meanings: 0x80000003 is a flag
    // there but variant 1 here (0x80000003 - 0x80000002). A code is therefore only meaningful
    // together with its reference kind.
    if (!object || code < kCharAttachmentAnimRefFilesPacked ||
        code > kCharAttachmentAnimRefLastCode || !CharSysRefs_readShort(source, sourceSize, &value))
        return 0;
    auto* anim = static_cast<CharAttachmentAnim*>(object);
    if (code == kCharAttachmentAnimRefFilesPacked)
        anim->packedMask = CharSysPackedMaskOf(value);
    else
        anim->packedMasks[code - kCharAttachmentAnimRefAnimPacked] = CharSysPackedMaskOf(value);
    return 2;
}

void* CharAnimSetRefEdRef::GetFieldPtr(void* object) {
    // Only the set property has an object to point at; the name is computed and goes through
    // GetValue. The result is also null while no anim set is loaded.
    if (!object || CharSysRefs_code(*this) != kCharAnimSetRefEdRefSet)
        return nullptr;
    return static_cast<CharAnimSetRef*>(object)->LoadedSet();
}

int32_t CharAnimSetRefEdRef::GetValue(void* object, int32_t, void* destination,
                                      int32_t destinationSize) {
    if (!object || CharSysRefs_code(*this) != kCharAnimSetRefEdRefName)
        return 0;
    const auto* ref = static_cast<const CharAnimSetRef*>(object);
    const CharAnimSet* set = ref->LoadedSet();
    // A loaded set without a name falls through to the pending name as well, so the text is empty
    // only when neither gives one.
    const char* text = set && set->name ? set->name : ref->pendingName ? ref->pendingName : "";
    return CharSysRefs_putText(name, text, destination, destinationSize);
}

int32_t CharAnimSetRefEdRef::SetValue(void* object, int32_t, const void* source,
                                      int32_t sourceSize) {
    if (!object || CharSysRefs_code(*this) != kCharAnimSetRefEdRefName)
        return 0;
    const char* text = static_cast<const char*>(source);
    // Rename receives no length, so the zero must be found within the given bytes first. Testing
    // the size before memchr keeps a negative one from turning into a huge size_t. A null text
    // skips the check and is passed on as null.
    if (text && (sourceSize < 1 || !std::memchr(text, 0, size_t(sourceSize)))) {
        QO_WARNING("character system: anim-set name not terminated within %d bytes",
                   int(sourceSize));
        return 0;
    }
    static_cast<CharAnimSetRef*>(object)->Rename(text);
    // Reports success, not the number of bytes taken from the source.
    return 1;
}

// Only an anim set counts: a file holding another object holds no set.
CharAnimSet* CharAnimSetRef::LoadedSet() const { return CharSys_LoadedAnimSet(set); }
