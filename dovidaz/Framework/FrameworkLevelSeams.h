// The framework's per-level steps before they exist: the world queries' platform
// scan distance and update, the parallel-job flush, the co-op camera
// manager's level start and the texture budget.
// Each call notes itself in the seam log (davade/qocore/qoseams.h); the
// last values are kept for tests.
#pragma once

#include <cstdint>

void WorldQuery_SetPlatformScan(float distance);
void WorldQuery_Update();
void Jobs_Flush();
void CoopCamera_LevelStart();
void Textures_SetBudget(int32_t width, int32_t height);
struct FrameworkLevelSeamsRecord {
    float platformScan = -1.0f;
    int32_t textureBudget[2] = {};
};
extern FrameworkLevelSeamsRecord FrameworkLevelSeams_Record;
void FrameworkLevelSeamsResetForTests();
