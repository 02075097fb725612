// Camera records and the pool they come from. A camera's bit in the pool
// bitmap marks its record as used.
#pragma once

#include <cstdint>

struct QoCamera {
    float world[16];    // world matrix
    float verticalFov;  // radians
    float aspect;       // height over width
    float farDistance;
    float view[16];  // view matrix
    int32_t poolIndex;
};

constexpr int32_t kQoCameraPoolSize = 32;

// A cleared record from the pool (its bit set), or null when all are used.
QoCamera* QoCameraCreate();
// Clears the bit of the camera's record; the record may be handed out again.
void QoCameraPoolRelease(QoCamera* camera);
// Bit n set: pool record n is used.
uint32_t QoCameraPoolBitmap();
void QoCameraPoolResetForTests();
