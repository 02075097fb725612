/*
 * Turns stick input and the character's heading into steering, throttle and top speed on the
 * physics vehicle. Vehicle_Steer is the centre: it runs the boundary turn-around, then the heading
 * alignment, and only then reads the heading and input bits those two may have changed. The AI
 * functions write the same stick, speed limit and reverse fields, so they have to run before it to
 * count in that frame. State lives in the vehicle record and the character, apart from one align
 * timer shared by all vehicles.
 */
#include "game/vehicles/VehicleSteer.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelBoundaries.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleHelpers.h"
#include "game/vehicles/VehiclePowerUps.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Started by Vehicle_AlignHeading and run down by Vehicle_TickAlignTimer; there is one value, not
// one per vehicle.
constinit float Vehicle_AlignTimer = 0.0f;

namespace {

constexpr float kVehicleSteerRadToDeg = 57.2957795f;
constexpr float kVehicleSteerAngleToDeg = 360.0f / 65536.0f;
// The half-lives of the steer command and of the target speed.
constexpr int32_t kVehicleSteerBlend = 1;     // 0.03 s
constexpr int32_t kVehicleSpeedBlend = 4;     // 0.1 s
constexpr int32_t kVehicleAlignClamp = 4551;  // 25 degrees

struct VehicleSteerAxes {
    QoVec right, up, forward, position;
};

// Reads the axes from the rows of the entity's matrix. On false, out is left unset, so callers
// must test the result first.
bool VehicleSteer_axes(const VehicleRecord* v, VehicleSteerAxes* out) {
    const poVehicle* pv = v->physicsVehicle;
    if (!pv || !pv->entity)
        return false;
    const QoMtx& m = pv->entity->GetMatrix();
    out->right = {m.m[0][0], m.m[0][1], m.m[0][2]};
    out->up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    out->forward = {m.m[2][0], m.m[2][1], m.m[2][2]};
    out->position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return true;
}

float VehicleSteer_dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The 16-bit heading of a direction on the ground plane.
int32_t VehicleSteer_heading(const QoVec& d) {
    // Zero points along +z and a quarter turn along +x. The mask wraps negative angles, so -90
    // degrees becomes 0xC000.
    return int32_t(std::atan2(d.x, d.z) * kQoRadToAng) & 0xFFFF;
}

bool VehicleSteer_locked(const GameObject* ch) {
    return (ch->modeFlags & kModeFlagHeadingLocked) != 0;
}

bool VehicleSteer_playerDriven(const VehicleRecord* v) {
    return (v->state & kVehicleStatePlayerControlled) != 0;
}

// A vehicle without a body reports 0, which the callers take as standing still.
float VehicleSteer_bodySpeed(const VehicleRecord* v, bool horizontal) {
    const poVehicle* pv = v->physicsVehicle;
    if (!pv || !pv->body)
        return 0.0f;
    const PholmVec& u = pv->body->linearVelocity;
    return std::sqrt(u.x * u.x + (horizontal ? 0.0f : u.y * u.y) + u.z * u.z);
}

}  // namespace

// u is the y of the body's up axis, so full authority lasts to a 60 degree tilt and then fades as
// a square: 0.25 gives 0.25, and on its side or upside down gives 0.
float Vehicle_SteerAuthority(float u) {
    if (u >= 0.5f)
        return 1.0f;
    if (u < 0.0f)
        return 0.0f;
    return (2.0f * u) * (2.0f * u);
}

// The dead band is subtracted, not just tested, so the assist grows from zero at its edge instead
// of jumping.
float Vehicle_YawAssist(float a) {
    float b = 0.0f;
    if (a > kVehicleAssistDeadBand)
        b = a - kVehicleAssistDeadBand;
    else if (a < -kVehicleAssistDeadBand)
        b = a + kVehicleAssistDeadBand;
    return std::clamp(b / kVehicleAssistFullScale, -1.0f, 1.0f);
}

