/*
 * Script actions that walk a character to the hub guide's waypoint, fly it away, sweep a light
 * beam, set the guide icon, complete a task or start a landing. An action returns 1 when it is
 * finished and 0 to be called again. The walking, flying and beam actions read their words on the
 * first call only and keep what they need in the script instance, so a first call must come before
 * any other. The icon, task and landing actions do all their work on that first call, while the
 * beam action never returns 1.
 */
#include "game/aiactions/TaskActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/ai/TaskSeams.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/PlaceQuerySeams.h"

#include <cmath>

namespace {

constexpr float kTaskArriveTolerance = 0.1f;
constexpr float kTaskDefaultWait = 0.01f;
constexpr float kTaskGoalRange = 0.1f;
constexpr float kFlyReach = 10.0f;
// Rise per unit of forward travel; it shapes both the fly-off target and the vertical speed, so
// the two keep the same slope.
constexpr float kFlyRise = 0.33f;
constexpr uint8_t kBeamActionKind = 9, kBeamActionParam = 2;
constexpr uint32_t kTaskWalkingBackwards = 1u << 21;  // behaviour word B
// The light beam's anims.
constexpr int16_t kBeamAnimIdle = 0, kBeamAnimLeft = 1, kBeamAnimRight = 2;

// Option bits held in the instance's 16-bit scratchWord, because the words are not read again
// after the first call.
enum : uint16_t {
    kTaskOnGround = 0x1,
    kTaskXZ = 0x2,
    kTaskFaceOpponent = 0x4,
    kTaskIgnorePath = 0x8,
    kTaskBackwards = 0x10,
    kTaskJump = 0x20,
    kTaskStandNear = 0x40,
    kTaskWalk = 0x80,
};

// Views the start of the instance's work area as three floats, x, y and z, which carry the target
// from the first call to the later ones.
float* Task_point(AIScriptInst* instance) { return reinterpret_cast<float*>(&instance->work[0]); }

void Task_goal(AICreature* creature, const QoVec& point, int32_t mode, float radius) {
    const VuVec p(point);
    AICreature_SetMoveTarget(creature, &p, 0.0f, nullptr, mode, radius);
}

}  // namespace

