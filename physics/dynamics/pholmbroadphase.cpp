/*
 * Finds pairs of entities whose boxes overlap on x and z, and gathers candidates for box, ray and
 * swept-box searches. A regular proxy has a minimum and a maximum in two sorted endpoint lists and
 * remembers their positions; each endpoint stores how many intervals are open just after it.
 * Adding, moving and removing proxies must keep all three in step, and append start and end events
 * for the pairs. Large proxies stay out of the lists and pair with everything. Searches share one
 * touched list and the proxies' counters, so one runs at a time; a count of 2 means both axes.
 */
#include "physics/dynamics/pholmbroadphase.h"

#include "physics/collision/geom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cstring>

namespace {

// 16-bit endpoint indices: two endpoints per proxy on each axis.
constexpr int kBroadPhaseMaxProxies = 16383;
// A search touches a proxy's counter from 0 at most four times (the start
// on two axes, entering on two axes).
constexpr int kBroadPhaseTouchesPerProxy = 4;
constexpr int kBroadPhaseFirstLargeCapacity = 16;

template <class T>
T* broadphaseAllocArray(int32_t n) {
    if (n <= 0)
        return nullptr;
    return static_cast<T*>(PholmPool_Alloc(PholmPoolClassOf(size_t(n) * sizeof(T))));
}

// n must be the capacity the array was allocated with, not its count, since the pool class is
// worked out from it again.
template <class T>
void broadphaseFreeArray(T* items, int32_t n) {
    if (items && n > 0)
        PholmPool_Free(items, PholmPoolClassOf(size_t(n) * sizeof(T)));
}

// Doubles an array's capacity (the items kept); false when the pool has no
// block.
template <class T>
bool broadphaseGrow(T** items, int32_t count, int32_t* capacity, int32_t first) {
    const int32_t grown = *capacity > 0 ? *capacity * 2 : first;
    T* fresh = broadphaseAllocArray<T>(grown);
    if (!fresh)
        return false;
    if (count > 0)
        std::memcpy(static_cast<void*>(fresh), *items, size_t(count) * sizeof(T));
    // The old block is freed only after the copy; a failed growth has already returned with the
    // old array untouched.
    broadphaseFreeArray(*items, *capacity);
    *items = fresh;
    *capacity = grown;
    return true;
}

// Endpoint a comes before an endpoint of value v and side s.
inline bool broadphaseBefore(const PholmEndpoint& a, float v, int s) {
    // At equal values a minimum sorts before a maximum, so intervals that merely touch count as
    // overlapping: [1, 2] and [2, 3] are ordered 1, 2 (minimum), 2 (maximum), 3.
    return a.value < v || (a.value == v && a.side <= s);
}

inline int broadphaseDelta(const PholmEndpoint& e) { return e.side == 0 ? 1 : -1; }

inline bool broadphaseIsLarge(const Entity* e) {
    return e->kind == kPholmEntityRigidBody &&
           (static_cast<const RigidBody*>(e)->stateFlags & kPholmBodyLarge) != 0;
}

}  // namespace

// ---- Proxies -------------------------------------------------------------------

void* PholmProxy::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmProxy::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

PholmProxy* PholmProxy::Init(Entity* owner) {
    entity = owner;
    // -1 marks a proxy that is in no axis list; InsertProxy leaves it so for large ones.
    for (int16_t& i : indices)
        i = -1;
    searchCounter = 0;
    large = 0;
    yMin = 0.0f;
    yMax = 0.0f;
    return this;
}

// ---- Axis lists ----------------------------------------------------------------

void PholmAxisList::InsertEndpoint(int index, const PholmEndpoint& e) {
    // The caller has checked the capacity. openCount is left to InsertInterval, which can set it
    // only once both endpoints are in.
    std::memmove(static_cast<void*>(&endpoints[index + 1]), &endpoints[index],
                 size_t(count - index) * sizeof(PholmEndpoint));
    endpoints[index] = e;
    ++count;
    for (int k = index; k < count; ++k)
        endpoints[k].proxy->Index(axis, endpoints[k].side) = int16_t(k);
}

