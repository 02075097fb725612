// Locators, locator sets, trigger areas, route nodes and camera socks.
#include "game/ai/AICondPlaces.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondPlacesKit.h"
#include "game/characters/GameObjects.h"
#include "game/hud/PlaceQuerySeams.h"
#include "game/levels/SockChars.h"
#include "game/levels/SockTable.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace acp = aicondplaces;

namespace {

int32_t g_placesNameLookups = 0;

constexpr float kPlacesFloor = -0.1f;
// 65536 / (2 * pi): half a turn, pi radians, becomes 32768 units.
constexpr float kPlacesAngleUnits = 10430.378f;            // per radian
constexpr float kPlacesDegreesPerUnit = 0.0054931640625f;  // 360 / 65536
constexpr float kPlacesRadiansPerUnit = 6.283185307f / 65536.0f;
// One bit per area index in a uint64_t. An area with index 64 or above has no bit and cannot
// appear in a mask.
constexpr int32_t kPlacesMaskAreas = 64;
// Numbered names tried for one family, with suffixes _0 to _7.
constexpr int32_t kPlacesAreaFamily = 8;
constexpr int32_t kPlacesPartySlots = 32;

AIScriptArg PlacesPointer(void* p) {
    AIScriptArg out{};
    out.pointer = p;
    return out;
}

// A 64-bit mask (of areas, of link flags) carried in the parse result's
// pointer.
static_assert(sizeof(void*) >= sizeof(uint64_t), "area masks ride in the parse result");
// An empty mask travels as a null pointer, and PlacesMaskOf reads that back as 0, so tests on
// masks need no separate null check.
AIScriptArg PlacesMask(uint64_t mask) {
    return PlacesPointer(reinterpret_cast<void*>(uintptr_t(mask)));
}
uint64_t PlacesMaskOf(AIScriptArg prepared) {
    return uint64_t(reinterpret_cast<uintptr_t>(prepared.pointer));
}

float PlacesDistanceXZ(const QoVec& a, const QoVec& b) { return QoVecDistXZ(&a, &b, nullptr); }

// The bearing from a to b in 16-bit angle units.
int32_t PlacesBearing(const QoVec& from, const QoVec& to) {
    // With x as the first argument, +z is bearing 0 and +x is about 16384. Results run from about
    // -32768 to 32768, and the fraction is cut off.
    return int32_t(std::atan2(to.x - from.x, to.z - from.z) * kPlacesAngleUnits);
}

// Turns the area into its index and asks InAreaIndex about that. A null character or area counts
// as outside, so callers may pass a player, party slot or take-over target without checking it
// first.
bool PlacesInArea(AISys* sys, const GameObject* ch, const AIAREA* area) {
    return ch && area && acp::InAreaIndex(ch, AISys_GetTriggerAreaIndex(sys, area));
}

// The manager's set behind a chosen set; a set of an AI system without a
// manager has no members.
const AIConvexLocatorSet* PlacesManagerSet(const AISys* sys, const AILOCATORSET* set) {
    // The downcast assumes the manager's own set type, so it is made only when the system has a
    // manager.
    return sys && sys->manager && set ? static_cast<const AIConvexLocatorSet*>(set) : nullptr;
}

// The parsed locator, else the instance's chosen one.
const AILOCATOR* PlacesLocatorOf(const AIScriptInst* instance, AIScriptArg prepared) {
    // A null parse result does not tell a missing name from one that was not found, so both take
    // the instance's locator.
    const auto* locator = static_cast<const AILOCATOR*>(prepared.pointer);
    return locator ? locator : (instance ? instance->locator : nullptr);
}

// Whether the area's names (its fixed name, a manager area's long name too)
// hold the text.
bool PlacesAreaNameHolds(const AISys* sys, const AIAREA* area, const char* text) {
    char fixed[kAIRecordNameSize + 1];
    AIRecordName_Get(area->fixedName, fixed);
    if (QoStrIStr(fixed, text))
        return true;
    if (!sys->manager)
        return false;
    // As with the sets, the area is treated as the manager's larger type only after the manager
    // check above; a plain area has just its fixed name.
    const char* own = static_cast<const AIConvexArea*>(area)->GetLongName();
    return own && QoStrIStr(own, text);
}

// Own must not be null. With one player missing the other is returned, and with both missing the
// result is null. The comparison is strict, so a tie goes to player 1.
const GameObject* PlacesNearerPlayer(const GameObject* own) {
    const GameObject* p1 = AICond_Player(0);
    const GameObject* p2 = AICond_Player(1);
    if (!p1 || !p2)
        return p1 ? p1 : p2;
    return PlacesDistanceXZ(own->pos, p2->pos) < PlacesDistanceXZ(own->pos, p1->pos) ? p2 : p1;
}

bool PlacesInSock(const GameObject* ch) { return ch && ch->sockIndex >= 0; }

bool PlacesSameSock(const GameObject* a, const GameObject* b) {
    return PlacesInSock(a) && PlacesInSock(b) && a->sockIndex == b->sockIndex;
}

// The character's sideways offset from its sock point: its position minus
// the point, turned by minus the sock's yaw there; false when the sock does
// not hold it.
bool PlacesSockSideways(const GameObject* ch, float* out) {
    const SockSet* set = GameCam_SockList();
    SockResult at = {};
    // Preset to -1, which can never equal the index of a character in a sock, so a search that
    // leaves the result untouched fails the test below.
    at.sock = -1;
    // The point found must belong to the very sock the character is recorded in; an offset from
    // another sock's point would not be comparable between two characters.
    if (!set || !PlacesInSock(ch) ||
        Socks_FindPosition(ch->sockHints[0], set, &ch->pos, &at, ch->sockIndex) >= kSockOutside ||
        at.sock != ch->sockIndex)
        return false;
    const float yaw = float(at.camYaw) * kPlacesRadiansPerUnit;
    const float dx = ch->pos.x - at.point.x;
    // Only the x part of the turned vector is kept. At yaw 0 the offset is dx; at a quarter turn
    // it is -dz.
    const float dz = ch->pos.z - at.point.z;
    *out = dx * std::cos(yaw) - dz * std::sin(yaw);
    return true;
}

// Whether the creature follows the current route and can get to the node.
bool PlacesCanReach(const AISys* sys, const AICreature* who, int32_t node) {
    const AIPath* route = sys ? sys->paths.levelPath : nullptr;
    // Node numbers mean something only within one route, so a creature on a different route is
    // refused before its node is compared. The range check also turns away the -1 that ParseNode
    // gives for an unknown name.
    if (!who || !route || who->path.path != route || node < 0 || node >= route->nodeCount)
        return false;
    const int32_t from = who->path.node;
    // Standing on the node already counts as reaching it, and needs no hop table.
    if (from == node)
        return true;
    if (from < 0 || from >= route->nodeCount || !route->nextHop)
        return false;
    // The table is a flat square with one row per start node and one column per goal. With 10
    // nodes, going from 3 to 7 reads entry 37; kAIPathNone there means no way through.
    return route->nextHop[from * route->nodeCount + node] != kAIPathNone;
}

}  // namespace

