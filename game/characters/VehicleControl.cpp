/*
 * Runs one frame of a vehicle: stick, aim point, drive zone, attach record and side track become a
 * facing, a velocity and lean angles. CharControl_Vehicle fills one VehFrame and passes it down
 * the steps, whose order matters: the heading step sets the stick yaw, driving flag and easing
 * rate that the slope and velocity steps read. A facing is asked for in targetHeading, eased into
 * heading and copied to heading2. Velocity works alike, with vel easing toward wantedVel. The
 * leans come after both because they measure the turn made this frame.
 */
#include "game/characters/VehicleControl.h"
#include "game/gizmokinds/BlowUp.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "game/ai/HubCreatures.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharOnFoot.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/VehicleControlSeams.h"
#include "game/characters/VehicleExtras.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/CharStateQueries.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Type-data bits the control reads (flagWords[0] is flag word 1).
constexpr uint32_t kVehF1DontTurn = 1u << 12;      // "dont_turn"
constexpr uint32_t kVehF3WaterVehicle = 1u << 13;  // "water_vehicle", "floating_vehicle"
constexpr uint32_t kVehF3Helicopter = 1u << 15;    // "helicopter"
constexpr uint32_t kVehF3SuperTurn = 1u << 26;     // "super_turn"
constexpr uint32_t kVehAbilCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kVehAbilNoTurn = 1u << 16;      // "has_no_turn"
constexpr uint32_t kVehNoIdle = 0x80000000u;       // scheduleFlags: a player vehicle never idles
constexpr uint8_t kVehSlowSurface = 6;             // surfaceKind that slows vehicles

constexpr float kVehUnitsPerDegree = 65536.0f / 360.0f;
constexpr float kVehUnitsPerTurn = 65536.0f;
constexpr int32_t kVehQuarter = 0x4000;
constexpr int32_t kVehHalf = 0x8000;
// About 15 degrees of a 65536-unit turn.
constexpr int32_t kVehSteerSpan = 2730;  // the stick angle that turns the wheel fully
constexpr float kVehSteerGain = 1.0f;
constexpr float kVehSteerRate = 3.0f;    // wheel travel a second toward the stick
constexpr float kVehSteerReturn = 2.0f;  // wheel travel a second back to the centre
constexpr float kVehAttachSnapSpeed = 100.0f;
constexpr float kVehAttachLift = 0.02f;
// About 60 degrees: a slope direction that changes by this much or more is blended instead of
// taken over.
constexpr int32_t kVehSlopeBlend = 0x2AAB;
constexpr float kVehSlopeTurnTime = 0.1f;
// A fixedSpeed equal to this value means that no fixed speed is set; the test is for exact
// equality.
constexpr float kVehNoFixedSpeed = 1e9f;
constexpr float kVehBarrelSide = 0.4f;
// About 20 degrees, reached when the stick value equals the run speed.
constexpr float kVehHelicopterTilt = -3640.0f;
constexpr float kVehDepthFloor = 0.7f;

// One call's view of the vehicle.
struct VehFrame {
    GameObject* ch;
    const CharTypeData* data;  // never null (a zeroed record without type data)
    const CharContextDef* row;
    PadInput* pad;
    GameObject* owner;
    SpecialAttach* attach;  // the record holding it, null none
    const VehicleDriveZone* zone;
    bool sideView, liftHover, mayWrite, onTrack, inZone, player, pushed, frozen, rollOrPickup;
    bool driving;
    // Pilot skill scales for acceleration, turning and lift; they stay 1 unless the type uses
    // pilot skill and has a rider.
    float sAcc, sTurn, sLift;
    float speed;  // the speed input
    float run;    // "run_speed"
    uint16_t stick;
    uint16_t axis;  // the side track's axis
    bool rateSet;   // the moving facing eases at headingRate
    float headingRate;
};

// A divisor of 0 gives 0, so a type with no run speed gets a speed fraction of 0 instead of an
// infinity.
float Veh_ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Every direct write of targetHeading here goes through this gate, so a locked heading is
// respected in one place. The value wraps to 16 bits, which lets callers pass sums beyond a full
// turn.
void Veh_write(VehFrame& f, int32_t yaw) {
    if (f.mayWrite)
        f.ch->targetHeading = uint16_t(yaw);
}

// A record that holds the vehicle but is not bound yet fails this test, though it still slows the
// heading's easing in Veh_heading.
bool Veh_attached(const VehFrame& f) { return f.attach && f.attach->state == kHubRecordBound; }

// The matrix the attach record holds the vehicle by: its own placement or
// its special's. Null when the special is gone.
const QoMtx* Veh_attachMatrix(const SpecialAttach& a) {
    if (a.moverDriven)
        return &a.placement;
    return QoSpecialExists(&a.special) ? QoSpecialGetMtx(&a.special) : nullptr;
}

// A rider's pilot skill (a signed percentage) as a scale.
float Veh_skill(uint8_t value) { return float(int8_t(value)) / 100.0f; }

// ---- Step 1 to 5: what the frame reads ----

