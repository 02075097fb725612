/*
 * Keeps one table of named obstacles, so that a gizmo and a plain scene special can be handled
 * alike. Obstacles_FindByName fills it on demand; the calls that change an obstacle write the
 * record first and then pass the change on to the gizmo or special behind it. Records are handed
 * out as pointers into the fixed table, so they stay put until Obstacles_LevelRelease empties it.
 */
#include "game/gizmokinds/CourseObstacles.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/GizFind.h"
#include "game/levels/PropGroups.h"

#include <cstring>

constinit CourseObstacle Obstacles_Table[kGizmoObstacles] = {};
constinit int32_t Obstacles_Count = 0;

CourseObstacle* Obstacles_FindByName(WorldInfo* world, const char* name) {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < Obstacles_Count && i < kGizmoObstacles; ++i)
        if (!QoStrICmp(Obstacles_Table[i].name, name))
            return &Obstacles_Table[i];
    // A gizmo comes before a special of the same name. Either one is stored, so the next search
    // for it ends in the loop above.
    if (world && world->gizmos && GizKind_Obstacle >= 0)
        if (GizmoObstacle* g =
                GizmoObstacle_From(Gizmos_FindObjectByName(world->gizmos, GizKind_Obstacle, name)))
            return Obstacles_AddGizmo(g);
    QoHSpecial special{};
    if (world && world->levelScene && QoSpecialFind(world->levelScene, &special, name) &&
        QoSpecialExists(&special))
        return Obstacles_Add(name, &special);
    return nullptr;
}

CourseObstacle* Obstacles_Add(const char* name, const QoHSpecial* special) {
    // Names of 64 characters or more are refused, as the field holds 63 and the closing zero.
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
    // The identity stands as the base when there is no special or it gives no matrix.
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

CourseObstacle* Obstacles_AddGizmo(GizmoObstacle* gizmo) {
    if (!gizmo)
        return nullptr;
    // The gizmo's name field need not end in a zero.
    char name[kGizmoNameSize + 1] = {};
    std::memcpy(name, gizmo->name, kGizmoNameSize);
    CourseObstacle* o = Obstacles_Add(name, nullptr);
    if (!o)
        return nullptr;
    o->gizmo = gizmo;
    o->yaw = gizmo->angleY;
    QoMtxSetIdentity(&o->base);
    QoMtxRotateY(&o->base, gizmo->angleY);
    o->base.m[3][0] = gizmo->position.x;
    o->base.m[3][1] = gizmo->position.y;
    o->base.m[3][2] = gizmo->position.z;
    o->matrix = o->base;
    o->visible = gizmo->Shown() ? 1 : 0;
    o->active = gizmo->Active() ? 1 : 0;
    return o;
}

CourseObstacle* Obstacles_RecordOf(GizmoObstacle* gizmo) {
    if (!gizmo)
        return nullptr;
    for (int32_t i = 0; i < Obstacles_Count && i < kGizmoObstacles; ++i)
        if (Obstacles_Table[i].gizmo == gizmo)
            return &Obstacles_Table[i];
    // No record yet: one is added now, so the same gizmo gets the same record next time.
    return Obstacles_AddGizmo(gizmo);
}

void Obstacles_ForgetGizmo(const GizmoObstacle* gizmo) {
    if (!gizmo)
        return;
    // The record itself stays in the table, as callers may still hold its pointer; only its link
    // to the gizmo is cut, which would otherwise dangle.
    for (int32_t i = 0; i < Obstacles_Count && i < kGizmoObstacles; ++i)
        if (Obstacles_Table[i].gizmo == gizmo)
            Obstacles_Table[i].gizmo = nullptr;
}

void CourseObstacle_PlayForward(CourseObstacle* o) {
    if (!o)
        return;
    ++o->forwardCalls;
    o->animState = 2;
    if (o->gizmo)
        o->gizmo->PlayForward();
}

void CourseObstacle_PlayBackward(CourseObstacle* o) {
    if (!o)
        return;
    ++o->backwardCalls;
    o->animState = 0;
    if (o->gizmo)
        o->gizmo->PlayBackward();
}

void CourseObstacle_SnapToStart(CourseObstacle* o) {
    if (!o)
        return;
    ++o->snapCalls;
    o->animState = 0;
    if (o->gizmo)
        o->gizmo->ResetAnim();
}

int32_t CourseObstacle_GetOutput(const CourseObstacle* o, int32_t index) {
    // Index 31 is the highest bit of `outputs`; a shift by 32 or more would be undefined.
    if (!o || index < 0 || index > 31)
        return 0;
    if (o->gizmo)
        return o->gizmo->GetOutput(index, 0) ? 1 : 0;
    return (o->outputs >> index) & 1u;
}

int32_t CourseObstacle_AnimState(const CourseObstacle* o) {
    if (!o)
        return 0;
    if (o->gizmo && o->gizmo->animSet) {
        // The progress is brought up to date first, so that the word read below is not one left
        // from earlier.
        GameAnimSet_UpdateProgress(o->gizmo->animSet);
        return o->gizmo->animSet->progressState;
    }
    return o->animState;
}

GameObject* CourseObstacle_SetOffBy(const CourseObstacle* o) {
    if (!o)
        return nullptr;
    return o->gizmo ? o->gizmo->lastTrigger : o->setOffBy;
}

void CourseObstacle_SetVisible(CourseObstacle* o, int32_t on) {
    if (!o)
        return;
    o->visible = on ? 1 : 0;
    // Hiding clears `active` too, and showing does not bring it back: that takes a call of
    // CourseObstacle_SetActive.
    if (!on)
        o->active = 0;
    if (o->gizmo) {
        o->gizmo->SetVisible(on ? 1 : 0);
        if (!on)
            o->gizmo->SetActive(0);
    }
    if (QoSpecialExists(&o->special))
        QoSpecialSetVisible(&o->special, on ? 1 : 0, 0);
}

void CourseObstacle_SetActive(CourseObstacle* o, int32_t on) {
    if (!o)
        return;
    o->active = on ? 1 : 0;
    if (o->gizmo)
        o->gizmo->SetActive(on ? 1 : 0);
}

void CourseObstacle_SetMatrix(CourseObstacle* o, const QoMtx* m) {
    if (!o || !m)
        return;
    // `base` is left as placed, so a caller can add an offset to it afresh each time without the
    // offsets piling up.
    o->matrix = *m;
    if (o->gizmo)
        o->gizmo->SetMatrix(m);
    if (QoSpecialExists(&o->special))
        QoSpecialSetMtx(&o->special, m);
}

void Obstacles_LevelRelease() { CourseObstaclesResetForTests(); }

void CourseObstaclesResetForTests() {
    for (CourseObstacle& o : Obstacles_Table)
        o = CourseObstacle{};
    Obstacles_Count = 0;
}
