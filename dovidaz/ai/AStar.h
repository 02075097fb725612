// The time-sliced A* search over a navigation graph.
//
// The search visits items (AStarItem): the graph's edges implement the item
// interface, and two sentinels (TempAStarItem) stand for the start and goal
// points. One call of AStarSearch::Run expands nodes until it reaches the
// goal (2), runs out of candidates (0) or has searched for about 0.8 ms (1,
// to be continued by a later call with the same arguments). Node records
// are taken once per item index and reused by every later search.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class ConvexNode;
class MemoryManager;

// An item of the search. Its one field is the point through which a path
// crosses it, written by ComputeCrossing.
class AStarItem {
public:
    AStarItem();
    virtual ~AStarItem();

    // Sets position to where a creature `width` wide, going straight from
    // start towards goal, would cross the item.
    virtual void ComputeCrossing(const VuVec& start, const VuVec& goal, float width) = 0;
    virtual VuVec* GetPosition(VuVec* out) const = 0;
    // The items that may follow this one on a path; NextNeighbour(previous)
    // walks on, null ends the walk.
    virtual AStarItem* FirstNeighbour() = 0;
    virtual AStarItem* NextNeighbour(AStarItem* previous) = 0;
    // True when the other item (the goal sentinel) lies in the area that this
    // item leads into.
    virtual bool SharesArea(const AStarItem* other) const = 0;
    // Whether a creature with those capabilities and width, searching within
    // the zone mask, may use the item. The base answers true.
    virtual bool CanPass(uint32_t capabilityFlags, float width, uint32_t zoneMask) const;
    // Whether a creature of that width can go on into this item from the
    // previous one. The base answers true.
    virtual bool CanTurn(uint32_t capabilityFlags, float width, const AStarItem* previous) const;
    // Extra cost of using the item, added to the distance travelled.
    virtual float GetCost() const = 0;
    // The item's index in its graph's search arrays (0 .. N-3 for edges).
    virtual int32_t GetIndex() const = 0;
    // The area a sentinel lies in; null for the base (and for edges).
    virtual ConvexNode* GetArea() const;

    VuVec position;
};

// The start or goal point of a search.
class TempAStarItem : public AStarItem {
public:
    // Position (0, 0, 0, 1), no neighbours, index -1, no area.
    TempAStarItem();
    // Gives the neighbour list's nodes back.
    ~TempAStarItem() override;

    void ComputeCrossing(const VuVec& start, const VuVec& goal, float width) override;
    VuVec* GetPosition(VuVec* out) const override;
    AStarItem* FirstNeighbour() override;
    AStarItem* NextNeighbour(AStarItem* previous) override;
    bool SharesArea(const AStarItem* other) const override;
    float GetCost() const override;
    int32_t GetIndex() const override;
    ConvexNode* GetArea() const override;

    void SetPosition(const VuVec& point);

    CMList<AStarItem*> neighbours;  // the items that may follow the sentinel
    // The walk's place in the list: an item listed twice is passed once
    // each, so the walk ends.
    int32_t walkAt = 0;
    int32_t index = -1;
    ConvexNode* area = nullptr;
};

// One item's part in a search.
struct AStarNode {
    AStarItem* item;
    AStarNode* parent;  // the node it was best reached from; null for the start
    float cost;         // travelled cost from the start
    float estimate;     // straight-line distance to the goal
    uint8_t open;
    uint8_t closed;
    uint8_t leadsToGoal;  // the item's SharesArea answer for the goal sentinel
};

// A bounded array of nodes: the open list (sorted by cost + estimate,
// largest first, the best on top) or the closed list (append only).
struct AStarNodeList {
    int32_t capacity = 0;
    AStarNode** slots = nullptr;
    int32_t top = 0;

    // The same capacity only empties the list; another one reallocates it
    // (none for n <= 0 or when no memory can be had).
    void Resize(int32_t n);
    void Free();
    // Binary insertion; among equal totals the node inserted first stays on
    // top. A full list refuses the node (false).
    bool InsertSorted(AStarNode* node);
    bool Append(AStarNode* node);
    // The top node (null when empty).
    AStarNode* Pop();
    // Removes every occurrence of the node.
    void Remove(AStarNode* node);
};

// Results of AStarSearch::Run.
enum : int32_t {
    kAStarNoPath = 0,
    kAStarContinue = 1,
    kAStarFound = 2,
};

// The search object every graph carries. One creature at a time uses it.
class AStarSearch {
public:
    AStarSearch();   // Init
    ~AStarSearch();  // Destroy
    AStarSearch(const AStarSearch&) = delete;
    AStarSearch& operator=(const AStarSearch&) = delete;

    // Both sentinels fresh, no node table, then Reset.
    void Init();
    // A table of n slots (edge count + 2) for the sentinels at n-2 and n-1,
    // both lists resized to n, then Reset.
    void Resize(int32_t n);
    // Clears the sentinels' neighbour lists and every node in place, re-seats
    // the start and goal nodes, empties both lists and clears inProgress
    // (owner and idlePasses stay).
    void Reset();
    // Frees the node records, the table and the lists.
    void Destroy();
    // Reset when a node record is bound to the item or a sentinel lists it:
    // for an item about to go away.
    void ForgetItem(const AStarItem* item);

    bool IsFreeFor(const void* creature) const;
    // kAStarFound, kAStarContinue or kAStarNoPath. The caller has reset the
    // object and placed both sentinels (position, area, the start's
    // neighbours) before the first call; a call that starts a search empties
    // both lists first. A search that cannot have a node
    // record (no AI pool, or no room in it) ends with kAStarNoPath.
    int32_t Run(uint32_t capabilityFlags, float width, uint32_t zoneMask);
    // The goal node's parent: following parents leads back to the start.
    AStarNode* FirstPathNode() const;
    // Distances are measured between the items' position fields, the points
    // ComputeCrossing wrote (GetPosition may answer another point: an edge
    // answers its midpoint).
    // The to-item's cost + the distance between the two items.
    float StepCost(const AStarNode* from, const AStarNode* to) const;
    // The distance from the node's item to the goal sentinel.
    float Heuristic(const AStarNode* node) const;

    // The most time one call of Run searches before it returns
    // kAStarContinue, and how many expansions pass between two looks at the
    // clock.
    static constexpr uint64_t kSliceNanoseconds = 800000;
    static constexpr int32_t kExpansionsPerClockRead = 20;

    AStarNode startNode = {};
    AStarNode goalNode = {};
    TempAStarItem startItem;
    TempAStarItem goalItem;
    AStarNode** table = nullptr;
    int32_t tableSize = 0;  // N
    AStarNodeList open;
    AStarNodeList closed;
    void* owner = nullptr;  // the creature whose search is in progress
    uint8_t inProgress = 0;
    int32_t idlePasses = 0;  // AI manager updates since the owner last ran it
    // The pool the table's node records came from (the AI pool when the
    // first one was taken); they go back there.
    MemoryManager* nodePool = nullptr;

private:
    // Points the start and goal nodes at their sentinels and seats them in
    // the last two table slots.
    void SeatSentinels();
    void FreeNodes();
    // The node standing for a candidate item; null when the item has no
    // usable index (or its slot stands for another item) or when no record
    // can be had (*noRecord set then).
    AStarNode* NodeFor(AStarItem* item, bool* noRecord);
};
