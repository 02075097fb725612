// The game's own animation-trigger classes: a conditions object that tests
// the firing character's state, the camera-shake and footstep payloads with
// their fire operations and trigger types ("Camera Shake", "Foot Step"), and
// the game data of a character definition, which links the definition to
// its character type. Each class has a singleton class interface in the
// "Animation Editor"; objects live in the character system's data pool.
#pragma once

#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysParams.h"

#include <cstdint>

class CharAnimState;
class CharDef;
class EdClassInfo;
class EdClassRegistry;
struct CharAnimTriggerCBData;
struct CharTypeInfo;

// ZuboAnimTriggerContextData flags: the trigger may fire only when the
// firing character ...
enum : uint32_t {
    kZuboTriggerOnGround = 0x01,        // has bit 0x02 in its ground-contact byte
    kZuboTriggerStateSet = 0x02,        // has its first state byte non-zero
    kZuboTriggerStateClear = 0x04,      // has its first state byte zero
    kZuboTriggerSecondStateSet = 0x08,  // has its second state byte non-zero
    kZuboTriggerPlayer = 0x40,          // is controlled by a player
};
// The ground-contact bit kZuboTriggerOnGround asks for.
constexpr uint8_t kZuboGroundContactFirm = 0x02;

class ZuboAnimTriggerContextData : public CharAnimTriggerContextData {
public:
    using CharAnimTriggerContextData::CharAnimTriggerContextData;
    // True when the firing instance (ownerWord, a CharInst) has no game
    // character; otherwise false as soon as one flag's condition fails.
    bool IsSatisfied(void* ownerWord, CharAnimState* state, CharAnimTrigger* trigger) override;

    uint32_t flags = 0;
};

class ZuboAnimTriggerCameraShakeData : public CharAnimTriggerData {
public:
    using CharAnimTriggerData::CharAnimTriggerData;
    float strengths[3] = {1.0f, 1.0f, 1.0f};
};

// The footstep kind of a new footstep payload.
constexpr int32_t kZuboFootStepDefaultKind = 7;
// The game sound played for footsteps while bookend scenes play.
constexpr int32_t kZuboFootStepBookEndSfx = 15;

class ZuboAnimTriggerFootStepData : public CharAnimTriggerLocatorData {
public:
    // No locators, not at the root, fire mode 1.
    explicit ZuboAnimTriggerFootStepData(CharAnimTrigger* trigger);

    int32_t kind = kZuboFootStepDefaultKind;
};

// The game data of a character definition: its character type.
class CharDefGameData : public CharDefAppData, public CharSysPooled {
public:
    // Links the first type of the global model table whose file name equals
    // the definition's name without regard to case (null when none).
    void Bind(CharDef* definition) override;
    // When linked and the type has a model slot in the global table, stores
    // the type's definition in that slot.
    void Apply() override;

    CharTypeInfo* type = nullptr;
};

// The class interfaces of the three trigger classes: objects are made with
// the parent trigger as owner and deleted through their destructors; an
// object's kind is its trigger, and the owner class is "Character Anim
// Trigger".
template <int Kind>
class ZuboAnimTriggerHelperT : public EdClassInterface,
                               public Singleton<ZuboAnimTriggerHelperT<Kind>> {
public:
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;
    EdClassInfo* GetOwnerClass(void* ignored) override;

    // Registers the class (with the class it builds on) once and returns
    // its record; null without a registry or memory.
    static EdClassInfo* Register(EdClassRegistry* registry);
};
enum : int {
    kZuboTriggerClassContext = 0,
    kZuboTriggerClassCameraShake = 1,
    kZuboTriggerClassFootStep = 2,
};
using ZuboAnimTriggerContextDataHelper = ZuboAnimTriggerHelperT<kZuboTriggerClassContext>;
using ZuboAnimTriggerCameraShakeDataHelper = ZuboAnimTriggerHelperT<kZuboTriggerClassCameraShake>;
using ZuboAnimTriggerFootStepDataHelper = ZuboAnimTriggerHelperT<kZuboTriggerClassFootStep>;

// "Character Definition Game Data": objects made unlinked; the definition
// does not hand itself to its data's creation, so an object's kind is 0.
class CharDefGameDataHelper : public EdClassInterface, public Singleton<CharDefGameDataHelper> {
public:
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// The fire operations of "Camera Shake" and "Foot Step". The camera shake
// shakes the main game camera with the strengths first, third, second and
// no restart. The footstep (only with a footstep hook): game sound 15 at the
// instance's position while the bookend manager has scenes active, then the
// hook once per set locator bit, ascending (locator -1 once for an empty
// mask), with the instance's game character and the footstep kind.
void ZuboAnimTrigger_FireCameraShake(CharAnimTriggerCBData* data);
void ZuboAnimTrigger_FireFootStep(CharAnimTriggerCBData* data);

// The start-up registrations, in their order: the conditions class, which
// the built-in types take as their context class, the built-in types (when
// not yet there), then "Camera Shake" and "Foot Step" with their payload
// classes and the same context class. A second call registers nothing new.
void GameAnimTriggers_RegisterTypes(EdClassRegistry* registry);
// Registers "Character Definition Game Data" and installs it as the
// definitions' application data (CharSys_SetDefAppDataClass). Returns the
// class record, null on failure (nothing installed then).
EdClassInfo* CharDefGameData_Install(EdClassRegistry* registry);

// Uninstalls the definitions' class when it is ours and deletes the four
// class interfaces (while the character system's pool is still there).
void GameAnimTriggersResetForTests();
