/*
 * Runs a character's descent under a chute as a phase machine stored in the character itself.
 * Parachute_Start enters the state. After that, Parachute_Update moves from phase to phase through
 * Parachute_SetPhase, while Parachute_Control turns the stick into a wanted velocity according to
 * the current phase. The two meet in actionKind, ctxTimer and ctxPoints: the update finds the
 * landing point, and the steering and flight steps aim at it. Timed phases take their length from
 * the chute model's anims, so without a model they run out on the next update that has a positive
 * frame time.
 */
#include "game/characters/Parachute.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStateControls.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit CharModel* Parachute_ChuteModel = nullptr;

namespace {

// Added to the landing point when it is looked up and taken off again when the flight starts, so
// both uses must share this value.
constexpr float kChuteLandingRaise = 1.2f;
constexpr float kChuteSink = 0.6f;
constexpr float kChuteGlideSpeed = 2.0f;  // the steering's and the horizontal speed's limit
constexpr float kChuteSeekRate = 1.0f;
constexpr float kChuteTurnRate = 90.0f;      // degrees per second
constexpr float kChuteSteepCos = 0.819152f;  // cos 35 degrees
constexpr float kChuteNearXZ = 0.8f;
constexpr float kChuteLandingSink = 1.5f;
constexpr float kChuteFlightGain = 15.0f;
constexpr float kChuteFlightDrag = 0.25f;
constexpr float kChuteFlightMax = 15.0f;
constexpr float kChuteFlightTurnRate = 360.0f;
constexpr float kChuteLeanRate = 20.0f;
constexpr float kChuteReleaseDrop = 2.0746f;
constexpr float kChuteReleaseCos = 0.8746f;
constexpr float kChuteFollowRange = 1.0f;
constexpr float kChuteFollowSlow = 0.5f;
constexpr float kChuteFollowSpeed = 2.0f;
// 65536 / (2 * pi): a full turn is 65536 angle units, which is why headings wrap in a uint16_t.
constexpr float kRadiansToAngle = 10430.378f;
constexpr uint32_t kChuteCarried = 0x80;  // modeFlags
constexpr int32_t kChuteSplinesMax = 32;

bool Chute_in(const GameObject* ch) { return leap::In(ch, CharContextId_Parachuting); }

// Length in seconds as frames over rate: 60 frames at a rate of 30 give 2.0. A missing model or
// anim, or a rate or frame count that is not positive, gives 0, which also keeps the division from
// meeting a zero rate.
float Chute_animLength(int32_t anim) {
    const CharModel* model = Parachute_ChuteModel;
    if (!model || !CharModel_HasAnim(model, anim))
        return 0.0f;
    const float rate = CharAnim_GetRate(model, anim);
    const float frames = CharModel_GetAnimFrames(model, anim);
    return rate > 0.0f && frames > 0.0f ? frames / rate : 0.0f;
}

void Chute_show(GameObject* ch, int16_t anim) {
    ch->chuteAnim = anim;
    ch->chuteTime = 0.0f;
}

// Resets the chute's clock and the handle that Parachute_Update passes to the looping sound; done
// when the chute opens and again when the state ends.
void Chute_clearWords(GameObject* ch) {
    ch->chuteTime = 0.0f;
    ch->chuteSound = SoundHandle{};
}

// The chute's landing anim with its length in the phase timer, the bounce
// bit cleared and the landing sound.
void Chute_beginLanding(GameObject* ch) {
    ch->ctx.ctxAnim = kAnimFall;
    Chute_show(ch, kChuteAnimDeactivate);
    ch->ctx.ctxTimer = Chute_animLength(kChuteAnimDeactivate);
    ch->chuteBounce = 0;
    Sfx_Play(kSfxChuteLand, &ch->pos, 0);
}

// The first other present, living parachutist among the player slots.
GameObject* Chute_leader(const GameObject* ch) {
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* other = PlayerCharacters[slot];
        // The one followed need not be player-controlled; slot order alone decides between
        // several.
        if (other && other != ch && (other->charFlags & kCharFlagActive) && other->deadKind == 0 &&
            Chute_in(other))
            return other;
    }
    return nullptr;
}

bool Chute_hasSteer(const QoVec* steer) { return steer->x != 0.0f || steer->z != 0.0f; }

