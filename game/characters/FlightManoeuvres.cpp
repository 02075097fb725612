/*
 * Drives the timed states of flying characters: loops, barrel rolls, quick turns and the launch,
 * with the height and body pose that belong to each. Flight_Manoeuvres starts a state or counts
 * its ctxTimer down from ctxDuration, and Char_ActionProgress turns the two into a share from 0 to
 * 1. The height and pose functions only read that share and the character's fields, so they show
 * the current frame only once the state has been advanced. The launch instead goes through stages,
 * and its timer counts up. Angles count 65536 to a full turn, so 0x4000 is a quarter.
 */
#include "game/characters/FlightManoeuvres.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTurn.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharStateQueries.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <initializer_list>

constinit int32_t Flight_LoopHint = 0;

namespace {

// A gentle loop eases its pitch in over its first tenth of a second.
constexpr float kLoopEaseInTime = 0.1f;
constexpr float kLoopEaseInRate = 15.0f;
// A flyer's turn: the nose dip at its end and its roll.
constexpr float kTurnNoseDip = -3640.0f;
constexpr float kTurnRollPart = 0.95f;
// Hanging under an object of this flag at this step, the body faces the
// other way.
constexpr uint32_t kHangObjectTurned = 0x40;
constexpr int8_t kHangObjectStage = 5;
// A float flip's sway.
constexpr float kFloatFlipSway = 5461.0f;

// Launch phases (ctx.ctxStage): climbing nose-up, levelling off, cruising in.
enum : int8_t {
    kLaunchClimb = 0,
    kLaunchLevelOff = 1,
    kLaunchCruise = 2,
};

// Index 4 is the fifth flag word, which the constant's own comment counts from one.
bool Flight_gentle(const GameObject* ch) {
    return (leap::D(ch).flagWords[4] & kFlightGentlePoses) != 0;
}

// (1 - cos(pi x)) / 2: 0 to 1, eased at both ends.
float Flight_ease(float x) { return (1.0f - QoCosf(kQoPi * x)) * 0.5f; }

int32_t Flight_angle(float a) { return QoFtoI(a); }

// ---- Running manoeuvres ----

void Flight_runLoop(GameObject* ch) {
    GameObjectContext& c = ch->ctx;
    c.ctxTimer -= leap::FrameTime();
    if (c.ctxTimer <= 0.0f) {
        // The tilt is cleared with the state so that no leftover pitch stays on the body, and
        // turnDelay holds back the next manoeuvre picked by the stick.
        leap::Leave(ch);
        ch->turnDelay = kLoopTurnDelay;
        ch->tiltAngle = 0;
        return;
    }
    // With 1.125 s of the 1.5 s left the progress is 0.25, the eased share about 0.146 and the
    // pitch about 9598; at half time it is 32768, upside down.
    const float g = Flight_ease(Char_ActionProgress(ch)) * 65536.0f;
    float tilt = g;
    if (Flight_gentle(ch) && c.ctxDuration - c.ctxTimer < kLoopEaseInTime)
        tilt = LerpFrameScaled(float(ch->tiltAngle), g, kLoopEaseInRate);
    // The cast wraps, so a finished full turn of 65536 is stored as 0, the same attitude.
    ch->tiltAngle = uint16_t(Flight_angle(tilt));
}

// ---- Starting one ----

enum class Manoeuvre { None, Loop, Roll, Turn };

// The partner must be looping in side view, facing the same way, with its timer between 1.2 s and
// 0.2 s. A null partner simply cannot be joined.
bool Flight_joinable(const GameObject* ch, const GameObject* o) {
    if (!ch->inSideView || !o || !o->inSideView || !leap::In(o, CharContextId_Loop))
        return false;
    const float into = o->ctx.ctxDuration - o->ctx.ctxTimer;
    return into >= kLoopJoinAfter && o->ctx.ctxTimer >= kLoopJoinBefore &&
           Char_SideViewFacing(ch) == Char_SideViewFacing(o);
}

// The manoeuvre the stick asks for, with the barrel roll's direction (1 or
// 2).
Manoeuvre Flight_byStick(GameObject* ch, const PadInput* pad, int32_t* direction) {
    // Without a stick direction, or on a path, there is no angle to judge, so the choice falls to
    // the loop.
    if (!pad || !(pad->stickMag > 0.0f) || ch->pathFollower)
        return Manoeuvre::Loop;
    const int32_t l = AngleDiff16(ch->heading2, ControlAngleToWorldYaw(ch, pad));
    // Tested before the roll, since these angles pass kRollAngle as well; a roll is left with 1821
    // to 16383 on either side.
    if (l >= 0x4000 || l <= -0x4000)
        return Manoeuvre::Turn;
    if (l <= -kRollAngle) {
        *direction = 2;
        return Manoeuvre::Roll;
    }
    if (l >= kRollAngle) {
        *direction = 1;
        return Manoeuvre::Roll;
    }
    return Manoeuvre::Loop;
}

bool Flight_otherIn(const GameObject* o, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids)
        if (leap::In(o, id))
            return true;
    return false;
}

