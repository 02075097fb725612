#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Where a position lies in a sock.
struct SockResult {
    int8_t sock;  // -1 none
    int16_t segment;
    float fraction;
    QoVec point;     // the mid point
    QoVec camPoint;  // the camera path point
    int16_t camPitch, camYaw, secondPitch, secondYaw;
    int16_t next;
    uint8_t bytes[2];
    float pathFraction;
    uint32_t mask;  // 1 << (sock index & 31)
    // Filled by the sock search: how many socks hold the point, and whether
    // only its second pass (without the touching rule) found them.
    uint8_t foundCount;
    uint8_t secondPass;
};
