#include "davade/qo3d/qopostfx.h"

#include "davade/qo3d/qodevice.h"

constinit int32_t& QoPostEffectOptions = QoDeviceRecord.postEffectWord;
constinit int32_t QoDeferredFilterOn = 0;
constinit int32_t QoMotionBlurOn = 0;

void QoPostEffectInit(int32_t, uintptr_t*, uintptr_t*) {}

void QoPostFxResetForTests() {
    QoPostEffectOptions = 0;
    QoDeferredFilterOn = 0;
    QoMotionBlurOn = 0;
}
