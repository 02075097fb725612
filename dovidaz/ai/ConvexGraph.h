// The AI navigation graph: convex areas of walkable ground and the edges that
// join them.
//
// A graph (ConvexGraph) holds its nodes in insertion order, a grid of the
// static nodes over the horizontal plane for segment lookups, the list of its
// dynamic nodes and the search object of its paths. A node (ConvexNode) is a
// convex outline of ground; every node holds the edges that leave it. A plain
// edge (ConvexEdge, kind 0) leads across a shared border into the
// neighbouring area; a link (ConvexLink, kind 1) stands for a special move
// from a point in one area to a point in another; a dynamic link
// (ConvexDynamicLink, kind 2) is a link with an end on a moving object. A
// dynamic node (ConvexDynamicNode) is carried by a moving object and answers
// its tests through the object's physics shape. Objects made at run time
// carry bit 28 of their attributes.
//
// Graph objects (graphs, nodes, edges, vertex arrays, names) are taken from
// the AI navigation pool, nodes and edges 16-byte aligned, and given back to
// it with their exact size; with no pool, or a pool without room, a
// new-expression yields null.
//
// The node tests work in the current projection plane (PolyPlane.h); the
// graph's own lookups set it from the up vector with handedness 0.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolistgrid.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/AStar.h"

#include <cstdint>

class AIManager;
class ConvexDynamicNode;
class TileMapGeom;
struct TerrainGrid;
class ConvexEdge;
class ConvexGraph;
class Geom;

// The AI navigation pool (AINavPool); null until set.
extern MemoryManager* g_aiNavPool;

enum : int32_t {
    kConvexEdgePlain = 0,
    kConvexEdgeLink = 1,
    kConvexEdgeDynamicLink = 2,
};
enum : int32_t {
    kConvexNodeStatic = 0,
    kConvexNodeDynamic = 1,
};
// The attribute bit of graph objects made at run time.
constexpr uint32_t kAIAutoCreatedRuntime = 0x10000000;
// The free width beyond each end of a new edge.
constexpr float kConvexEdgeDefaultExtent = 100.0f;
// Edge flag bits past the capability bits.
constexpr uint32_t kConvexEdgePermBlock = 0x40000000;
constexpr uint32_t kConvexEdgeBlock = 0x80000000;
// The zone bit of a closed zone.
constexpr uint32_t kConvexNodeClosedZone = 0x100;

// The mix-in of graph objects that the graph builder may create.
class AIAutoCreatedInterface {
public:
    AIAutoCreatedInterface() = default;
    // Frees the name.
    ~AIAutoCreatedInterface();
    AIAutoCreatedInterface(const AIAutoCreatedInterface&) = delete;
    AIAutoCreatedInterface& operator=(const AIAutoCreatedInterface&) = delete;

    bool IsRuntime() const { return (attributes & kAIAutoCreatedRuntime) != 0; }
    // The name's text, "" without one.
    const char* GetNameText() const;
    // A short string of the AI pool; null frees it.
    void SetName(const char* text);

    char* name = nullptr;  // short string of the AI navigation pool
    uint32_t data = 0;     // the object that caused this one, or 0
    uint32_t attributes = 0;
};

// The moving object that carries a dynamic node: its position and the
// physics shape that answers ray tests (null: none).
class ConvexNodeOwner {
public:
    virtual void GetPosition(VuVec* out) = 0;
    virtual Geom* GetShape() = 0;

protected:
    // An owner that goes away is forgotten by the locators and dynamic nodes
    // of every scene's AI manager (AIManager::ForgetMovingOwner), so that no
    // update or query asks a gone owner where it is.
    ~ConvexNodeOwner();
};

class alignas(16) ConvexNode : public CSListLink<ConvexNode>, public AIAutoCreatedInterface {
public:
    FRAMEWORK_CLASS_ALLOCATION(ConvexNode, g_aiNavPool)