void Veh_gather(VehFrame& f, GameObject* ch) {
    f = VehFrame{};
    f.ch = ch;
    f.data = &leap::D(ch);
    f.row = CharContext_Row(ch->ctx.contextId);
    f.sideView = Char_InSideViewSection(ch);
    f.liftHover = (f.data->flagWords[0] & kCharTypeLiftHover) != 0;
    f.mayWrite = !(ch->modeFlags & kModeFlagHeadingLocked);
    f.player = leap::IsPlayer(ch);
    f.frozen = leap::In(f.ch, CharContextId_Frozen) || ch->frozenFlag;
    f.rollOrPickup = Char_InCombatRollOrDetonatorPickup(ch) != 0;
    f.run = f.data->runSpeed;
    f.sAcc = f.sTurn = f.sLift = 1.0f;
    // All three skills come from one record: the rider's, unless it has no type data or its first
    // skill is -1, and then the vehicle's own. A byte of 50 gives a scale of 0.5.
    if ((f.data->flagWords[3] & kCharTypeUsePilotSkill) && ch->partner) {
        const CharTypeData* rider = leap::Data(ch->partner);
        const CharTypeData* skill = rider && int8_t(rider->pilotSkill[0]) != -1 ? rider : f.data;
        f.sAcc = Veh_skill(skill->pilotSkill[0]);
        f.sTurn = Veh_skill(skill->pilotSkill[1]);
        f.sLift = Veh_skill(skill->pilotSkill[2]);
    }
    f.attach = HubCreatures_AttachOf(ch);
    f.zone = static_cast<const VehicleDriveZone*>(ch->driveZone);
    if (f.zone) {
        // The zone is an upright cylinder: height is ignored and the rim counts as inside.
        const float dx = ch->pos.x - f.zone->centre.x;
        const float dz = ch->pos.z - f.zone->centre.z;
        f.inZone = dx * dx + dz * dz <= f.zone->radius * f.zone->radius;
    }
    f.pad = Char_GetPadAndOwner(ch, &f.owner);
    f.pushed = f.pad && f.pad->stickMag > 0.0f;
    const float mag = f.pad ? f.pad->stickMag : 0.0f;
    // The input is already in the vehicle's speed units when there is an owner; without one it is
    // the raw stick value.
    f.speed = Vehicle_SpeedInput(mag, f.owner ? leap::Data(f.owner) : nullptr, *f.data);
}

// Step 2: the heading of an attached vehicle follows its special.
void Veh_attachedHeading(VehFrame& f) {
    if (!Veh_attached(f))
        return;
    const QoMtx* m = Veh_attachMatrix(*f.attach);
    if (!m)
        return;
    const uint16_t plain = YawOfDirection(m->m[2][0], m->m[2][2]);
    // Normally the vehicle faces against the matrix's z axis. With seek180 it takes whichever end
    // is nearer: for a z axis at yaw 0, a heading of 0x1000 goes to 0 and one of 0x7000 to 0x8000.
    const bool keepPlain =
        f.attach->seek180 && std::abs(AngleDiff16(f.ch->heading, plain)) <= kVehQuarter;
    Veh_write(f, keepPlain ? plain : plain + kVehHalf);
}

// ---- Step 8: the heading ----

// The turn rate by speed (or, with "super_turn", by the angle to the stick).
float Veh_baseTurnRate(const VehFrame& f) {
    // The rate runs from turnRate to turnRate2. With rates 0.2 and 0.6, a speed halfway between
    // tiptoe and run gives 0.4; speeds outside that range are held at the ends. With super turn, t
    // reaches 1 when the stick points straight behind.
    const CharTypeData& d = *f.data;
    float t;
    if (d.flagWords[2] & kVehF3SuperTurn) {
        t = float(std::abs(AngleDiff16(f.ch->heading2, f.stick))) / 32768.0f;
    } else {
        const float speed = std::hypot(f.ch->vel.x, f.ch->vel.z);
        t = std::clamp(Veh_ratio(speed - d.tiptoeSpeed, d.runSpeed - d.tiptoeSpeed), 0.0f, 1.0f);
    }
    return d.turnRate + (d.turnRate2 - d.turnRate) * t;
}

float Veh_turnRate(const VehFrame& f) {
    const GameObject* ch = f.ch;
    // The factors multiply, except that the barrel roll's replaces the water vehicle's. On a side
    // track the rate drops with speed, down to three quarters at a speed fraction of 1.
    float r = Veh_baseTurnRate(f);
    if (leap::In(f.ch, CharContextId_BarrelRoll))
        r *= 0.666f;
    else if ((f.data->flagWords[2] & kVehF3WaterVehicle) && !leap::In(f.ch, CharContextId_Float) &&
             !(ch->objectFlags & kCharObjectBreakable))
        r *= 0.5f;
    r *= f.sTurn;
    if (f.onTrack)
        r *= 1.0f - 0.25f * ch->speedFraction;
    if (leap::In(f.ch, CharContextId_wheelie))
        r *= 0.7f;
    if (!f.player && (ch->objectFlags & kCharObjectBreakable))
        r *= Char_AITurnFactor(ch);
    return r;
}

