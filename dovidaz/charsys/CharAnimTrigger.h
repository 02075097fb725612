// Animation triggers: events on an animation entry that fire while a
// playing anim state's frame window overlaps one of their frame ranges. A
// trigger's type (looked up by name in the global type registry) supplies
// the callback; its payload ("Trigger Data") decides the fire mode and what
// firing does, and an optional conditions object ("Game Conditions") may
// veto it. Triggers, ranges and types live in the character system's data
// pool.
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimEntry;
class CharAnimState;
class CharAnimTrigger;
class CharAnimTriggerContextData;
class CharAnimTriggerData;
class CharAnimTriggerRange;
class EdClassInfo;
class EdClassRegistry;

// Fire flags of a callback record: exactly one of OnTop and FadingOut is set.
enum : uint32_t {
    kCharAnimTriggerRepeat = 0x2,     // the fired bit was already set (a repeat hit)
    kCharAnimTriggerOnTop = 0x4,      // no newer state lies above the state
    kCharAnimTriggerFadingOut = 0x8,  // a newer state lies above (it is fading out)
};

// The creation flag of the range class interface that keeps the ranges in
// ascending start order.
inline constexpr uint32_t kCharAnimTriggerRangeOrdered = 0x20u;

// What a type's callback is given for one firing (built on the caller's
// stack for the call).
struct CharAnimTriggerCBData {
    CharAnimTriggerCBData(void* ownerWord, CharAnimState* animState, CharAnimTrigger* firing,
                          CharAnimTriggerRange* hit, uint32_t fireFlags)
        : owner(ownerWord), state(animState), trigger(firing), range(hit), flags(fireFlags) {}
    virtual ~CharAnimTriggerCBData() = default;

    void* owner;  // the character instance (CharInst) that fired
    CharAnimState* state;
    CharAnimTrigger* trigger;
    CharAnimTriggerRange* range;
    uint32_t flags;
};

using CharAnimTriggerCallback = void (*)(CharAnimTriggerCBData* data);

// One registered kind of trigger.
class CharAnimTriggerType : public CSListLink<CharAnimTriggerType>, public CharSysPooled {
public:
    CharAnimTriggerType(const char* typeName, CharAnimTriggerCallback fire, EdClassInfo* payload,
                        EdClassInfo* conditions);
    virtual ~CharAnimTriggerType();
    CharAnimTriggerType(const CharAnimTriggerType&) = delete;
    CharAnimTriggerType& operator=(const CharAnimTriggerType&) = delete;

    char* name = nullptr;  // compared exactly
    CharAnimTriggerCallback callback = nullptr;
    EdClassInfo* dataClass = nullptr;
    EdClassInfo* contextClass = nullptr;
    uint8_t enabled = 1;  // a disabled type never calls its callback
};

// The registry, in registration order; there is no removal at run time.
extern CSListHeader<CharAnimTriggerType> g_charAnimTriggerTypes;

// A new type appended to the registry; null (registry unchanged) when the
// pool has no room.
CharAnimTriggerType* CharAnimTriggerType_Register(const char* name,
                                                  CharAnimTriggerCallback callback,
                                                  EdClassInfo* dataClass,
                                                  EdClassInfo* contextClass);
// The first type of that exact name; null for a null name or none.
CharAnimTriggerType* CharAnimTriggerType_FindByName(const char* name);
// The first type carrying that payload class; null for null or none.
CharAnimTriggerType* CharAnimTriggerType_FindByDataClass(const EdClassInfo* dataClass);
// True when some registered type uses the class as its conditions class.
bool CharAnimTriggerType_IsContextClass(const EdClassInfo* contextClass);
void CharAnimTriggerType_SetAllEnabled(bool on);
// Deletes every registered type (tests).
void CharAnimTriggerTypesResetForTests();

