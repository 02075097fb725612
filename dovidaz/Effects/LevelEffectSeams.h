// The particles', effects' and lighting's per-level set-up and release before
// those per-level parts exist: the lights' level start, the level scene's
// particle systems bound to the camera scene, the particle and effect set
// selections, the effect placements, and the
// releases of the VFX, the particle systems, the effect placements, the
// front end's kept slots, the lightning and the post filter's level data.
// Each call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct QoScene;

void Lights_LevelStart();
void SceneParticles_SetUp(QoScene* levelScene, QoScene* camScene);
void Particles_SelectSet(int32_t index);
void Effects_SelectSet(int32_t index);
void Particles_SelectSecondSet(int32_t index);
// The current VFX thing's placements (VfxPlacement.cpp): the set-up makes
// the level's group the one new placements go to (kind 3: the world's; the
// others have none), the level start restarts it, the release stops it and
// the free frees it. Vfx_Release frees every instance and beam.
void EffectPlacements_SetUp(int32_t kind);
void EffectPlacements_LevelStart();
void Vfx_Release();
void EffectPlacements_Release();
void EffectPlacements_Free();
void Particles_ReleaseFrontEndSlots();
void PostFilter_ReleaseLevel();
