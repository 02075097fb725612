#include "davade/qo3d/qoscene.h"

void QoSceneUpdateAnims(QoScene* scene, float time) {
    if (scene)
        scene->animationTime += time;
}
