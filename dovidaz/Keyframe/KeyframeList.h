// Keyframe lists: one animated property of an object over time, as keyframes
// that are interpolated linearly, along cubic Bezier segments or in steps;
// and the animation (KeyframeListHeader) that groups the lists of one
// animated class with its length, end time, play mode, names and events.
//
// Every keyframe object comes from the keyframe memory manager that the
// animation manager publishes (g_keyframeMemory); with none, nothing is made.
//
// List kinds (the int32 stored in files) and the value type of the property
// each drives: 9 matrix ("Mtx", components in sub-lists), 10 float, 11 int,
// 12 char, 13 short, 14 four-float vector ("Vec4", KeyframeVector keys), 15
// colour ("Colour3", components in sub-lists).
//
// Animation layout in an editor stream (KeyframeListHeader::Serialise):
//   float length, float end time, int32 play mode; the name (string); from
//   version 14 the second name; the animated class's name (at most 127
//   characters); int32 number of lists, each a chunk "keyframeList" holding
//   the int32 kind, the bound property's path (at most 127 characters) or
//   "*", and the list's body; from version 13 an int32 number of events,
//   each int32 type (c) and int32 time (a).
// List body of the scalar kinds: the first keyframe's value (float; dropped
// when read), from version 11 the int32 absolute flag, int32 count, then per
// keyframe float time, float value, int32 transition.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class EdClassInfo;
class EdRef;
class EdStream;
class KeyframeList;

// The keyframe memory manager (null until the animation manager is made).
extern MemoryManager* g_keyframeMemory;

enum : int32_t {
    // Components of a matrix list's value (its sub-lists): translation,
    // scale and rotation in degrees, each x, y, z.
    kKeyframeKindTranslateX = 0,
    kKeyframeKindTranslateZ = 2,
    kKeyframeKindScaleX = 3,
    kKeyframeKindScaleZ = 5,
    kKeyframeKindRotateX = 6,
    kKeyframeKindRotateZ = 8,
    kKeyframeKindMatrix = 9,
    kKeyframeKindFloat = 10,
    kKeyframeKindInt = 11,
    kKeyframeKindChar = 12,
    kKeyframeKindShort = 13,
    kKeyframeKindVector = 14,
    kKeyframeKindColour = 15,
    // Components of a colour list's value: red, green, blue.
    kKeyframeKindRed = 16,
    kKeyframeKindBlue = 18,
};

// Degrees to 16-bit angle units and back.
constexpr float kKeyframeUnitsPerDegree = 182.04445f;
constexpr float kKeyframeDegreesPerUnit = 0.0054931640625f;

// Play modes of an animation.
enum : int32_t {
    kKeyframePlayOnce = 0,
    kKeyframePlayLoop = 1,
    kKeyframePlayPingPong = 2,
    kKeyframePlayOnceRewind = 3,
};

// Kind to value type: 9 Mtx, 11 Int, 12 Char, 13 Short, 14 Vec4, any other
// Float. Type to kind: Char 12, Short 13, Int 11, Float 10, Colour3 15, Mtx
// 9, any other -1.
int32_t KeyframeList_KindToType(int32_t kind);
int32_t KeyframeList_TypeToKind(int32_t type);

class Keyframe : public CSListLink<Keyframe> {
public:
    FRAMEWORK_CLASS_ALLOCATION(Keyframe, g_keyframeMemory)

    Keyframe() = default;
    virtual ~Keyframe() = default;
    Keyframe(const Keyframe&) = delete;
    Keyframe& operator=(const Keyframe&) = delete;

    float inControl = 0.0f;   // the incoming Bezier control value
    float outControl = 0.0f;  // the outgoing Bezier control value
    float time = 0.0f;
    float value = 0.0f;
    // How the segment that ends at this keyframe is interpolated: 0 linear,
    // 1 Bezier, any other value a step.
    int32_t userWord = 0;
    KeyframeList* list = nullptr;
    uint8_t interpolation = 255;  // the list's default at creation
};

// A keyframe of a four-float vector; its scalar value and controls are 0.
class KeyframeVector : public Keyframe {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeVector, g_keyframeMemory)

    alignas(16) float vector[4] = {};
};