bool Veh_canDrive(const VehFrame& f) {
    // The speed input can be 0 with the stick slightly pushed, since Vehicle_SpeedInput cuts
    // values below the owner's tiptoe speed. Such a vehicle coasts, and Veh_slope treats it as not
    // driving.
    return f.speed > 0.0f && !f.rollOrPickup && !leap::In(f.ch, CharContextId_Loop) &&
           !leap::In(f.ch, CharContextId_DropIn) && !leap::In(f.ch, CharContextId_DropOut) &&
           !leap::In(f.ch, CharContextId_Deactivated) && !leap::Playing(f.ch, leap::Anim("flip")) &&
           !leap::Playing(f.ch, leap::Anim("jump"));
}

// The wheel keeps turning the vehicle by r x steer.
void Veh_steerTurn(VehFrame& f, float r) {
    // r is in turns a second: r 0.25 at full steer over a sixtieth of a second turns by about 273
    // units.
    const float turn = r * kVehUnitsPerTurn * f.ch->steer * GameFrameTime;
    Veh_write(f, f.ch->targetHeading + QoFtoI(turn));
}

// Types without the turn-multiplier flag seek the stick's yaw directly. The others turn a wheel
// whose travel takes time, so the turn builds up and dies away. The wheel's error is measured from
// heading, the facing reached, not from the target it changes.
void Veh_drive(VehFrame& f) {
    GameObject* ch = f.ch;
    float r = Veh_turnRate(f);
    if (!(f.data->flagWords[2] & kCharTypeUseTurnMul)) {
        Veh_write(f,
                  AngleSeek16(ch->targetHeading, f.stick, QoFtoI(r * kVehUnitsPerTurn), nullptr));
    } else {
        const int32_t d = AngleDiff16(ch->heading, f.stick);
        const float wheel = std::clamp(float(d) * kVehSteerGain / kVehSteerSpan, -1.0f, 1.0f);
        // Near the stick's direction the rate shrinks along with the wheel, which softens the
        // approach: at half the span both are halved and the settled turn is a quarter of the full
        // one.
        if (std::abs(d) < kVehSteerSpan)
            r *= float(std::abs(d)) / kVehSteerSpan;
        ch->steer = SeekValue(ch->steer, wheel, kVehSteerRate * GameFrameTime);
        Veh_steerTurn(f, r);
    }
    // The track limit comes last so that it holds for both ways of turning.
    if (f.onTrack)
        Veh_write(f, Vehicle_SideTrackClamp(ch->targetHeading, f.axis, ch->speedFraction));
}

void Veh_coast(VehFrame& f) {
    GameObject* ch = f.ch;
    const uint32_t rowFlags = f.row ? f.row->ctxFlags : 0u;
    // An aim point wins over track and wheel and is asked for at once; the easing of heading still
    // smooths the turn.
    if (f.pad && f.pad->facePoint && !(rowFlags & kCtxFlagStickNoTurn) && !f.frozen) {
        const QoVec& p = *f.pad->facePoint;
        Veh_write(f, YawOfDirection(p.x - ch->pos.x, p.z - ch->pos.z));
    } else if (!f.onTrack) {
        if (f.data->flagWords[2] & kCharTypeUseTurnMul) {
            ch->steer = SeekValue(ch->steer, 0.0f, kVehSteerReturn * GameFrameTime);
            // The wheel goes on turning the vehicle while it returns to the centre, at the base
            // rate without the skill and state factors of Veh_turnRate.
            Veh_steerTurn(f, Veh_baseTurnRate(f));
        }
    } else {
        // The vehicle lines up with the nearer end of the axis, so one driving backward along the
        // track is not turned round. Outside rolls, loops and pickups it does so at a quarter of
        // the turn rate.
        const bool reversed = std::abs(AngleDiff16(f.axis, ch->targetHeading)) > kVehQuarter;
        const bool quick = f.rollOrPickup || leap::In(f.ch, CharContextId_Loop) ||
                           leap::In(f.ch, CharContextId_BarrelRoll);
        const float rate = f.data->turnRate * kVehUnitsPerTurn * (quick ? 1.0f : 0.25f);
        Veh_write(f, AngleSeek16(ch->targetHeading, f.axis + (reversed ? kVehHalf : 0),
                                 QoFtoI(rate), nullptr));
    }
}

// The side-view movement: the stick moves the vehicle along the axis and
// up; the height only while it carries a rider.
void Veh_sideViewMove(VehFrame& f) {
    GameObject* ch = f.ch;
    const QoVec want = Char_SideViewWanted(ch, f.pad, SideView_SpeedCurve(ch, f.pad));
    ch->wantedVel.x = want.x;
    ch->wantedVel.z = want.z;
    const float a = f.data->acceleration;
    ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, a);
    ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, a);
    // Without a rider neither the wanted nor the actual vertical speed is touched here.
    if (ch->partner) {
        ch->wantedVel.y = want.y;
        ch->vel.y = LerpFrameScaled(ch->vel.y, ch->wantedVel.y, a);
    }
}

