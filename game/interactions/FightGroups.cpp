/*
 * Runs named groups of creatures that are spawned at locators, counted and replaced as they die.
 * Settings arrive as keyword words through ApplyKeyword or in one call through Create, and Finish
 * then turns the names into types, locator sets and messages. Each manager Update first recounts
 * the living from the GameObjects table, then steps each group of the current area through
 * waiting, starting, running and dormant. A spawned creature carries its group's id plus one,
 * which is what the recount reads, and kills are worked out as spawned minus living. Event texts
 * held by a group go back through RunText, so one group can steer others.
 */
#include "game/interactions/FightGroups.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MessageNames.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/CharLists.h"
#include "game/levels/GamePause.h"
#include "game/maths/gamemaths.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Null until InitializePerm has placed the manager in its caller's memory, so the helpers and the
// game's calls test it first. Nothing here frees it.
constinit FightGroupManager* FightGroupManager_Global = nullptr;
// Indexed by groupId itself, not by the plus-one tag on characters. The manager's Update rebuilds
// it from nothing, and spawns and merges raise it in between so that the counts agree within the
// frame.
constinit uint8_t FightGroup_Living[kFightGroupIds] = {};
constinit uint8_t FightZone_NoFighting = 0;

namespace {

// Bit of the manager's own flags. LevelReset sets it and Update does nothing while it is set; the
// first call of ApplyKeyword clears it, even one with an empty word.
constexpr uint8_t kFgNotStarted = 0x1;
// The delay range Clear gives a group; the MinTime and MaxTime keywords replace it.
constexpr float kFgMinTime = 5.0f;
constexpr float kFgMaxTime = 10.0f;
// Wait before the next try when a spawn failed, for instance because each locator was occupied.
constexpr float kFgRetryDelay = 0.5f;
constexpr float kFgIconStep = 0.1f;  // one more icon shown per step
// Added to the creature's radius in the camera test, so a locator right at the edge of the picture
// does not count as off screen.
constexpr float kFgOffScreenMargin = 0.5f;
constexpr float kFgKilledIconAlpha = 0.25f;

bool FgIs(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The one test of who counts as living: in use, active and not dying. Null is accepted and counts
// as not alive, which lets callers pass empty slots.
bool FgAlive(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive) &&
           c->deadKind == 0;
}

// Sixteen random bits over 65536: 0x8000 gives 0.5 and the largest value stays just under 1, so a
// delay made from it stays within its range.
float FgRandom01() { return float(Rand16() & 0xFFFF) / 65536.0f; }

// Null while no world is current; callers then skip whatever needs locators, areas or scripts.
AISys* FgAISys() { return WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr; }

// A flag value: true alone or with any value but "FALSE".
bool FgFlag(const char* value) { return !value || !FgIs(value, "FALSE"); }

// Reads leading digits only: "12x" gives 12, while text without a number and a missing value both
// give 0.
int32_t FgInt(const char* value) { return value ? int32_t(std::strtol(value, nullptr, 10)) : 0; }
// strtof also accepts "inf" and "nan"; these become 0, as a timer holding one of them would never
// run out.
float FgFloat(const char* value) {
    const float v = value ? std::strtof(value, nullptr) : 0.0f;
    return std::isfinite(v) ? v : 0.0f;
}

// The target must have room for kFightGroupNameSize characters. A missing value empties the field.
void FgCopy(char* out, const char* value) {
    QoStrNCpy(out, value ? value : "", kFightGroupNameSize);
}

// A negative area means no restriction. Otherwise the index is a bit number in each player's mask,
// and one living player inside is enough; an index of 64 or more has no bit to test and counts as
// nobody there.
bool FgPlayerInArea(const FightGroup& g) {
    if (g.triggerArea < 0)
        return true;
    if (g.triggerArea >= 64)
        return false;
    for (GameObject* p : PlayerCharacters)
        if (FgAlive(p) && ((p->ai.triggerAreaMask >> g.triggerArea) & 1u))
            return true;
    return false;
}

// Has to follow each change of groupId, because the shared count is looked up by that id.
void FgRefreshLiving(FightGroup& g) { g.living = FightGroup_Living[g.groupId]; }

// The text may hold keywords that change this very group, so callers should not rely on fields
// they read before the call.
void FgRunText(FightGroup& g, int32_t which) {
    if (g.texts[which][0] && FightGroupManager_Global)
        FightGroupManager_Global->RunText(g.texts[which]);
}

// Schedules n spawns (none above max spawn), with a random delay when asked.
void FgSchedule(FightGroup& g, int32_t n, bool delay) {
    // A maxSpawn of 0 means no limit. With maxSpawn 10 and 8 spawned, a request for 5 is cut to 2.
    if (g.maxSpawn) {
        if (g.spawned > g.maxSpawn)
            return;
        n = std::min(n, int32_t(g.maxSpawn) - int32_t(g.spawned));
    }
    // At the limit n is 0, and this leaves spawns already pending and their delay as they are.
    if (n <= 0)
        return;
    // Adds to what is still pending and stops at 255, the most the byte holds. The one delay set
    // next covers the whole batch: with times 5 and 10 and a random 0.5 it is 7.5.
    g.pendingSpawns = uint8_t(std::min(255, int32_t(g.pendingSpawns) + n));
    g.spawnDelay = delay ? g.minTime + FgRandom01() * (g.maxTime - g.minTime) : 0.0f;
}

// Whether no active character stands at the locator.
bool FgLocatorFree(const FightGroup& g, const AIConvexLocator* l) {
    // The space needed comes from the creature type, with 0.5 and 1 as fallback for an unknown
    // type. The two locator options replace these by the locator's own size, the height only where
    // the locator has one.
    const CharTypeInfo* type = CharList_Get(g.creatureType);
    float radius = type ? type->defaults[1] : 0.5f;
    float height = type ? type->defaults[3] - type->defaults[2] : 1.0f;
    if (g.options & kFightGroupCheckLocatorRadius)
        radius = l->radius;
    if ((g.options & kFightGroupCheckLocatorHeight) && l->height > 0.0f)
        height = l->height;
    // A group that spawns off screen refuses a locator when the cull test answers 0 for the
    // widened sphere.
    if (g.flags & kFightGroupSpawnOffScreen) {
        const QoVec at = {l->position.x, l->position.y, l->position.z};
        if (!QoCameraCullSphere(&QoCameraMain, &at, radius + kFgOffScreenMargin, nullptr))
            return false;
    }
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* o = &GameObjects[i];
        if (!FgAlive(o))
            continue;
        const float dx = o->pos.x - l->position.x;
        const float dz = o->pos.z - l->position.z;
        const float r = radius + o->radius;
        const float dy = o->pos.y - l->position.y;
        const float own = o->height;
        // Blocked when the circles overlap in x and z and the heights are close. With height 1 and
        // a character 1 tall, one standing 0.5 above or 1.5 below the locator blocks it; one
        // standing 1.5 above or 2 below does not.
        if (dx * dx + dz * dz < r * r && dy < height && dy > -2.0f * own)
            return false;
    }
    return true;
}

