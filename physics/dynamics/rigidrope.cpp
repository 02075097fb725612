/*
 * Simulates a rope as a chain of capsule bodies, with a ball joint between each neighbouring pair.
 * One constructor lays the chain from start to end at once; the other makes a single segment at
 * the anchor, and Update then adds the rest through PayOut as the last segment moves away from the
 * anchor. Link i joins bodies i and i + 1, so both arrays grow in the same order. The rope deletes
 * its bodies and joints itself; a world only has them added and removed. Update writes to
 * velocities and force accumulators, which the bodies' next BeginStep turns into motion.
 */
#include "physics/dynamics/rigidrope.h"

#include "physics/collision/geom.h"
#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kRigidropeDamping = 1.5f;  // per second
// Goes to ScaleInverseInertia, which multiplies by 1/6, so a scaled segment resists turning six
// times as much.
constexpr float kRigidropeInertiaScale = 6.0f;
constexpr int kRigidropeGroup = 15;
// A direction closer to vertical than this takes x as its side axis.
constexpr float kRigidropeVertical = 0.999f;

// Allocation and release both derive the pool class from the capacity, so an array's capacity must
// stay as reserved until it is freed.
template <class T>
inline uint32_t rigidropeArrayClass(int capacity) {
    return PholmPoolClassOf(size_t(capacity) * sizeof(T*));
}

// Capacity is set only once the block exists. After n <= 0 or a failed allocation the array is
// empty with capacity 0, and every append to it fails.
template <class T>
void rigidropeReserve(PholmRopeArray<T>* a, int n) {
    a->count = 0;
    a->capacity = 0;
    a->items = nullptr;
    if (n <= 0)
        return;
    a->items = static_cast<T**>(PholmPool_Alloc(rigidropeArrayClass<T>(n)));
    if (!a->items)
        return;
    std::memset(static_cast<void*>(a->items), 0, size_t(n) * sizeof(T*));
    a->capacity = n;
}

// The capacity is cleared last because the pool class of the block is computed from it. A second
// call does nothing.
template <class T>
void rigidropeFree(PholmRopeArray<T>* a) {
    if (a->items)
        PholmPool_Free(a->items, rigidropeArrayClass<T>(a->capacity));
    a->items = nullptr;
    a->count = 0;
    a->capacity = 0;
}

// False for a null item or a full array, which lets a caller pass a creation result straight in
// and stop on failure. The array never grows.
template <class T>
bool rigidropeAppend(PholmRopeArray<T>* a, T* item) {
    if (!item || a->count >= a->capacity)
        return false;
    a->items[a->count++] = item;
    return true;
}

inline PholmVec rigidropeRow(const QoMtx& m, int r) {
    return PholmPoint(m.m[r][0], m.m[r][1], m.m[r][2]);
}

inline void rigidropeSetRow(QoMtx* m, int r, const PholmVec& v, float w) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}

// The centre and velocity of a segment.
inline PholmVec rigidropeCentre(const RigidBody* s) { return PholmMtxOrigin(s->GetMatrix()); }

// The segment's lower end: translation - row 1 x half a segment.
inline PholmVec rigidropeLowerEnd(const RigidBody* s, float segmentLength) {
    const QoMtx& m = s->GetMatrix();
    return PholmVecSub3(PholmMtxOrigin(m),
                        PholmVecScale3(rigidropeRow(m, 1), 0.5f * segmentLength));
}

// v -= v x loss on x, y and z.
inline void rigidropeDamp(PholmVec* v, float loss) {
    v->x -= v->x * loss;
    v->y -= v->y * loss;
    v->z -= v->z * loss;
}

// Keeps forces off kinematic segments, such as a pinned last one.
inline bool rigidropeIsDynamic(const RigidBody* s) {
    return s->GetMotionBits() == 2 && s->IsDynamic();
}

}  // namespace

// Being noexcept, a null return makes the new expression yield null without running a constructor,
// so code that creates a rope has to test the pointer.
void* RigidRope::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void RigidRope::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

