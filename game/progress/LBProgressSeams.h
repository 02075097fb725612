// What the level-script actions ask of the gameplay objects before they
// exist: the arcade manager's spawn and flag
// areas and the current area's super-kit flag. Each call notes itself in the
// seam log and is recorded with its arguments.
#pragma once

#include <cstdint>

// Area sides: goodies, baddies, both.
enum : int32_t { kArcadeSideGoody = 0, kArcadeSideBaddie = 1, kArcadeSideBoth = 2 };
void ArcadeManager_SetSpawnArea(const char* area, int32_t side);
void ArcadeManager_SetFlagArea(const char* area, int32_t side);
// Sets the super-kit-built flag of the area's progress record.
void AreaProgress_SetSuperKitBuilt(int32_t area);

struct LBProgressRecord {
    char spawnArea[64] = {};
    int32_t spawnSide = -1;
    char flagArea[64] = {};
    int32_t flagSide = -1;
    int32_t superKitArea = -1;
};
extern LBProgressRecord LBProgress_Record;

void LBProgressSeamsResetForTests();