void Flight_startLoop(GameObject* ch) {
    leap::Enter(ch, CharContextId_Loop);
    GameObjectContext& c = ch->ctx;
    c.ctxAnim = ch->idleAnim;
    c.ctxDuration = c.ctxTimer = kLoopLength;
    // Half of the 16-bit values set the bit. The other branch clears it, so an earlier loop's
    // choice cannot linger.
    if (Rand16() >= 0x8000)
        c.ctxBits |= kLoopMirrored;
    else
        c.ctxBits &= ~kLoopMirrored;
    Sfx_Play(kTurnSound, &ch->centre, 0);
    Hint_Show(Flight_LoopHint);
}

void Flight_startRoll(GameObject* ch, int32_t direction) {
    leap::Enter(ch, CharContextId_BarrelRoll);
    GameObjectContext& c = ch->ctx;
    c.ctxDuration = c.ctxTimer = kBarrelRollLength;
    c.ctxAnim = ch->idleAnim;
    // Directions 1 and 2 become 0 and 1; Char_StatePose rolls by a positive angle for 0 and by a
    // negative one otherwise.
    ch->actionKind = uint8_t(direction - 1);
    Sfx_Play(kTurnSound, &ch->centre, 0);
}

// ---- Launch ----

void Launch_levelOff(GameObject* ch, float* speed, float run) {
    // The nose comes down from the climb's 0xC000 to 0, and the cruise waits until it is exactly
    // level.
    ch->lookYaw = uint16_t(AngleSeek16(ch->lookYaw, 0, 0x10000, nullptr));
    ch->lookPitch = 0;
    *speed = run * 0.5f;
    if (ch->lookYaw != 0)
        return;
    ch->ctx.ctxStage = kLaunchCruise;
    // From here on this point holds the height at which the cruise begins, no longer the launch
    // position, and the timer restarts at 0 to count up.
    ch->ctx.ctxPoints[1].y = ch->pos.y;
    ch->ctx.ctxTimer = 0.0f;
}

void Launch_cruise(GameObject* ch, float h, float* speed, float run) {
    GameObjectContext& c = ch->ctx;
    c.ctxTimer += leap::FrameTime();
    // Capped at 1 so that a long last frame cannot carry speed or height past their targets.
    const float d = c.ctxTimer < 1.0f ? c.ctxTimer : 1.0f;
    *speed = run * (0.5f * (1.0f - d) + d);
    const float start = c.ctxPoints[1].y;
    QoVec at = ch->pos;
    // The target is passed in anew each frame, so the height follows it if it moves. From 2
    // towards 6 the character is at 4 after half a second, at three quarters of run speed.
    at.y = start + (h - start) * Flight_ease(d);
    Char_SetPosition(ch, &at);
    ch->lookYaw = ch->lookPitch = 0;
    // Launch_Update still sets the velocity after this, so the character leaves the state at full
    // run speed.
    if (d >= 1.0f)
        leap::Leave(ch);
}

}  // namespace

