#include "game/hud/LevelPaths.h"

#include <strings.h>

constinit LevelPath LevelPaths_Table[kLevelPathsMax] = {};
constinit int32_t LevelPaths_Count = 0;

const LevelPath* Level_FindSplineByName(const QoScene* scene, const char* name) {
    if (!scene || !name)
        return nullptr;
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax; ++i) {
        const LevelPath& p = LevelPaths_Table[i];
        if (p.scene == scene && p.name && strcasecmp(p.name, name) == 0)
            return &p;
    }
    return nullptr;
}

void LevelPathsResetForTests() {
    for (LevelPath& p : LevelPaths_Table)
        p = LevelPath{};
    LevelPaths_Count = 0;
}
