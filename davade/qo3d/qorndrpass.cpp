#include "davade/qo3d/qorndrpass.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"

constinit QoRndrPassStateRecord QoRndrPassRecord = {};
constinit QoCamera QoRndrCameraCopy = {};

namespace {

constinit QoMaterial g_rndrPassPrimMaterials[kQoPrim2DMaterials] = {};
constinit uint8_t g_rndrPassPrimMade[kQoPrim2DMaterials] = {};

}  // namespace

void QoRndrPassReset(int32_t argument) {
    QoRenderTraceAdd(kQoRopPassReset, -1, argument);
    QoRndrPassRecord.resetArgument = argument;
}

int32_t QoRndrPassAppend() {
    ++QoRndrPassRecord.passCount;
    QoRenderTraceAdd(kQoRopPassAppend, -1, QoRndrPassRecord.passCount);
    return QoRndrPassRecord.passCount;
}

void QoRndrSetViewClear(uint32_t flags, uint32_t colour, float depth) {
    QoRenderTraceAdd(kQoRopViewClear, -1, int32_t(flags));
    QoRndrPassRecord.clearFlags = flags;
    QoRndrPassRecord.clearColour = colour;
    QoRndrPassRecord.clearDepth = depth;
}

QoMaterial* QoPrim2DMaterial(int32_t index) {
    if (index < 0 || index >= kQoPrim2DMaterials)
        return nullptr;
    QoMaterial* material = &g_rndrPassPrimMaterials[index];
    if (!g_rndrPassPrimMade[index]) {
        QoMtlReset(material);
        g_rndrPassPrimMade[index] = 1;
    }
    return material;
}

void QoRndrPassResetForTests() {
    QoRndrPassRecord = {};
    for (uint8_t& made : g_rndrPassPrimMade)
        made = 0;
}
