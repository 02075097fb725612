/*
 * Implements what a trigger does when it fires: switching character layers, or playing a sound,
 * visual effect or particle emitter at the root and at chosen locators. Payload classes are
 * registered first, which creates the interfaces whose class records the four built-in types take
 * when they are registered in turn. Names become ids or samples in Resolve and LoadResource, so a
 * callback only checks the payload's class, casts the owner to a character instance and passes on
 * the stored values. Context classes wait in a small table until registration reads them. The
 * tracker destructors at the end stop whatever is still running.
 */
#include "dovidaz/charsys/CharAnimTriggerData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharVfxHooks.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr uint32_t kCharTriggerDataClassFlags = 0x20020u;
// One step per bit of the 64-bit locator mask; the three firing loops share this bound.
constexpr int32_t kCharTriggerLocatorBits = 64;

// A percentage as a 0..1 factor (not a number: 0).
float CharTriggerData_fraction(float percent) {
    // Infinity gives 1, while minus infinity and not-a-number give 0, since a comparison with NaN
    // is false. Without this test std::clamp would hand a NaN through to the volume.
    if (!std::isfinite(percent))
        return percent > 0.0f ? 1.0f : 0.0f;
    // 50 gives 0.5, 250 is held at 1 and -10 at 0.
    return std::clamp(percent / 100.0f, 0.0f, 1.0f);
}

// The payload of a firing by a character instance (the built-ins act on it).
template <class Payload>
Payload* CharTriggerData_payload(CharAnimTriggerCBData* data, const EdClassInterface* helper) {
    // The owner is tested here because the callbacks cast it to CharInst and use it without
    // another check.
    return data && data->owner ? CharAnimTrigger_Payload<Payload>(data, helper) : nullptr;
}

}  // namespace

// The base never vetoes; a derived conditions class overrides this to hold a firing back.
bool CharAnimTriggerContextData::IsSatisfied(void*, CharAnimState*, CharAnimTrigger*) {
    return true;
}

// ---------------------------------------------------------------------------
// Sound payload

CharAnimTriggerSFXData::CharAnimTriggerSFXData(CharAnimTrigger* trigger)
    : CharAnimTriggerLocatorData(trigger) {
    // A new sound payload plays at the root, whereas the locator base, and with it effects and
    // particles, starts with this off.
    atRoot = 1;
}

CharAnimTriggerSFXData::~CharAnimTriggerSFXData() {
    CharSysStrFree(soundName);
    sound.Release();  // not while shutting down
}

// The early return means that a changed name has no effect while loaded is set; ReleaseResource
// must come first, as OnPropertyChanged does it.
void CharAnimTriggerSFXData::LoadResource() {
    if (loaded || !soundName)
        return;
    // The cache is reached from payload to trigger to entry to set. A missing link leaves it null,
    // and the key is then built with a null cache.
    const CharAnimEntry* entry = owner ? owner->owner : nullptr;
    ResourceCache* cache = entry && entry->owner ? entry->owner->cache : nullptr;
    ResourceKey key{};
    key.Init(soundName, nullptr, kResourceSfx, cache, 0);
    ResourceEntryPtr held;
    ResourceCache::Acquire(held, key, false);
    sound.Assign(held);
    held.Reset();
    // The loop flag belongs to the sample, so it can be read only after the sound is assigned.
    // Without a sound interface or a sample, looping stays 0 and GetFireMode answers 1.
    const SoundSample* sample =
        g_soundInterface ? g_soundInterface->GetSample(sound.GetSampleId()) : nullptr;
    looping = sample && (sample->flags & kSoundSampleLoop) ? 1 : 0;
    // Set even when no sample was found, so a missing sound is not looked up again until
    // ReleaseResource clears the flag.
    loaded = 1;
}

// The name is kept, so LoadResource can bring the sound back. Clearing looping puts the fire mode
// back to 1 until then.
void CharAnimTriggerSFXData::ReleaseResource() {
    if (!loaded)
        return;
    sound.Reset();
    loaded = 0;
    looping = 0;
}

int32_t CharAnimTriggerSFXData::SampleIndex() const { return sound.GetSampleId(); }

// ---------------------------------------------------------------------------
// Effect and particle payloads

CharAnimTriggerVFXData::~CharAnimTriggerVFXData() { CharSysStrFree(effectName); }

// The id is stored so that firing needs no search by name; it goes stale when the name changes
// until Resolve runs again.
void CharAnimTriggerVFXData::Resolve() { effectId = CharAnim_FindVfx(effectName); }

CharAnimTriggerPTLData::~CharAnimTriggerPTLData() { CharSysStrFree(typeName); }

