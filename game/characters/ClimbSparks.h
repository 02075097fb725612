// The sparks of live climb rails: at the level's set-up every climb spline
// (at most kClimbSparkSplines of them, kClimbSparkSamples points in all) is
// sampled every 0.15 along its length, and a sample is kept where a ray in
// one of 8 level directions, 45 degrees apart and 0.4 long, finds the live
// surface (type kSurfaceMagnet). Each frame sparks (particle type 53) fly
// from random kept samples, now and then from a spline point beyond the
// samples, and players near a kept sample give off body-joint sparks and
// feel a rumble.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

constexpr int32_t kClimbSparkSplines = 8;
constexpr int32_t kClimbSparkSamples = 128;
constexpr int32_t kClimbSparkParticle = 53;
constexpr int32_t kBodySparkParticle = 95;
constexpr int32_t kBodySparkJoints = 50;

// The kept samples: the spline point and the end point of the ray's hit.
struct ClimbSparkSample {
    QoVec point;
    QoVec hit;
    int16_t spline;  // its spline's index in the level's spline table
};
struct ClimbSparkState {
    ClimbSparkSample samples[kClimbSparkSamples];
    int32_t sampleCount;
    const void* splines[kClimbSparkSplines];  // the sampled splines
    int32_t splineSamples[kClimbSparkSplines];
    int32_t splineSampled[kClimbSparkSplines];  // its points sampled (the rest were not)
    int32_t splineCount;
    bool suspended;  // no sparks while set
};
extern ClimbSparkState ClimbSparks;

// The game's test of which players the rails hurt; null: every player.
using ClimbSparkTest = bool (*)(const GameObject* character);
extern ClimbSparkTest ClimbSparks_Vulnerable;

// Samples the level's climb splines (the level's set-up).
void ClimbLedges_SetUp(WorldInfo* world);
// One frame of the rails' sparks, body sparks and rumbles.
void Climbing_Update();
// With probability rate x (frame time x 60) this frame (one draw of the
// game's random generator), emits particle type 95 at each body joint of
// the type data's spark joints (sparkJoints) that the character's
// instance has.
void ClimbSparks_BodyJoints(GameObject* character, float rate);

void ClimbSparksResetForTests();
