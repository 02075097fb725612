#include "davade/qo3d/qolightstack.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"

namespace {

QoLightingState qolightstack_saved[kQoLightingStackDepth];
int32_t qolightstack_depth = 0;

}  // namespace

bool QoRndrPushLightingState() {
    if (qolightstack_depth >= kQoLightingStackDepth) {
        QO_WARNING("lighting stack full: the state is not saved");
        return false;
    }
    qolightstack_saved[qolightstack_depth++] = QoCurrentLighting;
    return true;
}

bool QoRndrRestoreLightingState() {
    if (qolightstack_depth <= 0)
        return false;
    const QoLightingState& saved = qolightstack_saved[--qolightstack_depth];
    // The render lists resync when a version moves, so a changed record is
    // made current with a new version rather than with the saved one.
    if (QoCurrentLighting.lights != saved.lights) {
        QoCurrentLighting.lights = saved.lights;
        ++QoCurrentLighting.lightsVersion;
    }
    if (QoCurrentLighting.fog != saved.fog) {
        QoCurrentLighting.fog = saved.fog;
        ++QoCurrentLighting.fogVersion;
    }
    return true;
}

int32_t QoRndrLightingStackDepth() { return qolightstack_depth; }

void QoRndrLightingStackResetForTests() { qolightstack_depth = 0; }