// Goes round the enter set from enterIndex. Without a player to be near, the first free locator
// wins and the next call starts behind it, which spreads the spawns. With a player, the whole set
// is tried and the free locator nearest in x and z wins. Null means that there is no set or
// nothing free.
const AIConvexLocator* FgPickLocator(FightGroup& g) {
    const auto* set = static_cast<const AIConvexLocatorSet*>(g.enterSet);
    const int32_t n = set ? set->MemberCount() : 0;
    if (n <= 0)
        return nullptr;
    const GameObject* player = nullptr;
    if (g.flags & kFightGroupSpawnCloseToPlayer) {
        // Moves on one slot per call, so successive spawns appear near different players. Empty
        // slots and dead players are passed over; when no player is alive the plain round is used.
        for (int32_t tries = 0; tries < kPlayerSlots && !player; ++tries) {
            const GameObject* p = PlayerCharacters[g.playerIndex % kPlayerSlots];
            g.playerIndex = uint8_t((g.playerIndex + 1) % kPlayerSlots);
            if (FgAlive(p))
                player = p;
        }
    }
    const AIConvexLocator* best = nullptr;
    float bestD2 = 0.0f;
    for (int32_t tries = 0; tries < n; ++tries) {
        const int32_t at = g.enterIndex % n;
        // Advanced for occupied locators too. In a set of 4 starting at 2, a full search visits 2,
        // 3, 0 and 1 and leaves the index at 2 again.
        g.enterIndex = uint8_t((at + 1) % n);
        const AIConvexLocator* l = AILocatorSet::GetLocator(set, at);
        if (!l || !FgLocatorFree(g, l))
            continue;
        if (!player)
            return l;
        const float dx = l->position.x - player->pos.x;
        const float dz = l->position.z - player->pos.z;
        const float d2 = dx * dx + dz * dz;
        if (!best || d2 < bestD2) {
            best = l;
            bestD2 = d2;
        }
    }
    return best;
}

// The name must not be null, but may be empty; an empty one reaches the script system as null.
// Without an AI system the old script goes on.
void FgRestartScript(GameObject* c, const char* script) {
    if (AISys* sys = FgAISys())
        AIScriptInst_Start(sys, &c->ai, &c->ai.script, nullptr, script[0] ? script : nullptr,
                           nullptr, true, nullptr, nullptr);
}

// Does not ask whether the player is alive or active, so an inactive one can be found and brought
// back by a SpawnPlayer group.
GameObject* FgPlayerOfType(int32_t type) {
    for (GameObject* p : PlayerCharacters)
        if (p && p->typeIndex == type)
            return p;
    return nullptr;
}

// A negative type means the setting is not used and gives null. The position is a local that args
// only points to, so it holds just for the duration of the spawn call.
GameObject* FgSpawnAt(int32_t type, const AIConvexLocator* l, const char* script) {
    if (type < 0)
        return nullptr;
    CharSpawnArgs args;
    const QoVec at = {l->position.x, l->position.y, l->position.z};
    args.type = type;
    args.position = &at;
    args.yaw = uint16_t(l->yaw);
    args.script = script && script[0] ? script : nullptr;
    args.snapToGround = 1;
    return Char_Spawn(args);
}

// Spawns (or re-places) one creature; false when no locator is free.
bool FgSpawnOne(FightGroup& g) {
    if (!FgAISys() || !g.enterSet)
        return false;
    const AIConvexLocator* l = FgPickLocator(g);
    if (!l)
        return false;
    GameObject* c = nullptr;
    // A player character already exists, so it is moved to the locator and switched on instead of
    // being created. All three positions are set together so that none still holds the old place.
    if (g.flags & kFightGroupSpawnPlayer) {
        c = FgPlayerOfType(g.creatureType);
        if (!c)
            return false;
        c->pos = c->prevPos = c->centre = {l->position.x, l->position.y, l->position.z};
        c->vel = {};
        // A locked heading is left alone; otherwise all three headings are set, so that the
        // character does not turn back towards an old target.
        if (!(c->modeFlags & kModeFlagHeadingLocked))
            c->heading = c->heading2 = c->targetHeading = uint16_t(l->yaw);
        c->charFlags |= kCharFlagActive;
        c->inactive = 0;
        FgRestartScript(c, g.scriptName);
    } else {
        c = FgSpawnAt(g.creatureType, l, g.scriptName);
        if (!c)
            return false;
    }
    // The tag is the id plus one because 0 means no group; the recount takes the one off again.
    c->fightGroup = uint8_t(g.groupId + 1);
    // Both living counts rise now, and spawned rises at the end, so the difference stays right
    // before the next recount: 5 spawned and 3 living become 6 and 4, still 2 kills.
    ++FightGroup_Living[g.groupId];
    ++g.living;
    if ((g.flags & kFightGroupOpponentTeam) && FightGroupManager_Global)
        FightGroupManager_Global->AddOpponent(&g, c);
    GameObject* takeOver = nullptr;
    // The extra object is optional: if it cannot be made, the creature still counts as spawned.
    // Normally the creature takes over the object; CoupleToCreature swaps the two. Only the
    // creature gets the group's tag here.
    if (g.takeOverType >= 0) {
        takeOver = FgSpawnAt(g.takeOverType, l, g.takeOverScriptName);
        if (takeOver) {
            if (g.flags & kFightGroupCoupleToCreature)
                Char_BeginTakeOver(takeOver, c, 0);
            else
                Char_BeginTakeOver(c, takeOver, 0);
        }
    }
    // The coupled object needs something to hang on: the take-over object if there is one, else
    // the creature itself, but then only with CoupleToCreature. The link is set on both sides, and
    // a rider may then take over the coupled object.
    if (g.coupledType >= 0 && (takeOver || (g.flags & kFightGroupCoupleToCreature))) {
        GameObject* driver = takeOver ? takeOver : c;
        if (GameObject* coupled = FgSpawnAt(g.coupledType, l, "Default")) {
            coupled->coupledObject = driver;
            driver->coupledObject = coupled;
            if (g.coupledTakeOverType >= 0)
                if (GameObject* rider =
                        FgSpawnAt(g.coupledTakeOverType, l, g.coupledTakeOverScriptName))
                    Char_BeginTakeOver(rider, coupled, 0);
        }
    }
    ++g.spawned;
    return true;
}

}  // namespace

