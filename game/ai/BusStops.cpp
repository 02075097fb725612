/*
 * Keeps the hub's bus stops in one static record and answers which stop a character belongs to.
 * BusStops_ActionBusStop creates and fills the record from script words, and BusStops_Update moves
 * the current stop along with the player or drops the record when the level differs. The
 * conditions and BusStops_ActionGotoArea only read it. Homes and the default area are looked up by
 * stop name at the moment they are given, so the stop they name has to be added first.
 */
#include "game/ai/BusStops.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/HubScript.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

namespace {

// The current pointer and each home's stop point into this record's own stops array, so a copy of
// the record would still refer to this one.
constinit BusStopSet g_busStops = {};
constinit bool g_busStopsExist = false;

// The words of "BusStop"; a word serves the key it holds earliest, so
// "defaultarea=" is not read as "area=".
enum : int32_t {
    kWordDefaultArea,
    kWordArea,
    kWordWanderSpline,
    kWordLocator,
    kWordCreature,
    kWordHome,
    kWordKeys,
};
// Indexed by the enum above: the key index found in a word also selects its slot in values and
// given, so both lists must keep the same order.
constexpr const char* kBusStopKeys[kWordKeys] = {
    "defaultarea=", "area=", "wanderspline=", "locator=", "creature=", "home=",
};

using StopName = char[kBusStopNameChars + 1];

void BusStopsCreate(AISys* sys) {
    g_busStops = BusStopSet{};
    // Zeroed entries would read as homes of type 0 and BusStopsAddHome would find none free.
    for (BusStopHome& h : g_busStops.homes)
        h.type = -1;
    g_busStops.levelNumber = WorldInfo_Current ? WorldInfo_Current->levelIndex : -1;
    g_busStops.sys = sys;
    g_busStopsExist = true;
}

// With two valid stops of one name the earlier entry is found.
BusStop* BusStopsFindValid(const char* areaName) {
    for (BusStop& s : g_busStops.stops)
        if (s.valid && QoStrICmp(s.areaName, areaName) == 0)
            return &s;
    return nullptr;
}

// Fills the first entry that is not valid. A stop whose area or locator is not found leaves its
// names there with valid 0, so the next stop added overwrites it. The first valid stop becomes
// current if there is none yet, and once all 16 entries are valid a further stop is dropped.
void BusStopsAddStop(AISys* sys, const StopName& area, const StopName& spline,
                     const StopName& locator) {
    for (BusStop& s : g_busStops.stops) {
        if (s.valid)
            continue;
        LevelScriptArgs_Copy(s.areaName, sizeof s.areaName, area);
        LevelScriptArgs_Copy(s.wanderSpline, sizeof s.wanderSpline, spline);
        LevelScriptArgs_Copy(s.locatorName, sizeof s.locatorName, locator);
        s.area = AISys_FindTriggerArea(sys, s.areaName);
        s.locator = AISys_GetLocatorPos(sys, s.locatorName);
        s.valid = s.area && s.locator ? 1 : 0;
        if (!g_busStops.current && s.valid)
            g_busStops.current = &s;
        return;
    }
}

// Does nothing for an unknown creature or a stop that is not valid yet. A second home for the same
// type takes an entry of its own, but BusStopsHomeOfType returns the earlier one, so the first
// home given wins.
void BusStopsAddHome(const StopName& creature, const StopName& home) {
    const int32_t type = BusStops_TypeOfName(creature);
    if (type < 0)
        return;
    BusStop* stop = BusStopsFindValid(home);
    if (!stop)
        return;
    for (BusStopHome& h : g_busStops.homes) {
        if (h.type != -1)
            continue;
        h.type = int16_t(type);
        h.stop = stop;
        ++g_busStops.homeCount;
        return;
    }
}

const BusStopHome* BusStopsHomeOfType(int32_t type) {
    if (!g_busStopsExist)
        return nullptr;
    for (const BusStopHome& h : g_busStops.homes)
        if (h.type != -1 && h.type == type && h.stop)
            return &h;
    return nullptr;
}

// Every character in use: its type's no-home flag follows whether a home
// holds the type.
void BusStopsFixup() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject& c = GameObjects[i];
        if (!(c.charFlags & kCharFlagInUse))
            continue;
        CharTypeData* data = CharType_Data(c.type);
        if (!data)
            continue;
        // The flag is written both ways, so a later fixup also clears it for a type that has
        // gained a home since. It sits in the type's data, so characters sharing that data share
        // the flag.
        if (BusStopsHomeOfType(c.typeIndex))
            data->flagWords[3] &= ~kBusStopTypeNoHome;
        else
            data->flagWords[3] |= kBusStopTypeNoHome;
    }
}

// The home stop of own's type, else the current stop.
BusStop* BusStopsOwnStop(const GameObject* own) {
    BusStop* home = BusStops_GetHomeStop(own);
    return home ? home : g_busStops.current;
}

}  // namespace

BusStopSet* BusStops_Get() { return g_busStopsExist ? &g_busStops : nullptr; }

BusStop* BusStops_GetCurrentStop() { return g_busStopsExist ? g_busStops.current : nullptr; }

BusStop* BusStops_GetHomeStop(const GameObject* character) {
    const BusStopHome* h = character ? BusStopsHomeOfType(character->typeIndex) : nullptr;
    return h ? h->stop : nullptr;
}

const char* BusStops_GetWanderSpline(const GameObject* character, int32_t home) {
    if (!g_busStopsExist)
        return nullptr;
    const BusStop* stop = home ? BusStops_GetHomeStop(character) : nullptr;
    if (!stop)
        stop = g_busStops.current;
    return stop && stop->valid ? stop->wanderSpline : nullptr;
}

