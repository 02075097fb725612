// The AI manager's run-time objects: links, locators, locator links, areas,
// nodes, edge groups, graphs and nav meshes made and removed while the level
// runs (and by the level loader), each through its class interface.
//
// A creation goes through the class registry with creation flags 6 (the
// registry does not announce), the manager's creation record {1, scene
// index} and the parent where there is one; once its fields are set the
// manager announces it (0x8001). A deletion is announced (0x8003) and done
// by the registry, which holds the level editor's deleting byte set around
// the interface's delete operation.
#include "dovidaz/ai/NavKeeper.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

#include <cmath>
#include <cstring>

namespace {

// A locator carrying this flag is matched by AddLocator on its name alone: it is returned where it
// stands, even when the caller asks for another placement.
constexpr uint32_t kNavMakingLocatorKeep = 0x40;
// The x^32 term is left out because it is the bit LocatorKey shifts off the top of its 32-bit
// register.
constexpr uint32_t kNavMakingKeyGenerator = 0x04C11DB7u;

// Whether the segment meets the volume of a grouper that refuses run-time
// links.
bool NavMakingBlocked(const AIManager* manager, const VuVec& a, const VuVec& b) {
    // The rule bit is tested first, so groupers that do not refuse links cost no segment test. The
    // first refusing volume that is met settles the answer.
    for (const Grouper* g = manager->groupers.Head(); g; g = g->Next())
        if ((g->rules & kGrouperRuleRefuseLinks) && g->SegmentTest(a, b) != 0)
            return true;
    return false;
}

// Truncated toward zero; a value beyond the 64-bit range (or no number)
// gives 0, so that only its low bits would matter anyway.
uint64_t NavMakingTrunc(float v) {
    // The comparison is negated so that NaN, which fails every comparison, takes the zero path
    // too. The limit lies just under 2^63, beyond which the cast below would be undefined.
    if (!(std::fabs(v) < 9.2e18f))
        return 0;
    // The step through a signed integer keeps negative values defined: -1.5 becomes -1, whose low
    // 8 bits are 0xFF. A direct cast of a negative float to an unsigned type has no defined
    // result.
    return uint64_t(int64_t(v));
}

// Deletes every object of the list through the interface, in list order.
template <class T>
void NavMakingDeleteAll(CSListHeader<T>& list, EdClassInterface* classInterface,
                        ObjectCreateArgs* args) {
    for (T* object = list.Head(); object;) {
        // The successor is read first because the object, and its list link with it, is gone after
        // the delete.
        T* following = object->Next();
        NavEd_Delete(classInterface, NavEd_Handle(object), args);
        object = following;
    }
}

// Resizes the list to count default objects of the interface's class.
template <class T>
void NavMakingSetCount(CSListHeader<T>& list, EdClassInterface* classInterface,
                       ObjectCreateArgs* args, int32_t count) {
    // Growing keeps the present objects and adds to them; shrinking does not trim but starts
    // afresh. From 2 to 5 keeps two and makes three; from 5 to 3 deletes all five and makes three
    // new default ones. A count of zero or less just empties the list.
    int32_t have = list.Count();
    if (have == count)
        return;
    if (have > count) {
        NavMakingDeleteAll(list, classInterface, args);
        have = 0;
    }
    for (; have < count; ++have) {
        void* object = NavEd_Create(classInterface, args, nullptr);
        // The caller gets no sign of this; the list is simply left shorter than count.
        if (!object)
            return;  // the registry gives no more
        NavEd_Announce(classInterface, object, args, nullptr);
    }
}

}  // namespace

void AIManager::AddGraph(ConvexGraph* graph) {
    // The link is part of the graph itself, so inserting a listed graph a second time would break
    // the chain. Null is ignored as well.
    if (graph && !graphs.Contains(graph))
        graphs.InsertAfter(graph, nullptr);
}