// ---- Groups --------------------------------------------------------------------

bool FightGroup::Shows() const {
    return (flags & (kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon)) != 0;
}

// Wipes settings, names and the group id, so a caller that wants to keep using the slot must set
// the in-use flag and a new id afterwards.
void FightGroup::Clear() {
    const uint16_t keepFlags = flags & kFightGroupActive;
    const uint8_t keepOptions = options & 0xE0;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    flags = keepFlags;
    options = keepOptions;
    minTime = kFgMinTime;
    maxTime = kFgMaxTime;
    // These use -1 for "none", because 0 would be a valid index after the memset.
    triggerArea = creatureType = takeOverType = coupledType = coupledTakeOverType = -1;
    coupledLocIndex = -1;
    // The hub flag is gone by now, so Reset takes its second branch and zeroes both counters. It
    // also reads the living count under id 0, which is why TakeSlot refreshes it once the real id
    // is set.
    Reset();
}

// Puts the group back to waiting but keeps its name and settings. With the was-active bit cleared,
// a group that is still active is seen as newly activated by the next Update and runs its
// OnActivate text again.
void FightGroup::Reset() {
    options &= uint8_t(~kFightGroupIconsSwitchedOn);
    spawnDelay = iconFadeTimer = iconFadeTime = 0.0f;
    state = kFightGroupWaiting;
    pendingSpawns = 0;
    enterIndex = exitIndex = playerIndex = 0;
    flags &= uint16_t(~kFightGroupWasActive);
    FgRefreshLiving(*this);
    if (flags & kFightGroupHub) {
        // A hub keeps its kills and its active and complete state, and forgets only the survivors:
        // 8 spawned with 5 kills become 5 and 5, so the other 3 can be spawned anew.
        spawned = kills;
    } else {
        spawned = kills = 0;
        flags &= uint16_t(~kFightGroupActive);
        options &= uint8_t(~kFightGroupComplete);
    }
}

// Runs once the keywords for a group are through, as the names can come in any order. It may run
// again on the same group, and looks everything up afresh from the stored names.
void FightGroup::Finish(FightGroup* g) {
    if (!g)
        return;
    g->creatureType = int16_t(g->creatureName[0] ? CharList_FindByName(g->creatureName) : -1);
    AISys* sys = FgAISys();
    g->enterSet = sys && g->enterSetName[0] ? AISys_FindLocatorSet(sys, g->enterSetName) : nullptr;
    g->exitSet = sys && g->exitSetName[0] ? AISys_FindLocatorSet(sys, g->exitSetName) : nullptr;
    if (g->activateMsgName[0] && Game_MessageSys)
        g->activateMsg = ZUBOMessage_FindOrAddNamed(Game_MessageSys, g->activateMsgName,
                                                    WorldInfo_Current, nullptr, nullptr);
    // There is just one such player character to place, whatever maxActive was asked for.
    if (g->flags & kFightGroupSpawnPlayer)
        g->maxActive = 1;
    // Keeps 0 <= minTime <= maxTime, which the random delay relies on. A minTime of 12 with the
    // default maxTime of 10 raises maxTime to 12.
    g->minTime = std::max(g->minTime, 0.0f);
    g->maxTime = std::max(g->maxTime, g->minTime);
    // More kills than spawns could not be reached: a target of 20 with maxSpawn 8 becomes 8.
    if (g->maxSpawn && g->maxSpawn < g->killTarget)
        g->killTarget = g->maxSpawn;
    // Only one kind of icon is drawn for a group, and the take-over icon wins.
    if (g->flags & kFightGroupDrawTakeOverIcon)
        g->flags &= uint16_t(~kFightGroupDrawIcon);
    // Starts the fade-in for icons that keywords have just switched on. The bit is cleared below,
    // so a later Finish does not start the fade again.
    if ((g->options & kFightGroupIconsSwitchedOn) && g->Shows()) {
        g->iconFadeTime = 0.0f;
        g->iconFadeTimer = 1.0f;
    }
    g->flags |= kFightGroupReady;
    g->options &= uint8_t(~kFightGroupIconsSwitchedOn);
}

// Changes the bit only. Update notices the change and runs the activate or deactivate text.
void FightGroup::SetActive(bool on) {
    if (on)
        flags |= kFightGroupActive;
    else
        flags &= uint16_t(~kFightGroupActive);
}

// Hands out the exit set in turn and, unlike the choice of an enter locator, does not ask whether
// the place is occupied. Null without a set.
AILOCATOR* FightGroup::NextExitLocator(FightGroup* g) {
    const auto* set = g ? static_cast<const AIConvexLocatorSet*>(g->exitSet) : nullptr;
    const int32_t n = set ? set->MemberCount() : 0;
    if (n <= 0)
        return nullptr;
    const int32_t at = g->exitIndex % n;
    g->exitIndex = uint8_t((at + 1) % n);
    return AILocatorSet::GetLocator(set, at);
}

// Moves the living members over and frees the source's slot; the source's kills are not carried
// along. The target's spawned and living rise together, so its kills stay: 6 and 4 with 3 members
// merged become 9 and 7, still 2 kills.
void FightGroup::MergeInto(FightGroup* target, FightGroup* source) {
    if (!target || !source || target == source)
        return;
    const auto from = uint8_t(source->groupId + 1);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c->fightGroup != from || !FgAlive(c))
            continue;
        c->fightGroup = uint8_t(target->groupId + 1);
        // Members go on under the target's script, from its start.
        FgRestartScript(c, target->scriptName);
        ++target->spawned;
        ++target->living;
        ++FightGroup_Living[target->groupId];
    }
    FightGroup_Living[source->groupId] = 0;
    source->Clear();
    source->flags = 0;
}

