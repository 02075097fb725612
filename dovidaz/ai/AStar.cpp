/*
 * Runs an A* search over items that supply their own neighbours, passability tests, crossing
 * points and costs. Resize sizes a table of node records by item index and keeps the last two
 * slots for the start and goal sentinels, whose neighbour lists link the search to the graph. Run
 * takes nodes from the open list, has NodeFor find or make the record of each neighbour, and
 * either finishes or returns kAStarContinue with its lists intact for the next call. After
 * success, the parent links from the goal node lead back to the start. Reset unbinds the records
 * but keeps their memory; Destroy gives it back.
 */
#include "dovidaz/ai/AStar.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "platform/os.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int32_t kAStarNodeAlignment = 16;

float AStarTotal(const AStarNode* node) { return node->cost + node->estimate; }

void AStarClearNode(AStarNode* node) {
    node->item = nullptr;
    node->parent = nullptr;
    node->cost = 0.0f;
    node->estimate = 0.0f;
    node->open = 0;
    node->closed = 0;
    node->leadsToGoal = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

AStarItem::AStarItem() { position.SetOrigin(); }
AStarItem::~AStarItem() = default;
bool AStarItem::CanPass(uint32_t, float, uint32_t) const { return true; }
bool AStarItem::CanTurn(uint32_t, float, const AStarItem*) const { return true; }
ConvexNode* AStarItem::GetArea() const { return nullptr; }

TempAStarItem::TempAStarItem() = default;
TempAStarItem::~TempAStarItem() = default;  // the list gives its nodes back
// Does nothing, so the goal sentinel's position stays as set when Run calls this for it like any
// other neighbour.
void TempAStarItem::ComputeCrossing(const VuVec&, const VuVec&, float) {}
VuVec* TempAStarItem::GetPosition(VuVec* out) const {
    *out = position;
    return out;
}
// Restarts the walk that NextNeighbour continues. The place is kept in the item itself, so an item
// supports one walk at a time.
AStarItem* TempAStarItem::FirstNeighbour() {
    walkAt = 0;
    return neighbours.Head() ? neighbours.Head()->value : nullptr;
}
// Continues from previous, using walkAt to tell repeated entries apart. In a list A, B, A the
// third call gets A with walkAt at 2: the match at 0 is replaced by the one at 2, and the walk
// ends. Taking the first match alone would return B again and loop forever. An item that is not
// listed ends the walk.
AStarItem* TempAStarItem::NextNeighbour(AStarItem* previous) {
    if (!previous)
        return FirstNeighbour();
    // The previous item at or after the walk's place, else its first listing.
    int32_t at = 0, found = -1;
    CMList<AStarItem*>::Node* after = nullptr;
    for (auto* l = neighbours.Head(); l && (found < walkAt);
         l = CMList<AStarItem*>::NodeOf(l->next), ++at)
        if (l->value == previous && (found < 0 || at >= walkAt)) {
            found = at;
            after = CMList<AStarItem*>::NodeOf(l->next);
        }
    if (found < 0)
        return nullptr;
    walkAt = found + 1;
    return after ? after->value : nullptr;
}
bool TempAStarItem::SharesArea(const AStarItem*) const { return false; }
float TempAStarItem::GetCost() const { return 0.0f; }
int32_t TempAStarItem::GetIndex() const { return index; }
ConvexNode* TempAStarItem::GetArea() const { return area; }
void TempAStarItem::SetPosition(const VuVec& point) { position = point; }

// ---------------------------------------------------------------------------
// Node lists

void AStarNodeList::Resize(int32_t n) {
    // A list that already has the right size keeps its slots and is only emptied.
    if (n == capacity && (slots || n <= 0)) {
        top = 0;
        return;
    }
    Free();
    if (n <= 0)
        return;
    slots = static_cast<AStarNode**>(std::calloc(size_t(n), sizeof(AStarNode*)));
    if (!slots) {
        QoSevereWarning("AStarNodeList: no memory for %d slots", n);
        return;
    }
    capacity = n;
}

void AStarNodeList::Free() {
    std::free(slots);
    slots = nullptr;
    capacity = 0;
    top = 0;
}

// Binary search over totals that fall towards the end, so that Pop can take the lowest without
// moving anything. An equal total goes in front of those already there and is therefore popped
// after them: adding 7 to 9, 7, 4 puts it at slot 1. Returns false when the list is full, and the
// caller must then not mark the node as open.
bool AStarNodeList::InsertSorted(AStarNode* node) {
    if (top >= capacity)
        return false;
    const float key = AStarTotal(node);
    int32_t low = 0, high = top - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (key < AStarTotal(slots[mid]))
            low = mid + 1;
        else
            high = mid - 1;
    }
    std::memmove(slots + low + 1, slots + low, size_t(top - low) * sizeof(AStarNode*));
    slots[low] = node;
    ++top;
    return true;
}

bool AStarNodeList::Append(AStarNode* node) {
    if (top >= capacity)
        return false;
    slots[top++] = node;
    return true;
}

AStarNode* AStarNodeList::Pop() { return top > 0 ? slots[--top] : nullptr; }

