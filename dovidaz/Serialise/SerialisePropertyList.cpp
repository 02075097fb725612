/*
 * Collects named, typed values from an object and later hands them back. In collecting mode each
 * Serialise call adds a record of the current value, marked with the current group and options; in
 * any other mode the same call looks up a record by name and kind and copies its value out. An
 * object can therefore make the same calls for both passes. Records can also pass themselves to
 * another serialiser and be compared with each other.
 */
#include "dovidaz/Serialise/SerialisePropertyList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoheap.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Records

SerialiseProperty::~SerialiseProperty() = default;

// The base record has no value to pass on; each kind overrides this.
void SerialiseProperty::Serialise(ISerialiser*) {}

// Only names are compared here, so the kinds add their own test of type and value.
bool SerialiseProperty::Equals(const SerialiseProperty* other) const {
    return other && QoStrCmp(name, other->name) == 0;
}

namespace {

// The other record when it has the same name and kind.
template <class Record>
const Record* SerialisePropertyList_sameKind(const Record* self, const SerialiseProperty* other) {
    // The cast gives null for a null record as well as for one of another kind.
    const Record* same = dynamic_cast<const Record*>(other);
    // The qualified call is needed: a virtual one would come back to the kind's own Equals and
    // recurse without end.
    return same && self->SerialiseProperty::Equals(same) ? same : nullptr;
}

}  // namespace

// Defines both overrides of a record kind. The call argument is a method call made on the
// serialiser, and the equal argument is an expression in which o is the other record, already
// known to match in kind and name.
#define SERIALISE_PROPERTY_LIST_KIND(Record, call, equal)                 \
    void Record::Serialise(ISerialiser* serialiser) { serialiser->call; } \
    bool Record::Equals(const SerialiseProperty* other) const {           \
        const Record* o = SerialisePropertyList_sameKind(this, other);    \
        return o && (equal);                                              \
    }

SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyInt, SerialiseInt(name, &value), value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyEnum, SerialiseEnum(name, &value, valueNames),
                             value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyPointF, SerialisePointF(name, &value),
                             value.x == o->value.x && value.y == o->value.y)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyFixedString, SerialiseFixedString(name, &value),
                             value.Equals(o->value))
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyFloat, SerialiseFloat(name, &value),
                             value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyColour, SerialiseColour(name, &value),
                             value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyVuMtx, SerialiseVuMtx(name, &value),
                             std::memcmp(&value, &o->value, sizeof value) == 0)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyVuVec, SerialiseVuVec(name, &value),
                             value.x == o->value.x && value.y == o->value.y &&
                                 value.z == o->value.z)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyBool, SerialiseBool(name, &value), value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyFlagVal,
                             SerialiseFlagVal(name, &value, flagNames, mask),
                             (value & mask) == (o->value & o->mask))
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyListVal, SerialiseListVal(name, &value, choices),
                             value == o->value)
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyListValArray,
                             SerialiseListValArray(name, &value, items, count),
                             SerialisePropertyWords::Equals(o))
SERIALISE_PROPERTY_LIST_KIND(SerialisePropertyPlaceable,
                             SerialisePlaceable(name, &value, items, count),
                             SerialisePropertyWords::Equals(o))

#undef SERIALISE_PROPERTY_LIST_KIND

SerialisePropertyWords::SerialisePropertyWords(const char* propertyName, int32_t v,
                                               const uint32_t* words, int32_t wordCount)
    : SerialiseProperty(propertyName), value(v) {
    // A missing or empty array is no error: the record simply has no items.
    if (!words || wordCount <= 0)
        return;
    // The words are copied, so the caller's array need not outlive the record.
    items = static_cast<uint32_t*>(QoMemAlloc(size_t(wordCount) * sizeof(uint32_t)));
    // Without memory the record stays usable: it keeps its name and value but has no items.
    if (!items) {
        QO_WARNING("property \"%s\": no memory for %d items", propertyName ? propertyName : "",
                   wordCount);
        return;
    }
    std::memcpy(items, words, size_t(wordCount) * sizeof(uint32_t));
    // The count is set last, once the items are in place, so the failure path above never leaves a
    // count without an array.
    count = wordCount;
}

SerialisePropertyWords::~SerialisePropertyWords() {
    if (items)
        QoMemFree(items);
}

bool SerialisePropertyWords::Equals(const SerialiseProperty* other) const {
    const auto* o = dynamic_cast<const SerialisePropertyWords*>(other);
    // Items are not compared: two records with the same name and value are equal even when their
    // choices differ.
    return o && SerialiseProperty::Equals(o) && value == o->value;
}

// ---------------------------------------------------------------------------
// The list

SerialisePropertyList::~SerialisePropertyList() { DeleteAll(); }

