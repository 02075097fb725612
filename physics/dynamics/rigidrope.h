// RigidRope: a controller that models a rope as a chain of capsule bodies
// joined end to end by ball joints. It is built complete between two points,
// or starts as one segment at an anchor and pays out: while it is shorter
// than its full count and its last segment is more than a segment length
// from the anchor, a new segment is hung from the last one, one per step.
// Every step it damps its segments and adds a damping force along each link.
//
// Segments are capsules of mass 1 along their matrix's row 1, in collision
// group 15, with the rope as their controller; a segment's lower end is its
// translation minus row 1 times half a segment. The rope owns its segments
// and joints; the rope and its arrays are blocks of the physics pool.
#pragma once

#include "physics/dynamics/controller.h"

#include <cstddef>
#include <cstdint>

class BallJoint;
class RigidBody;

// A fixed-capacity array of pointers from the physics pool, zeroed.
template <class T>
struct PholmRopeArray {
    int32_t count = 0;
    int32_t capacity = 0;
    T** items = nullptr;
};

class RigidRope : public Controller {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // One segment centred at the anchor; room for n segments and joints.
    RigidRope(const PholmVec& anchor, float length, int segments, float radius, bool pinLast);
    // n segments from start towards end (centres start + i x the segment
    // step) joined by n - 1 ball joints at each segment's lower end.
    RigidRope(const PholmVec& start, const PholmVec& end, int segments, float radius);
    // Deletes every joint and segment and frees both arrays.
    ~RigidRope() override;

    // Adds every segment, then every joint (a rope is added once).
    void AddToWorld(PholmWorld* world) override;
    // Removes every joint, then every segment.
    void RemoveFromWorld(PholmWorld* world) override;
    int GetKind() const override { return kPholmControllerRope; }
    // Segment 0's name; null without segments.
    const char* GetName() const override;
    // While segment 0's island is awake: pays out when not full and the last
    // segment's centre is more than a segment length from the anchor; damps
    // each segment's velocities by 1.5 per second; pushes the dynamic
    // segments of each link together by the link damping times their
    // relative speed along the link.
    void Update(PholmWorld* world, float dt) override;

    // Hangs one more segment below the last one (its matrix's row 1 along
    // the direction from the anchor to the last segment's lower end), joined
    // there by a ball joint; the segment that fills the rope is pinned when
    // pinLast is set. Both go into the world when there is one.
    void PayOut(PholmWorld* world);
    // Makes segment i kinematic (refreshed in its world when that changed
    // it).
    void PinSegment(int index);
    // Segment i takes the matrix with its translation moved back half a
    // segment along the matrix's row 1 (the translation becomes the upper
    // end).
    void PlaceSegment(int index, const QoMtx& m);
    // The segment whose axis line, at the point's height, passes nearest to
    // the point (within its ends a segment length either side of its
    // centre); that point (w 0) replaces the given one. Null when no
    // segment reaches the point's height.
    RigidBody* FindNearestSegment(PholmVec* point);

    float length = 0.0f;
    float radius = 0.0f;
    uint8_t pinLast = 0;
    float segmentLength = 0.0f;
    float linkDamping = 10.0f;
    float reserved = 1000.0f;
    PholmVec anchor = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmRopeArray<RigidBody> bodies;
    PholmRopeArray<BallJoint> links;

private:
    // Both arrays with room for n.
    void Reserve(int n);
    // A segment at the matrix with the rope's settings; scaled inertia for
    // the built and paid-out segments. Null when the pool has no block.
    RigidBody* MakeSegment(const QoMtx& at, bool scaleInertia);
};