// Changes no counters itself: the deaths show up as kills once the next recount finds fewer
// members alive.
void FightGroup::KillAll(FightGroup* g, bool inParts) {
    if (!g)
        return;
    const auto tag = uint8_t(g->groupId + 1);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c->fightGroup == tag && FgAlive(c))
            Char_Die(c, inParts ? 2 : 4, nullptr, inParts ? 1 : 0, 0, 0.0f, 0);
    }
}

// One step for one group, called after the manager has refreshed living. The activate message can
// only switch the group on: its falling back to 0 does not switch it off, and a complete group is
// not switched on by it.
void FightGroup::Update() {
    // 1. Activation.
    if (!(options & kFightGroupComplete) && !(flags & kFightGroupActive) && activateMsg &&
        activateMsg->value > 0.0f)
        flags |= kFightGroupActive;
    const bool active = (flags & kFightGroupActive) != 0;
    // Compares with the state last seen, so each change runs its text once. The remembered bit is
    // written before the text runs.
    if (active != ((flags & kFightGroupWasActive) != 0)) {
        if (active)
            flags |= kFightGroupWasActive;
        else
            flags &= uint16_t(~kFightGroupWasActive);
        if (!active) {
            FgRunText(*this, kFightGroupOnDeactivate);
        } else {
            FgRunText(*this, kFightGroupOnActivate);
            if (Shows() && killTarget) {
                iconFadeTime = 0.0f;
                iconFadeTimer = 1.0f;
            }
            if ((options & kFightGroupCompleteIfPurchased) && FgPlayerOfType(creatureType)) {
                // Every player character counts as purchased.
                const uint16_t n = maxSpawn ? maxSpawn : killTarget ? killTarget : killEventCount;
                options |= kFightGroupComplete;
                kills = spawned = n;
                // The running state reacts only to kills passing the count there, so the text for
                // this jump has to be run here.
                if (killEventCount && kills >= killEventCount)
                    FgRunText(*this, kFightGroupOnKillEvent);
            }
        }
    }
    // 2. Icon fade.
    if (iconFadeTimer > 0.0f || iconFadeTime > 0.0f) {
        // One timer serves both fades. With iconFadeTime 0 it runs from 1 down to 0 for the
        // fade-in; with a time set it runs down from that time for the fade-out, after which the
        // icon flags go.
        iconFadeTimer -= GameFrameTime;
        if (iconFadeTimer < 0.0f && iconFadeTime > 0.0f) {
            iconFadeTime = 0.0f;
            flags &= uint16_t(~(kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon));
            if (flags & kFightGroupFadeIconsDeactivate) {
                // Leaves at once; the next Update sees the change and runs the deactivate text.
                SetActive(false);
                return;
            }
        }
    }
    // 3. The state.
    switch (state) {
        // Starts only when the group is active, below its spawn limit and a player is in the area.
        case kFightGroupWaiting:
            if ((flags & kFightGroupActive) && (!maxSpawn || spawned < maxSpawn) &&
                FgPlayerInArea(*this))
                state = kFightGroupStarting;
            break;
        case kFightGroupStarting: {
            // Counts members still alive from before, so that they are not taken for kills or
            // spawned beyond the limit.
            spawned = uint16_t(living + kills);
            // Only InstantSpawn asks for the full maxActive at the start, and never for a player
            // group. Otherwise one creature comes first and the running state adds the rest.
            const bool one = (flags & kFightGroupSpawnPlayer) || !(flags & kFightGroupInstantSpawn);
            FgSchedule(*this, one ? 1 : maxActive, (flags & kFightGroupDelaySpawn) != 0);
            state = kFightGroupRunning;
            break;
        }
        case kFightGroupRunning: {
            // Members already out stay alive, and pending spawns stay pending, until the dormant
            // state decides.
            if (!(flags & kFightGroupActive) || !FgPlayerInArea(*this)) {
                state = kFightGroupDormant;
                break;
            }
            const uint16_t before = kills;
            // Kills are derived, not reported: 7 spawned and 3 living make 4. A member missing
            // from the recount for whatever reason counts as killed. The comparison keeps the
            // unsigned subtraction from wrapping.
            kills = spawned > living ? uint16_t(spawned - living) : 0;
            if (killTarget && kills >= killTarget)
                options |= kFightGroupComplete;
            // True only in the step in which kills pass the count, so the text runs once even when
            // several die together. Spawning waits for the next step, as the text may have changed
            // this group.
            if (killEventCount && before < killEventCount && kills >= killEventCount) {
                FgRunText(*this, kFightGroupOnKillEvent);
                break;
            }
            if (pendingSpawns) {
                if (spawnDelay > 0.0f) {
                    spawnDelay -= GameFrameTime;
                    break;
                }
                // Places the whole batch in one step as long as spawns succeed. A failure keeps
                // the remainder pending and tries again after the retry delay.
                while (pendingSpawns) {
                    if (!FgSpawnOne(*this)) {
                        spawnDelay = kFgRetryDelay;
                        break;
                    }
                    --pendingSpawns;
                    // Lets the first creature appear in view and holds the later ones to
                    // off-screen locators.
                    if (flags & kFightGroupOnSpawnSetOffScreen)
                        flags |= kFightGroupSpawnOffScreen;
                }
                break;
            }
            // The comparison also keeps the divisor below above 0.
            if (living < maxActive && (!maxSpawn || spawned < maxSpawn)) {
                // The remainder is smaller than the gap and 0 is turned into 1, so a gap of 4 is
                // not filled in one go, while a gap of 1 is.
                int32_t r = Rand16() % (maxActive - living);
                FgSchedule(*this, r ? r : 1, true);
            }
            break;
        }
        case kFightGroupDormant:
            if (living == 0) {
                state = kFightGroupWaiting;
            } else if (FgPlayerInArea(*this)) {
                // Refills to the cap without delay: 4 kills and 2 living with maxActive 5 give 6
                // spawned and 3 more scheduled. A difference of 0 or less schedules nothing.
                spawned = uint16_t(kills + living);
                const int32_t cap = (flags & kFightGroupSpawnPlayer) ? 1 : maxActive;
                FgSchedule(*this, cap - living, false);
                state = kFightGroupRunning;
            }
            break;
        default:
            state = kFightGroupWaiting;
            break;
    }
}

