// The game's shadow lights: the default shadow light made once at start-up,
// and the placing of the level's shadow-casting lights each frame at the
// point the shadows should centre on.
#pragma once

struct QoDynamicLight;

// The default shadow light (null before it is made or when the light pool
// had no free record).
QoDynamicLight* Lighting_DefaultShadowLight();
// Takes a record of the dynamic-light pool for the default shadow light:
// shadow only (mode word 2), parallel split (shadow method 0), "Shadow
// Intensity" 0.85, switched off. Made once; later calls keep it.
void Lighting_CreateDefaultShadowLight();
// Each frame from the level's draw pass: every shadow-casting light of the
// pool (mode word neither 0 nor 3) is put at the shadow point while shadows
// are on with the shadow-map method; the default shadow light is switched
// off.
void Lighting_PlaceShadowLights();

// No default shadow light.
void Lighting_ShadowLightsResetForTests();
