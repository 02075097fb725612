// Property lists: the serialiser that turns an object's property
// declarations into an editable list and copies edited values back.
//
// In collecting mode (mode 1) every declaration appends one record holding
// the property's name, the list's group and sub-group at that moment, the two
// option bytes and a copy of the value. In applying mode (mode 0) every
// declaration copies the value of the first record of its name and kind
// (names compared exactly) back into the field; a field without one is left
// unchanged. An editor collects, lets the user edit the records, switches
// the mode and applies. Records come from the framework pool.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstddef>
#include <cstdint>

class SerialiseProperty : public CSListLink<SerialiseProperty> {
public:
    // From the framework pool; null when it has no room (or there is none).
    FRAMEWORK_CLASS_ALLOCATION(SerialiseProperty, g_frameworkPool)

    explicit SerialiseProperty(const char* propertyName) : name(propertyName) {}
    virtual ~SerialiseProperty();
    SerialiseProperty(const SerialiseProperty&) = delete;
    SerialiseProperty& operator=(const SerialiseProperty&) = delete;

    // Hands the stored value to the serialiser's operation of the record's
    // kind, under the record's name; nothing for the base record.
    virtual void Serialise(ISerialiser* serialiser);
    // Same name (exactly) and, for the kinds, same kind and equal values as
    // each kind says; the base record compares the names alone.
    virtual bool Equals(const SerialiseProperty* other) const;

    const char* name;
    const char* group = nullptr;
    const char* subGroup = nullptr;
    uint8_t optionB = 0;
    uint8_t optionA = 0;
};

// Values equal.
class SerialisePropertyInt : public SerialiseProperty {
public:
    SerialisePropertyInt(const char* propertyName, int32_t v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    int32_t value;
};

// Indices equal.
class SerialisePropertyEnum : public SerialiseProperty {
public:
    SerialisePropertyEnum(const char* propertyName, int32_t v, const char* const* names)
        : SerialiseProperty(propertyName), value(v), valueNames(names) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    int32_t value;
    const char* const* valueNames;
};

// Both floats equal.
class SerialisePropertyPointF : public SerialiseProperty {
public:
    SerialisePropertyPointF(const char* propertyName, const PointF& v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    PointF value;
};

// Strings equal (StringBase::Equals). The record keeps its own copy.
class SerialisePropertyFixedString : public SerialiseProperty {
public:
    SerialisePropertyFixedString(const char* propertyName, const FixedString& v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    InlineFixedString<256> value;
};

// Floats equal.
class SerialisePropertyFloat : public SerialiseProperty {
public:
    SerialisePropertyFloat(const char* propertyName, float v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    float value;
};

// Words equal.
class SerialisePropertyColour : public SerialiseProperty {
public:
    SerialisePropertyColour(const char* propertyName, uint32_t v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    uint32_t value;
};

// All 64 bytes equal.
class SerialisePropertyVuMtx : public SerialiseProperty {
public:
    SerialisePropertyVuMtx(const char* propertyName, const VuMtx& v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    VuMtx value;
};

// x, y and z equal (w is not compared).
class SerialisePropertyVuVec : public SerialiseProperty {
public:
    SerialisePropertyVuVec(const char* propertyName, const VuVec& v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    VuVec value;
};

// Bytes equal.
class SerialisePropertyBool : public SerialiseProperty {
public:
    SerialisePropertyBool(const char* propertyName, uint8_t v)
        : SerialiseProperty(propertyName), value(v) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    uint8_t value;
};

// The sets under their own masks equal.
class SerialisePropertyFlagVal : public SerialiseProperty {
public:
    SerialisePropertyFlagVal(const char* propertyName, uint32_t v, const char* const* names,
                             uint32_t validMask)
        : SerialiseProperty(propertyName), value(v), flagNames(names), mask(validMask) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    uint32_t value;
    const char* const* flagNames;
    uint32_t mask;
};

// Values equal.
class SerialisePropertyListVal : public SerialiseProperty {
public:
    SerialisePropertyListVal(const char* propertyName, int32_t v, const void* list)
        : SerialiseProperty(propertyName), value(v), choices(list) {}
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
    int32_t value;
    const void* choices;
};

// A value with an owned copy of the caller's words (QoMemAlloc, none for a
// count of 0); values equal, the words are not compared.
class SerialisePropertyWords : public SerialiseProperty {
public:
    SerialisePropertyWords(const char* propertyName, int32_t v, const uint32_t* words,
                           int32_t wordCount);
    ~SerialisePropertyWords() override;
    bool Equals(const SerialiseProperty* other) const override;
    int32_t value;
    uint32_t* items = nullptr;
    int32_t count = 0;
};

class SerialisePropertyListValArray : public SerialisePropertyWords {
public:
    using SerialisePropertyWords::SerialisePropertyWords;
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
};

class SerialisePropertyPlaceable : public SerialisePropertyWords {
public:
    using SerialisePropertyWords::SerialisePropertyWords;
    void Serialise(ISerialiser* serialiser) override;
    bool Equals(const SerialiseProperty* other) const override;
};

class SerialisePropertyList : public ISerialiser, public CSListHeader<SerialiseProperty> {
public:
    enum : uint8_t { kApplying = 0, kCollecting = 1 };

    SerialisePropertyList() : ISerialiser(kSerialiserPropertyList) {}
    // Deletes every record.
    virtual ~SerialisePropertyList();

    bool IsWriting() override { return mode == kApplying; }
    bool IsReading() override { return mode == kCollecting; }
    void SerialiseListValArray(const char* name, int32_t* value, const uint32_t* items,
                               int32_t count) override;
    void SerialisePlaceable(const char* name, int32_t* value, const uint32_t* items,
                            int32_t count) override;
    void SerialiseListVal(const char* name, int32_t* value, const void* choices) override;
    void SerialiseFlagVal(const char* name, uint32_t* bits, const char* const* flagNames,
                          uint32_t mask) override;
    void SerialiseBool(const char* name, uint8_t* value) override;
    void SerialiseVuVec(const char* name, VuVec* value) override;
    void SerialiseVuMtx(const char* name, VuMtx* value) override;
    void SerialiseColour(const char* name, uint32_t* value) override;
    void SerialiseFloat(const char* name, float* value) override;
    void SerialiseInt(const char* name, int32_t* value) override;
    void SerialiseEnum(const char* name, int32_t* value, const char* const* valueNames) override;
    void SerialiseFixedString(const char* name, FixedString* value) override;
    void SerialisePointF(const char* name, PointF* value) override;
    // Depth 0 sets the group and clears the sub-group; depth 1 sets the
    // sub-group.
    void SetGroup(const char* groupName, int32_t depth) override;
    // Always 9999.0, so that declarations that depend on a version take their
    // newest form.
    float GetFileVersion() override { return 9999.0f; }

    // The property takes the current groups and option bytes and is linked
    // after `after` (at the tail when none is given). A null property (no
    // memory) is refused with a warning.
    void AddProperty(SerialiseProperty* property, SerialiseProperty* after);

    uint8_t mode = kCollecting;
    const char* groups[2] = {nullptr, nullptr};

private:
    // The first record of the name (compared exactly) and of the kind.
    template <class Record>
    Record* FindRecord(const char* name) const;
};
