/*
 * Script conditions that answer questions about locators, vehicles, gizmos, doors, carried items
 * and obstacles, mostly for the script's own character. Each takes the character or a pointer
 * resolved beforehand in the argument, measures or tests it, and returns a distance or 0 or 1.
 * Distance conditions use a very large value when there is nothing to measure, so a "closer than"
 * test fails. They mostly only read the game state; the obstacle condition also stores the
 * obstacle it found on the character, where the gizmo range conditions can pick it up. Two
 * function pointers let other code supply the bug pit test and the bolt name lookup.
 */
#include "game/aiactions/GameConditions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

// While this is null no pit test is made and the bug pit condition gives 1.
GameCondBugPitFn GameCond_BugPitContains = nullptr;
// When set, this replaces the lookup through BoltType_FindByName.
GameCondBoltTypeFn GameCond_BoltTypeByName = nullptr;

namespace {

// Serves both as the answer for "nothing to measure" and as the starting value of squared-distance
// searches. In the second use it limits the reach to about 31,623 units, the square root of 1e9.
constexpr float kGameCondNone = 1e9f;
constexpr float kGameCondBlockedTime = 0.2f;  // seconds against a steep surface
constexpr float kGameCondProbeAhead = 0.1f;   // beyond the radius
constexpr float kGameCondProbeDown = 0.25f;
constexpr int32_t kGameCondGroundObstacle = 2;  // the obstacle kind that stands on the ground

// The untyped pointer goes back to AILOCATORSET first and only then down to AIConvexLocatorSet, so
// the second cast is a real downcast that can adjust the address if the base does not sit at the
// start.
const AIConvexLocatorSet* GameCond_set(AIScriptArg arg) {
    return static_cast<const AIConvexLocatorSet*>(static_cast<const AILOCATORSET*>(arg.pointer));
}

// Squared, so that searches can compare distances without a square root for each candidate.
float GameCond_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The set's locator nearest the point (the first of equals); null none.
const AILOCATOR* GameCond_nearest(const AIConvexLocatorSet* set, const QoVec& point,
                                  float* bestSq) {
    const AILOCATOR* best = nullptr;
    *bestSq = kGameCondNone;
    const int32_t n = set->MemberCount();
    for (int32_t i = 0; i < n; ++i) {
        const AILOCATOR* l = AILocatorSet::GetLocator(set, i);
        // A member slot may give no locator and is passed over.
        if (!l)
            continue;
        const float d = GameCond_distSq(point, l->position);
        // The strict comparison keeps the earlier of two equally near locators.
        if (d < *bestSq) {
            *bestSq = d;
            best = l;
        }
    }
    return best;
}

// The creature's position copy (its body's), else its character's feet.
QoVec GameCond_creatureAt(const AICreature* creature, const GameObject* c) {
    // The body's position is used when there is one; only the fallback reads the character, which
    // must then not be null.
    if (creature && creature->body) {
        const VuVec& p = creature->body->position;
        return {p.x, p.y, p.z};
    }
    return c->pos;
}

// Distance from the creature to the gizmo stored on its character; with xz set the height
// difference is dropped. A gizmo 3 across, 4 up gives 5 in full and 3 with xz.
float GameCond_myGizmo(AICreature* creature, bool xz) {
    const GameObject* c = AICond_Own(creature);
    // The gizmo is taken from the character that self points to, if set, but the distance below is
    // still measured from the script's own creature.
    const GameObject* acting = c && c->self ? c->self : c;
    GIZMO* g = acting ? acting->myGizmo : nullptr;
    const QoVec* at = g ? Gizmo_GetPosition(g) : nullptr;
    if (!at)
        return kGameCondNone;
    const QoVec from = GameCond_creatureAt(creature, c);
    const float dx = at->x - from.x, dy = xz ? 0.0f : at->y - from.y, dz = at->z - from.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

float GameCond_LocatorSetRangeXZ(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                 AIScriptArg arg) {
    const GameObject* c = AICond_Own(creature);
    const AIConvexLocatorSet* set = GameCond_set(arg);
    if (!c || !set)
        return kGameCondNone;
    float bestSq = kGameCondNone;
    GameCond_nearest(set, c->pos, &bestSq);
    // The test skips the square root when the character stands exactly on the locator.
    return bestSq > 0.0f ? std::sqrt(bestSq) : 0.0f;
}

// Tells how well the character faces the nearest locator of the set, from 0 to 1, with the height
// difference to the locator left out.
float GameCond_LocatorSetRangeDP(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                 AIScriptArg arg) {
    const GameObject* c = AICond_Own(creature);
    const AIConvexLocatorSet* set = GameCond_set(arg);
    if (!c || !set)
        return kGameCondNone;
    QoVec u = c->dir;
    const float ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // A zero facing vector stays zero instead of being divided by its length, and then gives 0 as
    // the result.
    if (ul > 0.0f)
        u = {u.x / ul, u.y / ul, u.z / ul};
    float bestSq = 0.0f;
    const AILOCATOR* l = GameCond_nearest(set, c->pos, &bestSq);
    if (!l)
        return 0.0f;
    QoVec v = {l->position.x - c->pos.x, 0.0f, l->position.z - c->pos.z};
    const float vl = std::sqrt(v.x * v.x + v.z * v.z);
    // A locator straight above, below or at the character has no flat direction; the vector stays
    // zero and the result is 0.
    if (vl > 0.0f)
        v = {v.x / vl, 0.0f, v.z / vl};
    const float dp = v.x * u.x + v.z * u.z;
    // The square root is taken of the cosine: with a level facing, a locator 60 degrees to the
    // side gives 0.5 and so about 0.71. At 90 degrees or more the product is not positive and the
    // answer is 0, which also keeps a negative number out of the square root.
    return dp > 0.0f ? std::sqrt(dp) : 0.0f;
}

float GameCond_GotLocatorInSet(AISys*, AIScriptInst* instance, AICreature*, const char*,
                               AIScriptArg arg) {
    const AIConvexLocatorSet* set = GameCond_set(arg);
    const AILOCATOR* current = instance ? instance->locator : nullptr;
    if (!set || !current)
        return 0.0f;
    const int32_t n = set->MemberCount();
    // Compares addresses, so it must be the very same locator, not another one at the same place.
    for (int32_t i = 0; i < n; ++i)
        if (AILocatorSet::GetLocator(set, i) == current)
            return 1.0f;
    return 0.0f;
}

float GameCond_NearestVehicleRange(AISys* sys, AIScriptInst*, AICreature* creature, const char*,
                                   AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    if (!sys || !own || !GameObjects)
        return kGameCondNone;
    float bestSq = kGameCondNone;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        // Leaves out the asking character, which may be a vehicle itself and would always be
        // nearest at distance 0, and characters out of play, dying or not vehicles.
        if (c == own || !AICond_InPlay(c) || c->dying || !(c->behaviourE & kGameCondVehicle))
            continue;
        // Height is ignored, so a vehicle directly overhead counts as distance 0.
        const float dx = c->pos.x - own->pos.x, dz = c->pos.z - own->pos.z;
        const float d = dx * dx + dz * dz;
        if (d < bestSq)
            bestSq = d;
    }
    // No vehicle was found, so the large value is returned as it is and not its square root.
    if (!(bestSq < kGameCondNone))
        return kGameCondNone;
    return bestSq > 0.0f ? std::sqrt(bestSq) : 0.0f;
}

float GameCond_MyGizmoRange(AISys*, AIScriptInst*, AICreature* creature, const char*, AIScriptArg) {
    return GameCond_myGizmo(creature, false);
}

float GameCond_MyGizmoRangeXZ(AISys*, AIScriptInst*, AICreature* creature, const char*,
                              AIScriptArg) {
    return GameCond_myGizmo(creature, true);
}

// Tests the character's centre rather than its feet; 1 means outside the pits, and is also the
// answer without a character.
float GameCond_BugPitSafe(AISys*, AIScriptInst*, AICreature* creature, const char*, AIScriptArg) {
    const GameObject* c = AICond_Own(creature);
    if (!c || !GameCond_BugPitContains)
        return 1.0f;
    return GameCond_BugPitContains(&c->centre) ? 0.0f : 1.0f;
}

float GameCond_BeenHitByBolttypeId(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                                   AIScriptArg arg) {
    // A character named in the argument is tested first, else the script's own.
    const GameObject* c = AICond_Char(arg);
    if (!c)
        c = AICond_Own(creature);
    if (!c || !text)
        return 0.0f;
    const char* name = QoStrIStr(text, "name=");
    if (!name)
        return 0.0f;
    // Skips the five letters of "name="; all the text after it is taken as the bolt name.
    name += 5;
    // The hit flag must be set as well as a type stored, and type 0 counts as none.
    if (!(c->behaviourA & kGameCondHitByBolt) || c->boltType == 0)
        return 0.0f;
    const int32_t type = GameCond_BoltTypeByName ? GameCond_BoltTypeByName(name)
                                                 : BoltType_FindByName(name, WorldInfo_Current);
    // A negative type means the name was not found; it is refused before the comparison.
    return type >= 0 && type == c->boltType ? 1.0f : 0.0f;
}

float GameCond_NeedToTurn(AISys* sys, AIScriptInst*, AICreature* creature, const char*,
                          AIScriptArg) {
    const GameObject* c = AICond_Own(creature);
    if (!c)
        return 0.0f;
    // More than 0.2 seconds against a steep surface is enough by itself, so this comes before the
    // check for a manager and works without one.
    if (c->steepTime > kGameCondBlockedTime)
        return 1.0f;
    if (!sys || !sys->manager)
        return 0.0f;
    // The point a little beyond the radius ahead, along the yaw.
    const float angle = float(c->heading) * (6.28318530718f / 65536.0f);
    // A heading of 65536 steps is a full turn: 16384 is a quarter turn, sine 1 and cosine 0, so
    // the probe lies towards positive x. With a radius of 0.4 it is 0.5 away.
    const float ahead = c->ai.radius + kGameCondProbeAhead;
    const QoVec at = GameCond_creatureAt(creature, c);
    VuVec point;
    point.Set(at.x + std::sin(angle) * ahead, at.y, at.z + std::cos(angle) * ahead, 1.0f);
    VuVec down;
    down.Set(0.0f, -kGameCondProbeDown, 0.0f, 0.0f);
    // Looks for a navigation node down to 0.25 below the probed point; finding none means there is
    // no ground to walk on ahead, so the character should turn.
    return sys->manager->FindNodeBelow(point, down) ? 0.0f : 1.0f;
}

namespace {

// Player 1's character, then player 2's: one in the context whose object is
// a gizmo (of that name) gives 1.
float GameCond_playerUses(int32_t context, const char* name) {
    for (const GameObject* p : CurrentPlayerChar) {
        // A negative context is an unset id and must not match a character whose own context is
        // also negative. The object is cast to a gizmo below, so callers may pass only contexts
        // whose object is one.
        if (!p || context < 0 || p->ctx.contextId != context || !p->ctx.ctxObject)
            continue;
        const auto* g = static_cast<const GizmoBase*>(p->ctx.ctxObject);
        if (!name || QoStrICmp(g->name, name) == 0)
            return 1.0f;
    }
    return 0.0f;
}

// Gives null unless the class flag is set; the cast to GizmoBase relies on that flag.
GizmoBase* GameCond_gizmo(AIScriptArg arg) {
    auto* g = static_cast<GIZMO*>(arg.pointer);
    return g && g->classFlag ? static_cast<GizmoBase*>(g) : nullptr;
}

}  // namespace

float GameCond_ObstaclePlaying(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg arg) {
    const GizmoBase* g = GameCond_gizmo(arg);
    // Both bits must be set, so the masked value is compared with the whole mask; a plain non-zero
    // test would accept either one.
    if (!g || (g->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive))
        return 0.0f;
    const int32_t state = ObstacleGizmo_State(g);
    return state == 1 || state == 3 ? 1.0f : 0.0f;
}

float GameCond_LeverActive(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg arg) {
    const GizmoBase* g = GameCond_gizmo(arg);
    return g && (g->flags & kGizmoActive) ? 1.0f : 0.0f;
}

float GameCond_EitherPlayerPullingLever(AISys*, AIScriptInst*, AICreature*, const char* text,
                                        AIScriptArg) {
    // A null text accepts any gizmo used in this context; otherwise the name must match, ignoring
    // case.
    return GameCond_playerUses(CharContextId_GizSwitch, text);
}

float GameCond_EitherPlayerUsingTechno(AISys*, AIScriptInst*, AICreature*, const char* text,
                                       AIScriptArg) {
    return GameCond_playerUses(CharContextId_Techno, text);
}

float GameCond_AnyPlayerSuperCarry(AISys*, AIScriptInst*, AICreature*, const char*,
                                   AIScriptArg arg) {
    // With no gizmo in the argument any super-carried thing counts, otherwise only that item does.
    // The cast assumes that a gizmo given here is an item.
    GizmoBase* g = GameCond_gizmo(arg);
    const GizItem* item = g ? static_cast<GizItem*>(g) : nullptr;
    for (const GameObject* p : PlayerCharacters) {
        if (!p || !(p->charFlags & kCharFlagPlayerControlled))
            continue;
        const bool carries =
            item ? SuperCarry_IsCarryingItem(p, item) != 0 : SuperCarry_IsCarrying(p);
        if (carries && CharContextId_SuperCarry != -1 &&
            p->ctx.ctxStage != CharContextId_SuperCarry)
            return 1.0f;
    }
    return 0.0f;
}

// Gives the flat distance to the nearest door, but only while the character is moving towards it.
float GameCond_HeadingIntoDoor(AISys* sys, AIScriptInst*, AICreature* creature, const char*,
                               AIScriptArg) {
    const GameObject* c = AICond_Own(creature);
    if (!sys || !c || !WorldInfo_Current)
        return kGameCondNone;
    float distance = 0.0f;
    const GizmoDoor* door = Doors_FindNearest(WorldInfo_Current, &c->pos, &distance);
    if (!door)
        return kGameCondNone;
    QoVec w = {door->position.x - c->pos.x, 0.0f, door->position.z - c->pos.z};
    const float dist = std::sqrt(w.x * w.x + w.z * w.z);
    if (dist > 0.0f)
        w = {w.x / dist, 0.0f, w.z / dist};
    const float speed = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
    // Almost standing still has no useful direction, and this also keeps the division below away
    // from zero.
    if (speed < 0.1f)
        return kGameCondNone;
    // The cosine of the angle between movement and door, where 0.707 is 45 degrees. With the door
    // 10 straight ahead in z, a velocity of 3 in x and 4 in z gives 0.8 and returns 10; 4 in x and
    // 3 in z gives 0.6 and returns the large value.
    const float along = (c->vel.x * w.x + c->vel.z * w.z) / speed;
    return along >= 0.707f ? dist : kGameCondNone;
}

float GameCond_LocatorOnScreen(AISys*, AIScriptInst* instance, AICreature*, const char*,
                               AIScriptArg arg) {
    const auto* named = static_cast<const AILOCATOR*>(arg.pointer);
    // Without a locator in the argument the script's current one is tested.
    const AILOCATOR* l = named ? named : (instance ? instance->locator : nullptr);
    if (!l)
        return 0.0f;
    // A point (radius 0): culled by the main camera, or in a split blend by
    // every player view.
    return GameCam_IsSphereCulled(&l->position, 0.0f, 0.0f) ? 0.0f : 1.0f;
}

namespace {

constexpr uint16_t kGameCondShown = kGizmoVisible | kGizmoActive;

// The first held item of the level's items for which `counts` holds that
// lies inside the area's box.
template <typename Counts>
float GameCond_itemInArea(AIScriptArg arg, Counts counts) {
    const auto* area = static_cast<const AIAREA*>(arg.pointer);
    // Without an area the manager is not fetched, the loop has nothing to walk and the answer is
    // 0.
    GizItemManager* items = area ? GizItems_GetManager(WorldInfo_Current) : nullptr;
    for (GizmoBase* g = items ? items->gizmos.Head() : nullptr; g; g = g->Next()) {
        const GizItem* item = GizItem_From(g);
        // An item must be visible and active, not used up, and have a holder. These checks run
        // before counts, so the passed-in test may rely on a holder that is not null.
        if (!item || (item->flags & kGameCondShown) != kGameCondShown ||
            (item->flagsA & kGizItemUsedUp) || !item->holder || !counts(*item))
            continue;
        if (AIArea_ContainsPoint(area, item->current))
            return 1.0f;
    }
    return 0.0f;
}

}  // namespace

float GameCond_PlayerItemInTriggerArea(AISys*, AIScriptInst*, AICreature*, const char*,
                                       AIScriptArg arg) {
    // A plain item (none of the kinds carried by other means) in a hand.
    return GameCond_itemInArea(arg, [](const GizItem& item) {
        return !(item.TypeFlags() & kGizItemFlagSuperCarryLike) && item.IsCarried();
    });
}

float GameCond_SuperCarryInTriggerArea(AISys*, AIScriptInst*, AICreature*, const char*,
                                       AIScriptArg arg) {
    // A super-carry item lifted by the holder that super-carries it.
    return GameCond_itemInArea(arg, [](const GizItem& item) {
        // Needs no null test on the holder, as GameCond_itemInArea has already refused items
        // without one.
        return (item.TypeFlags() & kGizItemFlagSuperCarry) &&
               (item.carryBits & kGizItemCarryAttached) &&
               SuperCarry_IsCarryingItem(item.holder, &item) != 0;
    });
}

float GameCond_ProxGroundObstacle(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                  AIScriptArg) {
    GameObject* c = AICond_Own(creature);
    if (!c || !GizObstacle_GetManager(WorldInfo_Current))
        return 0.0f;
    // Asks only for the nearest obstacle of the kind; if the character is outside its radius, a
    // farther one with a larger radius is not tried.
    float distSq = 0.0f;
    GizmoObstacle* o =
        GizmoObstacles_FindNearestOfKind(&c->bottomPoint, 1, &distSq, kGameCondGroundObstacle);
    if (!o || !o->Active())
        return 0.0f;
    const float d2 = GameCond_distSq(o->triggerCentre, c->bottomPoint);
    // Both sides are squared, and the edge itself is outside: with a radius of 3, a squared
    // distance of 8.9 passes and 9 does not.
    if (!(d2 < o->triggerRadius * o->triggerRadius))
        return 0.0f;
    // Written only on success, so a failed test leaves the gizmo stored earlier in place.
    // GameCond_MyGizmoRange reads this field, which makes the order of the two conditions in a
    // script matter.
    c->myGizmo = static_cast<GIZMO*>(o);
    return 1.0f;
}

// Clears both hooks, so a replacement set by one test does not carry over into the next.
void GameConditionsResetForTests() {
    GameCond_BugPitContains = nullptr;
    GameCond_BoltTypeByName = nullptr;
}
