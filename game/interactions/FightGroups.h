// Fight groups: named waves of AI enemies that the level scripts set up. A
// group spawns creatures of one type at the locators of a locator set while
// players are in its area, keeps at most a given number alive, counts kills
// against targets and limits, and runs script texts when it is switched on or
// off, when a kill count is reached or when its event counter runs out. Two
// groups can be opposing teams whose creatures are paired as opponents. There
// is one manager for the whole game (FightGroupManager_Global), made at
// start-up, reset for each level and stepped every frame by the character
// update.
#pragma once

#include <cstdint>

struct AILOCATOR;
struct AILOCATORSET;
struct GameObject;
struct ZUBOMessage;

constexpr int32_t kFightGroups = 32;
constexpr int32_t kFightGroupNameSize = 32;
// Event texts are kept as owned copies of at most this many bytes.
constexpr int32_t kFightGroupTextSize = 256;
// Texts run from texts (through "DecEventCounter" and "GroupName=") nest at
// most this deep.
constexpr int32_t kFightGroupTextDepth = 4;
constexpr int32_t kFightGroupOpponentSlots = 16;
constexpr int32_t kFightGroupCue = 8;
// Living characters per group id (characters of group g carry g + 1).
constexpr int32_t kFightGroupIds = 256;

// ApplyKeyword modes.
enum : int32_t { kFightGroupCreate = 0x1, kFightGroupEventTexts = 0x2 };

// Group flags.
enum : uint16_t {
    kFightGroupInUse = 0x1,
    kFightGroupActive = 0x2,
    kFightGroupWasActive = 0x4,
    kFightGroupHub = 0x8,
    kFightGroupSpawnPlayer = 0x10,
    kFightGroupInstantSpawn = 0x20,
    kFightGroupSpawnOffScreen = 0x40,
    kFightGroupOnSpawnSetOffScreen = 0x80,
    kFightGroupDrawIcon = 0x100,
    kFightGroupDrawTakeOverIcon = 0x200,
    kFightGroupFadeIconsDeactivate = 0x400,
    kFightGroupReady = 0x800,
    kFightGroupOpponentTeam = 0x1000,
    kFightGroupSpawnCloseToPlayer = 0x2000,
    kFightGroupCoupleToCreature = 0x4000,
    kFightGroupDelaySpawn = 0x8000,
};
// Option bits.
enum : uint8_t {
    kFightGroupCheckLocatorRadius = 0x1,
    kFightGroupCheckLocatorHeight = 0x2,
    kFightGroupAllowManagerPause = 0x4,
    kFightGroupCompleteIfPurchased = 0x8,
    kFightGroupComplete = 0x10,
    kFightGroupIconsSwitchedOn = 0x20,
};
// States.
enum : uint8_t {
    kFightGroupWaiting = 0,
    kFightGroupStarting = 1,
    kFightGroupRunning = 2,
    kFightGroupDormant = 3
};
// Event texts.
enum : int32_t {
    kFightGroupOnActivate,
    kFightGroupOnDeactivate,
    kFightGroupOnKillEvent,
    kFightGroupOnCounterEvent,
    kFightGroupTexts
};

struct FightGroup {
    char name[kFightGroupNameSize];
    char creatureName[kFightGroupNameSize];
    char scriptName[kFightGroupNameSize];
    char takeOverScriptName[kFightGroupNameSize];
    char coupledTakeOverScriptName[kFightGroupNameSize];
    char enterSetName[kFightGroupNameSize];
    char exitSetName[kFightGroupNameSize];
    char activateMsgName[kFightGroupNameSize];
    uint8_t maxActive;
    uint8_t groupId;
    uint8_t state;
    uint8_t pendingSpawns;
    uint8_t enterIndex, exitIndex;
    uint8_t eventCounter;
    uint8_t playerIndex;
    uint8_t living;
    uint8_t options;
    int32_t lastGenActiveCap;
    uint16_t flags;
    uint16_t areaId;
    uint16_t spawned;
    uint16_t kills;
    uint16_t killTarget;
    uint16_t killEventCount;
    uint16_t maxSpawn;
    int16_t triggerArea;
    int16_t creatureType, takeOverType, coupledType, coupledTakeOverType;
    int16_t coupledLocIndex;
    float spawnDelay;
    float minTime, maxTime;
    float iconFadeTimer, iconFadeTime;
    AILOCATORSET* enterSet;
    AILOCATORSET* exitSet;
    ZUBOMessage* activateMsg;
    char texts[kFightGroupTexts][kFightGroupTextSize];  // "" none