namespace aicondplaces {

// The named area wins, otherwise the instance's trigger area is used. The result is null when
// neither exists, which the area tests treat as nobody inside.
const AIAREA* AreaOf(const AIScriptInst* instance, AIScriptArg prepared) {
    const auto* area = static_cast<const AIAREA*>(prepared.pointer);
    return area ? area : (instance ? instance->triggerArea : nullptr);
}

void CountLookup() { ++g_placesNameLookups; }

}  // namespace aicondplaces

// Turns the point into the area's own axes and compares it with a box whose size.x and size.z are
// half widths, while size.y is the full height above the position. Example: size (2, 3, 5) with
// yaw 16384, a quarter turn. A point 4 away along +x gives x = 0 and z = 4, so it is inside; with
// yaw 0 it would give x = 4 and be outside. Points exactly on a face are inside.
bool AIArea_ContainsPoint(const AIAREA* area, const QoVec& point) {
    if (!area)
        return false;
    const float yaw = float(area->yaw) * kPlacesRadiansPerUnit;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    const float dx = point.x - area->position.x;
    const float dy = point.y - area->position.y;
    const float dz = point.z - area->position.z;
    const float x = dx * c - dz * s;
    const float z = dx * s + dz * c;
    return std::fabs(x) <= area->size.x && dy >= kPlacesFloor && dy <= area->size.y &&
           std::fabs(z) <= area->size.z;
}