// Closes the gap and keeps the order of the remaining nodes; a node that is not listed changes
// nothing.
void AStarNodeList::Remove(AStarNode* node) {
    int32_t kept = 0;
    for (int32_t i = 0; i < top; ++i)
        if (slots[i] != node)
            slots[kept++] = slots[i];
    top = kept;
}

// ---------------------------------------------------------------------------
// The search object

AStarSearch::AStarSearch() { Init(); }
AStarSearch::~AStarSearch() { Destroy(); }

void AStarSearch::Init() {
    Destroy();  // nothing held on a new object
    for (TempAStarItem* sentinel : {&startItem, &goalItem}) {
        sentinel->position.SetOrigin();
        sentinel->index = -1;
        sentinel->area = nullptr;
    }
    owner = nullptr;
    inProgress = 0;
    idlePasses = 0;
    Reset();
}

// Needs a table of at least two slots. With 10 slots, graph items may use indices 0 to 7, the
// start gets 8 and the goal 9.
void AStarSearch::SeatSentinels() {
    AStarClearNode(&startNode);
    AStarClearNode(&goalNode);
    startNode.item = &startItem;
    goalNode.item = &goalItem;
    startItem.index = tableSize - 2;
    goalItem.index = tableSize - 1;
    table[tableSize - 2] = &startNode;
    table[tableSize - 1] = &goalNode;
}

// The loop stops before the last two slots because they point to the sentinel nodes, which are
// members of this object and not pool memory. It must run while the table and its size are still
// valid.
void AStarSearch::FreeNodes() {
    for (int32_t i = 0; i < tableSize - 2; ++i)
        if (table[i]) {
            nodePool->FreeMem(table[i], int32_t(sizeof(AStarNode)), false);
            table[i] = nullptr;
        }
    nodePool = nullptr;
}

// The count n includes the two sentinel slots. When the allocation fails the size stays 0, which
// also empties both lists and leaves the search unable to run.
void AStarSearch::Resize(int32_t n) {
    FreeNodes();
    std::free(table);
    table = nullptr;
    tableSize = 0;
    if (n > 0) {
        table = static_cast<AStarNode**>(std::calloc(size_t(n), sizeof(AStarNode*)));
        if (table)
            tableSize = n;
        else
            QoSevereWarning("AStarSearch: no memory for a table of %d nodes", n);
    }
    // A node is in each list at most once, so lists as long as the table have room for all nodes.
    open.Resize(tableSize);
    closed.Resize(tableSize);
    Reset();
}

// Clears the records without freeing them, so the next search can reuse them. It also empties the
// sentinels' neighbour lists, so those must be filled after this call.
void AStarSearch::Reset() {
    startItem.neighbours.Clear();
    goalItem.neighbours.Clear();
    for (int32_t i = 0; i < tableSize; ++i)
        if (table[i])
            AStarClearNode(table[i]);
    // Without a table of at least the two sentinel slots the start and goal
    // nodes stay unbound, so Run finds nothing instead of overrunning the
    // lists.
    AStarClearNode(&startNode);
    AStarClearNode(&goalNode);
    if (tableSize > 1)
        SeatSentinels();
    open.top = 0;
    closed.top = 0;
    inProgress = 0;
}

void AStarSearch::Destroy() {
    FreeNodes();
    std::free(table);
    table = nullptr;
    tableSize = 0;
    open.Free();
    closed.Free();
    startItem.neighbours.Clear();
    goalItem.neighbours.Clear();
    AStarClearNode(&startNode);
    AStarClearNode(&goalNode);
    inProgress = 0;
}

// The item must still be alive here, since its index is asked for. The table slot counts only if
// it holds this very item, as an index may be stale. If the item is held, the whole search is
// dropped, because parent links and neighbour lists could still lead to it.
void AStarSearch::ForgetItem(const AStarItem* item) {
    const int32_t index = item ? item->GetIndex() : -1;
    bool held = index >= 0 && index < tableSize - 2 && table[index] && table[index]->item == item;
    for (const TempAStarItem* sentinel : {&startItem, &goalItem})
        for (auto* l = sentinel->neighbours.Head(); l && !held && item;
             l = CMList<AStarItem*>::NodeOf(l->next))
            held = l->value == item;
    if (held)
        Reset();
}

bool AStarSearch::IsFreeFor(const void* creature) const { return !owner || owner == creature; }

// The path reads backwards: this is the last node before the goal, and its parents lead to the
// start. It is null after a Reset.
AStarNode* AStarSearch::FirstPathNode() const { return goalNode.parent; }

// The search measures between the points its items were crossed at (their
// position fields, written by ComputeCrossing), not between the points
// their GetPosition answers (an edge answers its midpoint).
float AStarSearch::StepCost(const AStarNode* from, const AStarNode* to) const {
    return to->item->GetCost() + VuVecDistance(from->item->position, to->item->position);
}

float AStarSearch::Heuristic(const AStarNode* node) const {
    return VuVecDistance(node->item->position, goalItem.position);
}

