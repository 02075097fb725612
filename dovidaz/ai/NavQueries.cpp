/*
 * Answers look-ups on a scene's AI manager: the graph node along, below or nearest to a point, the
 * nodes, edges and groups that match a value, and placed objects by index, name or save id. Apart
 * from the grid look-ups these walk the manager's lists in order. The downward queries build on
 * each other: FindNodeForCharacter picks start and reach, FindNodeBelow makes a vertical vector
 * and FindNodeAlong tests every graph. GetDynamicNodeFor and PickNode also change state, the first
 * by adding a node, the second by storing the pick on the manager of the editor's current scene.
 */
#include "dovidaz/ai/NavKeeper.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vugeom.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cstring>

namespace {

constexpr float kNavQueriesLargest = 3.4028235e38f;

VuVec NavQueriesVec(float x, float y, float z, float w) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// The world's down vector.
VuVec NavQueriesDown() { return NavQueriesVec(0.0f, -1.0f, 0.0f, 0.0f); }

// The i-th element of an intrusive list, walked from the nearer end; null
// out of range.
template <class T>
T* NavQueriesNth(const CSListHeader<T>& list, int32_t i) {
    const int32_t count = list.Count();
    if (i < 0 || i >= count)
        return nullptr;
    if (i < count / 2) {
        T* t = list.Head();
        for (int32_t k = 0; k < i && t; ++k)
            t = t->Next();
        return t;
    }
    T* t = list.Tail();
    for (int32_t k = count - 1; k > i && t; --k)
        t = t->Prev();
    return t;
}

// A 16-character record name with its zero, for the name look-ups.
using NavQueriesName = char[kAIRecordNameSize + 1];

bool NavQueriesSameName(const char* a, const char* b, bool matchCase) {
    return matchCase ? std::strcmp(a, b) == 0 : QoStrICmp(a, b) == 0;
}

// The nearest point of the node's outline (its sides) to the point and
// its distance; false for a node without vertices.
bool NavQueriesOutlineDistance(const ConvexNode* node, const VuVec& point, float* distance,
                               VuVec* nearest) {
    const int32_t n = node->vertexCount;
    if (n <= 0 || !node->vertices)
        return false;
    // Measures to the sides, not the area: a point in the middle of a node is as far away as its
    // closest side, not at 0.
    float best = kNavQueriesLargest;
    for (int32_t j = 0; j < n; ++j) {
        // Side j runs from the vertex before j to j; for j = 0 that is the last vertex, which
        // closes the outline.
        const VuVec& a = node->vertices[j == 0 ? n - 1 : j - 1];
        const VuVec& b = node->vertices[j];
        const VuVec side = NavQueriesVec(b.x - a.x, b.y - a.y, b.z - a.z, 0.0f);
        VuVec closest;
        const float d = Geo_PointSegmentDistance(&a, &side, &point, &closest);
        if (d < best) {
            best = d;
            *nearest = closest;
        }
    }
    *distance = best;
    // False when no distance was below the start value, as with distances that are not numbers;
    // *nearest is then unwritten.
    return best < kNavQueriesLargest;
}

// The running best of FindNearestNode.
struct NavQueriesNearest {
    NavQueriesNearest(const VuVec* p, uint32_t m) : point(p), mask(m) {}

    const VuVec* point;
    uint32_t mask;
    float distance = kNavQueriesLargest;
    ConvexNode* node = nullptr;
    VuVec nearest;

