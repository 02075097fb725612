// The stencil shadow pass of the render frame and the skinning-palette
// upload of the skinned render types.
//
// The pass builds a view's shadow volumes, counts them into bits 0 to 6 of
// the stencil buffer by two culled passes with the depth-fail rule (pixels
// whose stencil has bit 7 take no counts), then blends 40 % black over every
// counted pixel with one screen quad that also sets the stencil of every
// pixel it covers to 0. It leaves depth writes and tests on, stencil and
// blending off and counter-clockwise culling.
#pragma once

#include "davade/qo3d/qoshadowvolume.h"

#include <cstdint>

struct QoView;

// The cap fans of the built volumes: at most kQoShadowCapFanMax, filled by
// the volume builder with their count; the pass empties both.
constexpr int32_t kQoShadowCapFanMax = 256;
extern QoShadowCap QoShadowCapFans[kQoShadowCapFanMax];
extern int32_t QoShadowCapFanCount;
// Vertices the builder reported beyond what the volume buffer holds: dropped.
extern int32_t QoShadowVerticesDropped;

// Draws the view's stencil shadows: 0 when shadows are off, the shadow
// method in use is not 1, the view is not one of the engine's three or has
// no casters this frame; otherwise the result of the last device call.
// Render thread only.
int32_t QoStencilShadowPass(const QoView* view);

// A skinning palette: the matrix count C, the previous palette's offset F,
// then C matrices of 16 floats.
struct QoSkinPaletteRecord {
    uint16_t count;
    uint16_t prevOffset;
    const float* Matrices() const { return reinterpret_cast<const float*>(this + 1); }
};
static_assert(sizeof(QoSkinPaletteRecord) == 4);

// The most matrices the velocity pass uploads together with the previous
// ones.
constexpr int32_t kQoSkinVelocityMax = 44;

// Uploads the palette: in the velocity pass with C <= 44 all C matrices and
// the blur parameters with offset F; otherwise C - F matrices (none when F
// exceeds C), and in the velocity pass the second blur factor and the offset
// 0. Through the current generated shader's skin-matrix slot when there is
// one, else into the vertex registers from the skin-matrix register on,
// never past the device's 256.
void QoSkinPaletteUpload(const QoSkinPaletteRecord* palette);

// Reports a render pass called off the render thread (once the render
// thread is known).
void QoRndrCheckRenderThread(const char* pass);

void QoStencilShadowPassResetForTests();
