// The shadow-volume vertex buffer of the stencil shadows (360,000 bytes of
// three-float positions, dynamic) and its draw: the volume sides as one
// triangle list, then each cap as a fan over every sixth vertex.
#pragma once

#include "davade/qo3d/qovtxbuffer.h"

#include <cstdint>

constexpr int32_t kQoShadowVolumeBytes = 360000;
constexpr int32_t kQoShadowVolumeVertices = kQoShadowVolumeBytes / 12;

// The buffer the extruders fill (QoRndrBufferLock).
extern QoVtxBuffer QoShadowVolumeBuffer;

// A cap: its first vertex in the volume array and its vertex count.
struct QoShadowCap {
    int32_t start;
    int32_t count;
};

// Releases the buffer when there is one and makes it again; false when the
// device refuses it.
bool QoShadowVolumeBufferCreate();
// With the position declaration: vertexCount / 3 triangles at stride 12, then
// at stride 72 a fan of count - 2 triangles from vertex start / 6 for each
// cap. Nothing without the buffer; vertices beyond the buffer, and caps of
// fewer than 3 vertices or reaching past the vertex count, are not drawn.
void QoShadowVolumeDraw(int32_t vertexCount, const QoShadowCap* caps, int32_t capCount);
// The buffer released.
void QoShadowVolumeResetForTests();