// Rescales what is left beyond the zone so full stick still reaches 1: with zone 0.2, 0.6 becomes
// 0.4 x 1.25 = 0.5. The zone must stay below 1, and a null axis is skipped.
void Vehicle_ApplyDeadZone(float* x, float* y, float zone) {
    const float scale = 1.0f / (1.0f - zone);
    for (float* v : {x, y}) {
        if (!v)
            continue;
        if (*v > 0.0f)
            *v = std::max(std::min(*v - zone, 1.0f) * scale, 0.0f);
        else if (*v < 0.0f)
            *v = std::min(std::max(*v + zone, -1.0f) * scale, 0.0f);
    }
}

// Bit 0x08 is reverse and 0x10 is set by the turn-around, so a vehicle being turned counts as
// driven even with the sticks centred.
bool Vehicle_HasDriveInput(const VehicleRecord* v) {
    return (v->inputBits & 0x19) != 0 || std::fabs(v->steerInput) > 0.01f ||
           std::fabs(v->throttleInput) > 0.01f;
}

// True beyond roughly 72 degrees of tilt; a vehicle without an entity is not tilted.
bool Vehicle_IsTilted(const VehicleRecord* v) {
    VehicleSteerAxes a;
    return VehicleSteer_axes(v, &a) && a.up.y < 0.3f;
}

void Vehicle_TickAlignTimer(float frameTime) {
    if (Vehicle_AlignTimer > 0.0f)
        Vehicle_AlignTimer = std::max(Vehicle_AlignTimer - frameTime, 0.0f);
}

void Vehicle_AlignHeading(VehicleRecord* v) {
    GameObject* ch = v->character;
    VehicleSteerAxes a;
    if (!ch || !VehicleSteer_playerDriven(v) || !VehicleSteer_axes(v, &a))
        return;
    const bool input = Vehicle_HasDriveInput(v);
    // A best index at or past the contact count gives no contact.
    const VehicleContact* best = v->contactCount > 0 && v->bestContact < v->contactCount
                                     ? &v->contacts[v->bestContact]
                                     : nullptr;
    // The driver is pushing but the vehicle hardly moves against something it is closing on:
    // start, or restart, the align time.
    if (input && best && best->closingSpeed > 0.01f && VehicleSteer_bodySpeed(v, false) < 0.5f &&
        best->normal.y > -0.5f)
        Vehicle_AlignTimer = kVehicleAlignTime;
    const int32_t h = VehicleSteer_heading(a.forward);
    if (Vehicle_AlignTimer > 0.0f) {
        if (!VehicleSteer_locked(ch)) {
            // Keeps the target within 25 degrees of the nose: one 16384 units (90 degrees) away is
            // pulled in to 4551.
            const int32_t d = std::clamp(AngleDiff16(h, ch->targetHeading), -kVehicleAlignClamp,
                                         kVehicleAlignClamp);
            ch->targetHeading = uint16_t(h + d);
        }
        if (best) {
            const QoVec to = {best->point.x - a.position.x, best->point.y - a.position.y,
                              best->point.z - a.position.z};
            // Back away only from a contact in front; reversing from one behind would press into
            // it. Vehicle_Steer reads the reverse bit later in the same call.
            if (VehicleSteer_dot(to, a.forward) > 0.0f) {
                v->inputBits |= 0x08;
                v->driveCommand.flags |= kVehicleControlReverse;
                v->offRoadTime = kVehicleBackAwayTime;
            }
        }
    }
    // With no input, or tipped over, the target follows the body, so the vehicle does not swing
    // back to an old heading when driving resumes.
    if ((!input || Vehicle_IsTilted(v)) && !VehicleSteer_locked(ch))
        ch->targetHeading = uint16_t(h);
}

