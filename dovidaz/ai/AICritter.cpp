#include "dovidaz/ai/AICritter.h"

#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/CritterSeams.h"
#include "dovidaz/ai/FormationStepSeams.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/RouteMove.h"

#include <cstring>

namespace {

// The creature's home placement: the manager's creature placement of that
// index; null without a manager, without an index or out of range.
const AICREATURE* AICritterHome(const AISys* sys, const AICreature* creature) {
    if (!sys || !sys->manager || creature->placementIndex == 255)
        return nullptr;
    return sys->manager->GetCreatureByIndex(creature->placementIndex);
}

// Where the leash of the kind keeps the creature; false for none.
bool AICritterLeashPoint(const AISys* sys, const AICreature* creature, uint32_t kind, VuVec* out,
                         const void** facing) {
    if (kind == 1) {
        const AICREATURE* home = AICritterHome(sys, creature);
        if (!home)
            return false;
        out->Set(home->position.x, home->position.y, home->position.z, 1.0f);
        *facing = &home->yaw;
        return true;
    }
    if (kind == 2 && creature->leashObject) {
        const VuVec& p = creature->leashObject->point;
        out->Set(p.x, p.y, p.z, 1.0f);
        *facing = creature->leashObject->facing;
        return true;
    }
    return false;
}

// The leash check: a creature beyond its range by more than 0.5 turns to
// return; one that is back inside stops returning; one just beyond it is
// not let farther away.
void AICritterLeash(AISys* sys, AIBody* body, AICreature* creature) {
    const uint32_t kind = (creature->moveFlags & kAIMoveLeashMask) >> kAIMoveLeashShift;
    const float range = creature->leashRange;
    if (kind == 0 || creature->pathState != 0 || !(range > 0.0f) ||
        !(body->flags2 & kAIBodyLeashed))
        return;
    VuVec home;
    const void* facing = nullptr;
    if (!AICritterLeashPoint(sys, creature, kind, &home, &facing))
        return;
    const float q = QoVecXZDistSqr(&body->position, &home, nullptr);
    if (creature->moveFlags & kAIMoveReturning) {
        if (q < range * range)
            creature->moveFlags &= ~kAIMoveReturning;
        return;
    }
    if (!(q > range * range))
        return;
    const float outer = range + 0.5f;
    if (q > outer * outer) {
        creature->moveFlags |= kAIMoveReturning;
        return;
    }
    const float ax = creature->steerTarget.x - body->position.x;
    const float az = creature->steerTarget.z - body->position.z;
    if (ax * (home.x - body->position.x) + az * (home.z - body->position.z) < 0.0f)
        AICreature_Steer(creature, body->position, 0.0f);
}

// The script step and the movement dispatch of one update; false when the
// host's body test ends the update at once.
bool AICritterStep(AISys* sys, AIBody* body, AICreature* creature, AICreature* leader,
                   void* argument, float dt) {
    AICreature_ScriptStep(sys, body, creature, argument, dt);
    creature->moveFlags &= ~(kAIMove8 | kAIMoveCircling | kAIMoveTargetSet);
    creature->faceTarget = nullptr;
    if (!sys->readFlag && sys->manager)
        sys->manager->PlaceCharacterOnGraph(body->thing, body->position, body->onPlatform != 0,
                                            &creature->area, &creature->position);

    if ((body->flags & kAIBodyHeld) && !(body->flags & kAIBodyHeldFree)) {
        AICreature_Steer(creature, body->position, creature->approach);
        creature->pathSearchState = 0;
        creature->pathState = 0;
        creature->moveFlags &= ~kAIMoveStepMask;
        creature->aiFlags &= ~kAIFlag1;
        if (creature->route)
            creature->route->Clear();
    } else {
        if (AIHost_BodyTest && AIHost_BodyTest(body->thing))
            return false;
        body->moveVector.Clear();
        body->flags &= ~kAIBodyStepped;
        if (leader->script.script)
            AICreature_RunScript(sys, body, creature, leader, dt, 0);
        const uint32_t saved = creature->moveFlags;
        creature->moveFlags &= ~kAIMoveStepMask;
        creature->aiFlags &= ~kAIFlag1;
        creature->stepCounter = 0;
        if (saved & kAIMoveReturning) {
            VuVec home;
            const void* facing = nullptr;
            const uint32_t kind = (saved & kAIMoveLeashMask) >> kAIMoveLeashShift;
            if (AICritterLeashPoint(sys, creature, kind, &home, &facing))
                AICreature_SetMoveTarget(creature, &home, 0.0f, facing, 1);
            else
                creature->moveFlags &= ~kAIMoveReturning;
        }
        AICreature_UpdateMovement(sys, creature, body, argument);
    }
    AICritterLeash(sys, body, creature);
    return true;
}

}  // namespace