    // Measures the node when it qualifies; true when it did.
    bool Try(ConvexNode* n) {
        // A zero mask accepts any zones; otherwise one shared bit is enough. Closed nodes are
        // refused whatever the mask.
        if (!n || n->kind != kConvexNodeStatic || (n->zones & kConvexNodeClosedZone) ||
            (mask && !(n->zones & mask)))
            return false;
        float d;
        VuVec at;
        if (!NavQueriesOutlineDistance(n, *point, &d, &at))
            return false;
        // The best carries over from cell to cell and graph to graph; on a tie the node measured
        // first stays. The result is true even when the node is not nearer, which tells the grid
        // search that this cell held a candidate.
        if (d < distance) {
            distance = d;
            node = n;
            nearest = at;
        }
        return true;
    }
    bool TryCell(const CMList<ConvexNode*>* cell) {
        // The |= below runs Try on every entry; a short-circuiting || would stop at the first
        // qualifying node and miss nearer ones in the cell.
        bool any = false;
        if (cell)
            for (auto* l = cell->Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
                any |= Try(l->value);
        return any;
    }
};

// The point's cell, then its eight neighbours in a fixed order, until a
// cell gives a qualifying node; true when one did.
bool NavQueriesNearestInGrid(const ConvexGraph* g, NavQueriesNearest* search) {
    static constexpr int32_t kOffsets[8][2] = {{-1, 0},  {0, -1}, {1, 0},  {0, 1},
                                               {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const QoListGrid<ConvexNode*>& grid = g->nodeStore;
    const VuVec& p = *search->point;
    const int32_t column = grid.ColumnOf(p.x);
    const int32_t row = grid.RowOf(p.z);
    // One qualifying node ends the search here, so a closer node listed only in a neighbouring
    // cell is not considered.
    if (search->TryCell(grid.CellAt(grid.CellIndexXZ(column, row))))
        return true;
    for (const auto& o : kOffsets) {
        const int32_t index = grid.NeighbourIndex(column, row, o[0], o[1]);
        if (index >= 0 && search->TryCell(grid.CellAt(index)))
            return true;
    }
    return false;
}

// The texts of the index-to-name look-ups, kept until the next call.
NavQueriesName g_navQueriesLocatorName;
// Locator and set names have separate buffers, so one of each can be held at once, but a second
// locator name overwrites the first, whichever manager is asked.
NavQueriesName g_navQueriesSetName;

}  // namespace

ConvexNode* AIManager::FindNodeAlong(const VuVec& point, const VuVec& vector) {
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    float best = kNavQueriesLargest;
    ConvexNode* found = nullptr;
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        g->FindNodeHit(point, vector, &best, &found);
    return found;
}

ConvexNode* AIManager::FindNodeBelow(const VuVec& point, const VuVec& down) {
    VuVec start;
    start.Set(point.x, point.y + 0.1f, point.z, point.w);
    VuVec vector;
    vector.Set(0.0f, down.y - 0.1f, 0.0f, 0.0f);
    return FindNodeAlong(start, vector);
}

ConvexNode* AIManager::FindNodeBelowDefault(const VuVec& point) {
    return FindNodeBelow(point, NavQueriesDown());
}

ConvexNode* AIManager::FindNearestNode(const VuVec& point, uint32_t mask, VuVec* out) {
    NavQueriesNearest search(&point, mask);
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next()) {
        // The whole node list is walked only when the grid is empty or the cells tried gave no
        // candidate, so a point far from the graph can still get an answer.
        if (g->NodeCount() > 0 && g->gridEntryCount > 0 && NavQueriesNearestInGrid(g, &search))
            continue;
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            search.Try(n);
    }
    if (search.node && out)
        *out = search.nearest;
    return search.node;
}

ConvexDynamicNode* AIManager::FindNodeByOwner(const ConvexNodeOwner* object) const {
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (auto* l = g->dynamicNodes.Head(); l; l = CMList<ConvexDynamicNode*>::NodeOf(l->next))
            if (l->value && l->value->owner == object)
                return l->value;
    return nullptr;
}

// Asking again for the same object returns the node made the first time. New nodes go to the first
// graph, so without any graph the answer is null.
ConvexDynamicNode* AIManager::GetDynamicNodeFor(ConvexNodeOwner* object) {
    if (ConvexDynamicNode* found = FindNodeByOwner(object))
        return found;
    ConvexGraph* first = graphs.Head();
    if (!first)
        return nullptr;
    ConvexDynamicNode* node = new ConvexDynamicNode(first, object);
    auto* listed = first->dynamicNodes.Tail();
    if (node && !(listed && listed->value == node)) {  // unlisted: it would never be found again
        delete node;
        return nullptr;
    }
    return node;
}

ConvexNode* AIManager::FindNodeForCharacter(void* thing, const VuVec& position, bool onPlatform) {
    VuVec probe;
    QoVec hooked;
    // A hooked point is lowered by 0.1, which cancels the lift in FindNodeBelow, so its search
    // starts at the hook's own height. The plain position is lifted here and again there: y 5 with
    // factor 2 searches from 5.2 down to 3.1.
    if (AIHost_ProbePoint && AIHost_ProbePoint(thing, &hooked))
        probe.Set(hooked.x, hooked.y - 0.1f, hooked.z, 1.0f);
    else
        probe.Set(position.x, position.y + 0.1f, position.z, position.w);
    VuVec down = NavQueriesDown();
    float factor;
    if (AIHost_ProbeFar && AIHost_ProbeFar(thing)) {
        factor = 100.0f;
    } else if (onPlatform || !AIHost_ProbeScale) {
        factor = 2.0f;
    } else {
        // A scale of 0.5 gives -0.5, which is held at -0.8 and times 1.5 reaches 1.2 down; a scale
        // of 2 reaches 3 down.
        const float y = down.y * AIHost_ProbeScale(thing);
        down.y = y < -0.8f ? y : -0.8f;  // also for an answer that is no number
        factor = 1.5f;
    }
    const VuVec vector = NavQueriesVec(down.x * factor, down.y * factor, down.z * factor, 0.0f);
    return FindNodeBelow(probe, vector);
}

// *node is written even when nothing is found, so it ends null; *graphPosition keeps its former
// value in that case.
void AIManager::PlaceCharacterOnGraph(void* thing, const VuVec& position, bool onPlatform,
                                      ConvexNode** node, VuVec* graphPosition) {
    ConvexNode* found = FindNodeForCharacter(thing, position, onPlatform);
    if (node)
        *node = found;
    if (!found || !graphPosition)
        return;
    VuVec p = NavQueriesVec(position.x, position.y + 0.02f, position.z, position.w);
    found->ProjectOnto(&p);
    *graphPosition = p;
}

bool AIManager::IsSearchOwner(const void* creature) const {
    if (!creature)
        return false;  // an idle search has no owner: nobody is its owner
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        if (g->search.owner == creature)
            return true;
    return false;
}

int32_t AIManager::PickNode(const VuVec& point, const VuVec& direction) {
    pickedNode = nullptr;
    // The pick is stored on the manager of the editor's current scene, which need not be this one;
    // the old picks of both are cleared first, so a miss leaves no stale node.
    AIManager* scene = ForScene(g_levelEditor.currentSceneSlot);
    if (!scene)
        return 0;
    scene->pickedNode = nullptr;
    const float length =
        QoSqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.0f))
        return 0;  // no direction: nothing to aim along
    // The direction's length does not matter: (0, 0, 2) has scale 500 and becomes (0, 0, 1000).
    // best is a fraction of that vector, so 0.25 puts the picked point 250 units along.
    const float scale = 1000.0f / length;
    const VuVec delta =
        NavQueriesVec(direction.x * scale, direction.y * scale, direction.z * scale, 0.0f);
    float best = kNavQueriesLargest;
    ConvexNode* hit = nullptr;
    for (ConvexGraph* g = scene->graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next()) {
            Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
            PolyPlane_ChooseUp();
            PolyPlane_SetHandedness(0);
            if (n->IntersectSegment(point, delta, &best))
                hit = n;
        }
    if (!hit)
        return 0;
    scene->pickedNode = hit;
    scene->pickedPoint = NavQueriesVec(point.x + delta.x * best, point.y + delta.y * best,
                                       point.z + delta.z * best, 1.0f);
    return 1;
}