void Vehicle_Steer(VehicleRecord* v) {
    poVehicle* pv = v->physicsVehicle;
    GameObject* ch = v->character;
    if (!pv || !ch || v->resetTime > 0.0f)
        return;
    // Order matters: the turn-around sets input bit 0x10, which keeps Vehicle_AlignHeading from
    // resetting the turn's target heading as if nobody were driving.
    Vehicle_UpdateTurnAround(v);
    Vehicle_AlignHeading(v);
    VehicleSteerAxes a;
    if (!VehicleSteer_axes(v, &a))
        return;
    float r = Vehicle_SteerAuthority(a.up.y);

    // The wanted direction: the heading laid into the plane across the
    // body's up axis.
    const float hs = QoSinAng(ch->heading), hc = QoCosAng(ch->heading);
    QoVec w = {hs, 0.0f, hc};
    // Taking out the part along the up axis leaves a direction the vehicle can steer towards on a
    // slope.
    const float along = VehicleSteer_dot(w, a.up);
    w = {w.x - a.up.x * along, w.y - a.up.y * along, w.z - a.up.z * along};
    const float len = std::sqrt(VehicleSteer_dot(w, w));
    // A heading almost parallel to the up axis leaves nothing to normalise; the forward axis then
    // means no steering error.
    w = len > 1e-6f ? QoVec{w.x / len, w.y / len, w.z / len} : a.forward;

    const bool reversing = (v->inputBits & 0x08) != 0;
    float steer = v->steerInput, throttle = v->throttleInput;
    if (reversing) {
        steer = -steer;
        throttle = -throttle;
        r = 0.5f;
    }
    // Zone 0 removes nothing and only limits both axes to -1 to 1.
    Vehicle_ApplyDeadZone(&steer, &throttle, 0.0f);
    steer *= r;
    throttle *= r;
    float stick = std::sqrt(steer * steer + throttle * throttle);

    // Stays 0 with the sticks centred, so the smoothed steering eases back to straight.
    float target = 0.0f;
    if (steer != 0.0f || throttle != 0.0f) {
        const float angle =
            std::atan2(VehicleSteer_dot(a.right, w), VehicleSteer_dot(a.forward, w)) *
            kVehicleSteerRadToDeg;
        // The power is taken of the size and the sign put back, since a negative base with a
        // fractional exponent gives NaN.
        target = std::copysign(std::pow(std::fabs(angle), kVehicleSteerExponent), angle);
        if (reversing)
            target = -target;
    }
    v->steerSmoothed += (target - v->steerSmoothed) * FrameBlendFactors[kVehicleSteerBlend];
    pv->steerOverride = v->steerSmoothed;

    // The yaw assist.
    const int32_t error = AngleDiff16(VehicleSteer_heading(a.forward), ch->heading);
    const float degrees = float(error) * kVehicleSteerAngleToDeg;
    float s = Vehicle_YawAssist(degrees);
    // Fades the assist out near standstill so a parked vehicle does not spin on the spot: speed
    // 0.05 halves it.
    if (pv->speed < 0.1f)
        s *= pv->speed * 10.0f;
    v->steerOut = s * r;
    // The frame time test avoids a division by zero on a frame without time.
    if (std::fabs(v->steerOut) > 0.001f && pv->body && GameFrameTime > 0.0f) {
        const float gain = std::fabs(v->steerOut) * kVehicleAssistGain / GameFrameTime;
        // Replaces the yaw rate rather than adding to it. An error of 5.73 degrees is 0.1 radians;
        // over a 0.02 s frame that is 5 radians per second, then scaled by steerOut and the assist
        // gain.
        pv->body->angularVelocity.y = degrees / kVehicleSteerRadToDeg * gain;
    }

    // The throttle.
    if (v->flags3 & kVehicleFlags3TurningAround)
        stick = 1.0f;
    float targetSpeed = v->maxSpeed;
    if (reversing) {
        v->throttleOut = 0.0f;
        // Half the base limit but at most 2: a base of 3 gives 1.5, a base of 10 gives 2.
        targetSpeed = std::min(v->baseMaxSpeed * 0.5f, 2.0f);
    } else if (stick > 0.0f) {
        // Squared for fine control at small deflections: half stick gives a quarter of the
        // throttle and of the speed limit.
        v->throttleOut = stick * stick;
        targetSpeed = v->maxSpeed * stick * stick;
        v->driveCommand.flags |= kVehicleControlAccelerate;
    } else {
        v->throttleOut = 0.0f;
    }
    // Eased, so a sudden change of limit does not reach the physics in one step.
    pv->topSpeed += (targetSpeed - pv->topSpeed) * FrameBlendFactors[kVehicleSpeedBlend];
}

