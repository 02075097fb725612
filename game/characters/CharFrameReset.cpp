/*
 * Renews the state a character carries from one frame to the next and holds a few movement steps
 * built on the same fields. Char_FrameReset wipes old requests first and then derives new ones
 * from the pad, the ground and the wall contact. A skipped frame therefore leaves timers and taps
 * as they were. HeavyFall_WallTest feeds one of its timers and can also be called alone. The
 * follow, side-view and sock steps write headings or velocities directly, while the two
 * speed-fraction functions only compute a value. Angles are 16-bit, with 65536 units to a full
 * turn.
 */
#include "game/characters/CharFrameReset.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/frontend/PoseOffsetSeams.h"
#include "game/interactions/CharStateQueries.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cstring>

namespace {

// Bits the reset clears.
constexpr uint32_t kFrameResetAreaAlways = 0x100 | 0x200 | 0x400 | 0x400000 | 0x1000000;
constexpr uint32_t kFrameResetFollowAlways =
    0x10 | 0x2000000 | 0x4000000 | 0x8000000 | 0x10000000 | 0x20000000;
constexpr uint32_t kFrameResetControl2 = 0x8;
constexpr uint32_t kFrameResetTetherRequest = 0x4;
constexpr uint32_t kFrameResetTetherSlowed = 0x2;  // set while water slows the character
constexpr uint32_t kFrameResetFollowBlockWanted = 0x400000;
constexpr uint32_t kFrameResetFollowFrame = 0x4;
constexpr uint32_t kFrameResetFollowShooting = 0x1000;  // kept while in "Shoot"
constexpr uint32_t kFrameResetFollowDirectHit = 0x8000;
constexpr uint32_t kFrameResetAreaTaps =
    kCharAreaActionTap | kCharAreaSpecialTap | kCharAreaTagTap | 0x80000;
// Cleared as the last step of the reset, so these bits still stand while the earlier steps run.
constexpr uint32_t kFrameResetAreaLate = 0x800000 | 0x2000000;
// Types whose hover phase carries over: type flag bits, definition kind.
constexpr uint32_t kFrameResetHoverKinds = 0x40 | 0x8000;
constexpr uint8_t kFrameResetHoverGroup = 20;
constexpr float kFrameResetJitter = 0.015f;
// Seconds loaded into spinHoldTime on every stepped frame on the ground. After take-off it runs
// down, and Anim_FallOrDefault shows no ordinary fall until it reaches zero. A slide sets it to 0,
// so leaving the ground from a slide gets no grace.
constexpr float kFrameResetGroundGrace = 0.2f;
// The wall test reloads this time on each stepped frame it succeeds, so heavyFallTime outlasts the
// last contact by about 0.1 s and a single missed frame does not end it.
constexpr float kFrameResetHeavyFall = 0.1f;
// The rider's pilot speed makes the vehicle's speed share; the sync bit
// makes a rider follow the vehicle's turn-about.
constexpr uint32_t kFrameResetPilotSkill = 1u << 31;      // flag word 4: "use_pilot_skill"
constexpr uint32_t kFrameResetSyncRider = 1u << 11;       // flag word 4: "sync_rider_anims"
constexpr uint32_t kFrameResetNoIdling = 0x80000000u;     // scheduleFlags
constexpr uint32_t kFrameResetAISockMove = 0x40000;       // the AI's movement flags
constexpr uint32_t kFrameResetSpeedScaleRef = 0x4000000;  // scheduleFlags
constexpr int32_t kFrameResetSideTurned = 10922;          // 60 degrees

bool FrameReset_player(const GameObject* ch) { return leap::IsPlayer(ch); }

// Scales a 16-bit draw to the range -0.015 to 0.015: a draw of 0 gives -0.015 and 65535 gives
// 0.015. The reset calls it once per axis, so the three offsets are independent.
float FrameReset_draw() { return float(Rand16()) / 65535.0f * 0.03f - kFrameResetJitter; }

// The hand colours: the type's streak colours, which the extras override for
// a character with a player slot.
void FrameReset_handColours(GameObject* ch) {
    // Without type data all four colours become -1. An entry of -1 stays -1 whatever cheat or
    // power-up is on, because the overrides recolour existing streaks and never add one.
    const CharTypeData* data = leap::Data(ch);
    const bool slot = ch->playerIndex >= 0;
    const bool umbrane = slot && Cheats_IsActiveByName("CHEAT_UMBRANE");
    const bool glaives =
        slot && (Cheats_IsActiveByName("CHEAT_SUPERGLAIVES") || ch->powerUpTime > 0.0f);
    for (int32_t i = 0; i < 4; ++i) {
        ch->bladeColour[i] = -1;
        // The cast to int8_t makes a stored byte of 255 compare equal to -1.
        const int8_t own = data ? int8_t(data->streakColours[i]) : int8_t(-1);
        if (own == -1)
            ch->handColour[i] = -1;
        else
            ch->handColour[i] = umbrane ? 0 : glaives ? 3 : own;
    }
}

// One row per button. The member pointer lets a single loop drive three separate hold timers, so a
// further button needs only a row with its own timer and bits.
struct FrameResetButton {
    uint32_t button;
    float GameObject::*hold;
    uint32_t tap;
    uint32_t ignore;
};

// Turns the pad into hold times and taps. A tap is raised on release, not on the press: letting go
// after 0.2 s taps with any of the buttons, while 0.3 s is too long for action and special but
// still a tap for the tag button. The reset must have cleared the old tap bits first, since the
// release branch only sets them.
void FrameReset_buttons(GameObject* ch) {
    // Without an input object both masks are 0, so a hold in progress ends just as a release would
    // end it.
    const uint32_t held = ch->input ? ch->input->held : 0u;
    const uint32_t pressed = ch->input ? ch->input->pressed : 0u;
    const float tagLimit =
        Builder_LevelAllowsBuilder(nullptr) ? kCharTagTapLimitBuilder : kCharTagTapLimit;
    const FrameResetButton buttons[] = {
        {kCharActionButton, &GameObject::whipHoldTimeAlt, kCharAreaActionTap,
         kCharAreaActionIgnore},
        {kCharSpecialButton, &GameObject::whipHoldTime, kCharAreaSpecialTap,
         kCharAreaSpecialIgnore},
        {kCharFourthButton, &GameObject::tagHoldTime, kCharAreaTagTap, kCharAreaTagIgnore},
    };
    // At any fade level other than zero the holds are dropped and the ignore bits set. A button
    // held down through the fade then does nothing afterwards until it is pressed anew.
    if (Fade_GetLevel() != 0.0f) {
        for (const FrameResetButton& b : buttons) {
            ch->*b.hold = 0.0f;
            ch->areaFlags = (ch->areaFlags & ~b.tap) | b.ignore;
        }
        return;
    }
    for (const FrameResetButton& b : buttons) {
        float& hold = ch->*b.hold;
        const float limit = b.button == kCharFourthButton ? tagLimit : kCharTapLimit;
        // A fresh press lifts the ignore bit, but the hold stays 0 for that frame and starts
        // counting on the next stepped one.
        if (ch->areaFlags & b.ignore) {
            hold = 0.0f;
            ch->areaFlags &= ~b.tap;
            if (pressed & b.button)
                ch->areaFlags &= ~b.ignore;
        } else if (held & b.button) {
            hold += GameFrameTime;
        } else {
            if (hold > 0.0f && hold < limit)
                ch->areaFlags |= b.tap;
            hold = 0.0f;
        }
    }
}

bool FrameReset_vehicleArea() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }

}  // namespace