    // Zones, vertex count, kind and the cached flag 0, the float 0.4. Not
    // put into the graph's node list (the creator does that).
    explicit ConvexNode(ConvexGraph* owningGraph = nullptr);
    // Deletes the edges, frees the vertex array and the name.
    virtual ~ConvexNode();
    ConvexNode(const ConvexNode&) = delete;
    ConvexNode& operator=(const ConvexNode&) = delete;

    // The cached centre, or the average of the vertices with w = 1 (not
    // cached); (0, 0, 0, 1) for a node without vertices.
    virtual VuVec* CalcCentre(VuVec* out);
    // CalcCentre, then cached.
    virtual VuVec* GetCentre(VuVec* out);
    // True in a closed zone, or when the node has zones and the low 16 bits
    // of the mask are set but share none of them.
    virtual bool IsExcluded(uint32_t zoneMask) const;
    // Whether the segment start + delta·t meets the node's surface with
    // 0 <= t <= 1 below *best (then stored there). The start must lie inside
    // the outline in the projection plane, sides inclusive.
    virtual bool IntersectSegment(const VuVec& start, const VuVec& delta, float* best);
    // Moves the point vertically onto the node's plane; false for a node
    // without a plane.
    virtual bool ProjectOnto(VuVec* point);

    // The fan area; installs the node's polygon callbacks and clears the
    // handedness word.
    float GetArea();
    // The average unit normal of the triangles of consecutive vertices,
    // normalised, w = 1.
    void GetNormal(VuVec* out) const;
    // A uniform random point of the outline (w = 0); the centre for fewer
    // than three vertices.
    void RandomPoint(VuVec* out);
    // The first hit of the segment origin + direction·t on the fan triangles
    // from the last vertex; false for fewer than three vertices or no hit.
    static bool IntersectSegmentFan(const VuVec* points, int32_t count, const VuVec& origin,
                                    const VuVec& direction, VuVec* out);
    // Vertex i when 0 <= i < count; out untouched otherwise.
    void GetVertex(int32_t i, VuVec* out) const;
    // The edge moved to the tail of this node's list; the node becomes its
    // owner.
    void AttachEdge(ConvexEdge* edge);
    // An edge of this node out of its list, without an owner; others are
    // left alone.
    void DetachEdge(ConvexEdge* edge);

    // A new outline from the points in list order; the centre recomputed
    // and cached. False (the old outline kept) when no array can be had.
    bool SetVertices(const CMList<VuVec*>& points);
    // The same from an array; the centre is the points' average with w = 0.
    bool SetVerticesFromArray(const VuVec* points, int32_t count);
    // The list emptied, then a reference to every vertex in order.
    void GetVertexList(CMList<VuVec*>* out);
    void GetBounds(VuVec* min, VuVec* max) const;
    ConvexEdge* FindEdgeTo(const ConvexNode* other) const;
    // A plain edge with Min = second, Max = first; null when none can be
    // had.
    ConvexEdge* CreateEdge(const VuVec& first, const VuVec& second, ConvexNode* destination,
                           float cost, uint32_t flags);
    // The plain edge over the border shared with the other node (the
    // existing one when there is one); null without such a border.
    ConvexEdge* LinkTo(ConvexNode* other, float cost);
    // Deletes an edge of kind 0, 1 or 2; others are left alone.
    void DeleteEdge(ConvexEdge* edge);
    void DeleteEdgeTo(ConvexNode* other);
    void DeleteEdgesOfKind(int32_t edgeKind);
    void DeleteRuntimeEdges();
    // Every edge saved into the scene manager's edge save list (when it has
    // one), then deleted.
    void SaveAndDeleteEdges();
    // The node's edges saved and deleted, then linked anew to every other
    // static node of its graph both ways; with the manager's save list, a
    // new edge lying on a saved one takes back its values and groups.
    void LinkToNeighbours(AIManager* manager);

