// Render-light records: the render-ready copy of a scene light for one
// player view, made at the frame hand-over in the frame's bump buffer and
// drawn by the deferred filter and the forward shadow path; the builders of
// their shadow constants and of a split point light's sub-lights, and the
// upload of a record's shadow constants.
#pragma once

#include "davade/qo3d/qolight.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoDynamicLight;
struct QoShadowView;

constexpr int32_t kQoRndrLightSubLights = 10;
constexpr int32_t kQoRndrLightViews = kQoLightMaxPasses;
constexpr int32_t kQoRndrLightBlockRegs = 18;

struct alignas(16) QoRndrLight {
    int32_t type;        // 0 directional, 1 point, 2 spot
    int32_t projection;  // the light's "Shadow Method"
    int32_t variant;     // the projection variant word
    uint8_t lightPass;   // the light also adds light
    uint8_t castsShadows;
    uint8_t plainSpot;  // a spot drawn without its spot texture
    uint8_t notShadowMode3;
    uint8_t projected;
    uint8_t lightingSetByte;
    // The light volume's frustum: far distance ("Outer Radius"), full
    // opening angle in degrees, near distance, aspect.
    float volumeFar, volumeAngle, volumeNear, volumeAspect;
    const QoVec4* clipPlane;  // {nx, ny, nz, d}, or null
    int32_t spotTexture;      // 1-based into the engine's texture table; 0 or less none
    int32_t lightingSetWord;
    QoMtx volumeMatrix;
    QoMtx lightView;  // view and projection while the mask is drawn
    QoMtx lightProj;
    QoMtx lightToView;  // spot-shaped records: light space to view space
    // The shadow views: slices (up to four), cube faces (six) or one view.
    QoShadowView* shadowViews[kQoRndrLightViews];
    int32_t shadowViewCount;
    QoVec4 shadowConstants[3];                      // "g_ShadowCommon", c150
    QoVec4 projectionBlock[kQoRndrLightBlockRegs];  // from c153
    // View-space position and -1 / (R - r), "Base Color" and R / (R - r),
    // the specular, ambient and diffuse intensities; spot-shaped records add
    // the light-to-view matrix.
    QoVec4 forwardConstants[7];
    QoVec position;
    QoVec viewPosition;
    QoVec viewDirection;
    float innerRadius;
    float lightWords[6];  // "Base Color", ambient, diffuse and specular intensities
    float farFade;        // low quality or mode word 3
    int32_t fadeWords[2];
    QoRndrLight* subLights[kQoRndrLightSubLights];
    int32_t subLightCount;
    float screenRect[4];  // x0, y0, x1, y1 in texture space, within [0, 1]
};

// The registers of a record's projection block (by type, projection and
// variant); 0 when it has none.
int32_t QoRndrLightBlockRegisters(const QoRndrLight* record);
// Uploads the three shadow constant registers from `first` and the
// projection block after them; returns the registers uploaded.
int32_t QoLightSetShaderConsts(const QoRndrLight* record, int32_t first);

// Fills the record's shadow constants and projection block from the engine
// light and the record's shadow views; view -1: the current player view.
void QoRndrLightBuildConstants(QoRndrLight* record, const QoDynamicLight* light, int32_t view);

// The records of a point light with shadow projection 2 taken 16-byte aligned
// from the cursor (up to `end`): the point-light record unless the mode word
// is 2, and one spot-shaped sub-light per shadow view that is not empty and
// that the camera may see. Returns the point-light record, or the first
// sub-light, or null.
QoRndrLight* QoRndrLightBuildPointSplit(uintptr_t* cursor, uintptr_t end,
                                        const QoDynamicLight* light, int32_t view);

// The render-light record of an engine light for player view `view` (-1:
// the current player view), taken 16-byte aligned from the cursor (up to
// `end`); null when lights are off (QoRndrLightsOff), the light is not
// enabled, it lights with a black "Base Color" (mode other than 2), it is
// shadow-only with shadows on and a "Shadow Intensity" of 0, or the record
// does not fit. A point light with shadow method 2 is built as a split
// point light (QoRndrLightBuildPointSplit). A spot light's screen rectangle
// is made from the corners of its frustum between its near plane and its
// "Outer Radius" that lie in front of the view's camera (w of 0.001 or
// more; with none in front it is empty); other lights get the whole
// screen. With shadows on and shadow method 2, a light that casts shadows
// takes its non-empty shadow views of the view and their constants.
QoRndrLight* QoRndrLightBuild(const QoDynamicLight* light, uintptr_t* cursor, uintptr_t end,
                              int32_t view);
// Set: every light build makes nothing.
extern uint8_t QoRndrLightsOff;

// The forward constants of a record from its light words (point and spot:
// with the radius terms; spot-shaped: with the light-to-view matrix).
void QoRndrLightFillForward(QoRndrLight* record);

// Gates of the builders: set when shadows are globally suppressed.
extern uint8_t QoRndrShadowsSuppressed;