// Shortens the horizontal part to the limit and keeps its direction; y is untouched. With limit 2,
// (3, 4) has length 5 and becomes (1.2, 1.6). A zero vector never reaches the division, as the
// limits passed are positive.
void Chute_capXZ(QoVec* v, float limit) {
    const float length = std::sqrt(v->x * v->x + v->z * v->z);
    if (length > limit) {
        v->x *= limit / length;
        v->z *= limit / length;
    }
}

// The wanted velocity's x and z seek the target's at the given rate.
void Chute_seekXZ(GameObject* ch, float x, float z) {
    // The target carries the character's own y, so that only x and z differ from the current
    // wanted velocity.
    const QoVec target = {x, ch->wantedVel.y, z};
    VecSeekXZ(&ch->wantedVel, &target, &ch->wantedVel, kChuteSeekRate);
}

void Chute_turnToward(GameObject* ch, const QoVec* steer) {
    if (!Chute_hasSteer(steer))
        return;
    // x comes before z because heading 0 points along +z, matching the sine for x and cosine for z
    // used elsewhere here. The mask brings negative angles into 0..65535.
    const int want = QoATan2Ang(steer->x, steer->z) & 0xFFFF;
    ch->heading = uint16_t(AngleSeekDeg(want, ch->heading, kChuteTurnRate));
}

// Closes a share of the remaining difference each frame. At dt = 1/60 the share is 20/60, a third;
// from dt = 0.05 upwards it is held at 1, so a long frame lands on the target and does not
// overshoot it.
uint16_t Chute_ease(uint16_t angle, int target, float dt) {
    const float k = std::fmin(1.0f, kChuteLeanRate * dt);
    const int diff = AngleDiff16(angle, target & 0xFFFF);
    return uint16_t(int(angle) + int(std::lround(float(diff) * k)));
}

int Chute_toAngle(float radians) {
    // Clamped to just under half a turn either way, so the result keeps its sign as a 16-bit
    // angle. An input of 2.0 gives 20861; anything beyond about 3.14 saturates.
    const float units = std::fmax(-32767.0f, std::fmin(32767.0f, radians * kRadiansToAngle));
    return int(std::lround(units));
}

}  // namespace

// ---- Landing points ------------------------------------------------------------

bool Parachute_FindLandingPoint(const QoVec* position, QoVec* out) {
    if (!position || Level_ParachuteSplineType < 0)
        return false;
    // At most 32 splines are asked for, and the points of all those returned compete for the
    // nearest place.
    const EditorSpline* splines[kChuteSplinesMax] = {};
    const int32_t count = Level_CollectSplinesByType(WorldInfo_Current, Level_ParachuteSplineType,
                                                     splines, kChuteSplinesMax);
    bool found = false;
    QoVec best = {};
    float bestDist = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const EditorSpline* s = splines[i];
        if (!s || !s->points)
            continue;
        for (int32_t p = 0; p < s->pointCount; ++p) {
            // Points lie as flat x, y, z triples, so point p starts at index 3 * p.
            const QoVec q = {s->points[3 * p], s->points[3 * p + 1], s->points[3 * p + 2]};
            const float d = QoVecDistSqrOnly(position, &q);
            if (!found || d < bestDist) {
                best = q;
                bestDist = d;
                found = true;
            }
        }
    }
    if (!found)
        return false;
    // The raise comes after the search, so distances are measured to the points as placed: a point
    // at height 10 is returned as 11.2. A null out only asks whether a point exists, and on
    // failure out keeps its old contents.
    if (out)
        *out = {best.x, best.y + kChuteLandingRaise, best.z};
    return true;
}

// ---- Entering and phases -------------------------------------------------------

void Parachute_Start(GameObject* ch) {
    if (!ch || CharContextId_Parachuting == -1)
        return;
    Char_EnterContext(ch, CharContextId_Parachuting, kAnimFall);
    Parachute_SetPhase(ch, kChutePhaseFalling);
}