int32_t AICondPlaces_NameLookups() { return g_placesNameLookups; }

void AICondPlacesResetForTests() { g_placesNameLookups = 0; }

// ---- Parse functions ----------------------------------------------------------

AIScriptArg AICondPlaces_ParseLocator(AISys* sys, const char* argument, AIScript*) {
    acp::CountLookup();
    return PlacesPointer(AISys_GetLocatorPos(sys, argument));
}

AIScriptArg AICondPlaces_ParseLocatorSet(AISys* sys, const char* argument, AIScript*) {
    acp::CountLookup();
    return PlacesPointer(AISys_FindLocatorSet(sys, argument));
}

// Gives the word's place in the list: 0, 1 or 2, or -1 for no text or another word.
// AngleAboutMyLocatorToPlayer switches on these numbers, so the order of the words must match its
// cases.
AIScriptArg AICondPlaces_ParseTarget(AISys*, const char* argument, AIScript*) {
    static constexpr const char* kWords[] = {"player1", "player2", "nearest"};
    for (int32_t i = 0; argument && i < 3; ++i)
        if (QoStrICmp(argument, kWords[i]) == 0)
            return acp::Index(i);
    return acp::Index(-1);
}

// Builds a mask of the areas named argument_0, argument_1 and so on, stopping at the first gap. If
// _0, _1 and _3 exist, only the first two are taken. The finished mask lets InMultiTriggerArea
// test the whole family at once.
AIScriptArg AICondPlaces_ParseAreaFamily(AISys* sys, const char* argument, AIScript*) {
    uint64_t mask = 0;
    for (int32_t i = 0; argument && i < kPlacesAreaFamily; ++i) {
        char name[64];
        // snprintf returns the length it needed, so 64 or more means the name was cut short;
        // searching for a cut name could find the wrong area.
        if (std::snprintf(name, sizeof name, "%s_%d", argument, int(i)) >= int(sizeof name))
            break;
        acp::CountLookup();
        const AIAREA* area = AISys_FindTriggerArea(sys, name);
        if (!area)
            break;
        const int32_t index = AISys_GetTriggerAreaIndex(sys, area);
        // Shifting a 64-bit value by 64 or more, or by a negative count, is undefined, so such an
        // index is left out of the mask.
        if (index >= 0 && index < kPlacesMaskAreas)
            mask |= uint64_t{1} << index;
    }
    return PlacesMask(mask);
}

// Ignores its argument and marks each of the first 64 areas whose name contains "mainland". Bits
// are numbered by the order of the walk, while TaviHubNeedsToCrossSea reads them as area indexes,
// so the walk has to visit areas in index order.
AIScriptArg AICondPlaces_ParseMainland(AISys* sys, const char*, AIScript*) {
    uint64_t mask = 0;
    int32_t index = 0;
    for (const AIAREA* area = AISys_NextTriggerArea(sys, nullptr); area && index < kPlacesMaskAreas;
         area = AISys_NextTriggerArea(sys, area), ++index) {
        acp::CountLookup();
        if (PlacesAreaNameHolds(sys, area, "mainland"))
            mask |= uint64_t{1} << index;
    }
    return PlacesMask(mask);
}