void RigidRope::Reserve(int n) {
    rigidropeReserve(&bodies, n);
    rigidropeReserve(&links, n);
}

// Null when no body could be made. The caller owns the result until it is appended to bodies.
RigidBody* RigidRope::MakeSegment(const QoMtx& at, bool scaleInertia) {
    RigidBody* s = PholmMakeCapsuleBody(1.0f, radius, 0.5f * segmentLength);
    if (!s)
        return nullptr;
    s->geom->ClearFlags(2);
    s->ownerController = this;
    s->layer = uint8_t((s->layer & ~kPholmLayerGroupMask) | kRigidropeGroup);
    if (scaleInertia && s->dynamics)
        s->dynamics->ScaleInverseInertia(kRigidropeInertiaScale);
    s->SetMatrix(at);
    return s;
}

// Only the first segment is made here, with its inertia unscaled. The arrays are still reserved
// for the full count, and the gap between count and capacity is what tells Update to pay out more.
RigidRope::RigidRope(const PholmVec& at, float ropeLength, int segments, float segmentRadius,
                     bool pin)
    : length(ropeLength), radius(segmentRadius), pinLast(pin ? 1 : 0) {
    segmentLength = segments > 0 ? ropeLength / float(segments) : 0.0f;
    anchor = PholmPoint(at.x, at.y, at.z);
    Reserve(segments);
    QoMtx identity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                       {0.0f, 1.0f, 0.0f, 0.0f},
                       {0.0f, 0.0f, 1.0f, 0.0f},
                       {0.0f, 0.0f, 0.0f, 1.0f}}};
    if (bodies.capacity == 0)
        return;
    RigidBody* first = MakeSegment(identity, false);
    if (!first)
        return;
    first->SetPosition(anchor);
    rigidropeAppend(&bodies, first);
}

