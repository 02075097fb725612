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
// The names of the level's two global shadow lights: the one of play and
// the one of cutscenes.
inline constexpr const char* kShadowLightGlobalName = "GlobalShadowLight";
inline constexpr const char* kShadowLightCutsceneName = "GlobalShadowLightCUTSCENE";

// Each frame from the level's draw pass: while shadows are on with the
// shadow-map method, every shadow-casting light of the pool (mode word
// neither 0 nor 3) takes the level's fine shadow values (lighting-flag bit
// 1) and is put at the shadow point, for the current view and as its
// position; while the view's lighting is frozen it stays where it is and the
// view's slot takes its position. Then the default shadow light and the two
// named global lights are switched off, and the cutscene one switched on
// during a cutscene or while the shadows follow the view, else the one of
// play.
void Lighting_PlaceShadowLights();

// No default shadow light.
void Lighting_ShadowLightsResetForTests();
