// The editor classes of keyframe lists, component lists, keyframes and
// events: their class interfaces, their property references and their
// registration.
//
// Each helper works inside a parent: the list helper and the event helper in
// an animation object (AnimationInstance, the lists and events of its
// animation), the component-list helper in a matrix or colour list, the
// keyframe helpers in a list. The editors and the level-editor files make
// and delete the objects through them.
#pragma once

#include "dovidaz/Keyframe/KeyframeList.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

// The key record of a list: its kind and its property's name ("*" for none).
struct KeyframeListKey {
    int32_t kind;
    char propertyName[kKeyframeNameSize];
};
static_assert(sizeof(KeyframeListKey) == 132);

class KeyframeListHelper : public EdClassInterface {
public:
    constexpr KeyframeListHelper() = default;
    // The lists of the parent's animation.
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // From a KeyframeListKey: with onlyValidate the key itself. Else a list
    // of the kind for the property of that name in the animation object's
    // class (searched into its class-typed properties; "*" or an unknown
    // name gives a list of no property, which never writes), with the
    // object's LED file, pointed at the part of its scene node that owns the
    // property and holding its present value (a rotation list, which would
    // write four floats over that part, gets no target), appended to the
    // animation.
    // Null without a key, an animation, or for a matrix or colour list of no
    // property, or when the memory is exhausted.
    void* CreateObject(void* key, int32_t onlyValidate, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks the list from the parent's lists and deletes it; 1 when it was
    // there.
    int32_t DeleteObject(void* list, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // A KeyframeListKey; returns 132 (0 when it does not fit).
    int32_t WriteObjectKey(void* list, void* destination, int32_t destinationSize) override;

    // Registers, in this order, "KeyframeSub", "Keyframe", "Animation
    // Keyframe List Params", "KeyframeList" (its child lists "Keyframes" and
    // "Keyframe List"), "Animation SubKeyframe List Params", "KeyframeSubList"
    // (its child list "Keyframes") and "KeyframeEvent", each served by its
    // helper, with their properties. The "KeyframeList" record, null when the
    // registry refuses one of them.
    static EdClassInfo* RegisterClasses();

protected:
    // The header whose lists the parent holds (null for none).
    virtual KeyframeListHeader* ListsOf(void* parent);
};

// The component lists of a matrix or colour list (a sub-parent) only.
class KeyframeSubListHelper : public KeyframeListHelper {
public:
    constexpr KeyframeSubListHelper() = default;
    // From a KeyframeListKey: with onlyValidate the key itself; else a list
    // of the kind of no target and no property, with the parent's LED file,
    // appended to the parent's components. Null when the parent is not a
    // sub-parent.
    void* CreateObject(void* key, int32_t onlyValidate, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

protected:
    KeyframeListHeader* ListsOf(void* parent) override;
};

class KeyframeHelper : public EdClassInterface {
public:
    constexpr KeyframeHelper() = default;
    // The list's keyframes.
    int32_t CountObjects(void* list) override;
    void* NextObject(void* previous, void* list) override;
    // With onlyValidate the key itself; else a keyframe (time 0, value 0,
    // transition 0) of the list's kind appended to the list.
    void* CreateObject(void* key, int32_t onlyValidate, uint32_t createFlags, void* list,
                       ObjectCreateArgs* args) override;
    // Deletes the list's keyframe whose time is exactly the given keyframe's
    // (whichever that is now); 1 when one went.
    int32_t DeleteObject(void* keyframe, uint32_t deleteFlags, void* list,
                         ObjectCreateArgs* args) override;
};

// The keyframes of component lists.
class KeyframeSubHelper : public KeyframeHelper {
public:
    constexpr KeyframeSubHelper() = default;
};

class KeyframeEventHelper : public EdClassInterface {
public:
    constexpr KeyframeEventHelper() = default;
    // The events of the parent's animation.
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // With onlyValidate the key itself; else an event {time 0, not fired,
    // type 0, LED file 255} appended to the animation's events.
    void* CreateObject(void* key, int32_t onlyValidate, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks and frees an event of the animation; 1 when it was there.
    int32_t DeleteObject(void* event, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
};

extern KeyframeListHelper g_keyframeListHelper;
extern KeyframeSubListHelper g_keyframeSubListHelper;
extern KeyframeHelper g_keyframeHelper;
extern KeyframeSubHelper g_keyframeSubHelper;
extern KeyframeEventHelper g_keyframeEventHelper;

// The helpers forget their class records (as built).
void KeyframeHelpers_StaticInit();

// Property codes (the property's offset word).
enum : uint32_t {
    kKeyframeListRefType = 0x80000001u,
    kKeyframeListRefOriginalValue = 0x80000005u,  // not streamed
    kKeyframeListRefOriginalVector = 0x80000006u,
    kKeyframeListRefAbsolute = 0x80000007u,
    kKeyframeListRefLedFile = 0x80000008u,  // read only
    kKeyframeRefTime = 0x80000001u,
    kKeyframeRefValue = 0x80000002u,   // not of kind-14 lists
    kKeyframeRefVector = 0x80000003u,  // kind-14 lists only
    kKeyframeRefUserWord = 0x80000004u,
    kKeyframeRefInterpolation = 0x80000005u,  // read only
    kKeyframeRefInControl = 0x80000006u,
    kKeyframeRefOutControl = 0x80000007u,
    kKeyframeEventRefA = 0x80000001u,
    kKeyframeEventRefC = 0x80000002u,
    kKeyframeEventRefB = 0x80000003u,
    kKeyframeEventRefByte = 0x80000004u,  // read only
};

// A keyframe's fields by property code. Setting the time stores it (a
// negative time as 0) and moves the keyframe to its place in time order.
class EdRefKeyframe : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// An event's fields by property code: a (its time), c (its type), b (its
// fired flag), the byte (read only).
class EdRefKeyframeEvent : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// A list's fields by property code: its kind; the first keyframe's value (0
// for an empty list; setting it, for a component list only, adds a keyframe
// of that value at time 0); the base rotation of a rotation list; the
// absolute flag; its LED file (read only).
class EdRefKeyframeList : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};
