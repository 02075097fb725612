/*
 * Scans the scene's spline array from the front and skips unnamed entries, so among duplicate
 * names the lowest index wins.
 */
#include "davade/qo3d/qoscenespline.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"

const QoSceneSpline* Scene_FindSplineByName(const QoScene* scene, const char* name) {
    if (!scene || !name || !scene->splines)
        return nullptr;
    for (int32_t i = 0; i < scene->splineCount; ++i)
        if (scene->splines[i].name && QoStrICmp(scene->splines[i].name, name) == 0)
            return &scene->splines[i];
    return nullptr;
}