// Appends without clearing the list. Zero for flags or data switches that test off; with both
// given, an edge must share a flag bit and hold the exact data.
void AIManager::CollectEdges(ConvexEdgePtrList* list, uint32_t flags, uint32_t data) {
    if (!list)
        return;
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
                if ((!flags || (e->flags & flags)) && (!data || e->data == data))
                    list->AddTail(e);
}

void AIManager::CollectNodesByData(CMList<ConvexNode*>* list, uint32_t data) {
    if (!list)
        return;
    // Here 0 is an ordinary value: it collects the nodes whose data is 0, unlike the data filter
    // of CollectEdges.
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            if (n->data == data)
                list->AddTail(n);
}

void AIManager::FindEdgeGroupsHolding(CMList<Game_ConvexEdgePtrList*>* list,
                                      const ConvexEdge* edge) {
    if (!list)
        return;
    // This list is emptied first, so results from an earlier call are not kept, unlike in
    // CollectEdges.
    list->Clear();
    for (Game_ConvexEdgePtrList* group = edgeGroups.Head(); group; group = group->Next())
        if (group->HasEdge(edge))
            list->AddTail(group);
}

Game_ConvexEdgePtrList* AIManager::FindEdgeGroupByName(const char* name) const {
    if (!name)
        return nullptr;
    for (Game_ConvexEdgePtrList* group = edgeGroups.Head(); group; group = group->Next())
        if (group->GetName() && QoStrICmp(group->GetName(), name) == 0)
            return group;
    return nullptr;
}