// True when the side-view movement took the frame.
bool Veh_heading(VehFrame& f) {
    GameObject* ch = f.ch;
    f.stick = uint16_t(ControlAngleToWorldYaw(ch, f.pad));
    ch->stickHeading = f.stick;
    ch->followFlags |= kCharFollowStickValid;
    // Cleared so that last frame's climb or fall does not carry over into steps that set no
    // vertical speed of their own. The flight to an AI position keeps its value.
    if (!leap::In(f.ch, CharContextId_FlyToAIPos))
        ch->wantedVel.y = 0.0f;
    if (ch->areaTurnTime > 0.0f)
        ch->areaTurnTime -= GameFrameTime;
    f.driving = Veh_canDrive(f);
    // Strafing sets both facings to the stick without easing. The cases below are tried in order,
    // so a side view comes before a steering zone, and the zone before the player's or AI's own
    // driving.
    if (ch->onFootFlags & kOnFootStrafe) {
        ch->heading = ch->heading2 = f.stick;
        Veh_write(f, f.stick);
        if (f.sideView) {
            Veh_sideViewMove(f);
            return true;
        }
    } else if (f.sideView) {
        CharTurnTowardTarget(ch, 8.0f, SideView_Face(ch, f.pad));
        Veh_sideViewMove(f);
        return true;
    } else if (f.zone && f.inZone && (f.zone->flags & kDriveZoneSteers)) {
        Veh_write(f, f.zone->yaw);
        f.rateSet = true;
        f.headingRate = f.zone->turnRate;
    } else if (f.data->flagWords[0] & kVehF1DontTurn) {
        // the heading stays
    } else if (f.driving) {
        Veh_drive(f);
    } else {
        Veh_coast(f);
    }
    // Checked after the zone, so an attach record's rate replaces the zone's. A record not yet
    // bound uses the slow rate of 3.
    if (f.attach) {
        f.rateSet = true;
        f.headingRate = Veh_attached(f) ? f.attach->turnSpeed * 30.0f : 3.0f;
    }
    return false;
}

// ---- Step 9: sliding side-on down steep ground ----

bool Veh_slopeState(const VehFrame& f) {
    const GameObject* ch = f.ch;
    return ch->ctx.contextId == kCharContextNone ||
           leap::In(f.ch, CharContextId_AIScriptAnimation) ||
           leap::In(f.ch, CharContextId_wheelie) ||
           (leap::In(f.ch, CharContextId_Float) && ch->actionKind == 0);
}

void Veh_slope(VehFrame& f) {
    // Acts only in vehicle areas, on contact with steep ground, and for types that can turn. A
    // vehicle facing within a quarter turn of downhill is left alone, as is one driven that way,
    // so only one pointing uphill is swung round.
    GameObject* ch = f.ch;
    if (!Veh_slopeState(f) || !ch->contactValid || ch->groundNormal.y >= kCharMotionSteepNormalY ||
        !(Areas_CurrentFlags() & kAreaFlagVehicle) || (f.data->abilities & kVehAbilNoTurn))
        return;
    const uint16_t downhill = YawOfDirection(ch->groundNormal.x, ch->groundNormal.z);
    const int32_t facing = AngleDiff16(downhill, ch->heading2);
    if ((f.driving && std::abs(AngleDiff16(downhill, f.stick)) <= kVehQuarter) ||
        std::abs(facing) <= kVehQuarter)
        return;
    const int32_t moved = AngleDiff16(ch->slopeYaw, downhill);
    // The downhill direction has jumped while a slide is still running, as at a crease between two
    // slopes. The vehicle faces away from the middle of the two: an old yaw of 0 and a new one of
    // 0x6000 give 0x3000 + 0x8000 = 0xB000. slopeYaw keeps the old direction in this case.
    if (ch->areaTurnTime > 0.0f && std::abs(moved) >= kVehSlopeBlend) {
        Veh_write(f, ch->slopeYaw + moved / 2 + kVehHalf);
        ch->areaFacingLatch = 1;
    } else {
        // The vehicle ends side-on, on the side it already leans to: with downhill at yaw 0 and a
        // facing of 0x6000, it is asked for 0x4000.
        Veh_write(f, downhill + (facing >= 0 ? kVehQuarter : -kVehQuarter));
        ch->slopeYaw = downhill;
    }
    // Rearmed on each sliding frame and counted down in Veh_heading, so it outlasts the slide
    // briefly; Veh_lean holds the bank level meanwhile.
    ch->areaTurnTime = kVehSlopeTurnTime;
}

// ---- Step 11 and 12: the acceleration and the wanted velocity ----

float Veh_acceleration(const VehFrame& f) {
    const GameObject* ch = f.ch;
    // Later tests override earlier ones. Turn and Loop only raise the value to a minimum, while an
    // empty vehicle that can be taken over, outside vehicle areas, gets exactly 5.
    float a = f.data->acceleration * f.sAcc;
    // No hold record exists for a pinned vehicle: it eases at the fixed 0.8.
    if (ch->onFootFlags & kOnFootPinned)
        a = 0.8f;
    if (leap::In(f.ch, CharContextId_Turn) && a < 8.0f)
        a = 8.0f;
    if (leap::In(f.ch, CharContextId_Loop) && a < 5.0f)
        a = 5.0f;
    if (!ch->partner && ch->playerIndex < 0 && (f.data->abilities & kVehAbilCanTakeOver) &&
        !(Areas_CurrentFlags() & kAreaFlagVehicle))
        a = 5.0f;
    return a;
}

