// A character model as its file holds it, for the tests of what the model
// record feeds: one part, a character model of three joints (0 the root, 1
// under 0, 2 under 1, each bound one unit above its parent) and one
// material; with names, the joints are named "Pelvis", "Spine" and "Head";
// with a slot of 0 or more, the material is in that material slot (an older
// file has neither).
#pragma once

#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qoscenewrite.h"
#include "davade/qomath/qomtx.h"

#include <cstdint>
#include <vector>

namespace charmodel_test {

constexpr int32_t kJoints = 3;

inline void Describe(QoSceneDesc& d, bool names, int32_t slot) {
    d.version = 7;
    d.animRate = 30.0f;
    QoSceneDescPush(d.parts, QoScenePartDesc{});
    QoSceneDescPush(d.materialDescs, QoSceneMtlDesc{0, 0, {}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
    QoSceneDescPush(d.materials, QoSceneMtlRefDesc{0, kQoSceneNone});
    QoSceneDescPush(d.charHeader, QoSceneCharHeaderDesc{0, 0, {-1, 0, -1}, {1, 4, 1}});
    const char* const jointNames[kJoints] = {"Pelvis", "Spine", "Head"};
    for (int32_t j = 0; j < kJoints; ++j) {
        QoSceneCharJointDesc joint{};
        const QoVec up = {0.0f, 1.0f, 0.0f};
        const QoVec at = {0.0f, float(j + 1), 0.0f};
        QoMtxSetTrans(&joint.bind, &up);
        QoMtxSetTransNeg(&joint.inverseBind, &at);
        joint.parent = uint8_t(j == 0 ? 255 : j - 1);
        QoSceneDescPush(d.charJoints, joint);
        QoSceneDescPush(d.charJointToMatrix, uint8_t(j));
        if (names)
            QoSceneDescPush(d.charJointNames, QoSceneDescAddName(d, jointNames[j]));
    }
    if (slot >= 0)
        QoSceneDescPush(d.charMaterialSlots, QoSceneCharMtlSlotDesc{uint8_t(slot), 0});
}

// The file (body length, body) and the body alone.
inline std::vector<uint8_t> ModelFile(bool names, int32_t slot) {
    QoSceneDesc d{};
    Describe(d, names, slot);
    std::vector<uint8_t> bytes = QoSceneWriteFile(d, {});
    QoSceneDescFree(&d);
    return bytes;
}
inline std::vector<uint8_t> ModelBody(bool names, int32_t slot) {
    QoSceneDesc d{};
    Describe(d, names, slot);
    std::vector<uint8_t> bytes = QoSceneWriteBody(d);
    QoSceneDescFree(&d);
    return bytes;
}

}  // namespace charmodel_test
