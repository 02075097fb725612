// The dynamic-light accumulation pass of the lower dynamic-light qualities:
// on the render thread each light item of the view is drawn into a light
// buffer, which is then multiplied over the finished scene.
#pragma once

#include <cstdint>

struct QoShaderPair;
struct QoTexture;

// The pass's state, kept between calls: its three shader pairs (made when
// first needed), the target state the last call recorded (3 the scene
// targets, 4 the back buffer; 0 before the first call), the light scale
// (1.0 unless changed), and the textures it reads back into: the light
// buffer and the resolved scene (used with FSAA). The textures belong to
// whoever makes the post-processing targets; the pass only reads them.
struct QoDynLightState {
    QoShaderPair* compositePair;
    QoShaderPair* modulatePair;
    QoShaderPair* lightScalePair;
    int32_t targetState;
    float lightScale;
    QoTexture* lightBuffer;
    QoTexture* resolvedScene;
};
extern QoDynLightState QoDynLight;

// The pass for an engine view (0 to 2; another number does nothing). Does
// nothing at effective dynamic-light quality 2; at 1 accumulates the view's
// light items into the light buffer and composites it over the scene; at 0
// only scales the scene by the light scale when that is not 1.0.
void QoRndrDynamicLightPass(int32_t view);

// The light buffer's clear colour for a light scale: 0xFF, g, g, g with g
// the scale x 255 x 0.5 truncated (kept within 0 to 255).
uint32_t QoDynLightClearColour(float lightScale);

// Pairs forgotten, target state 0, light scale 1.0, no textures.
void QoDynLightResetForTests();
