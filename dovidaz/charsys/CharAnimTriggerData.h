// Trigger payloads and conditions: the base classes the game derives its own
// from, the framework's layer, sound, visual-effect and particle payloads
// with their editor classes, the four built-in trigger types and their
// callbacks, and the trackers a character instance keeps for sounds,
// effects and emitters that run while their trigger keeps firing.
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Sound/SoundSample.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimState;
class CharInst;

// The payload base: what a trigger does when it fires.
class CharAnimTriggerData : public CharSysPooled {
public:
    explicit CharAnimTriggerData(CharAnimTrigger* trigger) : owner(trigger) {}
    virtual ~CharAnimTriggerData() = default;
    CharAnimTriggerData(const CharAnimTriggerData&) = delete;
    CharAnimTriggerData& operator=(const CharAnimTriggerData&) = delete;

    virtual void Resolve() {}
    virtual void LoadResource() {}
    virtual void ReleaseResource() {}
    virtual int32_t GetFireMode() { return fireMode; }

    CharAnimTrigger* owner;
    int32_t fireMode = 0;
};

// The conditions base: may veto a firing.
class CharAnimTriggerContextData : public CharSysPooled {
public:
    explicit CharAnimTriggerContextData(CharAnimTrigger* trigger) : owner(trigger) {}
    virtual ~CharAnimTriggerContextData() = default;
    CharAnimTriggerContextData(const CharAnimTriggerContextData&) = delete;
    CharAnimTriggerContextData& operator=(const CharAnimTriggerContextData&) = delete;

    virtual void Resolve() {}
    virtual void LoadResource() {}
    virtual void ReleaseResource() {}
    virtual bool IsSatisfied(void* ownerWord, CharAnimState* state, CharAnimTrigger* trigger);

    CharAnimTrigger* owner;
};

// Switches character layers on and off (a bit in both masks ends cleared).
class CharAnimTriggerLayersData : public CharAnimTriggerData {
public:
    using CharAnimTriggerData::CharAnimTriggerData;
    uint32_t layersOn = 0;
    uint32_t layersOff = 0;
};

// Acts at the character's root and at chosen locators (bit i: locator i).
class CharAnimTriggerLocatorData : public CharAnimTriggerData {
public:
    using CharAnimTriggerData::CharAnimTriggerData;
    uint64_t locators = 0;
    uint8_t atRoot = 0;
};

// Output flags of the sound payload (also the instance's sound placement).
enum : int32_t {
    kCharTriggerAtLocator = 0x1,     // sound: positional; effects: tracked
    kCharTriggerGameHook = 0x2,      // sound: the position hook; particles: emit once; VFX: upright
    kCharTriggerGroundHeight = 0x4,  // y from the instance's ground height
};

class CharAnimTriggerSFXData : public CharAnimTriggerLocatorData {
public:
    explicit CharAnimTriggerSFXData(CharAnimTrigger* trigger);
    // Frees the name and lets go of the sound (unless shutting down).
    ~CharAnimTriggerSFXData() override;
    // Acquires the named sound in the owner set's cache and notes whether
    // the sample loops; nothing when loaded or without a name.
    void LoadResource() override;
    void ReleaseResource() override;
    // 0 for a looping sample (it fires every update while in range), else 1.
    int32_t GetFireMode() override { return looping ? 0 : 1; }
    // The loaded sample's index, -1 when none or not a sound.
    int32_t SampleIndex() const;

    char* soundName = nullptr;
    uint8_t loaded = 0;
    ResourceEntryPtr sound;
    uint8_t looping = 0;
    float chance = 100.0f;  // percent
    int32_t outputFlags = kCharTriggerAtLocator;
    float volume = 100.0f;  // percent
};

class CharAnimTriggerVFXData : public CharAnimTriggerLocatorData {
public:
    explicit CharAnimTriggerVFXData(CharAnimTrigger* trigger)
        : CharAnimTriggerLocatorData(trigger) {}
    ~CharAnimTriggerVFXData() override;
    void Resolve() override;  // the effect id of the name, -1 when none
    int32_t GetFireMode() override { return flags & kCharTriggerAtLocator ? 0 : 1; }

    char* effectName = nullptr;
    int32_t effectId = -1;
    int32_t flags = 0;
};

class CharAnimTriggerPTLData : public CharAnimTriggerLocatorData {
public:
    explicit CharAnimTriggerPTLData(CharAnimTrigger* trigger)
        : CharAnimTriggerLocatorData(trigger) {}
    ~CharAnimTriggerPTLData() override;
    void Resolve() override;  // the particle type of the name, -1 when none
    int32_t GetFireMode() override { return flags & kCharTriggerAtLocator ? 0 : 1; }

    char* typeName = nullptr;
    int32_t typeId = -1;
    int32_t flags = kCharTriggerAtLocator;
    int32_t rate = 0;  // particles per second
};

// ---------------------------------------------------------------------------
// Editor classes. The concrete payload classes create their object with the
// parent trigger as owner and delete it through its destructor; the two
// bases create nothing.

