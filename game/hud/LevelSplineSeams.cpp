#include "game/hud/LevelSplineSeams.h"

constinit LevelSpline LevelSplines_Table[kLevelSplinesMax] = {};
constinit int32_t LevelSplines_Count = 0;

int32_t Level_CollectSplinesByType(const WorldInfo* level, int32_t type, const LevelSpline** out,
                                   int32_t maximum) {
    if (!level || !out)
        return 0;
    int32_t found = 0;
    for (int32_t i = 0; i < LevelSplines_Count && i < kLevelSplinesMax && found < maximum; ++i)
        if (LevelSplines_Table[i].type == type)
            out[found++] = &LevelSplines_Table[i];
    return found;
}

constinit int32_t Level_ParachuteSplineType = -1;

void LevelSplineSeamsResetForTests() {
    Level_ParachuteSplineType = -1;
    for (LevelSpline& s : LevelSplines_Table)
        s = LevelSpline{};
    LevelSplines_Count = 0;
}
