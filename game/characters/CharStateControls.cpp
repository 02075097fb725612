/*
 * Moves characters whose current state decides how they travel, such as a blow, a roll, a forced
 * jump or a death flight. Most controls write a wanted velocity and return kCharContextMoved; a
 * return of 0 leaves the movement alone. The two flights write the velocity itself. Timers, points
 * and bits in ch->ctx carry each state's data, so they must be filled before its control runs. The
 * seek helpers at the end limit a change by a rate times the shared GameFrameTime.
 */
#include "game/characters/CharStateControls.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/MotionTrails.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"

namespace {

// Row flag: the state moves by its anim.
constexpr uint32_t kStateCtlRowAnimMoves = 0x10;
// ctx.ctxBits of the rows here.
constexpr uint32_t kStateCtlComboStopBits = 0x4 | 0x8 | 0x10;  // the blow is over
constexpr uint32_t kStateCtlFlightFrozen = 0x40;               // "DieTargeted" holds still
constexpr uint32_t kStateCtlJumpBackward = 0x2000;             // the combo jump goes backward
constexpr uint32_t kStateCtlJumpHandBack = 0x8000;  // the forced jumps leave the movement alone
// charFlags bit: busy (a stunned character stands).
constexpr uint32_t kStateCtlBusy = 0x2;
// The pad's hold-still bit.
// The anim "weaponback".
constexpr int32_t kStateCtlWeaponBackAnim = 41;
// Result bit: the vertical channel counts as controlled.
constexpr int32_t kStateCtlVerticalControlled = 0x2;
constexpr float kStateCtlRecoilSpeed = 1.2f;
constexpr float kStateCtlFlySeekRate = 0.15f;
// The death flight: the hump's height per second of flight, the hit box's
// half size per collision radius, the streak.
constexpr float kStateCtlHumpPerSecond = 0.4f;
constexpr float kStateCtlLandBoxScale = 1.2f;
constexpr float kStateCtlStreakLift = 0.15f;
constexpr float kStateCtlStreakLife = 0.18f;
constexpr uint32_t kStateCtlStreakColour = 0xFF40405Au;
// This is 65536 / 360, the 16-bit angle units in one degree, so 90 degrees is 16384.
constexpr float kStateCtlDegreesToAngle = 182.04445f;

float StateCtl_runSpeed(const GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    // A type without data gives a run speed of 0, so the controls built on it stand still.
    return data ? data->runSpeed : 0.0f;
}

// The wanted x and z: speed along the yaw (negative: backward).
void StateCtl_along(GameObject* ch, int yaw, float speed) {
    // The yaw is measured from the z axis: yaw 0 puts the whole speed in z and a quarter turn,
    // 16384, puts it in x. The wanted y is left alone.
    ch->wantedVel.x = speed * QoSinAng(yaw);
    ch->wantedVel.z = speed * QoCosAng(yaw);
}

void StateCtl_stand(GameObject* ch) { ch->wantedVel.x = ch->wantedVel.z = 0.0f; }

// The wanted velocity: the sideways and forward speeds turned by the yaw;
// its y stays.
void StateCtl_turned(GameObject* ch, float side, float forward) {
    const QoVec local = {side, ch->wantedVel.y, forward};
    QoVecRotateY(&ch->wantedVel, &local, ch->targetHeading);
}

// The anim move: the root speeds of the state's anim, turned by the yaw.
void StateCtl_animMove(GameObject* ch) {
    float side = 0.0f, forward = 0.0f;
    CharAnim_GetSpeeds(ch->model, ch->ctx.ctxAnim, &side, &forward);
    StateCtl_turned(ch, side, forward);
}

bool StateCtl_rowMovesByAnim(const GameObject* ch) {
    return (CharContext_Row(ch->ctx.contextId)->ctxFlags & kStateCtlRowAnimMoves) != 0;
}

// The streak of the death flight: from just above the centre to two radii
// ahead along the velocity, at the centre's height.
void StateCtl_streak(GameObject* ch) {
    QoVec from = ch->centre;
    from.y += kStateCtlStreakLift;
    QoVec dir;
    QoVecNorm(&dir, &ch->vel);
    QoVec to;
    QoVecAddScaled(&to, &ch->centre, &dir, 2.0f * ch->radius);
    to.y = ch->centre.y;
    const QoVec sample[2] = {from, to};
    Trail_AddPoint(sample, kStateCtlStreakLife, kStateCtlStreakColour, &ch->trails[0], 0, ch);
}

}  // namespace