// ---- The manager ----------------------------------------------------------------

FightGroupManager* FightGroupManager::InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    // Takes the manager's memory from the front of the caller's block and moves the cursor past
    // it. On failure it returns null and leaves the cursor where it was.
    if (!cursor || !end)
        return nullptr;
    // Rounds up to a multiple of 16: 0x1001 becomes 0x1010.
    const uintptr_t base = (*cursor + 15) & ~uintptr_t(15);
    // The first test must come first, since the unsigned difference would wrap if the rounded
    // start lay past the end.
    if (base > *end || *end - base < sizeof(FightGroupManager))
        return nullptr;
    std::memset(reinterpret_cast<void*>(base), 0, sizeof(FightGroupManager));
    auto* m = new (reinterpret_cast<void*>(base)) FightGroupManager;
    *cursor = base + sizeof(FightGroupManager);
    FightGroupManager_Global = m;
    m->ClearAll();
    return m;
}

// Ignores case and sees only groups of the current area, so the same name may be in use in another
// area.
FightGroup* FightGroupManager::FindByName(const char* name) {
    if (!name || !name[0])
        return nullptr;
    for (FightGroup& g : groups)
        if ((g.flags & kFightGroupInUse) && g.areaId == uint16_t(currentAreaIndex) &&
            FgIs(g.name, name))
            return &g;
    return nullptr;
}

// Takes the tag as stored in a character's fightGroup; 0, the tag of a character without a group,
// matches nothing.
FightGroup* FightGroupManager::FindById(int32_t idPlusOne) {
    for (FightGroup& g : groups)
        if ((g.flags & kFightGroupInUse) && g.areaId == uint16_t(currentAreaIndex) &&
            int32_t(g.groupId) + 1 == idPlusOne)
            return &g;
    return nullptr;
}

FightGroup* FightGroupManager::TakeSlot() {
    for (FightGroup& g : groups) {
        // Groups of other areas give up their slot unless they are hubs. Null when no slot can be
        // had.
        const bool free = !(g.flags & kFightGroupInUse) ||
                          (!(g.flags & kFightGroupHub) && g.areaId != uint16_t(currentAreaIndex));
        if (!free)
            continue;
        g.flags = 0;
        g.Clear();
        g.flags |= kFightGroupInUse;
        g.areaId = uint16_t(currentAreaIndex);
        g.groupId = nextId++;
        // Clear read the count under id 0, so it is read again for the new id.
        FgRefreshLiving(g);
        // A new group makes the icons appear one by one from the start again.
        iconTimer = 0.0f;
        iconCount = 0;
        return &g;
    }
    return nullptr;
}

