// SplineGeom (kind 1): a collision shape along a polyline of points, in one
// of two modes. In wall mode each segment is a vertical wall reaching the
// wall height above and below its points, handed out as two triangles to box
// gathers (and so to rays and sweeps); in tube mode each segment is a
// capsule of the spline's radius, which the spline agent collides segment by
// segment. Consecutive points form the segments.
//
// The shape keeps no matrix: SetMatrix moves the points themselves, so that
// they hold world positions from then on (and a second call moves them
// again). A scene spline is placed once, by the entity that takes it.
#pragma once

#include "physics/collision/geom.h"
#include "physics/dynamics/pholmbounded.h"

#include <cstddef>
#include <cstdint>

class CapsuleGeom;
class TriangleGeom;

// A point of the polyline; nodes are blocks of the physics pool.
struct PholmSplinePoint {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    float x, y, z;
    PholmSplinePoint* next;
};

// The spline record of the scene data: points of three floats each.
struct PholmSplineData {
    const float* points;
    uint16_t pointCount;
    uint8_t wall;
};

class SplineGeom : public Geom {
public:
    // Kind 1, flags 2, radius 0, no points, tube mode, wall height 25.
    SplineGeom();
    // The points in array order (w not read), wall height 10, tube mode.
    SplineGeom(int count, const PholmVec* points);
    // The record's points in order, wall height 10, wall mode when the
    // record's flag is set. A record without points gives no points.
    explicit SplineGeom(const PholmSplineData* data);
    // Returns every point node.
    ~SplineGeom() override;
    SplineGeom(const SplineGeom&) = delete;

    // Links the node in front of the list (it becomes the first point).
    void PushPoint(PholmSplinePoint* node);
    void ReversePoints();
    // Appends every node in order while the list has room.
    void GetPoints(PholmBoundedArray<PholmSplinePoint*>* list) const;
    // Points the capsule at `pose` and sets both up for segment a-b: the
    // pose at the midpoint with its Y axis along the segment, the spline's
    // radius, half the segment length; the capsule takes the spline's
    // material, category, entity and flags, less the queryable bit.
    void SetSegmentCapsule(const PholmVec& a, const PholmVec& b, CapsuleGeom* capsule,
                           QoMtx* pose) const;
    // The two triangles of segment i's wall from p to q, wound against the
    // ones gathered for queries: (q - H, p - H, q + H) with user id i and
    // (q + H, p - H, p + H) with user id i + 0x10000, H = (0, height, 0);
    // owner, material, user byte, category and entity the spline's.
    void SetSegmentTriangles(int i, const PholmVec& p, const PholmVec& q,
                             TriangleGeom triangles[2]) const;
    // The segments' local box computed at construction: the points' box,
    // grown by the height in y in wall mode, else by 0.1 on every axis.
    void UpdateLocalBounds();

    // Builds each segment's triangles or capsule on the stack and draws it.
    void DebugDraw() override;
    Geom* Clone() const override { return nullptr; }
    // Moves every point through the matrix; the pointer is not kept.
    void SetMatrix(const QoMtx* m) override;
    // The points' box grown by radius + 0.05, and in wall mode in y by the
    // height as well.
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    Geom* GetChild(int) override { return nullptr; }
    // Wall mode: the two triangles of every segment whose x-z distance from
    // the box centre is within the box's half diagonal, user ids counting
    // from 1 in each call. Nothing in tube mode.
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override;
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}

    float height;
    float radius;
    PholmSplinePoint* points;
    PholmVec localMin;
    PholmVec localMax;
    uint8_t wall;
};

// The segment p-q reaches a centre c in the x-z plane: the squared x-z
// distance from c to the segment's nearest point is at most reach2.
bool PholmSplineSegmentNear(const PholmSplinePoint& p, const PholmSplinePoint& q, float cx,
                            float cz, float reach2);
// A node's point with w = 1.
inline PholmVec PholmSplinePointVec(const PholmSplinePoint& p) { return {p.x, p.y, p.z, 1.0f}; }