void CharAnimTriggerPTLData::Resolve() { typeId = typeName ? Particles_FindType(typeName) : -1; }

// ---------------------------------------------------------------------------
// Editor classes

namespace {

struct CharTriggerClassRow {
    const char* name;
    const char* category;
};
// Register indexes these rows by Kind, so their order must follow the kCharTriggerClass values:
// kCharTriggerClassSFX is 4 and takes the fifth row.
constexpr CharTriggerClassRow kCharTriggerClassRows[] = {
    {"Animation Trigger Data", nullptr},
    {"Animation Trigger Context Data", nullptr},
    {"Animation Trigger Layers Data", nullptr},
    {"Animation Trigger Locator Data", nullptr},
    {"Animation Trigger SFX Data", kCharSysClassCategory},
    {"Animation Trigger VFX Data", kCharSysClassCategory},
    {"Animation Trigger PTL Data", kCharSysClassCategory},
};

template <class Payload>
void* CharTriggerData_create(void* parent) {
    // The parent must be a CharAnimTrigger and becomes the payload's owner. The pointer leaves as
    // void* and is later read back as CharAnimTriggerData*, which relies on that base lying at the
    // start of every payload; a payload with another base in front would break it.
    return new Payload(static_cast<CharAnimTrigger*>(parent));
}

// The base part of a payload class: the class it builds on, as its "Base
// Trigger Data" property.
void CharTriggerData_base(EdClassInfo* info, EdClassInfo* base) {
    // The base part is described at offset 0, the start of the object. A null or unnamed base adds
    // no property.
    if (base && base->name)
        info->AddRef(new EdRef(base->name, "Base Trigger Data", 0, 0, kEdRefBaseData));
}

}  // namespace

// Kind is fixed at compile time, so each instantiation has one outcome. Apart from the parent the
// arguments are ignored, and the payload starts with its member defaults.
template <int Kind>
void* CharAnimTriggerDataHelperT<Kind>::CreateObject(void*, int32_t, uint32_t, void* parent,
                                                     ObjectCreateArgs*) {
    switch (Kind) {
        case kCharTriggerClassLayers:
            return CharTriggerData_create<CharAnimTriggerLayersData>(parent);
        case kCharTriggerClassSFX:
            return CharTriggerData_create<CharAnimTriggerSFXData>(parent);
        case kCharTriggerClassVFX:
            return CharTriggerData_create<CharAnimTriggerVFXData>(parent);
        case kCharTriggerClassPTL:
            return CharTriggerData_create<CharAnimTriggerPTLData>(parent);
        default:
            return nullptr;  // the bases make no objects of their own
    }
}

// Conditions and payloads have unrelated base classes, so the void* must be cast to the right one
// before the delete; the virtual destructor then frees what the derived class owns. Returns 0 for
// null, otherwise 1.
template <int Kind>
int32_t CharAnimTriggerDataHelperT<Kind>::DeleteObject(void* object, uint32_t, void*,
                                                       ObjectCreateArgs*) {
    if (!object)
        return 0;
    if (Kind == kCharTriggerClassContext)
        delete static_cast<CharAnimTriggerContextData*>(object);
    else
        delete static_cast<CharAnimTriggerData*>(object);
    return 1;
}

// The owning trigger's address serves as the kind. Both base classes have their own owner field,
// hence the two casts.
template <int Kind>
intptr_t CharAnimTriggerDataHelperT<Kind>::GetObjectKind(void* object) {
    if (!object)
        return 0;
    if (Kind == kCharTriggerClassContext)
        return reinterpret_cast<intptr_t>(static_cast<CharAnimTriggerContextData*>(object)->owner);
    return reinterpret_cast<intptr_t>(static_cast<CharAnimTriggerData*>(object)->owner);
}

// Runs the same way whichever property changed. The sound must be released before loading, because
// LoadResource does nothing while loaded is set.
template <int Kind>
void CharAnimTriggerDataHelperT<Kind>::OnPropertyChanged(void* object, EdRef*) {
    if (!object)
        return;
    if (Kind == kCharTriggerClassSFX) {
        auto* sfx = static_cast<CharAnimTriggerSFXData*>(object);
        sfx->ReleaseResource();
        sfx->LoadResource();
    } else if (Kind == kCharTriggerClassVFX || Kind == kCharTriggerClassPTL) {
        static_cast<CharAnimTriggerData*>(object)->Resolve();
    }
}

