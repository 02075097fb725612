// The built-in AI script conditions: what a condition line can measure of
// the creature, its opponent, the players, locators, trigger areas and the
// level path's nodes, and the preparation of the lines' argument words.
//
// A test that cannot measure answers "as far away as possible"
// (kScriptChecksFar) for distances, 0 for yes/no tests and -180 for the
// bearing to the opponent.
//
// Bearings: a 16-bit yaw of 0 faces +z, and a growing yaw turns the facing
// from +z towards +x (the facing is (sin yaw, 0, cos yaw), as
// QoVecFromAngleY and QoMtxSetRotY give it). "YawToOpponent" is therefore
// positive when the opponent lies on the side the yaw grows towards: adding
// it (in 16-bit units) to the creature's yaw faces the creature at it.
//
// The trigger-area rows:
// - "InTriggerArea", "PlayerInTriggerArea", "Player2InTriggerArea",
//   "EitherPlayerInTriggerArea", "OpponentInTriggerArea": the area's bit in
//   that character's 64-bit trigger-area mask, the area being the line's
//   prepared one, else the instance's current one. The bit is the area's
//   index in the level (the manager's list, else the own array); an area the
//   level does not hold, or one past the mask's 64 bits, is never inside.
//   Their argument names the area (TriggerAreas.h); a line without one, or
//   naming no area, tests the current area.
// "OriginRange", "OriginRangeXZ", "OpponentToOrigin", "PlayerToOrigin"
// measure to the creature's origin (AICreature_Origin): the first two are 0
// without an origin, the others as far away as possible.
// "APIMenuOnScreen" is 1 while the front end's menu layer is open.
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/TriggerAreas.h"

