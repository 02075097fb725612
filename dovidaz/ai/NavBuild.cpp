/*
 * Turns a convex graph and the level's locators, custom nodes, locator links and groupers into
 * linked run-time navigation data. FinaliseGraph runs the whole pass: nodes first, then their
 * numbering and grid, then the placing of locators and creatures, and last links, blocks and edge
 * groups. Each stage reads what earlier ones left behind, so the order matters. When a node is
 * linked again, the manager's edgeSaveList hands stored values to new edges that lie on saved
 * ones. The polygon plane and handedness are shared settings that must be in place before linking
 * or triangulating.
 */
#include "dovidaz/ai/NavBuild.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyEars.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cstdio>

namespace {

// How closely a new edge must lie on a saved one to take back its values.
constexpr float kNavBuildOnSegment = 1.0f / 8388608.0f;  // 2^-23
// A locator node lies this far below its locator.
constexpr float kNavBuildLocatorDrop = 0.01f;
// The longest edge-group name a locator link gives.
constexpr int32_t kNavBuildGroupNameMax = 31;

// The data word that names the object a run-time node was made for: the low
// half of its address (objects of one pool are told apart by it).
uint32_t NavBuildObjectWord(const void* object) {
    // The cast keeps 32 bits: an address of 0x123456780 gives the word 0x23456780.
    return uint32_t(reinterpret_cast<uintptr_t>(object));
}

// A link end: the centre of a dynamic node at that end, else the stored point.
VuVec NavBuildLinkEnd(const ConvexNode* node, const VuVec& stored) {
    VuVec at = stored;
    if (node && node->kind == kConvexNodeDynamic)
        const_cast<ConvexNode*>(node)->GetCentre(&at);
    return at;
}

// The segment an edge covers: a plain edge its two points, a link its two
// ends (see NavBuildLinkEnd).
void NavBuildEdgeSegment(const ConvexEdge* edge, VuVec* a, VuVec* b) {
    if (edge->kind == kConvexEdgePlain) {
        *a = edge->minPoint;
        *b = edge->maxPoint;
        return;
    }
    *a = NavBuildLinkEnd(edge->owner, edge->minPoint);
    *b = NavBuildLinkEnd(edge->destination, edge->maxPoint);
}

// Whether the edge is one of the node's edges.
bool NavBuildNodeHolds(const ConvexNode* node, const void* edge) {
    if (!node)
        return false;
    // The pointer is compared but not read, so a caller may pass an edge that has since been
    // deleted.
    for (ConvexEdge* e = node->edges.Head(); e; e = e->Next())
        if (e == edge)
            return true;
    return false;
}

// The name a locator's node is called after: its long name, else its
// 16-character name.
void NavBuildLocatorName(const AIConvexLocator* locator, char* out, size_t size) {
    const char* text = locator->GetLongName();
    if (text && *text) {
        // The text goes in as an argument, so a percent sign in a name is not taken as a format; a
        // name that is too long is cut and still terminated.
        std::snprintf(out, size, "%s", text);
        return;
    }
    // One char more than the stored name, which leaves room for the terminator.
    char fixed[kAIRecordNameSize + 1];
    AIRecordName_Get(locator->fixedName, fixed);
    std::snprintf(out, size, "%s", fixed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Edge save records

EdgeSaveRecord::~EdgeSaveRecord() {
    groups.Clear();
    // Save takes the name from g_aiNavPool, so it goes back to that pool, and only while the pool
    // exists.
    if (name && g_aiNavPool)
        ShortString_Free(g_aiNavPool, name);
    name = nullptr;
}

// Copies the edge's values into a record of its own, so they can be used after the edge is gone. A
// null edge saves nothing and returns false.
bool EdgeSaveList::Save(const ConvexEdge* edge, AIManager* manager) {
    if (!edge)
        return false;
    EdgeSaveRecord* record = new EdgeSaveRecord;
    if (!record)
        return false;
    record->cost = edge->cost;
    record->flags = edge->flags;
    record->minPoint = edge->minPoint;
    record->maxPoint = edge->maxPoint;
    record->data = edge->data;
    if (edge->name && g_aiNavPool)
        ShortString_Set(g_aiNavPool, &record->name, edge->GetNameText());
    // The record remembers which groups held the edge, so a new edge can join them again. Without
    // a manager the list stays empty.
    if (manager)
        manager->FindEdgeGroupsHolding(&record->groups, edge);
    InsertAfter(record, nullptr);
    return true;
}

void EdgeSaveList::Clear() { DeleteAll(); }

// ---------------------------------------------------------------------------
// Linking nodes

void ConvexNode::LinkToNeighbours(AIManager* manager) {
    if (!graph)
        return;
    // The old edges go first; otherwise linking again would add a second set beside them.
    SaveAndDeleteEdges();
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    // Without a manager or a save list the node is still linked, but its new edges keep the values
    // LinkTo gave them.
    EdgeSaveList* saved = manager ? manager->edgeSaveList : nullptr;
    for (ConvexNode* other = graph->FirstNode(); other; other = other->Next()) {
        if (other == this || other->kind != kConvexNodeStatic)
            continue;
        ConvexEdge* edge = LinkTo(other, 0.0f);
        if (edge && saved) {
            for (EdgeSaveRecord* r = saved->Head(); r; r = r->Next()) {
                // Both ends of the new edge must lie on the saved segment, so a shorter piece
                // matches too: with a segment saved from 0 to 10 on a line, an edge from 2 to 5
                // takes its values and one from 8 to 12 does not.
                if (!Poly_IsCollinearBetween(r->minPoint, r->maxPoint, edge->minPoint,
                                             kNavBuildOnSegment) ||
                    !Poly_IsCollinearBetween(r->minPoint, r->maxPoint, edge->maxPoint,
                                             kNavBuildOnSegment))
                    continue;
                // Flags are merged, so those LinkTo has set stay; cost, name and data are replaced
                // outright.
                edge->flags |= r->flags;
                edge->cost = r->cost;
                edge->SetName(r->name ? ShortString_Text(r->name) : nullptr);
                edge->data = r->data;
                for (auto* l = r->groups.Head(); l;
                     l = CMList<Game_ConvexEdgePtrList*>::NodeOf(l->next))
                    if (!l->value->HasEdge(edge))
                        l->value->AddEdge(edge);
                // The first matching record wins. It stays in the list, so when an edge has been
                // split, each piece can take the same values.
                break;
            }
        }
        // The way back is a separate link, made from the other node; saved values are applied
        // above to the outgoing edge alone.
        other->LinkTo(this, 0.0f);
    }
}

void AIManager::LinkNodes(const CMList<ConvexNode*>& nodes) {
    for (auto* l = nodes.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
        if (l->value)
            l->value->LinkToNeighbours(this);
}

// ---------------------------------------------------------------------------
// Run-time nodes

void AIManager::SendLevelEvent(int32_t eventId) {
    ThingManager* level = owner;
    // Without an owner the level is looked up by scene index, where -1 is accepted as well.
    if (!level && sceneIndex >= -1 && sceneIndex < kLevelEditorSceneSlots) {
        ThingManager* scene = g_levelEditor.GetSceneData(sceneIndex);
        // The scene counts only if this manager is its AI manager, so the event does not go to
        // another level's listeners.
        if (scene && scene->GetObjectManager(kEdPlaceableKindAI) == this)
            level = scene;
    }
    if (!level)
        return;
    FrameworkEventData record;
    record.eventId = 0;
    record.channelMask = 0xFFFFFFFFu;
    record.managerId = -1;
    record.payload = reinterpret_cast<uintptr_t>(this);
    FrameworkBroadcastEvent(&level->listeners, eventId, &record);
}

// Old run-time nodes go before the event, and linking comes after it, so that nodes listeners add
// to runtimeNodes during the event are linked too.
void AIManager::RebuildRuntimeNodes() {
    RemoveRuntimeObjects(kAIRemoveNodes);
    SendLevelEvent(kAIEventRuntimeNodes);
    LinkNodes(runtimeNodes);
    AddLocatorNodes();
    BuildCustomNodeAreas();
}

// Gives each flagged locator a flat square node as wide as its bound. With the locator at (10, 2,
// 5) and a radius of 3, the corners run from (7, 1.99, 2) to (13, 1.99, 8).
void AIManager::AddLocatorNodes() {
    for (AIConvexLocator* locator = locators.Head(); locator; locator = locator->Next()) {
        if (!(locator->flags & AIConvexLocator::kKeepFixedNode))
            continue;
        VuVec p;
        locator->GetPosition(&p);
        const float r = locator->GetBoundRadius();
        const float y = p.y - kNavBuildLocatorDrop;
        VuVec corners[4];
        corners[0].Set(p.x - r, y, p.z - r, 1.0f);
        corners[1].Set(p.x - r, y, p.z + r, 1.0f);
        corners[2].Set(p.x + r, y, p.z + r, 1.0f);
        corners[3].Set(p.x + r, y, p.z - r, 1.0f);
        CMList<VuVec*> outline;
        // The outline holds pointers into the corners array, so the array has to stay alive until
        // AddCustomNode returns.
        for (VuVec& c : corners)
            outline.AddTail(&c);
        char locatorName[256];
        NavBuildLocatorName(locator, locatorName, sizeof locatorName);
        // Room for the longest case: 255 characters of locator name, 9 of suffix and the
        // terminator make 265.
        char nodeName[300];
        std::snprintf(nodeName, sizeof nodeName, "%s_loc_node", locatorName);
        ConvexNode* node = AddCustomNode(outline, nodeName, NavBuildObjectWord(locator));
        // A null result is stored as well, which drops any earlier node; BuildLocatorLinks passes
        // over locators whose graphNode is null.
        locator->graphNode = node;
        locator->recordNode = node;
    }
}

namespace {

// A node of the custom node's points in the manager's first graph, with the
// custom node's zones, appended to `made`.
void NavBuildCustomNode(AIManager* manager, CustomConvexNode* custom, const CMList<VuVec*>& points,
                        const char* nodeName, CMList<ConvexNode*>* made) {
    ConvexNode* node = manager->AddCustomNode(points, nodeName, NavBuildObjectWord(custom));
    if (!node)
        return;
    // Merged, so zones the new node already has are kept.
    node->zones |= custom->zones;
    made->AddTail(node);
}

}  // namespace

// A convex custom node becomes one graph node and any other is cut into triangles, one node each.
// With no graph to hold them, nothing is made and LinkNodes gets an empty list.
void AIManager::BuildCustomNodeAreas() {
    CMList<ConvexNode*> made;
    if (graphs.Head()) {
        for (CustomConvexNode* c = customNodes.Head(); c; c = c->Next()) {
            char nodeName[300];
            if (c->convex) {
                CMList<VuVec*> outline;
                for (CustomConvexNodeVertex* v = c->vertices.Head(); v; v = v->Next())
                    outline.AddTail(&v->position);
                // Fewer than three corners enclose no area.
                if (outline.GetCount() < 3)
                    continue;
                std::snprintf(nodeName, sizeof nodeName, "%s_customnode", c->GetName());
                NavBuildCustomNode(this, c, outline, nodeName, &made);
                continue;
            }
            // IsInvalid leaves the outline installed as the current polygon
            // in the plane of the custom node's up axis.
            if (c->IsInvalid())
                continue;
            // Set after IsInvalid, which installs the polygon and its plane, and before the
            // triangulation that works in them.
            PolyPlane_SetHandedness(0);
            CMList<const VuVec*> triangles;
            if (!Poly_Triangulate(c, &triangles))
                continue;  // an outline without ears makes no node
            int32_t number = 0;
            // The list is flat, three corners to a triangle: an outline of six corners cut into
            // four triangles gives twelve entries. One or two left over at the end stop the loop.
            for (auto* l = triangles.Head(); l;) {
                auto* second = l ? CMList<const VuVec*>::NodeOf(l->next) : nullptr;
                auto* third = second ? CMList<const VuVec*>::NodeOf(second->next) : nullptr;
                if (!third)
                    break;
                CMList<VuVec*> corners;
                corners.AddTail(const_cast<VuVec*>(l->value));
                corners.AddTail(const_cast<VuVec*>(second->value));
                corners.AddTail(const_cast<VuVec*>(third->value));
                // The running number has at least two digits (00, 01 and so on), which tells the
                // pieces of one custom node apart.
                std::snprintf(nodeName, sizeof nodeName, "%s_%.2d_customnode", c->GetName(),
                              number++);
                NavBuildCustomNode(this, c, corners, nodeName, &made);
                l = CMList<const VuVec*>::NodeOf(third->next);
            }
        }
    }
    // Linking waits until all the pieces exist, so that those made early can also be matched with
    // those made later.
    LinkNodes(made);
}

// ---------------------------------------------------------------------------
// Locator links, groupers and edge groups

void AIManager::BuildLocatorLinks() {
    RemoveRuntimeObjects(kAIRemoveLocatorLinks | kAIRemoveAreas);
    SendLevelEvent(kAIEventLocatorLinksStart);
    for (AIConvexLocatorLink* l = locatorLinks.Head(); l; l = l->Next()) {
        // Cleared before the checks below, so a link that gets skipped does not keep a pointer to
        // the graph link of an earlier build.
        l->owner = nullptr;
        AIConvexLocator* root = l->root;
        AIConvexLocator* dest = l->destination;
        if (!root || !dest || !root->graphNode || !dest->graphNode)
            continue;
        ConvexNode* from = root->graphNode;
        ConvexNode* into = dest->graphNode;
        VuVec rootAt, destAt;
        root->GetPosition(&rootAt);
        dest->GetPosition(&destAt);
        ConvexLink* link = MakeGraphLink(from, into, rootAt, destAt, root->GetBoundRadius(),
                                         dest->GetBoundRadius(), root->height, dest->height,
                                         l->capabilityFlags, l->cost, l->data);
        if (!link)
            continue;
        l->owner = link;
        // The editor flag decides the permanent block on the plain edges from the root's node to
        // the destination's node. It is cleared as well as set, so the last locator link between
        // the same two nodes decides; edges the other way are left alone.
        const bool blocked = (l->editorFlags & 0x1) != 0;
        for (ConvexEdge* e = from->edges.Head(); e; e = e->Next())
            if (e->kind == kConvexEdgePlain && e->destination == into) {
                if (blocked)
                    e->flags |= kConvexEdgePermBlock;
                else
                    e->flags &= ~kConvexEdgePermBlock;
            }
        AnnounceGraphLink(link);
    }
    // Done before NumberEdges, so that the numbers are given to the edges that remain.
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        g->DeleteEdgesTo(nullptr);
    NumberEdges();
    SendLevelEvent(kAIEventLocatorLinksDone);
}

// Sets the block bit on plain edges that meet a blocking grouper and does not clear it elsewhere.
// It has to follow BuildLocatorLinks, which may clear the same bit.
void ConvexGraph::BlockGrouperEdges(AIManager* manager) {
    if (!manager)
        return;
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
            if (e->kind != kConvexEdgePlain)
                continue;
            for (Grouper* g = manager->groupers.Head(); g; g = g->Next())
                if ((g->rules & kGrouperRuleBlockEdges) &&
                    g->SegmentTest(e->minPoint, e->maxPoint) != 0)
                    e->flags |= kConvexEdgePermBlock;
        }
}

// Fills groups in two passes: one group for each edge-group grouper, holding the edges that meet
// it in any graph, then the groups named by locator links. A grouper that meets no edge still gets
// its group.
void AIManager::BuildEdgeGroups() {
    for (Grouper* grouper = groupers.Head(); grouper; grouper = grouper->Next()) {
        if (!(grouper->rules & kGrouperRuleEdgeGroup))
            continue;
        Game_ConvexEdgePtrList* group = NewEdgeGroup(false, 0);
        if (!group)
            continue;
        const char* name = grouper->GetName();
        group->SetName(name && *name ? name : kPlaceableNoName);
        for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
            for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
                for (ConvexEdge* e = n->edges.Head(); e; e = e->Next()) {
                    VuVec a, b;
                    NavBuildEdgeSegment(e, &a, &b);
                    if (grouper->SegmentTest(a, b) != 0)
                        group->AddEdge(e);
                }
    }
    for (AIConvexLocatorLink* l = locatorLinks.Head(); l; l = l->Next()) {
        // The owner is a graph link only when the root's node still holds it.
        if (!l->owner || !l->root || !NavBuildNodeHolds(l->root->graphNode, l->owner))
            continue;
        const char* groupName = l->GetEdgeGroup();
        if (!groupName || !*groupName)
            continue;
        char name[kNavBuildGroupNameMax + 1];
        // Cut to 31 characters before the search, so FindEdgeGroupByName and SetName use the same
        // text. Two longer names that agree in their first 31 characters share one group.
        std::snprintf(name, sizeof name, "%s", groupName);
        Game_ConvexEdgePtrList* group = FindEdgeGroupByName(name);
        if (!group) {
            group = NewEdgeGroup(false, 0);
            if (!group)
                continue;
            group->SetName(name);
        }
        ConvexEdge* link = static_cast<ConvexEdge*>(l->owner);
        // The group may come from the first pass and already hold this link, as links are tested
        // against the groupers too.
        if (!group->HasEdge(link))
            group->AddEdge(link);
    }
}

// ---------------------------------------------------------------------------
// Finalising

void AIManager::RelocateAll() {
    for (AIConvexLocator* l = locators.Head(); l; l = l->Next()) {
        // The moving owner goes too: with it kept, a locator that does not
        // snap would skip the search and be left without any node.
        l->graphNode = nullptr;
        l->movingOwner = nullptr;
        l->Relocate();
    }
    for (AIConvexCreature* c = creatures.Head(); c; c = c->Next()) {
        c->graphNode = nullptr;
        c->Relocate();
    }
}

void AIManager::FinaliseGraph(ConvexGraph* graph) {
    if (!graph)
        return;
    // Edge groups go (the last step rebuilds them); saved edges forget them.
    while (Game_ConvexEdgePtrList* group = edgeGroups.Head()) {
        // Saved records point at these groups and LinkToNeighbours follows those pointers, so each
        // group is taken out of the records before it is deleted. The inner loop runs until no
        // entry for it is left.
        edgeGroups.Remove(group);
        if (edgeSaveList)
            for (EdgeSaveRecord* r = edgeSaveList->Head(); r; r = r->Next())
                while (r->groups.Find(&group))
                    r->groups.RemoveValue(group);
        delete group;
    }
    graph->UnblockPlainEdges();
    RebuildRuntimeNodes();
    // Nodes numbered in list order, then the node grid.
    int32_t index = 0;
    // Numbered after the run-time nodes are rebuilt, since that step removes and adds nodes.
    for (ConvexNode* n = graph->FirstNode(); n; n = n->Next())
        n->index = index++;
    graph->RebuildGrid();
    // Must come before the locator links, which take their two ends from each locator's graphNode.
    RelocateAll();
    BuildLocatorLinks();
    graph->BlockGrouperEdges(this);
    // Comes last, because building the locator links removes the old ones and drops edges; groups
    // filled earlier could hold edges that are gone.
    BuildEdgeGroups();
}
