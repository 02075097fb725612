#include "davade/qo3d/qopostfx.h"

#include "davade/qo3d/qodevice.h"

#include <cstring>

constinit int32_t& QoPostEffectOptions = QoDeviceRecord.postEffectWord;
constinit int32_t QoDeferredFilterOn = 0;
constinit int32_t QoMotionBlurOn = 0;

constinit QoProcessColourSettings QoProcessColour = {
    0, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void QoRndrSetProcessColourMode(uint8_t mode) { QoProcessColour.mode = mode; }
void QoRndrSetProcessColourMode2(uint8_t mode) { QoProcessColour.mode2 = mode; }
void QoRndrSetProcessColourMatrix(const float* matrix) {
    if (matrix)
        std::memcpy(QoProcessColour.matrix, matrix, sizeof QoProcessColour.matrix);
}

void QoPostEffectInit(int32_t, uintptr_t*, uintptr_t*) {}

void QoPostFxResetForTests() {
    QoPostEffectOptions = 0;
    QoDeferredFilterOn = 0;
    QoMotionBlurOn = 0;
    QoProcessColour =
        QoProcessColourSettings{0, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}
