/*
 * Holds the shared settings block and turns its configured shape, not aspectMode, into a width
 * over height.
 */
#include "davade/qocore/qosettingswords.h"

namespace {
constexpr QoSettingsWords kSettingsWordsStart = {2, 3, 0, 1, 60.0f, 0, 4.0f / 3.0f};
}

constinit QoSettingsWords g_qoSettingsWords = kSettingsWordsStart;

void QoSettingsWordsResetForTests() { g_qoSettingsWords = kSettingsWordsStart; }

float QoGetAspectRatio() {
    switch (g_qoSettingsWords.aspectSetting) {
        case 1:
            return 1.7777778f;
        case 2:
            return 1.6f;
        case 3:
            return g_qoSettingsWords.customAspect;
        default:
            // Shape 0 and unknown values such as 7 end here.
            return 1.3333334f;
    }
}
