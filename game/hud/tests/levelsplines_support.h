// Editor splines for tests: a world's level splines built in memory from
// point arrays, without a ".spl" file.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"

#include <cstdint>

struct LevelSplinesSupport {
    static constexpr int32_t kMax = 32;
    QoSceneSpline splines[kMax] = {};
    LevelSplineEntry entries[kMax] = {};
    int32_t count = 0;
    QoScene scene = {};

    // The world's list emptied.
    void Clear(WorldInfo* world) {
        count = 0;
        world->editorSplines = nullptr;
        world->editorSplineCount = 0;
    }
    // Appends a spline of the type over the points to the world's list; gives
    // the world an empty level scene when it has none (the nearest-spline
    // query answers only in a level with a scene).
    LevelSplineEntry& Add(WorldInfo* world, int32_t type, const char* name, int32_t pointCount,
                          const QoVec* points) {
        QoSceneSpline& s = splines[count];
        s = {uint16_t(pointCount), name, reinterpret_cast<const float*>(points), pointCount};
        LevelSplineEntry& e = entries[count++];
        e = {};
        e.spline = &s;
        e.type = int16_t(type);
        world->editorSplines = entries;
        world->editorSplineCount = count;
        if (!world->levelScene)
            world->levelScene = &scene;
        return e;
    }
};
