// The place an obstacle offers a character pinned against it, before the
// obstacle gizmos serve it: a position, the yaw to face there and the
// approach value that sets how fast the pinning character closes in.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// 1 with the outputs (each may be null) written, 0 when the obstacle offers
// no place (and for null). The stand-in answers ObstaclePin_Answer.
int32_t Obstacle_PinPlace(const void* obstacle, QoVec* position, uint16_t* yaw, float* approach);

struct ObstaclePinAnswer {
    int32_t found = 0;
    QoVec position = {};
    uint16_t yaw = 0;
    float approach = 0.0f;
    int32_t calls = 0;
};
extern ObstaclePinAnswer ObstaclePin_Answer;

void ObstaclePinSeamsResetForTests();
