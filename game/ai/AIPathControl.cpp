/*
 * Ties level objects to ways through the AI navigation. Creation resolves a way and an object and
 * appends a controller to the level's list; the update then walks that list, asks whether each
 * object is open and writes the mask bits to match. Route links are held by pointer, while edge
 * groups and edges are held by name and looked up again on each update. A new controller has empty
 * masks and no step set, so an update changes no kind word or edge flag until its masks are filled
 * in after creation.
 */
#include "game/ai/AIPathControl.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PathCnxCounterSeams.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICapability.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/WayGizmoSeams.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/progress/SceneObjectStepSeams.h"

namespace {

constexpr uint8_t kPathCtlDug = 0x80;
constexpr int32_t kPathCtlObstacleState = 2;
constexpr int32_t kPathCtlLiftState = 2;
// Both bits must be set: the open test compares the masked word with the whole mask, so 0x40 alone
// keeps the way shut. The grapple bits work the same way.
constexpr uint32_t kPathCtlGivenBits = 0x40 | 0x80;
constexpr uint32_t kPathCtlGrappleBits = 0x1 | 0x2;

AISys* PathCtlAI(WorldInfo* game) { return game ? game->aiSys : nullptr; }

AIPathControlSys* PathCtlSys(WorldInfo* game) {
    return game ? static_cast<AIPathControlSys*>(game->aiPathControl) : nullptr;
}

// The gizmo of that kind name (any kind for null) and name; null when the
// kind is not registered.
GIZMO* PathCtlGizmo(WorldInfo* game, const char* kindName, const char* name) {
    if (!game || !game->gizmos || !name)
        return nullptr;
    int32_t kind = -1;
    if (kindName) {
        // An unregistered kind has to stop the search here. Its negative index, passed on, would
        // read as "any kind" and could find a gizmo of another kind with the same name.
        kind = GizmoTypes_FindByName(kindName);
        if (kind < 0)
            return nullptr;
    }
    return Gizmos_FindByName(game->gizmos, kind, name);
}

// The object a type looks up by name; null for the types without one.
void* PathCtlFindObject(WorldInfo* game, int32_t type, const char* name) {
    switch (type) {
        case kPathCtlSpecial: {
            auto* list = game ? static_cast<ZuboSpecialList*>(game->specialList) : nullptr;
            return list && name ? list->FindByName(name) : nullptr;
        }
        case kPathCtlSecondSpecial:
            return SecondSpecials_FindByName(game, name);
        case kPathCtlBuildIt:
            return PathCtlGizmo(game, "GizBuildit", name);
        case kPathCtlGizmoOutput:
            return game && game->gizmos && name ? Gizmos_FindObjectByName(game->gizmos, -1, name)
                                                : nullptr;
        case kPathCtlBlowUp:
            return PathCtlGizmo(game, "Blowup", name);
        case kPathCtlFlowBox:
            return game && name ? GizFlow_FindBoxByName(game->gizFlow, name) : nullptr;
        case kPathCtlMagic:
            return PathCtlGizmo(game, "Magic", name);
        case kPathCtlObstacle:
            return PathCtlGizmo(game, "GizObstacle", name);
        case kPathCtlGrapple:
            return PathCtlGizmo(game, "Grapple", name);
        case kPathCtlDig:
            return PathCtlGizmo(game, "GizDig", name);
        case kPathCtlLift:
            return PathCtlGizmo(game, "Lift", name);
        // Counter and range controllers do not get here, as creation sets them apart before the
        // lookup.
        default:
            return nullptr;  // 9: given by the creator only
    }
}

// The graph node of that name over all the manager's graphs.
ConvexNode* PathCtlNamedNode(AIManager* ai, const char* name) {
    if (!ai || !name)
        return nullptr;
    // Graphs and nodes are walked in list order and the first match wins, so a name used in two
    // graphs gives the node of the earlier graph. Case is ignored and unnamed nodes are skipped.
    for (ConvexGraph* g = ai->graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            if (n->name && QoStrICmp(n->GetNameText(), name) == 0)
                return n;
    return nullptr;
}

// Whether a name fits the controller's name buffers.
bool PathCtlNameFits(const char* name) { return name && QoStrLen(name) < kPathCtlNameSize; }

// Position of the route in the level's route set. A route that is not in the set, or a missing
// set, also gives 0, so 0 alone does not prove a match.
int32_t PathCtlRouteIndex(const AISys* ai, const AIPath* route) {
    const AIRouteSet* set = ai ? ai->graphData : nullptr;
    for (int32_t i = 0; set && i < set->count; ++i)
        if (set->routes[i] == route)
            return i;
    return 0;
}

// The object's step count, at most 1024: the special's frames (1 without a
// special), the second list object's or the counter's steps; 1 for the
// other types with steps.
int32_t PathCtlStepCount(const AIPathController* c) {
    int32_t n = 1;
    switch (c->type) {
        case kPathCtlSpecial:
            n = c->object ? Special_FrameCount(static_cast<const ZuboSpecial*>(c->object)) : 1;
            break;
        case kPathCtlSecondSpecial:
            n = SecondSpecial_StepCount(c->object);
            break;
        case kPathCtlCounter:
            // No game is passed in, so the count comes from the global counter record, not through
            // the AI system as in the open test.
            n = AIPathCnx_Counter.stepCount;
            break;
        default:
            break;
    }
    // The step test applies the same cap, so a special with 1500 frames has 1024 steps in both
    // places.
    return n < kPathCtlMaxSteps ? n : kPathCtlMaxSteps;
}

// Types 7 to 10 are tested as a span, so this depends on the order of the enum. Build-it, gizmo
// output, blow-up, flow box and dig controllers have no steps.
bool PathCtlHasSteps(int32_t type) {
    return type == kPathCtlSpecial || type == kPathCtlSecondSpecial || type == kPathCtlCounter ||
           (type >= kPathCtlMagic && type <= kPathCtlGrapple) || type == kPathCtlRange ||
           type == kPathCtlLift;
}

// Whether the step (capped at the count, 0 or below read as 1) is in the
// step set; open without a set.
bool PathCtlStepOpen(const AIPathController* c, int32_t step, int32_t count) {
    if (!c->steps)
        return true;
    // The count is capped before the step, so frame 1200 of 1500 reads as step 1024, the last one
    // a full set can hold.
    if (count > kPathCtlMaxSteps)
        count = kPathCtlMaxSteps;
    if (step > count)
        step = count;
    // Has to follow the cap above: a count of 0 brings the step down to 0, and this turns it into
    // step 1, which is bit 0.
    if (step < 1)
        step = 1;
    // The object may have more steps now than when the set was made. A step past the set's bits is
    // shut and its bit is not read: with 10 bits, step 12 of 20 is shut.
    return step <= c->stepBits && c->steps->GetBit(step - 1) != 0;
}

}  // namespace

AIPathController::~AIPathController() { delete steps; }

AIPathControlSys::~AIPathControlSys() {
    AIPathControlEntry* e = head;
    while (e) {
        // Read before the entry is deleted. The link and the object of a controller are left
        // alone, since it owns only its step set.
        AIPathControlEntry* next = e->next;
        delete e->controller;
        delete e;
        e = next;
    }
    head = tail = nullptr;
    count = 0;
}

AIPathControlSys* AIPathControlSys_Create() { return new AIPathControlSys(); }

void AIPathControlSys_Destroy(AIPathControlSys* sys) { delete sys; }

AIPathController* AIPathController_Create(WorldInfo* game, AIPath* route, const char* from,
                                          const char* to, const char* edgeGroup, int32_t type,
                                          const char* objectName, float index, int32_t outputNumber,
                                          int32_t bothWays, void* object) {
    // The way and the object are both resolved before anything is allocated, so a refusal up to
    // that point has nothing to undo.
    AIPathControlSys* sys = PathCtlSys(game);
    if (!sys || type < 0 || type >= kPathCtlTypeCount)
        return nullptr;
    AISys* ai = PathCtlAI(game);

    // The way.
    AIPathConnection* link = nullptr;
    bool byGroup = false;
    int32_t direction = 0;
    // A route decides the mode: when its link is not found the controller is refused, and the edge
    // group and graph nodes are not tried.
    if (route) {
        link = ai ? AIRoute_FindLinkBetween(ai, route, from, to, &direction) : nullptr;
        if (!link)
            return nullptr;
    } else {
        AIManager* manager = ai ? ai->manager : nullptr;
        // A group that exists is preferred to the node names. If its name is too long the creation
        // fails instead of turning to the nodes, because a shortened name could not find the group
        // again in later updates.
        byGroup = manager && edgeGroup && manager->FindEdgeGroupByName(edgeGroup);
        if (byGroup && !PathCtlNameFits(edgeGroup))
            return nullptr;
        if (!byGroup) {
            ConvexNode* a = PathCtlNamedNode(manager, from);
            ConvexNode* b = PathCtlNamedNode(manager, to);
            // The edge from the first node to the second must exist now. The edge back is not
            // checked, even with both ways asked for; an update skips it while it is missing.
            if (!a || !b || !a->FindEdgeTo(b) || !PathCtlNameFits(from) || !PathCtlNameFits(to))
                return nullptr;
        }
    }

    // The object.
    if (!object) {
        // The index must be 0 because this check and the open test both ask for counter 0. A
        // creator that passes an object skips this check and the lookups.
        if (type == kPathCtlCounter) {
            if (index != 0.0f || !AISys_PathCnxCounter(ai, 0))
                return nullptr;
        } else if (type != kPathCtlRange) {
            object = PathCtlFindObject(game, type, objectName);
            if (!object)
                return nullptr;
        }
    }

    auto* c = new AIPathController();
    // Pool allocation can give null, so the entry is asked for only once the controller exists. A
    // null entry then covers both failures, and deleting a null controller does nothing.
    auto* entry = c ? new AIPathControlEntry() : nullptr;
    if (!entry) {
        delete c;
        return nullptr;
    }
    c->link = link;
    // Only one kind of way is filled in. The update tells them apart in order: a link, then a
    // non-empty group name, else the node names.
    if (byGroup) {
        QoStrNCpy(c->edgeGroup, edgeGroup, kPathCtlNameSize);
    } else if (!route) {
        QoStrNCpy(c->fromNode, from, kPathCtlNameSize);
        QoStrNCpy(c->toNode, to, kPathCtlNameSize);
    }
    c->object = object;
    c->type = uint8_t(type);
    c->outputNumber = outputNumber;
    c->routeIndex = uint8_t(route ? PathCtlRouteIndex(ai, route) : 0);
    c->value = index;
    // A direction is reported only for route links, so controllers held by names are not reversed.
    if (direction)
        c->flags |= kPathCtlReverse;
    if (bothWays)
        c->flags |= kPathCtlBothWays;

    entry->controller = c;
    // Appending at the tail keeps creation order, which is also update order. When two controllers
    // write the same bit of one way, the later one has the last word.
    entry->prev = sys->tail;
    if (sys->tail)
        sys->tail->next = entry;
    else
        sys->head = entry;
    sys->tail = entry;
    ++sys->count;
    return c;
}

void AIPathController_SetOpenSteps(AIPathController* c, int32_t first, int32_t last) {
    if (!c || !PathCtlHasSteps(c->type))
        return;
    const int32_t n = PathCtlStepCount(c);
    if (n < 1)
        return;
    // Until this set exists the controller counts as open at every step; from then on the set's
    // bits decide.
    if (!c->steps) {
        c->steps = new GizmoProgressItem();
        if (!c->steps)
            return;
        // A set that got no bits is removed again, so that a null set keeps its meaning of "every
        // step open" and a later call can try once more.
        if (!c->steps->Allocate(n)) {
            delete c->steps;
            c->steps = nullptr;
            return;
        }
        c->stepBits = n;
    }
    // A set made for fewer steps than the object has now is never written
    // past its own bits.
    const int32_t bits = c->stepBits;
    // With n = 10, -2 to -1 becomes steps 9 to 10. With n = 1, -2 becomes 0: as the first step it
    // is raised to 1, as the last it adds no step.
    auto resolve = [n](int32_t s) { return s == -1 ? n : s == -2 ? n - 1 : s; };
    first = resolve(first);
    last = resolve(last);
    if (first < 1)
        first = 1;
    if (last > n)
        last = n;
    // For a set of 10 bits and an object that now has 12 steps, -1 resolves to 12 and is cut to 10
    // here.
    if (last > bits)
        last = bits;
    // Steps count from 1 and bits from 0. A first step above the last adds nothing.
    for (int32_t s = first; s <= last; ++s)
        c->steps->SetBit(s - 1, 1);
}

bool AIPathController_IsOpen(WorldInfo* game, AIPathController* c) {
    if (!c)
        return false;
    void* object = c->object;
    // Made for every type but used only in the gizmo cases; the type decides what the pointer
    // really refers to.
    auto* gizmo = static_cast<GIZMO*>(object);
    switch (c->type) {
        case kPathCtlSpecial: {
            const auto* special = static_cast<const ZuboSpecial*>(object);
            // Tested before the step set, so a special that is not usable is shut whatever its
            // frame.
            if ((c->flags & kPathCtlCheckUsable) && !Special_IsUsable(special))
                return false;
            return PathCtlStepOpen(c, Special_CurrentFrame(special), Special_FrameCount(special));
        }
        case kPathCtlSecondSpecial:
            return PathCtlStepOpen(c, SecondSpecial_CurrentStep(object),
                                   SecondSpecial_StepCount(object));
        case kPathCtlBuildIt:
            return GizmoBuildIt_IsFinished(GizmoBuildIt_From(gizmo)) != 0;
        case kPathCtlGizmoOutput:
            return game && Gizmo_GetOutput(game->gizmos, gizmo, c->outputNumber, 1) != 0;
        // The gizmo's state is not asked, so each update applies the open mask and clears the
        // closed one.
        case kPathCtlBlowUp:
            return true;
        case kPathCtlCounter: {
            const AIPathCnxCounter* counter = AISys_PathCnxCounter(PathCtlAI(game), 0);
            // Without a counter the way is shut, even when there is no step set.
            return counter && PathCtlStepOpen(c, counter->step, counter->stepCount);
        }
        case kPathCtlFlowBox:
            return object && (static_cast<const FLOWBOX*>(object)->flags & kFlowPending);
        case kPathCtlMagic:
            return GizmoMagic_CanUse(gizmo) != 0;
        case kPathCtlObstacle:
            return GizObstacle_StateValue(gizmo) == kPathCtlObstacleState;
        case kPathCtlGiven:
            return (ZipUp_FlagWord(object) & kPathCtlGivenBits) == kPathCtlGivenBits;
        case kPathCtlGrapple:
            return (GizGrapple_FlagWord(gizmo) & kPathCtlGrappleBits) == kPathCtlGrappleBits;
        case kPathCtlDig:
            return (GizDig_StateByte(gizmo) & kPathCtlDug) != 0;
        // The comparison is strict: on a link of length 30 a value of 30 stays shut and 31 opens
        // it.
        case kPathCtlRange:
            // Only a route link has a length; an edge way reads as length 0.
            return c->value > (c->link ? c->link->length : 0.0f);
        case kPathCtlLift:
            return GizLift_StateWord(gizmo) == kPathCtlLiftState;
        // Creation refuses types outside 0 to 13 and each of those has its case, so this covers
        // only a type changed afterwards.
        default:
            return false;
    }
}

void AIPathControlSys_Update(WorldInfo* game) {
    AIPathControlSys* sys = PathCtlSys(game);
    if (!sys)
        return;
    for (AIPathControlEntry* e = sys->head; e; e = e->next) {
        AIPathController* c = e->controller;
        if (!c)
            continue;
        // Cleared before the test and set again only on an open answer, so the flag keeps nothing
        // from an earlier update.
        c->flags &= uint16_t(~kPathCtlWasOpen);
        const bool open = AIPathController_IsOpen(game, c);
        if (open)
            c->flags |= kPathCtlWasOpen;
        // With a closed mask of 0x80000000 and an open mask of 0, a shut way gains that bit and an
        // open way loses it.
        const uint32_t set = open ? c->openMask : c->closedMask;
        const uint32_t clear = open ? c->closedMask : c->openMask;
        if (AIPathConnection* link = c->link) {
            // Written on every update: with neither obstacle flag the byte is 0, with both it is 1
            // in either state.
            link->open = (c->flags & (open ? kPathCtlObstacleOpen : kPathCtlObstacleShut)) ? 1 : 0;
            const bool reverse = (c->flags & kPathCtlReverse) != 0;
            // The AI thread's route search reads the kind words.
            AIThread_Lock();
            uint32_t& word = reverse ? link->kindA : link->kindB;
            // Clearing comes first, so a bit present in both masks ends up set. Bits in neither
            // mask keep their value.
            word = (word & ~clear) | set;
            if (c->flags & kPathCtlBothWays) {
                uint32_t& other = reverse ? link->kindB : link->kindA;
                other = (other & ~clear) | set;
            }
            // The object was tested before the lock was taken, so the AI thread waits only while
            // the kind words are written.
            AIThread_Unlock();
        } else if (c->edgeGroup[0]) {
            // After a graph rebuild the group may be missing. Nothing is written then, and the
            // controller takes effect again once a group of that name is back.
            if (Game_ConvexEdgePtrList* group = AIPathController_EdgeGroup(game, c)) {
                group->SetEdgeFlags(set);
                group->ClearEdgeFlags(clear);
            }
        } else {
            ConvexEdge* edges[2];
            AIPathController_Edges(game, c, edges);
            for (ConvexEdge* edge : edges)
                if (edge)
                    edge->flags = (edge->flags & ~clear) | set;
        }
    }
}

Game_ConvexEdgePtrList* AIPathController_EdgeGroup(WorldInfo* game,
                                                   const AIPathController* controller) {
    AISys* ai = PathCtlAI(game);
    if (!controller || !controller->edgeGroup[0] || !ai || !ai->manager)
        return nullptr;
    return ai->manager->FindEdgeGroupByName(controller->edgeGroup);
}

void AIPathController_Edges(WorldInfo* game, const AIPathController* controller,
                            ConvexEdge* edges[2]) {
    // Both slots are cleared before the early returns, since the update passes an array without
    // start values and tests each slot.
    edges[0] = edges[1] = nullptr;
    AISys* ai = PathCtlAI(game);
    // The node name is empty for route and group controllers, so they yield no edges.
    if (!controller || !controller->fromNode[0] || !ai)
        return;
    ConvexNode* a = PathCtlNamedNode(ai->manager, controller->fromNode);
    ConvexNode* b = PathCtlNamedNode(ai->manager, controller->toNode);
    if (!a || !b)
        return;
    edges[0] = a->FindEdgeTo(b);
    if (controller->flags & kPathCtlBothWays)
        edges[1] = b->FindEdgeTo(a);
}

uint32_t AIPathController_FlagsFromNames(const char* list) {
    static const struct {
        const char* name;
        uint32_t bit;
    } kPathCtlNamedBits[] = {
        {"BLOCKED", 0x80000000u}, {"PERMBLOCK", 0x40000000u}, {"CONTROLLED", 0x20000000u}};
    uint32_t flags = 0;
    for (const char* p = list; p && *p;) {
        char name[kPathCtlNameSize];
        int32_t n = 0;
        // A name that is too long is still read up to its separator, so its tail does not turn
        // into a second name. Spaces are kept as part of the name.
        for (; *p && *p != '|' && *p != ',' && *p != '+'; ++p)
            if (n < kPathCtlNameSize - 1)
                name[n++] = *p;
        name[n] = 0;
        // Steps over the separator; at the end of the text the pointer stays on the terminator,
        // which ends the outer loop.
        if (*p)
            ++p;
        // The registered names are asked first and a match in the fixed table replaces their
        // answer, so the three fixed names win.
        uint32_t bit = Capability_FromName(name);
        for (const auto& named : kPathCtlNamedBits)
            if (QoStrICmp(name, named.name) == 0)
                bit = named.bit;
        // "blocked|PERMBLOCK" gives 0x80000000 and then 0xC0000000.
        flags |= bit;
    }
    return flags;
}