// Handles one word, "Key" or "Key=Value", and returns the group that the next word applies to, so
// callers must feed the result back in. Keys ignore case; an overlong or unknown key changes
// nothing in the group.
FightGroup* FightGroupManager::ApplyKeyword(FightGroup* g, const char* word, int32_t mode) {
    flags &= uint8_t(~kFgNotStarted);
    if (!word || !word[0])
        return g;
    char key[kFightGroupNameSize];
    const char* eq = std::strchr(word, '=');
    const size_t keyLength = eq ? size_t(eq - word) : std::strlen(word);
    if (keyLength >= sizeof key)
        return g;
    std::memcpy(key, word, keyLength);
    key[keyLength] = 0;
    const char* value = eq ? eq + 1 : nullptr;
    const bool create = (mode & kFightGroupCreate) != 0;

    // Ends the previous group's settings and turns to the named one. Without create mode an
    // unknown name gives null, and the words after it are passed over, apart from the AI messages,
    // until the next GroupName.
    if (FgIs(key, "GroupName")) {
        if (g)
            FightGroup::Finish(g);
        FightGroup* found = FindByName(value);
        if (!create)
            return found;
        if (found) {
            found->Reset();
            // The new id cuts the tie to characters still tagged with the old one; a hub keeps its
            // kills through the Reset.
            found->groupId = nextId++;
            FgRefreshLiving(*found);
            return found;
        }
        FightGroup* fresh = value && value[0] ? TakeSlot() : nullptr;
        if (fresh)
            FgCopy(fresh->name, value);
        return fresh;
    }
    // Handled before the test for a group, so these words work without a GroupName.
    if (FgIs(key, "SetAIMessage") || FgIs(key, "ClearAIMessage")) {
        if (value && value[0] && Game_MessageSys)
            if (ZUBOMessage* m = ZUBOMessage_FindOrAddNamed(Game_MessageSys, value,
                                                            WorldInfo_Current, nullptr, nullptr))
                m->value = FgIs(key, "SetAIMessage") ? 1.0f : 0.0f;
        return g;
    }
    if (!g)
        return nullptr;

    static const char* const kEventKeys[kFightGroupTexts] = {"OnActivate", "OnDeactivate",
                                                             "OnKillEvent", "OnCounterEvent"};
    for (int32_t i = 0; i < kFightGroupTexts; ++i)
        if (FgIs(key, kEventKeys[i])) {
            // Texts are stored only in this mode. In others the word is still used up here and
            // does not reach the tables below.
            if (mode & kFightGroupEventTexts)
                QoStrNCpy(g->texts[i], value ? value : "", kFightGroupTextSize);
            return g;
        }
    // A hub that is already set up keeps its settings when the creating words are read again; only
    // its event texts, handled above, can be replaced.
    if (create && (g->flags & kFightGroupHub) && (g->flags & kFightGroupReady))
        return g;

    // Plain name settings, found by their offset in FightGroup. Each field listed must be a char
    // array of kFightGroupNameSize, since FgCopy writes up to that size.
    static const struct {
        const char* key;
        size_t offset;
    } kStrings[] = {
        {"CreatureName", offsetof(FightGroup, creatureName)},
        {"ScriptName", offsetof(FightGroup, scriptName)},
        {"TakeOverObjScriptName", offsetof(FightGroup, takeOverScriptName)},
        {"CoupledTakeOverScriptName", offsetof(FightGroup, coupledTakeOverScriptName)},
        {"EnterLocSet", offsetof(FightGroup, enterSetName)},
        {"ExitLocSet", offsetof(FightGroup, exitSetName)},
        {"ActivateMsg", offsetof(FightGroup, activateMsgName)},
    };
    for (const auto& s : kStrings)
        if (FgIs(key, s.key)) {
            FgCopy(reinterpret_cast<char*>(g) + s.offset, value);
            // Another set may be shorter or ordered differently, so the round starts at its first
            // locator. The set itself is looked up by Finish.
            if (s.offset == offsetof(FightGroup, enterSetName))
                g->enterIndex = 0;
            if (s.offset == offsetof(FightGroup, exitSetName))
                g->exitIndex = 0;
            return g;
        }
    if (FgIs(key, "TakeOverObj") || FgIs(key, "CoupledObj") || FgIs(key, "CoupledTakeOverObj")) {
        // Looked up right away, unlike CreatureName; an empty value switches the object off with
        // -1.
        const auto type = int16_t(value && value[0] ? CharList_FindByName(value) : -1);
        if (FgIs(key, "TakeOverObj"))
            g->takeOverType = type;
        else if (FgIs(key, "CoupledObj"))
            g->coupledType = type;
        else
            g->coupledTakeOverType = type;
        return g;
    }
    if (FgIs(key, "AreaName")) {
        AISys* sys = FgAISys();
        AIAREA* area = sys && value && value[0] ? AISys_FindTriggerArea(sys, value) : nullptr;
        // An area that is not found gives -1, which means no restriction.
        g->triggerArea = int16_t(area ? AISys_GetTriggerAreaIndex(sys, area) : -1);
        return g;
    }
    // Numbers are limited to the range of their field instead of wrapping: "MaxActive=300" gives
    // 255 and a negative count gives 0.
    const int32_t n = FgInt(value);
    const auto u16 = uint16_t(std::clamp(n, 0, 0xFFFF));
    const auto u8 = uint8_t(std::clamp(n, 0, 0xFF));
    if (FgIs(key, "MaxActive")) {
        g->maxActive = u8;
    } else if (FgIs(key, "KillTarget")) {
        g->killTarget = u16;
    } else if (FgIs(key, "KillEventCount")) {
        g->killEventCount = u16;
    } else if (FgIs(key, "MaxSpawn")) {
        g->maxSpawn = u16;
    } else if (FgIs(key, "LastGenActiveCap")) {
        g->lastGenActiveCap = n;
    } else if (FgIs(key, "CoupledLocIndex")) {
        g->coupledLocIndex = int16_t(std::clamp(n, -1, 0x7FFF));
    } else if (FgIs(key, "EventCounter")) {
        g->eventCounter = u8;
    } else if (FgIs(key, "MinTime")) {
        g->minTime = FgFloat(value);
    } else if (FgIs(key, "MaxTime")) {
        g->maxTime = FgFloat(value);
    } else if (FgIs(key, "FadeIcons") || FgIs(key, "FadeIconsDeactivate")) {
        // Setting both to the same value starts a fade-out at full strength. After "FadeIcons=2"
        // the icons are at half strength when the timer has come down to 1.
        g->iconFadeTimer = g->iconFadeTime = FgFloat(value);
        if (FgIs(key, "FadeIconsDeactivate"))
            g->flags |= kFightGroupFadeIconsDeactivate;
    } else if (FgIs(key, "Reset")) {
        g->Reset();
    } else if (FgIs(key, "DecEventCounter")) {
        // The test for 0 comes first so that the byte cannot wrap to 255. With "EventCounter=3"
        // the third DecEventCounter runs the text, and further ones do nothing.
        if (g->eventCounter && --g->eventCounter == 0)
            FgRunText(*g, kFightGroupOnCounterEvent);
    } else if (FgIs(key, "MergeInTo")) {
        FightGroup::MergeInto(FindByName(value), g);
    } else if (FgIs(key, "KillAllWithParts") || FgIs(key, "KillAll")) {
        FightGroup::KillAll(g, FgIs(key, "KillAllWithParts"));
    } else if (FgIs(key, "Set")) {
    } else {
        // Switches that take no value, or "FALSE" to turn them off. Each row names a bit in flags
        // or in options and leaves the other 0, which changes nothing.
        static const struct {
            const char* key;
            uint16_t flag;
            uint8_t option;
        } kFlags[] = {
            {"HUB", kFightGroupHub, 0},
            {"SpawnPlayer", kFightGroupSpawnPlayer, 0},
            {"Activate", kFightGroupActive, 0},
            {"InstantSpawn", kFightGroupInstantSpawn, 0},
            {"SpawnOffScreen", kFightGroupSpawnOffScreen, 0},
            {"OnSpawnSetOffScreen", kFightGroupOnSpawnSetOffScreen, 0},
            {"DrawIcon", kFightGroupDrawIcon, 0},
            {"DrawTakeOverIcon", kFightGroupDrawTakeOverIcon, 0},
            {"SpawnCloseToPlayer", kFightGroupSpawnCloseToPlayer, 0},
            {"CoupleToCreature", kFightGroupCoupleToCreature, 0},
            {"DelaySpawn", kFightGroupDelaySpawn, 0},
            {"CheckLocatorRadius", 0, kFightGroupCheckLocatorRadius},
            {"CheckLocatorHeight", 0, kFightGroupCheckLocatorHeight},
            {"AllowManagerPause", 0, kFightGroupAllowManagerPause},
            {"CompleteIfPurchased", 0, kFightGroupCompleteIfPurchased},
        };
        for (const auto& f : kFlags) {
            if (!FgIs(key, f.key))
                continue;
            const bool on = FgFlag(value);
            if (on) {
                g->flags |= f.flag;
                g->options |= f.option;
            } else {
                g->flags &= uint16_t(~f.flag);
                g->options &= uint8_t(~f.option);
            }
            // Only noted here; Finish starts the fade-in after it has settled which icon is drawn.
            if (on && (f.flag & (kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon)))
                g->options |= kFightGroupIconsSwitchedOn;
            break;
        }
    }
    return g;
}