// The group set here applies to every record added afterwards, until the next call; records
// already in the list keep theirs.
void SerialisePropertyList::SetGroup(const char* groupName, int32_t depth) {
    // A new top-level group also drops the subgroup, so one left from the previous group cannot
    // carry over. Depths other than 0 and 1 are ignored.
    if (depth == 0) {
        groups[0] = groupName;
        groups[1] = nullptr;
    } else if (depth == 1) {
        groups[1] = groupName;
    }
}

// Takes the result of new directly, so the null check for all kinds is made here. A record that
// could not be made is reported and left out, and collecting goes on with the next one.
void SerialisePropertyList::AddProperty(SerialiseProperty* property, SerialiseProperty* after) {
    if (!property) {
        QO_WARNING("property list: no memory for a property");
        return;
    }
    // Group and options are fixed at this moment; later changes to the list's settings do not
    // reach the record.
    property->group = groups[0];
    property->subGroup = groups[1];
    property->optionB = GetOptionB();
    property->optionA = GetOptionA();
    InsertAfter(property, after);
}

// Finds the first record that matches in both name and kind. Groups are not compared, so two
// values of the same kind need different names even when they sit in different groups.
template <class Record>
Record* SerialisePropertyList::FindRecord(const char* name) const {
    for (SerialiseProperty* p = Head(); p; p = p->Next()) {
        if (QoStrCmp(p->name, name) != 0)
            continue;
        // A record of another kind under the same name is skipped.
        if (Record* record = dynamic_cast<Record*>(p))
            return record;
    }
    // Callers take null to mean "leave the value alone".
    return nullptr;
}

// The pattern for all the calls below. Collecting reads *value, so it must be initialised by then.
// Reading back writes it only if a record is found: a value collected as 5 and changed to 8 in its
// record comes back as 8, and one without a record keeps what it had.
void SerialisePropertyList::SerialiseInt(const char* name, int32_t* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyInt(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyInt>(name))
        *value = r->value;
}

// The value names matter only when collecting; reading back copies the number without checking it
// against them.
void SerialisePropertyList::SerialiseEnum(const char* name, int32_t* value,
                                          const char* const* valueNames) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyEnum(name, *value, valueNames), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyEnum>(name))
        *value = r->value;
}

void SerialisePropertyList::SerialisePointF(const char* name, PointF* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyPointF(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyPointF>(name))
        *value = r->value;
}

// Reading back goes through Set with the record's text instead of a plain assignment.
void SerialisePropertyList::SerialiseFixedString(const char* name, FixedString* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyFixedString(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyFixedString>(name))
        value->Set(r->value.CStr());
}

void SerialisePropertyList::SerialiseFloat(const char* name, float* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyFloat(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyFloat>(name))
        *value = r->value;
}

// The colour is moved as one 32-bit word, with no conversion between channels.
void SerialisePropertyList::SerialiseColour(const char* name, uint32_t* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyColour(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyColour>(name))
        *value = r->value;
}

// The whole matrix is kept by value in the record and copied back in one piece.
void SerialisePropertyList::SerialiseVuMtx(const char* name, VuMtx* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyVuMtx(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyVuMtx>(name))
        *value = r->value;
}

void SerialisePropertyList::SerialiseVuVec(const char* name, VuVec* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyVuVec(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyVuVec>(name))
        *value = r->value;
}

// The byte is copied as it is and not reduced to 0 or 1.
void SerialisePropertyList::SerialiseBool(const char* name, uint8_t* value) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyBool(name, *value), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyBool>(name))
        *value = r->value;
}

// The mask is handed to the record but not applied here. Reading back replaces the whole word,
// including bits outside the mask, with what the record holds.
void SerialisePropertyList::SerialiseFlagVal(const char* name, uint32_t* bits,
                                             const char* const* flagNames, uint32_t mask) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyFlagVal(name, *bits, flagNames, mask), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyFlagVal>(name))
        *bits = r->value;
}

// The choices go into the record and are not consulted on reading back.
void SerialisePropertyList::SerialiseListVal(const char* name, int32_t* value,
                                             const void* choices) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyListVal(name, *value, choices), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyListVal>(name))
        *value = r->value;
}

// Items and count serve the record made while collecting. Reading back returns only the value and
// ignores both, so the caller's array may differ between the two passes.
void SerialisePropertyList::SerialiseListValArray(const char* name, int32_t* value,
                                                  const uint32_t* items, int32_t count) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyListValArray(name, *value, items, count), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyListValArray>(name))
        *value = r->value;
}

// Works as the list-value array does, but under its own record kind, which lets a replay call
// SerialisePlaceable again on the other serialiser.
void SerialisePropertyList::SerialisePlaceable(const char* name, int32_t* value,
                                               const uint32_t* items, int32_t count) {
    if (mode == kCollecting)
        AddProperty(new SerialisePropertyPlaceable(name, *value, items, count), nullptr);
    else if (auto* r = FindRecord<SerialisePropertyPlaceable>(name))
        *value = r->value;
}