// ---- The turn-around ----------------------------------------------------------

void Vehicle_EndTurnAround(VehicleRecord* v) {
    // Leaves turnAroundHold alone; the caller clears it.
    v->flags3 = uint8_t(v->flags3 & ~kVehicleFlags3TurningAround);
    v->turnAroundTime = 0.0f;
}

// Casts along the edge both ways, ignoring the vehicle's own entity. 1 means the ray from end to
// start hit, -1 the ray from start to end, 0 neither; the first wins if both hit. A missing world
// or edge point also gives 0.
int32_t Vehicle_EdgeSideBlocked(const QoVec* edgeStart, const QoVec* edgeEnd, VehicleRecord* side) {
    PholmWorld* world = Level_GetPhysicsWorld();
    if (!world || !edgeStart || !edgeEnd)
        return 0;
    const Entity* skip = side && side->physicsVehicle ? side->physicsVehicle->entity : nullptr;
    auto blocked = [&](const QoVec& from, const QoVec& to) {
        PholmRayQuery q;
        // Only the origin is raised, so the ray runs parallel to the edge, 0.5 above it.
        q.Init({from.x, from.y + 0.5f, from.z, 1.0f},
               {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f});
        q.skipBody = skip;
        PholmRayHit hit;
        hit.distance = 1.0f;
        return world->RayCast(q, &hit);
    };
    if (blocked(*edgeEnd, *edgeStart))
        return 1;
    if (blocked(*edgeStart, *edgeEnd))
        return -1;
    return 0;
}

// Plans a turn to the heading opposite n. Without edge points there is no side preference and the
// shorter way is taken.
void Vehicle_StartTurnAround(VehicleRecord* v, const QoVec* n, const QoVec* edgeStart,
                             const QoVec* edgeEnd) {
    GameObject* ch = v->character;
    if (!ch || !n)
        return;
    const int32_t h = int32_t(std::atan2(n->x, n->z) * kQoRadToAng);
    v->flags3 |= kVehicleFlags3TurningAround;
    v->turnAroundTime = kVehicleTurnAroundTime;
    v->turnStartHeading = ch->heading;
    const int32_t preference = Vehicle_EdgeSideBlocked(edgeStart, edgeEnd, v);
    // The signed turn still to make. A preference may swap it for the long way round to the same
    // heading: 0x3000 with preference 1 becomes -0xD000.
    int32_t c = AngleDiff16(v->turnStartHeading, h + 0x8000);
    if (preference > 0 && c >= 0)
        c -= 0x10000;
    else if (preference < 0 && c < 0)
        c += 0x10000;
    v->turnHeading = v->turnStartHeading;
    // Heading units per second; at this rate the whole turn takes two seconds.
    v->turnRate = float(c) * 0.5f;
    VehicleSteerAxes a;
    if (VehicleSteer_axes(v, &a))
        Sfx_Play(kVehicleTurnAroundSfx, &a.position, 0);
    Rumble_CharacterLight(ch);
}

