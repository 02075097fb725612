/*
 * Tests, fires and registers the game's animation triggers, and ties a character definition to its
 * type. When a trigger fires, the data passed in leads to the CharInst and its owning GameObject;
 * the conditions object reads that character's state, while the fire functions fetch their payload
 * and call the camera, sound or footstep hook. The helper classes create and delete these objects
 * and describe their fields to the class registry. GameAnimTriggers_RegisterTypes must set the
 * context class before the built-in types are registered, and CharDefGameData needs Bind before
 * Apply has any effect.
 */
#include "game/characters/GameAnimTriggers.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/levels/GameCamExtras.h"

#include <cstddef>

// The registration takes field offsets of classes with virtual functions
// whose primary base starts at the object's address, as do the offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr uint32_t kZuboTriggerClassFlags = 0x20020u;
constexpr uint32_t kCharDefGameDataClassFlags = 0x40000020u;
// Width of the locator mask and bound of the footstep loop. It can't exceed 64, since shifting a
// 64-bit value by 64 or more is undefined.
constexpr int32_t kZuboFootStepLocatorBits = 64;

// The game character of a firing instance; null without one.
GameObject* ZuboTrigger_character(void* ownerWord) {
    // Both casts are unchecked: ownerWord must really point to a CharInst, and that instance's
    // owner must be a GameObject.
    auto* inst = static_cast<CharInst*>(ownerWord);
    return inst ? static_cast<GameObject*>(inst->owner) : nullptr;
}