// One frame range of a trigger.
class CharAnimTriggerRange : public CSListLink<CharAnimTriggerRange>, public CharSysPooled {
public:
    CharAnimTriggerRange(CharAnimTrigger* trigger, float startFrame, float endFrame)
        : owner(trigger), start(startFrame), end(endFrame) {}
    virtual ~CharAnimTriggerRange() = default;

    CharAnimTrigger* owner;
    float start;
    float end;
};

// One trigger of an animation entry.
class CharAnimTrigger : public CharSysPooled {
public:
    // A trigger of the entry with a random editor colour, the type of that
    // name and, unless withObjects is false (a stream load, whose file holds
    // them), a payload and a conditions object of the type's classes made
    // through their class interfaces with the trigger as parent. Not listed:
    // the caller appends it to the entry's trigger list.
    CharAnimTrigger(CharAnimEntry* entry, const char* type, bool withObjects = true);
    // Frees the strings, deletes the ranges, the payload and the conditions
    // object (through their class interfaces).
    ~CharAnimTrigger();
    CharAnimTrigger(const CharAnimTrigger&) = delete;
    CharAnimTrigger& operator=(const CharAnimTrigger&) = delete;

    // Looks the type up again by name and lets the payload resolve. A
    // payload or conditions object read from a file learns its trigger here;
    // a trigger whose type has a payload class but that holds none (a file
    // written without one) gets a fresh one with the class's defaults.
    void Resolve();
    void ReleaseResource();
    // The first range with start < to and end > from, walking in list order
    // and stopping at the first range whose start is not below to.
    CharAnimTriggerRange* FindRange(float from, float to) const;
    // The firing rule over the window from..to (wrapped: the frame passed
    // the exit frame and restarted); fired is the trigger's fired bit as a
    // byte, loaded and stored back by the caller.
    void Fire(void* ownerWord, CharAnimState* state, float from, float to, bool wrapped,
              uint8_t* fired);
    // A new range appended (ordered: placed before the first range whose
    // start is at least the new start); null when the pool has no room.
    CharAnimTriggerRange* AddRange(float start, float end, bool ordered);
    // The older single-range form turned into a range once (span: the
    // loaded animation's frame span).
    void ConvertLegacyRange(float span);

    // The payload and conditions objects, only when their class is one a
    // registered type uses (an object of another class, as a hostile file
    // may name, is never called into).
    CharAnimTriggerData* Payload() const;
    CharAnimTriggerContextData* Conditions() const;

    char* name = nullptr;
    float editorColour[3] = {};
    char* typeName = nullptr;
    CharAnimTriggerType* type = nullptr;
    CharAnimEntry* owner = nullptr;
    EdClassObjectValue conditions = {};
    uint8_t blendIn = 1;   // fire while the state fades in
    uint8_t blendOut = 1;  // fire while a newer state lies above
    float legacyStart = -1.0f;
    float legacyEnd = -1.0f;
    uint8_t legacyFraction = 0;
    CSListHeader<CharAnimTriggerRange> ranges;
    EdClassObjectValue data = {};
};

// "Character Anim Trigger": the triggers of the parent entry.
class CharAnimTriggerHelper : public EdClassInterface, public Singleton<CharAnimTriggerHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // A trigger of the parameters' type appended to the entry; null without
    // an entry or memory.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the entry

    static EdClassInfo* Register(EdClassRegistry* registry);

    struct Params {
        char* triggerType = nullptr;
        ~Params();
    } params;
};

// "Character Anim Trigger Range": the ranges of the parent trigger.
class CharAnimTriggerRangeHelper : public EdClassInterface,
                                   public Singleton<CharAnimTriggerRangeHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // A range from the parameters (1 to 2 without), ordered with creation
    // flag 0x20, else at the tail; null without a trigger.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the trigger

    static EdClassInfo* Register(EdClassRegistry* registry);

    struct Params {
        float start = 1.0f;
        float end = 2.0f;
    } params;
};

// Deletes the two class interfaces (tests).
void CharAnimTriggerClassesResetForTests();
