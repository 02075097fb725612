// The screen-space quad of the renderer's full-screen passes, and the copy of
// one render target into another.
#pragma once

#include <cstdint>

#include "platform/result.h"

struct QoRenderTarget;

// Draws the rectangle (x, y)-(x + width, y + height) in screen pixels at
// depth z as two triangles with texture coordinates (u0, v0)-(u1, v1) and
// the colour word on every vertex, through the device manager's screen-quad
// declaration. Nothing without that declaration.
void QoRndrDrawScreenQuad(float x, float y, float z, float width, float height, float u0, float v0,
                          float u1, float v1, uint32_t colour);

// Stretches the whole source target into the whole destination: linear
// filtering when their sizes differ, none when equal. kInvalidCall for a
// missing target or surface.
plat::Result QoRndrTargetCopy(const QoRenderTarget* source, const QoRenderTarget* destination);
