#include "davade/qocore/qosettingswords.h"

constinit QoSettingsWords g_qoSettingsWords = {1, 60.0f};

void QoSettingsWordsResetForTests() { g_qoSettingsWords = {1, 60.0f}; }
