// The input devices' rescan request: the window procedure asks for a rescan
// some time after a device arrives or goes; the input devices count it down
// and rescan.
#pragma once

#include <cstdint>

struct QoInputRescanRecord {
    int32_t rescansPending;
    float interval;   // seconds
    float countdown;  // seconds left before the rescan
};
extern QoInputRescanRecord QoInputRescanRequest;

// Asks for a rescan of the input devices in `seconds`.
void QoInputArmRescan(float seconds);

void QoInputRescanResetForTests();