bool Veh_fading() { return Fade_GetLevel() > 0.0f; }

void Veh_updateSpeedFraction(VehFrame& f) {
    GameObject* ch = f.ch;
    // The fraction scales the run speed in Veh_wantedVelocity and may be negative. Manoeuvres set
    // it from their progress: a loop's sine gives 1 a quarter of the way in, 0 at half and -1 at
    // three quarters, and a turn runs from -1 to 1.
    float& sf = ch->speedFraction;
    if (leap::In(f.ch, CharContextId_FlyToAIPos))
        return;
    if (leap::In(f.ch, CharContextId_wheelie)) {
        sf = ch->actionPhase;
    } else if (leap::In(f.ch, CharContextId_BarrelRoll)) {
        sf = 1.0f;
    } else if (leap::In(f.ch, CharContextId_Loop)) {
        sf = std::sin(2.0f * kQoPi * Char_ActionProgress(ch));
    } else if (leap::In(f.ch, CharContextId_Turn)) {
        sf = 2.0f * Char_ActionProgress(ch) - 1.0f;
    } else if (leap::In(f.ch, CharContextId_Float) && ch->actionKind == 2) {
        sf = 1.0f - 2.0f * ch->actionPhase;
    } else if (leap::In(f.ch, CharContextId_Float) && ch->actionKind == 1) {
        sf = Veh_ratio(CharAnim_GetZSpeed(ch->model, ch->ctx.ctxAnim), f.run);
    } else if (!f.player || !Veh_fading()) {
        const bool dropping =
            leap::In(f.ch, CharContextId_DropIn) || leap::In(f.ch, CharContextId_DropOut);
        const bool fixed = ch->fixedSpeed != kVehNoFixedSpeed;
        float target;
        if (dropping) {
            // With the stick released a player's vehicle rolls on at its idle speed, unless the
            // builder area off the track or the no-idle flag stops it. Drops aim for 0 before any
            // fixed speed is looked at.
            target = 0.0f;
        } else if (f.player && !f.pushed && !fixed) {
            const bool noIdle =
                (Game_BuilderArea && !f.onTrack) || (ch->scheduleFlags & kVehNoIdle);
            target = noIdle ? 0.0f : Veh_ratio(f.data->idleSpeed, f.run);
        } else {
            target = Vehicle_SpeedFractionTarget(ch, fixed ? ch->fixedSpeed : f.speed);
        }
        // The times are those of a whole change of 1 in the fraction. A rise uses speedUpTime
        // unless the speed is fixed; otherwise slowDownTime applies, cut to a quarter for vehicles
        // without a player. A slowDownTime of 2 seconds thus takes an AI vehicle 0.5.
        float time = f.data->slowDownTime;
        if (!fixed && target > sf)
            time = f.data->speedUpTime;
        else if (!f.player)
            time *= 0.25f;
        // A change time of 0 reaches the target at once.
        sf = time > 0.0f ? SeekValue(sf, target, GameFrameTime / time) : target;
    }
}

// The share of the vehicle's height under water (0 out of it).
float Veh_depthShare(const GameObject* ch) {
    const float height = ch->boxMax.y - ch->boxMin.y;
    // A box without height would divide by 0. Water 1 unit above the bottom of a box 4 high gives
    // 0.25.
    if (ch->waterHeight == kGameObjectNoGround || height <= 0.0f)
        return 0.0f;
    return std::clamp((ch->waterHeight - ch->boxMin.y) / height, 0.0f, 1.0f);
}

float Veh_waterFactor(const VehFrame& f) {
    const uint32_t area = Areas_CurrentFlags();
    const uint32_t keep = kAreaFlagVehicle | kAreaFlagFloatingVehicle;
    // Both area flags must be set together to lift the slowing; a vehicle area alone does not.
    if (!f.ch->depthSlow || (area & keep) == keep)
        return 1.0f;
    const float r = Veh_depthShare(f.ch);
    return r > 0.0f ? Vehicle_DepthFactor(r) : 1.0f;
}

// The lane slowing on a side track: the vehicle ahead of the other player's
// in the same lane waits for it.
float Veh_laneFactor(const VehFrame& f) {
    const GameObject* ch = f.ch;
    if (!f.onTrack)
        return 1.0f;
    const GameObject* other = Vehicle_PairOther(ch);
    if (!other || other == ch)
        return 1.0f;
    const int32_t lane = Vehicle_Lane(ch);
    if (lane < 0 || lane != Vehicle_Lane(other))
        return 1.0f;
    // The axis is flipped for a vehicle travelling against it, so a positive d means ahead in its
    // own direction of travel. Only the leader is slowed; the one behind gets 1.
    uint16_t along = f.axis;
    if (std::abs(AngleDiff16(f.axis, ch->heading)) > kVehQuarter)
        along = uint16_t(along + kVehHalf);
    const float d =
        (ch->pos.x - other->pos.x) * QoSinAng(along) + (ch->pos.z - other->pos.z) * QoCosAng(along);
    if (d <= 0.0f)
        return 1.0f;
    return Vehicle_LaneFactor(d, ch->radius + other->radius, other->deadKind != 0);
}