// The order of the steps matters. Old taps go in step 6 before step 12 raises new ones, and step 9
// works from groundY and the stored contact, so it does not need the height that step 10 renews.
void Char_FrameReset(GameObject* ch) {
    if (!ch)
        return;
    // 1. Always.
    ch->areaFlags &= ~kFrameResetAreaAlways;
    ch->followFlags &= ~kFrameResetFollowAlways;
    ch->controlFlags2 &= ~kFrameResetControl2;
    ch->tetherFlags &= ~kFrameResetTetherRequest;
    ch->handEffectLocator = ch->attachedBolt = ch->attachedBoltLocator = ch->glowIndex = -1;
    ch->boomerangLaunch = 0;
    Char_PoseOffsetSeeks(ch, 0);
    // 2.
    if (!(ch->scheduleFlags & kCharScheduleStepped))
        return;
    // 3.
    ch->followFlags &= ~kFrameResetFollowBlockWanted;
    ch->jitter.x = FrameReset_draw();
    ch->jitter.y = FrameReset_draw();
    ch->jitter.z = FrameReset_draw();
    ch->followFlags &= ~kFrameResetFollowFrame;
    // 4.
    ch->blockObject = nullptr;
    // These pointers last at most from one stepped frame to the next, so whatever needs a threat
    // has to set it again after the reset.
    ch->threatCombo = ch->threatPunch = ch->threatItem = ch->threatWhip = nullptr;
    ch->threatObject = nullptr;
    if (!leap::In(ch, CharContextId_Shoot))
        ch->followFlags &= ~kFrameResetFollowShooting;
    ch->followFlags &= ~kFrameResetFollowDirectHit;
    // 5.
    ch->hoverLift = 0.0f;
    ch->glowOn = 1;
    ch->interactFrameTarget = nullptr;
    const CharTypeData* data = leap::Data(ch);
    // The hover phase restarts at 0 unless the type's kind bits or its group keep it.
    // Char_CheckFallLanding does nothing while the phase is not 0.
    if (!(CharType_KindFlags(ch->type) & kFrameResetHoverKinds) &&
        !(data && data->group == kFrameResetHoverGroup))
        ch->hoverPhase = 0;
    if (ch->beamLight >= 0)
        rtlEnable(ch->beamLight, 0);
    // 6.
    ch->areaFlags &= ~kFrameResetAreaTaps;
    ch->lookCount = 0;
    // 7.
    if (ch->slowTime > 0.0f)
        ch->tetherFlags |= kFrameResetTetherSlowed;
    else
        ch->tetherFlags &= ~kFrameResetTetherSlowed;
    // 8.
    if (leap::In(ch, CharContextId_Slide))
        ch->spinHoldTime = 0.0f;
    else if (ch->onGround)
        ch->spinHoldTime = kFrameResetGroundGrace;
    else if (ch->spinHoldTime > 0.0f)
        ch->spinHoldTime -= GameFrameTime;
    // 9.
    if (FrameReset_player(ch) && HeavyFall_WallTest(ch))
        ch->heavyFallTime = kFrameResetHeavyFall;
    else if (ch->heavyFallTime > 0.0f)
        ch->heavyFallTime -= GameFrameTime;
    // 10.
    Char_IsNearGround(ch, 1.0f, &ch->heightAboveGround, nullptr);
    // 11.
    FrameReset_handColours(ch);
    // 12.
    FrameReset_buttons(ch);
    // 13.
    ch->areaFlags &= ~kFrameResetAreaLate;
}

