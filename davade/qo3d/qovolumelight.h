// Volume lights: a box or a cone of light drawn over the scene as a stack
// of nested, stencil-masked slices that brighten the picture inside the
// volume. A view's light-volume pass clears the stencil and draws the
// slices of each of its volume lights, the light's slot giving its stencil
// value.
//
// Render thread with the device lock held.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoEngineView;

enum : int32_t {
    kQoVolumeLightBox = 1,
    kQoVolumeLightCone = 2,
};
constexpr int32_t kQoVolumeBoxSlicesMax = 7;
constexpr int32_t kQoVolumeConeSlices = 5;
constexpr float kQoVolumeSliceSpacing = 0.05f;

struct QoVolumeLight {
    int32_t kind;        // kQoVolumeLightBox or kQoVolumeLightCone
    float boxColumn[3];  // the box slices' fourth matrix column
    float nearDistance;
    float farDistance;
    float coneAngle;  // the full opening, degrees
    QoMtx placement;  // the cone's placement
    QoMtx view;       // the light's camera
    QoMtx projection;
    float colour[3];
    float intensity;
};

// The global light fade (1: none).
extern float QoVolumeLightFade;

// Slices a light draws: 1 at a dynamic-light quality below 1; else 5 for a
// cone and min(7, floor((far - near) / 0.05)) for a box (0 draws nothing);
// 0 for another kind.
int32_t QoVolumeLightSliceCount(const QoVolumeLight* light, int32_t quality);
// The cone's radii at its far distance: the outer from half the opening,
// the inner from 0.6 of it (tangents of the angles as 16-bit angles).
void QoVolumeConeRadii(const QoVolumeLight* light, float* outer, float* inner);
// Slice i of n's matrix (constant 18) and colour (alpha 1).
void QoVolumeSliceMatrix(const QoVolumeLight* light, int32_t i, int32_t n, QoMtx* out);
void QoVolumeSliceColour(const QoVolumeLight* light, int32_t i, int32_t n, int32_t quality,
                         float fade, float out[4]);

// Draws one light's slices with stencil value slot + 1 (slots below 127):
// the light's camera made current; per slice the volume mesh marked in bit
// 7 of the stencil where its faces fail the depth test (two-sided stencil
// when the device has it, else two one-sided draws), then lit where bit 7
// is set (added, or modulated at quality 0), which writes the light's value.
// Blending, colour writes and the stencil are given back.
void QoVolumeLightDrawSlices(const QoVolumeLight* light, int32_t slot);
// The view's light-volume pass: nothing without volume lights; else the
// stencil cleared, each light's slices, and the view's camera made current
// again.
void QoViewVolumeLightPass(const QoEngineView* view);

void QoVolumeLightResetForTests();
