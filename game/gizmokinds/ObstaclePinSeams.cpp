/*
 * Answers from one global record; the call is counted before the checks, so refused calls count
 * too, and a refusal leaves the outputs untouched.
 */
#include "game/gizmokinds/ObstaclePinSeams.h"

ObstaclePinAnswer ObstaclePin_Answer;

int32_t Obstacle_PinPlace(const void* obstacle, QoVec* position, uint16_t* yaw, float* approach) {
    ObstaclePinAnswer& a = ObstaclePin_Answer;
    ++a.calls;
    if (!obstacle || !a.found)
        return 0;
    if (position)
        *position = a.position;
    if (yaw)
        *yaw = a.yaw;
    if (approach)
        *approach = a.approach;
    return 1;
}

void ObstaclePinSeamsResetForTests() { ObstaclePin_Answer = ObstaclePinAnswer{}; }