// A running roll or loop uses up the whole call, even on the frame it ends, so a new manoeuvre
// starts on a later call at the earliest. A character in some other state, or whose type has no
// loopHeight, starts none.
void Flight_Manoeuvres(GameObject* ch, uint32_t buttonPressed, uint32_t, PadInput* pad,
                       int32_t loopAllowed) {
    if (!ch)
        return;
    if (leap::In(ch, CharContextId_BarrelRoll)) {
        ch->ctx.ctxTimer -= leap::FrameTime();
        if (ch->ctx.ctxTimer <= 0.0f)
            leap::Leave(ch);
        return;
    }
    if (leap::In(ch, CharContextId_Loop)) {
        Flight_runLoop(ch);
        return;
    }
    if (ch->ctx.contextId != kCharContextNone || !(leap::D(ch).loopHeight > 0.0f))
        return;

    // Characters that are not players get a null partner, which rules out joining and skips the
    // partner checks below.
    GameObject* o = leap::IsPlayer(ch) ? Players_GetPartner(ch) : nullptr;
    Manoeuvre pick = Manoeuvre::None;
    bool joined = false;
    int32_t direction = 0;
    // Joining comes before the turnDelay test, so a player may join the partner's loop even while
    // its own delay runs. The button is still needed.
    if (loopAllowed && Flight_joinable(ch, o)) {
        pick = Manoeuvre::Loop;
        joined = true;
    } else if (ch->turnDelay <= 0.0f) {
        pick = Flight_byStick(ch, pad, &direction);
        if (!loopAllowed && pick != Manoeuvre::Roll)
            pick = Manoeuvre::None;
    }
    if (!buttonPressed || pick == Manoeuvre::None)
        return;

    const bool oSide = o && o->inSideView;
    switch (pick) {
        case Manoeuvre::Loop:
            // A joined loop skips this check, because the partner's loop is the very thing being
            // joined.
            if (!joined && oSide &&
                Flight_otherIn(o,
                               {CharContextId_Turn, CharContextId_Loop, CharContextId_BarrelRoll}))
                return;
            Flight_startLoop(ch);
            return;
        case Manoeuvre::Roll:
            // A partner's barrel roll does not block this one, so both may roll at once.
            if (oSide && Flight_otherIn(o, {CharContextId_Turn, CharContextId_Loop}))
                return;
            Flight_startRoll(ch, direction);
            return;
        case Manoeuvre::Turn:
            if (o && Char_BusyWithManoeuvre(o))
                return;
            Char_StartTurn(ch);
            return;
        case Manoeuvre::None:
            return;
    }
}

// A duration of 1.5 with 0.3 left gives 0.8. The test on T also prevents a division by zero, and
// the clamp covers a timer below 0 or above the duration.
float Char_ActionProgress(const GameObject* ch) {
    const float T = ch->ctx.ctxDuration;
    if (!(T > 0.0f))
        return 1.0f;
    return std::clamp(1.0f - ch->ctx.ctxTimer / T, 0.0f, 1.0f);
}

float Flight_ManoeuvreHeight(const GameObject* ch) {
    if (!ch)
        return 0.0f;
    const float loopHeight = leap::D(ch).loopHeight;
    const float p = Char_ActionProgress(ch);
    // Doubling the progress makes the ease go up and back: 0 at the start, 1 at half time, 0 at
    // the end.
    const float wave = Flight_ease(2.0f * p);
    if (leap::In(ch, CharContextId_Turn)) {
        // A gentle turn has its greatest lift at the start and sinks along a cosine to 0; the
        // other kind rises and falls with the wave. Both peak at half of loopHeight.
        const float c = Flight_gentle(ch) ? QoCosAng(Flight_angle(p * 16384.0f)) : wave;
        return loopHeight * 0.5f * c;
    }
    if (leap::In(ch, CharContextId_Loop))
        return wave * loopHeight;
    return 0.0f;
}