template <int Kind>
class CharAnimTriggerDataHelperT : public EdClassInterface,
                                   public Singleton<CharAnimTriggerDataHelperT<Kind>> {
public:
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the trigger
    // The sound payload loads its sound again; the effect and particle
    // payloads resolve their names again.
    void OnPropertyChanged(void* object, EdRef* property) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};
enum : int {
    kCharTriggerClassData = 0,
    kCharTriggerClassContext = 1,
    kCharTriggerClassLayers = 2,
    kCharTriggerClassLocator = 3,
    kCharTriggerClassSFX = 4,
    kCharTriggerClassVFX = 5,
    kCharTriggerClassPTL = 6,
};
using CharAnimTriggerDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassData>;
using CharAnimTriggerContextDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassContext>;
using CharAnimTriggerLayersDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassLayers>;
using CharAnimTriggerLocatorDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassLocator>;
using CharAnimTriggerSFXDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassSFX>;
using CharAnimTriggerVFXDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassVFX>;
using CharAnimTriggerPTLDataHelper = CharAnimTriggerDataHelperT<kCharTriggerClassPTL>;

// The four payload classes in their registration order (layers, sound,
// effect, particles), each with the classes it builds on.
void CharAnimTrigger_RegisterPayloadClasses(EdClassRegistry* registry);
// Deletes the payload class interfaces (tests).
void CharAnimTriggerDataClassesResetForTests();

// ---------------------------------------------------------------------------
// Built-in trigger types

// The payload of a firing when its class is the helper's (a trigger may
// carry a payload of another class, as a hostile file may name); null
// without a firing, a trigger, a payload or the helper's class record.
template <class Payload>
Payload* CharAnimTrigger_Payload(CharAnimTriggerCBData* data, const EdClassInterface* helper) {
    if (!data || !data->trigger || !helper || !helper->classInfo)
        return nullptr;
    const EdClassObjectValue& value = data->trigger->data;
    if (!value.object || value.classInfo != helper->classInfo)
        return nullptr;
    return static_cast<Payload*>(static_cast<CharAnimTriggerData*>(value.object));
}

void CharAnimTrigger_FireLayers(CharAnimTriggerCBData* data);
void CharAnimTrigger_FireSound(CharAnimTriggerCBData* data);
void CharAnimTrigger_FireEffect(CharAnimTriggerCBData* data);
void CharAnimTrigger_FireParticles(CharAnimTriggerCBData* data);

// The context class the built-in registrations take (all four, or one).
void CharAnimTriggerType_SetBuiltInContextClass(EdClassInfo* contextClass);
void CharAnimTriggerType_SetLayersContextClass(EdClassInfo* contextClass);
void CharAnimTriggerType_SetSFXContextClass(EdClassInfo* contextClass);
void CharAnimTriggerType_SetVFXContextClass(EdClassInfo* contextClass);
void CharAnimTriggerType_SetParticleContextClass(EdClassInfo* contextClass);
// "Trigger Layers", "SFX", "VFX", "Particle", in that order (the payload
// classes must be registered: each registration takes its class record).
void CharAnimTriggerType_RegisterBuiltIns();
CharAnimTriggerType* CharAnimTriggerType_RegisterLayers();
CharAnimTriggerType* CharAnimTriggerType_RegisterSFX();
CharAnimTriggerType* CharAnimTriggerType_RegisterVFX();
CharAnimTriggerType* CharAnimTriggerType_RegisterParticle();
// Switches the four built-in types (found by their payload classes).
void CharAnimTriggerType_SetBuiltInEnabled(bool on);
void CharAnimTriggerBuiltInsResetForTests();

// ---------------------------------------------------------------------------
// Trackers of a character instance (instance pool). A firing resets the age
// to 0; each update's aging adds 1 and the pass that reaches 2 destroys it.

struct CharInstTrackingSFX {
    CharInstTrackingSFX(int32_t sample, int32_t locatorIndex)
        : key(sample), locator(locatorIndex) {}
    // Stops the looping sound it kept alive through its handle slot.
    virtual ~CharInstTrackingSFX();

    int32_t key;
    int32_t locator;
    float position[3] = {};
    int32_t age = 0;
    SoundHandle handle;
};

struct CharInstTrackingVFX {
    CharInstTrackingVFX(int32_t effect, int32_t locatorIndex)
        : key(effect), locator(locatorIndex) {}
    // Stops its running effect.
    virtual ~CharInstTrackingVFX();

    int32_t key;
    int32_t locator;
    int32_t serial = -1;
    int32_t age = 0;
};

struct CharInstTrackingPTL {
    CharInstTrackingPTL(int32_t type, int32_t locatorIndex) : key(type), locator(locatorIndex) {}
    // Releases its emitter (live particles finish).
    virtual ~CharInstTrackingPTL();

    int32_t key;
    int32_t locator;
    int32_t emitter = -1;
    int32_t age = 0;
};

inline constexpr int32_t kCharInstTrackedEffectsMax = 64;