// The area's index in its AI system is the bit number: index 5 tests bit 5 of the mask. An index
// outside 0..63 has no bit and counts as outside, which also keeps the shift in range.
bool BusStops_InStop(const GameObject* character, const BusStop* stop) {
    if (!character || !stop || !stop->area)
        return false;
    AISys* sys = stop->area->sys ? stop->area->sys : g_busStops.sys;
    const int32_t index = AISys_GetTriggerAreaIndex(sys, stop->area);
    return index >= 0 && index < 64 && ((character->ai.triggerAreaMask >> index) & 1u) != 0;
}

void BusStops_Update(WorldInfo* world) {
    if (!g_busStopsExist)
        return;
    if (!world || world->levelIndex != g_busStops.levelNumber) {
        BusStops_Free();
        return;
    }
    // The timer starts at 0 in a new set, so the first update with a positive frame time chooses
    // at once.
    g_busStops.updateTimer -= GameFrameTime;
    if (g_busStops.updateTimer >= 0.0f)
        return;
    // Restarted before the player is looked up, so a frame without a player also waits a full
    // period. The overshoot is not carried over: at 0.016 s a frame the next choice comes on the
    // 63rd update.
    g_busStops.updateTimer = kBusStopChoosePeriod;
    const GameObject* player = HubScript_FirstControlledPlayer();
    if (!player)
        return;
    for (BusStop& s : g_busStops.stops) {
        if (s.valid && BusStops_InStop(player, &s)) {
            g_busStops.current = &s;
            return;
        }
    }
}

// Pointers to stops handed out earlier still point into the static record, but they now read an
// emptied stop with a null area and valid 0.
void BusStops_Free() {
    g_busStops = BusStopSet{};
    g_busStopsExist = false;
}

int32_t BusStops_TypeOfName(const char* name) {
    if (!name || !*name)
        return -1;
    const WorldInfo* world = WorldInfo_Current;
    if (world && world->level && (world->level->flags & kLevelFlagHub)) {
        const int32_t type = AIGame_FindTypeId(name);
        return type >= 0 && AIGame_TypeScene(type) ? type : -1;
    }
    return AIGame_LevelTypeId(int32_t(AIGame_FindLevelType(name)));
}

float BusStops_CondInHomeArea(AISys*, AIScriptInst*, AICreature* creature, const char*,
                              AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    // A type without a home gives a null stop, which BusStops_InStop answers with false.
    return AICond_Flag(BusStops_InStop(own, BusStops_GetHomeStop(own)));
}

// Tests the home stop when the character's type has one and the current stop only otherwise, so
// for a type with a home it gives the same answer as BusStops_CondInHomeArea.
float BusStops_CondInCurrentArea(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                 AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    return AICond_Flag(own && g_busStopsExist && BusStops_InStop(own, BusStopsOwnStop(own)));
}

float BusStops_CondHasHome(AISys*, AIScriptInst*, AICreature* creature, const char*, AIScriptArg) {
    return AICond_Flag(BusStops_GetHomeStop(AICond_Own(creature)) != nullptr);
}

// Does all its work on the first call and returns 1 in every case. The words are collected first
// and acted on afterwards, so their order within one action does not matter; when a key is
// repeated, the last value counts.
int32_t BusStops_ActionBusStop(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!firstCall || !AICond_Own(creature))
        return 1;
    // A set left from another level (its level change not seen) starts anew.
    const int32_t levelNumber = WorldInfo_Current ? WorldInfo_Current->levelIndex : -1;
    if (!g_busStopsExist || g_busStops.levelNumber != levelNumber)
        BusStopsCreate(sys);
    StopName values[kWordKeys] = {};
    bool given[kWordKeys] = {};
    bool fixup = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* word = words[i];
        if (!word)
            continue;
        const char* value = nullptr;
        const int32_t k = LevelScriptArgs_FirstKey(word, kBusStopKeys, kWordKeys, &value);
        if (k >= 0) {
            LevelScriptArgs_Copy(values[k], sizeof values[k], value);
            given[k] = true;
        }
        if (LevelScriptArgs_WordHas(word, "fixup"))
            fixup = true;
    }
    // The stop goes in before the default area and the home are resolved, so one action can add
    // area "dock" and also name "dock" as a creature's home. Without all three words no stop is
    // added.
    if (given[kWordArea] && given[kWordWanderSpline] && given[kWordLocator])
        BusStopsAddStop(sys, values[kWordArea], values[kWordWanderSpline], values[kWordLocator]);
    if (given[kWordDefaultArea])
        if (BusStop* stop = BusStopsFindValid(values[kWordDefaultArea]))
            g_busStops.current = stop;
    if (given[kWordHome] && given[kWordCreature])
        BusStopsAddHome(values[kWordCreature], values[kWordHome]);
    // Comes last so that the home added by this same action is already counted.
    if (fixup)
        BusStopsFixup();
    return 1;
}

// Returns 1 when there is nowhere to go, and 0 after setting a target. The stop is looked up again
// on each call, so a character without a home turns to the new stop when the current one changes.
// Arrival is not tested here.
int32_t BusStops_ActionGotoArea(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 1;
    if (firstCall)
        HubScript_OfferMoveModes(creature, words, count);
    if (!g_busStopsExist)
        return 1;
    const BusStop* stop = BusStopsOwnStop(own);
    if (!stop || !stop->locator)
        return 1;
    const VuVec goal(stop->locator->position);
    AICreature_SetMoveTarget(creature, &goal, 0.0f, nullptr, 1);
    return 0;
}

void BusStopsResetForTests() { BusStops_Free(); }
