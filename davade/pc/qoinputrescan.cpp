/*
 * Keeps one shared rescan request; arming it again overwrites the pending one and restarts the
 * countdown.
 */
#include "davade/pc/qoinputrescan.h"

constinit QoInputRescanRecord QoInputRescanRequest = {};

void QoInputArmRescan(float seconds) {
    QoInputRescanRequest.rescansPending = 1;
    QoInputRescanRequest.interval = seconds;
    QoInputRescanRequest.countdown = seconds;
}

void QoInputRescanResetForTests() { QoInputRescanRequest = QoInputRescanRecord{}; }
