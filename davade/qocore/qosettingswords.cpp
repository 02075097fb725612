#include "davade/qocore/qosettingswords.h"

namespace {
constexpr QoSettingsWords kSettingsWordsStart = {2, 3, 0, 1, 60.0f};
}

constinit QoSettingsWords g_qoSettingsWords = kSettingsWordsStart;

void QoSettingsWordsResetForTests() { g_qoSettingsWords = kSettingsWordsStart; }