namespace {

// Locators and creatures let go of the graph's nodes (with runtimeOnly, of
// its run-time nodes) before they go; a pointer is taken for a node only when
// the graph lists it.
void NavMakingForgetNodesOf(AIManager* manager, const ConvexGraph* graph,
                            bool runtimeOnly = false) {
    auto held = [graph, runtimeOnly](const void* node) {
        // The order of the tests matters: IsRuntime reads through the pointer, so it is asked only
        // after HasNode has found that pointer in the graph.
        const auto* n = static_cast<const ConvexNode*>(node);
        return n && graph->HasNode(n) && (!runtimeOnly || n->IsRuntime());
    };
    // The two pointers are tested separately, since a locator may hold a node of this graph in one
    // and something else in the other.
    for (AIConvexLocator* l = manager->locators.Head(); l; l = l->Next()) {
        if (held(l->graphNode))
            l->graphNode = nullptr;
        if (held(l->recordNode))
            l->recordNode = nullptr;
    }
    for (AIConvexCreature* c = manager->creatures.Head(); c; c = c->Next())
        if (held(c->graphNode))
            c->graphNode = nullptr;
}

}  // namespace

void AIManager::RemoveGraph(ConvexGraph* graph) {
    if (!graph || !graphs.Contains(graph))
        return;  // not held here: another manager's graph stays alive
    // This has to run while the graph still has its nodes, because a pointer is recognised by
    // looking it up in the graph's own list.
    NavMakingForgetNodesOf(this, graph);
    // With the graph unlinked first, the loop below visits only the graphs that stay.
    graphs.Remove(graph);
    // The other graphs' links into it go with it: a way to a freed node is
    // no way. (Its nodes are alive until the delete below.)
    for (ConvexGraph* other = graphs.Head(); other; other = other->Next())
        for (ConvexNode* n = other->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e;) {
                ConvexEdge* following = e->Next();
                // Each edge is judged by reading its destination node, which is why the sweep
                // cannot come after the delete. Edges without a destination are left in place.
                if (e->destination && e->destination->graph == graph)
                    n->DeleteEdge(e);
                e = following;
            }
    delete graph;
}

ConvexLink* AIManager::AddDynamicLink(ConvexNode* from, ConvexNode* to, const VuVec& fromPoint,
                                      const VuVec& toPoint, float fromRadius, float toRadius,
                                      float fromHeight, float toHeight, uint32_t linkFlags,
                                      float cost, uint32_t data, bool sweep) {
    // The refusals run from cheap to costly: the nodes, then the groupers, then the physics sweep.
    // Each returns null before anything has been created, so there is nothing to undo.
    if (from == to || !from)
        return nullptr;
    if (NavMakingBlocked(this, fromPoint, toPoint))
        return nullptr;
    // Without a physics world the sweep is skipped and the link is made as if the way were free.
    if (sweep)
        if (PholmWorld* world = GetPhysicsWorld()) {
            PholmRayQuery query;
            // Only the start is raised; the direction is the plain difference of the ends, so the
            // whole sweep runs parallel to the link, 0.25 above it. From (0,0,0) to (4,1,0) it
            // goes from (0,0.25,0) to (4,1.25,0).
            query.Init(PholmVec{fromPoint.x, fromPoint.y + 0.25f, fromPoint.z, 1.0f},
                       PholmVec{toPoint.x - fromPoint.x, toPoint.y - fromPoint.y,
                                toPoint.z - fromPoint.z, 0.0f});
            query.radius = 0.08f;
            PholmRayHit hit = {};
            hit.distance = 1.0f;
            if (world->SweepCast(query, &hit))
                return nullptr;
        }
    ConvexLink* link = MakeGraphLink(from, to, fromPoint, toPoint, fromRadius, toRadius, fromHeight,
                                     toHeight, linkFlags, cost, data);
    if (!link)
        return nullptr;
    // The run-time mark is set before the announcement, so that whoever handles the event already
    // sees it on the link.
    link->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;
    AnnounceGraphLink(link);
    return link;
}

// This makes none of the checks of AddDynamicLink and does not set the run-time mark; a caller
// that needs either must see to it between this call and AnnounceGraphLink.
ConvexLink* AIManager::MakeGraphLink(ConvexNode* from, ConvexNode* to, const VuVec& fromPoint,
                                     const VuVec& toPoint, float fromRadius, float toRadius,
                                     float fromHeight, float toHeight, uint32_t linkFlags,
                                     float cost, uint32_t data) {
    ObjectCreateArgs args{1, sceneIndex};
    auto* link = static_cast<ConvexLink*>(NavEd_Create(ConvexLinkHelper::Instance(), &args, from));
    if (!link)
        return nullptr;
    link->minPoint = fromPoint;
    link->maxPoint = toPoint;
    link->rootRadius = fromRadius;
    link->destRadius = toRadius;
    link->rootHeight = fromHeight;
    link->destHeight = toHeight;
    link->SetDestination(to);
    // Bits the link already has from its creation are kept, whereas cost and data are overwritten.
    link->flags |= linkFlags;
    link->cost = cost;
    link->data = data;
    return link;
}