RigidRope::RigidRope(const PholmVec& start, const PholmVec& end, int segments, float segmentRadius)
    : radius(segmentRadius) {
    const PholmVec span = PholmVecSub3(end, start);
    length = std::sqrt(PholmVecDot3(span, span));
    segmentLength = segments > 0 ? length / float(segments) : 0.0f;
    anchor = PholmPoint(start.x, start.y, start.z);
    Reserve(segments);
    // Equals 1 / segments. With a span of 10 and 5 segments the centres lie at 0, 2, 4, 6 and 8
    // along it: the first on start, the last one segment length short of end. A zero length puts
    // them all on start.
    const float step = length > 0.0f ? segmentLength / length : 0.0f;
    for (int i = 0; i < bodies.capacity; ++i) {
        QoMtx at = {{{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
        const PholmVec centre = PholmVecAdd3(start, PholmVecScale3(span, float(i) * step));
        rigidropeSetRow(&at, 3, centre, 1.0f);
        // A failed segment ends the chain early. The joints below follow the actual count, and
        // Update may later pay out the remainder.
        if (!rigidropeAppend(&bodies, MakeSegment(at, true)))
            break;
    }
    for (int i = 0; i + 1 < bodies.count; ++i) {
        auto* joint = new BallJoint(bodies.items[i], bodies.items[i + 1]);
        if (!joint)
            break;
        joint->bodiesCollide = 1;
        joint->SetAnchor(rigidropeLowerEnd(bodies.items[i], segmentLength));
        rigidropeAppend(&links, joint);
    }
}

RigidRope::~RigidRope() {
    // Joints go before the bodies they were built on.
    for (int i = 0; i < links.count; ++i)
        delete links.items[i];
    for (int i = 0; i < bodies.count; ++i)
        delete bodies.items[i];
    rigidropeFree(&links);
    rigidropeFree(&bodies);
}

// Bodies enter before the joints that refer to them, and RemoveFromWorld takes them out in the
// opposite order. Segments made later are added by PayOut.
void RigidRope::AddToWorld(PholmWorld* world) {
    if (!world)
        return;
    for (int i = 0; i < bodies.count; ++i)
        world->AddEntity(bodies.items[i]);
    for (int i = 0; i < links.count; ++i)
        world->AddJoint(links.items[i]);
}

void RigidRope::RemoveFromWorld(PholmWorld* world) {
    if (!world)
        return;
    for (int i = 0; i < links.count; ++i)
        world->RemoveJoint(links.items[i]);
    for (int i = 0; i < bodies.count; ++i)
        world->RemoveEntity(bodies.items[i]);
}

const char* RigidRope::GetName() const {
    return bodies.count > 0 ? bodies.items[0]->GetName() : nullptr;
}

// Does nothing while the first segment's island sleeps. At most one segment is paid out per call,
// and it already takes part in the damping below.
void RigidRope::Update(PholmWorld* world, float dt) {
    if (bodies.count == 0 || !bodies.items[0]->IsIslandAwake())
        return;
    if (bodies.count < bodies.capacity) {
        const PholmVec d = PholmVecSub3(rigidropeCentre(bodies.items[bodies.count - 1]), anchor);
        // Compares squares to avoid a root: with segments of 0.5, a last centre 0.6 from the
        // anchor gives 0.36 > 0.25 and pays out.
        if (PholmVecDot3(d, d) > segmentLength * segmentLength)
            PayOut(world);
    }
    // At dt = 0.02 the loss is 0.03, so velocities keep 97 percent.
    const float loss = dt * kRigidropeDamping;
    for (int i = 0; i < bodies.count; ++i) {
        PholmDynamics* d = bodies.items[i]->dynamics;
        if (!d)
            continue;
        rigidropeDamp(&d->linearVelocity, loss);
        rigidropeDamp(&d->angularVelocity, loss);
    }
    for (int i = 0; i + 1 < bodies.count; ++i) {
        RigidBody* a = bodies.items[i];
        RigidBody* b = bodies.items[i + 1];
        const PholmVec d = PholmVecSub3(rigidropeCentre(a), rigidropeCentre(b));
        const float distance = std::sqrt(PholmVecDot3(d, d));
        if (!(distance > 0.0f) || !a->dynamics || !b->dynamics)
            continue;
        const PholmVec n = PholmVecScale3(d, 1.0f / distance);
        // n points from b to a, so f is the closing speed of b towards a times linkDamping. If b
        // closes at 2, a is pushed along n by 2 x linkDamping and b pushed back equally. Motion
        // across the link is untouched, so the rope can still swing.
        const float f =
            PholmVecDot3(PholmVecSub3(b->dynamics->linearVelocity, a->dynamics->linearVelocity),
                         n) *
            linkDamping;
        if (rigidropeIsDynamic(a)) {
            PholmVec& force = a->dynamics->force;
            force = PholmPoint(force.x + n.x * f, force.y + n.y * f, force.z + n.z * f);
        }
        if (rigidropeIsDynamic(b)) {
            PholmVec& force = b->dynamics->force;
            force = PholmPoint(force.x - n.x * f, force.y - n.y * f, force.z - n.z * f);
        }
    }
}

// Continues the rope from the last segment's lower end p towards the anchor. Row 1 of the new
// segment points away from the anchor, so its upper end meets p and its own lower end is where the
// next one will attach.
void RigidRope::PayOut(PholmWorld* world) {
    if (bodies.count == 0 || bodies.count >= bodies.capacity)
        return;
    RigidBody* last = bodies.items[bodies.count - 1];
    const PholmVec p = rigidropeLowerEnd(last, segmentLength);
    PholmVec u = PholmVecUnit3(PholmVecSub3(p, anchor));
    if (PholmVecDot3(u, u) == 0.0f)
        u = PholmPoint(0.0f, -1.0f, 0.0f);
    // u x (0, 1, 0), or x when the rope hangs (nearly) straight down or up.
    PholmVec side = std::fabs(u.y) > kRigidropeVertical ? PholmPoint(1.0f, 0.0f, 0.0f)
                                                        : PholmPoint(-u.z, 0.0f, u.x);
    side = PholmVecUnit3(side);
    // The cross product of rows 0 and 1, in that order, keeps the matrix right-handed, a rotation
    // without mirroring.
    const PholmVec third = PholmVecUnit3(PholmVecCross3(side, u));
    QoMtx at;
    rigidropeSetRow(&at, 0, side, 0.0f);
    rigidropeSetRow(&at, 1, u, 0.0f);
    rigidropeSetRow(&at, 2, third, 0.0f);
    rigidropeSetRow(&at, 3, PholmVecSub3(p, PholmVecScale3(u, 0.5f * segmentLength)), 1.0f);
    RigidBody* segment = MakeSegment(at, true);
    if (!segment)
        return;
    // The joint is created before anything is appended, so on failure deleting the segment leaves
    // the rope as it was and a later Update can try again.
    auto* joint = new BallJoint(last, segment);
    if (!joint) {
        delete segment;
        return;
    }
    joint->bodiesCollide = 1;
    joint->SetAnchor(p);
    // Must precede PinSegment, which rejects an index not below the count. Pinning in turn comes
    // before AddEntity, so the world receives the last segment already kinematic.
    rigidropeAppend(&bodies, segment);
    if (bodies.count == bodies.capacity && pinLast)
        PinSegment(bodies.count - 1);
    if (world) {
        world->AddEntity(segment);
        world->AddJoint(joint);
    }
    rigidropeAppend(&links, joint);
}

// The segment keeps its dynamics record and only gains the kinematic bit. The world is refreshed
// only when the bit was not already set.
void RigidRope::PinSegment(int index) {
    if (index < 0 || index >= bodies.count)
        return;
    RigidBody* s = bodies.items[index];
    const uint8_t before = s->stateFlags;
    s->stateFlags = uint8_t(s->stateFlags | kPholmBodyKinematic);
    if (s->stateFlags != before)
        s->RefreshInWorld();
    s->OnDynamicsChanged();
}

// The origin of m is the segment's upper end, while a body's matrix holds its centre, so the
// translation moves half a segment down row 1. With identity axes, length 2 and origin (0, 5, 0),
// the centre becomes (0, 4, 0).
void RigidRope::PlaceSegment(int index, const QoMtx& m) {
    if (index < 0 || index >= bodies.count)
        return;
    QoMtx placed = m;
    const PholmVec top =
        PholmVecSub3(PholmMtxOrigin(m), PholmVecScale3(rigidropeRow(m, 1), 0.5f * segmentLength));
    rigidropeSetRow(&placed, 3, top, m.m[3][3]);
    bodies.items[index]->SetMatrix(placed);
}

// Compares segments only at the height of the point: each axis is cut at point->y and the
// horizontal distance to the cut decides. On success *point is moved to that cut, with w 0. When
// no segment crosses the height the result is null and *point is unchanged.
RigidBody* RigidRope::FindNearestSegment(PholmVec* point) {
    RigidBody* best = nullptr;
    float bestDistance = kPholmFloatMax;
    PholmVec bestPoint = *point;
    for (int i = 0; i < bodies.count; ++i) {
        RigidBody* s = bodies.items[i];
        const QoMtx& m = s->GetMatrix();
        const PholmVec reach = PholmVecScale3(rigidropeRow(m, 1), segmentLength);
        const PholmVec top = PholmVecAdd3(PholmMtxOrigin(m), reach);
        const PholmVec bottom = PholmVecSub3(PholmMtxOrigin(m), reach);
        const float rise = bottom.y - top.y;
        if (rise == 0.0f)
            continue;  // a level segment has no point at one height
        // Fraction of the way from top to bottom: top.y 4, bottom.y 0 and a point at height 3 give
        // -1 / -4 = 0.25. Values outside 0 to 1 miss the segment.
        const float t = (point->y - top.y) / rise;
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        const PholmVec on = PholmVecAdd3(top, PholmVecScale3(PholmVecSub3(bottom, top), t));
        const PholmVec d = PholmVecSub3(on, *point);
        const float distance = PholmVecDot3(d, d);
        // The strict comparison keeps the earlier segment on a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
            bestPoint = {on.x, on.y, on.z, 0.0f};
        }
    }
    if (best)
        *point = bestPoint;
    return best;
}
