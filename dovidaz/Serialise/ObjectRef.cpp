// Object references: reading through them, their "Class.Name" text and the
// unique names of a class's objects.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdType.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kObjectRefPartSize = 128;  // each part of a parsed text: 127 characters

// A reference needs both its class and its object; the property is optional.
bool ObjectRef_empty(const ObjectRef& ref) { return !ref.classInfo || !ref.object; }

constexpr int32_t kObjectRefVisitCapacity = 512;  // objects one RefersTo search enters

// The objects a RefersTo search has entered. A search that would enter more
// than the capacity follows no further (with a warning) and so still ends.
struct ObjectRefVisits {
    const ObjectRef* other;
    const void* objects[kObjectRefVisitCapacity];
    int32_t count;
    bool full;
};

// False means "do not search this object", either because it was entered before or because the
// table is full. The full flag keeps the warning to one per search.
bool ObjectRef_enter(ObjectRefVisits& visits, const void* object) {
    for (int32_t i = 0; i < visits.count; ++i)
        if (visits.objects[i] == object)
            return false;
    if (visits.count >= kObjectRefVisitCapacity) {
        if (!visits.full)
            QO_WARNING("object references: more than %d objects reached, not followed further",
                       int(kObjectRefVisitCapacity));
        visits.full = true;
        return false;
    }
    visits.objects[visits.count++] = object;
    return true;
}

bool ObjectRef_search(ObjectRefVisits& visits, const EdClassInfo* record, void* object,
                      int32_t depth);

// One value naming {class, object, property}: the other itself, or an object
// not entered yet that refers to it.
bool ObjectRef_reaches(ObjectRefVisits& visits, EdClassInfo* record, void* object,
                       const EdRef* property) {
    // A null object ends the branch even when the other reference has no property, as nothing can
    // be reached through it.
    if (!object)
        return false;
    // The target is tested before the visited table, so a cycle back to the starting object
    // counts: with A to B to A, A refers to itself. The class is not compared.
    if (object == visits.other->object && property == visits.other->property)
        return true;
    // The table is what ends cycles between objects. Depth restarts at 0 because it measures
    // nesting of class-typed properties inside one object, not hops between objects.
    return record && ObjectRef_enter(visits, object) && ObjectRef_search(visits, record, object, 0);
}