// A keyframe of the list's kind (a KeyframeVector for kind 14, its vector
// zero, else a Keyframe whose controls start at the value), with the list's
// default interpolation; not linked. Null when the memory is exhausted.
Keyframe* KeyframeList_CreateKeyframe(int32_t kind, KeyframeList* list, float time, float value,
                                      int32_t userWord);

// The record that relinks an animation's lists in place of a stream: mode 0
// counts the bytes the lists' snapshot values take, 1 stores them at the
// position, 2 steps over them; a null position stores nothing.
struct KeyframeRelink {
    int32_t mode;
    uint8_t* start;
    uint8_t* position;
    int32_t byteCount;

    // Mode 0 counts four bytes; mode 1 stores the float at the position and
    // mode 2 loads it from there, each advancing the position (a null
    // position moves nothing).
    void Transfer(float* value);
    // Mode 1 or 2, from the buffer start.
    void BeginStore();
    void BeginLoad();
};
using ValueCursor = KeyframeRelink;

class KeyframeListSubParent;

class KeyframeList : public CSListLink<KeyframeList> {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeList, g_keyframeMemory)

    explicit KeyframeList(int32_t listKind) : kind(listKind) {}
    // Frees its keyframes.
    virtual ~KeyframeList();
    KeyframeList(const KeyframeList&) = delete;
    KeyframeList& operator=(const KeyframeList&) = delete;

    // Writes the value at the time into the target: before the first
    // keyframe nothing (at exactly its time its value), after the last the
    // last value, between two keyframes the segment's interpolation. A list
    // without a target writes nothing.
    virtual void Evaluate(float time);
    // a + (b - a) t.
    virtual float Lerp(float a, float b, float t);
    // (1-t)^3 p0 + 3t(1-t)^2 c0 + 3t^2(1-t) c1 + t^3 p1.
    virtual float Bezier(float p0, float c0, float p1, float c1, float t);
    // The list's body in a stream (the scalar kinds), or its snapshot values
    // through a relink record.
    virtual void Serialise(EdStream* stream, KeyframeRelink* relink);
    // The object whose bound property evaluation writes, or with no property
    // the address of the value itself.
    virtual void SetTarget(void* address);
    // Reads the target's present value as the list's rest value; nothing in
    // the base.
    virtual void Capture() {}

    // Appends a keyframe; inserts it before the first with a later time.
    void InsertInOrder(Keyframe* keyframe);
    // The last keyframe whose time is below the time, scanning from the head
    // up to the first that is not; null when none.
    Keyframe* FindBefore(float time) const;
    // The last keyframe whose time is not above the time; null when none.
    Keyframe* FindAtOrBefore(float time) const;
    // The keyframe at exactly that time; null when none.
    Keyframe* FindExact(float time) const;
    // Unlinks and frees the keyframe at exactly that time: 1, else 0.
    int32_t RemoveAt(float time);
    // A relative list first takes the first keyframe's value off the value.
    // A keyframe at exactly that time gets the value (its time and
    // transition kept); else a new keyframe goes in time order. Null when
    // the memory is exhausted.
    Keyframe* AddKeyframe(float time, float value, int32_t transition);
    // For rotation lists: a relative list takes the base rotation off x, y
    // and z. A keyframe at exactly that time gets the vector and the
    // transition; else a new vector keyframe goes in time order.
    Keyframe* AddVectorKeyframe(float time, const float vector[4], int32_t transition);
    // The first keyframe's value (0 for an empty list; no write then).
    float GetOriginalValue() const;
    void SetOriginalValue(float value);
    // The target's present value as the list's original: scalar lists into
    // the first keyframe's value, the other kinds by Capture. Nothing
    // without a target.
    void CaptureOriginal();

    CSListHeader<Keyframe> keyframes;
    int32_t kind;
    void* target = nullptr;
    EdRef* property = nullptr;
    int32_t absolute = 1;         // 0: values are relative to the first keyframe's
    uint8_t interpolation = 255;  // the list's LED file (255 none)
    int32_t isSubParent = 0;
    // The matrix or colour list whose components this list animates.
    KeyframeListSubParent* parent = nullptr;

