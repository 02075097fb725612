// PholmBroadPhase: sweep and prune over the world's two horizontal axes.
//
// Every entity of a world has a proxy holding its box: on x and on z the
// proxy's interval is a pair of endpoints in an array kept sorted by value
// (among equal values a minimum before a maximum); the vertical interval is
// only stored. Two proxies overlap when their intervals overlap on both x and
// z. Insertion, removal and the moves of proxies record overlap events (two
// boxes came to overlap, or stopped) that the world turns into entity pairs;
// the searches (ray walk, box, swept box, point) answer the candidates of the
// world queries. Very large bodies are kept out of the arrays in a list of
// their own: they overlap every other proxy and every box search reports
// them.
//
// Each endpoint carries the number of intervals open just after it, so that
// the intervals containing a coordinate are found by walking left from the
// coordinate's place instead of from the start. Searches count per proxy in
// its search counter and reset the counters they touched before returning;
// a search started inside another is refused.
//
// An endpoint is 8 bytes: its value, its open count and its proxy's slot
// with its side. The slot indexes the broad phase's table of the proxies in
// the arrays and its table of their endpoint indices (8 bytes a proxy, side
// by side), so that an endpoint passing another reads and writes little
// besides the two arrays; the proxy itself is read only for an event.
//
// The event array grows (through the physics pool) instead of dropping
// events. Endpoint indices are 16-bit: a broad phase holds at most 16383
// proxies in its arrays.
#pragma once

#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/pholmbounded.h"

#include <cstddef>
#include <cstdint>

class Entity;
struct PholmRayQuery;
class PholmBroadPhase;

struct PholmProxy {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Entity set, the slot -1, counter and large flag 0 (the flag is set by
    // the broad phase when it creates the proxy).
    PholmProxy* Init(Entity* owner);
    bool InArrays() const { return slot >= 0; }

    Entity* entity;
    int16_t slot;  // in the broad phase's tables; -1 outside the arrays
    int16_t searchCounter;
    int16_t large;
    float yMin;
    float yMax;
};

// The array indices of a proxy's endpoints, kept by the broad phase by slot.
struct PholmProxySlot {
    // The index of the minimum (side 0) or maximum (side 1) endpoint on
    // axis 0 (x) or 2 (z).
    int16_t& Index(int axis, int side) { return indices[axis + side]; }
    int16_t Index(int axis, int side) const { return indices[axis + side]; }

    int16_t indices[4];  // x min, x max, z min, z max
};

struct PholmEndpoint {
    int Side() const { return tag & 1; }  // 0 minimum, 1 maximum
    int Slot() const { return tag >> 1; }

    float value;
    uint16_t tag;       // the proxy's slot x 2 + side
    int16_t openCount;  // intervals containing the place just after this endpoint
};
static_assert(sizeof(PholmEndpoint) == 8, "an endpoint is 8 bytes");

struct PholmAxisList {
    // Moves the endpoints from index up by one, stores e there and rewrites
    // the stored indices of every endpoint from index on.
    void InsertEndpoint(int index, const PholmEndpoint& e);
    // Removes both endpoints (lower < upper), takes one off the open counts
    // between them and rewrites the stored indices of every endpoint that
    // moved.
    void RemoveEndpointPair(int lower, int upper);
    // The index at which an endpoint of this value and side goes: after every
    // endpoint with a smaller value, or with an equal value and a side not
    // above it.
    int FindPosition(float value, int side) const;
    // Counts, in the search counters, the proxies whose interval contains the
    // coordinate (ends included); a proxy whose counter was 0 is appended to
    // `touched` first. Returns the coordinate's place (FindPosition with side
    // 0).
    int GatherPoint(float coordinate, PholmProxyList* touched) const;
    // The ray parameter of the endpoint at *index, advancing the index in the
    // direction of travel (the sign of the inverse direction); 3.4028235e38
    // when the inverse direction is 0 or no endpoint remains.
    float NextRayStep(int* index, float origin, float inverseDirection) const;
    // The same for the leading face of a box of half size `half` about
    // `centre`: travelling up, the leading index is *upper, else *lower.
    float NextBoxStep(int* lower, int* upper, float centre, float half,
                      float inverseDirection) const;
    // After the leading face reached an endpoint, moves the trailing index
    // past the endpoints more than the box width behind it, taking one off
    // the counters of the proxies whose intervals the box left.
    void DropPassed(int* lower, int* upper, float direction, float half) const;

    // The proxy of an endpoint.
    PholmProxy* ProxyOf(const PholmEndpoint& e) const { return proxies[e.Slot()]; }

