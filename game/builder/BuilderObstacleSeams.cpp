/*
 * Logs each handed-over obstacle and keeps only the latest pointer, until the reset clears it.
 */
#include "game/builder/BuilderObstacleSeams.h"

#include "davade/qocore/qoseams.h"

constinit GizObstacle* Builder_LastObstacle = nullptr;

void Builder_TakeObstacle(GizObstacle* obstacle) {
    QoSeamCall("Builder_TakeObstacle");
    Builder_LastObstacle = obstacle;
}

void BuilderObstacleSeamsResetForTests() { Builder_LastObstacle = nullptr; }