protected:
    // Writes a scalar value: relative lists add the first keyframe's value;
    // then by kind (11 int32, 12 signed char, 13 int16, truncated toward
    // zero; other kinds float) into the target field or through the bound
    // property, converted to the property's own type.
    void Apply(float value);
};

class KeyframeListFloat : public KeyframeList {
public:
    using KeyframeList::KeyframeList;
};

// Int, char and short lists: Lerp truncates toward zero.
class KeyframeListInt : public KeyframeList {
public:
    using KeyframeList::KeyframeList;
    float Lerp(float a, float b, float t) override;
};

// Four floats written straight to the target (their evaluation and stored
// body come with the matrix lists).
class KeyframeListRotation : public KeyframeList {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeListRotation, g_keyframeMemory)

    using KeyframeList::KeyframeList;
    // Before the first keyframe its vector; between two linear keyframes
    // the slerp of the rotations their degrees make (x, then y, then z),
    // back in degrees with w 1; other transitions step; after the last its
    // vector. Relative lists add the base rotation to x, y and z (not after
    // the last keyframe). Four floats go straight to the target.
    void Evaluate(float time) override;
    // The base rotation (four floats), the count and per keyframe time, the
    // vector and the transition; as snapshot values x, y, z of the base
    // rotation.
    void Serialise(EdStream* stream, KeyframeRelink* relink) override;
    // Copies four floats from the target.
    void Capture() override;

    alignas(16) float baseRotation[4] = {};
};

class KeyframeListHeader;

// A list of a compound value whose components are sub-lists in a header of
// its own.
class KeyframeListSubParent : public KeyframeList {
public:
    explicit KeyframeListSubParent(int32_t listKind);
    ~KeyframeListSubParent() override;
    // The components evaluated at the time, then the value rebuilt from
    // them and written through the property.
    void Evaluate(float time) override;
    // Its own keyframes as a scalar list, then the component header in a
    // chunk "MatrixKeyframes" or "ColourKeyframes".
    void Serialise(EdStream* stream, KeyframeRelink* relink) override;
    // Stores the target, then points each component at its part of the
    // value (the matrix captures its target first).
    void SetTarget(void* address) override;
    // Writes the value rebuilt from the components through the property.
    virtual void Rebuild() {}
    // The component of the value a sub-list of the kind drives; null when
    // the kind is not one of this list's.
    virtual float* ComponentOf(int32_t) { return nullptr; }

    KeyframeListHeader* components = nullptr;
};

class KeyframeListMatrix : public KeyframeListSubParent {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeListMatrix, g_keyframeMemory)

    KeyframeListMatrix() : KeyframeListSubParent(kKeyframeKindMatrix) {}
    // Identity, scaled, rotated about x, y and z, then translated.
    void Rebuild() override;
    float* ComponentOf(int32_t subKind) override;
    // Reads the bound property as "Mtx": the translation row, the lengths of
    // rows 0 to 2 as scale (w 1.0) and, from the rows normalised, the three
    // rotation angles in degrees (w 1.0).
    void Capture() override;

    alignas(16) float translation[4] = {};
    float scale[4] = {};
    float rotationDegrees[4] = {};
};

class KeyframeListColour : public KeyframeListSubParent {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeListColour, g_keyframeMemory)

    KeyframeListColour() : KeyframeListSubParent(kKeyframeKindColour) {}
    void Rebuild() override;
    float* ComponentOf(int32_t subKind) override;
    // Reads the bound property as "Colour3".
    void Capture() override;

    float colour[3] = {};
};

// A list of the kind (null when the memory is exhausted).
KeyframeList* KeyframeList_Create(int32_t kind);
// The factory of lists. With a source: a copy of it (its kind, property,
// target, absolute flag, parent and every keyframe). Else with a property:
// a list bound to it on the object at the address (scalar lists capture
// their original at once, matrix lists their matrix; rotation lists get no
// target yet). Else a list of the value at the address (rotation lists copy
// its four floats as their base rotation); matrix (9) and colour (15) lists
// need a property: null without one. Every list made gets the LED file.
KeyframeList* KeyframeList_Create(int32_t kind, uint8_t ledFile, void* address, EdRef* property,
                                  EdClassInfo* classInfo, const KeyframeList* source);

