#include "davade/qo3d/qocharmodel.h"

// Placeholder bodies: the character-model record is not read from scenes yet.

QoCharModel* QoSceneCharModel(const QoScene*) { return nullptr; }
int32_t QoSceneJointCount(const QoScene*) { return 0; }
int32_t QoSceneJointMatrixIndex(const QoScene*, int32_t) { return 255; }
const QoCharLocatorJoint* QoSceneLocatorJoint(const QoScene*, int32_t) { return nullptr; }
bool QoSceneHasVariantTable(const QoScene*) { return false; }
QoScene* QoSceneSelectVariant(QoScene* scene, int32_t, int32_t) { return scene; }
void QoPoseAccumBegin(QoPoseAccum* acc) { *acc = {}; }
void QoPoseAccumFinish(QoPoseAccum*, const QoScene*, QoMtx*) {}
void QoPoseAccumEnd(QoPoseAccum*) {}
int32_t QoCharLocatorMatrix(const QoScene*, const QoCharLocatorJoint*, const QoMtx*, QoMtx*) {
    return 0;
}
int32_t QoDrawSkinnedModel(QoScene*, const QoMtx*, int32_t, const int16_t*, QoMtx*,
                           const float* const*, int32_t, const QoMtx*, const QoMtx*) {
    return 0;
}
const float* const* QoAnimBlendJointPoses(int32_t, const int16_t*, const void*, float, const void*,
                                          float, float) {
    return nullptr;
}
int32_t QoRndrCurrentView() { return 0; }
static int32_t s_reservedView = -1;
int32_t QoRndrGetReservedView() { return s_reservedView; }
void QoRndrSetReservedView(int32_t view) { s_reservedView = view; }
uint8_t QoRndrCharDrawSwitch = 1;
int32_t QoRndrJointHighlight = -1;
void QoRndrSetMtlRemap(int32_t, const int32_t*) {}
void QoCharModelResetForTests() {
    s_reservedView = -1;
    QoRndrCharDrawSwitch = 1;
    QoRndrJointHighlight = -1;
}