// Starts, advances and ends the turn-around of a player's vehicle at the level boundary; aircraft
// are left out.
void Vehicle_UpdateTurnAround(VehicleRecord* v) {
    GameObject* ch = v->character;
    if (!ch || !VehicleSteer_playerDriven(v) || v->vehicleType == kVehicleTypeAircraft)
        return;
    const uint32_t optionsA = CharType_FlagWord(ch->type, 2);
    // A hovering character with a positive hover height takes the flying area even if its boat
    // flag is also set.
    int32_t area = kVehicleAreaGround, band = -1;
    if ((optionsA & 0x4000) && CharType_Data(ch->type) &&
        CharType_Data(ch->type)->hoverHeight > 0.0f) {
        area = kVehicleAreaFlying;
        band = kVehicleAreaFlying + 1;
    } else if (optionsA & 0x2000) {
        area = kVehicleAreaBoat;
        band = kVehicleAreaBoat + 1;
    }
    QoVec first = {}, second = {};
    const bool outside =
        PolygonContainsXZ(&ch->pos, Level_BoundaryPolygon(area), &second, &first, 0) != 0;
    const bool inside =
        PolygonContainsXZ(&ch->pos, Level_BoundaryPolygon(band), nullptr, nullptr, 1) != 0;
    bool turning = (v->flags3 & kVehicleFlags3TurningAround) != 0;
    if (!turning && outside) {
        // An edge of no length has no direction, so no turn starts from it.
        QoVec e = {second.x - first.x, second.y - first.y, second.z - first.z};
        const float el = std::sqrt(VehicleSteer_dot(e, e));
        if (el > 1e-6f) {
            e = {e.x / el, e.y / el, e.z / el};
            // (0, 1, 0) x e.
            QoVec n = {e.z, 0.0f, -e.x};
            // A sloping edge leaves n shorter than 1: e = (0.6, 0.8, 0) gives (0, 0, -0.6), hence
            // the second normalise.
            const float nl = std::sqrt(VehicleSteer_dot(n, n));
            n = {n.x / nl, 0.0f, n.z / nl};
            Vehicle_StartTurnAround(v, &n, &first, &second);
            turning = true;
        }
    }
    // While the hold runs the turning flag stays set, so no new turn can start and the heading is
    // kept until the hold ends.
    if (v->turnAroundHold > 0.0f) {
        v->turnAroundHold -= GameFrameTime;
        if (v->turnAroundHold < 0.0f) {
            Vehicle_EndTurnAround(v);
            v->turnAroundHold = 0.0f;
            turning = false;
        }
    } else if (turning && !inside && !outside && v->turnAroundTime <= 0.0f) {
        // Begins once the turn time is used up and neither boundary test reports the vehicle any
        // more.
        v->turnAroundHold = kVehicleTurnAroundHold;
    }
    if (!turning)
        return;
    // Steps only during the turn time, in whole units: a rate of 16384 over 1/60 s adds 273.
    if (v->turnAroundTime > 0.0f)
        v->turnHeading += int32_t(v->turnRate * GameFrameTime);
    if (!VehicleSteer_locked(ch))
        ch->targetHeading = uint16_t(v->turnHeading);
    // Weight 1 takes the heading all the way to the target, so Vehicle_Steer uses it this frame.
    ch->heading = uint16_t(AngleLerp16(ch->heading, ch->targetHeading, 1.0f));
    // Keeps falling below zero, which is what lets the hold begin.
    v->turnAroundTime -= GameFrameTime;
    // Clears reverse so the vehicle drives forward through the turn.
    v->inputBits = uint8_t((v->inputBits & ~0x08) | 0x10);
}

// ---- The AI rider ----------------------------------------------------------------

void Vehicle_ReadAiInput(VehicleRecord* v) {
    GameObject* ch = v->character;
    if (!ch || !ch->input)
        return;
    v->steerInput = ch->input->stickX;
    v->throttleInput = ch->input->stickY;
    const float c =
        Vehicle_IsPowerUpRunning(v, kVehiclePowerUpBoost) ? v->boostMaxSpeed : v->baseMaxSpeed;
    // A turn-around drives at full stick, so it gets the whole limit instead of the AI's wish.
    if (v->flags3 & kVehicleFlags3TurningAround) {
        v->maxSpeed = c;
        return;
    }
    // The AI's asked-for speed; none asked leaves the limit.
    const float wanted = ch->ai.moveSpeed > 0.0f ? ch->ai.moveSpeed : c;
    // With a limit of 10, a wish of 14 gives 10 and a wish of 4 gives 4; the floor keeps the limit
    // above zero.
    v->maxSpeed = std::max(std::min(c, wanted), 0.0001f);
}

