// The game's application data of an animation entry: movement speeds, key
// frames, cycle counts and the other per-animation facts the character
// control code reads, edited in the animation editor as "GAMEANIMDATA".
#pragma once

#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysParams.h"

#include <cstdint>

constexpr int32_t kGameAnimKeyFrames = 4;
constexpr uint8_t kGameAnimNoLocator = 255;
constexpr uint32_t kGameAnimDataClassFlags = 0x40000020u;

class GAMEANIMDATA : public CharAnimAppData, public CharSysPooled {
public:
    explicit GAMEANIMDATA(CharAnimEntry* entry = nullptr) : CharAnimAppData(entry) {}

    // Copies the entry's action id (the game's anim id): -1 without an entry.
    void Bind() override;

    uint32_t flags = 0;
    int16_t animId = -1;
    uint8_t punchStreakLocator = kGameAnimNoLocator;
    uint8_t stopFrame = 0;
    uint8_t minCycles = 0;
    uint8_t maxCycles = 0;
    float xSpeed = 0.0f;  // sideways
    float zSpeed = 0.0f;  // forward
    // One-based frame numbers: hit, end, breakout and settle; 0 for none.
    uint8_t keyFrames[kGameAnimKeyFrames] = {};
};

// The class interface of "GAMEANIMDATA": objects come from the character
// system's data pool with the defaults; their kind is the owning entry.
class GAMEANIMDATAHelper : public EdClassInterface, public Singleton<GAMEANIMDATAHelper> {
public:
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the entry
    // The class record of "Character Anim Entry" (null before it registers).
    EdClassInfo* GetOwnerClass(void* ignored) override;

    // Registers the class (with its base class) once and returns its record;
    // null without a registry or memory.
    static EdClassInfo* Register(EdClassRegistry* registry);
};

// Registers "GAMEANIMDATA" and installs it as the entries' application data
// (CharSys_SetAnimAppDataClass). Returns the class record, null on failure
// (nothing installed then).
EdClassInfo* GameAnimData_Install(EdClassRegistry* registry);

// Uninstalls the class when installed and deletes its interface (while the
// character system's pool is still there).
void GameAnimDataResetForTests();