int32_t AIAction_GoToCurrentTaskWaypoint(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !c->self || !instance)
        return 1;
    uint16_t& flags = instance->scratchWord;
    const QoVec* waypoint = HubGuide_CurrentWaypoint();
    if (firstCall) {
        flags = 0;
        float wait = 0.0f, minTime = 0.0f, maxTime = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            // Move-mode words are taken first, since a word that matches nothing below is read as
            // the goal range. A new option therefore needs its own branch before that last one.
            if (AIHost_MoveModeWord && AIHost_MoveModeWord(w, &creature->moveMode))
                continue;
            if ((v = AIActionArgs_ValueAfterKey(w, "waittime")))
                wait = AIActionArgs_Number(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "mintime")))
                minTime = AIActionArgs_Number(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "maxtime")))
                maxTime = AIActionArgs_Number(instance, creature, v);
            else if ((v = AIActionArgs_ValueAfterKey(w, "goalrange")))
                creature->goalRange = AIActionArgs_Number(instance, creature, v);
            else if (AIActionArgs_Is(w, "on_ground"))
                flags |= kTaskOnGround;
            else if (AIActionArgs_Is(w, "xz_rangecheck"))
                flags |= kTaskXZ;
            else if (AIActionArgs_Is(w, "face_opponent"))
                flags |= kTaskFaceOpponent;
            else if (AIActionArgs_Is(w, "ignore_path"))
                flags |= kTaskIgnorePath;
            else if (AIActionArgs_Is(w, "jump"))
                flags |= kTaskJump;
            else if (AIActionArgs_Is(w, "walk"))
                flags |= kTaskWalk;
            else if (AIActionArgs_Is(w, "backwards"))
                flags |= kTaskBackwards;
            else if (AIActionArgs_Is(w, "standnear"))
                flags |= kTaskStandNear;
            else
                creature->goalRange = AIActionArgs_Number(instance, creature, w);
        }
        // A wait of zero, given or left out, falls back to a random time between mintime and
        // maxtime: 1 and 3 with a draw of 0.5 give 2. Without a maxtime above mintime the wait is
        // 0.01.
        if (wait == 0.0f)
            wait = minTime < maxTime ? minTime + QoRandFloat() * (maxTime - minTime)
                                     : kTaskDefaultWait;
        instance->actionTimer = wait;
        // With no waypoint at the start the action finishes at once; one that disappears later
        // leaves it unfinished instead.
        if (!waypoint)
            return 1;
        // The target refined along the creature's route from the waypoint.
        QoVec target = *waypoint;
        // The route is consulted only in path mode; otherwise the target is the waypoint itself.
        // It is worked out once, so a waypoint that changes later does not move it.
        const void* facing = nullptr;
        if (sys && sys->pathMode)
            AISys_RouteTargetFrom(sys, waypoint, &facing, &target, nullptr);
        float* p = Task_point(instance);
        p[0] = target.x, p[1] = target.y, p[2] = target.z;
    }
    if (!waypoint)
        return 0;
    const float* p = Task_point(instance);
    const QoVec target = {p[0], p[1], p[2]};
    // The range is settled before the move target is set and written back after it, so the arrival
    // test uses this value whatever that call leaves in the field.
    const float range = creature->goalRange > 0.0f ? creature->goalRange : kTaskGoalRange;
    Task_goal(creature, target, (flags & kTaskIgnorePath) ? 7 : 1, 0.0f);
    creature->goalRange = range;
    if (flags & kTaskWalk)
        creature->moveMode = 1;
    if (flags & kTaskBackwards)
        c->statusFlags |= kTaskWalkingBackwards;
    // Arrival is not tested on the first call, even for a character already standing on the
    // target.
    if (firstCall)
        return 0;
    const AICreature* o = creature->opponent;
    const bool facingOpponent = (flags & kTaskFaceOpponent) && o && o->body;
    if (facingOpponent)
        creature->faceTarget = &o->body->position;
    // In the air, an on_ground action neither arrives nor counts down its wait.
    if ((flags & kTaskOnGround) && !AIGame_CharOnGround(c))
        return 0;
    const float dx = creature->position.x - target.x, dz = creature->position.z - target.z;
    const float dy = (flags & kTaskXZ) ? 0.0f : creature->position.y - target.y;
    // One frame's travel widens the radius so that a fast character does not step over it: range
    // 0.1, tolerance 0.1, speed 3 and dt 0.02 give 0.26. Squared distances are compared, which
    // saves a root.
    const float r = creature->goalRange + kTaskArriveTolerance + c->speed * dt;
    if (dx * dx + dy * dy + dz * dz >= r * r)
        return 0;
    // The face target points into the instance's work area, so those floats must stay valid while
    // the creature uses it.
    if (!facingOpponent)
        creature->faceTarget = Task_point(instance);
    // The wait runs only on calls within range; stepping out pauses it without restarting it. The
    // call that brings it to zero still returns 0, and the next one in range finishes.
    if (instance->actionTimer <= 0.0f)
        return 1;
    instance->actionTimer -= dt;
    if (instance->actionTimer < 0.0f)
        instance->actionTimer = 0.0f;
    return 0;
}

int32_t AIAction_ShowNavigationIcon(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t firstCall, float) {
    if (!firstCall || !HubGuide_Icon.present)
        return 1;
    // Mode -1 means no mode word was given, and the icon then keeps its mode. Later words win for
    // show: "FALSE ATTRACT" shows the icon, while "ATTRACT FALSE" hides it but still sets mode 0.
    int32_t show = 1, mode = -1, blink = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (AIActionArgs_Is(w, "FALSE"))
            show = 0;
        else if (AIActionArgs_Is(w, "ATTRACT"))
            mode = 0, show = 1;
        else if (AIActionArgs_Is(w, "EXPLAIN"))
            mode = 1, show = 1;
        else if (AIActionArgs_Is(w, "BLINK"))
            show = 1, blink = 1;
    }
    HubGuide_Icon.show = show;
    if (mode >= 0)
        HubGuide_Icon.mode = mode;
    // Blinking is written every time, so leaving out BLINK turns it off.
    HubGuide_Icon.blink = blink;
    return 1;
}

int32_t AIAction_CompleteTask(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // A missing or unknown task name changes nothing, and the action still finishes.
    if (const char* name = AIActionArgs_Find(words, count, "task="))
        if (GameTask* task = Tasks_FindByName(name))
            task->flags |= kGameTaskCompleted;
    return 1;
}