// Runs a text in mode 0: it can change existing groups, but neither create groups nor replace
// event texts. It answers 0 for an empty text or when the nesting is too deep, as texts can set
// off one another without end.
int32_t FightGroupManager::RunText(const char* text) {
    if (!text || !text[0] || textDepth >= kFightGroupTextDepth)
        return 0;
    // strtok_r writes into what it splits, and the text may belong to a group that its own words
    // clear. A longer text is cut to the size of the copy.
    char copy[kFightGroupTextSize];
    QoStrNCpy(copy, text, sizeof copy);
    ++textDepth;
    // No group is chosen at first, so group settings take effect only after a GroupName word.
    FightGroup* g = nullptr;
    char* save = nullptr;
    for (char* w = strtok_r(copy, " \t\r\n", &save); w; w = strtok_r(nullptr, " \t\r\n", &save))
        g = ApplyKeyword(g, w, 0);
    if (g)
        FightGroup::Finish(g);
    --textDepth;
    return 1;
}

// Kill mode 0 leaves the members alive, 2 kills them in parts and other values kill them whole.
// The kill must precede Clear, which wipes the id the members are found by.
void FightGroupManager::Destroy(const char* name, int32_t killMode) {
    FightGroup* g = FindByName(name);
    if (!g)
        return;
    if (killMode)
        FightGroup::KillAll(g, killMode == 2);
    // A team match needs both sides, so it ends when either group goes.
    if (teams[0] == g || teams[1] == g)
        SetTeams(nullptr, nullptr);
    g->Clear();
    g->flags = 0;
}

void FightGroupManager::DestroyAll(int32_t killMode) {
    for (FightGroup& g : groups)
        if ((g.flags & kFightGroupInUse) && g.areaId == uint16_t(currentAreaIndex))
            Destroy(g.name, killMode);
}

// Sets up a group in one call in place of keywords. A group of that name in the current area is
// reset and reused with its id; settings without a parameter keep their values, and the two
// switches are only ever turned on here. Null for an empty name or when no slot can be had.
FightGroup* FightGroupManager::Create(const char* name, const char* creature, const char* script,
                                      const char* enterSet, const char* exitSet,
                                      const char* areaName, int32_t maxActive, bool hub,
                                      bool spawnPlayer, int32_t killTarget) {
    if (!name || !name[0])
        return nullptr;
    FightGroup* g = FindByName(name);
    if (g) {
        g->Reset();
    } else {
        g = TakeSlot();
        if (!g)
            return nullptr;
        FgCopy(g->name, name);
    }
    FgCopy(g->creatureName, creature);
    FgCopy(g->scriptName, script);
    FgCopy(g->enterSetName, enterSet);
    FgCopy(g->exitSetName, exitSet);
    g->enterIndex = g->exitIndex = 0;
    AISys* sys = FgAISys();
    AIAREA* area = sys && areaName && areaName[0] ? AISys_FindTriggerArea(sys, areaName) : nullptr;
    g->triggerArea = int16_t(area ? AISys_GetTriggerAreaIndex(sys, area) : -1);
    g->maxActive = uint8_t(std::clamp(maxActive, 0, 255));
    g->killTarget = uint16_t(std::clamp(killTarget, 0, 0xFFFF));
    if (hub)
        g->flags |= kFightGroupHub;
    if (spawnPlayer)
        g->flags |= kFightGroupSpawnPlayer;
    FightGroup::Finish(g);
    return g;
}

// Needs two groups; with either one null there are no teams afterwards.
void FightGroupManager::SetTeams(FightGroup* a, FightGroup* b) {
    for (FightGroup* t : teams)
        if (t)
            t->flags &= uint16_t(~kFightGroupOpponentTeam);
    teams[0] = teams[1] = nullptr;
    teamKills[0] = teamKills[1] = 0;
    if (!a || !b)
        return;
    teams[0] = a;
    teams[1] = b;
    for (int32_t i = 0; i < 2; ++i) {
        teams[i]->flags |= kFightGroupOpponentTeam;
        // Starts from the kills so far, so earlier deaths do not set off the clearing of opponents
        // in Update.
        teamKills[i] = teams[i]->kills;
    }
}

// Frees the character's slot and unties both sides, so that its former opponent can be paired
// again.
void FightGroupManager::RemoveOpponent(GameObject* c) {
    if (!c)
        return;
    for (auto& team : opponents)
        for (GameObject*& slot : team)
            if (slot == c)
                slot = nullptr;
    if (c->fightOpponent)
        c->fightOpponent->fightOpponent = nullptr;
    c->fightOpponent = nullptr;
}

// Looks for a slot number that is empty on this side and holds an unpaired character on the other:
// one waiting there in slot 2 is met in slot 2 here. Failing that, the character waits unpaired in
// its side's first empty slot.
void FightGroupManager::AddOpponent(FightGroup* team, GameObject* c) {
    if (!team || !c)
        return;
    const int32_t t = teams[0] == team ? 0 : teams[1] == team ? 1 : -1;
    if (t < 0)
        return;
    // Keeps a character from holding two slots or an old pairing when it is added again.
    RemoveOpponent(c);
    for (int32_t j = 0; j < kFightGroupOpponentSlots; ++j) {
        GameObject* partner = opponents[1 - t][j];
        if (!opponents[t][j] && partner && !partner->fightOpponent) {
            opponents[t][j] = c;
            c->fightOpponent = partner;
            partner->fightOpponent = c;
            return;
        }
    }
    for (GameObject*& slot : opponents[t])
        if (!slot) {
            slot = c;
            return;
        }
}

// Answers the place in the queue counted from 1, and 0 for null or a full queue. Adding a
// character twice gives its present place.
int32_t FightGroupManager::AddToCue(GameObject* c) {
    if (!c)
        return 0;
    for (int32_t i = 0; i < cueCount; ++i)
        if (cue[i] == c)
            return i + 1;
    if (cueCount >= kFightGroupCue)
        return 0;
    cue[cueCount++] = c;
    return cueCount;
}