// Does the entry work of a phase, then records it. Steering has no case of its own: only
// actionKind changes, and the open chute anim keeps running from the phase before.
void Parachute_SetPhase(GameObject* ch, int32_t phase) {
    if (!ch)
        return;
    switch (phase) {
        case kChutePhaseFalling:
            ch->ctx.ctxAnim = kAnimFall;
            Chute_clearWords(ch);
            Chute_show(ch, kChuteAnimActivate);
            ch->ctx.ctxTimer = Chute_animLength(kChuteAnimActivate);
            // Both flags stay set for the whole falling phase and are cleared on entering the
            // opened phase; a new way out of falling has to clear them too.
            ch->charFlags |= kCharFlagBusy;
            ch->modeFlags |= kChuteCarried;
            ch->chuteBounce = 1;
            // A placeholder until the search finds a real landing point.
            ch->ctx.ctxPoints[0] = ch->pos;
            Sfx_Play(kSfxChuteOpen, &ch->pos, 0);
            break;
        case kChutePhaseOpened:
            ch->charFlags &= ~kCharFlagBusy;
            ch->modeFlags &= ~kChuteCarried;
            ch->ctx.ctxAnim = kAnimFall;
            Chute_show(ch, kChuteAnimOpen);
            break;
        case kChutePhaseLanding:
            Chute_beginLanding(ch);
            break;
        case kChutePhaseFlying:
            Chute_beginLanding(ch);
            // Takes the raise off again so that the flight ends at the spline point itself. This
            // has to come before Parachute_StartFlight, which derives its direction and yaw from
            // the point, and it holds because the point is not looked up again after steering.
            ch->ctx.ctxPoints[0].y -= kChuteLandingRaise;
            Parachute_StartFlight(ch);
            break;
        case kChutePhaseLanded:
            Chute_show(ch, kChuteAnimDeactivate);
            break;
        case kChutePhaseDone:
            ch->chuteAnim = 0;
            Chute_clearWords(ch);
            Char_EnterContext(ch, kCharContextNone, 0);
            break;
        default:
            break;
    }
    // Written last, so the phase number stands even after the done phase has switched the
    // character to another context.
    ch->actionKind = uint8_t(phase);
}

// ---- Control -------------------------------------------------------------------

void Parachute_Glide(GameObject* ch, const QoVec* steer) {
    Chute_seekXZ(ch, kChuteGlideSpeed * steer->x, kChuteGlideSpeed * steer->z);
    Chute_turnToward(ch, steer);
    ch->wantedVel.y = -kChuteSink;
}

// Adds a pull towards the landing point to the player's steering and picks a sink rate so that the
// path meets the point. Steep approaches sink at the full rate; shallow ones sink less and move
// faster sideways.
void Parachute_Steer(GameObject* ch, const QoVec* steer) {
    const float dt = GameFrameTime;
    const QoVec& point = ch->ctx.ctxPoints[0];
    QoVec d;
    QoVecSub(&d, &point, &ch->pos);
    const float distance = QoVecMag(&d);
    QoVec dn = {0.0f, 0.0f, 0.0f};
    if (distance > 0.0f)
        QoVecScale(&dn, &d, 1.0f / distance);
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    QoVec h = {0.0f, 0.0f, 0.0f};
    if (horizontal > 0.0f)
        h = {d.x / horizontal, 0.0f, d.z / horizontal};
    const float down = -dn.y;  // the downward part of the direction

    QoVec steer2 = {kChuteGlideSpeed * steer->x, 0.0f, kChuteGlideSpeed * steer->z};
    // While the point is more than 0.5 below, steering is weighted by its agreement with the way
    // there: a full stick towards the point counts whole, sideways half, and straight away from it
    // nothing.
    if (point.y < ch->pos.y - 0.5f) {
        const float along = (1.0f + steer->x * h.x + steer->z * h.z) * 0.5f;
        steer2.x *= along;
        steer2.z *= along;
    }
    float pull;
    float sink = kChuteSink;
    // Steep or nearly overhead: dividing by the downward part makes the pull grow as the path
    // flattens, for instance 0.6 / 0.9 = 0.67.
    if (down >= kChuteSteepCos || horizontal <= kChuteNearXZ) {
        pull = QoSafeDiv(kChuteSink, down);
    } else {
        // f grows from 0 at the steep limit to 1 at level. For a point 4 away and 3 below, down is
        // 0.6 and f about 0.27, giving a sink of about 0.42 and a pull of about 1.04.
        const float f = 1.0f - down / kChuteSteepCos;
        // The point is level or above: go at it at full speed without losing height.
        if (!(d.y < 0.0f)) {
            pull = kChuteGlideSpeed;
            sink = 0.0f;
        } else {
            sink = kChuteSink * (1.0f - f) * 0.95f;
            const float base = QoSafeDiv(sink, down);
            pull = base + (kChuteGlideSpeed - base) * f;
        }
    }
    // Measured as a speed, under 0.1 units per second since the previous position; the negated
    // sink becomes an upward 0.6 below.
    if (QoVecDistOnly(&ch->pos, &ch->prevPos) < 0.1f * dt)
        sink = -kChuteSink;  // stuck: rise clear
    QoVec want = {steer2.x + h.x * pull, 0.0f, steer2.z + h.z * pull};
    // Steering and pull can each reach 2.0, so their sum is capped before it becomes the target.
    Chute_capXZ(&want, kChuteGlideSpeed);
    Chute_seekXZ(ch, want.x, want.z);
    Chute_turnToward(ch, steer);
    ch->wantedVel.y = -sink;
    Parachute_Lean(ch, steer);
}