// Cheap state tests come first and the geometry last. The contact is the stored one, so the result
// is only as fresh as lastContact and contactValid.
int32_t HeavyFall_WallTest(GameObject* ch) {
    if (!ch || FrameReset_vehicleArea() || !FrameReset_player(ch))
        return 0;
    if (leap::In(ch, CharContextId_Slide))
        return 0;
    // In a jump the answer is 0 while the state timer is below half of jumpAirTime, for example
    // below 0.3 when that time is 0.6.
    if (leap::In(ch, CharContextId_Jump) && ch->ctx.ctxTimer < leap::D(ch).jumpAirTime * 0.5f)
        return 0;
    const bool pushed = leap::StickPushed(ch);
    if (!pushed && ch->vel.x == 0.0f && ch->vel.z == 0.0f)
        return 0;
    if ((ch->onGround & 0x2) || !ch->contactValid)
        return 0;
    // The contact record: the normal, then the point.
    float contact[6];
    // Keeps the copy below from reading past the field if lastContact ever shrinks under six
    // floats.
    static_assert(sizeof ch->lastContact >= sizeof contact);
    std::memcpy(contact, ch->lastContact, sizeof contact);
    // 0x6000 is 135 degrees, whose sine is about 0.707. With a unit normal this accepts faces
    // steeper than 45 degrees that still lean upwards; vertical walls and overhangs fail the first
    // half.
    if (!(contact[1] > 0.0f && contact[1] < QoSinAng(0x6000)))
        return 0;
    // The box bottom must clear the ground by a sixth of the collision height (0.035 / 0.21): a
    // height of 0.42 needs more than 0.07.
    if (!(ch->boxMin.y > ch->groundY + ch->collisionHeight * 0.035f / 0.21f))
        return 0;
    float dx, dz;
    // The stick decides the direction when it is pushed, and the motion otherwise. Sine goes to x
    // and cosine to z, so heading 0 points along +z.
    if (pushed) {
        dx = QoSinAng(ch->targetHeading);
        dz = QoCosAng(ch->targetHeading);
    } else {
        // The early return for no stick and no horizontal speed keeps a standing character out of
        // this division.
        const float length = QoSqrt(ch->vel.x * ch->vel.x + ch->vel.z * ch->vel.z);
        dx = ch->vel.x / length;
        dz = ch->vel.z / length;
    }
    // The dot product is positive when the contact point lies ahead in the ground plane. Facing
    // +x, a point 0.1 further along x gives 1 and one 0.1 behind gives 0.
    return (contact[3] - ch->pos.x) * dx + (contact[5] - ch->pos.z) * dz > 0.0f ? 1 : 0;
}

