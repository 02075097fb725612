// Obstacle gizmos as the level code uses them before the obstacle kind
// exists: a table of named obstacles that tests (and the level's stand-in
// registration) fill, their animation played forward or back (the state word
// reads 2 when finished, 0 at rest; without an animation of their own the
// stand-ins finish at once), their outputs, visibility and active switch,
// and the matrix of the scene special that shows them. The calls are
// counted.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

struct CourseObstacle {
    char name[64];       // as long as the names the level text can give
    QoHSpecial special;  // the scene special that shows it; may be empty
    QoMtx base;          // its placed matrix (offsets are added to it)
    QoMtx matrix;        // its current matrix
    int32_t yaw;         // 16-bit
    uint8_t visible;
    uint8_t active;
    uint8_t stateByte;
    int32_t animState;     // 0 at rest, 2 finished
    uint32_t outputs;      // bit i: output i on
    GameObject* setOffBy;  // the character that set its outputs off
    int32_t forwardCalls, backwardCalls, snapCalls;
    uint32_t pullFlags;  // kObstaclePull... bits
};
// CourseObstacle::pullFlags bits: pulled already; pulled by a whip.
enum : uint32_t {
    kObstaclePulled = 0x1,
    kObstacleWhipPulled = 0x20000,
};
constexpr int32_t kGizmoObstacles = 384;  // four races of 16 gates of 5 objects, and more
extern CourseObstacle Obstacles_Table[kGizmoObstacles];
extern int32_t Obstacles_Count;

// The first obstacle of that name (without regard to case). Until the
// gizmo file supplies obstacles, a special of that name in the world's level
// scene stands in for one (added to the table on first use). Null when
// there is neither or the name is null.
CourseObstacle* Obstacles_FindByName(WorldInfo* world, const char* name);
// A new obstacle of that name shown by the special (placed at its matrix);
// null when the table is full (with a warning) or the name is too long.
CourseObstacle* Obstacles_Add(const char* name, const QoHSpecial* special);

void CourseObstacle_PlayForward(CourseObstacle* o);
void CourseObstacle_PlayBackward(CourseObstacle* o);
// Back at the start of its animation (at rest).
void CourseObstacle_SnapToStart(CourseObstacle* o);
// 1 while output `index` is on.
int32_t CourseObstacle_GetOutput(const CourseObstacle* o, int32_t index);
// Shows or hides it (hiding also switches it off); its special follows.
void CourseObstacle_SetVisible(CourseObstacle* o, int32_t on);
void CourseObstacle_SetActive(CourseObstacle* o, int32_t on);
// Its current matrix becomes `m` (its special follows); the base stays.
void CourseObstacle_SetMatrix(CourseObstacle* o, const QoMtx* m);

// The table emptied when the level (and its scene) goes.
void Obstacles_LevelRelease();

void ObstacleSeamsResetForTests();
