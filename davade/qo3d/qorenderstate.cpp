#include "davade/qo3d/qorenderstate.h"

#include <cstring>

constinit float QoBrightness = 1.0f;
constinit uint8_t QoMtlSetupSwitches[kQoMtlSetupSwitchCount] = {};
constinit uint8_t QoRndrStartUpPending = 1;

void QoRenderStateSetup(int32_t, int32_t) {}

void QoRndrCreateDefaultMaterial() {}

void QoMtlSetupSwitchesInit() {
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoMtlSetupSwitches[0] = 1;
}

void QoRenderStateResetForTests() {
    QoBrightness = 1.0f;
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoRndrStartUpPending = 1;
}