// Lets go of the sticks after 3 seconds of wheels spinning or high throttle without movement. It
// must follow Vehicle_ReadAiInput, which would overwrite the zeroed sticks.
void Vehicle_UpdateAiPushStill(VehicleRecord* v) {
    const poVehicle* pv = v->physicsVehicle;
    VehicleSteerAxes a;
    if (!pv || !VehicleSteer_axes(v, &a))
        return;
    float spin = 0.0f;
    for (int32_t i = 0; i < pv->wheelCount; ++i)
        spin = std::max(spin, std::fabs(pv->wheels[i]->spinSpeed));
    // A forward y above 0.5 means the nose points more than 30 degrees up or down.
    if ((spin > 1.0f || pv->throttle > 0.9f) && VehicleSteer_bodySpeed(v, false) < 0.25f &&
        std::fabs(a.forward.y) > 0.5f)
        v->pushStillTime += GameFrameTime;
    else
        v->pushStillTime = 0.0f;
    if (v->pushStillTime > 3.0f)
        v->steerInput = v->throttleInput = 0.0f;
}

// Sends a stuck AI vehicle into reverse once it has gathered over 3 seconds of throttle without
// ground speed. Setting reverseTime makes the next call take the other branch, which clears
// idleTime.
void Vehicle_UpdateAiStill(VehicleRecord* v) {
    const poVehicle* pv = v->physicsVehicle;
    if (!pv)
        return;
    if (std::fabs(pv->throttle) > 0.1f && v->reverseTime <= 0.0f) {
        if (VehicleSteer_bodySpeed(v, true) < 0.05f)
            v->idleTime += GameFrameTime;
        if (v->idleTime > 3.0f)
            v->reverseTime = 2.0f + float(QoRand16() & 0xFFFF) / 65536.0f;
    } else {
        v->idleTime = 0.0f;
    }
}

// Backs up either for the time Vehicle_UpdateAiStill set or because the target lies just behind.
// It overrides the sticks and limit from Vehicle_ReadAiInput, so it has to come after it.
void Vehicle_UpdateAiReverse(VehicleRecord* v) {
    GameObject* ch = v->character;
    VehicleSteerAxes a;
    if (!ch || !VehicleSteer_axes(v, &a))
        return;
    const QoVec& t = ch->ai.steerTarget;
    const QoVec d = {t.x - a.position.x, 0.0f, t.z - a.position.z};
    QoVec f = {a.forward.x, 0.0f, a.forward.z};
    const float fl = std::sqrt(VehicleSteer_dot(f, f));
    // A vehicle pointing straight up or down has no ground direction; the target test is skipped,
    // but a running reverse goes on.
    if (fl > 1e-6f) {
        f = {f.x / fl, 0.0f, f.z / fl};
        const QoVec right = {f.z, 0.0f, -f.x};
        const float ahead = VehicleSteer_dot(d, f);
        // Target 1 to 2 behind and less than 1 to the side: 1.5 back and 0.5 across starts a one
        // second reverse, renewed while this holds.
        if (ahead > -2.0f && ahead < -1.0f && std::fabs(VehicleSteer_dot(d, right)) < 1.0f)
            v->reverseTime = 1.0f;
    }
    if (v->reverseTime > 0.0f) {
        v->reverseTime -= GameFrameTime;
        v->maxSpeed = 2.0f;
        v->driveCommand.flags |= kVehicleControlReverse;
        v->inputBits = uint8_t((v->inputBits | 0x08) & ~0x10);
        // Centred sticks make Vehicle_Steer ease the wheels straight, so the vehicle backs out in
        // line.
        v->steerInput = v->throttleInput = 0.0f;
    }
}

void VehicleSteerResetForTests() { Vehicle_AlignTimer = 0.0f; }
