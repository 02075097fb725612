// What the render passes use of the post-processing filters while those are
// not built: the shadow-map lights' box test
// with each view's two shadow bytes, the motion-blur factors, and the
// renderer's directional and specular light setters, and the renderer's
// marker stack. The light
// items, the blur and the stage resets the dynamic-light pass uses are in
// qolightitems.h.
#pragma once

#include "davade/qo3d/qoview.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// Per view: set when the view has shadow-map lights; set while the object
// draw may reuse the per-light results of the last shadow-light test.
extern uint8_t QoViewShadowMapLights[kQoViews];
extern uint8_t QoViewShadowResultsValid[kQoViews];
// Tests a world box against the current view's shadow-map lights: registers
// it with them (QoShadowAddCasterBox, davade/qo3d/qolight.h, its masks made
// again when `recompute` is set) and answers 1 when one is reached, else
// `answer` (0 unless a test places a light); the view's results-valid byte
// is set. Calls are counted with the last box.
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

// The three directional lights (direction and colour, three floats each) of
// the render-state record (davade/qo3d/qorenderstate.h); a null vector keeps
// what is stored. One change and one lighting change are counted and the
// lights snapshot is cleared. The directions are kept as given (world
// space: the lit programs take world-space normals, and the lights block
// carries these) and, through the current view matrix (the state's camera
// block; the identity before one), in view space. Returns 1.
int32_t QoRndrSetDirectionalLights(const float* dir0, const float* col0, const float* dir1,
                                   const float* col1, const float* dir2, const float* col2);
// The specular light's direction (three floats) and colour (four); a null
// argument keeps the stored one. Its frame is built again from the stored
// direction: the axis is the normalised midpoint of the direction in view
// space and the view axis (0, 0, -1), taken back out of view space; the
// frame's rows are a horizontal unit vector across the axis, the third
// vector and the axis (rows 0 and 1 zero when the axis has no horizontal
// part above the smallest normal float). The view-space direction, the
// frame and the colour go to QoRndrSetSpecularFrame (one change counted).
// QoRndrSetCamera calls it with both null once the camera is copied.
void QoRndrSetSpecularLight(const float* direction, const float* colour);

// ---------------------------------------------------------------------------

// The renderer's marker stack (16 deep): a push onto a full stack and a pop
// of an empty one change nothing but the trace.
void QoRndrMarkerPush(int32_t marker);
void QoRndrMarkerPop();
int32_t QoRndrMarkerDepth();
// The top marker, -1 when the stack is empty.
int32_t QoRndrMarkerTop();

void QoPostServicesResetForTests();