// Null has two meanings: with noRecord set, memory ran out and the search must end; otherwise the
// item is merely skipped. The start sentinel's index falls outside the accepted range, so the
// search never enters it again.
AStarNode* AStarSearch::NodeFor(AStarItem* item, bool* noRecord) {
    if (item == &goalItem)
        return &goalNode;
    // Indices hold only for the edges that were numbered when the table was
    // sized; a later edge may carry a stale one.
    const int32_t index = item->GetIndex();
    if (index < 0 || index >= tableSize - 2)
        return nullptr;
    AStarNode* node = table[index];
    if (!node) {
        // Once a pool has supplied a record, the later ones come from it too, since FreeNodes
        // returns them all to that one pool.
        MemoryManager* pool = nodePool ? nodePool : g_aiNavPool;
        void* block =
            pool ? pool->AllocMem(int32_t(sizeof(AStarNode)), kAStarNodeAlignment) : nullptr;
        if (!block) {
            *noRecord = true;
            return nullptr;
        }
        nodePool = pool;
        node = static_cast<AStarNode*>(block);
        AStarClearNode(node);
        table[index] = node;
    }
    if (!node->item) {
        node->item = item;
        // Settled once, when the record is bound to its item, and kept until Reset.
        node->leadsToGoal = item->SharesArea(&goalItem) ? 1 : 0;
    } else if (node->item != item) {
        return nullptr;  // two items with one index: the later one is not used
    }
    return node;
}

// Returns kAStarFound, kAStarNoPath when the open list runs dry or a record can't be had, or
// kAStarContinue when the time slice is used up.
int32_t AStarSearch::Run(uint32_t capabilityFlags, float width, uint32_t zoneMask) {
    if (!startNode.item || !goalNode.item)
        return kAStarNoPath;
    idlePasses = 0;
    const uint64_t started = plat::os::clockNow();
    int32_t expansions = 0;
    int32_t result = kAStarNoPath;

    if (!inProgress) {
        // A new search: nothing of an earlier one stays listed.
        for (AStarNodeList* list : {&open, &closed}) {
            // Clearing these flags is what makes costs left from an earlier search harmless: a
            // node in neither list takes the first cost offered.
            for (int32_t i = 0; i < list->top; ++i)
                list->slots[i]->open = list->slots[i]->closed = 0;
            list->top = 0;
        }
        startNode.cost = 0.0f;
        startNode.estimate = Heuristic(&startNode);
        startNode.parent = nullptr;
        startNode.open = 1;
        open.InsertSorted(&startNode);
        inProgress = 1;
    }

    const VuVec startPoint = startItem.position;
    const VuVec goalPoint = goalItem.position;
    while (open.top > 0) {
        AStarNode* q = open.Pop();
        q->open = 0;
        if (q == &goalNode) {
            result = kAStarFound;
            break;
        }
        AStarItem* from = q->item;
        // An item that leads into the goal area offers the goal sentinel
        // first, then its own neighbours.
        bool goalOffered = q->leadsToGoal != 0;
        AStarItem* r = goalOffered ? &goalItem : from->FirstNeighbour();
        while (r) {
            if (r->CanPass(capabilityFlags, width, zoneMask) &&
                (q == &startNode || r->CanTurn(capabilityFlags, width, from))) {
                bool noRecord = false;
                AStarNode* node = NodeFor(r, &noRecord);
                if (noRecord) {
                    QoWarning("AStarSearch: no node record for a search");
                    inProgress = 0;
                    return kAStarNoPath;
                }
                if (node) {
                    // Must come before the cost is worked out, since StepCost and Heuristic read
                    // the position it writes.
                    r->ComputeCrossing(startPoint, goalPoint, width);
                    // With 10 spent to reach q, an item cost of 2 and a distance of 5, t is 17.
                    const float t = q->cost + StepCost(q, node);
                    if ((!node->open && !node->closed) || t < node->cost) {
                        node->cost = t;
                        node->parent = q;
                        node->estimate = Heuristic(node);
                        // A closed node reached more cheaply, say at 10 instead of 12, goes back
                        // to the open list so that its neighbours are tried again from the lower
                        // cost.
                        if (node->closed) {
                            closed.Remove(node);
                            node->closed = 0;
                        }
                        if (!node->open && open.InsertSorted(node))
                            node->open = 1;
                    }
                }
            }
            if (goalOffered && r == &goalItem) {
                // Cleared so that a goal sentinel also found among the item's own neighbours
                // doesn't restart the walk.
                goalOffered = false;
                r = from->FirstNeighbour();
            } else {
                r = from->NextNeighbour(r);
            }
        }
        q->closed = 1;
        closed.Append(q);
        // The count starts at 0 in each call, so every call gets through at least
        // kExpansionsPerClockRead nodes, or finishes, before it can pause. The pause comes after q
        // is closed, so no node is lost between calls.
        if (++expansions % kExpansionsPerClockRead == 0 &&
            plat::os::clockNow() - started > kSliceNanoseconds) {
            return kAStarContinue;
        }
    }
    inProgress = 0;
    return result;
}