// The sound, effect and particle classes each register the locator class as their base, so this
// runs several times for one Kind. When no helper comes back, the record is returned without
// adding the properties again.
template <int Kind>
EdClassInfo* CharAnimTriggerDataHelperT<Kind>::Register(EdClassRegistry* registry) {
    const CharTriggerClassRow& row = kCharTriggerClassRows[Kind];
    CharAnimTriggerDataHelperT* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, row.name, kCharTriggerDataClassFlags, row.category, &helper);
    if (!helper)
        return info;
    // The property reaches its field by byte offset alone, so the type name must fit the member:
    // "Int64" for the 64-bit locators, "Char" for the one-byte atRoot.
    auto plain = [info](const char* type, const char* name, size_t offset) {
        info->AddRef(new EdRef(type, name, int32_t(offset), 0, 0));
    };
    auto text = [info](const char* name, size_t offset) {
        info->AddRef(new CharSysEdStringRef("String", name, int32_t(offset), 64, kEdRefPointer));
    };
    switch (Kind) {
        case kCharTriggerClassLayers:
            CharTriggerData_base(info, CharAnimTriggerDataHelper::Register(registry));
            plain("Int", "Turn Layers On", offsetof(CharAnimTriggerLayersData, layersOn));
            plain("Int", "Turn Layers Off", offsetof(CharAnimTriggerLayersData, layersOff));
            break;
        case kCharTriggerClassLocator:
            CharTriggerData_base(info, CharAnimTriggerDataHelper::Register(registry));
            plain("Int64", "Locators", offsetof(CharAnimTriggerLocatorData, locators));
            plain("Char", "Trigger At Root", offsetof(CharAnimTriggerLocatorData, atRoot));
            break;
        case kCharTriggerClassSFX: {
            using S = CharAnimTriggerSFXData;
            // Registering the base here leads on to its own base: sound registers locator, and
            // locator registers the plain trigger data class.
            CharTriggerData_base(info, CharAnimTriggerLocatorDataHelper::Register(registry));
            text("SFX Name", offsetof(S, soundName));
            plain("Float", "SFX Chance (%)", offsetof(S, chance));
            plain("Float", "SFX Volume (%)", offsetof(S, volume));
            // This name and the next address the same field, so the one written last decides
            // outputFlags.
            plain("Int", "Output Type", offsetof(S, outputFlags));
            plain("Int", "Flags", offsetof(S, outputFlags));
            break;
        }
        case kCharTriggerClassVFX:
            CharTriggerData_base(info, CharAnimTriggerLocatorDataHelper::Register(registry));
            text("VFX Name", offsetof(CharAnimTriggerVFXData, effectName));
            plain("Int", "Flags", offsetof(CharAnimTriggerVFXData, flags));
            break;
        case kCharTriggerClassPTL:
            CharTriggerData_base(info, CharAnimTriggerLocatorDataHelper::Register(registry));
            text("PTL Name", offsetof(CharAnimTriggerPTLData, typeName));
            plain("Int", "Flags", offsetof(CharAnimTriggerPTLData, flags));
            plain("Int", "Particle Rate (per second)", offsetof(CharAnimTriggerPTLData, rate));
            break;
        default:
            break;
    }
    return info;
}

// The member templates are defined in this source file, so other files can link only to the kinds
// instantiated here. A new kind needs a line here as well as a row in the class table.
template class CharAnimTriggerDataHelperT<kCharTriggerClassData>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassContext>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassLayers>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassLocator>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassSFX>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassVFX>;
template class CharAnimTriggerDataHelperT<kCharTriggerClassPTL>;

// The plain data and locator classes are not named because the classes built on them register
// them. The context class is a base of none of these, so it has its own call.
void CharAnimTrigger_RegisterPayloadClasses(EdClassRegistry* registry) {
    if (!registry)
        return;
    CharAnimTriggerContextDataHelper::Register(registry);
    CharAnimTriggerLayersDataHelper::Register(registry);
    CharAnimTriggerSFXDataHelper::Register(registry);
    CharAnimTriggerVFXDataHelper::Register(registry);
    CharAnimTriggerPTLDataHelper::Register(registry);
}

// Deleting a null instance does nothing, so this also works when only some of the classes were
// registered.
void CharAnimTriggerDataClassesResetForTests() {
    delete CharAnimTriggerDataHelper::Instance();
    delete CharAnimTriggerContextDataHelper::Instance();
    delete CharAnimTriggerLayersDataHelper::Instance();
    delete CharAnimTriggerLocatorDataHelper::Instance();
    delete CharAnimTriggerSFXDataHelper::Instance();
    delete CharAnimTriggerVFXDataHelper::Instance();
    delete CharAnimTriggerPTLDataHelper::Instance();
}

// ---------------------------------------------------------------------------
// Built-in callbacks