void PholmAxisList::RemoveEndpointPair(int lower, int upper) {
    for (int k = lower + 1; k < upper; ++k)
        --endpoints[k].openCount;
    // Closes the upper gap first, so that lower is still a valid position for the second move.
    // With 6 endpoints, lower 1 and upper 3, it moves 2 endpoints, then 3, and 4 remain.
    std::memmove(static_cast<void*>(&endpoints[upper]), &endpoints[upper + 1],
                 size_t(count - upper - 1) * sizeof(PholmEndpoint));
    std::memmove(static_cast<void*>(&endpoints[lower]), &endpoints[lower + 1],
                 size_t(count - lower - 2) * sizeof(PholmEndpoint));
    count = int16_t(count - 2);
    for (int k = lower; k < count; ++k)
        endpoints[k].proxy->Index(axis, endpoints[k].side) = int16_t(k);
}

// Binary search for the first endpoint that does not come before (value, side). At equal values
// side 0 lands after the minima, side 1 after all of them and side -1 before all of them.
int PholmAxisList::FindPosition(float value, int side) const {
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (broadphaseBefore(endpoints[mid], value, side))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Counts the intervals that contain the coordinate and returns the position where a walk upwards
// goes on. The open count before that position says how many there are, so the walk back can stop
// early. With [1, 5], [2, 3] and coordinate 4 the position is 3 and one is open: [2, 3] is skipped
// because its maximum is at index 2, and [1, 5] is counted.
int PholmAxisList::GatherPoint(float coordinate, PholmProxyList* touched) const {
    const int position = FindPosition(coordinate, 0);
    if (position <= 0 || position >= count)
        return position;
    int open = endpoints[position - 1].openCount;
    for (int k = position - 1; k >= 0 && open > 0; --k) {
        const PholmEndpoint& e = endpoints[k];
        if (e.side != 0 || e.proxy->Index(axis, 1) < position)
            continue;
        --open;
        PholmProxy* p = e.proxy;
        // A proxy must be in touched before its counter leaves 0, or EndSearch would not reset it;
        // when touched is full the proxy is skipped.
        if (p->searchCounter == 0 && !touched->Append(p))
            continue;
        ++p->searchCounter;
    }
    return position;
}

// Gives the fraction of the motion at which the endpoint is reached and moves the index on, so a
// caller must keep the old index to know which endpoint it was. From origin 2 with direction 4, an
// endpoint at 5 gives 0.75. kPholmFloatMax means no further step: no motion on this axis, or the
// end of the list.
float PholmAxisList::NextRayStep(int* index, float origin, float inverseDirection) const {
    if (inverseDirection == 0.0f || *index < 0 || *index >= count)
        return kPholmFloatMax;
    const float t = (endpoints[*index].value - origin) * inverseDirection;
    *index += inverseDirection > 0.0f ? 1 : -1;
    return t;
}

float PholmAxisList::NextBoxStep(int* lower, int* upper, float centre, float half,
                                 float inverseDirection) const {
    if (inverseDirection > 0.0f)
        return NextRayStep(upper, centre + half, inverseDirection);
    if (inverseDirection < 0.0f)
        return NextRayStep(lower, centre - half, inverseDirection);
    return kPholmFloatMax;
}

// Takes the intervals that the trailing face has left behind off this axis. NextBoxStep has
// already moved the leading index on, so the endpoint just reached is one place back. Moving up
// with half 1 and that endpoint at 7, the trailing face is at 5: a maximum at 4.5 is dropped, one
// at 5 still touches.
void PholmAxisList::DropPassed(int* lower, int* upper, float direction, float half) const {
    const float width = 2.0f * half;
    if (direction > 0.0f) {
        const float lead = endpoints[*upper - 1].value;
        for (; *lower < *upper - 1 && endpoints[*lower].value < lead - width; ++*lower) {
            const PholmEndpoint& e = endpoints[*lower];
            if (e.side == 1 && e.proxy->searchCounter > 0)
                --e.proxy->searchCounter;
        }
    } else if (direction < 0.0f) {
        const float lead = endpoints[*lower + 1].value;
        for (; *upper > *lower + 1 && endpoints[*upper].value > lead + width; --*upper) {
            const PholmEndpoint& e = endpoints[*upper];
            if (e.side == 0 && e.proxy->searchCounter > 0)
                --e.proxy->searchCounter;
        }
    }
}

// ---- The broad phase -----------------------------------------------------------

void* PholmBroadPhase::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmBroadPhase::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

PholmBroadPhase::PholmBroadPhase(int maxEntities) {
    if (maxEntities < 1)
        maxEntities = 1;
    // With 16383 proxies a list holds 32766 endpoints, which still fits the 16-bit indices.
    if (maxEntities > kBroadPhaseMaxProxies)
        maxEntities = kBroadPhaseMaxProxies;
    PholmAxisList* lists[2] = {&xAxis, &zAxis};
    for (int i = 0; i < 2; ++i) {
        PholmAxisList* list = lists[i];
        list->axis = int16_t(i * 2);
        list->count = 0;
        list->endpoints = broadphaseAllocArray<PholmEndpoint>(2 * maxEntities);
        // A capacity of 0 after a failed allocation makes InsertProxy refuse regular proxies.
        list->capacity = list->endpoints ? 2 * maxEntities : 0;
    }
    events = broadphaseAllocArray<PholmOverlapEvent>(maxEntities);
    eventCapacity = events ? maxEntities : 0;
    const int32_t touches = kBroadPhaseTouchesPerProxy * maxEntities;
    PholmProxy** scratch = broadphaseAllocArray<PholmProxy*>(touches);
    touched.Init(scratch, scratch ? touches : 0);
    // The proxies to come are taken from the pool now and handed back, so
    // that the pool gives them out again side by side: the moves and swaps
    // read the proxies of neighbouring endpoints, which then share cache
    // lines instead of lying among the bodies' other records.
    if (scratch) {
        int32_t taken = 0;
        for (; taken < maxEntities; ++taken) {
            void* block = PholmPool_Alloc(PholmPoolClassOf(sizeof(PholmProxy)));
            if (!block)
                break;
            scratch[taken] = static_cast<PholmProxy*>(block);
        }
        while (taken > 0)
            PholmPool_Free(scratch[--taken], PholmPoolClassOf(sizeof(PholmProxy)));
    }
}

PholmBroadPhase::~PholmBroadPhase() {
    // A regular proxy is on both axes, so the minima of the x list alone name each one once. The
    // entities must still exist, since their proxy pointer is cleared.
    for (int k = 0; k < xAxis.count; ++k) {
        PholmProxy* p = xAxis.endpoints[k].proxy;
        if (xAxis.endpoints[k].side == 0) {
            if (p->entity)
                p->entity->proxy = nullptr;
            delete p;
        }
    }
    for (int i = 0; i < largeCount; ++i) {
        if (large[i]->entity)
            large[i]->entity->proxy = nullptr;
        delete large[i];
    }
    broadphaseFreeArray(xAxis.endpoints, xAxis.capacity);
    broadphaseFreeArray(zAxis.endpoints, zAxis.capacity);
    broadphaseFreeArray(events, eventCapacity);
    broadphaseFreeArray(large, largeCapacity);
    broadphaseFreeArray(touched.items, touched.capacity);
}

// b is the entity being added, moved or removed. One move can both start and end a pair, so the
// order of the events matters. They hold bare pointers: an entity must live until its events have
// been read.
void PholmBroadPhase::RecordEvent(Entity* a, Entity* b, int32_t ended) {
    if (eventCount >= eventCapacity &&
        !broadphaseGrow(&events, eventCount, &eventCapacity, kBroadPhaseFirstLargeCapacity)) {
        if (eventCapacity == 0)
            return;
        eventCount = eventCapacity - 1;  // no memory: the last event is replaced
    }
    events[eventCount++] = {a, b, ended};
}

// Calls f once for each regular proxy that overlaps this one on x and z. Minima before this one's
// and minima inside it are walked separately, so no proxy comes twice. The proxy must be in both
// lists, and f must not change them.
template <class F>
void PholmBroadPhase::ForEachOverlap(const PholmProxy* proxy, F f) const {
    const PholmEndpoint* ep = xAxis.endpoints;
    const int lo = proxy->Index(0, 0), hi = proxy->Index(0, 1);
    // Intervals open just before the proxy's minimum contain it.
    int open = lo > 0 ? ep[lo - 1].openCount : 0;
    for (int k = lo - 1; k >= 0 && open > 0; --k) {
        if (ep[k].side != 0 || ep[k].proxy->Index(0, 1) < lo)
            continue;
        --open;
        if (PholmProxy_OverlapOn(proxy, ep[k].proxy, 2))
            f(ep[k].proxy);
    }
    // Intervals starting inside it.
    for (int k = lo + 1; k < hi; ++k)
        if (ep[k].side == 0 && PholmProxy_OverlapOn(proxy, ep[k].proxy, 2))
            f(ep[k].proxy);
}

void PholmBroadPhase::InsertInterval(PholmAxisList* list, PholmProxy* proxy, float min, float max) {
    // Written as a negation so that a NaN maximum is replaced too.
    if (!(max >= min))
        max = min;
    const int i = list->FindPosition(min, 0);
    list->InsertEndpoint(i, {proxy, min, 0, 0});
    int j = list->FindPosition(max, 1);
    if (j <= i)
        j = i + 1;
    list->InsertEndpoint(j, {proxy, max, 1, 0});
    PholmEndpoint* ep = list->endpoints;
    // Inserting [2, 4] into a list holding [1, 5] gives the endpoints 1, 2, 4, 5 with open counts
    // 1, 2, 1, 0.
    ep[i].openCount = int16_t((i > 0 ? ep[i - 1].openCount : 0) + 1);
    for (int k = i + 1; k < j; ++k)
        ++ep[k].openCount;
    ep[j].openCount = int16_t(ep[j - 1].openCount - 1);
}

bool PholmBroadPhase::InsertProxy(PholmProxy* proxy, const PholmVec& min, const PholmVec& max) {
    if (!proxy || proxy->InArrays())
        return false;
    for (int i = 0; i < largeCount; ++i)
        if (large[i] == proxy)
            return false;
    proxy->yMin = min.y;
    proxy->yMax = max.y;
    if (proxy->large) {
        // The array grows before the first event is recorded, so a refusal leaves no events
        // behind.
        if (largeCount >= largeCapacity &&
            !broadphaseGrow(&large, largeCount, &largeCapacity, kBroadPhaseFirstLargeCapacity))
            return false;
        for (int k = 0; k < xAxis.count; ++k)
            if (xAxis.endpoints[k].side == 0)
                RecordEvent(xAxis.endpoints[k].proxy->entity, proxy->entity, 0);
        for (int i = 0; i < largeCount; ++i)
            RecordEvent(large[i]->entity, proxy->entity, 0);
        large[largeCount++] = proxy;
        ++proxyCount;
        return true;
    }
    // Both lists are checked before either changes, so a proxy is not left on one axis only.
    if (xAxis.count + 2 > xAxis.capacity || zAxis.count + 2 > zAxis.capacity)
        return false;
    InsertInterval(&xAxis, proxy, min.x, max.x);
    InsertInterval(&zAxis, proxy, min.z, max.z);
    ForEachOverlap(proxy, [&](PholmProxy* other) { RecordEvent(other->entity, proxy->entity, 0); });
    for (int i = 0; i < largeCount; ++i)
        RecordEvent(large[i]->entity, proxy->entity, 0);
    ++proxyCount;
    return true;
}

// The pool's operator new is noexcept and may give null, hence the test after it. The entity gets
// its proxy pointer only once the insertion has worked.
bool PholmBroadPhase::AddEntity(Entity* entity) {
    if (!entity || entity->proxy)
        return false;
    auto* proxy = new PholmProxy;
    if (!proxy)
        return false;
    proxy->Init(entity);
    proxy->large = broadphaseIsLarge(entity) ? 1 : 0;
    PholmVec min, max;
    entity->GetBounds(&min, &max);
    if (!InsertProxy(proxy, min, max)) {
        delete proxy;
        return false;
    }
    entity->proxy = proxy;
    return true;
}

// The reverse of InsertProxy, with an end event for each pair; the caller still owns the proxy.
void PholmBroadPhase::TakeOut(PholmProxy* proxy) {
    if (proxy->large) {
        for (int i = 0; i < largeCount; ++i) {
            if (large[i] != proxy)
                continue;
            // Taken out before the events, so that the loop over the large ones does not pair the
            // proxy with itself. The last one fills the gap, so their order changes.
            large[i] = large[--largeCount];
            for (int k = 0; k < xAxis.count; ++k)
                if (xAxis.endpoints[k].side == 0)
                    RecordEvent(xAxis.endpoints[k].proxy->entity, proxy->entity, 1);
            for (int j = 0; j < largeCount; ++j)
                RecordEvent(large[j]->entity, proxy->entity, 1);
            --proxyCount;
            return;
        }
        return;
    }
    if (!proxy->InArrays())
        return;
    // This must come before the endpoints go, because the walk reads the proxy's positions and the
    // open counts.
    ForEachOverlap(proxy, [&](PholmProxy* other) { RecordEvent(other->entity, proxy->entity, 1); });
    for (int i = 0; i < largeCount; ++i)
        RecordEvent(large[i]->entity, proxy->entity, 1);
    xAxis.RemoveEndpointPair(proxy->Index(0, 0), proxy->Index(0, 1));
    zAxis.RemoveEndpointPair(proxy->Index(2, 0), proxy->Index(2, 1));
    for (int16_t& i : proxy->indices)
        i = -1;
    --proxyCount;
}

void PholmBroadPhase::RemoveEntity(Entity* entity) {
    if (!entity || !entity->proxy)
        return;
    PholmProxy* proxy = entity->proxy;
    TakeOut(proxy);
    entity->proxy = nullptr;
    delete proxy;
}

// Pairs are ended and started afresh, so one that overlaps both before and after gets both events.
// The large flag stays as it was.
bool PholmBroadPhase::ReinsertProxy(PholmProxy* proxy) {
    if (!proxy || !proxy->entity)
        return false;
    TakeOut(proxy);
    PholmVec min, max;
    proxy->entity->GetBounds(&min, &max);
    return InsertProxy(proxy, min, max);
}

// Moves one endpoint to its place for the new value, as a run of swaps with
// its neighbours would, but writing each passed endpoint once. Passing an
// endpoint of the other side makes or breaks the overlap on this axis; the
// event is recorded when the proxies overlap on the other axis. Up: a
// maximum passing a minimum starts an overlap; down: a minimum passing a
// maximum does.
void PholmBroadPhase::MoveEndpoint(PholmAxisList* list, int index, float value) {
    PholmEndpoint* ep = list->endpoints;
    const float current = ep[index].value;
    if (current == value)
        return;
    const bool up = value > current;
    // Most moves pass no neighbour: the value alone changes.
    if (up ? index + 1 >= list->count || !broadphaseBefore(ep[index + 1], value, ep[index].side)
           : index == 0 ||
                 !(ep[index - 1].value > value ||
                   (ep[index - 1].value == value && ep[index - 1].side > ep[index].side))) {
        ep[index].value = value;
        return;
    }
    PholmEndpoint moving = ep[index];
    moving.value = value;
    const int side = moving.side;
    const int axis = list->axis;
    const int otherAxis = axis == 0 ? 2 : 0;
    const int count = list->count;
    int k = index;
    if (up) {
        // When A [1, 2] grows to [1, 4] beside B [3, 5], A's maximum passes B's minimum, which
        // starts an overlap. B's minimum gets the open count 1 + 1 = 2, and A's maximum the 1 that
        // its new place had.
        const int32_t ended = side == 1 ? 0 : 1;
        while (k + 1 < count && broadphaseBefore(ep[k + 1], value, side)) {
            const PholmEndpoint passed = ep[k + 1];
            // This move leaves the other axis's list alone, so the test gives the same answer
            // throughout the run.
            if (passed.side != side && PholmProxy_OverlapOn(moving.proxy, passed.proxy, otherAxis))
                RecordEvent(passed.proxy->entity, moving.proxy->entity, ended);
            // The open count after a passed endpoint loses the moving one.
            ep[k] = passed;
            ep[k].openCount = int16_t((k > 0 ? ep[k - 1].openCount : 0) + broadphaseDelta(passed));
            passed.proxy->Index(axis, passed.side) = int16_t(k);
            ++k;
        }
        // The open count after the moving endpoint's new place is the one
        // that place had.
        moving.openCount = ep[k].openCount;
    } else {
        const int32_t ended = side == 0 ? 0 : 1;
        const int delta = broadphaseDelta(moving);
        while (k > 0 &&
               (ep[k - 1].value > value || (ep[k - 1].value == value && ep[k - 1].side > side))) {
            const PholmEndpoint passed = ep[k - 1];
            if (passed.side != side && PholmProxy_OverlapOn(moving.proxy, passed.proxy, otherAxis))
                RecordEvent(passed.proxy->entity, moving.proxy->entity, ended);
            // The open count after a passed endpoint gains the moving one.
            ep[k] = passed;
            ep[k].openCount = int16_t(passed.openCount + delta);
            passed.proxy->Index(axis, passed.side) = int16_t(k);
            --k;
        }
        if (k != index)
            moving.openCount = int16_t((k > 0 ? ep[k - 1].openCount : 0) + delta);
    }
    ep[k] = moving;
    moving.proxy->Index(axis, side) = int16_t(k);
}

// Returns -1 for a proxy in no axis list, which includes the large ones, and 0 otherwise. x is
// finished before z starts, so the x events are judged by the old z interval and the z events by
// the new x interval.
int PholmBroadPhase::MoveProxy(PholmProxy* proxy, const PholmVec& min, const PholmVec& max) {
    if (!proxy || !proxy->InArrays())
        return -1;
    PholmAxisList* lists[2] = {&xAxis, &zAxis};
    const float mins[2] = {min.x, min.z};
    float maxs[2] = {max.x, max.z};
    for (int i = 0; i < 2; ++i) {
        PholmAxisList* list = lists[i];
        if (!(maxs[i] >= mins[i]))
            maxs[i] = mins[i];
        const int a = list->axis;
        // An interval jumping wholly forwards moves its maximum first, so
        // that a minimum never passes its own maximum.
        if (list->endpoints[proxy->Index(a, 1)].value < mins[i]) {
            // [1, 2] going to [5, 6] moves 2 to 6 first and then 1 to 5.
            MoveEndpoint(list, proxy->Index(a, 1), maxs[i]);
            MoveEndpoint(list, proxy->Index(a, 0), mins[i]);
        } else {
            MoveEndpoint(list, proxy->Index(a, 0), mins[i]);
            MoveEndpoint(list, proxy->Index(a, 1), maxs[i]);
        }
    }
    // y has no endpoint list, so a move along y alone records no event.
    proxy->yMin = min.y;
    proxy->yMax = max.y;
    return 0;
}

// ---- Searches ------------------------------------------------------------------

bool PholmBroadPhase::BeginSearch() {
    // The counters and the touched list serve one search at a time. When this refuses, the
    // gatherers return 0 and leave the caller's list as it was.
    if (searching || !touched.items)
        return false;
    searching = 1;
    touched.count = 0;
    return true;
}

// Must follow each successful BeginSearch, or later searches are refused and start from stale
// counts. Only the touched proxies are reset, so the cost follows the search and not the number of
// proxies.
void PholmBroadPhase::EndSearch() {
    for (int i = 0; i < touched.count; ++i)
        touched.items[i]->searchCounter = 0;
    touched.count = 0;
    searching = 0;
}

bool PholmBroadPhase::Bump(PholmProxy* proxy) {
    if (proxy->searchCounter == 0 && !touched.Append(proxy))
        return false;
    ++proxy->searchCounter;
    return true;
}

// Counts each interval that meets [lo, hi] once: first those containing lo, then those whose
// minimum comes after it. For lo 2 and hi 6, [1, 3] is found by GatherPoint and [4, 9] by the
// walk, which stops before [7, 8].
void PholmBroadPhase::CountRange(const PholmAxisList& list, float lo, float hi) {
    for (int k = list.GatherPoint(lo, &touched); k < list.count && list.endpoints[k].value <= hi;
         ++k)
        if (list.endpoints[k].side == 0)
            Bump(list.endpoints[k].proxy);
}

void PholmBroadPhase::AppendLarge(PholmProxyList* list) const {
    for (int i = 0; i < largeCount; ++i)
        list->Append(large[i]);
}

int PholmBroadPhase::GatherBox(const PholmVec& centre, const PholmVec& half, PholmProxyList* list) {
    if (!BeginSearch())
        return 0;
    AppendLarge(list);
    CountRange(xAxis, centre.x - half.x, centre.x + half.x);
    CountRange(zAxis, centre.z - half.z, centre.z + half.z);
    // Both axes have counted the proxy. Height is not tested, so the list holds candidates only.
    for (int i = 0; i < touched.count; ++i)
        if (touched.items[i]->searchCounter == 2)
            list->Append(touched.items[i]);
    EndSearch();
    return list->count;
}

// direction spans the whole ray, so t runs from 0 at the start to 1 at the end. The walk takes the
// endpoints of both axes in the order the ray meets them and reports a proxy when it becomes
// inside on the second axis. The list is appended to, and the count returned includes what it
// already held.
int PholmBroadPhase::GatherRay(const PholmRayQuery& query, const PholmVec& direction,
                               PholmProxyList* list, bool startInside) {
    if (!BeginSearch())
        return 0;
    const PholmVec& o = query.start;
    // 0 stands for an axis without motion, on which NextRayStep gives no step; the counts made at
    // the start then stay valid for the whole ray.
    const float inv[2] = {direction.x != 0.0f ? 1.0f / direction.x : 0.0f,
                          direction.z != 0.0f ? 1.0f / direction.z : 0.0f};
    const float origin[2] = {o.x, o.z};
    const PholmAxisList* lists[2] = {&xAxis, &zAxis};
    // The start is counted on both axes either way, so that a box the start
    // lies in on one axis only is found when the ray enters it on the other;
    // the boxes containing the start are reported only with the flag.
    int next[2];
    for (int i = 0; i < 2; ++i) {
        const int position = lists[i]->GatherPoint(origin[i], &touched);
        // position is the first endpoint ahead when going up; going down, the first one met lies
        // just below it.
        next[i] = inv[i] >= 0.0f ? position : position - 1;
    }
    // The large proxies, too, are reported only with the flag.
    if (startInside) {
        for (int i = 0; i < touched.count; ++i)
            if (touched.items[i]->searchCounter == 2)
                list->Append(touched.items[i]);
        AppendLarge(list);
    }
    int at[2];
    float t[2];
    for (int i = 0; i < 2; ++i) {
        at[i] = next[i];
        t[i] = lists[i]->NextRayStep(&next[i], origin[i], inv[i]);
    }
    while (t[0] < 1.0f || t[1] < 1.0f) {
        const int i = t[0] > t[1] ? 1 : 0;
        const PholmEndpoint& e = lists[i]->endpoints[at[i]];
        // Going up the ray enters at a minimum, going down at a maximum. From x = 10 with
        // direction -4, the box [6, 8] is entered at its maximum with t = 0.5, while its minimum
        // has t = 1 and is not processed.
        const bool entering = (e.side == 0) == (inv[i] > 0.0f);
        if (entering) {
            if (Bump(e.proxy) && e.proxy->searchCounter == 2)
                list->Append(e.proxy);
        } else {
            // A straight ray does not come back to an interval it has left, so the count starts
            // over: entering on the other axis afterwards gives 1 and no report.
            e.proxy->searchCounter = 0;
        }
        at[i] = next[i];
        t[i] = lists[i]->NextRayStep(&next[i], origin[i], inv[i]);
    }
    EndSearch();
    return list->count;
}

// Reports what the box meets at its start, then follows its leading faces and reports each proxy
// that becomes met on both axes. motion is the whole displacement, so steps at t of 1 or more lie
// beyond it.
int PholmBroadPhase::GatherSweptBox(const PholmVec& centre, const PholmVec& half,
                                    const PholmVec& motion, PholmProxyList* list) {
    if (!BeginSearch())
        return 0;
    const float c[2] = {centre.x, centre.z};
    const float h[2] = {half.x, half.z};
    const float m[2] = {motion.x, motion.z};
    const PholmAxisList* lists[2] = {&xAxis, &zAxis};
    for (int i = 0; i < 2; ++i)
        CountRange(*lists[i], c[i] - h[i], c[i] + h[i]);
    for (int i = 0; i < touched.count; ++i)
        if (touched.items[i]->searchCounter == 2)
            list->Append(touched.items[i]);
    AppendLarge(list);

    // Per axis: the leading index, the trailing index and the next step.
    int lower[2], upper[2], at[2];
    float inv[2], t[2];
    for (int i = 0; i < 2; ++i) {
        const PholmAxisList& a = *lists[i];
        inv[i] = m[i] != 0.0f ? 1.0f / m[i] : 0.0f;
        if (m[i] >= 0.0f) {
            lower[i] = a.FindPosition(c[i] - h[i], 0);  // trailing
            // CountRange has already counted minima equal to the leading face; side 1 starts
            // beyond them, so they are not counted twice.
            upper[i] = a.FindPosition(c[i] + h[i], 1);  // leading
            at[i] = upper[i];
        } else {
            // Side -1 passes over no endpoint equal to the face, so after the subtraction the
            // index is the last one strictly below it. An interval whose maximum touches the face
            // was counted at the start.
            lower[i] = a.FindPosition(c[i] - h[i], -1) - 1;  // leading
            upper[i] = a.FindPosition(c[i] + h[i], 1) - 1;   // trailing
            at[i] = lower[i];
        }
        t[i] = a.NextBoxStep(&lower[i], &upper[i], c[i], h[i], inv[i]);
    }
    while (t[0] < 1.0f || t[1] < 1.0f) {
        const int i = t[0] > t[1] ? 1 : 0;
        const PholmAxisList& a = *lists[i];
        const PholmEndpoint& e = a.endpoints[at[i]];
        if ((e.side == 0) == (inv[i] > 0.0f) && Bump(e.proxy) && e.proxy->searchCounter == 2)
            list->Append(e.proxy);
        // The trailing face is brought up only on steps of its own axis. An interval it passes in
        // between keeps its count until then, which can add an extra candidate.
        a.DropPassed(&lower[i], &upper[i], m[i], h[i]);
        // Read before NextBoxStep moves the leading index on, so that at names the endpoint that
        // belongs to t.
        at[i] = inv[i] > 0.0f ? upper[i] : lower[i];
        t[i] = a.NextBoxStep(&lower[i], &upper[i], c[i], h[i], inv[i]);
    }
    EndSearch();
    return list->count;
}