// A timed event of an animation: a its time, b its fired flag, c its type,
// the byte its LED file.
struct KeyframeEvent : CSListLink<KeyframeEvent> {
    FRAMEWORK_CLASS_ALLOCATION(KeyframeEvent, g_keyframeMemory)

    float a = 0.0f;
    int32_t b = 0;
    int32_t c = 0;
    uint8_t byte = 255;
};

// A new event {time 0, not fired, type 0, LED file 255}, or one of the type
// at the time; a copy of an event (not fired). Null when the memory is
// exhausted.
KeyframeEvent* KeyframeEvent_Create();
KeyframeEvent* KeyframeEvent_Create(int32_t type, float time, uint8_t ledFile);
KeyframeEvent* KeyframeEvent_Copy(const KeyframeEvent* source);
// The event's type, then its time (4 bytes each).
void KeyframeEvent_Serialise(KeyframeEvent* event, EdStream* stream);

// The serialisable part of animations: one empty operation.
class IISerialise {
public:
    virtual void Reserved() {}

protected:
    IISerialise() = default;
    ~IISerialise() = default;
};

constexpr int32_t kKeyframeNameSize = 128;

class KeyframeListHeader : public CSListHeader<KeyframeList>,
                           public CSListLink<KeyframeListHeader>,
                           public IISerialise {
public:
    FRAMEWORK_CLASS_ALLOCATION(KeyframeListHeader, g_keyframeMemory)

    KeyframeListHeader() = default;
    // A new animation of the class: "NewAnim" in the group "[none]".
    explicit KeyframeListHeader(EdClassInfo* animatedClass);
    // An animation of a scene node's class, named after the node (at most
    // 64 characters) followed by "Anim", in the group "[none]".
    KeyframeListHeader(EdClassInfo* animatedClass, const char* nodeName);
    // Deletes its lists and events.
    virtual ~KeyframeListHeader();
    KeyframeListHeader(const KeyframeListHeader&) = delete;
    KeyframeListHeader& operator=(const KeyframeListHeader&) = delete;

    // A copy: the source's times, play mode and class, its name followed by
    // "Copy", the group "[none]" and a copy of every list (with this
    // header's LED file); no events. Null when the memory is exhausted.
    static KeyframeListHeader* CreateCopy(const KeyframeListHeader& source);

    // Reads or writes the animation (the layout above). Lists name their
    // property by its path in the animated class; a list whose kind is not
    // 9 to 15, or one the memory cannot hold, is skipped. Counts that cannot
    // fit what is left of their chunk end the read.
    void Serialise(EdStream* stream);
    // Hands the relink record to every list.
    void Serialise(KeyframeRelink* relink);
    // Nothing when the current time is the time last evaluated. Otherwise
    // every list is evaluated: play mode 1 at fmod(time, end time); mode 2
    // the same on even passes (time / end time truncated) and end time
    // minus it on odd ones; modes 1 and 2 with an end time not above 0 at
    // 0; any other mode at the time itself.
    void Evaluate();
    // Every list pointed at the target, in order.
    void SetTargets(void* target);
    // The first list's absolute flag; 1 for an animation without lists.
    int32_t IsFirstListAbsolute() const;
    // The first list whose target is the target, whose kind is the kind or
    // whose property is the property; a null target or property, or a
    // negative kind, is not tested. Null when none.
    KeyframeList* FindList(void* listTarget, int32_t listKind, const EdRef* listProperty) const;
    KeyframeList* Lists() const { return Head(); }

    float length = 0.0f;
    float endTime = 0.0f;
    int32_t playMode = kKeyframePlayOnce;
    char name[kKeyframeNameSize] = {};
    char secondName[kKeyframeNameSize] = {};
    EdClassInfo* classInfo = nullptr;
    CSListHeader<KeyframeEvent> events;
    float currentTime = 0.0f;
    int32_t value = 0;       // copied from the loader
    float lastTime = -1.0f;  // the time last evaluated
    // The LED file of the list that last evaluated this animation as its
    // components.
    uint8_t ledFile = 255;
    int32_t made = 1;                         // set by every constructor
    float fps = 30.0f;                        // frames per second of the animation's events
    char* GroupName() { return secondName; }  // "[none]" by default
};
