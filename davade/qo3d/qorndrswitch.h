// The frame's render-state switches that game code sets while it builds the
// draw lists (tint, the copy mode of mirrored or projected copies, fog, wind
// sway), and small helpers: a clamped factor, the wind sway of placed objects,
// the camera box of camera-bound particles, and the preparation of a loaded
// scene's lights.
//
// Every switch of the lighting state counts a change of the lights and of the
// fog in the render-state record (davade/qo3d/qorenderstate.h) and drops
// their snapshots, so render lists copy the state again on their next draw.
// The fog enable word is the record's.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;

enum : uint32_t {
    kQoRndrTintActive = 0x1,     // tint flags: the tint is on
    kQoRndrTintColourSet = 0x2,  // tint flags: a tint colour is set
};

struct QoRndrSwitchState {
    uint32_t tintFlags;
    float tintFactor;
    int32_t tintActive;
    int32_t tintMode;
    float tintColour[3];
    int32_t copyMode[2];  // 1 while a mirrored or projected copy is drawn
    int32_t copyArg;
    float fogRange[3];
    float windSpeed;
    float windAmplitude;
};
extern QoRndrSwitchState QoRndrSwitches;

// Tint on (with its factor) or off; the mode and colour are kept. Passes the
// result on to QoRndrSetGlobalFade.
void QoRndrEnableTint(int32_t on, float factor);
// Mode not 0: the tint mode and colour; 0: no tint colour. Passes the result
// on to QoRndrSetGlobalFade.
void QoRndrSetTintColour(int32_t mode, const float* colour);
void QoRndrSetCopyMode(int32_t mode);   // both copy-mode words
void QoRndrSetCopyModeB(int32_t mode);  // the second copy-mode word
// Around the drawing of a mirrored or projected copy. Return 1.
int32_t QoRndrBeginReflection(int32_t argument);
int32_t QoRndrEndReflection();
int32_t QoRndrGetCopyArg();
// The first byte of the current engine view's post-effect settings: non-zero
// while post effects are active (moving objects then draw their previous
// placement with them).
int32_t QoRndrGetPostEffectFlag();
void QoRndrSetFogEnable(int32_t enable);
int32_t QoRndrGetFogEnable();
void QoRndrSetFogRange(float a, float b, float c);
// The first distance reads 30000 when it is 0 or below.
void QoRndrGetFogRange(float* a, float* b, float* c);
void QoRndrSetWindSway(float speed, float amplitude);

// Stores x clamped to 0.2 .. 5.0.
void QoRndrSetFactorClamped(float* factor, float x);

// The sway of an object with sway parameters (a, b) at the engine's running
// time (QoRenderClock, davade/pc/qorenderthread.h): the offsets along its x (u) and z (w) axes that
// bend its up axis.
void QoWindSwayOffset(uint16_t a, uint16_t b, float* u, float* w);
// `m` with row 1 replaced by row 1 + u row 0 + w row 2 (all four columns).
void QoWindSwayMtx(QoMtx* out, const QoMtx* m, uint16_t a, uint16_t b);

// The camera box that camera-bound particle systems fill; it is also the
// weather box the particle drawing wraps space modes 6 and 7 into (each draw
// copies its origin and size).
struct QoParticleCamBoxState {
    QoMtx matrix;  // camera to world, copied from the current camera unless held
    uint8_t held;  // set: the fit keeps the matrix
    QoVec origin;
    QoVec size;
    QoVec invSize;
};
extern QoParticleCamBoxState QoParticleCamBox;
// Fits the box of the given size (three floats) in front of the camera.
void QoParticleCamBoxFit(const float* size);

// Once after a scene loads: for each of its lights, the parameters become
// floats and the inverse placement is built (see the source for the stored
// layout); then the light manager's scene update runs.
void QoSceneLightsPrepare(QoScene* scene);

// The light manager's scene update; records its calls for now.
void QoLightManagerUpdateScene(QoScene* scene, int32_t mode);
struct QoLightManagerRecord {
    int32_t updates;
    QoScene* lastScene;
    int32_t lastMode;
};
extern QoLightManagerRecord QoLightManagerCalls;

void QoRndrSwitchResetForTests();