int32_t CharCtl_AnimMove(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    // Standing also returns kCharContextMoved, since the control has decided the movement either
    // way.
    if (StateCtl_rowMovesByAnim(ch))
        StateCtl_animMove(ch);
    else
        StateCtl_stand(ch);
    return kCharContextMoved;
}

int32_t CharCtl_TakeHit(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    // Uses the anim's speeds whatever the row flag says, unlike CharCtl_AnimMove.
    StateCtl_animMove(ch);
    return kCharContextMoved;
}

float CharCtl_FightForward(float side, float forward) {
    // The minimum applies only to a blow with no sideways speed. With a minimum of 0.5, a forward
    // speed of 0.2 becomes 0.5, and so does a backward one of -1; with a side speed of 0.1 the
    // forward speed passes unchanged. A minimum of 0 turns the rule off.
    const float least = GameRules.fightMinSpeed;
    return least > 0.0f && side == 0.0f && forward < least ? least : forward;
}

int32_t CharCtl_Combo(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    // The actual velocity is cleared along with the wanted one, so no speed from the blow carries
    // over.
    if (ch->ctx.ctxBits & kStateCtlComboStopBits) {
        StateCtl_stand(ch);
        ch->vel.x = ch->vel.z = 0.0f;
        return kCharContextMoved;
    }
    // A true result means the approach has set the speed, so the anim's speeds must not be written
    // over it.
    if (Combo_ApproachSpeed(ch))
        return kCharContextMoved;
    float side = 0.0f, forward = 0.0f;
    CharAnim_GetSpeeds(ch->model, ch->ctx.ctxAnim, &side, &forward);
    StateCtl_turned(ch, side, CharCtl_FightForward(side, forward));
    return kCharContextMoved;
}

int32_t CharCtl_Swipe(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    if (ch->ctx.ctxAnim == kStateCtlWeaponBackAnim)
        StateCtl_animMove(ch);
    else
        StateCtl_along(ch, ch->targetHeading, StateCtl_runSpeed(ch));
    return kCharContextMoved;
}

int32_t CharCtl_Roll(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || !(ch->charFlags & kCharFlagPlayerControlled))
        return 0;
    StateCtl_along(ch, ch->targetHeading, StateCtl_runSpeed(ch));
    return kCharContextMoved;
}

int32_t CharCtl_Block(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float*) {
    if (!ch)
        return 0;
    const bool hold = Char_InContext(ch->ctx.contextId, CharContextId_Hold);
    // The speed argument only decides whether to move; the speed used is the type's run speed.
    // Writing the test as !(speed > 0) makes a NaN stand still too. A settled block stops the
    // character except in the Hold context.
    if (!ch->blockObject || !(speed > 0.0f) || (pad && (pad->flags & kPadInputHoldStill)) ||
        (!hold && ch->blockSettled))
        StateCtl_stand(ch);
    else
        StateCtl_along(ch, stickYaw, StateCtl_runSpeed(ch));
    return kCharContextMoved;
}

int32_t CharCtl_Stunned(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    // The backward speed comes from the z of ctxPoints[0], which holds a speed here and not a
    // place: a z of 2 moves the character backward at 2.
    if (ch->actionKind != 0 || (ch->charFlags & kStateCtlBusy))
        StateCtl_stand(ch);
    else
        StateCtl_along(ch, ch->targetHeading, -ch->ctx.ctxPoints[0].z);
    return kCharContextMoved;
}

int32_t CharCtl_Recoil(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    StateCtl_along(ch, ch->targetHeading, -kStateCtlRecoilSpeed);
    return kCharContextMoved;
}