// Places the vehicle on the attach point at rest.
void Veh_snapToAttach(GameObject* ch, const QoVec& point) {
    const QoVec at = {point.x, point.y + kVehAttachLift, point.z};
    Char_SetPosition(ch, &at);
    // At rest before the centre is worked out, so that no motion of the
    // frame before moves it off the point.
    ch->vel = ch->wantedVel = ch->prevVel = QoVec{0.0f, 0.0f, 0.0f};
    ch->forcedMove.x = ch->forcedMove.z = 0.0f;
    // The previous position is set to the new one, so the jump is not read as movement of this
    // frame.
    ch->prevPos = ch->pos;
    Char_UpdateCentre(ch);
    ObjMtx_SyncFromBody(Char_AlignedObject(ch));
}

enum VehMove : int32_t {
    kVehMoveEase,      // x and z ease toward the wanted velocity
    kVehMoveOwnRates,  // the glide control's own rates stand
    kVehMoveAtRest,    // set onto the attach point: nothing eases
};

// The wanted velocity, first match. rates are the easing rates.
VehMove Veh_wantedVelocity(VehFrame& f, float* rates) {
    // Impulse, attachment, drive zone and freezing each end the choice early, so the speed
    // fraction is not updated while they rule and driving resumes from its old value.
    GameObject* ch = f.ch;
    if (Char_TakeImpulse(ch))
        return kVehMoveEase;
    const QoMtx* attachAt = Veh_attached(f) ? Veh_attachMatrix(*f.attach) : nullptr;
    if (attachAt) {
        QoVec point;
        QoMtxGetTrans(attachAt, &point);
        if (f.attach->moveSpeed > kVehAttachSnapSpeed) {
            Veh_snapToAttach(ch, point);
            return kVehMoveAtRest;
        }
        // The wanted velocity is the remaining offset itself, so it shrinks as the vehicle closes
        // in on the point.
        ch->wantedVel.x = point.x - ch->pos.x;
        ch->wantedVel.z = point.z - ch->pos.z;
        ch->wantedVel.y = f.attach->attach3D ? point.y - ch->pos.y : 0.0f;
        // The height is eased here because Veh_vertical returns early for a vehicle that neither
        // floats nor hovers.
        ch->vel.y = LerpFrameScaled(ch->vel.y, ch->wantedVel.y, f.attach->moveSpeed * 30.0f);
        return kVehMoveEase;
    }
    if (f.zone && f.inZone && (f.zone->flags & kDriveZoneDrives)) {
        ch->wantedVel.x = QoSinAng(f.zone->yaw) * f.zone->speed;
        ch->wantedVel.z = QoCosAng(f.zone->yaw) * f.zone->speed;
        return kVehMoveEase;
    }
    if (f.frozen) {
        ch->wantedVel.x = ch->wantedVel.z = 0.0f;
        rates[0] = rates[2] = 5.0f;
        return kVehMoveEase;
    }
    Veh_updateSpeedFraction(f);
    const float forward = f.player && Veh_fading() ? Level_FadeSpeed() : f.run * ch->speedFraction;
    float side = 0.0f;
    if (leap::In(f.ch, CharContextId_BarrelRoll)) {
        side = (ch->actionKind == 0 ? kVehBarrelSide : -kVehBarrelSide) * f.run;
    } else if (leap::In(f.ch, CharContextId_Glide)) {
        // When the glide control reports bit 0x4, its wanted velocity and rates stand as they are.
        // Otherwise only its sideways speed is used, as a local value that is rotated below.
        if (Glide_Control(ch, 0, f.pad, f.speed, rates) & 0x4)
            return kVehMoveOwnRates;
        side = ch->wantedVel.x;
    }
    // Built in the vehicle's own axes and turned by heading, the facing reached, so the vehicle
    // moves where it points and not where it was asked to turn. Water and lane slowing touch the
    // forward part only.
    const QoVec local = {side, ch->wantedVel.y, forward * Veh_waterFactor(f) * Veh_laneFactor(f)};
    QoVecRotateY(&ch->wantedVel, &local, ch->heading);
    return kVehMoveEase;
}

// ---- Step 13: the vertical channel ----

