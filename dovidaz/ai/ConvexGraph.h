// The AI navigation graph's edges as far as the framework uses them yet.
//
// A graph joins convex areas (ConvexNode): every node holds the edges that
// leave it. A plain edge (ConvexEdge, kind 0) leads across a shared border
// into the neighbouring area; a link (ConvexLink, kind 1) stands for a
// special move from a point in one area to a point in another; a dynamic
// link (ConvexDynamicLink, kind 2) is a link with an end on a moving object.
// Links are made at run time: their attributes carry bit 28.
//
// Edges (of every kind) are taken from the AI navigation pool with the exact
// size of their class and given back to it the same way; with no pool, or a
// pool without room, a new-expression yields null.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/AStar.h"

#include <cstdint>

// The AI navigation pool (AINavPool); null until set.
extern MemoryManager* g_aiNavPool;

enum : int32_t {
    kConvexEdgePlain = 0,
    kConvexEdgeLink = 1,
    kConvexEdgeDynamicLink = 2,
};
// The attribute bit of graph objects made at run time.
constexpr uint32_t kAIAutoCreatedRuntime = 0x10000000;
// The free width beyond each end of a new edge.
constexpr float kConvexEdgeDefaultExtent = 100.0f;

class ConvexEdge;

// The mix-in of graph objects that the graph builder may create.
class AIAutoCreatedInterface {
public:
    uint32_t attributes = 0;  // kAIAutoCreatedRuntime: made at run time
};

// A convex area of the graph as far as edges need it: the list of the edges
// that leave it. Deleting a node deletes its edges.
class ConvexNode {
public:
    ConvexNode() = default;
    ~ConvexNode();
    ConvexNode(const ConvexNode&) = delete;
    ConvexNode& operator=(const ConvexNode&) = delete;

    CSListHeader<ConvexEdge> edges;
};

class ConvexEdge : public AStarItem, public AIAutoCreatedInterface, public CSListLink<ConvexEdge> {
public:
    FRAMEWORK_CLASS_ALLOCATION(ConvexEdge, g_aiNavPool)

    // Kind 0, flags 0, number -1, both extents 100.0, Min and Max (0, 0, 0,
    // 1); appended to the owner's edge list (none for a null owner).
    explicit ConvexEdge(ConvexNode* owner);
    // Leaves the owner's edge list.
    virtual ~ConvexEdge();
    ConvexEdge(const ConvexEdge&) = delete;
    ConvexEdge& operator=(const ConvexEdge&) = delete;

    // When the node differs from the owner: out of the old owner's list, onto
    // the tail of the node's, and the node becomes the owner.
    void SetOwner(ConvexNode* node);

    // The search item interface (bodies still to come).
    void ComputeCrossing(const VuVec& start, const VuVec& goal, float width) override;
    VuVec* GetPosition(VuVec* out) const override;
    AStarItem* FirstNeighbour() override;
    AStarItem* NextNeighbour(AStarItem* previous) override;
    bool SharesArea(const AStarItem* other) const override;
    float GetCost() const override;
    int32_t GetIndex() const override;

    // Whether a creature `width` wide can go on into this edge from
    // `previous`, the edge by which it entered the area this edge leaves
    // (the capability flags are not used). True when the previous edge is a
    // link (or there is none), or when half the width is below the four
    // extents; otherwise false when the corner beyond either end of the
    // previous edge comes closer than half the width to both ways across, in
    // the horizontal plane, from the previous edge to this one.
    bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const override;

    ConvexNode* owner = nullptr;
    uint32_t flags = 0;  // link flags: what a creature needs to use the edge
    VuVec minPoint;      // the two ends of the edge's segment
    VuVec maxPoint;
    int32_t kind = kConvexEdgePlain;
    int32_t number = -1;                         // the edge's number over all graphs
    float minExtent = kConvexEdgeDefaultExtent;  // free width beyond the Min end
    float maxExtent = kConvexEdgeDefaultExtent;  // and beyond the Max end
};

class ConvexLink : public ConvexEdge {
public:
    // An edge of the owner, made at run time: kind 1, attributes 0x10000000.
    explicit ConvexLink(ConvexNode* owner);
    ~ConvexLink() override;

    // A link never blocks a turn: true.
    bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const override;
};

class ConvexDynamicLink : public ConvexLink {
public:
    // As a link, with kind 2 and the dynamic flag set.
    explicit ConvexDynamicLink(ConvexNode* owner);
    ~ConvexDynamicLink() override;

    // True.
    bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const override;

    uint8_t rootIsDynamic = 1;  // the dynamic flag: the root end rides the moving object
};

// The pool forgotten.
void ConvexGraphResetForTests();
