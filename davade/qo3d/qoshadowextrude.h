// The shadow-volume extruders: each pushes the outline of a shape, as seen
// along a shadow direction, along that direction, and appends every outline
// edge as a quad of two triangles (six three-float positions) to the
// shadow-volume vertex array, recording one batch per outline.
//
// An edge from P to H with e = direction * QoShadowExtrudeLength appends
// P, P + e, H + e, P, H + e, H.
//
// The array holds kQoShadowVolumeVertices positions, the size of the volume
// buffer. An outline that would not fit whole is dropped (nothing appended,
// no batch) and counted in QoShadowOutlinesDropped. A batch is recorded only
// while fewer than kQoShadowBatchMax exist; the vertices are appended anyway.
#pragma once

#include "davade/qo3d/qoshadowvolume.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kQoShadowBatchMax = 2000;

// Batch kinds besides a face outline's vertex count.
constexpr int32_t kQoShadowBatchBox = 4;
constexpr int32_t kQoShadowBatchRing = 8;
constexpr int32_t kQoShadowBatchCapsule = 10;

struct QoShadowBatch {
    int32_t first;  // first vertex in the array
    int32_t kind;
};

// A box or capsule footprint: a centre and three axis vectors in the shape's
// space. Bit 0 of the flags selects the capsule outline.
constexpr uint32_t kQoShadowShapeCapsule = 1u << 0;
struct QoShadowShape {
    uint32_t flags;
    QoVec centre;
    QoVec a;
    QoVec b;
    QoVec c;
};

// One face of a convex shape. A face list is an array of these ended by a
// face whose count is 0 or less; the vertex array holds the faces' loops one
// after another in the same order, each face's count vertices in loop order.
struct QoShadowFace {
    QoVec normal;
    int32_t count;
};

extern QoVec QoShadowVolumeVerts[kQoShadowVolumeVertices];
extern int32_t QoShadowVolumeVertexCount;
extern QoShadowBatch QoShadowBatches[kQoShadowBatchMax];
extern int32_t QoShadowBatchCount;
// Two per outline edge appended.
extern int32_t QoShadowTriangleCount;
extern int32_t QoShadowOutlinesDropped;
// Applied to the direction to make the extrusion vector.
extern float QoShadowExtrudeLength;

// Empties the array and the batch list and clears the two counts.
void QoShadowExtrudeClear();

// The capsule outline (10 edges, kind 10) when bit 0 of the shape's flags is
// set, else the box outline (4 edges, kind 4).
void QoShadowExtrudeShape(const QoShadowShape* shape, const QoMtx* matrix, const QoVec* dir);
// The eight-direction outline (8 edges, kind 8) around QoDirFanRing, which
// QoDirFan must have made from the same direction.
void QoShadowExtrudeRing(const QoShadowShape* shape, const QoMtx* matrix, const QoVec* dir);
// Every face whose normal, turned by the matrix, does not point along the
// direction: a batch of its vertex count and one quad per loop edge.
void QoShadowExtrudeFaces(const QoMtx* matrix, const QoShadowFace* faces, const QoVec* vertices,
                          const QoVec* dir);

// Clears the array, the batch list, the counts and restores the length.
void QoShadowExtrudeResetForTests();