namespace {

constexpr float kScriptChecksFar = 3.4028235e38f;
constexpr float kScriptChecksNoBearing = -180.0f;
constexpr float kScriptChecksDegreesPerUnit = 0.0054931640625f;  // 360 / 65536
constexpr float kScriptChecksBelowMargin = 0.1f;
// AIAREA::typeFlags bits.
constexpr uint8_t kScriptChecksGoodyInside = 0x02;
constexpr uint8_t kScriptChecksBaddyInside = 0x04;
// The trigger-area mask holds one bit per area.
constexpr int32_t kScriptChecksMaskAreas = 64;

float ScriptChecksYes(bool yes) { return yes ? 1.0f : 0.0f; }

const QoVec* ScriptChecksBodyAt(const AIBody* body) { return body ? &body->position : nullptr; }

const QoVec* ScriptChecksCreatureAt(const AICreature* creature) {
    return creature ? ScriptChecksBodyAt(creature->body) : nullptr;
}

const QoVec* ScriptChecksOpponentAt(const AICreature* creature) {
    return creature ? ScriptChecksCreatureAt(creature->opponent) : nullptr;
}

AIBody* ScriptChecksPlayer(const AISys* sys, int32_t which) {
    if (!sys)
        return nullptr;
    return which == 0 ? sys->firstPlayer : sys->secondPlayer;
}

// The AI record a player's body carries, null none.
AICreature* ScriptChecksPlayerCreature(const AISys* sys, int32_t which) {
    const AIBody* body = ScriptChecksPlayer(sys, which);
    return body ? body->creature : nullptr;
}

float ScriptChecksDistanceSq(const QoVec& a, const QoVec& b, bool xz) {
    const float dx = b.x - a.x;
    const float dy = xz ? 0.0f : b.y - a.y;
    const float dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// Distance (horizontal with xz) between two points; far when either is
// missing.
float ScriptChecksDistance(const QoVec* a, const QoVec* b, bool xz) {
    if (!a || !b)
        return kScriptChecksFar;
    return QoSqrt(ScriptChecksDistanceSq(*a, *b, xz));
}

// Distance from the nearer of the existing players to the point (compared
// squared); far without players or point.
float ScriptChecksNearestPlayer(const AISys* sys, const QoVec* point, bool xz) {
    if (!point)
        return kScriptChecksFar;
    bool found = false;
    float best = 0.0f;
    for (int32_t which = 0; which < 2; ++which) {
        const QoVec* at = ScriptChecksBodyAt(ScriptChecksPlayer(sys, which));
        if (!at)
            continue;
        const float d = ScriptChecksDistanceSq(*at, *point, xz);
        if (!found || d < best)
            best = d;
        found = true;
    }
    return found ? QoSqrt(best) : kScriptChecksFar;
}

// The prepared locator, else the instance's current one.
const QoVec* ScriptChecksLocatorAt(const AIScriptInst* instance, AIScriptArg prepared) {
    const AILOCATOR* locator = static_cast<const AILOCATOR*>(prepared.pointer);
    if (!locator && instance)
        locator = instance->locator;
    return locator ? &locator->position : nullptr;
}

// What a locator row measures from a point to the prepared (else the
// current) locator: distance, horizontal distance or height difference
// (point - locator); `missing` when either is missing.
enum ScriptChecksMeasure { kScriptChecksDistance, kScriptChecksXZ, kScriptChecksHeight };

float ScriptChecksToLocator(const QoVec* from, const AIScriptInst* instance, AIScriptArg prepared,
                            ScriptChecksMeasure measure, float missing = kScriptChecksFar) {
    const QoVec* locator = ScriptChecksLocatorAt(instance, prepared);
    if (!from || !locator)
        return missing;
    if (measure == kScriptChecksHeight)
        return from->y - locator->y;
    return ScriptChecksDistance(from, locator, measure == kScriptChecksXZ);
}

// The node the creature stands at on its path, null none.
const AIPathNode* ScriptChecksNodeOf(const AICreature* creature) {
    return creature ? AIPath_Node(creature->path.path, creature->path.node) : nullptr;
}

bool ScriptChecksAtNode(const AICreature* creature, AIScriptArg prepared) {
    return prepared.pointer && ScriptChecksNodeOf(creature) == prepared.pointer;
}

// The area's index in the level's AI system (the manager's list, else the
// own array); -1 when it is not there or lies beyond the mask's 64 bits.
int32_t ScriptChecksAreaIndex(const AISys* sys, const AIAREA* area) {
    if (!sys || !area)
        return -1;
    if (sys->manager) {
        int32_t i = 0;
        for (const AIConvexArea* a = sys->manager->areas.Head(); a && i < kScriptChecksMaskAreas;
             a = a->Next(), ++i)
            if (static_cast<const AIAREA*>(a) == area)
                return i;
    }
    if (!sys->areas)
        return -1;
    const int32_t count =
        sys->areaCount < kScriptChecksMaskAreas ? sys->areaCount : kScriptChecksMaskAreas;
    for (int32_t i = 0; i < count; ++i)
        if (&sys->areas[i] == area)
            return i;
    return -1;
}

// The prepared trigger area, else the instance's current one.
const AIAREA* ScriptChecksAreaOf(const AIScriptInst* instance, AIScriptArg prepared) {
    const AIAREA* area = static_cast<const AIAREA*>(prepared.pointer);
    return area ? area : (instance ? instance->triggerArea : nullptr);
}

// Whether the creature's trigger-area mask holds the area.
bool ScriptChecksInArea(const AISys* sys, const AICreature* who, const AIAREA* area) {
    if (!who)
        return false;
    const int32_t i = ScriptChecksAreaIndex(sys, area);
    return i >= 0 && ((who->triggerAreaMask >> i) & 1u) != 0;
}

bool ScriptChecksPathMode(const AISys* sys) { return sys && sys->pathMode; }

// Outside path mode: the character exists; in path mode: it is on its path.
bool ScriptChecksOnPath(const AISys* sys, const AICreature* who) {
    if (!ScriptChecksPathMode(sys))
        return who != nullptr;
    return who && (who->path.state & kAIPathOnPath) != 0;
}

const QoVec* ScriptChecksOrigin(AISys* sys, AICreature* creature) {
    return AICreature_Origin(sys, creature);
}

// The creature's distance to its origin; 0 without creature or origin.
float ScriptChecksOriginRange(AISys* sys, AICreature* creature, bool xz) {
    const QoVec* at = ScriptChecksCreatureAt(creature);
    const QoVec* origin = ScriptChecksOrigin(sys, creature);
    return at && origin ? ScriptChecksDistance(at, origin, xz) : 0.0f;
}

// ---- Tests ----------------------------------------------------------------

#define SCRIPT_CHECKS_TEST(name)                                                             \
    float name([[maybe_unused]] AISys* sys, [[maybe_unused]] AIScriptInst* instance,         \
               [[maybe_unused]] AICreature* creature, [[maybe_unused]] const char* argument, \
               [[maybe_unused]] AIScriptArg prepared)

SCRIPT_CHECKS_TEST(ScriptChecksAlwaysTrue) { return prepared.number; }

// "LocatorRange" (XZ, Y) from the creature's body and "OpponentToLocator"
// (XZ, Y) from its opponent's. The creature's height difference is 0, every
// other measure far, when something is missing.
template <ScriptChecksMeasure measure, bool fromOpponent>
SCRIPT_CHECKS_TEST(ScriptChecksLocatorRow) {
    const QoVec* from =
        fromOpponent ? ScriptChecksOpponentAt(creature) : ScriptChecksCreatureAt(creature);
    const bool zero = !fromOpponent && measure == kScriptChecksHeight;
    return ScriptChecksToLocator(from, instance, prepared, measure, zero ? 0.0f : kScriptChecksFar);
}

SCRIPT_CHECKS_TEST(ScriptChecksTimer) { return instance ? instance->stateTimer : 0.0f; }

SCRIPT_CHECKS_TEST(ScriptChecksRandom) { return QoRandFloat(); }

SCRIPT_CHECKS_TEST(ScriptChecksGotLocator) {
    return ScriptChecksYes(instance && instance->locator);
}

SCRIPT_CHECKS_TEST(ScriptChecksGotLocatorSet) {
    return ScriptChecksYes(instance && instance->locatorSet);
}

SCRIPT_CHECKS_TEST(ScriptChecksCurrentLocatorIs) {
    return ScriptChecksYes(instance && prepared.pointer && instance->locator == prepared.pointer);
}

SCRIPT_CHECKS_TEST(ScriptChecksInTriggerArea) {
    return ScriptChecksYes(
        ScriptChecksInArea(sys, creature, ScriptChecksAreaOf(instance, prepared)));
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerRange) {
    return ScriptChecksDistance(ScriptChecksBodyAt(ScriptChecksPlayer(sys, 0)),
                                ScriptChecksCreatureAt(creature), false);
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayer2Range) {
    return ScriptChecksDistance(ScriptChecksBodyAt(ScriptChecksPlayer(sys, 1)),
                                ScriptChecksCreatureAt(creature), false);
}

SCRIPT_CHECKS_TEST(ScriptChecksNearestPlayerRange) {
    return ScriptChecksNearestPlayer(sys, ScriptChecksCreatureAt(creature), false);
}

SCRIPT_CHECKS_TEST(ScriptChecksNearestPlayerXZRange) {
    return ScriptChecksNearestPlayer(sys, ScriptChecksCreatureAt(creature), true);
}

SCRIPT_CHECKS_TEST(ScriptChecksNearestPlayerYRange) {
    const QoVec* player = ScriptChecksBodyAt(ScriptChecksPlayer(sys, 0));
    const QoVec* at = ScriptChecksCreatureAt(creature);
    return player && at ? player->y - at->y : kScriptChecksFar;
}

SCRIPT_CHECKS_TEST(ScriptChecksInLevelNode) {
    return ScriptChecksYes(ScriptChecksAtNode(creature, prepared));
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerInLevelNode) {
    return ScriptChecksYes(ScriptChecksAtNode(ScriptChecksPlayerCreature(sys, 0), prepared));
}

SCRIPT_CHECKS_TEST(ScriptChecksEitherPlayerInLevelNode) {
    return ScriptChecksYes(ScriptChecksAtNode(ScriptChecksPlayerCreature(sys, 0), prepared) ||
                           ScriptChecksAtNode(ScriptChecksPlayerCreature(sys, 1), prepared));
}

SCRIPT_CHECKS_TEST(ScriptChecksNodeRange) {
    const AIPathNode* node = static_cast<const AIPathNode*>(prepared.pointer);
    return ScriptChecksDistance(node ? &node->position : nullptr, ScriptChecksCreatureAt(creature),
                                false);
}

SCRIPT_CHECKS_TEST(ScriptChecksGotTriggerArea) {
    return ScriptChecksYes(instance && instance->triggerArea);
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerInTriggerArea) {
    return ScriptChecksYes(ScriptChecksInArea(sys, ScriptChecksPlayerCreature(sys, 0),
                                              ScriptChecksAreaOf(instance, prepared)));
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayer2InTriggerArea) {
    return ScriptChecksYes(ScriptChecksInArea(sys, ScriptChecksPlayerCreature(sys, 1),
                                              ScriptChecksAreaOf(instance, prepared)));
}

SCRIPT_CHECKS_TEST(ScriptChecksEitherPlayerInTriggerArea) {
    const AIAREA* area = ScriptChecksAreaOf(instance, prepared);
    return ScriptChecksYes(ScriptChecksInArea(sys, ScriptChecksPlayerCreature(sys, 0), area) ||
                           ScriptChecksInArea(sys, ScriptChecksPlayerCreature(sys, 1), area));
}

SCRIPT_CHECKS_TEST(ScriptChecksBaddyInTriggerArea) {
    const AIAREA* area = ScriptChecksAreaOf(instance, prepared);
    return ScriptChecksYes(area && (area->typeFlags & kScriptChecksBaddyInside) != 0);
}

SCRIPT_CHECKS_TEST(ScriptChecksGoodyInTriggerArea) {
    const AIAREA* area = ScriptChecksAreaOf(instance, prepared);
    return ScriptChecksYes(area && (area->typeFlags & kScriptChecksGoodyInside) != 0);
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentInTriggerArea) {
    return ScriptChecksYes(creature && ScriptChecksInArea(sys, creature->opponent,
                                                          ScriptChecksAreaOf(instance, prepared)));
}

SCRIPT_CHECKS_TEST(ScriptChecksGotOpponent) {
    return ScriptChecksYes(creature && creature->opponent);
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentIsAThreat) {
    return ScriptChecksYes(creature && creature->opponent &&
                           (creature->aiFlags & kAIFlagThreat) != 0);
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentOnSamePath) {
    if (!creature || !creature->opponent)
        return 0.0f;
    if (!ScriptChecksPathMode(sys))
        return 1.0f;
    return ScriptChecksYes(creature->opponent->path.path == creature->path.path);
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentRange) {
    return creature && creature->opponent ? creature->opponentDistance : kScriptChecksFar;
}

SCRIPT_CHECKS_TEST(ScriptChecksNearestOpponentRange) {
    return creature && creature->nearestOpponent ? creature->nearestOpponentDistance
                                                 : kScriptChecksFar;
}

// The vector creature → opponent turned by -yaw into the creature's frame
// (written out like the avoidance code's, sin(-yaw) as -sin(yaw)); its
// bearing from the frame's +z in 16-bit units, then in degrees.
SCRIPT_CHECKS_TEST(ScriptChecksYawToOpponent) {
    const QoVec* at = ScriptChecksCreatureAt(creature);
    const QoVec* opponent = ScriptChecksOpponentAt(creature);
    if (!at || !opponent)
        return kScriptChecksNoBearing;
    const float x = opponent->x - at->x;
    const float z = opponent->z - at->z;
    const int32_t yaw = creature->body->yaw;
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    const float localX = x * c - z * s;
    const float localZ = x * s + z * c;
    return float(QoATan2Ang(localX, localZ)) * kScriptChecksDegreesPerUnit;
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentBelow) {
    const QoVec* at = ScriptChecksCreatureAt(creature);
    const QoVec* opponent = ScriptChecksOpponentAt(creature);
    return ScriptChecksYes(at && opponent && opponent->y < at->y - kScriptChecksBelowMargin);
}

SCRIPT_CHECKS_TEST(ScriptChecksOriginRange) {
    return ScriptChecksOriginRange(sys, creature, false);
}

SCRIPT_CHECKS_TEST(ScriptChecksOriginRangeXZ) {
    return ScriptChecksOriginRange(sys, creature, true);
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentToOrigin) {
    return ScriptChecksDistance(ScriptChecksOpponentAt(creature), ScriptChecksOrigin(sys, creature),
                                false);
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerToOrigin) {
    return ScriptChecksDistance(ScriptChecksBodyAt(ScriptChecksPlayer(sys, 0)),
                                ScriptChecksOrigin(sys, creature), false);
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerToLocator) {
    if (!creature)
        return kScriptChecksFar;
    return ScriptChecksToLocator(ScriptChecksBodyAt(ScriptChecksPlayer(sys, 0)), instance, prepared,
                                 kScriptChecksDistance);
}

SCRIPT_CHECKS_TEST(ScriptChecksNearestPlayerToLocator) {
    if (!creature)
        return kScriptChecksFar;
    return ScriptChecksNearestPlayer(sys, ScriptChecksLocatorAt(instance, prepared), false);
}

SCRIPT_CHECKS_TEST(ScriptChecksOnPathTest) {
    return ScriptChecksYes(ScriptChecksOnPath(sys, creature));
}

SCRIPT_CHECKS_TEST(ScriptChecksPlayerOnPath) {
    const AIBody* player = ScriptChecksPlayer(sys, 0);
    if (!ScriptChecksPathMode(sys))
        return ScriptChecksYes(player != nullptr);
    return ScriptChecksYes(player && ScriptChecksOnPath(sys, player->creature));
}

SCRIPT_CHECKS_TEST(ScriptChecksOpponentOnPath) {
    return ScriptChecksYes(creature && ScriptChecksOnPath(sys, creature->opponent));
}

SCRIPT_CHECKS_TEST(ScriptChecksTimeOffPath) { return creature ? creature->timeOffPath : 0.0f; }

SCRIPT_CHECKS_TEST(ScriptChecksPathBlocked) {
    return ScriptChecksYes(creature && (creature->aiFlags & kAIFlagPathBlocked) != 0);
}

SCRIPT_CHECKS_TEST(ScriptChecksInterruptID) {
    return instance ? float(instance->interruptId) : -1.0f;
}

SCRIPT_CHECKS_TEST(ScriptChecksIAm) {
    if (!creature)
        return 0.0f;
    const bool isBody = prepared.pointer && creature->body && creature->body->thing &&
                        static_cast<void*>(creature->body->thing) == prepared.pointer;
    const bool isNamed = argument && creature->name && QoStrICmp(creature->name, argument) == 0;
    return ScriptChecksYes(isBody || isNamed);
}

SCRIPT_CHECKS_TEST(ScriptChecksStuckTime) {
    return creature && creature->body ? creature->body->stuckTime : 0.0f;
}

SCRIPT_CHECKS_TEST(ScriptChecksParam) {
    return argument ? AIScript_EvalValue(creature, instance, argument) : 0.0f;
}

// "PlatformWii": no such platform.
SCRIPT_CHECKS_TEST(ScriptChecksNever) { return 0.0f; }

SCRIPT_CHECKS_TEST(ScriptChecksMenuOnScreen) { return ScriptChecksYes(ApiMenu_IsOpen()); }

#undef SCRIPT_CHECKS_TEST

// ---- Argument preparation ---------------------------------------------------

// A number; 1.0 without text.
AIScriptArg ScriptChecksParseNumber(AISys*, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.number = argument ? QoAToF(argument) : 1.0f;
    return out;
}

// The locator of that name (ignoring case): the AI manager's, else one of
// the AI system's own; null for no text or no match.
AIScriptArg ScriptChecksParseLocator(AISys* sys, const char* argument, AIScript*) {
    AIScriptArg out{};
    out.pointer = AISys_GetLocatorPos(sys, argument);
    return out;
}

// The node of that name (exact case) in the AI system's current route (the
// level path); null for no text, no match, or before the level's routes
// are loaded.
AIScriptArg ScriptChecksParseNode(AISys* sys, const char* argument, AIScript*) {
    AIScriptArg out{};
    if (sys && argument && *argument)
        out.pointer = AIPath_FindNode(sys, sys->paths.levelPath, argument);
    return out;
}

// The character the host finds by that name; null without text or hook.
AIScriptArg ScriptChecksParseCharacter(AISys* sys, const char* argument, AIScript*) {
    AIScriptArg out{};
    if (argument && AIHost_FindCharacter)
        out.pointer = AIHost_FindCharacter(sys, argument);
    return out;
}

}  // namespace

// The trigger-area rows take their parse functions from TriggerAreas.h.
const AIScriptConditionDef g_AIScriptConditions[kAIScriptBuiltInConditions + 1] = {
    {"PreviousResult", nullptr, nullptr},
    {"AlwaysTrue", ScriptChecksAlwaysTrue, ScriptChecksParseNumber},
    {"LocatorRange", ScriptChecksLocatorRow<kScriptChecksDistance, false>,
     ScriptChecksParseLocator},
    {"LocatorRangeXZ", ScriptChecksLocatorRow<kScriptChecksXZ, false>, ScriptChecksParseLocator},
    {"LocatorRangeY", ScriptChecksLocatorRow<kScriptChecksHeight, false>, ScriptChecksParseLocator},
    {"Timer", ScriptChecksTimer, nullptr},
    {"Random", ScriptChecksRandom, nullptr},
    {"GotLocator", ScriptChecksGotLocator, nullptr},
    {"GotLocatorSet", ScriptChecksGotLocatorSet, nullptr},
    {"CurrentLocatorIs", ScriptChecksCurrentLocatorIs, ScriptChecksParseLocator},
    {"InTriggerArea", ScriptChecksInTriggerArea, AICond_ParseTriggerArea},
    {"PlayerRange", ScriptChecksPlayerRange, nullptr},
    {"Player2Range", ScriptChecksPlayer2Range, nullptr},
    {"NearestPlayerRange", ScriptChecksNearestPlayerRange, nullptr},
    {"NearestPlayerXZRange", ScriptChecksNearestPlayerXZRange, nullptr},
    {"NearestPlayerYRange", ScriptChecksNearestPlayerYRange, nullptr},
    {"InLevelNode", ScriptChecksInLevelNode, ScriptChecksParseNode},
    {"PlayerInLevelNode", ScriptChecksPlayerInLevelNode, ScriptChecksParseNode},
    {"EitherPlayerInLevelNode", ScriptChecksEitherPlayerInLevelNode, ScriptChecksParseNode},
    {"NodeRange", ScriptChecksNodeRange, ScriptChecksParseNode},
    {"GotTriggerArea", ScriptChecksGotTriggerArea, nullptr},
    {"PlayerInTriggerArea", ScriptChecksPlayerInTriggerArea, AICond_ParsePlayerTriggerArea},
    {"Player2InTriggerArea", ScriptChecksPlayer2InTriggerArea, AICond_ParsePlayerTriggerArea},
    {"EitherPlayerInTriggerArea", ScriptChecksEitherPlayerInTriggerArea,
     AICond_ParsePlayerTriggerArea},
    {"BaddyInTriggerArea", ScriptChecksBaddyInTriggerArea, AICond_ParseBaddyTriggerArea},
    {"GoodyInTriggerArea", ScriptChecksGoodyInTriggerArea, AICond_ParseGoodyTriggerArea},
    {"OpponentInTriggerArea", ScriptChecksOpponentInTriggerArea, AICond_ParseOpponentTriggerArea},
    {"GotOpponent", ScriptChecksGotOpponent, nullptr},
    {"OpponentIsAThreat", ScriptChecksOpponentIsAThreat, nullptr},
    {"OpponentOnSamePath", ScriptChecksOpponentOnSamePath, nullptr},
    {"OpponentRange", ScriptChecksOpponentRange, nullptr},
    {"NearestOpponentRange", ScriptChecksNearestOpponentRange, nullptr},
    {"YawToOpponent", ScriptChecksYawToOpponent, nullptr},
    {"OpponentBelow", ScriptChecksOpponentBelow, nullptr},
    {"OriginRange", ScriptChecksOriginRange, nullptr},
    {"OriginRangeXZ", ScriptChecksOriginRangeXZ, nullptr},
    {"OpponentToOrigin", ScriptChecksOpponentToOrigin, nullptr},
    {"PlayerToOrigin", ScriptChecksPlayerToOrigin, nullptr},
    {"OpponentToLocator", ScriptChecksLocatorRow<kScriptChecksDistance, true>,
     ScriptChecksParseLocator},
    {"OpponentToLocatorXZ", ScriptChecksLocatorRow<kScriptChecksXZ, true>,
     ScriptChecksParseLocator},
    {"OpponentToLocatorY", ScriptChecksLocatorRow<kScriptChecksHeight, true>,
     ScriptChecksParseLocator},
    {"PlayerToLocator", ScriptChecksPlayerToLocator, ScriptChecksParseLocator},
    {"NearestPlayerToLocator", ScriptChecksNearestPlayerToLocator, ScriptChecksParseLocator},
    {"OnPath", ScriptChecksOnPathTest, nullptr},
    {"PlayerOnPath", ScriptChecksPlayerOnPath, nullptr},
    {"OpponentOnPath", ScriptChecksOpponentOnPath, nullptr},
    {"TimeOffPath", ScriptChecksTimeOffPath, nullptr},
    {"PathBlocked", ScriptChecksPathBlocked, nullptr},
    {"InterruptID", ScriptChecksInterruptID, nullptr},
    {"IAm", ScriptChecksIAm, ScriptChecksParseCharacter},
    {"StuckTime", ScriptChecksStuckTime, nullptr},
    {"Param", ScriptChecksParam, nullptr},
    {"PlatformWii", ScriptChecksNever, nullptr},
    {"APIMenuOnScreen", ScriptChecksMenuOnScreen, nullptr},
    {nullptr, nullptr, nullptr},
};