// kFlightNoHeight is returned as it is, never with a lift added, because Launch_Update compares
// for exact equality.
float Flight_TargetHeight(const GameObject* ch) {
    if (!ch || leap::Kind(ch, kCharTypeKindVehicle))
        return kFlightNoHeight;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // The level flag that keeps characters off the ground keeps flyers from
    // a flying height too.
    if (level && (level->flags & kLevelFlagNoSnap))
        return kFlightNoHeight;
    const float m = Flight_ManoeuvreHeight(ch);
    // Over these surfaces neither the ground nor the hover height counts, so this comes before the
    // test for missing ground.
    if (ch->surfaceKind == kFlightFloatSurfaceA || ch->surfaceKind == kFlightFloatSurfaceB)
        return m + ch->floatTargetHeight;
    if (ch->groundY == kGameObjectNoGround)
        return kFlightNoHeight;
    float h = ch->groundY;
    // The higher of ground and float height wins, and the marker for no ground is kept out of the
    // comparison. Ground 3, float height 5 and hover height 2 give 7 plus the lift.
    if (ch->floatTargetHeight != kGameObjectNoGround && ch->floatTargetHeight > h)
        h = ch->floatTargetHeight;
    const float fly =
        level && level->hoverHeight != 0.0f ? level->hoverHeight : leap::D(ch).hoverHeight;
    return m + h + fly;
}

void Launch_Start(GameObject* ch) {
    if (!ch || CharContextId_Launch < 0 || leap::In(ch, CharContextId_Launch))
        return;
    Char_ReleaseFromGizmos(ch, 0);
    // The reset comes before Enter because it clears the action state, which the launch then fills
    // in.
    Char_ResetState(ch);
    leap::Enter(ch, CharContextId_Launch);
    ch->ctx.ctxPoints[1] = ch->pos;
    ch->simPosition = ch->pos;
    ch->ctx.ctxStage = kLaunchClimb;
    ch->actionKind = 0;
}

void Launch_Update(GameObject* ch) {
    if (!ch || !leap::In(ch, CharContextId_Launch))
        return;
    float h = Flight_TargetHeight(ch);
    // Without a height to climb to the launch keeps the height it is at.
    if (h == kFlightNoHeight)
        h = ch->ctx.ctxPoints[1].y;
    ch->matrixMode = 0;
    const float run = leap::D(ch).runSpeed;
    float speed = 0.0f;
    GameObjectContext& c = ch->ctx;
    if (c.ctxStage == kLaunchClimb) {
        if (ch->pos.y >= h) {
            // The stage tests below run in the same call, so levelling off begins without a frame
            // at zero speed.
            c.ctxStage = kLaunchLevelOff;
        } else {
            // The value serves as a rotation about X here: a quarter turn nose-up, so the velocity
            // built below points straight up.
            ch->lookYaw = 0xC000;
            ch->lookPitch = 0;
            speed = run * 0.5f;
        }
    }
    if (c.ctxStage == kLaunchLevelOff)
        Launch_levelOff(ch, &speed, run);
    else if (c.ctxStage == kLaunchCruise)
        Launch_cruise(ch, h, &speed, run);
    else if (c.ctxStage != kLaunchClimb)
        leap::Leave(ch);
    const QoVec ahead = {0.0f, 0.0f, speed};
    QoVec pitched;
    // Pitch is applied before heading; the other way round the climb would tilt about the world's
    // X axis, whatever way the character faces.
    QoVecRotateX(&pitched, &ahead, ch->lookYaw);
    QoVecRotateY(&ch->vel, &pitched, ch->heading2);
}

