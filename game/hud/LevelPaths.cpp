/*
 * Looks up named paths in a fixed table filled from outside and returns pointers into it, so a
 * result follows later changes to its entry. A match needs both the scene and the name.
 * LevelPath_Points wraps an entry as a PointPath, using a second array with one view for each
 * table slot.
 */
#include "game/hud/LevelPaths.h"

#include "game/maths/gamegeom.h"

#include <strings.h>
#include <cstring>

constinit LevelPath LevelPaths_Table[kLevelPathsMax] = {};
constinit int32_t LevelPaths_Count = 0;
constinit const LevelPath* LevelPaths_Selected = nullptr;

namespace {
constinit PointPath g_levelPathPoints[kLevelPathsMax] = {};
}  // namespace

const LevelPath* Level_FindSplineByName(const QoScene* scene, const char* name) {
    if (!scene || !name)
        return nullptr;
    // The count is written from outside, so the second bound stops a count of 20 from running past
    // the 16 entries. Of two equal names the first wins.
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax; ++i) {
        const LevelPath& p = LevelPaths_Table[i];
        if (p.scene == scene && p.name && strcasecmp(p.name, name) == 0)
            return &p;
    }
    return nullptr;
}

int32_t Level_FindSplinesByPrefix(const QoScene* scene, const char* prefix, const LevelPath** out,
                                  int32_t max) {
    if (!scene || !prefix || !out)
        return 0;
    // An empty prefix has length 0 and matches any named path of the scene.
    const size_t n = strlen(prefix);
    int32_t found = 0;
    for (int32_t i = 0; i < LevelPaths_Count && i < kLevelPathsMax && found < max; ++i) {
        const LevelPath& p = LevelPaths_Table[i];
        if (p.scene == scene && p.name && strncasecmp(p.name, prefix, n) == 0)
            out[found++] = &p;
    }
    return found;
}

const PointPath* LevelPath_Points(const LevelPath* path) {
    // This must come before the subtraction below, which is only defined for a pointer into the
    // table.
    if (!path || path < LevelPaths_Table || path >= LevelPaths_Table + kLevelPathsMax)
        return nullptr;
    // The slot's view is refilled on each call and shared, so callers asking for the same path
    // hold the same view. A path without points gives a view with count 0, not null.
    PointPath& view = g_levelPathPoints[path - LevelPaths_Table];
    view.count = path->points ? path->pointCount : int16_t(0);
    view.stride = int16_t(sizeof(QoVec));
    view.points = const_cast<QoVec*>(path->points);
    return &view;
}

void LevelPathsResetForTests() {
    for (LevelPath& p : LevelPaths_Table)
        p = LevelPath{};
    LevelPaths_Count = 0;
    LevelPaths_Selected = nullptr;
}
