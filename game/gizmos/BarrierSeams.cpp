/*
 * Keeps named obstacles in a fixed table filled from the front and hands out pointers into it. A
 * lookup that misses the table can turn a scene special of that name into a new entry, so finding
 * may also add. Changes of visibility and matrix are passed on to the entry's special. Entries are
 * not removed singly: the level release blanks the whole table, and pointers handed out before it
 * then name blank or reused slots.
 */
#include "game/gizmos/BarrierSeams.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "game/flow/gameflow.h"

#include <cstring>

constinit CourseObstacle Obstacles_Table[kGizmoObstacles] = {};
constinit int32_t Obstacles_Count = 0;

CourseObstacle* Obstacles_FindByName(WorldInfo* world, const char* name) {
    if (!name)
        return nullptr;
    // The second bound keeps the search inside the table even if the global count is set too high.
    for (int32_t i = 0; i < Obstacles_Count && i < kGizmoObstacles; ++i)
        if (!QoStrICmp(Obstacles_Table[i].name, name))
            return &Obstacles_Table[i];
    QoHSpecial special{};
    if (world && world->levelScene && QoSpecialFind(world->levelScene, &special, name) &&
        QoSpecialExists(&special))
        return Obstacles_Add(name, &special);
    return nullptr;
}

CourseObstacle* Obstacles_Add(const char* name, const QoHSpecial* special) {
    // At most 63 characters fit, as the terminator takes the last byte.
    if (!name || std::strlen(name) >= sizeof(CourseObstacle::name))
        return nullptr;
    if (Obstacles_Count >= kGizmoObstacles) {
        QO_WARNING("Obstacles_Add: no room for ''%.64s'' (%d obstacles)", name, kGizmoObstacles);
        return nullptr;
    }
    CourseObstacle& o = Obstacles_Table[Obstacles_Count++];
    o = CourseObstacle{};
    std::memcpy(o.name, name, std::strlen(name) + 1);
    o.visible = o.active = 1;
    // The fresh entry's matrix is all zeros, so ones on the diagonal make it the identity, which
    // stays when the special gives no matrix.
    for (int32_t i = 0; i < 4; ++i)
        o.base.m[i][i] = 1.0f;
    if (special) {
        o.special = *special;
        if (const QoMtx* m = QoSpecialGetMtx(special))
            o.base = *m;
    }
    o.matrix = o.base;
    return &o;
}

void CourseObstacle_PlayForward(CourseObstacle* o) {
    if (!o)
        return;
    ++o->forwardCalls;
    o->animState = 2;
}

void CourseObstacle_PlayBackward(CourseObstacle* o) {
    if (!o)
        return;
    ++o->backwardCalls;
    o->animState = 0;
}

void CourseObstacle_SnapToStart(CourseObstacle* o) {
    if (!o)
        return;
    ++o->snapCalls;
    o->animState = 0;
}

int32_t CourseObstacle_GetOutput(const CourseObstacle* o, int32_t index) {
    // Shifting 32 bits by 32 or more is undefined, hence the range; with outputs 0x5, indices 0
    // and 2 give 1 and index 1 gives 0.
    if (!o || index < 0 || index > 31)
        return 0;
    return (o->outputs >> index) & 1u;
}

void CourseObstacle_SetVisible(CourseObstacle* o, int32_t on) {
    if (!o)
        return;
    o->visible = on ? 1 : 0;
    // Showing it again does not restore active; that takes a CourseObstacle_SetActive call.
    if (!on)
        o->active = 0;
    if (QoSpecialExists(&o->special))
        QoSpecialSetVisible(&o->special, on ? 1 : 0, 0);
}

void CourseObstacle_SetActive(CourseObstacle* o, int32_t on) {
    if (o)
        o->active = on ? 1 : 0;
}

void CourseObstacle_SetMatrix(CourseObstacle* o, const QoMtx* m) {
    if (!o || !m)
        return;
    o->matrix = *m;
    if (QoSpecialExists(&o->special))
        QoSpecialSetMtx(&o->special, m);
}

void Obstacles_LevelRelease() { ObstacleSeamsResetForTests(); }

void ObstacleSeamsResetForTests() {
    for (CourseObstacle& o : Obstacles_Table)
        o = CourseObstacle{};
    Obstacles_Count = 0;
}