AIScriptArg AICondPlaces_ParseNode(AISys* sys, const char* argument, AIScript*) {
    AIPath* route = sys ? sys->paths.levelPath : nullptr;
    if (!route || !argument || !*argument)
        return acp::Index(-1);
    acp::CountLookup();
    const AIPathNode* node = AIPath_FindNode(sys, route, argument);
    // The distance from the start of the node array is the node's index, the form PlacesCanReach
    // needs for its table. Only the number is kept, so it is tied to the route that was current at
    // this parse.
    return acp::Index(node && route->nodes ? int32_t(node - route->nodes) : -1);
}

// Splits the text at |, + or commas and joins the flags of the link kinds named. Words that match
// no keyword add nothing, so a text with no known word gives an empty mask and GotCnxCapability
// answers 0.
AIScriptArg AICondPlaces_ParseCnxCapability(AISys*, const char* argument, AIScript*) {
    uint32_t mask = 0;
    const char* at = argument;
    while (at && *at) {
        // Length 0 comes from a leading or doubled separator; the loop below then does nothing and
        // the scan moves on.
        const size_t length = std::strcspn(at, "|+,");
        for (int32_t i = 0; length && i < AILinkKind_Count(); ++i) {
            const AILinkKind* kind = AILinkKind_Get(i);
            acp::CountLookup();
            // The comparison covers only the word's own length, so without the equal-length test a
            // short word would match a longer keyword that begins with it.
            if (std::strlen(kind->keyword) == length &&
                QoStrNICmp(kind->keyword, at, int(length)) == 0)
                mask |= kind->flag;
        }
        at += length;
        // Steps over the separator, but never past the end of the text, so the outer loop still
        // sees the terminator.
        if (*at)
            ++at;
    }
    return PlacesMask(mask);
}

AIScriptArg AICondPlaces_ParseSock(AISys*, const char* argument, AIScript*) {
    const SockSet* set = GameCam_SockList();
    if (!set || !argument)
        return acp::Index(-1);
    acp::CountLookup();
    return acp::Index(Socks_FindByName(set, argument));
}

// ---- Locators and locator sets --------------------------------------------------

float AICondPlaces_LocatorExist(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    // Looks at the parse result alone; the instance's chosen locator does not stand in for a
    // missing name here, as it does in the range test.
    return AICond_Flag(prepared.pointer != nullptr);
}

float AICondPlaces_LocatorSetExist(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg prepared) {
    return AICond_Flag(prepared.pointer != nullptr);
}

// Compares the instance's chosen locator with member 0 of its chosen set; the script's argument
// plays no part. The match is by address, so another locator at the same position does not count.
float AICondPlaces_LocatorIsFirstInSet(AISys* sys, AIScriptInst* instance, AICreature*, const char*,
                                       AIScriptArg) {
    if (!instance || !instance->locator)
        return 0.0f;
    const AIConvexLocator* first =
        AILocatorSet::GetLocator(PlacesManagerSet(sys, instance->locatorSet), 0);
    return AICond_Flag(first && static_cast<const AILOCATOR*>(first) == instance->locator);
}

float AICondPlaces_LocatorSetIs(AISys*, AIScriptInst* instance, AICreature*, const char*,
                                AIScriptArg prepared) {
    // The check on the parsed pointer matters: without it, a name that was not found would match
    // an instance that has no set, since null equals null.
    return AICond_Flag(instance && prepared.pointer && instance->locatorSet == prepared.pointer);
}

float AICondPlaces_EitherPlayerLocatorRangeXZ(AISys*, AIScriptInst* instance, AICreature*,
                                              const char*, AIScriptArg prepared) {
    const AILOCATOR* locator = PlacesLocatorOf(instance, prepared);
    // Starting from the far value means that no locator, or no player present, answers "far away"
    // instead of 0, which would read as standing on the spot.
    float best = kAICondFar;
    for (int32_t which = 0; locator && which < 2; ++which)
        if (const GameObject* p = AICond_Player(which))
            best = std::fmin(best, PlacesDistanceXZ(p->pos, locator->position));
    return best;
}

