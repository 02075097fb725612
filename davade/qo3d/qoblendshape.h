// Per-frame render meshes of the scene-object draw: a mesh with its blend
// shapes applied by a weight set (kept in a small cache for the frame, so a
// part drawn several times with the same weights is built once), and the
// quads of a sprite group facing the camera or a given orientation.
//
// Both take their mesh and streams from the render buffer (they live until
// its half turns over) and their vertices from the shared vertex buffer.
// Main thread only, while the draw lists are built.
#pragma once

#include "davade/qocore/qoarray.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoRenderMesh;

// One blend shape of a source mesh (QoRenderMesh::blendShapes), in list
// order. The first shape's kind chooses the build: non-zero adds the
// four-float deltas into a four-float position stream, zero the three-float
// deltas into a copy of the position stream.
struct QoBlendShape {
    uint8_t kind;
    int32_t index;  // its slot in the weight set
    QoBlendShape* next;
    QoArray<QoVec> deltas3;
    QoArray<QoVec4> deltas4;
};

struct QoBlendWeights {
    uint32_t lead;
    int32_t count;
    const float* weights;  // count of them
};

// djb2 over the weights' count x 4 bytes in memory order.
uint32_t QoBlendWeightsHash(const QoBlendWeights* weights);

// The cache: 16 entries {source (null: empty), result, weights hash, use
// stamp} and the stamp counter.
constexpr int32_t kQoBlendShapeCacheSize = 16;
struct QoBlendShapeCacheEntry {
    const QoRenderMesh* source;
    QoRenderMesh* result;
    uint32_t hash;
    uint32_t stamp;
};
struct QoBlendShapeCache {
    QoBlendShapeCacheEntry entries[kQoBlendShapeCacheSize];
    uint32_t stamp;
};
extern QoBlendShapeCache QoBlendShapes;
// Once a frame (the system tick): every source forgotten, the stamp 0.
void QoBlendShapeCacheClear();

// The source mesh with its shapes applied by the weights (a shape whose
// weight is 0 or less, or whose slot is outside the set, adds nothing):
// a copy sharing the source's other streams, with a new position stream.
// Deltas are read up to the stream's vertex count. The same source and
// weights later in the frame give the same mesh. Null when the frame's
// memory cannot supply the mesh or its stream (the draw skips it); the
// source itself when it has no shapes, no weights or a position element the
// builds do not read (three or four floats).
QoRenderMesh* QoMeshApplyBlendShapes(QoRenderMesh* source, const QoBlendWeights* weights);

// A sprite: centre, width, height and colour.
struct QoSprite {
    float x, y, z;
    float width;
    float height;
    uint32_t colour;
};
struct QoSpriteGroup {
    uint32_t lead;
    int32_t cameraFacing;
    int32_t count;
    const QoSprite* sprites;
};

// A mesh of count x 6 vertices (position, two colours, one uv pair): two
// triangles a sprite, each centre through the world matrix, the quad spanned
// by the orientation's first two columns (the inverse of a camera-facing
// orientation about the world's up row when the group faces the camera)
// scaled by the world's mean scale of its first two rows. Null when the
// frame's memory cannot supply it.
QoRenderMesh* QoBillboardMeshBuild(const QoSpriteGroup* group, const QoMtx* orientation,
                                   const QoMtx* world);

// The cache emptied and the layouts made here forgotten.
void QoBlendShapeResetForTests();
