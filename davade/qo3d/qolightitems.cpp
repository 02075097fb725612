#include "davade/qo3d/qolightitems.h"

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
}

void QoPostBlur(QoTexture* source, int32_t, QoTexture* target, int32_t, int32_t kind,
                int32_t passes, int32_t, int32_t, float weight, QoTexture* work) {
    LightItemsRecord({kQoLightCallBlur, source, target, work, kind, passes, weight});
}

void QoLightItemsResetForTests() {
    QoLightBufferBlurOn = 0;
    QoLightItemCalls = QoLightItemCallRecord{};
}
