// What the render passes use of the post-processing filters while those are
// not built: the filter passes' screen quad, the shadow-map lights' box test
// with each view's two shadow bytes, the light-item draw, the blur and the
// stage resets (recording what they were asked), the motion-blur factors and
// the light-buffer blur switch.
#pragma once

#include "davade/qo3d/qoview.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoTexture;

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

// The light items drawn, in order, with their indices (the first
// kQoLightItemsKept kept).
constexpr int32_t kQoLightItemsKept = 64;
struct QoLightItemDrawRecord {
    int32_t calls;
    const void* items[kQoLightItemsKept];
    int32_t indices[kQoLightItemsKept];
};
extern QoLightItemDrawRecord QoLightItemDraws;
void QoLightItemDraw(const void* item, int32_t index);

// The stage resets, counted with the last stage setting.
struct QoPostStageResetRecord {
    int32_t calls;
    int32_t lastStage;
};
extern QoPostStageResetRecord QoPostStageResets;
void QoPostStageReset(int32_t stage);

// The blurs asked for, counted with the last one's arguments.
struct QoPostBlurRecord {
    int32_t calls;
    const QoTexture* source;
    const QoTexture* target;
    int32_t kind;
    int32_t passes;
    float weight;
};
extern QoPostBlurRecord QoPostBlurs;
void QoPostBlur(const QoTexture* source, int32_t sourceLevel, const QoTexture* target,
                int32_t targetLevel, int32_t kind, int32_t passes, int32_t flags, int32_t scale,
                float weight, const QoTexture* work);

// The two blur factors of the motion-blur filter's velocity pass (1/120 each
// until it sets them).
extern float QoPostMotionBlurFactors[2];
// When set, the dynamic-light pass blurs its light buffer.
extern uint8_t QoPostLightBufferBlur;

void QoPostServicesResetForTests();
