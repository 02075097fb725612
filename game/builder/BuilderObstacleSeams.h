// What the game rules hand the level builder before it exists: an obstacle
// that was played, for the builder to take over. The call is noted in the
// seam log and the obstacle kept.
#pragma once

struct GizObstacle;

void Builder_TakeObstacle(GizObstacle* obstacle);
extern GizObstacle* Builder_LastObstacle;

void BuilderObstacleSeamsResetForTests();