    CSListHeader<ConvexEdge> edges;
    ConvexGraph* graph = nullptr;
    float margin = 0.4f;  // kept for the builders; no rule uses it yet
    int32_t index = 0;    // position in the graph's node list
    int32_t saveIndex = 0;
    uint32_t zones = 0;  // bits 0-15 zone memberships; 0x100 a closed zone
    uint8_t centreCached = 0;
    VuVec centre;
    VuVec* vertices = nullptr;  // owned, 16-byte aligned
    int32_t vertexCount = 0;
    int32_t kind = kConvexNodeStatic;
};

// A node carried by a moving object; its surface is the object's shape.
class ConvexDynamicNode : public ConvexNode {
public:
    enum : uint32_t { kActive = 0x1 };

    // Active, kind 1, listed in the graph's dynamic-node list and at the
    // tail of its node list; the offset measured by a ray down onto the
    // owner's shape.
    ConvexDynamicNode(ConvexGraph* owningGraph, ConvexNodeOwner* owningObject);
    // Leaves both lists of the graph.
    ~ConvexDynamicNode() override;

    // The owner's position + offset.
    VuVec* CalcCentre(VuVec* out) override;
    // CalcCentre; never stays cached.
    VuVec* GetCentre(VuVec* out) override;
    bool IntersectSegment(const VuVec& start, const VuVec& delta, float* best) override;
    bool ProjectOnto(VuVec* point) override;
    // Whether a ray from 0.05 above the point, 1000 down, hits the shape.
    virtual bool IsOverSurface(const VuVec& point);

    ConvexNodeOwner* owner = nullptr;
    VuVec offset;
    uint32_t dynamicFlags = kActive;
};

