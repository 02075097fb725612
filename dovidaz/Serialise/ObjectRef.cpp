// Object references: reading through them, their "Class.Name" text and the
// unique names of a class's objects.
#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdType.h"

#include <cstring>

namespace {

constexpr int32_t kObjectRefPartSize = 128;  // each part of a parsed text: 127 characters

bool ObjectRef_empty(const ObjectRef& ref) { return !ref.classInfo || !ref.object; }

}  // namespace

bool ObjectRef::Get(uint32_t refFlags, int32_t type, void* out, int32_t size) const {
    if (ObjectRef_empty(*this) || !out || size <= 0)
        return false;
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
    if (!Get(kEdRoleName, kEdTypeString, name, int32_t(sizeof name)))
        QoStrNCpy(name, "NoName", int32_t(sizeof name));
    QoSNPrintf(out, size_t(size), "%s.%s", classInfo->name ? classInfo->name : "", name);
}

void ObjectRef::Parse(const char* text, void* parent) {
    classInfo = nullptr;
    object = nullptr;
    property = nullptr;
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
    if (named) {
        classInfo = found;
        object = named;
    }
}

bool ObjectRef::IsNameFree(const char* name, void* parent) const {
    if (!classInfo || !classInfo->classInterface || !name)
        return false;
    EdClassInterface* ci = classInfo->classInterface;
    for (void* o = ci->NextObject(nullptr, parent); o; o = ci->NextObject(o, parent)) {
        if (o == object)
            continue;
        char text[kEdObjectNameSize];
        if (classInfo->GetPropertyByRole(o, kEdRoleName, kEdTypeString, text,
                                         int32_t(sizeof text)) &&
            QoStrICmp(text, name) == 0)
            return false;
    }
    return true;
}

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
    while (digits < length && digits < 9 && text[length - 1 - digits] >= '0' &&
           text[length - 1 - digits] <= '9')
        ++digits;
    int64_t n = 0;
    for (int32_t i = length - digits; i < length; ++i)
        n = n * 10 + (text[i] - '0');
    const int32_t stemLength = length - digits;
    if (digits == 0)
        digits = 2;
    char stem[kEdObjectNameSize];
    QoStrNCpy(stem, text, int32_t(sizeof stem));
    stem[stemLength < int32_t(sizeof stem) ? stemLength : int32_t(sizeof stem) - 1] = '\0';
    // Up to a billion tries: a class never holds that many objects.
    for (int32_t tries = 0; tries < 1000000000; ++tries) {
        ++n;
        char number[24];
        char format[16];
        QoSNPrintf(format, sizeof format, "%%.%dd", digits);
        const int32_t numberLength = QoSNPrintf(number, sizeof number, format, long(n)) > 0
                                         ? int32_t(std::strlen(number))
                                         : 0;
        // The stem gives way so that stem and counter fit in size - 1.
        int32_t keep = int32_t(std::strlen(stem));
        if (keep + numberLength > size - 1)
            keep = size - 1 - numberLength > 0 ? size - 1 - numberLength : 0;
        QoSNPrintf(out, size_t(size), "%.*s%s", int(keep), stem, number);
        if (IsNameFree(out, parent))
            return;
    }
}
