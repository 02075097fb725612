// The tracked lighting state and its stack. The renderer's light setters keep
// only the current values; the tracking setters below also keep a copy of
// them in one record, so that code that lights its own drawing for a while
// can push the record, set its lights through the tracking setters, draw,
// and restore: the saved record comes back and is set on the renderer again.
// Pushes and restores pair up; they may nest up to kQoLightingStackDepth.
//
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kQoLightingStackDepth = 8;

struct QoLightingTrackedState {
    float ambient[3];
    float directions[3][3];
    float colours[3][3];
    float secondDirections[3][3];  // a second set, kept but never set on the renderer
    float secondColours[3][3];
    float specularDirection[3];
    int32_t specularDirectionUnset;  // 1: the last specular set gave no direction
    float specularColour[4];
    int32_t specularColourSet;  // 1: the last specular set gave a colour
};
static_assert(sizeof(QoLightingTrackedState) == 192);

// The current tracked state. At start no specular direction or colour has
// been given.
extern QoLightingTrackedState QoLightingTracked;

// Copies the colour into the state, then QoLightSetAmbient.
void QoRndrSetAmbientTracked(const float* colour);
// Copies the three lights into the state, then QoRndrSetDirectionalLights.
void QoRndrSetDirLightsTracked(const float* dir0, const float* col0, const float* dir1,
                               const float* col1, const float* dir2, const float* col2);
// Copies the three lights into the state's second set only.
void QoRndrSetSecondDirLightsTracked(const float* dir0, const float* col0, const float* dir1,
                                     const float* col1, const float* dir2, const float* col2);
// A direction is kept (a null one marks the direction unset and keeps the
// stored one), a colour is kept (a null one marks it unset); then
// QoRndrSetSpecularLight with the two arguments as given.
void QoRndrSetSpecularTracked(const float* direction, const float* colour);

// Saves the state on the stack and returns the new depth; 0 (reported) when
// the stack is full, and the state is then not saved.
int32_t QoRndrPushLightingState();
// Takes the last saved state back and sets it on the renderer: the ambient,
// the three directional lights and the specular light (its direction and
// colour only when the saved state holds them). False, and nothing done,
// when none is saved.
bool QoRndrRestoreLightingState();
// The same without the specular light.
bool QoRndrRestoreLightsOnly();
int32_t QoRndrLightingStackDepth();
// An empty stack and the state as at start.
void QoRndrLightingStackResetForTests();