    // Resolves the names: the creature type, the locator sets, the activate
    // message; then the limits (SpawnPlayer: max active 1; min time at least
    // 0, max time at least min time; a non-zero max spawn below the kill
    // target lowers it) and the icon fade. The group becomes ready.
    static void Finish(FightGroup* group);
    void SetActive(bool on);
    // The next locator of the exit set (cycling), or null.
    static AILOCATOR* NextExitLocator(FightGroup* group);
    // The source's living creatures join the target; the source is freed.
    static void MergeInto(FightGroup* target, FightGroup* source);
    // Kills every active character of the group (kind 2 in parts, else 4).
    static void KillAll(FightGroup* group, bool inParts);

    void Clear();
    void Reset();
    void Update();
    bool Shows() const;  // DrawIcon or DrawTakeOverIcon
};

// A HUD icon: the character type shown and its alpha.
struct FightGroupIcon {
    int16_t type;
    float alpha;
};

class FightGroupManager {
public:
    // Allocates and clears the manager in the permanent arena, clears every
    // group, resets the level and makes it the global manager; null when the
    // arena is full.
    static FightGroupManager* InitializePerm(uintptr_t* cursor, uintptr_t* end);

    // Applies one keyword word ("Key" or "Key=Value") to the current group;
    // returns the group now current (null none).
    FightGroup* ApplyKeyword(FightGroup* current, const char* word, int32_t mode);
    // Runs a text: a copy is split at blanks and each word applied with mode
    // 0, then the last group is finished. 0 for an empty text and for a text
    // nested deeper than kFightGroupTextDepth.
    int32_t RunText(const char* text);

    FightGroup* FindByName(const char* name);
    FightGroup* FindById(int32_t idPlusOne);
    void Destroy(const char* name, int32_t killMode);
    void DestroyAll(int32_t killMode);
    FightGroup* Create(const char* name, const char* creature, const char* script,
                       const char* enterSet, const char* exitSet, const char* areaName,
                       int32_t maxActive, bool hub, bool spawnPlayer, int32_t killTarget);

    void SetTeams(FightGroup* a, FightGroup* b);
    void AddOpponent(FightGroup* team, GameObject* character);
    void RemoveOpponent(GameObject* character);
    int32_t AddToCue(GameObject* character);  // its index + 1; 0 when full
    void RemoveFromCue(GameObject* character);
    void SetNextId(int32_t n);

    void LevelReset();
    void ClearAll();
    void Update();
    // Writes up to max icons of the running groups; returns how many.
    int32_t GetIcons(FightGroupIcon* out, int32_t max) const;

    // The slot a new group takes, cleared and given the area and an id.
    FightGroup* TakeSlot();

    FightGroup groups[kFightGroups];
    FightGroup* teams[2];
    uint16_t teamKills[2];
    GameObject* opponents[2][kFightGroupOpponentSlots];
    GameObject* cue[kFightGroupCue];
    int32_t cueCount;
    float pauseTimer;
    float iconTimer;
    uint16_t iconCount;
    uint8_t nextId;
    uint8_t flags;  // bit 0: not started
    int32_t textDepth;
};

extern FightGroupManager* FightGroupManager_Global;
// Living characters per group id, counted from the level's characters by
// each manager update (a character's fightGroup is its group id + 1).
extern uint8_t FightGroup_Living[kFightGroupIds];
// The "NoFightingZone" switch: while it is non-zero the attack-target
// searches find no character.
extern uint8_t FightZone_NoFighting;

// The boot step and the game's top-level calls: a plain continue keeps the
// hub groups (LevelReset), anything else clears them all.
void FightGroupManager_InitializePerm(uintptr_t* cursor, uintptr_t* end);
void FightGroups_Keep();
void FightGroups_Reset();
void FightGroups_Update();

void FightGroupsResetForTests();