int32_t CharCtl_Jump(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    // Only the forced kinds below look at this bit; a lunge, slam or combo jump keeps control with
    // it set.
    const bool handedBack = (ch->ctx.ctxBits & kStateCtlJumpHandBack) != 0;
    switch (ch->ctx.ctxKind) {
        case kJumpKindLunge:
            if (!Combo_ApproachSpeed(ch))
                StateCtl_along(ch, ch->targetHeading, ch->lungeSpeed);
            return kCharContextMoved;
        case kJumpKindSlam:
            return CharCtl_AnimMove(ch, 0, nullptr, 0.0f, nullptr);
        case kJumpKindCombo: {
            const float run = StateCtl_runSpeed(ch);
            StateCtl_along(ch, ch->targetHeading,
                           (ch->ctx.ctxBits & kStateCtlJumpBackward) ? -run : run);
            return kCharContextMoved;
        }
        case kJumpKindForced6: {
            if (handedBack)
                return 0;
            const CharTypeData* data = CharType_Data(ch->type);
            // ctxTimer2 holds a speed here, and ctxTimer the time so far. With an air time of 0.8
            // the character moves at that speed until 0.8 is reached, then stops dead. A type
            // without data has an air time of 0, so it stops at once.
            const float jumpTime = data ? data->jumpAirTime : 0.0f;
            if (ch->ctx.ctxTimer < jumpTime) {
                StateCtl_along(ch, ch->targetHeading, ch->ctx.ctxTimer2);
            } else {
                StateCtl_stand(ch);
                ch->vel.x = ch->vel.z = 0.0f;
            }
            return kCharContextMoved;
        }
        case kJumpKindForced7:
        case kJumpKindForced9:
            if (handedBack)
                return 0;
            StateCtl_along(ch, ch->targetHeading, ch->ctx.ctxTimer2);
            return kCharContextMoved;
        default:
            return 0;
    }
}

int32_t CharCtl_FlyToAIPos(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    QoVec aim;
    QoVecSub(&aim, &ch->ai.steerTarget, &ch->pos);
    QoVecNorm(&aim, &aim);
    QoVecScaleInPlace(&aim, ch->ai.moveSpeed);
    // The wanted velocity bends toward the aim by at most 0.15 per second, so a 0.04 second frame
    // changes it by no more than 0.006. This makes the flight curve instead of turning sharply.
    VecSeek(&ch->wantedVel, &aim, &ch->wantedVel, kStateCtlFlySeekRate);
    ch->vel = ch->wantedVel;
    const float upward = ch->wantedVel.y;
    // A value differs from itself only when it is NaN, and that gives a tilt of 0. Otherwise the
    // tilt is measured from straight up: climbing vertically gives 0 and level flight a quarter
    // turn, 16384.
    if (upward == upward)
        ch->tiltAngle = uint16_t(QoACosAng(QoSafeDiv(upward, QoVecMag(&ch->wantedVel))));
    else
        ch->tiltAngle = 0;
    return kCharContextMoved | kStateCtlVerticalControlled;
}

int32_t CharCtl_DieTargeted(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    const QoVec& start = ch->ctx.ctxPoints[0];
    const QoVec& end = ch->ctx.ctxPoints[1];
    QoVec path;
    // actionPhase is read as the flight's speed, so a path of length 6 at speed 3 takes 2 seconds.
    QoVecSub(&path, &end, &start);
    // A zero speed or a zero distance makes a flight of no time.
    const float flightTime = QoSafeDiv(QoVecMag(&path), ch->actionPhase);
    const float dt = GameFrameTime;
    // The timer advances before the frozen test, so a frozen flight still lands once its time has
    // run out.
    ch->ctx.ctxTimer += dt;
    const float t = ch->ctx.ctxTimer;
    if (t > flightTime) {
        DieTargeted_Land(ch);
        return kCharContextMoved;
    }
    if (ch->ctx.ctxBits & kStateCtlFlightFrozen)
        return 0;
    const float f = QoSafeDiv(t, flightTime);
    QoVec aim;
    QoVecAddScaled(&aim, &start, &path, f);
    // A half sine wave lifts the straight path and is zero at both ends. For a 2 second flight at
    // its middle, f = 0.5 gives the angle 16384, whose sine is 1, so the lift is 0.4 * 2 = 0.8.
    aim.y += QoSinAng(QoAngFromUnits((1.0f - f) * 32768.0f)) * kStateCtlHumpPerSecond * flightTime;
    // The velocity closes the gap between the centre and the curve in one frame, so an earlier
    // miss is made up instead of carried along. A gap of 0.1 over 0.05 seconds gives 2.
    ch->vel = {QoSafeDiv(aim.x - ch->centre.x, dt), QoSafeDiv(aim.y - ch->centre.y, dt),
               QoSafeDiv(aim.z - ch->centre.z, dt)};
    if (GameRules.dieAirStreaks)
        StateCtl_streak(ch);
    return kCharContextMoved;
}