// Signed angle in degrees, seen from the instance's locator, between the directions to the target
// player and to the creature. Without a creature, locator or target it answers 0, the same as when
// both lie in one direction.
float AICondPlaces_AngleAboutMyLocatorToPlayer(AISys*, AIScriptInst* instance, AICreature* creature,
                                               const char*, AIScriptArg prepared) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !instance || !instance->locator)
        return 0.0f;
    const GameObject* target = nullptr;
    switch (acp::IndexOf(prepared)) {
        case 0:
        case 1:
            target = Player_GetCharacter(acp::IndexOf(prepared));
            break;
        case 2:
            target = PlacesNearerPlayer(own);
            break;
        // Reached for -1, when the script gave no word or one ParseTarget does not know: player 1
        // is taken.
        default:
            target = AICond_Player(0);
            break;
    }
    if (!target)
        return 0.0f;
    const QoVec& at = instance->locator->position;
    // AngleDelta16 works on the two bearings in 16-bit units; a difference of 16384 becomes 90
    // degrees.
    return float(AngleDelta16(PlacesBearing(at, target->pos), PlacesBearing(at, own->pos))) *
           kPlacesDegreesPerUnit;
}

float AICondPlaces_DistanceToCurrentTaskWaypoint(AISys*, AIScriptInst*, AICreature* creature,
                                                 const char*, AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const QoVec* waypoint = HubGuide_CurrentWaypoint();
    return own && waypoint ? PlacesDistanceXZ(own->pos, *waypoint) : kAICondFar;
}

float AICondPlaces_GuideAlreadyActive(AISys*, AIScriptInst*, AICreature*, const char*,
                                      AIScriptArg) {
    return AICond_Flag(HubGuide_ActiveTaskCount() >= 1);
}

// ---- Trigger areas ------------------------------------------------------------------

float AICondPlaces_TakeOverTargetInTriggerArea(AISys* sys, AIScriptInst* instance,
                                               AICreature* creature, const char*,
                                               AIScriptArg prepared) {
    const GameObject* own = AICond_Own(creature);
    return AICond_Flag(own && PlacesInArea(sys, own->ai.takeOver, acp::AreaOf(instance, prepared)));
}

float AICondPlaces_EitherPlayerInMyTriggerArea(AISys* sys, AIScriptInst* instance, AICreature*,
                                               const char*, AIScriptArg) {
    // Uses the instance's own area only; a name given in the script is not consulted, unlike in
    // the tests that go through AreaOf.
    const AIAREA* area = instance ? instance->triggerArea : nullptr;
    return AICond_Flag(PlacesInArea(sys, AICond_Player(0), area) ||
                       PlacesInArea(sys, AICond_Player(1), area));
}

float AICondPlaces_InMultiTriggerArea(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                      AIScriptArg prepared) {
    const GameObject* own = AICond_Own(creature);
    // One shared bit is enough. A family at indexes 3 and 5 gives mask 40; a character in area 5
    // carries 32, and 40 & 32 is not 0.
    return AICond_Flag(own && (own->ai.triggerAreaMask & PlacesMaskOf(prepared)) != 0);
}

// Empty slots are skipped by PlacesInArea. Unlike AllPartyInTriggerArea, this does not ask for the
// active flag.
float AICondPlaces_AnyPartyInTriggerArea(AISys* sys, AIScriptInst* instance, AICreature*,
                                         const char*, AIScriptArg prepared) {
    const AIAREA* area = acp::AreaOf(instance, prepared);
    for (int32_t slot = 0; area && slot < kPlacesPartySlots; ++slot)
        if (PlacesInArea(sys, PlayerCharacters[slot], area))
            return 1.0f;
    return 0.0f;
}

