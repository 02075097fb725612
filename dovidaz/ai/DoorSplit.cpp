/*
 * Cuts the static graph nodes under a door along the door's outline and links the parts across it.
 * CutGraph gathers the nodes, splits their outlines by vertical planes and leaves the parts on the
 * door as coloured debug pieces; BuildGraph turns those pieces into nodes, deletes the nodes they
 * replace and joins pairs of classes with edges in both directions. A piece's colour carries its
 * class from the one to the other. Rings hold only addresses, and the points of a cut live in the
 * door's point store, so the store has to outlast the rings.
 */
#include "dovidaz/ai/DoorSplit.h"

#include "davade/qocore/qohelpers.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/PolyEars.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cstdio>
#include <new>

namespace {

constexpr int32_t kDoorSplitPointBytes = int32_t(sizeof(VuVec));
constexpr float kDoorSplitSame = 0.0001f;  // footprint points this close are one
constexpr int32_t kDoorSplitSamples = 100;
// Class 0 is what stays between the planes, 1 to 4 what the four side planes cut off, and 5 and 6
// the parts taken out of 3 and 4 by the line through the moved posts.
constexpr int32_t kDoorSplitClasses = 7;
// The debug colour of a rebuilt neighbour: near white, and no class number.
constexpr uint32_t kDoorSplitNeighbourColour = 0xFFEEEEEEu;

// Door pairs: the classes linked across the door; style 0 uses all eight,
// style 1 the first four, style 2 the first.
constexpr int32_t kDoorSplitPairs[8][2] = {{0, 1}, {2, 0}, {0, 3}, {0, 4},
                                           {5, 0}, {6, 0}, {5, 3}, {6, 4}};

// The ring handed to the output and to the list of its side.
void DoorSplitEmit(PolyRing* ring, bool positiveSide, PolyRingList* output, PolyRingList* positive,
                   PolyRingList* negative) {
    if (!output->AddTail(ring)) {
        delete ring;
        return;
    }
    if (PolyRingList* side = positiveSide ? positive : negative)
        side->AddTail(ring);
}

PolyRing* DoorSplitCopy(const PolyRing* ring) {
    PolyRing* copy = new (std::nothrow) PolyRing;
    if (copy && ring->Head() && !copy->CopyFrom(*ring, nullptr)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace

VuVec* PolyPointStore_Add(PolyPointStore* store, const QoVec& point) {
    if (!store || !g_aiNavPool)
        return nullptr;
    void* block = g_aiNavPool->AllocMem(kDoorSplitPointBytes, 16, nullptr);
    if (!block)
        return nullptr;
    // The point is built in a raw pool block, so it is given back with FreeMem and the same byte
    // count, here and in PolyPointStore_Free, not with delete.
    VuVec* v = new (block) VuVec;
    v->Set(point.x, point.y, point.z, 1.0f);
    if (!store->AddTail(v)) {
        g_aiNavPool->FreeMem(block, kDoorSplitPointBytes, false);
        return nullptr;
    }
    return v;
}

void PolyPointStore_Free(PolyPointStore* store) {
    if (!store)
        return;
    for (auto* l = store->Head(); l; l = PolyPointStore::NodeOf(l->next))
        if (l->value && g_aiNavPool)
            g_aiNavPool->FreeMem(l->value, kDoorSplitPointBytes, false);
    store->Clear();
}

void Poly_SplitByPlane(PolyRing* polygon, PolyRingList* output, const VuVec& point,
                       const VuVec& normal, PolyPointStore* store, PolyRingList* positive,
                       PolyRingList* negative) {
    if (!polygon || !output)
        return;
    // A ring that only touches the plane (vertices on it and on one side)
    // is not split: a split would give a part without area.
    int32_t above = 0;
    int32_t below = 0;
    for (auto* q = polygon->Head(); q; q = PolyRing::NodeOf(q->next)) {
        const float side = Poly_PlaneDistance(normal, *q->value, point);
        above += side > 0.0f ? 1 : 0;
        below += side < 0.0f ? 1 : 0;
    }
    if (above > 0 && below > 0) {
        // Ring 0 starts on the first vertex's side; the walk switches rings
        // at every crossing, which both rings share. A vertex on the plane
        // is the crossing itself.
        PolyRing* rings[2] = {new (std::nothrow) PolyRing, new (std::nothrow) PolyRing};
        bool whole = rings[0] && rings[1] && store;
        int32_t current = 0;
        // For the square (0,0), (4,0), (4,4), (0,4) and a plane at x = 1, the first side adds the
        // crossing (1,0) to both rings and switches to ring 1, which takes (4,0) and (4,4). The
        // third side adds (1,4) to both and switches back, and ring 0 takes (0,4). Ring 0 ends as
        // (0,0), (1,0), (1,4), (0,4), and both rings keep the polygon's direction.
        for (auto* q = polygon->Head(); q && whole; q = PolyRing::NodeOf(q->next)) {
            VuVec* a = q->value;
            VuVec* b = PolyRing_Next(polygon, q)->value;
            whole = rings[current]->AddTail(a) != nullptr;
            if (!whole || !Poly_SegmentCrossesPlane(normal, *a, *b, point))
                continue;
            QoVec crossing;
            if (Poly_PlaneDistance(normal, *a, point) == 0.0f) {
                whole = rings[current ^ 1]->AddTail(a) != nullptr;
            } else if (Poly_PlaneDistance(normal, *b, point) == 0.0f) {
                whole = rings[current]->AddTail(b) != nullptr;
            } else if (Poly_PlaneCrossing(normal, *a, *b, point, &crossing)) {
                VuVec* x = PolyPointStore_Add(store, crossing);
                whole = x && rings[0]->AddTail(x) && rings[1]->AddTail(x);
            }
            current ^= 1;
        }
        if (whole) {
            const bool firstAbove = Poly_AbovePlane(normal, *polygon->Head()->value, point);
            DoorSplitEmit(rings[0], firstAbove, output, positive, negative);
            DoorSplitEmit(rings[1], !firstAbove, output, positive, negative);
            return;
        }
        // Out of memory: the polygon goes on whole, on neither side.
        delete rings[0];
        delete rings[1];
        if (PolyRing* copy = DoorSplitCopy(polygon))
            DoorSplitEmit(copy, false, output, nullptr, nullptr);
        return;
    }
    // A polygon lying wholly on the plane has both counts at 0 and is filed with the negative
    // side.
    if (PolyRing* copy = DoorSplitCopy(polygon))
        DoorSplitEmit(copy, above > 0, output, positive, negative);
}

void PolyList_SplitByPlane(PolyRingList* list, const VuVec& point, const VuVec& normal,
                           PolyPointStore* store, PolyRingList* positive, PolyRingList* negative) {
    if (!list)
        return;
    if (positive)
        positive->Clear();
    // The parts join the tail, behind the polygons still to be split.
    for (int32_t n = list->Count(); n > 0; --n) {
        // The count was taken before the loop, so the parts added behind are not split again by
        // this plane. Deleting the ring leaves its points alone, which the parts still use.
        PolyRing* ring = list->Head()->value;
        list->Remove(list->Head());
        Poly_SplitByPlane(ring, list, point, normal, store, positive, negative);
        delete ring;
    }
}

void Poly_InsertPlaneCrossings(PolyRing* ring, const VuVec& point, const VuVec& normal,
                               PolyPointStore* store) {
    if (!ring)
        return;
    PolyRing::Node* sides[2] = {};
    VuVec* crossings[2] = {};
    int32_t found = 0;
    for (auto* q = ring->Head(); q; q = PolyRing::NodeOf(q->next)) {
        const VuVec& a = *q->value;
        const VuVec& b = *PolyRing_Next(ring, q)->value;
        if (!Poly_SegmentCrossesPlane(normal, a, b, point))
            continue;
        // An end on the plane is the crossing itself: nothing to add.
        VuVec* x = nullptr;
        QoVec crossing;
        if (Poly_PlaneDistance(normal, a, point) != 0.0f &&
            Poly_PlaneDistance(normal, b, point) != 0.0f &&
            Poly_PlaneCrossing(normal, a, b, point, &crossing))
            x = PolyPointStore_Add(store, crossing);
        if (found < 2) {
            sides[found] = q;
            crossings[found] = x;
        }
        ++found;
    }
    if (found != 2)
        return;
    // Nothing is inserted until the walk is over, so the walk never meets a vertex it added. A
    // crossing goes behind the start of its side, between the side's two ends.
    for (int32_t k = 0; k < 2; ++k)
        if (crossings[k])
            ring->AddAfter(crossings[k], sides[k]);
}

void PolyList_InsertPlaneCrossings(PolyRingList* list, const VuVec& point, const VuVec& normal,
                                   PolyPointStore* store) {
    if (!list)
        return;
    for (auto* l = list->Head(); l; l = PolyRingList::NodeOf(l->next))
        Poly_InsertPlaneCrossings(l->value, point, normal, store);
}

// ---------------------------------------------------------------------------
// Door cuts

namespace {

// The static node under a point: searched from 0.1 above it, 100.1 down.
ConvexNode* DoorSplitNodeUnder(AIManager* manager, const VuVec& at) {
    VuVec down;
    down.Set(0.0f, -100.0f, 0.0f, 0.0f);
    ConvexNode* node = manager->FindNodeBelow(at, down);
    return node && node->kind == kConvexNodeStatic ? node : nullptr;
}

// The stored point within 0.0001 (on every axis) of p, or p added.
VuVec* DoorSplitStore(PolyPointStore* store, const VuVec& p) {
    const QoVec within = {kDoorSplitSame, kDoorSplitSame, kDoorSplitSame};
    for (auto* l = store->Head(); l; l = PolyPointStore::NodeOf(l->next))
        if (Poly_WithinBox(*l->value, p, within))
            return l->value;
    return PolyPointStore_Add(store, p);
}

bool DoorSplitListed(const CMList<ConvexNode*>& list, ConvexNode* node) {
    return list.Find(&node) != nullptr;
}

// A vertical plane's normal: up × (to − from).
VuVec DoorSplitNormal(const VuVec& from, const VuVec& to) {
    // The direction decides which side is positive: from (0, 0, 0) to (2, 0, 0) gives (0, 0, -2),
    // so points with negative z are in front, and swapping the ends turns that round.
    VuVec n;
    n.Set(to.z - from.z, 0.0f, -(to.x - from.x), 0.0f);
    return n;
}

// Rings out of `from` that are listed in `positive` move to the tail of `to`.
void DoorSplitMove(PolyRingList* from, PolyRingList* positive, PolyRingList* to) {
    for (auto* l = positive->Head(); l; l = PolyRingList::NodeOf(l->next)) {
        // Taking the ring out of `from` keeps later planes from cutting it again and leaves it
        // with one owner. If `to` cannot take it, nothing owns it any more, so it is freed here.
        from->RemoveValue(l->value);
        if (!to->AddTail(l->value))
            delete l->value;
    }
    positive->Clear();
}

void DoorSplitPiece(AIConvexDoor* door, const PolyRing& ring, uint32_t colour) {
    AIConvexDoorPiece* piece = door->AddDebugPiece(nullptr, 0, colour);
    if (!piece)
        return;
    // The points are copied by value, so the piece does not depend on the point store or the
    // rings. One that runs out of memory is taken out whole, as a shortened outline would be a
    // different shape.
    for (auto* l = ring.Head(); l; l = PolyRing::NodeOf(l->next))
        if (!piece->points.AddTail(*l->value)) {
            door->debugLines.Remove(piece);
            delete piece;
            return;
        }
}

// Announced as deleted (0x8003), then deleted through its class interface.
void DoorSplitDeleteNode(ConvexNode* node) {
    ObjectCreateArgs args = NavEdHelpers_CreateArgs();
    NavEd_Delete(ConvexNodeHelper::Instance(), node, &args, node->graph);
}

}  // namespace

void AIConvexDoor::ClearWorkLists() {
    cutNodes.Clear();
    neighbourNodes.Clear();
    PolyPointStore_Free(&pointStore);
    ClearDebugLines();
}

void AIConvexDoor::CutGraph(int32_t mode) { CutGraph(AIManager::ForScene(GetSceneIndex()), mode); }

void AIConvexDoor::CutGraph(AIManager* manager, int32_t mode) {
    ClearWorkLists();
    if (!manager)
        return;
    const int32_t shape = style & 3;
    // The footprint: the four corners at the top (a circular door is cut
    // by the same square of its half-width and depth), then for style 0 the
    // posts moved by the extensions.
    VuVec corners[6];
    GetBoxOutline(size.y, corners);
    const VuVec leftPost = GetPostPosition(true);
    const VuVec rightPost = GetPostPosition(false);
    corners[4].Set(leftPost.x + leftOffset.x, leftPost.y + leftOffset.y, leftPost.z + leftOffset.z,
                   1.0f);
    corners[5].Set(rightPost.x + rightOffset.x, rightPost.y + rightOffset.y,
                   rightPost.z + rightOffset.z, 1.0f);
    const int32_t cornerCount = shape == kStyleBoxAndExtents ? 6 : 4;
    VuVec* stored[6] = {};
    bool under[6] = {};
    for (int32_t k = 0; k < cornerCount; ++k) {
        ConvexNode* node = DoorSplitNodeUnder(manager, corners[k]);
        under[k] = node != nullptr;
        // The corner is moved onto the node's surface, so that the point fits the outlines it is
        // inserted into later. With no node below, or no projection, the entry stays null and is
        // skipped there.
        VuVec p = corners[k];
        if (node && node->ProjectOnto(&p))
            stored[k] = DoorSplitStore(&pointStore, p);
    }
    if (shape == kStyleBoxAndExtents &&
        (!under[0] || !under[1] || !under[2] || !under[3] || under[4] || under[5]))
        return;  // cuts nothing

    // The nodes under the door's lines, those that reach above its top or
    // below its base left out.
    const int32_t lines[3][2] = {{0, 3}, {1, 2}, {4, 5}};
    const int32_t lineCount = shape == kStyleLine ? 1 : shape == kStyleBox ? 2 : 3;
    for (int32_t i = 0; i < lineCount; ++i) {
        const VuVec& a = corners[lines[i][0]];
        const VuVec& b = corners[lines[i][1]];
        for (int32_t s = 0; s < kDoorSplitSamples; ++s) {
            const float f = float(s) * 0.01f;
            VuVec p;
            p.Set(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f);
            ConvexNode* node = DoorSplitNodeUnder(manager, p);
            if (node && !DoorSplitListed(cutNodes, node))
                cutNodes.AddTail(node);
        }
    }
    const float base = position.y;
    const float top = position.y + size.y;
    // Remove returns the node to go on with, so the loop must not step again after it. One vertex
    // outside is enough to drop a node, and the bounds are inclusive: base 2 and height 3 keep a
    // vertex at 5 and reject one at 5.01.
    for (auto* l = cutNodes.Head(); l;) {
        const ConvexNode* node = l->value;
        bool inside = true;
        for (int32_t i = 0; i < node->vertexCount && inside; ++i)
            inside = node->vertices[i].y <= top && node->vertices[i].y >= base;
        l = inside ? CMList<ConvexNode*>::NodeOf(l->next) : cutNodes.Remove(l);
    }
    if (!cutNodes.Head())
        return;
    // This has to follow the height test: a node dropped there is no longer listed as cut and may
    // come back here as a neighbour.
    for (auto* l = cutNodes.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
        for (ConvexEdge* e = l->value->edges.Head(); e; e = e->Next()) {
            ConvexNode* next = e->destination;
            if (next && next->kind == kConvexNodeStatic && !DoorSplitListed(cutNodes, next) &&
                !DoorSplitListed(neighbourNodes, next))
                neighbourNodes.AddTail(next);
        }

    // The cut: the work polygons split by the side planes; what lies on a
    // plane's positive side becomes a piece of that plane's class.
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    PolyRingList classes[kDoorSplitClasses];  // classes[0]: the work polygons
    for (auto* l = cutNodes.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next)) {
        PolyRing* ring = new (std::nothrow) PolyRing;
        if (!ring)
            continue;
        l->value->GetVertexList(ring);
        if (!classes[0].AddTail(ring))
            delete ring;
    }
    // Each plane: through `from`, along from→to.
    const int32_t planes[4][2] = {{3, 0}, {1, 2}, {0, 1}, {2, 3}};
    const int32_t planeCount = shape == kStyleLine ? 1 : 4;
    PolyRingList positive;
    // Each plane sees only what the earlier ones left in class 0, so the order settles the
    // corners: an area outside both the first and the third plane goes to class 1, not 3.
    for (int32_t k = 0; k < planeCount; ++k) {
        const VuVec& from = corners[planes[k][0]];
        const VuVec& to = corners[planes[k][1]];
        PolyList_SplitByPlane(&classes[0], from, DoorSplitNormal(from, to), &pointStore, &positive,
                              nullptr);
        // The first two classes border the door along its sides, and the later planes cut class 0
        // at these corners without touching them. Adding the corners as vertices here lets the
        // outlines on both sides meet at the same points.
        if (k < 2)
            for (auto* l = positive.Head(); l; l = PolyRingList::NodeOf(l->next))
                for (VuVec* corner : {stored[planes[k][0]], stored[planes[k][1]]})
                    if (corner)
                        Poly_InsertPointOnSide(l->value, corner);
        DoorSplitMove(&classes[0], &positive, &classes[k + 1]);
    }
    if (shape == kStyleBoxAndExtents) {
        // The line through the moved posts splits the classes beyond the other two sides, 3 into 3
        // and 5, 4 into 4 and 6. Class 0 stays whole and only gains the points where that line
        // crosses it, so its outline has the vertices of the halves beside it.
        const VuVec normal = DoorSplitNormal(corners[4], corners[5]);
        for (int32_t k = 3; k <= 4; ++k) {
            PolyList_SplitByPlane(&classes[k], corners[4], normal, &pointStore, &positive, nullptr);
            DoorSplitMove(&classes[k], &positive, &classes[k + 2]);
        }
        PolyList_InsertPlaneCrossings(&classes[0], corners[4], normal, &pointStore);
    }

    // Neighbours whose outlines gain points of the cut are rebuilt too.
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    for (auto* l = neighbourNodes.Head(); l;) {
        PolyRing ring;
        l->value->GetVertexList(&ring);
        bool gained = false;
        // The insertion stands first in the expression so that it runs for every point; behind the
        // || it would stop after the first gain.
        for (auto* p = pointStore.Head(); p; p = PolyPointStore::NodeOf(p->next))
            gained = Poly_InsertPointOnSide(&ring, p->value) || gained;
        if (gained)
            DoorSplitPiece(this, ring, kDoorSplitNeighbourColour);
        // A neighbour that gained nothing leaves the list, which keeps BuildGraph from deleting
        // it.
        l = gained ? CMList<ConvexNode*>::NodeOf(l->next) : neighbourNodes.Remove(l);
    }
    for (int32_t k = 0; k < kDoorSplitClasses; ++k) {
        if (!classes[k].Head())
            continue;
        // In mode 1 the colour is the class number that BuildGraph reads back; in other modes it
        // is a random hue shared by the class.
        const uint32_t colour = mode == 1 ? uint32_t(k) : RandomHueColour();
        for (auto* l = classes[k].Head(); l; l = PolyRingList::NodeOf(l->next))
            DoorSplitPiece(this, *l->value, colour);
        classes[k].DeleteAll();
    }
}

void AIConvexDoor::BuildGraph(AIManager* manager, CMList<ConvexNode*>* created) {
    // The style has to be current before the cut reads it, and the cut needs mode 1 because the
    // colours are read as class numbers below.
    UpdateStyle();
    CutGraph(manager, 1);
    CMList<ConvexNode*> classes[kDoorSplitClasses];
    ConvexGraph* graph = cutNodes.Head() ? cutNodes.Head()->value->graph : nullptr;
    if (graph) {
        for (AIConvexDoorPiece* piece = debugLines.Head(); piece; piece = piece->Next()) {
            if (piece->points.Count() < 3)
                continue;
            CMList<VuVec*> points;
            for (auto* l = piece->points.Head(); l; l = CMList<VuVec>::NodeOf(l->next))
                points.AddTail(&l->value);
            ConvexNode* node =
                points.Count() == piece->points.Count() ? graph->CreateNode(points) : nullptr;
            if (!node)
                continue;
            // A rebuilt neighbour's colour is far above the class numbers, so it becomes a node
            // and is reported in `created`, but gets no link across the door here.
            if (piece->colour < uint32_t(kDoorSplitClasses))
                classes[piece->colour].AddTail(node);
            if (created)
                created->AddTail(node);
        }
        for (CMList<ConvexNode*>* gone : {&cutNodes, &neighbourNodes})
            for (auto* l = gone->Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next)) {
                // A node made for an earlier door may be cut by this one, so it is taken out of
                // `created` before it is freed; otherwise the final linking would get a dead
                // pointer.
                ConvexNode* node = l->value;
                if (created)
                    created->RemoveValue(node);
                for (CMList<ConvexNode*>& c : classes)
                    c.RemoveValue(node);
                DoorSplitDeleteNode(node);
            }
    }

    Game_ConvexEdgePtrList* groups[2] = {};
    if (manager)
        for (Game_ConvexEdgePtrList*& g : groups)
            g = manager->NewEdgeGroup(false, 0);
    const int32_t shape = style & 3;
    const int32_t pairCount = shape == kStyleBoxAndExtents ? 8 : shape == kStyleBox ? 4 : 1;
    for (int32_t p = 0; p < pairCount; ++p)
        for (auto* x = classes[kDoorSplitPairs[p][0]].Head(); x;
             x = CMList<ConvexNode*>::NodeOf(x->next))
            for (auto* y = classes[kDoorSplitPairs[p][1]].Head(); y;
                 y = CMList<ConvexNode*>::NodeOf(y->next)) {
                // Each pair is linked both ways, and the two directions go to separate groups. Two
                // nodes in one class and three in the other make 6 pairs and up to 12 edges.
                ConvexNode* ends[2][2] = {{x->value, y->value}, {y->value, x->value}};
                for (int32_t side = 0; side < 2; ++side) {
                    ConvexEdge* e = ends[side][0]->LinkTo(ends[side][1], 0.0f);
                    if (!e)
                        continue;
                    e->flags |= flags;
                    if (groups[side])
                        groups[side]->AddEdge(e);
                }
            }
    const char* formats[2] = {"%s_a", "%s_b"};
    for (int32_t side = 0; side < 2; ++side)
        if (groups[side] && groups[side]->Count() > 0) {
            char name[160];
            std::snprintf(name, sizeof(name), formats[side], GetDoorName());
            groups[side]->SetName(name);
        }
    // The cut and neighbour lists still hold the nodes deleted above, and the pieces have served
    // their purpose as nodes, so everything can go now.
    ClearWorkLists();
}

void AIManager::RebuildDoorCuts() {
    if (!doors.Head())
        return;
    // Run-time nodes come back with the finalising below: cut, they would
    // stay as ordinary piece nodes beside their new selves.
    RemoveRuntimeObjects(kAIRemoveNodes);
    DropEdgeSaveList();
    // This list is a local, so the manager has to let go of it before returning. That happens only
    // after the linking, so the list is in place while the doors are cut and the new nodes linked.
    EdgeSaveList saves;
    edgeSaveList = &saves;
    CMList<ConvexNode*> created;
    for (AIConvexDoor* door = doors.Head(); door; door = door->Next())
        door->BuildGraph(this, &created);
    LinkNodes(created);
    DropEdgeSaveList();
    for (ConvexGraph* g = graphs.Head(); g; g = g->Next())
        FinaliseGraph(g);
    if (AIHost_Notify2)
        AIHost_Notify2(aiSystem);
}