void Veh_vertical(VehFrame& f, const float* rates, VehMove move) {
    GameObject* ch = f.ch;
    const bool jumpHeld = f.pad && (f.pad->held & kPadInputJump);
    float rate = 0.0f;
    // A held jump comes first, so lift overrides both floating and the hover's descent.
    if (jumpHeld && f.liftHover) {
        ch->wantedVel.y = 0.7f * f.run * f.sLift;
        rate = 3.0f;
    } else if (leap::In(f.ch, CharContextId_Float)) {
        if (ch->floatTargetHeight == kGameObjectNoGround)
            return;
        // The float height refers to a point a fifth of the way up the box, not to its bottom. The
        // wanted speed is three times the gap, so it fades out on arrival.
        const float h = ch->boxMin.y + (ch->boxMax.y - ch->boxMin.y) * 0.2f;
        ch->wantedVel.y = (ch->floatTargetHeight - h) * 3.0f;
        rate = 10.0f;
    } else if (f.liftHover) {
        const float down = f.data->hoverDownSpeed;
        const float hover = f.data->hoverHeight;
        ch->wantedVel.y = down != 0.0f ? down : -0.7f * f.run;
        // Near the ground the steady descent becomes a spring about the hover height. With hover
        // 2, ground 0 and no down speed, a height of 1.5 wants 2 x 0.5 / 0.5 = 2 upward, 2 wants
        // 0, and 2.1 wants 0.4 downward.
        if (ch->groundY != kGameObjectNoGround && hover > 0.0f &&
            ch->pos.y - ch->groundY < 1.1f * hover) {
            const float push = down != 0.0f ? -down : 2.0f;
            ch->wantedVel.y = push * (ch->groundY + hover - ch->pos.y) / (0.25f * hover);
        }
        rate = 3.0f;
    } else if (move == kVehMoveOwnRates) {
        rate = rates[1];
    } else {
        return;
    }
    ch->vel.y = LerpFrameScaled(ch->vel.y, ch->wantedVel.y, rate);
}

void Veh_velocity(VehFrame& f) {
    GameObject* ch = f.ch;
    const float a = Veh_acceleration(f);
    float rates[3] = {a, a, a};
    const VehMove move = Veh_wantedVelocity(f, rates);
    if (move == kVehMoveAtRest)
        return;
    if (ch->surfaceKind == kVehSlowSurface) {
        ch->wantedVel.x *= 0.6f;
        ch->wantedVel.z *= 0.6f;
    }
    // The easing step may have changed rates[0], as a freeze does; z follows it, and the vertical
    // rate returns to the plain acceleration.
    if (move != kVehMoveOwnRates) {
        rates[1] = a;
        rates[2] = rates[0];
    }
    ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, rates[0]);
    ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, rates[2]);
    Veh_vertical(f, rates, move);
}

// ---- Step 14: the leans ----

float Veh_clampAngle(float a) { return std::clamp(a, -32767.0f, 32767.0f); }

uint16_t Veh_easeAngle(uint16_t from, float to, float rate) {
    // The angle is read as signed, so 0xFFF0 counts as -16 and eases through 0 instead of the long
    // way round. Clamping before and after keeps the result within 16 signed bits.
    const float eased = LerpFrameScaled(float(int16_t(from)), Veh_clampAngle(to), rate);
    return uint16_t(int16_t(QoFtoI(Veh_clampAngle(eased))));
}

void Veh_lean(VehFrame& f) {
    GameObject* ch = f.ch;
    const float dt = GameFrameTime;
    // Dividing this turn by the frame time makes the lean depend on the turn rate, not the frame
    // rate: 100 units in a fiftieth of a second is 5000 a second, and banking 0.2 leans by 1000. A
    // frame time of 0 is kept out of both divisions.
    const float turn = float(AngleDiff16(ch->prevHeading, ch->heading2));
    const float banking = f.data->banking;
    if (banking > 0.0f) {
        const bool level = ch->areaTurnTime > 0.0f || leap::In(f.ch, CharContextId_Turn) ||
                           leap::In(f.ch, CharContextId_Loop) ||
                           leap::In(f.ch, CharContextId_BarrelRoll);
        const float target = level || dt <= 0.0f ? 0.0f : turn * banking / dt;
        ch->bankAngle = Veh_easeAngle(ch->bankAngle, target, 5.0f);
    } else {
        ch->bankAngle = Veh_easeAngle(ch->bankAngle, 0.0f, 10.0f);
    }
    const float banking2 = f.data->banking2;
    const bool lean2 =
        f.player && (Areas_CurrentFlags() & kAreaFlagVehicle) && banking2 > 0.0f && dt > 0.0f;
    // Where the second lean does not apply it drops to 0 at once, while the first one eases back.
    ch->bank2Angle = lean2 ? Veh_easeAngle(ch->bank2Angle, turn * banking2 / dt, 5.0f) : 0;
    if ((f.data->flagWords[2] & kVehF3Helicopter) && !leap::In(f.ch, CharContextId_Loop) &&
        !leap::In(f.ch, CharContextId_Turn)) {
        const float mag = f.pad ? f.pad->stickMag : 0.0f;
        ch->tiltAngle =
            Veh_easeAngle(ch->tiltAngle, Veh_ratio(mag, f.run) * kVehHelicopterTilt, 3.0f);
    }
}

// Step 7: follow the first player; false when this is no follower.
bool Veh_follow(VehFrame& f) {
    GameObject* ch = f.ch;
    if (!(ch->followFlags & kCharFollowPlayer) || leap::In(f.ch, CharContextId_DropIn) ||
        leap::In(f.ch, CharContextId_DropOut))
        return false;
    // With no leader found the vehicle still counts as a follower: it keeps its facing and
    // velocity and the driving steps are skipped.
    if (GameObject* leader = Char_FollowPlayer(ch)) {
        ch->heading2 = ch->heading = leader->heading2;
        Veh_write(f, leader->heading2);
        ch->vel = leader->vel;
        ch->speedFraction = leader->speedFraction;
        ch->bankAngle = ch->bank2Angle = ch->tiltAngle = 0;
    }
    return true;
}

}  // namespace

