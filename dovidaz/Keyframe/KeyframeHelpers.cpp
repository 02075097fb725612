/*
 * Gives the level editor generic access to an animation's keyframe lists, their keyframes and its
 * events. The helper objects walk, create and delete items under an untyped parent pointer: an
 * animation instance for lists and events, a keyframe list for keyframes, and a list with
 * components for sub lists. The reference classes read and write single values; their offset word
 * holds a code, which a switch turns into a field address and size before a shared copy routine
 * moves the bytes. Class registration ties the two together, giving each class its helper,
 * properties and child lists. Failure is reported as null or 0 throughout.
 */
#include "dovidaz/Keyframe/KeyframeHelpers.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstddef>
#include <cstring>

namespace {

// The field a code names and its size; null for a code the kind does not
// answer.
void* KeyframeHelpers_field(Keyframe* k, uint32_t code, int32_t* size) {
    // The list's kind decides which class the keyframe really is, so it must be known before the
    // cast to KeyframeVector below. A keyframe without a list counts as a plain one: it answers
    // the value code and gives null for the vector code.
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

// Same contract as KeyframeHelpers_field: an unknown code gives null while the size stays 4, so
// callers must test the pointer and not the size.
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
    // The property's element size can only narrow the copy. An element of 12 bytes takes the first
    // 12 of a 16-byte vector; an element size of 0, or one larger than the field, falls back to
    // the field's own size, so the copy never runs past the field.
    int32_t bytes = element > 0 && element < size ? element : size;
    // A short buffer gets nothing rather than part of a value, and the caller sees 0.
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
    // Sized as in KeyframeHelpers_get. A source shorter than this leaves the field untouched and
    // gives 0, which EdRefKeyframe::SetValue relies on to tell whether the time really changed.
    const int32_t bytes = element > 0 && element < size ? element : size;
    if (bytes > sourceSize)
        return 0;
    std::memcpy(field, source, size_t(bytes));
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

constinit KeyframeListHelper g_keyframeListHelper;
constinit KeyframeSubListHelper g_keyframeSubListHelper;
constinit KeyframeHelper g_keyframeHelper;
constinit KeyframeSubHelper g_keyframeSubHelper;
constinit KeyframeEventHelper g_keyframeEventHelper;

namespace {

// The scratch key records the files' "Params" blocks of lists are read into
// and written from.
constinit KeyframeListKey g_keyframeHelpersListKey = {};
constinit KeyframeListKey g_keyframeHelpersSubListKey = {};

// The key record of a create: its kind and, cut to size, its property name.
KeyframeListKey KeyframeHelpers_key(const void* key) {
    // The whole record is copied, so the key must point at no less than sizeof(KeyframeListKey)
    // readable bytes. Working on a copy lets the name be terminated without writing to the
    // caller's buffer; a name that fills the array loses its last character.
    KeyframeListKey k = {};
    std::memcpy(&k, key, sizeof k);
    k.propertyName[kKeyframeNameSize - 1] = '\0';
    return k;
}

// The parent is cast unchecked, so it must be an AnimationInstance. No parent and an instance
// without an animation both give null, which the callers treat as an empty list.
KeyframeListHeader* KeyframeHelpers_animationOf(void* parent) {
    return parent ? static_cast<AnimationInstance*>(parent)->animation : nullptr;
}

}  // namespace

// The animation header is itself the container of the lists. Instances playing the same animation
// therefore share them, and a list added or deleted through one instance changes the others too.
KeyframeListHeader* KeyframeListHelper::ListsOf(void* parent) {
    return KeyframeHelpers_animationOf(parent);
}

KeyframeListHeader* KeyframeSubListHelper::ListsOf(void* parent) {
    KeyframeList* list = static_cast<KeyframeList*>(parent);
    // Only a list flagged as a sub parent is a KeyframeListSubParent with components, so the flag
    // must be tested before the cast below. Any other list has no sub lists and none can be
    // created in it.
    if (!list || list->isSubParent != 1)
        return nullptr;
    return static_cast<KeyframeListSubParent*>(list)->components;
}

int32_t KeyframeListHelper::CountObjects(void* parent) {
    const KeyframeListHeader* lists = ListsOf(parent);
    return lists ? lists->GetCount() : 0;
}

// Passing null starts the walk at the head; after that the parent is not looked at. The next item
// is read from the previous one, so a loop that deletes as it goes must fetch the next list before
// deleting the current one.
void* KeyframeListHelper::NextObject(void* previous, void* parent) {
    if (previous)
        return static_cast<KeyframeList*>(previous)->Next();
    const KeyframeListHeader* lists = ListsOf(parent);
    return lists ? lists->Head() : nullptr;
}

void* KeyframeListHelper::CreateObject(void* key, int32_t onlyValidate, uint32_t, void* parent,
                                       ObjectCreateArgs*) {
    // A validating call creates nothing: the key comes back as the non-null answer, before the
    // parent is examined.
    if (onlyValidate)
        return key;
    auto* object = static_cast<AnimationInstance*>(parent);
    KeyframeListHeader* lists = ListsOf(parent);
    if (!key || !lists)
        return nullptr;
    const KeyframeListKey k = KeyframeHelpers_key(key);
    // Reading the instance is possible here because ListsOf gives null for a null parent, and that
    // case has already returned.
    EdClassInfo* animated = object->classRecord;
    // A missing class or an unknown property name does not stop the creation. The list is then
    // made without a property and gets no target.
    EdRef* property = animated ? animated->FindRef(k.propertyName, 1) : nullptr;
    KeyframeList* list =
        KeyframeList_Create(k.kind, object->ledFile, nullptr, property, animated, nullptr);
    if (!list)
        return nullptr;
    // A rotation list writes four floats straight to its target, which the
    // owner of a property is not: it gets none.
    if (property && list->kind != kKeyframeKindVector) {
        // With no scene node bound, or a property the class does not reach, the owner is null and
        // the list gets a null target.
        list->SetTarget(AnimationManager_PropertyOwner(animated, object->sceneNode, property));
        list->CaptureOriginal();
    }
    lists->InsertAfter(list, nullptr);
    return list;
}

void* KeyframeSubListHelper::CreateObject(void* key, int32_t onlyValidate, uint32_t, void* parent,
                                          ObjectCreateArgs*) {
    if (onlyValidate)
        return key;
    KeyframeListHeader* components = ListsOf(parent);
    if (!key || !components)
        return nullptr;
    auto* owner = static_cast<KeyframeListSubParent*>(parent);
    // Only the kind of the key is used; a component has no property, class or target of its own.
    // It takes its parent's interpolation byte in the place where a top-level list takes the
    // instance's LED file.
    KeyframeList* list = KeyframeList_Create(KeyframeHelpers_key(key).kind, owner->interpolation,
                                             nullptr, nullptr, nullptr, nullptr);
    if (!list)
        return nullptr;
    // The back link marks the list as a component. EdRefKeyframeList::SetValue accepts an original
    // value only for lists that have it.
    list->parent = owner;
    components->InsertAfter(list, nullptr);
    return list;
}

int32_t KeyframeListHelper::DeleteObject(void* object, uint32_t, void* parent, ObjectCreateArgs*) {
    KeyframeListHeader* lists = ListsOf(parent);
    KeyframeList* list = static_cast<KeyframeList*>(object);
    // Membership is tested first so that a list of another animation is neither unlinked from this
    // one nor freed. Removal must come before the delete, since the links live inside the list
    // object.
    if (!lists || !list || !lists->Contains(list))
        return 0;
    lists->Remove(list);
    delete list;
    return 1;
}

int32_t KeyframeListHelper::WriteObjectKey(void* object, void* destination,
                                           int32_t destinationSize) {
    const KeyframeList* list = static_cast<const KeyframeList*>(object);
    // The destination must hold the complete record, however short the name is. The record is
    // built zeroed in a local, so the unused part of the name carries no stray bytes, and a list
    // without a property is written with the name "*".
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

// The key's contents are not used. The keyframe takes the list's kind and starts at time 0 with
// value 0; writing its Frame property afterwards moves it to its place in time order.
void* KeyframeHelper::CreateObject(void* key, int32_t onlyValidate, uint32_t, void* parent,
                                   ObjectCreateArgs*) {
    if (onlyValidate)
        return key;
    KeyframeList* list = static_cast<KeyframeList*>(parent);
    if (!list)
        return nullptr;
    Keyframe* keyframe = KeyframeList_CreateKeyframe(list->kind, list, 0.0f, 0.0f, 0);
    if (keyframe)
        list->keyframes.InsertAfter(keyframe, nullptr);
    return keyframe;
}

// The object only supplies the time to remove at; the unlinking is left to RemoveAt, whose result
// is passed on.
int32_t KeyframeHelper::DeleteObject(void* object, uint32_t, void* parent, ObjectCreateArgs*) {
    KeyframeList* list = static_cast<KeyframeList*>(parent);
    const Keyframe* keyframe = static_cast<const Keyframe*>(object);
    return list && keyframe ? list->RemoveAt(keyframe->time) : 0;
}

// These are the events stored in the animation, shared by the instances that play it, not the
// copies with fired flags that an instance keeps in its own event list.
int32_t KeyframeEventHelper::CountObjects(void* parent) {
    const KeyframeListHeader* animation = KeyframeHelpers_animationOf(parent);
    return animation ? animation->events.GetCount() : 0;
}

void* KeyframeEventHelper::NextObject(void* previous, void* parent) {
    if (previous)
        return static_cast<KeyframeEvent*>(previous)->Next();
    const KeyframeListHeader* animation = KeyframeHelpers_animationOf(parent);
    return animation ? animation->events.Head() : nullptr;
}

void* KeyframeEventHelper::CreateObject(void* key, int32_t onlyValidate, uint32_t, void* parent,
                                        ObjectCreateArgs*) {
    if (onlyValidate)
        return key;
    KeyframeListHeader* animation = KeyframeHelpers_animationOf(parent);
    if (!animation)
        return nullptr;
    KeyframeEvent* event = KeyframeEvent_Create();
    if (event)
        animation->events.InsertAfter(event, nullptr);
    return event;
}

// Follows the same order as the deletion of lists: check membership, unlink, then free.
int32_t KeyframeEventHelper::DeleteObject(void* object, uint32_t, void* parent, ObjectCreateArgs*) {
    KeyframeListHeader* animation = KeyframeHelpers_animationOf(parent);
    auto* event = static_cast<KeyframeEvent*>(object);
    if (!animation || !event || !animation->events.Contains(event))
        return 0;
    animation->events.Remove(event);
    delete event;
    return 1;
}

// Clears the class record of the five shared helper objects, leaving them not tied to any class.
void KeyframeHelpers_StaticInit() {
    EdClassInterface* helpers[] = {&g_keyframeListHelper, &g_keyframeSubListHelper,
                                   &g_keyframeHelper, &g_keyframeSubHelper, &g_keyframeEventHelper};
    for (EdClassInterface* helper : helpers)
        helper->classInfo = nullptr;
}

// ---------------------------------------------------------------------------
// References

int32_t EdRefKeyframe::GetValue(void* object, int32_t, void* destination, int32_t destinationSize) {
    if (!object)
        return 0;
    int32_t size = 0;
    // The offset word is a code here, not a distance into the object, so adding it to the object's
    // address would be wrong.
    void* field =
        KeyframeHelpers_field(static_cast<Keyframe*>(object), uint32_t(fieldOffset), &size);
    return KeyframeHelpers_get(this, field, size, destination, destinationSize);
}

int32_t EdRefKeyframe::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    Keyframe* k = static_cast<Keyframe*>(object);
    const uint32_t code = uint32_t(fieldOffset);
    // The interpolation byte can be read through this reference but not written; an attempt gives
    // 0.
    if (!k || code == kKeyframeRefInterpolation)
        return 0;
    int32_t size = 0;
    void* field = KeyframeHelpers_field(k, code, &size);
    const int32_t written = KeyframeHelpers_set(this, field, size, source, sourceSize);
    if (written && code == kKeyframeRefTime) {
        // Written as a negated comparison so that NaN is caught along with negative times: -2 and
        // NaN both become 0. A plain test for less than 0 would let NaN through, and NaN has no
        // place in a time order.
        if (!(k->time >= 0.0f))
            k->time = 0.0f;
        // Evaluation needs the keyframes in time order.
        if (KeyframeList* list = k->list; list && list->keyframes.Contains(k)) {
            // The keyframe is taken out and put back by its new time. With keyframes at 0, 10 and
            // 20, changing 10 to 25 gives 0, 20, 25. A keyframe not linked into its list yet just
            // keeps the new time.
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
    // The event's byte is read-only through this reference, although GetValue returns it.
    if (!object || code == kKeyframeEventRefByte)
        return 0;
    int32_t size = 0;
    void* field = KeyframeHelpers_eventField(static_cast<KeyframeEvent*>(object), code, &size);
    return KeyframeHelpers_set(this, field, size, source, sourceSize);
}

namespace {

// Lists of one family are made as one list class; a list's kind changes
// only within its family.
int32_t KeyframeHelpers_family(int32_t kind) {
    // Two kinds may be exchanged when this gives the same answer for both. Char and short both
    // answer int, so one can become the other; int to matrix is refused. Matrix, colour and vector
    // each stand alone, and any kind not named here counts as float.
    switch (kind) {
        case kKeyframeKindMatrix:
        case kKeyframeKindColour:
        case kKeyframeKindVector:
            return kind;
        case kKeyframeKindInt:
        case kKeyframeKindChar:
        case kKeyframeKindShort:
            return kKeyframeKindInt;
        default:
            return kKeyframeKindFloat;
    }
}

// The field of a list a code names and its size; null for none. Read-only
// and computed values are answered by the reference itself.
void* KeyframeHelpers_listField(KeyframeList* list, uint32_t code, int32_t* size) {
    *size = 4;
    // The kind decides whether the list is a KeyframeListRotation, so the base rotation is reached
    // only for vector lists. The LedFile code leads to the interpolation byte.
    switch (code) {
        case kKeyframeListRefType:
            return &list->kind;
        case kKeyframeListRefOriginalVector:
            *size = 12;
            return list->kind == kKeyframeKindVector
                       ? static_cast<KeyframeListRotation*>(list)->baseRotation
                       : nullptr;
        case kKeyframeListRefAbsolute:
            return &list->absolute;
        case kKeyframeListRefLedFile:
            *size = 1;
            return &list->interpolation;
        default:
            return nullptr;
    }
}

}  // namespace

int32_t EdRefKeyframeList::GetValue(void* object, int32_t, void* destination,
                                    int32_t destinationSize) {
    KeyframeList* list = static_cast<KeyframeList*>(object);
    if (!list)
        return 0;
    const uint32_t code = uint32_t(fieldOffset);
    if (code == kKeyframeListRefOriginalValue) {
        // The original value has no field to point at: it is asked of the list and copied out of a
        // local.
        const float value = list->GetOriginalValue();
        return KeyframeHelpers_get(this, &value, 4, destination, destinationSize);
    }
    int32_t size = 0;
    void* field = KeyframeHelpers_listField(list, code, &size);
    return KeyframeHelpers_get(this, field, size, destination, destinationSize);
}

int32_t EdRefKeyframeList::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    KeyframeList* list = static_cast<KeyframeList*>(object);
    const uint32_t code = uint32_t(fieldOffset);
    if (!list || !source || code == kKeyframeListRefLedFile)
        return 0;
    if (code == kKeyframeListRefOriginalValue) {
        float value = 0.0f;
        // Setting the original value does not overwrite a stored one. It adds a keyframe at time
        // 0, so writing 2.5 to a component makes a keyframe of value 2.5 there. Lists without a
        // parent refuse it.
        if (!list->parent || !KeyframeHelpers_set(this, &value, 4, source, sourceSize))
            return 0;
        Keyframe* k = KeyframeList_CreateKeyframe(list->kind, list, 0.0f, value, 0);
        if (!k)
            return 0;
        list->InsertInOrder(k);
        return 4;
    }
    if (code == kKeyframeListRefType) {
        // The new kind is read into a local first, so a refused kind never reaches the list. Going
        // through KeyframeHelpers_listField would write it straight into the field, past the
        // family check.
        int32_t kind = 0;
        if (!KeyframeHelpers_set(this, &kind, 4, source, sourceSize))
            return 0;
        // A kind of another family would be evaluated by the wrong list.
        if (KeyframeHelpers_family(kind) != KeyframeHelpers_family(list->kind)) {
            QO_WARNING("keyframe lists: a list of kind %d cannot become kind %d", int(list->kind),
                       int(kind));
            return 0;
        }
        list->kind = kind;
        return 4;
    }
    // What arrives here is the base rotation, the absolute word or an unknown code; the last gives
    // a null field and so 0.
    int32_t size = 0;
    void* field = KeyframeHelpers_listField(list, code, &size);
    return KeyframeHelpers_set(this, field, size, source, sourceSize);
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// One row of a property table; the code ends up in the reference's offset word, where GetValue and
// SetValue look for it.
struct KeyframeHelpersProperty {
    const char* type;
    const char* name;
    uint32_t code;
    uint32_t flags;
};

// Shared by the LedFile rows of lists and keyframes, whose SetValue refuses that code.
constexpr uint32_t kKeyframeHelpersLedFlags = 0x20008100u;

constexpr KeyframeHelpersProperty kKeyframeHelpersListProperties[] = {
    {"Int", "Type", kKeyframeListRefType, 0},
    {"Vec3", "OriginalValueVec", kKeyframeListRefOriginalVector, 0},
    {"Int", "Absolute", kKeyframeListRefAbsolute, 0},
    {"Char", "LedFile", kKeyframeListRefLedFile, kKeyframeHelpersLedFlags},
    {"Float", "OriginalValue", kKeyframeListRefOriginalValue, 0x30008000u},
};

// Several names differ from the fields behind them: Frame is the time, TransitionType the user
// word and LedFile the interpolation byte. FrameValue and FrameValueVec are both offered on every
// keyframe, but only the one that suits the list's kind answers; the other gives 0 bytes.
constexpr KeyframeHelpersProperty kKeyframeHelpersKeyframeProperties[] = {
    {"Float", "Frame", kKeyframeRefTime, 0},
    {"Float", "FrameValue", kKeyframeRefValue, 0},
    {"Vec3", "FrameValueVec", kKeyframeRefVector, 0},
    {"Int", "TransitionType", kKeyframeRefUserWord, 0},
    {"Char", "LedFile", kKeyframeRefInterpolation, kKeyframeHelpersLedFlags},
    {"Float", "Spline_In", kKeyframeRefInControl, 0},
    {"Float", "Spline_Out", kKeyframeRefOutControl, 0},
};

// Here Frame stands for a, Type for c and Fired for b, so the rows do not follow the letters.
constexpr KeyframeHelpersProperty kKeyframeHelpersEventProperties[] = {
    {"Float", "Frame", kKeyframeEventRefA, 0},
    {"Int", "Type", kKeyframeEventRefC, 0},
    {"Int", "Fired", kKeyframeEventRefB, 0},
    {"Char", "LedFile", kKeyframeEventRefByte, 0},
};

// Keyframe classes are animation classes (out of the level editor's list),
// in the "anim" layer; the lists and keyframes carry the low bit 0x20.
constexpr uint32_t kKeyframeHelpersOwned = 0x40020020u;
// The same bits as kKeyframeHelpersOwned without 0x40000000; only KeyframeSub is registered with
// it.
constexpr uint32_t kKeyframeHelpersSub = 0x20020u;
constexpr const char* kKeyframeHelpersLayer = "anim";

// Ref picks the reference class that understands the table's codes. Each call allocates fresh
// references, so two classes filled from one table do not share them. The code is stored signed
// and cast back to unsigned when it is looked up.
template <class Ref, size_t N>
void KeyframeHelpers_add(EdClassInfo* c, const KeyframeHelpersProperty (&properties)[N]) {
    for (const KeyframeHelpersProperty& p : properties)
        c->AddRef(new Ref(p.type, p.name, int32_t(p.code), 0, p.flags));
}

// A key table: the kind (4 bytes at the start), then the property's name.
EdClassInfo* KeyframeHelpers_keyTable(const char* name) {
    // Key tables have no helper object. Unlike the other classes here, their properties are plain
    // EdRef objects with real byte offsets into KeyframeListKey, so the record's layout and these
    // two entries must change together.
    EdClassInfo* c = g_edClassRegistry.RegisterClass(name, nullptr, kEdClassAnimation,
                                                     kKeyframeHelpersLayer, nullptr);
    if (!c)
        return nullptr;
    c->AddRef(new EdRef("Int", "Type", int32_t(offsetof(KeyframeListKey, kind)), 0, 0));
    c->AddRef(new EdRef("String", "EdRef name", int32_t(offsetof(KeyframeListKey, propertyName)),
                        kKeyframeNameSize, 0));
    return c;
}

}  // namespace

EdClassInfo* KeyframeListHelper::RegisterClasses() {
    EdClassRegistry& registry = g_edClassRegistry;
    EdClassInfo* sub = registry.RegisterClass("KeyframeSub", &g_keyframeSubHelper,
                                              kKeyframeHelpersSub, kKeyframeHelpersLayer, nullptr);
    EdClassInfo* keyframe = registry.RegisterClass(
        "Keyframe", &g_keyframeHelper, kKeyframeHelpersOwned, kKeyframeHelpersLayer, nullptr);
    EdClassInfo* listKey = KeyframeHelpers_keyTable("Animation Keyframe List Params");
    EdClassInfo* list =
        registry.RegisterClass("KeyframeList", &g_keyframeListHelper, kKeyframeHelpersOwned,
                               kKeyframeHelpersLayer, nullptr);
    EdClassInfo* subListKey = KeyframeHelpers_keyTable("Animation SubKeyframe List Params");
    EdClassInfo* subList =
        registry.RegisterClass("KeyframeSubList", &g_keyframeSubListHelper, kKeyframeHelpersOwned,
                               kKeyframeHelpersLayer, nullptr);
    EdClassInfo* event =
        registry.RegisterClass("KeyframeEvent", &g_keyframeEventHelper, kKeyframeHelpersOwned,
                               kKeyframeHelpersLayer, nullptr);
    // Checked once for all seven classes, before any property, key record or child list is
    // attached, so a full registry never leads to a null class being used below.
    if (!sub || !keyframe || !listKey || !list || !subListKey || !subList || !event)
        return nullptr;
    for (EdClassInfo* c : {sub, keyframe})
        KeyframeHelpers_add<EdRefKeyframe>(c, kKeyframeHelpersKeyframeProperties);
    for (EdClassInfo* c : {list, subList})
        KeyframeHelpers_add<EdRefKeyframeList>(c, kKeyframeHelpersListProperties);
    KeyframeHelpers_add<EdRefKeyframeEvent>(event, kKeyframeHelpersEventProperties);
    list->paramsClass = listKey;
    // The class points at a shared scratch record that each params block overwrites. Sub lists
    // have a separate one, so reading a nested list's key does not disturb the key of the list
    // around it.
    list->paramsRecord = &g_keyframeHelpersListKey;
    list->paramsRecordSize = int32_t(sizeof g_keyframeHelpersListKey);
    subList->paramsClass = subListKey;
    subList->paramsRecord = &g_keyframeHelpersSubListKey;
    subList->paramsRecordSize = int32_t(sizeof g_keyframeHelpersSubListKey);
    // This sets the nesting: a list holds keyframes and sub lists, while a sub list holds only
    // KeyframeSub keyframes, so components go one level deep. The event class is registered but
    // attached to no list here, because events belong to the animation.
    list->AddObject(keyframe, "Keyframes");
    list->AddObject(subList, "Keyframe List");
    subList->AddObject(sub, "Keyframes");
    return list;
}