void AIManager::AnnounceGraphLink(ConvexLink* link) {
    ObjectCreateArgs args{1, sceneIndex};
    // The owner is read from the link, so a null result of MakeGraphLink must not be passed on to
    // here.
    NavEd_Announce(ConvexLinkHelper::Instance(), link, &args, link->owner);
}

ConvexDynamicLink* AIManager::AddDynamicLinkFromObject(ConvexNode* node, const VuVec& point,
                                                       bool attach, const VuVec& targetOffset,
                                                       uint32_t linkFlags, uint32_t data) {
    if (!node)
        return nullptr;
    VuVec centre;
    node->GetCentre(&centre);
    // The grouper test takes a segment, so the node's centre is tested as a very short one, 0.01
    // straight down. The given point takes no part in the test.
    VuVec below = centre;
    below.y -= 0.01f;
    if (NavMakingBlocked(this, centre, below))
        return nullptr;
    ObjectCreateArgs args{1, sceneIndex};
    ConvexDynamicLinkHelper* helper = ConvexDynamicLinkHelper::Instance();
    auto* link = static_cast<ConvexDynamicLink*>(NavEd_Create(helper, &args, node));
    if (!link)
        return nullptr;
    link->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;
    // The flag records which end the node holds. With attach the node is the link's owner and the
    // point its start; without it the node is the destination and the point the far end. In both
    // cases the link is created and announced with the node as parent.
    link->rootIsDynamic = attach ? 1 : 0;
    if (attach) {
        link->SetOwner(node);
        link->minPoint = point;
    } else {
        link->SetDestination(node);
        link->maxPoint = point;
    }
    link->offset = targetOffset;
    link->flags |= linkFlags;
    link->data = data;
    // Both ends get a fixed radius, as the caller has no say in it; the heights stay as creation
    // left them.
    link->rootRadius = 0.1f;
    link->destRadius = 0.1f;
    NavEd_Announce(helper, link, &args, node);
    // This comes last because the ends, the offset and the flags must all be in place before the
    // free end is worked out.
    link->UpdateFreeEnd(this);
    return link;
}

// Each coordinate gives the low 8 bits of its whole part and its fraction in 1/32 steps; radius
// and height give 10 bits and quarters. For x = 10.5 that is 10 and 336 & 31 = 16. Smaller
// differences vanish: 10.52 packs the same. So do coordinates 256 apart: 266.5 also gives 10 and
// 16. Equal keys therefore mean the same placement only within these limits.
uint32_t AIManager::LocatorKey(const VuVec& position, float radius, float height) {
    // The placement packed into 64 bits...
    const uint64_t key =
        ((NavMakingTrunc(position.x) & 0xFF) << 56) | ((NavMakingTrunc(position.y) & 0xFF) << 48) |
        ((NavMakingTrunc(position.z) & 0xFF) << 40) |
        ((NavMakingTrunc(position.x * 32.0f) & 0x1F) << 35) |
        ((NavMakingTrunc(position.y * 32.0f) & 0x1F) << 30) |
        ((NavMakingTrunc(position.z * 32.0f) & 0x1F) << 25) |
        ((NavMakingTrunc(radius) & 0x3FF) << 15) | ((NavMakingTrunc(radius * 4.0f) & 0x3) << 13) |
        ((NavMakingTrunc(height) & 0x3FF) << 3) | ((NavMakingTrunc(height * 4.0f) & 0x3) << 1);
    // ...then shifted through a 32-bit register from its top bit, 33 times:
    // a bit leaving the register's top puts the generator into it. The
    // result is key·x mod (x^32 + generator) over GF(2).
    uint32_t high = uint32_t(key >> 32);
    // Worked through: zero position and radius with height 0.25 pack to 2. After 32 steps that 2
    // has moved from the low word into the high one, and the last step doubles it, so the key is
    // 4; the generator never comes in.
    uint32_t low = uint32_t(key);
    for (int32_t step = 0; step < 33; ++step) {
        // The top bit is read before the shift discards it, and the generator is applied only
        // after the shift.
        const bool top = (high & 0x80000000u) != 0;
        high = (high << 1) | (low >> 31);
        low <<= 1;
        if (top)
            high ^= kNavMakingKeyGenerator;
    }
    return high;
}