GameObject* Char_FollowPlayer(GameObject* ch) {
    if (!ch)
        return nullptr;
    GameObject* leader = nullptr;
    for (GameObject* p : PlayerCharacters) {
        if (p && FrameReset_player(p)) {
            leader = p;
            break;
        }
    }
    // The stop and the end of the turn delays apply even without a leader; only the facing and the
    // move depend on one.
    ch->wantedVel = QoVec{0.0f, 0.0f, 0.0f};
    ch->vel = QoVec{0.0f, 0.0f, 0.0f};
    if (leader) {
        ch->heading2 = ch->heading = leader->heading2;
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->targetHeading = leader->heading2;
        Char_SetPosition(ch, &leader->pos);
        Char_UpdateCentre(ch);
    }
    ch->turnDelay = 0.0f;
    ch->areaTurnTime = 0.0f;
    return leader;
}

// While a turn-about is running the stick is not read, so a side once chosen holds until the anim
// is over. The return value is worked out on every call, turning or not.
int32_t SideView_Face(GameObject* ch, PadInput* pad) {
    if (!ch)
        return 0;
    const int32_t turnAnim = ch->sideTurnAnim;
    const bool hasTurn = leap::Has(ch, turnAnim);
    const bool turning =
        leap::In(ch, CharContextId_SideViewTurn) || (hasTurn && leap::Playing(ch, turnAnim));
    if (!turning) {
        const uint32_t before = ch->objectFlags & kCharObjectSideNegative;
        uint32_t side = before;
        if (pad && pad->stickMag > 0.0f) {
            // The stick picks a side as the screen shows it; a camera that
            // looks along the axis the other way round swaps the sides.
            const uint16_t a = pad->stickAngle;
            int32_t chosen = -1;
            // The limits are 30 to 150 degrees for one side and 210 to 330 for the other. The
            // 60-degree gaps around 0 and 180 keep the current side, so a stick pushed nearly
            // straight up or down does not flip the character.
            if (a > 5461 && a < 27306)
                chosen = 0;
            else if (a > 38229 && a < 60074)
                chosen = 1;
            if (chosen >= 0) {
                const GameCamera* camera = Char_GetViewCamera(ch);
                if (camera && AngleDiff16(camera->yaw, ch->sideViewYaw) < 0)
                    chosen ^= 1;
                side = chosen ? kCharObjectSideNegative : 0u;
            }
        }
        ch->objectFlags = (ch->objectFlags & ~kCharObjectSideNegative) | side;
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->targetHeading = uint16_t(ch->sideViewYaw + (side ? 0x8000 : 0));
        // A type without the turn anim skips this block: its target facing has changed, but
        // heading and heading2 are not snapped to it here.
        if (side != before && hasTurn && CharContextId_SideViewTurn != -1) {
            ch->heading = ch->heading2 = ch->targetHeading;
            Char_EnterContext(ch, CharContextId_SideViewTurn, turnAnim);
            ch->ctx.ctxTimer = leap::AnimLength(ch, turnAnim);
            CharAnimPlayer_SetAnim(&ch->anim, turnAnim);
            GameObject* rider = ch->partner;
            if (rider && leap::TypeFlag(ch, 4, kFrameResetSyncRider)) {
                // The rider takes the snapped facing and a copy of the vehicle's anim player after
                // the new anim is set, so both start the turn at the same point.
                rider->heading = rider->heading2 = ch->targetHeading;
                CharAnimPlayer_CopyFrom(&rider->anim, &ch->anim);
            }
        }
    }
    const int32_t off = AngleDiff16(ch->heading, ch->targetHeading);
    return (off < 0 ? -off : off) > kFrameResetSideTurned ? 1 : 0;
}