    int16_t axis;  // 0 x, 2 z: the proxy's index slots are axis + side
    int16_t count;
    int32_t capacity;
    PholmEndpoint* endpoints;
    PholmProxy* const* proxies;  // the broad phase's proxy table
    PholmProxySlot* slots;       // the broad phase's endpoint indices
};

struct PholmOverlapEvent {
    Entity* a;
    Entity* b;
    int32_t ended;  // 0: the boxes started to overlap
};

class PholmBroadPhase {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Arrays for maxEntities proxies (at least 1, at most 16383); the arrays
    // come from the physics pool (without them no proxy is ever inserted).
    explicit PholmBroadPhase(int maxEntities);
    // Returns every proxy and clears its entity's proxy link.
    ~PholmBroadPhase();
    PholmBroadPhase(const PholmBroadPhase&) = delete;
    PholmBroadPhase& operator=(const PholmBroadPhase&) = delete;

    // Creates the entity's proxy (large for a body with the large-body bit)
    // and inserts it with the entity's bounds; false, and no proxy, for a
    // null entity, one that has a proxy, or when it does not fit.
    bool AddEntity(Entity* entity);
    // Inserts with begin events for the proxies it overlaps (each naming the
    // new proxy's entity second) and for every large proxy; a large proxy
    // goes to the large list and overlaps every other proxy. False for a
    // null proxy, one already inserted, or full arrays.
    bool InsertProxy(PholmProxy* proxy, const PholmVec& min, const PholmVec& max);
    // Takes the proxy out (ended events for its overlaps), returns it to the
    // pool and clears the entity's proxy link.
    void RemoveEntity(Entity* entity);
    // Takes the proxy out (ended events) and inserts it again with the
    // entity's current bounds (begin events).
    bool ReinsertProxy(PholmProxy* proxy);
    // Moves the proxy's endpoints to the new box, recording begin and ended
    // events as overlaps start and stop; -1 when the proxy is in no array.
    int MoveProxy(PholmProxy* proxy, const PholmVec& min, const PholmVec& max);

    // Searches; each appends to the caller's list up to its capacity and
    // returns the list's count (0, nothing appended, when refused).
    // The proxies a segment from query.start along `direction` passes
    // through (x and z only); with startInside, also those containing the
    // start and every large proxy.
    int GatherRay(const PholmRayQuery& query, const PholmVec& direction, PholmProxyList* list,
                  bool startInside);
    // Every large proxy, then the proxies whose x and z intervals overlap the
    // box (the vertical extent is not tested).
    int GatherBox(const PholmVec& centre, const PholmVec& half, PholmProxyList* list);
    // The proxies overlapping the box at its start, every large proxy, then
    // the proxies the box meets moving along `motion`.
    int GatherSweptBox(const PholmVec& centre, const PholmVec& half, const PholmVec& motion,
                       PholmProxyList* list);

    // The events recorded since the last clear, in order.
    int32_t EventCount() const { return eventCount; }
    const PholmOverlapEvent& Event(int32_t i) const { return events[i]; }
    void ClearEvents() {
        eventCount = 0;
        eventRead = 0;
    }

    int32_t proxyCount = 0;
    PholmAxisList xAxis;
    PholmAxisList zAxis;
    int32_t eventCount = 0;
    int32_t eventCapacity = 0;
    PholmOverlapEvent* events = nullptr;
    int32_t largeCount = 0;
    int32_t largeCapacity = 0;
    PholmProxy** large = nullptr;
    // The world's reading place in the event array while it consumes it.
    int32_t eventRead = 0;
    // The proxies whose search counters the running search touched.
    PholmProxyList touched;
    uint8_t searching = 0;
    // The proxies in the arrays by slot, their endpoint indices, and the free
    // slots (a stack).
    PholmProxy** proxyTable = nullptr;
    PholmProxySlot* slotIndices = nullptr;
    int16_t* freeSlots = nullptr;
    int32_t freeSlotCount = 0;
    int32_t slotCapacity = 0;

private:
    void RecordEvent(Entity* a, Entity* b, int32_t ended);
    // Ended events for every overlap of the proxy, then out of the arrays or
    // the large list.
    void TakeOut(PholmProxy* proxy);
    // Calls f(other) for every proxy in the arrays that overlaps the given
    // one (in the arrays) on both axes.
    template <class F>
    void ForEachOverlap(const PholmProxy* proxy, F f) const;
    void InsertInterval(PholmAxisList* list, PholmProxy* proxy, float min, float max);
    void MoveEndpoint(PholmAxisList* list, int index, float value);
    bool BeginSearch();
    void EndSearch();
    // Counter plus one (and into the touched list when it was 0); false when
    // the touched list is full and nothing was counted.
    bool Bump(PholmProxy* proxy);
    void CountRange(const PholmAxisList& list, float lo, float hi);
    void AppendLarge(PholmProxyList* list) const;
};

// The proxies overlap on the axis (by their endpoint order).
inline bool PholmProxy_OverlapOn(const PholmProxySlot& a, const PholmProxySlot& b, int axis) {
    return a.Index(axis, 0) < b.Index(axis, 1) && b.Index(axis, 0) < a.Index(axis, 1);
}