void DieTargeted_Land(GameObject* ch) {
    if (!ch)
        return;
    GameObject* attacker = Player_GetCharacter(ch->lastHitBySlot);
    // The box hit needs both a contact and a known attacker; without them the character still
    // breaks apart and dies. A collision radius of 0.5 gives a half size of 0.6.
    if (ch->contactValid && attacker) {
        const float half = kStateCtlLandBoxScale * ch->collisionRadius;
        const QoVec boxMin = {ch->centre.x - half, ch->centre.y - half, ch->centre.z - half};
        const QoVec boxMax = {ch->centre.x + half, ch->centre.y + half, ch->centre.z + half};
        BlowUps_HitInVolume(attacker, &ch->centre, 1, half, &boxMin, &boxMax, nullptr, 1, nullptr);
    }
    Char_BreakApart(ch, -1, -1, 1, 0.0f, 0, -1, 0.0f);
    Char_Die(ch, 2, attacker, 0, 1, 0, 0);
}

// ---- Seek helpers ----

void VecSeek(QoVec* out, const QoVec* target, const QoVec* current, float rate) {
    // Steps in a straight line toward the target without passing it. From the origin to (3, 0, 4)
    // the length is 5, so a limit of 1 scales the step by 0.2 to (0.6, 0, 0.8). A limit of zero or
    // less gives no step when the two differ. The step is built in a local, so out may be the same
    // vector as current, as CharCtl_FlyToAIPos passes it.
    QoVec step;
    QoVecSub(&step, target, current);
    const float most = rate * GameFrameTime;
    const float length = QoVecMag(&step);
    if (length > most)
        QoVecScaleInPlace(&step, most > 0.0f ? most / length : 0.0f);
    QoVecAdd(out, current, &step);
}

void VecSeekXZ(QoVec* out, const QoVec* target, const QoVec* current, float rate) {
    const QoVec flatTarget = {target->x, 0.0f, target->z};
    const QoVec flatCurrent = {current->x, 0.0f, current->z};
    // The height is not limited: it takes the target's value at once. It is read before VecSeek
    // writes out, so out may point at the target.
    const float y = target->y;
    VecSeek(out, &flatTarget, &flatCurrent, rate);
    out->y = y;
}

int AngleSeekDeg(int target, int current, float rate) {
    const int diff = AngleDiff16(current, target);
    const float most = rate * GameFrameTime * kStateCtlDegreesToAngle;
    int step = diff;
    // The negated comparison also sends a NaN limit into this branch, where the step becomes 0. At
    // a rate of 90 and a 0.04 second frame the limit is 655 units, so a difference of -2000 gives
    // a step of -655.
    if (!(float(diff < 0 ? -diff : diff) <= most)) {
        const int limit = most > 0.0f ? QoFtoI(most) : 0;
        step = diff < 0 ? -limit : limit;
    }
    // The mask wraps the result into 16 bits: 65000 + 655 = 65655 becomes 119.
    return (current + step) & 0xFFFF;
}

void VelArriveXZ(QoVec* out, const QoVec* target, const QoVec* from, float stop, float slow,
                 float speed) {
    QoVec d;
    QoVecSub(&d, target, from);
    // A target above adds nothing to the distance or the velocity, while one below still counts,
    // so the result can point downward but not upward.
    if (d.y > 0.0f)
        d.y = 0.0f;
    const float length = QoVecMag(&d);
    const float remaining = length - stop;
    // At or inside the stop distance the velocity is zero. The second test also keeps the division
    // by length below from meeting a zero when stop is negative.
    if (!(remaining > 0.0f) || !(length > 0.0f)) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const float dt = GameFrameTime;
    float step = speed * dt;
    // The speed falls in proportion inside the slow distance. At speed 4 and a 0.05 second frame
    // the step is 0.2; with 1 remaining of a slow distance of 2 it halves to 0.1. A slow distance
    // of 0 is not divided by, as remaining is positive here.
    if (remaining < slow)
        step *= remaining / slow;
    // The cap keeps one frame's move from crossing the stop distance.
    if (step > remaining)
        step = remaining;
    // Dividing by the frame time turns the step back into a speed, and dividing by the length
    // makes d a unit direction. With a frame time of 0 the step is already 0, so the velocity is
    // 0.
    const float scale = (dt != 0.0f ? step / dt : step) / length;
    QoVecScale(out, &d, scale);
}