AIConvexLocator* AIManager::GetLocatorByIndex(int32_t i) const {
    return NavQueriesNth(locators, i);
}
AIConvexLocatorSet* AIManager::GetLocatorSetByIndex(int32_t i) const {
    return NavQueriesNth(locatorSets, i);
}
AIConvexCreature* AIManager::GetCreatureByIndex(int32_t i) const {
    return NavQueriesNth(creatures, i);
}
AIConvexArea* AIManager::GetAreaByIndex(int32_t i) const { return NavQueriesNth(areas, i); }

int32_t AIManager::IndexOfLocator(const AIConvexLocator* locator) const {
    return locators.IndexOf(const_cast<AIConvexLocator*>(locator));
}
int32_t AIManager::IndexOfLocatorSet(const AIConvexLocatorSet* set) const {
    return locatorSets.IndexOf(const_cast<AIConvexLocatorSet*>(set));
}

// -1 stands for "no locator" and has a text of its own; any other index out of range gives null,
// which callers must expect.
const char* AIManager::GetLocatorNameByIndex(int32_t i) const {
    if (i == -1)
        return "NULL:No Locator";
    const AIConvexLocator* locator = GetLocatorByIndex(i);
    if (!locator)
        return nullptr;
    AIRecordName_Get(locator->fixedName, g_navQueriesLocatorName);
    return g_navQueriesLocatorName;
}

const char* AIManager::GetLocatorSetNameByIndex(int32_t i) const {
    if (i == -1)
        return "NULL:No Locator Set";
    const AIConvexLocatorSet* set = GetLocatorSetByIndex(i);
    if (!set)
        return nullptr;
    AIRecordName_Get(set->fixedName, g_navQueriesSetName);
    return g_navQueriesSetName;
}

AIConvexLocator* AIManager::FindLocatorBySaveId(int32_t id) const {
    // -1 is the save id of a locator that has none: it names nothing, and
    // neither does an id beyond 16 bits.
    if (id < -32768 || id > 0xFFFF || uint16_t(id) == 0xFFFF)
        return nullptr;
    // Both sides are cut to 16 bits, so an id may come signed or unsigned: 40000 and -25536 find
    // the same locator.
    for (AIConvexLocator* l = locators.Head(); l; l = l->Next())
        if (uint16_t(l->saveIndex) == uint16_t(id))
            return l;
    return nullptr;
}