void CharAnimTrigger_FireLayers(CharAnimTriggerCBData* data) {
    auto* payload = CharTriggerData_payload<CharAnimTriggerLayersData>(
        data, CharAnimTriggerLayersDataHelper::Instance());
    if (!payload)
        return;
    auto* inst = static_cast<CharInst*>(data->owner);
    // Layers are switched on first and off second. With mask 0101, on 0010 and off 0011, the OR
    // gives 0111 and the result is 0100.
    inst->layerMask = (inst->layerMask | payload->layersOn) & ~payload->layersOff;
}

void CharAnimTrigger_FireSound(CharAnimTriggerCBData* data) {
    auto* payload = CharTriggerData_payload<CharAnimTriggerSFXData>(
        data, CharAnimTriggerSFXDataHelper::Instance());
    // One draw decides for the root and all locators together: a chance of 25 plays when the draw
    // is below 0.25. The negated comparison also makes a NaN chance never play.
    if (!payload || !(QoRandFloat() < payload->chance / 100.0f))
        return;
    auto* inst = static_cast<CharInst*>(data->owner);
    const float volume = CharTriggerData_fraction(payload->volume);
    const int32_t sample = payload->SampleIndex();
    // Index -1 stands for the root. Root and locators are independent, so one firing may play at
    // both.
    if (payload->atRoot)
        inst->PlaySoundAtLocator(sample, -1, payload->outputFlags, volume);
    // Locators 0x5 plays at 0 and 2. The one is widened to 64 bits before the shift, since
    // shifting a plain int by 32 or more is undefined.
    for (int32_t i = 0; i < kCharTriggerLocatorBits; ++i)
        if (payload->locators & (uint64_t(1) << i))
            inst->PlaySoundAtLocator(sample, i, payload->outputFlags, volume);
}

// There is no chance draw here. The same flags also steer GetFireMode: with kCharTriggerAtLocator
// set it answers 0, otherwise 1.
void CharAnimTrigger_FireEffect(CharAnimTriggerCBData* data) {
    auto* payload = CharTriggerData_payload<CharAnimTriggerVFXData>(
        data, CharAnimTriggerVFXDataHelper::Instance());
    if (!payload)
        return;
    auto* inst = static_cast<CharInst*>(data->owner);
    if (payload->atRoot)
        inst->PlayVfxAtLocator(payload->effectId, -1, payload->flags);
    for (int32_t i = 0; i < kCharTriggerLocatorBits; ++i)
        if (payload->locators & (uint64_t(1) << i))
            inst->PlayVfxAtLocator(payload->effectId, i, payload->flags);
}

// New particle payloads carry kCharTriggerAtLocator, so their fire mode starts at 0, while a new
// effect payload has no flags and starts at 1.
void CharAnimTrigger_FireParticles(CharAnimTriggerCBData* data) {
    auto* payload = CharTriggerData_payload<CharAnimTriggerPTLData>(
        data, CharAnimTriggerPTLDataHelper::Instance());
    if (!payload)
        return;
    auto* inst = static_cast<CharInst*>(data->owner);
    if (payload->atRoot)
        inst->PlayParticlesAtLocator(payload->typeId, -1, payload->flags, payload->rate);
    for (int32_t i = 0; i < kCharTriggerLocatorBits; ++i)
        if (payload->locators & (uint64_t(1) << i))
            inst->PlayParticlesAtLocator(payload->typeId, i, payload->flags, payload->rate);
}

// ---------------------------------------------------------------------------
// Built-in types

namespace {

// These values index both the context table and the built-in table, so the three must keep one
// order.
enum { kBuiltInLayers, kBuiltInSFX, kBuiltInVFX, kBuiltInParticle, kBuiltInCount };
// Initialised at compile time, so a setter called during another file's static initialisation is
// not overwritten afterwards.
constinit EdClassInfo* s_builtInContext[kBuiltInCount] = {};

// A payload class without an interface yields a null record. A type registered in that state
// carries no payload class and cannot be found by it.
EdClassInfo* CharTriggerData_classOf(const EdClassInterface* helper) {
    return helper ? helper->classInfo : nullptr;
}

}  // namespace