// The object's properties in order; class-typed ones lead into their
// sub-objects, as deep as the class walks go.
bool ObjectRef_search(ObjectRefVisits& visits, const EdClassInfo* record, void* object,
                      int32_t depth) {
    for (EdRef* ref = record->properties.Head(); ref; ref = ref->Next()) {
        if (ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            void* subObject = ref->GetFieldPtr(object);
            // Sub-objects are searched as part of their owner and are not entered in the table;
            // the depth limit bounds this recursion instead.
            if (sub && subObject && depth + 1 < kEdClassMaxDepth &&
                ObjectRef_search(visits, sub, subObject, depth + 1))
                return true;
            continue;
        }
        if (ref->typeIndex != kEdTypeClassObjectRef && ref->typeIndex != kEdTypeClassObject)
            continue;
        const int32_t count = ref->GetCount(object);
        for (int32_t i = 0; i < count; ++i) {
            // An array element is read by its index, a single property with index -1.
            const int32_t index = ref->IsArray() ? i : -1;
            if (ref->typeIndex == kEdTypeClassObjectRef) {
                ObjectRef value = {};
                if (ref->GetElement(object, kEdTypeClassObjectRef, index, &value,
                                    int32_t(sizeof value)) > 0 &&
                    ObjectRef_reaches(visits, value.classInfo, value.object, value.property))
                    return true;
            } else {
                // This kind of value names no property, so it is passed on with a null one and
                // matches only a target without a property.
                EdClassObjectValue value = {};
                if (ref->GetElement(object, kEdTypeClassObject, index, &value,
                                    int32_t(sizeof value)) > 0 &&
                    ObjectRef_reaches(visits, value.classInfo, value.object, nullptr))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ObjectRef::Get(uint32_t refFlags, int32_t type, void* out, int32_t size) const {
    if (ObjectRef_empty(*this) || !out || size <= 0)
        return false;
    // A reference to a property yields that property's value and ignores refFlags; the role is
    // looked up only when the reference names a whole object.
    if (property)
        return property->GetValueAs(object, type, -1, out, size) > 0;
    return classInfo->GetPropertyByRole(object, refFlags, type, out, size) != 0;
}

void ObjectRef::Format(char* out, int32_t size) const {
    if (!out || size <= 0)
        return;
    if (ObjectRef_empty(*this)) {
        QoStrNCpy(out, "None", size);
        return;
    }
    char name[kObjectRefPartSize] = {};
    // An object without a readable name still gets a text, such as "Lamp.NoName" for the class
    // "Lamp".
    if (!Get(kEdRoleName, kEdTypeString, name, int32_t(sizeof name)))
        QoStrNCpy(name, "NoName", int32_t(sizeof name));
    QoSNPrintf(out, size_t(size), "%s.%s", classInfo->name ? classInfo->name : "", name);
}

void ObjectRef::Parse(const char* text, void* parent) {
    // The fields are cleared first, so every early return leaves an empty reference.
    classInfo = nullptr;
    object = nullptr;
    property = nullptr;
    // The text is split at the first dot: "Door.Left.Top" gives the class "Door" and the object
    // name "Left.Top".
    const char* dot = text ? std::strchr(text, '.') : nullptr;
    if (!dot)
        return;
    char className[kObjectRefPartSize];
    char objectName[kObjectRefPartSize];
    const size_t classLength = size_t(dot - text);
    if (classLength >= sizeof className || std::strlen(dot + 1) >= sizeof objectName)
        return;  // a part longer than 127 characters names nothing
    std::memcpy(className, text, classLength);
    className[classLength] = '\0';
    QoStrNCpy(objectName, dot + 1, int32_t(sizeof objectName));
    EdClassInfo* found = g_edClassRegistry.FindClass(className);
    void* named = found ? found->FindObjectByName(objectName, parent) : nullptr;
    // Class and object are set together or not at all, so an unknown object name does not leave a
    // reference with only a class.
    if (named) {
        classInfo = found;
        object = named;
    }
}

bool ObjectRef::IsNameFree(const char* name, void* parent) const {
    // When the names cannot be checked the answer is "not free".
    if (!classInfo || !classInfo->classInterface || !name)
        return false;
    EdClassInterface* ci = classInfo->classInterface;
    for (void* o = ci->NextObject(nullptr, parent); o; o = ci->NextObject(o, parent)) {
        // The referenced object does not compete with itself, so its present name counts as free.
        if (o == object)
            continue;
        char text[kEdObjectNameSize];
        // An object whose name cannot be read blocks no name.
        if (classInfo->GetPropertyByRole(o, kEdRoleName, kEdTypeString, text,
                                         int32_t(sizeof text)) &&
            QoStrICmp(text, name) == 0)
            return false;
    }
    return true;
}

// Text that is free, or that cannot be checked because the reference or its class interface is
// missing, is copied as it is. Otherwise its trailing number is counted up until a free name turns
// up: "Lamp07" leads to "Lamp08", and "Lamp" to "Lamp01".
void ObjectRef::MakeUniqueName(const char* text, char* out, int32_t size, void* parent) const {
    if (!out || size <= 0)
        return;
    if (!text)
        text = "";
    if (ObjectRef_empty(*this) || !classInfo->classInterface || IsNameFree(text, parent)) {
        QoStrNCpy(out, text, size);
        return;
    }
    const int32_t length = int32_t(std::strlen(text));
    int32_t digits = 0;
    // Nine digits at most keep the counter at 1,999,999,999 or less even after a billion steps,
    // which fits in 32 bits. Any further digits stay in the stem: "A1234567890" splits into "A1"
    // and 234567890.
    while (digits < length && digits < 9 && text[length - 1 - digits] >= '0' &&
           text[length - 1 - digits] <= '9')
        ++digits;
    int64_t n = 0;
    for (int32_t i = length - digits; i < length; ++i)
        n = n * 10 + (text[i] - '0');
    const int32_t stemLength = length - digits;
    // stemLength is taken before this default, so a text without a number keeps its whole length
    // as stem.
    if (digits == 0)
        digits = 2;
    char stem[kEdObjectNameSize];
    QoStrNCpy(stem, text, int32_t(sizeof stem));
    // The copy still ends in the old digits; the terminator cuts them off, or falls on the last
    // byte when the stem is longer than the buffer.
    stem[stemLength < int32_t(sizeof stem) ? stemLength : int32_t(sizeof stem) - 1] = '\0';
    // Up to a billion tries: a class never holds that many objects.
    for (int32_t tries = 0; tries < 1000000000; ++tries) {
        ++n;
        char number[24];
        char format[16];
        // Two digits give the format "%.2d". The precision is a minimum, so leading zeros are kept
        // and "Lamp99" grows to "Lamp100".
        QoSNPrintf(format, sizeof format, "%%.%dd", digits);
        const int32_t numberLength = QoSNPrintf(number, sizeof number, format, long(n)) > 0
                                         ? int32_t(std::strlen(number))
                                         : 0;
        // The stem gives way so that stem and counter fit in size - 1.
        int32_t keep = int32_t(std::strlen(stem));
        // With size 8 there is room for 7 characters: the stem "Lantern" and the number "01" need
        // 9, so keep becomes 5 and the result is "Lante01".
        if (keep + numberLength > size - 1)
            keep = size - 1 - numberLength > 0 ? size - 1 - numberLength : 0;
        QoSNPrintf(out, size_t(size), "%.*s%s", int(keep), stem, number);
        // The test is made on the shortened text, since shortening can itself cause a clash.
        if (IsNameFree(out, parent))
            return;
    }
}

bool ObjectRef::RefersTo(const ObjectRef& other) const {
    // The other reference needs only an object, because its class is not used in the comparison.
    if (ObjectRef_empty(*this) || !other.object)
        return false;
    // The object table is left uninitialised; only its first count entries are ever read.
    ObjectRefVisits visits;
    visits.other = &other;
    visits.count = 0;
    visits.full = false;
    // Entering the starting object keeps a path back to it from searching it a second time.
    ObjectRef_enter(visits, object);
    return ObjectRef_search(visits, classInfo, object, 0);
}

bool ObjectRefList::Contains(const ObjectRef& ref, bool deep) const {
    // The whole list is checked for a direct match before any deep search, because following
    // references costs far more. Object and property must both match.
    for (const ObjectRefNode* node = refs.Head(); node; node = node->Next())
        if (node->ref.object == ref.object && node->ref.property == ref.property)
            return true;
    if (deep)
        for (const ObjectRefNode* node = refs.Head(); node; node = node->Next())
            if (node->ref.RefersTo(ref))
                return true;
    return false;
}

int32_t ObjectRefList::Centre(QoVec* centre) const {
    double sum[3] = {};
    int32_t found = 0;
    for (const ObjectRefNode* node = refs.Head(); node; node = node->Next()) {
        QoVec at;
        // Objects without a position are left out of both the sum and the count, so they do not
        // pull the centre towards the origin.
        if (!node->ref.Get(kEdRolePosition, kEdTypeVec3, &at, int32_t(sizeof at)))
            continue;
        sum[0] += at.x;
        sum[1] += at.y;
        sum[2] += at.z;
        ++found;
    }
    // With nothing found the centre is the origin, which also avoids a division by zero. A null
    // centre still gives the count.
    if (centre)
        *centre = found ? QoVec{float(sum[0] / found), float(sum[1] / found), float(sum[2] / found)}
                        : QoVec{0.0f, 0.0f, 0.0f};
    return found;
}

// The centre is the average position, so the sphere encloses the counted objects but need not be
// the smallest one. With objects at x 0 (radius 1) and x 4 (radius 2), the centre is 2, the
// reaches are 3 and 4, and the radius is 4.
int32_t ObjectRefList::BoundSphere(QoVec* centre, float* radius) const {
    QoVec at[kObjectRefListSphereObjects];
    float size[kObjectRefListSphereObjects];
    double sum[3] = {};
    int32_t found = 0;
    // Counting stops when the arrays are full; objects further down the list affect neither centre
    // nor radius.
    for (const ObjectRefNode* node = refs.Head(); node && found < kObjectRefListSphereObjects;
         node = node->Next()) {
        // found is not advanced here, so the next object reuses the slot.
        if (!node->ref.Get(kEdRolePosition, kEdTypeVec3, &at[found], int32_t(sizeof(QoVec))))
            continue;
        // An object with a position but no readable radius takes part with a radius of 1.
        if (!node->ref.Get(kEdRoleRadius, kEdTypeFloat, &size[found], int32_t(sizeof(float))))
            size[found] = 1.0f;
        sum[0] += at[found].x;
        sum[1] += at[found].y;
        sum[2] += at[found].z;
        ++found;
    }
    QoVec middle = {0.0f, 0.0f, 0.0f};
    if (found)
        middle = QoVec{float(sum[0] / found), float(sum[1] / found), float(sum[2] / found)};
    float reach = 0.0f;
    for (int32_t i = 0; i < found; ++i) {
        const float dx = at[i].x - middle.x, dy = at[i].y - middle.y, dz = at[i].z - middle.z;
        const float r = std::sqrt(dx * dx + dy * dy + dz * dz) + size[i];
        if (r > reach)
            reach = r;
    }
    if (centre)
        *centre = middle;
    if (radius)
        *radius = reach;
    return found;
}