int32_t AIAction_FlyOffScreen(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall) {
        const char* v = AIActionArgs_Find(words, count, "OffScreenTime=");
        instance->actionTimer = v ? AIActionArgs_Number(instance, creature, v) : 0.0f;
        c->flyTimer = 0.0f;
    }
    // Checked on every call, so a character that has dropped out of the fly-off state is put back
    // into it.
    if (c->stateBlock.state != kCharStateFlyOff)
        CharAnimCtrl_Reset(&c->stateBlock, kCharStateFlyOff);
    // Tested again because the reset may not have led to this state; steering waits until it has.
    if (c->stateBlock.state == kCharStateFlyOff) {
        QoVec up = {0.0f, kFlyRise, 1.0f};
        // Normalised, the direction is about (0, 0.313, 0.950), so the target lies 3.13 up and
        // 9.50 ahead along the heading. It is taken from the current position each call and so
        // keeps moving ahead of the character.
        const float len = std::sqrt(up.y * up.y + up.z * up.z);
        up = {0.0f, up.y / len, up.z / len};
        QoVec turned;
        QoVecRotateY(&turned, &up, c->targetHeading);
        const QoVec target = {c->pos.x + kFlyReach * turned.x, c->pos.y + kFlyReach * turned.y,
                              c->pos.z + kFlyReach * turned.z};
        Task_goal(creature, target, 7, 0.0f);
        const CharTypeData* data = c->type ? CharType_Data(c->type) : nullptr;
        c->ai.moveSpeed = 2.0f * (data ? data->runSpeed : 0.0f);
        // Climb follows the horizontal speed: velocities of 3 and 4 give 5 across and 1.65
        // upwards.
        const float across = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
        c->vel.y = kFlyRise * across;
    }
    // Without a positive OffScreenTime the flight has no end of its own.
    if (instance->actionTimer <= 0.0f)
        return 0;
    c->flyTimer += dt;
    if (c->flyTimer >= instance->actionTimer) {
        CharAnimCtrl_Reset(&c->stateBlock, -1);
        return 1;
    }
    return 0;
}

int32_t AIAction_UseLightBeam(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 0;
    // References into the instance, so the sweep's direction and angle last from call to call.
    uint8_t& right = instance->scratchCounters[0];
    uint16_t& angle = instance->scratchIndex;
    if (firstCall) {
        right = 1;
        angle = 0;
        if (LevelScriptArgs_HasSubstring(words, count, "left"))
            right = 0;
    }
    Char_SetAIAction(c, nullptr, kBeamActionKind, kBeamActionParam, 1.0f);
    if (c->input)
        c->input->pressed |= kPadInputAction;
    auto* held = static_cast<GIZMO*>(c->ctx.ctxObject);
    // The mode is read only once the object is known to exist and its classFlag is set. Bits 1 to
    // 3 must not hold 2: a mode of 4 or 5 gives no beam.
    const bool beam =
        held && held->classFlag && ((static_cast<GizmoBase*>(held)->mode >> 1) & 7) != 2;
    if (beam) {
        // The limit is tested before the step, so the angle passes it by at most one step. The
        // call that turns the sweep round leaves angle and anim as they were. Nothing switches
        // back to the right afterwards, and the 16-bit angle wraps below zero.
        if (!right) {
            angle = uint16_t(angle - kLightBeamSweepStep);
            c->ctx.ctxAnim = kBeamAnimLeft;
        } else if (angle > kLightBeamSweepTurn) {
            right = 0;
        } else {
            angle = uint16_t(angle + kLightBeamSweepStep);
            c->ctx.ctxAnim = kBeamAnimRight;
        }
    } else {
        // The angle is left alone without a beam, so the sweep resumes where it stopped.
        c->ctx.ctxAnim = kBeamAnimIdle;
        LightBeams_MarkRefresh();
    }
    // Angle 0 points along +Z; the direction is passed on whether or not there is a beam.
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    QoVec direction;
    QoVecRotateY(&direction, &forward, angle);
    c->ctx.ctxPoints[1] = direction;
    LightBeam_SetDirection(c, &direction);
    if (c->input)
        c->input->held |= kPadInputAction;
    return 0;
}

int32_t AIAction_StartLanding(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Finding no target is not an error: the action finishes without starting a landing.
    if (GameObject* target = AIActionArgs_Target(sys, creature, words, count)) {
        LandingSites_Start(target);
        CharAnimCtrl_Reset(&target->stateBlock, -1);
    }
    return 1;
}
