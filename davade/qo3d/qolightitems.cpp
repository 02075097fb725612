#include "davade/qo3d/qolightitems.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopoststate.h"

constinit uint8_t QoLightBufferBlurOn = 0;
constinit QoLightItemCallRecord QoLightItemCalls = {};

namespace {

void LightItemsRecord(const QoLightItemCall& call) {
    QoLightItemCallRecord& r = QoLightItemCalls;
    if (r.count >= 0 && r.count < kQoLightItemCallsMax)
        r.calls[r.count] = call;
    ++r.count;
}

}  // namespace

void QoLightItemDraw(QoLightItem* item, int32_t index) {
    LightItemsRecord({kQoLightCallItemDraw, item, nullptr, nullptr, index, 0, 0.0f});
}

void QoPostStageReset(int32_t stage) {
    LightItemsRecord({kQoLightCallStageReset, nullptr, nullptr, nullptr, stage, 0, 0.0f});
    // The stage block: the pass preset and the textures of its four stages.
    if (!QoDevice || !QoDevice->device || stage < 0 || stage > 1)
        return;
    QoRndrSetPassMode(0);
    for (uint32_t s = 0; s < 4; ++s)
        QoRndrSetTexture(nullptr, uint32_t(stage) * 4 + s);
}

void QoPostBlur(QoTexture* source, int32_t sourceLevel, QoTexture* target, int32_t targetLevel,
                int32_t kind, int32_t passes, int32_t same, int32_t count, float weight,
                QoTexture* work) {
    LightItemsRecord({kQoLightCallBlur, source, target, work, kind, passes, weight});
    // Through the blur family: `passes` iterations of `count` levels of the
    // target (one texture, its levels, when `same` or when it is the
    // source), the weight as the scale of the taps.
    QoTexture* dst[1] = {target};
    QoPostBlurMips(source, sourceLevel, dst, targetLevel, passes, count, 1, weight, nullptr);
    (void)same;
}

void QoLightItemsResetForTests() {
    QoLightBufferBlurOn = 0;
    QoLightItemCalls = QoLightItemCallRecord{};
}