float Vehicle_SpeedInput(float stickMag, const CharTypeData* owner, const CharTypeData& vehicle) {
    if (!owner)
        return stickMag;
    // A released stick never drives, whatever the owner's speeds.
    if (stickMag <= 0.0f)
        return 0.0f;
    // The stick is graded by the owner's speeds and answered with the vehicle's own: for an owner
    // with tiptoe 1, walk 2 and run 4, a stick of 3 gives the vehicle's walk speed.
    if (stickMag >= owner->runSpeed)
        return vehicle.runSpeed;
    if (stickMag >= owner->walkSpeed)
        return vehicle.walkSpeed;
    if (stickMag >= owner->tiptoeSpeed)
        return vehicle.tiptoeSpeed;
    return 0.0f;
}

uint16_t Vehicle_SideTrackClamp(uint16_t yaw, uint16_t axis, float speedFraction) {
    // The allowed angle to the track narrows from 60 degrees at rest to 30 at fraction 1 and 0 at
    // 2. The nearer end of the axis is the centre, so with axis 0 at rest a yaw of 67.5 degrees is
    // cut to 60 and one of 180 stays.
    float degrees = 60.0f - 30.0f * speedFraction;
    if (degrees < 0.0f)
        degrees = 0.0f;
    const int32_t limit = QoFtoI(degrees * kVehUnitsPerDegree);
    int32_t centre = axis;
    if (std::abs(AngleDiff16(axis, yaw)) > kVehQuarter)
        centre += kVehHalf;
    const int32_t d = AngleDiff16(centre, yaw);
    const int32_t kept = d > limit ? limit : (d < -limit ? -limit : d);
    return uint16_t(centre + kept);
}

float Vehicle_LaneFactor(float d, float r, bool otherDead) {
    const float gap = std::fabs(d) - 2.0f * r;
    if (gap <= 0.0f)
        return 1.0f;
    // Slowing starts beyond 2r and is full at 5r + 0.1. For r 2, a lead of 4 gives 1 and one of
    // 10.1 gives 0.25, or 0 when the other is dead. The 0.1 keeps the divisor above 0 when r is 0.
    const float k = std::fmin(gap / (5.0f * r + 0.1f - 2.0f * r), 1.0f);
    return 1.0f - (otherDead ? 1.0f : 0.75f) * k;
}

float Vehicle_DepthFactor(float r) {
    // Falls evenly from 1 to the floor at half depth and stays there: 0.25 gives 0.85, 0.5 and
    // deeper give 0.7.
    return r <= 0.5f ? 1.0f - 2.0f * r * (1.0f - kVehDepthFloor) : kVehDepthFloor;
}

void CharControl_Vehicle(GameObject* ch) {
    if (!ch)
        return;
    VehFrame f;
    Veh_gather(f, ch);
    Veh_attachedHeading(f);
    ch->followFlags &= ~kCharFollowImpulseTaken;
    f.onTrack = Vehicle_OnSideTrack(ch, &f.axis);
    ch->inSideView = f.onTrack ? 1 : 0;
    if (f.onTrack)
        ch->sideViewYaw = f.axis;
    // Cleared before the heading steps so that Veh_slope can set it afresh; a roll or pickup keeps
    // the old latch.
    if (!f.rollOrPickup)
        ch->areaFacingLatch = 0;
    ch->collisionYaw = 0xFFFF;
    if (!f.rollOrPickup && !leap::In(f.ch, CharContextId_Loop) &&
        !leap::In(f.ch, CharContextId_BarrelRoll) && ch->turnDelay > 0.0f)
        ch->turnDelay -= GameFrameTime;
    // A ridden vehicle with a pad source stands still unless a permission callback is set and
    // agrees; an unset callback counts as refusal. The attachment's heading has been applied by
    // then, but easing, leans and the checks at the end are skipped.
    if (ch->partner && ch->padSource && !(Vehicle_DrivePermission && Vehicle_DrivePermission(ch))) {
        ch->wantedVel = ch->vel = QoVec{0.0f, 0.0f, 0.0f};
        ch->turnDelay = ch->areaTurnTime = 0.0f;
        return;
    }
    if (!Veh_follow(f)) {
        // Side-view movement has already set the velocity, so the rest of the function, with its
        // checks, is left out for the frame.
        if (Veh_heading(f))
            return;
        // Runs after the steering so that sliding overrides the asked-for yaw, and before the
        // easing so that the override takes effect this frame.
        Veh_slope(f);
        ch->heading = uint16_t(
            AngleLerp16(ch->heading, ch->targetHeading, f.rateSet ? f.headingRate : 10.0f));
        ch->heading2 = ch->heading;
        Veh_velocity(f);
    }
    Veh_lean(f);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
    if ((Areas_CurrentFlags() & kAreaFlagVehicle) ||
        (ch->type && (ch->type->kindFlags & leap::kKindVehicle)))
        Vehicle_WallScrape(ch);
    ch->tetherFlags &= ~0x8u;
}
