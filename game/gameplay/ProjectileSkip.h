// The projectile code's one-frame skip word: a boss that drives its own
// targets sets it each frame, and the next per-character pass of the
// projectile targets skips its loop once.
#pragma once

#include <cstdint>

extern int32_t Proj_TargetSearchSkip;
void Proj_SetTargetSearchSkip();
// The word's value, cleared (the pass that skips takes it).
int32_t Proj_TakeTargetSearchSkip();
void ProjectileSkipResetForTests();
