// The post-processing filters' start-up and the engine words that choose
// them. The filters are not built yet: the start-up creates nothing.
#pragma once

#include <cstdint>

// The post-effect option word handed to QoPostEffectInit; bit 0x40 is the
// effect without a settings key. It is the device manager's post-effect word
// (QoDeviceRecord.postEffectWord), composed by UpdateFeatureWords.
extern int32_t& QoPostEffectOptions;
// The deferred post-filter's engine switch.
extern int32_t QoDeferredFilterOn;
// The engine-wide motion-blur switch; the PC settings set it with their
// MotionBlurEnabled.
extern int32_t QoMotionBlurOn;

// What the process-colour pass is handed for the frame: its first and second
// values and the 4x4 colour matrix the effects manager built for the view
// (the identity until set).
struct QoProcessColourSettings {
    uint8_t mode;
    uint8_t mode2;
    float matrix[16];
};
extern QoProcessColourSettings QoProcessColour;
void QoRndrSetProcessColourMode(uint8_t mode);
void QoRndrSetProcessColourMode2(uint8_t mode);
// Copies sixteen floats; null is ignored.
void QoRndrSetProcessColourMatrix(const float* matrix);

// Creates the filters the option word selects, then their targets and shaders.
void QoPostEffectInit(int32_t options, uintptr_t* cursor, uintptr_t* end);

void QoPostFxResetForTests();