struct ZuboTriggerClassRow {
    const char* name;
    const char* baseProperty;
};
// Indexed by the helper's Kind, so the rows must stay in the order of the kZuboTriggerClass
// values.
constexpr ZuboTriggerClassRow kZuboTriggerClassRows[] = {
    {"Zubo Animation Trigger Context Data", "Base Context Data"},
    {"Zubo Animation Trigger Camera Shake Data", "Base Trigger Data"},
    {"Zubo Animation Trigger Foot Step Data", "Base Trigger Data"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Conditions

bool ZuboAnimTriggerContextData::IsSatisfied(void* ownerWord, CharAnimState*, CharAnimTrigger*) {
    // The flags combine as AND: 0x41 asks for firm ground contact and a player. Flags of 0 let
    // every character pass, while 0x06 asks for the first state byte to be both set and clear and
    // so passes none.
    const GameObject* c = ZuboTrigger_character(ownerWord);
    if (!c)
        return true;
    if ((flags & kZuboTriggerOnGround) && !(c->groundContact & kZuboGroundContactFirm))
        return false;
    if ((flags & kZuboTriggerStateSet) && c->stateBytes[0] == 0)
        return false;
    if ((flags & kZuboTriggerStateClear) && c->stateBytes[0] != 0)
        return false;
    if ((flags & kZuboTriggerSecondStateSet) && c->stateBytes[1] == 0)
        return false;
    if ((flags & kZuboTriggerPlayer) && c->playerIndex == -1)
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Payloads

ZuboAnimTriggerFootStepData::ZuboAnimTriggerFootStepData(CharAnimTrigger* trigger)
    : CharAnimTriggerLocatorData(trigger) {
    // Set in the body because fireMode is an inherited member, which this class's initialiser list
    // can't name.
    fireMode = 1;
}

void ZuboAnimTrigger_FireCameraShake(CharAnimTriggerCBData* data) {
    auto* payload = CharAnimTrigger_Payload<ZuboAnimTriggerCameraShakeData>(
        data, ZuboAnimTriggerCameraShakeDataHelper::Instance());
    if (!payload)
        return;
    const float* s = payload->strengths;
    // The last two strengths swap places: {1, 2, 3} is passed as 1, 3, 2. Keep this order in step
    // with the property names given in Register.
    GameCam_Shake(&GameCam_Main, s[0], s[2], s[1], 0);
}

void ZuboAnimTrigger_FireFootStep(CharAnimTriggerCBData* data) {
    // Checked before anything else, so without a hook the bookend sound is silent too.
    FootStepHookFn hook = FootStepHook_Get();
    if (!hook)
        return;
    auto* payload = CharAnimTrigger_Payload<ZuboAnimTriggerFootStepData>(
        data, ZuboAnimTriggerFootStepDataHelper::Instance());
    if (!payload)
        return;
    auto* inst = static_cast<CharInst*>(data->owner);
    // The character may be null here; the hook still gets called and has to cope with that.
    GameObject* character = ZuboTrigger_character(inst);
    // Played once per firing, however many locators are set, and in addition to the hook calls.
    // Without an instance the sound is placed at the world origin.
    if (Game_BookEndManager && Game_BookEndManager->activeScenes > 0) {
        QoVec at = {0.0f, 0.0f, 0.0f};
        if (inst)
            at = {inst->world.m[3][0], inst->world.m[3][1], inst->world.m[3][2]};
        Sfx_Play(kZuboFootStepBookEndSfx, &at, 0);
    }
    // An empty mask still counts as one footstep, reported with locator -1; the loop below would
    // otherwise call nothing.
    if (payload->locators == 0) {
        hook(-1, character, payload->kind);
        return;
    }
    // A mask of 0x5 calls the hook for locator 0, then 2. The 1 is widened to 64 bits before the
    // shift so that locators from 32 up can be tested.
    for (int32_t i = 0; i < kZuboFootStepLocatorBits; ++i)
        if (payload->locators & (uint64_t(1) << i))
            hook(i, character, payload->kind);
}

// ---------------------------------------------------------------------------
// Character definition game data

void CharDefGameData::Bind(CharDef* definition) {
    // Cleared first, so that binding again without a match drops the earlier link and Apply then
    // does nothing.
    type = nullptr;
    const CharModelTable* table = CharModels_GetGlobal();
    if (!definition || !definition->name || !table || !table->types)
        return;
    // Types without a file name are skipped, and the first match ends the search, so a later type
    // with the same file name is never linked.
    for (int32_t i = 0; i < table->typeCount; ++i) {
        CharTypeInfo* t = &table->types[i];
        if (t->fileName && QoStrICmp(t->fileName, definition->name) == 0) {
            type = t;
            return;
        }
    }
}

void CharDefGameData::Apply() {
    if (!type)
        return;
    if (CharModel* model = CharModels_Get(CharModels_GetGlobal(), type->typeId))
        model->definition = type->definition;
}

// ---------------------------------------------------------------------------
// Class interfaces

template <int Kind>
void* ZuboAnimTriggerHelperT<Kind>::CreateObject(void*, int32_t, uint32_t, void* parent,
                                                 ObjectCreateArgs*) {
    auto* trigger = static_cast<CharAnimTrigger*>(parent);
    switch (Kind) {
        case kZuboTriggerClassContext:
            return new ZuboAnimTriggerContextData(trigger);
        case kZuboTriggerClassCameraShake:
            // The void pointer loses the type, so a payload is first converted to its
            // CharAnimTriggerData base. DeleteObject and GetObjectKind cast back to that same
            // base; the three must change together.
            return static_cast<CharAnimTriggerData*>(new ZuboAnimTriggerCameraShakeData(trigger));
        default:
            return static_cast<CharAnimTriggerData*>(new ZuboAnimTriggerFootStepData(trigger));
    }
}

// Returns 1 when an object was deleted and 0 for null. Kind is fixed at compile time, so an object
// must go back to the helper of the kind that created it.
template <int Kind>
int32_t ZuboAnimTriggerHelperT<Kind>::DeleteObject(void* object, uint32_t, void*,
                                                   ObjectCreateArgs*) {
    if (!object)
        return 0;
    if (Kind == kZuboTriggerClassContext)
        delete static_cast<CharAnimTriggerContextData*>(object);
    else
        delete static_cast<CharAnimTriggerData*>(object);
    return 1;
}

// The kind is the owning trigger's address as an integer, so objects of one trigger share it; null
// gives 0.
template <int Kind>
intptr_t ZuboAnimTriggerHelperT<Kind>::GetObjectKind(void* object) {
    if (!object)
        return 0;
    if (Kind == kZuboTriggerClassContext)
        return reinterpret_cast<intptr_t>(static_cast<CharAnimTriggerContextData*>(object)->owner);
    return reinterpret_cast<intptr_t>(static_cast<CharAnimTriggerData*>(object)->owner);
}

// Null as long as the trigger class's own interface does not exist.
template <int Kind>
EdClassInfo* ZuboAnimTriggerHelperT<Kind>::GetOwnerClass(void*) {
    CharAnimTriggerHelper* triggers = CharAnimTriggerHelper::Instance();
    return triggers ? triggers->classInfo : nullptr;
}

template <int Kind>
EdClassInfo* ZuboAnimTriggerHelperT<Kind>::Register(EdClassRegistry* registry) {
    const ZuboTriggerClassRow& row = kZuboTriggerClassRows[Kind];
    ZuboAnimTriggerHelperT* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, row.name, kZuboTriggerClassFlags,
                                           kCharSysClassCategory, &helper);
    // The helper is only set when there is a new record to fill in. Returning here keeps a
    // repeated call from adding the same properties twice.
    if (!helper)
        return info;
    // The class it builds on first: the base property is typed by it.
    EdClassInfo* base = Kind == kZuboTriggerClassContext
                            ? CharAnimTriggerContextDataHelper::Register(registry)
                        : Kind == kZuboTriggerClassCameraShake
                            ? CharAnimTriggerDataHelper::Register(registry)
                            : CharAnimTriggerLocatorDataHelper::Register(registry);
    // The base is referred to by its class name, at offset 0 of the object.
    if (base && base->name)
        info->AddRef(new EdRef(base->name, row.baseProperty, 0, 0, kEdRefBaseData));
    // Adds one property without flags; the offset counts from the start of the complete object.
    auto plain = [info](const char* type, const char* name, size_t offset) {
        info->AddRef(new EdRef(type, name, int32_t(offset), 0, 0));
    };
    switch (Kind) {
        case kZuboTriggerClassContext:
            plain("Int", "Flags", offsetof(ZuboAnimTriggerContextData, flags));
            break;
        case kZuboTriggerClassCameraShake: {
            using S = ZuboAnimTriggerCameraShakeData;
            // The array is exposed as three separate properties, at 0, 4 and 8 bytes from its
            // start.
            plain("Float", "Shake Strength 1", offsetof(S, strengths));
            plain("Float", "Shake Strength 2", offsetof(S, strengths) + sizeof(float));
            plain("Float", "Shake Strength 3", offsetof(S, strengths) + 2 * sizeof(float));
            break;
        }
        default:
            plain("Int", "Foot Step Kind", offsetof(ZuboAnimTriggerFootStepData, kind));
            break;
    }
    return info;
}

// The member templates are defined in this source file, so other files can only link against the
// kinds instantiated here. A new kind needs a line here, a row in the name table and its cases in
// the switches.
template class ZuboAnimTriggerHelperT<kZuboTriggerClassContext>;
template class ZuboAnimTriggerHelperT<kZuboTriggerClassCameraShake>;
template class ZuboAnimTriggerHelperT<kZuboTriggerClassFootStep>;

void* CharDefGameDataHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) {
    // CharDefGameData has two bases, so the pointer is handed out as CharDefAppData; DeleteObject
    // reverses exactly this conversion.
    return static_cast<CharDefAppData*>(new CharDefGameData);
}

int32_t CharDefGameDataHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    if (!object)
        return 0;
    delete static_cast<CharDefGameData*>(static_cast<CharDefAppData*>(object));
    return 1;
}