// At most one state's pose is applied, on top of whatever rotation the matrix already holds.
void Char_StatePose(const GameObject* ch, QoMtx* m) {
    if (!ch || !m)
        return;
    const GameObjectContext& c = ch->ctx;
    const float t = c.ctxTimer;
    const float T = c.ctxDuration;
    const float p = Char_ActionProgress(ch);
    if (leap::In(ch, CharContextId_Turn)) {
        // Types that do not hover turn flat about Y, from 0 to half a turn.
        if (!(leap::D(ch).hoverHeight > 0.0f)) {
            QoMtxPreRotateY(m, Flight_angle(Flight_ease(p) * 32768.0f));
            return;
        }
        // The timer counts down, so the first twentieth of the turn has no roll. After that the
        // roll runs from 32768 back to 0, passing 16384 at t = 0.475 T.
        if (!(t < kTurnRollPart * T))
            return;
        const float quarter = T / 4.0f;
        if (t < quarter) {
            // Over the last quarter the angle goes from 0xC000 to a full turn and its sine from -1
            // to 0, so the dip grows from nothing to all of kTurnNoseDip.
            const int32_t a = 0xC000 + Flight_angle((1.0f - t / quarter) * 16384.0f);
            QoMtxPreRotateX(m, Flight_angle(kTurnNoseDip * (1.0f + QoSinAng(a))));
        }
        QoMtxPreRotateZ(m, Flight_angle(Flight_ease(t / (kTurnRollPart * T)) * 32768.0f));
        return;
    }
    if (leap::In(ch, CharContextId_Loop)) {
        if (!Flight_gentle(ch)) {
            QoMtxPreRotateX(m, ch->tiltAngle);
            return;
        }
        // The inner term runs from 0 to 2, so the sway reaches a quarter turn at half time and is
        // back at 0 at the end.
        const float sway = Flight_ease(1.0f - QoCosf(kQoPi * p)) * 16384.0f;
        QoMtxPreRotateZ(m, Flight_angle((c.ctxBits & kLoopMirrored) ? -sway : sway));
        return;
    }
    if (leap::In(ch, CharContextId_BarrelRoll)) {
        // Halfway through, a gentle roll leans by 16384 and then returns, while a full one is at
        // 32768 and keeps going round.
        const float e =
            Flight_gentle(ch) ? Flight_ease(2.0f * p) * 16384.0f : Flight_ease(p) * 65536.0f;
        QoMtxPreRotateZ(m, Flight_angle(ch->actionKind == 0 ? e : -e));
        return;
    }
    if (leap::In(ch, CharContextId_WallShuffle)) {
        QoMtxPreRotateY(m, ch->actionTurnAngle);
        return;
    }
    if (leap::In(ch, CharContextId_Float) && ch->actionKind == 2) {
        // As actionPhase falls from 1 to 0, the yaw eases from 0 to 32768 and the sway peaks
        // midway: at 0.5 they are 16384 and 5461. A phase below 0 holds the final pose.
        float a = 1.0f - ch->actionPhase;
        if (a > 1.0f)
            a = 1.0f;
        const float f = QoCosf(kQoPi * a);
        float yaw = (1.0f - (f + 1.0f) * 0.5f) * 32768.0f;
        float sway = (1.0f - (f < 0.0f ? -f : f)) * kFloatFlipSway;
        if (c.ctxBits & kFloatFlipMirrored) {
            yaw = -yaw;
            sway = -sway;
        }
        QoMtxPreRotateY(m, Flight_angle(yaw));
        QoMtxPreRotateZ(m, Flight_angle(sway));
        return;
    }
    if (leap::In(ch, CharContextId_Hang) && c.ctxStage == kHangObjectStage &&
        (Char_HangObjectFlags(ch) & kHangObjectTurned))
        QoMtxPreRotateY(m, 0x8000);
}

void FlightManoeuvresResetForTests() { Flight_LoopHint = 0; }