class alignas(16) ConvexEdge : public AStarItem,
                               public AIAutoCreatedInterface,
                               public CSListLink<ConvexEdge> {
public:
    FRAMEWORK_CLASS_ALLOCATION(ConvexEdge, g_aiNavPool)

    // Kind 0, flags 0, cost 0, number and index -1 (until the edges are
    // numbered), both extents 100.0, Min and Max
    // (0, 0, 0, 1); appended to the owner's edge list (none for a null
    // owner).
    explicit ConvexEdge(ConvexNode* owner);
    // The same, then Min = b, Max = a, and the rest from the arguments.
    ConvexEdge(ConvexNode* owner, const VuVec& a, const VuVec& b, ConvexNode* destination,
               float cost, uint32_t flags);
    // Resets the owner's graph's search when it holds the edge, leaves the
    // owner's edge list and frees the name.
    virtual ~ConvexEdge();
    ConvexEdge(const ConvexEdge&) = delete;
    ConvexEdge& operator=(const ConvexEdge&) = delete;

    // When the node differs from the owner: out of the old owner's list, onto
    // the tail of the node's, and the node becomes the owner. Leaving the old
    // owner's graph (for another graph or none), the edge is forgotten by
    // that graph's search and its index becomes -1.
    void SetOwner(ConvexNode* node);

    // The search item interface.
    using AStarItem::ComputeCrossing;
    void ComputeCrossing(const VuVec& start, const VuVec& goal, float width) override;
    VuVec* GetPosition(VuVec* out) const override;
    AStarItem* FirstNeighbour() override;
    // The edge after `previous` in its owner's list that does not lead back
    // into this edge's owner; null when `previous` is no edge.
    AStarItem* NextNeighbour(AStarItem* previous) override;
    // Whether the other item's area is this edge's destination (never for an
    // edge without one).
    bool SharesArea(const AStarItem* other) const override;
    bool CanPass(uint32_t capabilityFlags, float width, uint32_t zoneMask) const override;
    // Whether a creature `width` wide can go on into this edge from
    // `previous`, the edge by which it entered the area this edge leaves
    // (the capability flags are not used). True when the previous item is a
    // link or no edge (or there is none), or when half the width is below the four
    // extents; otherwise false when the corner beyond either end of the
    // previous edge comes closer than half the width to both ways across, in
    // the horizontal plane, from the previous edge to this one.
    bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const override;
    float GetCost() const override;
    int32_t GetIndex() const override;

    virtual ConvexNode* GetDestination() const;
    virtual void SetDestination(ConvexNode* node);
    // Min + (Max - Min)·0.5, w = 0.
    virtual VuVec* GetMidpoint(VuVec* out) const;
    // Where a creature `width` wide going from `from` to `to` crosses the
    // edge: the nearest point of the segment between the ends pulled in by
    // the clearance and 0.05.
    virtual VuVec* ComputeCrossing(VuVec* out, const VuVec& from, const VuVec& to,
                                   float width) const;
    // The point of the edge nearest to the segment origin + direction, kept
    // a margin (when given) from the ends.
    virtual VuVec* ClosestPoint(VuVec* out, const VuVec& origin, const VuVec& direction,
                                const float* margin) const;
    // Mode 1 Min, 2 Max, 3 a point towards the reference, others the
    // midpoint.
    virtual VuVec* GetPoint(VuVec* out, const VuVec& reference, int32_t mode) const;
    // Measures the free width beyond each end through the manager's physics
    // world.
    virtual void ComputeClearance(AIManager* manager);

    // (Max - Min) × up, turned towards (or away from) the destination's
    // centre.
    void GetSideNormal(VuVec* out, bool towards) const;
    // Replaces the destination's edges back to the owner by one plain edge
    // that mirrors this one, then renumbers the manager's edges.
    ConvexEdge* MakeReverse();
    // Swaps the ends (and extents) when the owner's centre lies on the
    // negative side of (Max - Min) × up.
    void OrientToOwner();

    // ComputeClearance's counters: 0 calls, 1 sweeps.
    static int32_t GetClearanceStat(int32_t which);

    ConvexNode* destination = nullptr;
    ConvexNode* owner = nullptr;
    float cost = 0.0f;
    uint32_t flags = 0;  // link flags: what a creature needs to use the edge
    VuVec minPoint;      // the two ends of the edge's segment
    VuVec maxPoint;
    int32_t destinationSaveIndex = -1;  // read from a stream; -1 none (relinked once, then -1)
    int32_t kind = kConvexEdgePlain;
    int32_t number = -1;                         // the edge's number over all graphs
    int32_t index = -1;                          // the edge's index in its graph's search arrays
    float minExtent = kConvexEdgeDefaultExtent;  // free width beyond the Min end
    float maxExtent = kConvexEdgeDefaultExtent;  // and beyond the Max end
};

class ConvexLink : public ConvexEdge {
public:
    // An edge of the owner, made at run time: kind 1, attributes 0x10000000.
    explicit ConvexLink(ConvexNode* owner);
    ~ConvexLink() override;

    // As the edge's, without the width test.
    bool CanPass(uint32_t capabilityFlags, float width, uint32_t zoneMask) const override;
    // A link never blocks a turn: true.
    bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const override;
    // The root end.
    VuVec* GetMidpoint(VuVec* out) const override;
    VuVec* ClosestPoint(VuVec* out, const VuVec& origin, const VuVec& direction,
                        const float* margin) const override;
    VuVec* GetPoint(VuVec* out, const VuVec& reference, int32_t mode) const override;
    // Both extents back to 100.0 (the manager is not used).
    virtual void ResetClearance(AIManager* manager);

    // The Min point, or the owner's centre when the owner is dynamic.
    VuVec* GetRootPosition(VuVec* out) const;
    // The Max point, or the destination's centre when it is dynamic.
    VuVec* GetDestPosition(VuVec* out) const;

    float rootRadius = 0.0f;
    float destRadius = 0.0f;
    float rootHeight = 0.0f;
    float destHeight = 0.0f;
};

class ConvexDynamicLink : public ConvexLink {
public:
    // As a link, with kind 2 and the root-is-dynamic byte set.
    explicit ConvexDynamicLink(ConvexNode* owner);
    ~ConvexDynamicLink() override;

