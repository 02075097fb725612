// The view loop: once a frame, when the framework reaches the scene,
// QoRndrDrawViews draws up to three views (the engine views of
// davade/qo3d/qoengineview.h) one after another in seven phases, each a draw
// pass of its own (davade/qo3d/qorndrpass.h) that the render thread replays
// from the view's slot of that phase; between phases it draws the engine's
// own content (the background polygon, particles, lightning, the screen
// fade). Then the end-of-frame overlays.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoPostEffectSettings;

constexpr int32_t kQoPostColourValues = 11;

struct QoRndrViewLoopRecord {
    int32_t singleView;     // -1: every view in order; else this view last
    int32_t singleCounter;  // the single view is drawn while this is not 0
    float viewRect[6];      // the current view's rectangle and depth range
    float rectB[4];         // a third rectangle of the same kind
    uint8_t repeat;         // passed to the particle and lightning draws
    uint8_t noParticles;    // set: phase 3 draws no particles
    int32_t screenFade;     // frames still covered in black
    QoMaterial* fadeMaterial;
    QoMaterial* backgroundMaterial;
    uint8_t overlaysOn;   // QoRndrDrawOverlays draws
    uint8_t debugMarker;  // a white corner marker in the overlays
    void (*endFrameCallback)();
};
extern QoRndrViewLoopRecord QoRndrViewLoop;

// The post filters' side of the post-effect normalisation.
struct QoPostEffectGlobalsRecord {
    uint8_t secondForbidden;  // depth of field stays off while set
    uint8_t thirdSwitch;      // the exposure block is normalised only while set
    float colour[kQoPostColourValues];
    uint8_t settingsChanged;
};
extern QoPostEffectGlobalsRecord QoPostEffectGlobals;
// The colour block's defaults.
extern const float kQoPostColourDefaults[kQoPostColourValues];

// The particles' draw of phase 3, given the repeat flag: the particle system
// installs it at start-up; without it phase 3 draws no particles.
using QoRndrParticleDrawFn = void (*)(uint8_t repeat);
void QoRndrSetParticleDraw(QoRndrParticleDrawFn draw);

// The frame's view loop; returns 0.
int32_t QoRndrDrawViews();
// The end-of-frame overlays (only while the overlay switch is set), in a
// pass of their own.
void QoRndrDrawOverlays();
// Switches off the requests of a view's settings that would do nothing:
// bloom when either of its first two words is 0 or its third is 1; depth of
// field when its first word is 0, its second 20 or more or its third 0, and
// while the global switch forbids it; exposure when its maximum and minimum
// are both 1 (only while the global switch is set); speed blur when its
// amount is below 0.005 in size. The global settings-changed flag is raised.
void QoRndrNormalisePostEffects(QoPostEffectSettings* settings);

// The viewport rectangle, the current view's rectangle and the third
// rectangle: the out-float forms skip null outputs; the record forms copy
// four floats and return the record, null for a null record.
void QoRndrGetViewport(float* x, float* y, float* width, float* height);
float* QoRndrGetViewportRec(float* rect);
void QoRndrGetViewRect(float* x, float* y, float* width, float* height);
float* QoRndrGetViewRectRec(float* rect);
void QoRndrGetRectB(float* x, float* y, float* width, float* height);
float* QoRndrGetRectBRec(float* rect);

void QoRndrViewLoopResetForTests();
