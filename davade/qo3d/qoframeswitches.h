// The engine's per-frame switches that the game's level update sets: the
// scene freeze switch, the time-scale word, the prim layer's draw mode and
// the animation speed, and the engine's per-frame time step. Until the scene
// renderer reads them they are plain words; the time step notes its call in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

// 1: scene animation and effects hold still this frame.
extern int32_t QoSceneFreeze;
// The engine's time-scale word (0: time stands).
extern float QoTimeScaleWord;
// The prim layer's draw mode: -1 all, 2 the frozen frame's subset.
extern int32_t QoPrimDrawMode;
// Frames of 1/60 s that engine animation advances this frame.
extern float QoAnimSpeed;

void QoTimeStep();

void QoFrameSwitchesResetForTests();