void AICreature_Init(AICreature* creature) {
    if (!creature)
        return;
    std::memset(static_cast<void*>(creature), 0, sizeof(*creature));
    creature->placementIndex = 255;
    creature->script.gotoIndex = 255;
    AIPathState& path = creature->path;
    path.node = -1;
    path.branch = kAIPathNone;
    path.route.nodeBehind = -1;
    path.route.behindConnection = -1;
    path.route.waypointX = kAIPathUnreachable;
    path.route.waypointZ = kAIPathUnreachable;
}

void AICreature_Steer(AICreature* creature, const QoVec& point, float approach) {
    if (!creature)
        return;
    creature->steerTarget.Set(point.x, point.y, point.z, 1.0f);
    creature->approach = approach;
}

void AICreature_RunScript(AISys* sys, AIBody* body, AICreature* creature, AICreature* runner,
                          float dt, int32_t) {
    if (runner)
        AIScriptInst_Update(sys, body, creature, &runner->script, dt, 1);
}

void AIScriptInst_SetCurrentState(AIScriptInst* instance, const AIScriptInst& saved) {
    if (!instance)
        return;
    instance->script = saved.script;
    instance->refCount = saved.refCount;
    instance->state = saved.state;
    instance->action = saved.action;
    instance->flags = saved.flags;
    instance->ifState = saved.ifState;
    instance->gotoIndex = saved.gotoIndex;
    // The expression slots hold what the other state's lines computed: the
    // restored state's lines compute theirs afresh.
    AIScriptInst_RefreshExpressions(instance);
}

void AICreature_SetMoveTarget(AICreature* creature, const VuVec* point, float value,
                              const void* facing, int32_t mode, float radius, ConvexNode* area,
                              AIBody* object) {
    if (!creature)
        return;
    // A member of a formation that moves in formation goes to its slot: a
    // go-to (mode 1) or follow-path (mode 4) goal moves the formation when
    // the member leads it.
    if (AIFormation* f = creature->formation.formation; f && (f->flags & kAIFormationActive)) {
        if (mode == 1 || mode == 4) {
            if (f->leader == creature) {
                if (mode == 4)
                    AIFormation_WalkRows(f, AIFormation_FollowRow);
                else
                    AIFormation_GoToStep(f);
            }
            AICreature_FormationTarget(creature);
            return;
        }
        if (mode == 5)
            mode = 1;
    }
    if (point)
        creature->goalPoint.Set(point->x, point->y, point->z, 1.0f);
    creature->goalValue = value;
    creature->goalFacing = facing;
    creature->goalRadius = radius;
    creature->goalArea = area;
    creature->goalObject = object;
    creature->moveFlags =
        (creature->moveFlags & ~kAIMoveModeMask) | (static_cast<uint32_t>(mode) & kAIMoveModeMask);
}

const VuVec* AICreature_Update(AISys* sys, AIBody* body, AICreature* creature, void* argument,
                               float dt, bool threeD, bool step) {
    if (!creature)
        return nullptr;
    AICreature* leader = creature->leader ? creature->leader : creature;
    if (!sys || !body)
        return &creature->movePoint;

    if (!(creature->moveFlags & kAIMoveInitialised)) {
        // Before the first update the script's "Initialise" state runs once;
        // the instance then stands where it stood before, so the script goes
        // on there. A script without the state has nothing to run first.
        AIScriptInst* instance = &creature->script;
        if (AIScriptState* initialise = AIScript_FindState("Initialise", instance->script)) {
            const AIScriptInst saved = *instance;
            AIScriptInst_EnterState(instance, initialise);
            AICreature_RunScript(sys, body, creature, creature, dt, 0);
            AIScriptInst_SetCurrentState(instance, saved);
        }
        creature->moveFlags |= kAIMoveInitialised;
    }

    if (step && !AICritterStep(sys, body, creature, leader, argument, dt))
        return &creature->movePoint;

    // The move point: as far as the move radius towards the steering target,
    // or short of the target by the approach value once it is within reach.
    const VuVec target = creature->steerTarget;
    const float approach = creature->approach;
    const float moveRadius = creature->moveRadius;
    const float e = approach == 0.0f ? 0.0f : moveRadius;
    creature->aiFlags &= ~kAIFlagMoving;
    VuVec d = target;
    d.Sub(body->position);
    if (!threeD)
        d.y = 0.0f;
    const float length = d.Length();
    if (length > e + moveRadius + approach) {
        creature->aiFlags |= kAIFlagMoving;
        const float f = VuSafeDiv(moveRadius, length);
        creature->movePoint.Set(body->position.x + d.x * f, body->position.y + d.y * f,
                                body->position.z + d.z * f, 1.0f);
    } else {
        const float f = VuSafeDiv(e + approach, length);
        creature->movePoint.Set(target.x - d.x * f, target.y - d.y * f, target.z - d.z * f, 1.0f);
    }
    return &creature->movePoint;
}