AIConvexLocator* AIManager::AddLocator(const VuVec& position, float radius, float height,
                                       uint32_t flags, const char* name, uint32_t data) {
    // The name identifies a locator and the key tells whether it is still in the same place. The
    // scan below either returns a match or deletes the outdated namesakes, and a new locator is
    // made only when it runs to the end.
    const uint32_t key = LocatorKey(position, radius, height);
    // strcmp below cannot take a null pointer.
    const char* wanted = name ? name : "";
    ObjectCreateArgs args{1, sceneIndex};
    AIConvexLocatorHelper* helper = AIConvexLocatorHelper::Instance();
    for (AIConvexLocator* locator = locators.Head(); locator;) {
        AIConvexLocator* following = locator->Next();  // before it can be deleted
        if (std::strcmp(locator->GetLongName(), wanted) == 0) {
            // On reuse only data is renewed. The flags, radius, height and position passed in are
            // dropped, and further locators of the same name are not looked at.
            if (locator->crc == key || (locator->flags & kNavMakingLocatorKeep)) {
                locator->data = data;
                return locator;
            }
            NavEd_Delete(helper, NavEd_Handle(locator), &args);
        }
        locator = following;
    }
    auto* locator = NavEd_As<AIConvexLocator>(NavEd_Create(helper, &args, nullptr));
    if (!locator)
        return nullptr;
    locator->flags = flags;
    locator->SetPosition(position, true);
    locator->radius = radius;
    locator->height = height;
    locator->SetNames(wanted);
    locator->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;
    locator->data = data;
    // The key comes from the arguments, not from the stored position, so repeating the call with
    // the same values matches even if the locator has been moved since.
    locator->crc = key;
    NavEd_Announce(helper, NavEd_Handle(locator), &args, nullptr);
    return locator;
}

// There is no search by name as in AddLocator: every successful call adds another area, even with
// identical arguments.
AIConvexArea* AIManager::AddArea(const VuVec& position, const VuVec& size, uint8_t areaByte,
                                 uint16_t value, const char* name, uint32_t data) {
    ObjectCreateArgs args{1, sceneIndex};
    AIConvexAreaHelper* helper = AIConvexAreaHelper::Instance();
    auto* area = NavEd_As<AIConvexArea>(NavEd_Create(helper, &args, nullptr));
    if (!area)
        return nullptr;
    area->typeFlags = areaByte;
    area->SetPosition(position.x, position.y, position.z);
    area->size = QoVec{size.x, size.y, size.z};
    area->value = value;
    area->SetNames(name);
    area->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;
    area->data = data;
    NavEd_Announce(helper, NavEd_Handle(area), &args, nullptr);
    return area;
}

AIConvexLocatorLink* AIManager::AddLocatorLink(AIConvexLocator* root, AIConvexLocator* destination,
                                               uint32_t capabilityFlags, float cost, void* owner) {
    // Only a link in the same direction counts; one from destination to root does not. A link
    // found this way takes the new owner but keeps its former cost and capability flags, so the
    // values passed in have no effect on it.
    if (AIConvexLocatorLink* link = FindLocatorLink(root, destination, false)) {
        link->owner = owner;
        return link;
    }
    AIConvexLocatorLink* link =
        AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(root, destination, 0);
    if (!link)
        return nullptr;
    link->cost = cost;
    link->capabilityFlags = capabilityFlags;
    link->owner = owner;
    link->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;
    return link;
}

ConvexNode* AIManager::AddCustomNode(const CMList<VuVec*>& points, const char* name,
                                     uint32_t data) {
    ConvexGraph* graph = graphs.Head();
    // The node goes into the first graph whatever its position, and an outline needs at least
    // three points to enclose an area.
    if (!graph || points.Count() <= 2)
        return nullptr;
    // Counted before the creation, since afterwards the count would include the new node: in a
    // graph of 12 nodes the new one gets index 12.
    const int32_t position = graph->NodeCount();  // the new node's place in the list
    ConvexNode* node = graph->CreateNode(points);
    if (!node)
        return nullptr;
    node->index = position;
    node->SetName(name);
    node->data = data;
    node->attributes |= kAIAutoCreatedRuntime;
    if (graph->gridEntryCount > 0)
        graph->AddNodeToGrid(node);  // lookups through the grid must see it
    // The list holds bare pointers, so it has to be cleared before the nodes are freed, as
    // RemoveRuntimeObjects and RemoveAllGraphs do.
    runtimeNodes.AddTail(node);
    return node;
}

