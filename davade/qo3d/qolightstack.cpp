/*
 * Mirrors the ambient, directional and specular lights in one global record and keeps a fixed
 * array of copies of it. The tracked setters write the record as well as passing the lights on, so
 * a push only copies the record and reads nothing back from the renderer. A restore moves the
 * newest copy into the record and then sends its fields out again, so record and renderer agree
 * afterwards. Lights set on the renderer directly are not in the record, and a later restore
 * replaces them with the tracked ones.
 */
#include "davade/qo3d/qolightstack.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderstate.h"

#include <cstring>

namespace {

constexpr QoLightingTrackedState kLightStackStart = [] {
    QoLightingTrackedState s{};
    s.specularDirectionUnset = 1;
    return s;
}();

QoLightingTrackedState qolightstack_saved[kQoLightingStackDepth];
int32_t qolightstack_depth = 0;

// A null source leaves the stored floats alone, so a light passed as null keeps its last tracked
// value, and a restore sends that value.
void LightStackCopy3(float* to, const float* from) {
    if (from)
        std::memcpy(to, from, 3 * sizeof(float));
}

void LightStackCopySix(float (*dirs)[3], float (*cols)[3], const float* dir0, const float* col0,
                       const float* dir1, const float* col1, const float* dir2, const float* col2) {
    const float* d[3] = {dir0, dir1, dir2};
    const float* c[3] = {col0, col1, col2};
    for (int i = 0; i < 3; ++i) {
        LightStackCopy3(dirs[i], d[i]);
        LightStackCopy3(cols[i], c[i]);
    }
}

void LightStackApplyLights(const QoLightingTrackedState& s) {
    QoRndrSetDirectionalLights(s.directions[0], s.colours[0], s.directions[1], s.colours[1],
                               s.directions[2], s.colours[2]);
}

bool LightStackPop() {
    if (qolightstack_depth <= 0)
        return false;
    // The depth is the index of the next free slot: at depth 3 the pop reads slot 2 and leaves
    // depth 2.
    QoLightingTracked = qolightstack_saved[--qolightstack_depth];
    return true;
}

}  // namespace

constinit QoLightingTrackedState QoLightingTracked = kLightStackStart;

void QoRndrSetAmbientTracked(const float* colour) {
    LightStackCopy3(QoLightingTracked.ambient, colour);
    QoLightSetAmbient(colour);
}

void QoRndrSetDirLightsTracked(const float* dir0, const float* col0, const float* dir1,
                               const float* col1, const float* dir2, const float* col2) {
    LightStackCopySix(QoLightingTracked.directions, QoLightingTracked.colours, dir0, col0, dir1,
                      col1, dir2, col2);
    QoRndrSetDirectionalLights(dir0, col0, dir1, col1, dir2, col2);
}

void QoRndrSetSecondDirLightsTracked(const float* dir0, const float* col0, const float* dir1,
                                     const float* col1, const float* dir2, const float* col2) {
    LightStackCopySix(QoLightingTracked.secondDirections, QoLightingTracked.secondColours, dir0,
                      col0, dir1, col1, dir2, col2);
}

void QoRndrSetSpecularTracked(const float* direction, const float* colour) {
    QoLightingTrackedState& s = QoLightingTracked;
    LightStackCopy3(s.specularDirection, direction);
    s.specularDirectionUnset = direction ? 0 : 1;
    if (colour)
        std::memcpy(s.specularColour, colour, sizeof s.specularColour);
    s.specularColourSet = colour ? 1 : 0;
    QoRndrSetSpecularLight(direction, colour);
}

int32_t QoRndrPushLightingState() {
    if (qolightstack_depth >= kQoLightingStackDepth) {
        QO_WARNING("lighting stack full: the state is not saved");
        // A caller that gets 0 must skip its restore, which would otherwise take the copy that
        // belongs to an outer push.
        return 0;
    }
    qolightstack_saved[qolightstack_depth++] = QoLightingTracked;
    return qolightstack_depth;
}

bool QoRndrRestoreLightingState() {
    if (!LightStackPop())
        return false;
    const QoLightingTrackedState& s = QoLightingTracked;
    QoLightSetAmbient(s.ambient);
    LightStackApplyLights(s);
    // The flags turn back into null arguments here; the record may still hold an older direction
    // or colour, which must not be sent.
    QoRndrSetSpecularLight(s.specularDirectionUnset ? nullptr : s.specularDirection,
                           s.specularColourSet ? s.specularColour : nullptr);
    return true;
}

bool QoRndrRestoreLightsOnly() {
    if (!LightStackPop())
        return false;
    LightStackApplyLights(QoLightingTracked);
    QoLightSetAmbient(QoLightingTracked.ambient);
    return true;
}

int32_t QoRndrLightingStackDepth() { return qolightstack_depth; }

void QoRndrLightingStackResetForTests() {
    qolightstack_depth = 0;
    QoLightingTracked = kLightStackStart;
}