// Special moves count as full run speed. Otherwise x is either stretched so that idle speed means
// standstill, or raised to at least idle speed. With run 10, idle 4 and x 7, the stretched form
// gives 0.5 and the other 0.7, before the pilot share. Negative results become 0, but an x above
// run speed is not capped.
float Vehicle_SpeedFractionTarget(GameObject* ch, float x) {
    const CharTypeData* data = ch ? leap::Data(ch) : nullptr;
    if (!data)
        return 0.0f;
    const float run = data->runSpeed;
    const float idle = data->idleSpeed;
    if (Char_InCombatRollOrDetonatorPickup(ch) || leap::In(ch, CharContextId_Loop) ||
        leap::In(ch, CharContextId_BarrelRoll)) {
        x = run;
    } else if (!FrameReset_player(ch) || (Game_BuilderArea && !ch->inSideView) ||
               (ch->scheduleFlags & kFrameResetNoIdling)) {
        float t;
        // Equal run and idle speeds would divide by zero, so x is then measured against run speed
        // alone.
        if (run != idle)
            t = (x - idle) / (run - idle);
        else
            t = run > 0.0f ? x / run : 1.0f;
        x = run * t;
    } else if (x < idle) {
        x = idle;
    }
    if (x < 0.0f)
        x = 0.0f;
    float share = 1.0f;
    // The constants count flag words from 1, so word 4 is index 3. The skill is a percentage: 80
    // scales the result by 0.8. A rider value of -1 falls back to the vehicle's own entry.
    if ((data->flagWords[3] & kFrameResetPilotSkill) && ch->partner) {
        const CharTypeData* rider = leap::Data(ch->partner);
        int32_t c = rider ? int8_t(rider->pilotSkill[0]) : -1;
        if (c == -1)
            c = int8_t(data->pilotSkill[0]);
        share = float(c) / 100.0f;
    }
    return run > 0.0f ? share * x / run : 0.0f;
}

float Players_AverageSpeedFraction() {
    if (!FrameReset_vehicleArea())
        return 0.0f;
    float sum = 0.0f;
    int32_t count = 0;
    for (const GameObject* p : PlayerCharacters) {
        if (p && FrameReset_player(p)) {
            sum += p->speedFraction;
            ++count;
        }
    }
    // With one player the sum is already the mean, and with none it is 0; both still pass the
    // floor. Fractions 0.1 and 0.3 average 0.2 and return 0.25.
    const float mean = count > 1 ? sum / float(count) : sum;
    return mean > 0.25f ? mean : 0.25f;
}

void Char_UseSockSpeed(GameObject* ch, int32_t apply, int32_t) {
    if (!ch)
        return;
    // Cleared before the checks, so each early exit below leaves sockSpeed at 0 and the velocities
    // untouched.
    ch->sockSpeed = 0.0f;
    const SockSet* socks = WorldInfo_Current ? WorldInfo_Current->sockSet : nullptr;
    const int32_t index = ch->sockIndex;
    if (!apply || !socks || index < 0 || index >= socks->header.count || index >= kSockMax)
        return;
    const float speed = socks->records[index].currentSpeed;
    if (speed == 0.0f)
        return;
    ch->sockSpeed = speed;
    const float scale = (ch->scheduleFlags & kFrameResetSpeedScaleRef) && ch->speedScaleRef
                            ? *ch->speedScaleRef
                            : ch->speedScale;
    // The motion starts along +z, is pitched about x and then turned about y; the other order
    // would tilt it about the wrong axis. sockSpeed keeps the unscaled value: speed 2 at scale 1.5
    // stores 2 and moves at 3.
    const QoVec v = {0.0f, 0.0f, scale * speed};
    QoVec pitched;
    QoVecRotateX(&pitched, &v, ch->sockPitch);
    QoVecRotateY(&ch->vel, &pitched, ch->sideViewYaw);
    ch->wantedVel = ch->vel;
    ch->ai.moveFlags &= ~kFrameResetAISockMove;
}

void Puppet_Tick(GameObject* ch) {
    // The count is not clamped and goes on below zero for as long as the state lasts.
    if (ch && leap::In(ch, CharContextId_Puppet))
        ch->ctx.ctxTimer -= GameFrameTime;
}