// Groups are made with plain new, without the registry or an announcement. The value matters only
// for an automatic group and is cut to its low 8 bits, so 0x1FF is stored as 0xFF; a plain group
// ignores it.
Game_ConvexEdgePtrList* AIManager::NewEdgeGroup(bool automatic, uint32_t value) {
    Game_ConvexEdgePtrList* group = nullptr;
    if (automatic) {
        auto* autoGroup = new AutoEdgeGroup();  // active word 1
        if (autoGroup)
            autoGroup->rules = uint8_t(value);
        group = autoGroup;
    } else {
        group = new Game_ConvexEdgePtrList();
    }
    // Appending after the tail keeps the groups in the order they were made.
    if (group)
        edgeGroups.InsertAfter(group, edgeGroups.Tail());
    return group;
}

ConvexGraph* AIManager::NewGraph() {
    // The record takes the scene slot current in the level editor, where the other makers here
    // take the manager's own sceneIndex.
    ObjectCreateArgs args{1, g_levelEditor.currentSceneSlot};
    ConvexGraphHelper* helper = ConvexGraphHelper::Instance();
    auto* graph = static_cast<ConvexGraph*>(NavEd_Create(helper, &args, nullptr));
    if (graph)
        NavEd_Announce(helper, graph, &args, nullptr);
    return graph;
}

NavMesh* AIManager::NewNavMesh() {
    ObjectCreateArgs args{1, sceneIndex};
    NavMeshHelper* helper = NavMeshHelper::Instance();
    // The manager is passed along explicitly, both here and in the announcement, unlike in the
    // other makers.
    auto* mesh = static_cast<NavMesh*>(NavEd_Create(helper, &args, nullptr, this));
    if (mesh)
        NavEd_Announce(helper, mesh, &args, nullptr, this);
    return mesh;
}

// A smaller count replaces every locator, not just the surplus, so pointers to the earlier ones
// must not be used afterwards. The same holds for the three methods below.
void AIManager::SetLocatorCount(int32_t count) {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingSetCount(locators, AIConvexLocatorHelper::Instance(), &args, count);
}

void AIManager::SetLocatorSetCount(int32_t count) {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingSetCount(locatorSets, AIConvexLocatorSetHelper::Instance(), &args, count);
}

void AIManager::SetCreatureCount(int32_t count) {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingSetCount(creatures, AIConvexCreatureHelper::Instance(), &args, count);
}

void AIManager::SetAreaCount(int32_t count) {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingSetCount(areas, AIConvexAreaHelper::Instance(), &args, count);
}

void AIManager::RemoveAllLocators() {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingDeleteAll(locators, AIConvexLocatorHelper::Instance(), &args);
}

void AIManager::RemoveAllLocatorSets() {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingDeleteAll(locatorSets, AIConvexLocatorSetHelper::Instance(), &args);
}

void AIManager::RemoveAllCreatures() {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingDeleteAll(creatures, AIConvexCreatureHelper::Instance(), &args);
}

void AIManager::RemoveAllAreas() {
    ObjectCreateArgs args{1, sceneIndex};
    NavMakingDeleteAll(areas, AIConvexAreaHelper::Instance(), &args);
}

void AIManager::RemoveAllGraphs() {
    ObjectCreateArgs args{1, sceneIndex};
    // Nothing may go on naming their nodes and edges.
    runtimeNodes.Clear();
    pickedNode = nullptr;
    // All graphs are handled in a pass of their own, so that no locator or creature still names a
    // node of any graph when the first deletion is announced.
    for (ConvexGraph* graph = graphs.Head(); graph; graph = graph->Next())
        NavMakingForgetNodesOf(this, graph);
    // Links between graphs need no sweep as in RemoveGraph, because the graphs at both ends go.
    for (ConvexGraph* graph = graphs.Head(); graph;) {
        ConvexGraph* following = graph->Next();
        NavEd_Delete(ConvexGraphHelper::Instance(), graph, &args);
        graph = following;
    }
}