intptr_t CharDefGameDataHelper::GetObjectKind(void*) { return 0; }

EdClassInfo* CharDefGameDataHelper::Register(EdClassRegistry* registry) {
    CharDefGameDataHelper* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, "Character Definition Game Data", kCharDefGameDataClassFlags,
                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // The base class is registered before the reference that names it, as in the trigger helpers.
    CharDefAppDataHelper::Register(registry);
    info->AddRef(new EdRef("Character Definition App Data", "Base Data", 0, 0, kEdRefBaseData));
    return info;
}

#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Start-up

namespace {

// Registers one trigger type together with its payload class. A name already known is left as it
// is, and a payload class that can't be registered leaves the type out.
template <class Helper>
void ZuboTrigger_registerType(const char* name, CharAnimTriggerCallback fire,
                              EdClassRegistry* registry, EdClassInfo* context) {
    if (CharAnimTriggerType_FindByName(name))
        return;
    if (EdClassInfo* payload = Helper::Register(registry))
        CharAnimTriggerType_Register(name, fire, payload, context);
}

}  // namespace

void GameAnimTriggers_RegisterTypes(EdClassRegistry* registry) {
    if (!registry)
        return;
    EdClassInfo* context = ZuboAnimTriggerContextDataHelper::Register(registry);
    // Must come before the built-in registration below, which takes this class as its context.
    CharAnimTriggerType_SetBuiltInContextClass(context);
    // One built-in name stands for the whole set: if it is found, none of the built-ins are
    // registered again.
    if (!CharAnimTriggerType_FindByName("Trigger Layers"))
        CharAnimTriggerType_RegisterBuiltIns();
    ZuboTrigger_registerType<ZuboAnimTriggerCameraShakeDataHelper>(
        "Camera Shake", ZuboAnimTrigger_FireCameraShake, registry, context);
    ZuboTrigger_registerType<ZuboAnimTriggerFootStepDataHelper>(
        "Foot Step", ZuboAnimTrigger_FireFootStep, registry, context);
}

EdClassInfo* CharDefGameData_Install(EdClassRegistry* registry) {
    EdClassInfo* info = CharDefGameDataHelper::Register(registry);
    // On failure the class installed earlier, if there is one, stays in place.
    if (info)
        CharSys_SetDefAppDataClass(info);
    return info;
}

void GameAnimTriggersResetForTests() {
    CharDefGameDataHelper* defs = CharDefGameDataHelper::Instance();
    // Compared before the delete below, because the test reads the helper's class record. A class
    // installed by someone else is left alone.
    if (defs && CharSys_GetDefAppDataClass() == defs->classInfo)
        CharSys_SetDefAppDataClass(nullptr);
    delete defs;
    delete ZuboAnimTriggerContextDataHelper::Instance();
    delete ZuboAnimTriggerCameraShakeDataHelper::Instance();
    delete ZuboAnimTriggerFootStepDataHelper::Instance();
}