// Accelerates the stored flight vector towards the landing point against a drag proportional to
// it. With a steady direction it settles where both cancel, at 1 / 0.25 = 4 units per second.
void Parachute_Fly(GameObject* ch) {
    const float dt = GameFrameTime;
    QoVec& flight = ch->ctx.ctxPoints[1];
    QoVec to;
    QoVecSub(&to, &ch->ctx.ctxPoints[0], &ch->pos);
    QoVec dir;
    QoVecNorm(&dir, &to);
    const float gain = kChuteFlightGain * dt;
    const float drag = kChuteFlightDrag * kChuteFlightGain * dt;
    flight.x += dir.x * gain - flight.x * drag;
    flight.y += dir.y * gain - flight.y * drag;
    flight.z += dir.z * gain - flight.z * drag;
    ch->wantedVel = flight;
    // The limit applies to the wanted velocity only; the stored flight vector carries on unclamped
    // into the next frame.
    const float speed = QoVecMag(&ch->wantedVel);
    if (speed > kChuteFlightMax)
        QoVecScale(&ch->wantedVel, &ch->wantedVel, kChuteFlightMax / speed);
    ch->heading = uint16_t(AngleSeekDeg(ch->actionStartYaw, ch->heading, kChuteFlightTurnRate));
}

void Parachute_StartFlight(GameObject* ch) {
    if (!ch)
        return;
    QoVec to;
    QoVecSub(&to, &ch->ctx.ctxPoints[0], &ch->pos);
    const float distance = QoVecMag(&to);
    QoVec& flight = ch->ctx.ctxPoints[1];
    flight = {0.0f, 0.0f, 0.0f};
    // Starts at 0.5 units per second towards the point; the vertical part is replaced below.
    if (distance > 0.0f)
        QoVecScale(&flight, &to, 0.5f / distance);
    // A distant flight begins with an upward hop and turns to face the point: an offset of (3, -4,
    // 0) gives (0.3, 2, 0). Within 1 unit there is no hop and the current heading is kept.
    if (distance > 1.0f) {
        ch->actionStartYaw = uint16_t(QoATan2Ang(to.x, to.z));
        flight.y = 2.0f;
    } else {
        flight.y = 0.0f;
        ch->actionStartYaw = ch->heading;
    }
}

// Leans the character only while the stick opposes its motion, seen as a negative dot product;
// otherwise both angles ease back to zero. Reads wantedVel, so Parachute_Steer calls it after
// setting that.
void Parachute_Lean(GameObject* ch, const QoVec* steer) {
    int tilt = 0;
    int bank = 0;
    const QoVec& v = ch->wantedVel;
    if (Chute_hasSteer(steer) && v.x * steer->x + v.z * steer->z < 0.0f) {
        const float s = QoSinAng(ch->heading);
        const float c = QoCosAng(ch->heading);
        // The speed is used as if it were radians. At heading 0 and 2.0 along +z, the tilt target
        // is 20861 and the bank target 0.
        tilt = Chute_toAngle(v.x * s + v.z * c);  // along the facing
        bank = Chute_toAngle(v.x * c - v.z * s);  // across it
    }
    const float dt = GameFrameTime;
    ch->tiltAngle = Chute_ease(ch->tiltAngle, tilt, dt);
    ch->bankAngle = Chute_ease(ch->bankAngle, bank, dt);
}

