// The obstacles the gate races and the whip take by name: each is the
// level's obstacle gizmo of that name, or, for a name no obstacle gizmo
// carries, the scene special of that name standing in for one (its
// animation finishes at once: the state word reads 2 when played forward, 0
// at rest; it gives no outputs but those a test sets). The records live in a
// table that the level's release empties; the calls are counted.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoObstacle;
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
    uint32_t pullFlags;    // kObstaclePull... bits
    GizmoObstacle* gizmo;  // the obstacle gizmo it is; null: the special stands in
};
// CourseObstacle::pullFlags bits: pulled already; pulled by a whip.
enum : uint32_t {
    kObstaclePulled = 0x1,
    kObstacleWhipPulled = 0x20000,
};
constexpr int32_t kGizmoObstacles = 384;  // four races of 16 gates of 5 objects, and more
extern CourseObstacle Obstacles_Table[kGizmoObstacles];
extern int32_t Obstacles_Count;

// The obstacle of that name (without regard to case): one taken before, else
// the world's obstacle gizmo of that name, else a special of that name in
// the world's level scene standing in (either added to the table on first
// use). Null when there is none or the name is null.
CourseObstacle* Obstacles_FindByName(WorldInfo* world, const char* name);
// A new obstacle of that name shown by the special (placed at its matrix);
// null when the table is full (with a warning) or the name is too long.
CourseObstacle* Obstacles_Add(const char* name, const QoHSpecial* special);

// The table's record of the obstacle gizmo (placed at its matrix); null for
// a null gizmo or a full table.
CourseObstacle* Obstacles_AddGizmo(GizmoObstacle* gizmo);
// The table's record of the obstacle gizmo, taken before or added now; null
// for a null gizmo or a full table.
CourseObstacle* Obstacles_RecordOf(GizmoObstacle* gizmo);
// The gizmo goes: a record of it keeps what it last showed and goes on as
// a stand-in without outputs.
void Obstacles_ForgetGizmo(const GizmoObstacle* gizmo);

// Each call goes to the obstacle gizmo when the record has one.
void CourseObstacle_PlayForward(CourseObstacle* o);
void CourseObstacle_PlayBackward(CourseObstacle* o);
// Back at the start of its animation (at rest).
void CourseObstacle_SnapToStart(CourseObstacle* o);
// 1 while output `index` is on (a gizmo's eight outputs: 0 at its end, 2 a
// character within its trigger).
int32_t CourseObstacle_GetOutput(const CourseObstacle* o, int32_t index);
// The state word: 2 finished (at the end of its animation), 0 at rest, a
// gizmo's own play state between.
int32_t CourseObstacle_AnimState(const CourseObstacle* o);
// The character that set its outputs off: a gizmo's last trigger.
GameObject* CourseObstacle_SetOffBy(const CourseObstacle* o);
// Shows or hides it (hiding also switches it off); its special follows.
void CourseObstacle_SetVisible(CourseObstacle* o, int32_t on);
void CourseObstacle_SetActive(CourseObstacle* o, int32_t on);
// Its current matrix becomes `m` (its special follows); the base stays.
void CourseObstacle_SetMatrix(CourseObstacle* o, const QoMtx* m);

// The table emptied when the level (and its scene) goes.
void Obstacles_LevelRelease();

void CourseObstaclesResetForTests();
