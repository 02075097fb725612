// Irradiance: the lighting record, the irradiance modifier, the sampling of
// the level's irradiance volume sets, the lighting sample over them, making a
// sample the current lighting, and the lighting of single points (lit
// particle corners) from the current lights.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Point lighting

// The lit colour of one particle corner, packed ARGB. `lightPoint` is the
// point the particle system is lit at (the description's light offset plus
// the emitter's translation), `corner` the corner's position, `lightScale` the
// draw description's light scale (it scales the corner's offset from the
// light point), `colour` the unlit colour {r, g, b, a} in 0 to 1; each four
// floats. With the current light set's three directional lights:
// light = sum of max(0, direction_k . n) x colour_k, n the scaled offset;
// lit = light + (1 - light) x ambient; the result is (lit, 1) x colour.
// Without a current light set the colour is lit by nothing but itself.
uint32_t QoParticleLightColour(const float* lightPoint, const float* corner,
                               const float* lightScale, const float* colour);
