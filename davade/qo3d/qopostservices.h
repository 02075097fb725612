// What the render passes use of the post-processing filters while those are
// not built: the filter passes' screen quad, the shadow-map lights' box test
// with each view's two shadow bytes and the motion-blur factors. The light
// items, the blur and the stage resets the dynamic-light pass uses are in
// qolightitems.h.
#pragma once

#include "davade/qo3d/qoview.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// Draws the viewport last set's rectangle as a screen quad (texture
// coordinates 0 to 1, white) with the bound shaders.
void QoFilterDrawQuad();

// Per view: set when the view has shadow-map lights; set while the object
// draw may reuse the per-light results of the last shadow-light test.
extern uint8_t QoViewShadowMapLights[kQoViews];
extern uint8_t QoViewShadowResultsValid[kQoViews];
// Tests a world box against the current view's shadow-map lights: answers
// `answer` (0: no light reaches it, until the lights exist); the view's
// results-valid byte is set. Calls are counted with the last box.
struct QoShadowLightTestRecord {
    int32_t answer;
    int32_t calls;
    QoVec boxMin;
    QoVec boxMax;
    int32_t recompute;
};
extern QoShadowLightTestRecord QoShadowLightTests;
int32_t QoShadowLightBoxTest(const QoVec* boxMin, const QoVec* boxMax, int32_t recompute);

// The two blur factors of the motion-blur filter's velocity pass (1/120 each
// until it sets them).
extern float QoPostMotionBlurFactors[2];

void QoPostServicesResetForTests();