// Must run before the types are registered: registration passes on the pointer held at that
// moment, and types already registered keep theirs.
void CharAnimTriggerType_SetBuiltInContextClass(EdClassInfo* contextClass) {
    for (EdClassInfo*& c : s_builtInContext)
        c = contextClass;
}
// Replaces one slot only; a later call of the setter for all four overwrites it.
void CharAnimTriggerType_SetLayersContextClass(EdClassInfo* c) {
    s_builtInContext[kBuiltInLayers] = c;
}
void CharAnimTriggerType_SetSFXContextClass(EdClassInfo* c) { s_builtInContext[kBuiltInSFX] = c; }
void CharAnimTriggerType_SetVFXContextClass(EdClassInfo* c) { s_builtInContext[kBuiltInVFX] = c; }
void CharAnimTriggerType_SetParticleContextClass(EdClassInfo* c) {
    s_builtInContext[kBuiltInParticle] = c;
}

namespace {

// The built-in types: name, callback and the payload class's interface.
struct CharTriggerBuiltIn {
    const char* name;
    CharAnimTriggerCallback callback;
    // A function rather than a pointer, because the interface does not exist when this constant
    // table is built and may be deleted and made again.
    EdClassInterface* (*helper)();
};
// Gives every Instance function the same return type, so that their addresses fit one table.
template <class Helper>
EdClassInterface* CharTriggerData_helper() {
    return Helper::Instance();
}
// Triggers find their type by these exact names, so renaming one leaves triggers that store the
// old name without their type.
constexpr CharTriggerBuiltIn kCharTriggerBuiltIns[kBuiltInCount] = {
    {"Trigger Layers", CharAnimTrigger_FireLayers,
     CharTriggerData_helper<CharAnimTriggerLayersDataHelper>},
    {"SFX", CharAnimTrigger_FireSound, CharTriggerData_helper<CharAnimTriggerSFXDataHelper>},
    {"VFX", CharAnimTrigger_FireEffect, CharTriggerData_helper<CharAnimTriggerVFXDataHelper>},
    {"Particle", CharAnimTrigger_FireParticles,
     CharTriggerData_helper<CharAnimTriggerPTLDataHelper>},
};

// Each call appends another type, and lookups return the first match, so a type registered twice
// is found only in its first copy. Null means the pool had no room.
CharAnimTriggerType* CharTriggerData_registerBuiltIn(int kind) {
    const CharTriggerBuiltIn& b = kCharTriggerBuiltIns[kind];
    return CharAnimTriggerType_Register(b.name, b.callback, CharTriggerData_classOf(b.helper()),
                                        s_builtInContext[kind]);
}

}  // namespace

CharAnimTriggerType* CharAnimTriggerType_RegisterLayers() {
    return CharTriggerData_registerBuiltIn(kBuiltInLayers);
}
CharAnimTriggerType* CharAnimTriggerType_RegisterSFX() {
    return CharTriggerData_registerBuiltIn(kBuiltInSFX);
}
CharAnimTriggerType* CharAnimTriggerType_RegisterVFX() {
    return CharTriggerData_registerBuiltIn(kBuiltInVFX);
}
CharAnimTriggerType* CharAnimTriggerType_RegisterParticle() {
    return CharTriggerData_registerBuiltIn(kBuiltInParticle);
}

// The results are not looked at, so one failed registration does not stop the others.
void CharAnimTriggerType_RegisterBuiltIns() {
    CharAnimTriggerType_RegisterLayers();
    CharAnimTriggerType_RegisterSFX();
    CharAnimTriggerType_RegisterVFX();
    CharAnimTriggerType_RegisterParticle();
}

// Finds types by payload class, not by name. A built-in that is not registered, or whose class has
// no interface, is skipped.
void CharAnimTriggerType_SetBuiltInEnabled(bool on) {
    for (const CharTriggerBuiltIn& b : kCharTriggerBuiltIns)
        if (CharAnimTriggerType* t =
                CharAnimTriggerType_FindByDataClass(CharTriggerData_classOf(b.helper())))
            t->enabled = on ? 1 : 0;
}

// Clears only the context classes; the type registry and the class interfaces have reset functions
// of their own.
void CharAnimTriggerBuiltInsResetForTests() { CharAnimTriggerType_SetBuiltInContextClass(nullptr); }

// ---------------------------------------------------------------------------
// Trackers

CharInstTrackingSFX::~CharInstTrackingSFX() {
    // The looping sound stops when nothing keeps it alive any more.
    if (g_soundInterface && handle.IsValid())
        g_soundInterface->ReleaseSound(&handle);
}

// A serial of -1 means no effect was started, so there is nothing to stop.
CharInstTrackingVFX::~CharInstTrackingVFX() {
    if (serial != -1)
        CharAnim_StopVfx(serial);
}

// Likewise, -1 marks a tracker that never received an emitter.
CharInstTrackingPTL::~CharInstTrackingPTL() {
    if (emitter != -1)
        Particles_ReleaseEmitter(&emitter);
}

#pragma GCC diagnostic pop
