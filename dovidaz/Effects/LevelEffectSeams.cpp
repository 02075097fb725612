/*
 * Generates functions whose whole effect is one seam-log entry.
 */
#include "dovidaz/Effects/LevelEffectSeams.h"

#include "davade/qocore/qoseams.h"

// #name makes the logged text from the function's own name; the parameters stay unnamed because
// nothing reads them.
#define LEVEL_EFFECT_SEAM(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
LEVEL_EFFECT_SEAM(Lights_LevelStart)
LEVEL_EFFECT_SEAM(SceneParticles_SetUp, QoScene*, QoScene*)
LEVEL_EFFECT_SEAM(Particles_SelectSet, int32_t)
LEVEL_EFFECT_SEAM(Effects_SelectSet, int32_t)
LEVEL_EFFECT_SEAM(Particles_SelectSecondSet, int32_t)
LEVEL_EFFECT_SEAM(Particles_ReleaseFrontEndSlots)
LEVEL_EFFECT_SEAM(PostFilter_ReleaseLevel)
#undef LEVEL_EFFECT_SEAM