// Closes the gap and keeps the order: removing B from A, B, C leaves A, C and a null, so C moves
// from place 3 to place 2.
void FightGroupManager::RemoveFromCue(GameObject* c) {
    int32_t out = 0;
    for (int32_t i = 0; i < cueCount; ++i)
        if (cue[i] != c)
            cue[out++] = cue[i];
    for (int32_t i = out; i < cueCount; ++i)
        cue[i] = nullptr;
    cueCount = out;
}

// Takes the id in its plus-one form: 5 makes the next groupId 4, whose members are tagged 5.
// Values of 0 or less give 0.
void FightGroupManager::SetNextId(int32_t n) { nextId = uint8_t(n > 0 ? n - 1 : 0); }

// Hubs stay with their settings and kills; other slots are emptied. Teams, opponents and queue are
// dropped, so that none of them points to a character from before the reset.
void FightGroupManager::LevelReset() {
    for (FightGroup& g : groups) {
        if ((g.flags & kFightGroupInUse) && (g.flags & kFightGroupHub)) {
            g.Reset();
        } else {
            g.Clear();
            g.flags = 0;
        }
    }
    teams[0] = teams[1] = nullptr;
    teamKills[0] = teamKills[1] = 0;
    std::memset(opponents, 0, sizeof opponents);
    std::memset(cue, 0, sizeof cue);
    cueCount = 0;
    pauseTimer = iconTimer = 0.0f;
    iconCount = 0;
    flags |= kFgNotStarted;
    nextId = 0;
    textDepth = 0;
    FightZone_NoFighting = 0;
}

void FightGroupManager::ClearAll() {
    for (FightGroup& g : groups) {
        // With the flags zeroed first, LevelReset finds no hub to keep and empties each slot.
        g.flags = 0;
        g.Clear();
    }
    LevelReset();
}

// The order matters: living is recounted first, then dead opponents and queue entries go, and last
// the groups run on the fresh counts.
void FightGroupManager::Update() {
    if (Game_Paused || (flags & kFgNotStarted))
        return;
    // The living counts, from the level's characters.
    std::memset(FightGroup_Living, 0, sizeof FightGroup_Living);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        // Stops at 255 so that the byte cannot wrap to 0 and make a crowd look dead.
        if (c->fightGroup && FgAlive(c) && FightGroup_Living[c->fightGroup - 1] < 255)
            ++FightGroup_Living[c->fightGroup - 1];
    }
    for (int32_t t = 0; t < 2; ++t) {
        // Slots are searched only when a team's kills have risen. Kills are worked out by the
        // groups further down, so a death is cleared away here an Update later.
        if (!teams[t] || teams[t]->kills <= teamKills[t])
            continue;
        for (GameObject*& slot : opponents[t])
            if (slot && !FgAlive(slot)) {
                if (slot->fightOpponent)
                    slot->fightOpponent->fightOpponent = nullptr;
                slot->fightOpponent = nullptr;
                slot = nullptr;
            }
        teamKills[t] = teams[t]->kills;
    }
    // No step forward after a removal, because the next entry has moved into place i.
    for (int32_t i = 0; i < cueCount;)
        if (!FgAlive(cue[i]))
            RemoveFromCue(cue[i]);
        else
            ++i;
    if (pauseTimer > 0.0f)
        pauseTimer -= GameFrameTime;
    iconTimer -= GameFrameTime;
    int32_t exist = 0;
    for (FightGroup& g : groups) {
        if (!(g.flags & kFightGroupInUse) || g.areaId != uint16_t(currentAreaIndex))
            continue;
        g.living = FightGroup_Living[g.groupId];
        // While the pause timer runs, groups that allow it are held still; their living count is
        // kept up to date all the same.
        if (pauseTimer <= 0.0f || !(g.options & kFightGroupAllowManagerPause))
            g.Update();
        if (g.state != kFightGroupWaiting && g.Shows())
            exist += g.killTarget;
    }
    // Shows one more icon per step until the kill targets of the shown groups are covered, so 12
    // icons take about 1.2 to appear.
    if (iconTimer <= 0.0f && iconCount < exist) {
        ++iconCount;
        iconTimer = kFgIconStep;
    }
}

// Fills at most max entries, and no more than iconCount over all groups together, and returns how
// many were written. It passes over the same groups as the count in Update.
int32_t FightGroupManager::GetIcons(FightGroupIcon* out, int32_t max) const {
    int32_t n = 0;
    for (const FightGroup& g : groups) {
        if (!(g.flags & kFightGroupInUse) || g.areaId != uint16_t(currentAreaIndex) ||
            g.state == kFightGroupWaiting || !g.Shows())
            continue;
        // A set fade time means fading out: 0.5 left of 2 gives 0.25. Otherwise the group is
        // fading in, and a timer at 0.3 gives 0.7.
        const float fade = g.iconFadeTime > 0.0f
                               ? std::clamp(g.iconFadeTimer / g.iconFadeTime, 0.0f, 1.0f)
                               : std::clamp(1.0f - g.iconFadeTimer, 0.0f, 1.0f);
        const int16_t type =
            (g.flags & kFightGroupDrawTakeOverIcon) ? g.takeOverType : g.creatureType;
        for (int32_t i = 0; i < g.killTarget; ++i) {
            if (n >= max || n >= iconCount)
                return n;
            out[n].type = type;
            // The first icons stand for the kills: a target of 5 with 2 kills gives 0.25 twice and
            // 1 three times, each multiplied by the fade.
            out[n].alpha = (i < g.kills ? kFgKilledIconAlpha : 1.0f) * fade;
            ++n;
        }
    }
    return n;
}

// ---- The game's calls -------------------------------------------------------------

void FightGroupManager_InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    FightGroupManager::InitializePerm(cursor, end);
}

// Keeps the hubs and their kills, where FightGroups_Reset drops them too.
void FightGroups_Keep() {
    if (FightGroupManager_Global)
        FightGroupManager_Global->LevelReset();
}

void FightGroups_Reset() {
    if (FightGroupManager_Global)
        FightGroupManager_Global->ClearAll();
}

void FightGroups_Update() {
    if (FightGroupManager_Global)
        FightGroupManager_Global->Update();
}

// Only lets go of the manager; its memory belongs to whoever passed the block in.
void FightGroupsResetForTests() {
    FightGroupManager_Global = nullptr;
    std::memset(FightGroup_Living, 0, sizeof FightGroup_Living);
    FightZone_NoFighting = 0;
}