void AIManager::RemoveAllNavMeshes() {
    ObjectCreateArgs args{1, sceneIndex};
    for (NavMesh* mesh = navMeshes.Head(); mesh;) {
        NavMesh* following = mesh->Next();
        NavEd_Delete(NavMeshHelper::Instance(), mesh, &args);
        mesh = following;
    }
}

void AIManager::RemoveLocatorsByFlags(uint32_t mask) {
    ObjectCreateArgs args{1, sceneIndex};
    for (AIConvexLocator* locator = locators.Head(); locator;) {
        AIConvexLocator* following = locator->Next();
        // One shared bit is enough: mask 0x6 removes a locator with flags 0x2. A mask of 0 removes
        // none.
        if (locator->flags & mask)
            NavEd_Delete(AIConvexLocatorHelper::Instance(), NavEd_Handle(locator), &args);
        locator = following;
    }
}

void AIManager::RemoveLocatorLink(AIConvexLocatorLink* link) {
    if (!link)
        return;
    ObjectCreateArgs args{1, sceneIndex};
    NavEd_Delete(AIConvexLocatorLinkHelper::Instance(), NavEd_Handle(link), &args);
}

void AIManager::RemoveRuntimeObjects(uint32_t what) {
    ObjectCreateArgs args{1, sceneIndex};
    // Run-time edges go when either bit is set, whatever they were made for. With 0x2 alone, the
    // run-time edges and areas go while the locator links stay; with 0x4 alone, this sweep is
    // skipped.
    if (what & (kAIRemoveLocatorLinks | kAIRemoveAreas))
        for (ConvexGraph* graph = graphs.Head(); graph; graph = graph->Next())
            for (ConvexNode* node = graph->FirstNode(); node; node = node->Next())
                for (ConvexEdge* edge = node->edges.Head(); edge;) {
                    ConvexEdge* following = edge->Next();
                    if (edge->IsRuntime())
                        ConvexEdge_Delete(edge);
                    edge = following;
                }
    if (what & kAIRemoveLocatorLinks)
        for (AIConvexLocatorLink* link = locatorLinks.Head(); link;) {
            AIConvexLocatorLink* following = link->Next();
            if (link->IsRuntime())
                RemoveLocatorLink(link);
            link = following;
        }
    if (what & kAIRemoveAreas)
        for (AIConvexArea* area = areas.Head(); area;) {
            AIConvexArea* following = area->Next();
            if (area->IsRuntime())
                NavEd_Delete(AIConvexAreaHelper::Instance(), NavEd_Handle(area), &args);
            area = following;
        }
    if (what & kAIRemoveNodes) {
        // Cleared before any node is freed, so that the list never holds pointers to deleted
        // nodes.
        runtimeNodes.Clear();
        for (ConvexGraph* graph = graphs.Head(); graph; graph = graph->Next()) {
            // Removing a node empties the grid's cells and takes the grid out
            // of use: a grid that was in use is rebuilt afterwards.
            const bool hadGrid = graph->gridEntryCount > 0;
            bool emptied = false;
            // Only pointers to run-time nodes are dropped; locators and creatures on static nodes
            // keep their place. It must precede the loop, which takes those nodes out of the
            // graph's list.
            NavMakingForgetNodesOf(this, graph, true);
            for (ConvexNode* node = graph->FirstNode(); node;) {
                ConvexNode* following = node->Next();
                if (node->IsRuntime()) {
                    if (pickedNode == node)
                        pickedNode = nullptr;
                    // A dynamic node is deleted directly and without an announcement, so the edges
                    // leading to it are removed first; otherwise they would point at freed memory.
                    // Other nodes go through the node interface with the graph as parent.
                    if (node->kind == kConvexNodeDynamic) {
                        graph->DeleteEdgesTo(node);
                        delete node;  // leaves both of the graph's lists
                    } else {
                        NavEd_Delete(ConvexNodeHelper::Instance(), node, &args, graph);
                        // Only this branch asks for a new grid; removing dynamic nodes alone
                        // leaves the grid as it is.
                        emptied = true;
                    }
                }
                node = following;
            }
            // The rebuild waits until the loop is over, so it runs once per graph however many
            // nodes went. A graph that had no grid in use does not get one here.
            if (emptied && hadGrid)
                graph->RebuildGrid();
        }
    }
}
