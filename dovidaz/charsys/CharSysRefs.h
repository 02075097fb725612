// The property-reference kinds of the character system's editor classes:
// computed name texts of mappings, attachments and animation entries, the
// virtual flag and mask properties of entries and attachment animations
// (selected by a property code in the field-offset word), and the two
// properties of an anim-set reference.
#pragma once

#include <cstdint>

#include "dovidaz/Serialise/EdRef.h"

// Property codes of CharAnimEntryRef.
enum : uint32_t {
    kCharAnimEntryRefSpeedMultiply = 0x80000001u,
    kCharAnimEntryRefCycle = 0x80000002u,
    kCharAnimEntryRefPlayBackwards = 0x80000003u,
    kCharAnimEntryRefMatchCycles = 0x80000004u,
    kCharAnimEntryRefResetLayers = 0x80000005u,
    kCharAnimEntryRefNoBlendShapeBlend = 0x80000006u,
    kCharAnimEntryRefFilesPacked = 0x80000007u,
    kCharAnimEntryRefAnimPacked = 0x80000008u,  // to 0x8000000B: the four variants
    kCharAnimEntryRefLastCode = 0x8000000Bu,
};

// Property codes of CharAttachmentAnimRef.
enum : uint32_t {
    kCharAttachmentAnimRefFilesPacked = 0x80000001u,
    kCharAttachmentAnimRefAnimPacked = 0x80000002u,  // to 0x80000005: the four variants
    kCharAttachmentAnimRefLastCode = 0x80000005u,
};

// Property codes of CharAnimSetRefEdRef.
enum : uint32_t {
    kCharAnimSetRefEdRefName = 0x80000001u,
    kCharAnimSetRefEdRefSet = 0x80000002u,
};

// A mask as the editor's flag lists write it: (value >> 2) & 0x7F of a
// 16-bit value.
uint8_t CharSysPackedMaskOf(uint16_t value);

// "%s (%d)" of the mapping's slot name and number; "%d" for a slot outside
// the material-slot table.
class CharMaterialMappingNameRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
};

// The attachment's name and a space (nothing without a name), then
// "(%s - %d)" of the locator's name and number, or "(%d)" when the owner's
// model is not loaded or has no such locator.
class CharAttachmentNameRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
};

// "%s (%s)" of the entry's action and sub action when both exist and differ
// (without regard to case); the action alone when only it exists (or both
// are alike); "(%s)" of the sub action alone; else an empty text. An empty
// text counts as none.
class CharAnimEntryNameRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
};

// "%s (%s)" of a trigger's name and type name when the name is present and
// not empty, else "%s" of the type name (empty without one).
class CharAnimTriggerNameRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
};
// The flag properties of an entry read as one byte (0 clear, -1 set) and are
// written from bit 0 of the byte given; the packed-mask properties are
// written only (CharSysPackedMaskOf of the 16-bit value given).
class CharAnimEntryRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// The packed-mask properties of an attachment animation, written only.
class CharAttachmentAnimRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// "Name": the loaded set's name, else the pending name, else an empty text;
// writing it renames the reference. "Animation Set": the loaded set object
// (its field pointer); not writable.
class CharAnimSetRefEdRef : public EdRef {
public:
    using EdRef::EdRef;
    void* GetFieldPtr(void* object) override;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};