float AICondPlaces_AllPartyInTriggerArea(AISys* sys, AIScriptInst* instance, AICreature*,
                                         const char*, AIScriptArg prepared) {
    const AIAREA* area = acp::AreaOf(instance, prepared);
    if (!area || !area->sys)
        return 0.0f;
    for (int32_t slot = 0; slot < kPlacesPartySlots; ++slot) {
        const GameObject* ch = PlayerCharacters[slot];
        // Empty slots and inactive characters cannot make the test fail, so a party without an
        // active member answers 1.
        if (ch && (ch->charFlags & kCharFlagActive) && !PlacesInArea(sys, ch, area))
            return 0.0f;
    }
    return 1.0f;
}

// Counts active characters with deadKind 0 that share the creature's set number. The creature
// counts itself too when it meets the same conditions.
float AICondPlaces_NumOfMySetInTriggerArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                           const char*, AIScriptArg prepared) {
    const GameObject* own = AICond_Own(creature);
    const AIAREA* area = acp::AreaOf(instance, prepared);
    if (!own || !area)
        return 0.0f;
    int32_t count = 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* ch = &GameObjects[i];
        if ((ch->charFlags & kCharFlagActive) && ch->deadKind == 0 &&
            ch->setNumber == own->setNumber && PlacesInArea(sys, ch, area))
            ++count;
    }
    return float(count);
}

float AICondPlaces_NeutralInTriggerArea(AISys* sys, AIScriptInst* instance, AICreature*,
                                        const char*, AIScriptArg prepared) {
    const AIAREA* area = acp::AreaOf(instance, prepared);
    for (int32_t i = 0; area && GameObjects && i < NumGameObjects; ++i) {
        const GameObject* ch = &GameObjects[i];
        // Player-controlled characters are excluded even when they carry the neutral flag; the
        // first match ends the search.
        if (GameObject_IsActive(ch) && ch->deadKind == 0 &&
            !(ch->charFlags & kCharFlagPlayerControlled) && (ch->modeFlags & kModeFlagNeutral) &&
            PlacesInArea(sys, ch, area))
            return 1.0f;
    }
    return 0.0f;
}

float AICondPlaces_InSameTriggerAreaAsNearestPlayer(AISys*, AIScriptInst*, AICreature* creature,
                                                    const char*, AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* player = own ? PlacesNearerPlayer(own) : nullptr;
    // True when the two masks share at least one area, not when they are equal. Two characters
    // outside every area share no bit and answer 0.
    return AICond_Flag(player && (own->ai.triggerAreaMask & player->ai.triggerAreaMask) != 0);
}

// The creature's areas come from its membership by index, while the locator, being just a
// position, is tested against each area's box. Any one area that holds both is enough.
float AICondPlaces_LocatorInSameArea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     const char*, AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !instance || !instance->locator)
        return 0.0f;
    for (int32_t i = 0; i < kPlacesMaskAreas; ++i)
        if (acp::InAreaIndex(own, i) &&
            AIArea_ContainsPoint(AISys_GetTriggerAreaByIndex(sys, i), instance->locator->position))
            return 1.0f;
    return 0.0f;
}

// Answers 1 when exactly one of the creature and its locator is on the mainland. Both off it gives
// 0, even if they are in different places, and so does an empty mainland mask.
float AICondPlaces_TaviHubNeedsToCrossSea(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                          const char*, AIScriptArg prepared) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !instance || !instance->locator)
        return 0.0f;
    const uint64_t mainland = PlacesMaskOf(prepared);
    const bool ownOnMainland = (own->ai.triggerAreaMask & mainland) != 0;
    bool locatorOnMainland = false;
    // The mask bit is checked first, so the box test runs only for mainland areas, and the loop
    // ends at the first that holds the locator.
    for (int32_t i = 0; i < kPlacesMaskAreas && !locatorOnMainland; ++i)
        locatorOnMainland =
            ((mainland >> i) & 1u) &&
            AIArea_ContainsPoint(AISys_GetTriggerAreaByIndex(sys, i), instance->locator->position);
    return AICond_Flag(ownOnMainland != locatorOnMainland);
}