    // Re-anchors the free end below the moving end moved by the offset,
    // reached by a sweep when the manager has a physics world; bit 30 set
    // when there is no node of the link's own graph there or the way is
    // blocked.
    void UpdateFreeEnd(AIManager* manager);
    // The same without a sweep, probing from the jump-up height.
    void ProbeFreeEnd();

    VuVec offset;
    uint8_t rootIsDynamic = 1;  // the root (Min, owner) end rides the moving object
};

// A convex graph: its nodes, their grid, its dynamic nodes and its search.
class ConvexGraph : public Placeable, public CSListLink<ConvexGraph> {
public:
    FRAMEWORK_CLASS_ALLOCATION(ConvexGraph, g_aiNavPool)

    // One cell over a span of 2.0, no nodes, bounds 0.
    ConvexGraph();
    // Leaves its scene manager's graph list, deletes every node (list
    // order), then frees the search, the dynamic list and the cells.
    ~ConvexGraph() override;

    ConvexNode* FirstNode() const { return CSListLink<ConvexNode>::FromLink(nodeStore.list.head); }
    ConvexNode* LastNode() const { return CSListLink<ConvexNode>::FromLink(nodeStore.list.tail); }
    int32_t NodeCount() const { return nodeStore.list.count; }
    bool HasNode(const ConvexNode* node) const;
    // At the tail of the node list.
    void AppendNode(ConvexNode* node);

    // Bounds over every vertex (the origin without any), grown by 0.4.
    void ComputeBounds();
    // Bounds, cell layout (at most 25 a side) and the static nodes' cells.
    void RebuildGrid();
    void AddNodeToGrid(ConvexNode* node);
    void AddDynamicNode(ConvexDynamicNode* node);
    // A node of the points at the tail of the node list; null when the node
    // or its vertex array cannot be had.
    ConvexNode* CreateNode(const CMList<VuVec*>& points);
    // The nearest node hit by start + delta·t, t below *best.
    void FindNodeHit(const VuVec& start, const VuVec& delta, float* best, ConvexNode** out);
    // Unlinks and deletes a node of this graph with the edges into it (a
    // node of another graph is left alone). A sentinel whose area it was
    // loses the area and the search is reset.
    void RemoveNode(ConvexNode* node);
    ConvexNode* FindNodeByZones(uint32_t mask) const;
    ConvexNode* FindNodeBySaveIndex(int32_t index) const;
    void UnblockPlainEdges();
    // Every edge leading into the node (null: every edge without a
    // destination).
    void DeleteEdgesTo(const ConvexNode* node);
    void SaveAndDeleteAllEdges();
    // One node per open block of the grid (or single tile), splitting the
    // block in four until it is open; the outline from the tile map's
    // corners at the block's lowest corner height.
    void AddTerrainBlock(TerrainGrid* grid, const TileMapGeom* map, int32_t column, int32_t row,
                         int32_t width, int32_t height);
    // Plain edges under groupers with rule 0x40 get bit 30.
    void BlockGrouperEdges(AIManager* manager);

    QoListGrid<ConvexNode*> nodeStore;  // node list, grid origin, layout and cells
    int32_t gridEntryCount = 0;         // grid lookups while positive
    CMList<ConvexDynamicNode*> dynamicNodes;
    QoVec boundsMin = {0.0f, 0.0f, 0.0f};
    QoVec boundsMax = {0.0f, 0.0f, 0.0f};
    AStarSearch search;
    int32_t edgeCount = 0;  // edges numbered in this graph
};

// Links every node of each list with every other node of the other, both
// ways; the flags are ORed into every edge obtained.
void ConvexNodeList_LinkAll(const CMList<ConvexNode*>& a, const CMList<ConvexNode*>& b,
                            uint32_t flags);

// The pool, the graph settings and link kinds (LinkKinds.h) and the
// clearance counters forgotten.
void ConvexGraphResetForTests();
