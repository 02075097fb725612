// The editor class interfaces of keyframe lists, component lists, keyframes
// and events, and the property references of keyframes and events.
//
// Each helper works inside a parent: the list helpers and the event helper
// in an animation (KeyframeListHeader), the component-list helper in a
// matrix or colour list, the keyframe helper in a list. Objects are made by
// the editors.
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
    // The animation's lists.
    int32_t CountObjects(void* animation) override;
    void* NextObject(void* previous, void* animation) override;
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    // Unlinks the list from the animation and deletes it; 1 when it was
    // there.
    int32_t DeleteObject(void* list, uint32_t deleteFlags, void* animation,
                         ObjectCreateArgs* args) override;
    // A KeyframeListKey; returns 132 (0 when it does not fit).
    int32_t WriteObjectKey(void* list, void* destination, int32_t destinationSize) override;

protected:
    // The header whose lists the parent holds (null for none).
    virtual KeyframeListHeader* ListsOf(void* parent);
};

// The component lists of matrix (9) and colour (15) lists only.
class KeyframeSubListHelper : public KeyframeListHelper {
protected:
    KeyframeListHeader* ListsOf(void* parent) override;
};

class KeyframeHelper : public EdClassInterface {
public:
    // The list's keyframes.
    int32_t CountObjects(void* list) override;
    void* NextObject(void* previous, void* list) override;
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
};

class KeyframeEventHelper : public EdClassInterface {
public:
    // The animation's events.
    int32_t CountObjects(void* animation) override;
    void* NextObject(void* previous, void* animation) override;
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
};

// Property codes (the property's offset word).
enum : uint32_t {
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