// ---- Routes ---------------------------------------------------------------------------

float AICondPlaces_CanGetToNode(AISys* sys, AIScriptInst*, AICreature* creature, const char*,
                                AIScriptArg prepared) {
    return AICond_Flag(PlacesCanReach(sys, creature, acp::IndexOf(prepared)));
}

float AICondPlaces_PlayerCanGetToNode(AISys* sys, AIScriptInst*, AICreature*, const char*,
                                      AIScriptArg prepared) {
    GameObject* p1 = AICond_Player(0);
    // The player's embedded creature record is checked, so the player too must be following the
    // current level route.
    return AICond_Flag(p1 && PlacesCanReach(sys, &p1->ai, acp::IndexOf(prepared)));
}

float AICondPlaces_GotCnxCapability(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                    AIScriptArg prepared) {
    const uint64_t mask = PlacesMaskOf(prepared);
    // Having any one of the named capabilities is enough; the creature need not have them all.
    return AICond_Flag(creature && mask != 0 && (creature->capabilityFlags & mask) != 0);
}

// ---- Camera socks -----------------------------------------------------------------------

float AICondPlaces_PlayerInSock(AISys*, AIScriptInst*, AICreature*, const char*,
                                AIScriptArg prepared) {
    const GameObject* p1 = AICond_Player(0);
    // Being in a sock is checked first, so a parse result of -1 cannot match a player whose sock
    // index is negative.
    return AICond_Flag(PlacesInSock(p1) && p1->sockIndex == acp::IndexOf(prepared));
}

float AICondPlaces_SockDistanceToPlayer(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                        AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* p1 = AICond_Player(0);
    // Signed: a player at 12 and a creature at 5 give 7, the reverse gives -7. Positions are only
    // comparable within one sock, so different socks answer kAICondFar.
    return PlacesSameSock(own, p1) ? p1->sockPosition - own->sockPosition : kAICondFar;
}

float AICondPlaces_SockDistanceToOpponent(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                          AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opponent = creature ? AICond_Own(creature->opponent) : nullptr;
    return PlacesSameSock(own, opponent) ? opponent->sockPosition - own->sockPosition : kAICondFar;
}

// Measures each character's sideways offset from its own sock point and subtracts, so a bend
// between them does not distort the result as a plain position difference would. If either offset
// cannot be found, the answer is kAICondFar.
float AICondPlaces_SockXDistanceToPlayer(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                         AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* p1 = AICond_Player(0);
    float ownSide = 0.0f;
    float playerSide = 0.0f;
    if (!PlacesSameSock(own, p1) || !PlacesSockSideways(own, &ownSide) ||
        !PlacesSockSideways(p1, &playerSide))
        return kAICondFar;
    return playerSide - ownSide;
}

float AICondPlaces_PlayerDistanceAlongSock(AISys*, AIScriptInst*, AICreature*, const char*,
                                           AIScriptArg) {
    const GameObject* p1 = AICond_Player(0);
    return PlacesInSock(p1) ? p1->sockPosition : kAICondFar;
}

// With both players in socks the larger position wins, even if the socks differ. With one in a
// sock that one's position is used, and with none the answer is kAICondFar.
float AICondPlaces_FurthestPlayerDistanceAlongSock(AISys*, AIScriptInst*, AICreature*, const char*,
                                                   AIScriptArg) {
    const GameObject* p1 = AICond_Player(0);
    const GameObject* p2 = AICond_Player(1);
    if (PlacesInSock(p1) && PlacesInSock(p2))
        return std::fmax(p1->sockPosition, p2->sockPosition);
    if (PlacesInSock(p1) || PlacesInSock(p2))
        return PlacesInSock(p1) ? p1->sockPosition : p2->sockPosition;
    return kAICondFar;
}