int32_t Parachute_Control(GameObject* ch, uint16_t stickYaw, PadInput*, float speed, float*) {
    constexpr int32_t kResult = 3;
    if (!ch || !Chute_in(ch))
        return kResult;
    QoVec steer = {0.0f, 0.0f, 0.0f};
    if (ch->charFlags & kCharFlagPlayerControlled) {
        const float amount = std::fmax(0.0f, std::fmin(1.0f, speed));
        steer = {amount * QoSinAng(stickYaw), 0.0f, amount * QoCosAng(stickYaw)};
    } else if (const GameObject* leader = Chute_leader(ch)) {
        // A character no player controls trails the leader and returns before the phase switch, so
        // the phase steps do not set its velocity. Without a leader it goes through the phases
        // with zero steering.
        VelArriveXZ(&ch->wantedVel, &leader->pos, &ch->pos, ch->radius + kChuteFollowRange,
                    kChuteFollowSlow, kChuteFollowSpeed);
        Chute_capXZ(&ch->wantedVel, kChuteGlideSpeed);
        return kResult;
    }
    switch (ch->actionKind) {
        case kChutePhaseFalling:
        case kChutePhaseOpened:
            Parachute_Glide(ch, &steer);
            break;
        case kChutePhaseSteering:
            Parachute_Steer(ch, &steer);
            break;
        case kChutePhaseLanding:
            Chute_seekXZ(ch, 0.0f, 0.0f);
            ch->wantedVel.y = -kChuteLandingSink;
            break;
        case kChutePhaseFlying:
        case kChutePhaseLanded:
            // Returns at once because the cap below would hold the flight, allowed up to 15, to
            // 2.0 horizontally.
            Parachute_Fly(ch);
            return kResult;
        default:
            break;
    }
    Chute_capXZ(&ch->wantedVel, kChuteGlideSpeed);
    return kResult;
}

// ---- The per-frame step --------------------------------------------------------

void Parachute_Update(GameObject* ch, float dt) {
    if (!ch || !Chute_in(ch))
        return;
    ch->chuteTime += dt;
    QoVec& point = ch->ctx.ctxPoints[0];
    if (ch->actionKind == kChutePhaseFalling) {
        ch->ctx.ctxTimer -= dt;
        // The timer may run below zero: with no landing point the character stays in this phase
        // and searches again each frame.
        if (ch->ctx.ctxTimer <= 0.0f && Parachute_FindLandingPoint(&ch->pos, &point))
            Parachute_SetPhase(ch, kChutePhaseOpened);
    } else if (ch->actionKind == kChutePhaseOpened) {
        if (Parachute_FindLandingPoint(&ch->pos, &point))
            Parachute_SetPhase(ch, kChutePhaseSteering);
    } else if (ch->actionKind == kChutePhaseSteering) {
        const PadInput* pad = ch->input;
        const bool release =
            (ch->charFlags & kCharFlagPlayerControlled) && pad && (pad->pressed & kPadInputFourth);
        if (release) {
            // The release is judged from an origin 2.0746 under the raised point. For a character
            // 3 above the point, being 2 aside gives 0.93 and starts the flight, while 4 aside
            // gives 0.79 and plays the fail sound.
            const QoVec from = {point.x, point.y - kChuteReleaseDrop, point.z};
            QoVec up;
            QoVecSub(&up, &ch->pos, &from);
            QoVecNorm(&up, &up);
            if (up.y >= kChuteReleaseCos)
                Parachute_SetPhase(ch, kChutePhaseFlying);
            else
                Sfx_Play(kSfxChuteFail, &ch->pos, 0);
        }
        // The phase is tested again because the release above may just have started the flight,
        // which a landing must not replace.
        if (ch->actionKind == kChutePhaseSteering && point.y >= ch->pos.y)
            Parachute_SetPhase(ch, kChutePhaseLanding);
    } else if (ch->actionKind == kChutePhaseLanding) {
        ch->ctx.ctxTimer -= dt;
        // Written directly, without SetPhase; the check at the end of this function then ends the
        // state in the same update.
        if (ch->ctx.ctxTimer <= 0.0f)
            ch->actionKind = kChutePhaseFinished;
    } else if (ch->actionKind == kChutePhaseFlying) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f) {
            ch->ctx.ctxAnim = kAnimFall;
            Parachute_SetPhase(ch, kChutePhaseLanded);
        }
    } else if (ch->actionKind == kChutePhaseLanded) {
        const float reach = 2.0f * ch->radius;
        const bool atPoint =
            QoVecXZDistSqr(&ch->pos, &point, nullptr) < reach * reach && ch->onGround != 0;
        // Touching ground within two radii of the point ends it, and so does dropping to less than
        // 0.05 above the point, however far away sideways.
        if (atPoint || ch->pos.y < point.y + 0.05f)
            ch->actionKind = kChutePhaseFinished;
    }
    if (ch->actionKind >= kChutePhaseFinished)
        Parachute_SetPhase(ch, kChutePhaseDone);
    // Asked again because the done phase may have left the context a moment ago; the loop must not
    // be played then.
    if (Chute_in(ch))
        Sfx_PlayEx(kSfxChuteLoop, &ch->pos, &ch->chuteSound, 0);
}
