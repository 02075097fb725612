#include "dovidaz/Keyframe/KeyframeHelpers.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"

#include <cstring>

namespace {

// The field a code names and its size; null for a code the kind does not
// answer.
void* KeyframeHelpers_field(Keyframe* k, uint32_t code, int32_t* size) {
    const bool vector = k->list && k->list->kind == kKeyframeKindVector;
    *size = 4;
    switch (code) {
        case kKeyframeRefTime:
            return &k->time;
        case kKeyframeRefValue:
            return vector ? nullptr : &k->value;
        case kKeyframeRefVector:
            *size = 16;
            return vector ? static_cast<KeyframeVector*>(k)->vector : nullptr;
        case kKeyframeRefUserWord:
            return &k->userWord;
        case kKeyframeRefInterpolation:
            *size = 1;
            return &k->interpolation;
        case kKeyframeRefInControl:
            return &k->inControl;
        case kKeyframeRefOutControl:
            return &k->outControl;
        default:
            return nullptr;
    }
}

void* KeyframeHelpers_eventField(KeyframeEvent* e, uint32_t code, int32_t* size) {
    *size = 4;
    switch (code) {
        case kKeyframeEventRefA:
            return &e->a;
        case kKeyframeEventRefC:
            return &e->c;
        case kKeyframeEventRefB:
            return &e->b;
        case kKeyframeEventRefByte:
            *size = 1;
            return &e->byte;
        default:
            return nullptr;
    }
}

// Copies the field out, at most the property's element size and the
// destination's size.
int32_t KeyframeHelpers_get(const EdRef* ref, const void* field, int32_t size, void* destination,
                            int32_t destinationSize) {
    if (!field || !destination)
        return 0;
    const int32_t element = ref->ElementSize();
    int32_t bytes = element > 0 && element < size ? element : size;
    if (bytes > destinationSize) {
        QO_WARNING("keyframe references: \"%s\" needs %d bytes, the buffer holds %d",
                   ref->name ? ref->name : "", int(bytes), int(destinationSize));
        return 0;
    }
    std::memcpy(destination, field, size_t(bytes));
    return bytes;
}

int32_t KeyframeHelpers_set(const EdRef* ref, void* field, int32_t size, const void* source,
                            int32_t sourceSize) {
    if (!field || !source)
        return 0;
    const int32_t element = ref->ElementSize();
    const int32_t bytes = element > 0 && element < size ? element : size;
    if (bytes > sourceSize)
        return 0;
    std::memcpy(field, source, size_t(bytes));
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

KeyframeListHeader* KeyframeListHelper::ListsOf(void* parent) {
    return static_cast<KeyframeListHeader*>(parent);
}

KeyframeListHeader* KeyframeSubListHelper::ListsOf(void* parent) {
    KeyframeList* list = static_cast<KeyframeList*>(parent);
    if (!list || (list->kind != kKeyframeKindMatrix && list->kind != kKeyframeKindColour))
        return nullptr;
    return static_cast<KeyframeListSubParent*>(list)->components;
}

int32_t KeyframeListHelper::CountObjects(void* parent) {
    const KeyframeListHeader* lists = ListsOf(parent);
    return lists ? lists->GetCount() : 0;
}

void* KeyframeListHelper::NextObject(void* previous, void* parent) {
    if (previous)
        return static_cast<KeyframeList*>(previous)->Next();
    const KeyframeListHeader* lists = ListsOf(parent);
    return lists ? lists->Head() : nullptr;
}

int32_t KeyframeListHelper::DeleteObject(void* object, uint32_t, void* parent, ObjectCreateArgs*) {
    KeyframeListHeader* lists = ListsOf(parent);
    KeyframeList* list = static_cast<KeyframeList*>(object);
    if (!lists || !list || !lists->Contains(list))
        return 0;
    lists->Remove(list);
    delete list;
    return 1;
}

int32_t KeyframeListHelper::WriteObjectKey(void* object, void* destination,
                                           int32_t destinationSize) {
    const KeyframeList* list = static_cast<const KeyframeList*>(object);
    if (!list || !destination || destinationSize < int32_t(sizeof(KeyframeListKey)))
        return 0;
    KeyframeListKey key = {};
    key.kind = list->kind;
    QoStrNCpy(key.propertyName, list->property && list->property->name ? list->property->name : "*",
              kKeyframeNameSize);
    std::memcpy(destination, &key, sizeof key);
    return int32_t(sizeof key);
}

int32_t KeyframeHelper::CountObjects(void* list) {
    return list ? static_cast<KeyframeList*>(list)->keyframes.GetCount() : 0;
}

void* KeyframeHelper::NextObject(void* previous, void* list) {
    if (previous)
        return static_cast<Keyframe*>(previous)->Next();
    return list ? static_cast<KeyframeList*>(list)->keyframes.Head() : nullptr;
}

int32_t KeyframeEventHelper::CountObjects(void* animation) {
    return animation ? static_cast<KeyframeListHeader*>(animation)->events.GetCount() : 0;
}

void* KeyframeEventHelper::NextObject(void* previous, void* animation) {
    if (previous)
        return static_cast<KeyframeEvent*>(previous)->Next();
    return animation ? static_cast<KeyframeListHeader*>(animation)->events.Head() : nullptr;
}

// ---------------------------------------------------------------------------
// References

int32_t EdRefKeyframe::GetValue(void* object, int32_t, void* destination, int32_t destinationSize) {
    if (!object)
        return 0;
    int32_t size = 0;
    void* field =
        KeyframeHelpers_field(static_cast<Keyframe*>(object), uint32_t(fieldOffset), &size);
    return KeyframeHelpers_get(this, field, size, destination, destinationSize);
}

int32_t EdRefKeyframe::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    Keyframe* k = static_cast<Keyframe*>(object);
    const uint32_t code = uint32_t(fieldOffset);
    if (!k || code == kKeyframeRefInterpolation)
        return 0;
    int32_t size = 0;
    void* field = KeyframeHelpers_field(k, code, &size);
    const int32_t written = KeyframeHelpers_set(this, field, size, source, sourceSize);
    if (written && code == kKeyframeRefTime) {
        if (!(k->time >= 0.0f))
            k->time = 0.0f;
        // Evaluation needs the keyframes in time order.
        if (KeyframeList* list = k->list; list && list->keyframes.Contains(k)) {
            list->keyframes.Remove(k);
            list->InsertInOrder(k);
        }
    }
    return written;
}

int32_t EdRefKeyframeEvent::GetValue(void* object, int32_t, void* destination,
                                     int32_t destinationSize) {
    if (!object)
        return 0;
    int32_t size = 0;
    void* field = KeyframeHelpers_eventField(static_cast<KeyframeEvent*>(object),
                                             uint32_t(fieldOffset), &size);
    return KeyframeHelpers_get(this, field, size, destination, destinationSize);
}

int32_t EdRefKeyframeEvent::SetValue(void* object, int32_t, const void* source,
                                     int32_t sourceSize) {
    const uint32_t code = uint32_t(fieldOffset);
    if (!object || code == kKeyframeEventRefByte)
        return 0;
    int32_t size = 0;
    void* field = KeyframeHelpers_eventField(static_cast<KeyframeEvent*>(object), code, &size);
    return KeyframeHelpers_set(this, field, size, source, sourceSize);
}
