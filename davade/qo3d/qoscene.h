// Scenes as the framework sees them: records whose animations advance with
// time.
#pragma once

struct QoScene {
    float animationTime;  // seconds the scene's animations have advanced
};

// Advances the scene's animations by `time` seconds; a null scene does nothing.
void QoSceneUpdateAnims(QoScene* scene, float time);
