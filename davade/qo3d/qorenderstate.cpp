#include "davade/qo3d/qorenderstate.h"

#include <cstring>

constinit float QoBrightness = 1.0f;
constinit uint8_t QoMtlSetupSwitches[kQoMtlSetupSwitchCount] = {};
constinit uint8_t QoRndrStartUpPending = 1;
constinit QoRndrStateRecord QoRndrStateRec = {0, 0, nullptr, 0, 0, 1.0f, {1.0f, 1.0f, 1.0f}};

void QoRenderStateSetup(int32_t, int32_t) {}

void QoRndrCreateDefaultMaterial() {}

void QoMtlSetupSwitchesInit() {
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoMtlSetupSwitches[0] = 1;
}

int32_t QoRndrSetGlobalFade(uint8_t fadeMode, uint8_t tintMode, float alpha,
                            const float* tintColour) {
    QoRndrStateRecord& r = QoRndrStateRec;
    r.fadeMode = fadeMode;
    r.tintMode = tintMode;
    r.fadeAlpha = alpha;
    if (tintColour) {
        r.tintColour[0] = tintColour[0];
        r.tintColour[1] = tintColour[1];
        r.tintColour[2] = tintColour[2];
    }
    r.changeCount += 1;
    r.fadeChangeCount = static_cast<uint16_t>(r.fadeChangeCount + 1);
    r.fadeSnapshot = nullptr;
    return 1;
}

QoRndrStateRecord* QoRndrStateGet() { return &QoRndrStateRec; }

void QoRenderStateResetForTests() {
    QoRndrStateRec = QoRndrStateRecord{0, 0, nullptr, 0, 0, 1.0f, {1.0f, 1.0f, 1.0f}};
    QoBrightness = 1.0f;
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoRndrStartUpPending = 1;
}