AIConvexLocator* AIManager::FindLocatorByName(const char* name, bool matchCase) const {
    if (!name)
        return nullptr;
    NavQueriesName fixed;
    for (AIConvexLocator* l = locators.Head(); l; l = l->Next()) {
        const char* own = l->GetLongName();
        // With gameDataFlag set the fixed record name is compared instead of the long one, so a
        // searched name of more than 16 characters cannot match.
        if (gameDataFlag) {
            AIRecordName_Get(l->fixedName, fixed);
            own = fixed;
        }
        if (NavQueriesSameName(own, name, matchCase))
            return l;
    }
    return nullptr;
}

AIConvexLocatorSet* AIManager::FindLocatorSetByName(const char* name, bool matchCase) const {
    if (!name)
        return nullptr;
    NavQueriesName fixed;
    for (AIConvexLocatorSet* s = locatorSets.Head(); s; s = s->Next()) {
        AIRecordName_Get(s->fixedName, fixed);
        if (NavQueriesSameName(fixed, name, matchCase))
            return s;
    }
    return nullptr;
}

AIConvexLocatorLink* AIManager::FindLocatorLink(const AIConvexLocator* root,
                                                const AIConvexLocator* destination,
                                                bool eitherWay) const {
    // Links have a direction: one from A to B is found for root B and destination A only with
    // eitherWay. The first in list order is returned.
    for (AIConvexLocatorLink* l = locatorLinks.Head(); l; l = l->Next())
        if ((l->root == root && l->destination == destination) ||
            (eitherWay && l->root == destination && l->destination == root))
            return l;
    return nullptr;
}

void AIManager::FindLocatorLinks(CMList<AIConvexLocatorLink*>* list, const AIConvexLocator* a,
                                 const AIConvexLocator* b, bool both) const {
    if (!list)
        return;
    for (AIConvexLocatorLink* l = locatorLinks.Head(); l; l = l->Next())
        if ((l->root == a && l->destination == b) || (both && l->root == b && l->destination == a))
            list->AddTail(l);
}

AIConvexLocator* AIManager::FindRespawnLocator(const VuVec& point) const {
    if (!respawnGrid)
        return nullptr;
    const QoListGrid<AIConvexLocator*>& grid = respawnGrid->grid;
    const CMList<AIConvexLocator*>* cell =
        grid.CellAt(grid.CellIndexXZ(grid.ColumnOf(point.x), grid.RowOf(point.z)));
    if (!cell)
        return nullptr;
    AIConvexLocator* found = nullptr;
    for (auto* n = cell->Head(); n; n = CMList<AIConvexLocator*>::NodeOf(n->next)) {
        AIConvexLocator* l = n->value;
        if (!l)
            continue;
        const float dx = point.x - l->position.x;
        const float dz = point.z - l->position.z;
        if (dx * dx + dz * dz > l->radius * l->radius)
            continue;
        // Height 0 or less means no vertical limit. Otherwise both ends are excluded: base 2 and
        // height 3 accept y 4 but not 2 or 5.
        if (l->height > 0.0f && !(point.y > l->position.y && point.y < l->position.y + l->height))
            continue;
        // No early exit: where locators overlap, the last one in the cell's list wins.
        found = l;
    }
    return found;
}

int32_t AIManager::CountObjects() const {
    return locators.Count() + locatorLinks.Count() + locatorSets.Count() + creatures.Count() +
           areas.Count() + doors.Count();
}

// The world of the owner's physics manager comes first; the AI manager's own world, possibly null,
// is used when any link of that chain is absent.
PholmWorld* AIManager::GetPhysicsWorld() const {
    if (owner && owner->pholmManager && owner->pholmManager->world)
        return owner->pholmManager->world;
    return physicsWorld;
}
