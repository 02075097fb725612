/*
 * Turns the pad, the current state and the shown anim into one frame of facing, velocity and lean.
 * CharControl_OnFoot gathers an OnFootFrame, and the helpers hand their decisions on through it.
 * The facing rules choose targetHeading, OnFoot_turn moves the heading toward it, and the velocity
 * step picks one source for wantedVel and eases vel toward it. That order matters, because the
 * velocity reads the heading, the target and the backwards flag of the same frame. Side-view
 * characters take another route for target and velocity, and a character that follows a player
 * copies its leader and leaves early.
 */
#include "game/characters/CharOnFoot.h"
#include "game/gizmokinds/BlowUp.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharOnFootSeams.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharStateControls.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTurn.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Climb.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/TractorBeam.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/Water.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

namespace {

// Type flag bits the control reads (flagWords[0] is flag word 1).
constexpr uint32_t kOnFootAbilTurningCircle = 0x100;  // ability word: "turning_circle"
constexpr uint32_t kOnFootF1DontTurn = 1u << 12;      // flag word 1: "dont_turn"
constexpr uint32_t kOnFootF2DirectLand = 1u << 0;  // flag word 2: "combat_roll" "can_direct_land"
constexpr uint32_t kOnFootF2HoverWings = 1u << 8;  // flag word 2: "hover_wings"
constexpr uint32_t kOnFootF2GrabberControl = 1u << 27;  // flag word 2: "grabber_control"
constexpr uint32_t kOnFootF3ShootCircle = 1u << 23;     // flag word 3: "shoot_turning_circle"
constexpr uint32_t kOnFootF4SideView = 1u << 10;        // flag word 4: "side_view"

// Row flags of the character-state table.
constexpr uint32_t kOnFootRowFaceVelocity = 0x40;
constexpr uint32_t kOnFootRowPushFacing = 0x2000;
constexpr uint32_t kOnFootRowFaceCamera = 0x4000;
// Makes OnFoot_turn use CharTurnAtRate, and makes the stick move the character along its present
// heading instead of along the stick, unless it strafes.
constexpr uint32_t kOnFootRow2Eases = 0x2;
constexpr uint32_t kOnFootRow2NoRootMotion = 0x4000;

// While this bit is set, OnFoot_vertical leaves wantedVel.y as it stood instead of zeroing it when
// there is no lift control.
constexpr uint32_t kOnFootKeepVertical = 0x10;  // touchFlags
constexpr uint32_t kOnFootPartyAbilityAnim = 0x40000000u;

// A full turn is 65536 units, so this is just under 150 degrees. From a target of 0, a stick at
// 0x7000 (28672) starts the wait and one at 0x6000 (24576) does not.
constexpr int32_t kOnFootReversal = 27306;  // a stick reversal sharper than this waits
constexpr float kOnFootReversalDelay = 0.2f;
constexpr int32_t kOnFootZipDownSound = 153;
constexpr float kOnFootSpeedUpRate = 5.0f;
constexpr float kOnFootSpeedUpMax = 5.0f;

// One call's view of the character.
struct OnFootFrame {
    GameObject* ch;
    const CharTypeData* data;
    const CharContextDef* row;
    // Both stay 0 when the state has no row, so every row flag test then fails.
    uint32_t flags, flags2;
    PadInput* pad;
    GameObject* owner;
    int32_t anim;  // the anim shown, -1 none
    bool sideView, builderMode, editing;
    bool pushed;    // the stick is pushed
    bool frozen;    // "Frozen" or the frozen flag
    bool mayWrite;  // the target facing may be written
    bool turningCircle;
    bool strafe;
    bool backwards;  // walking backwards this frame
    float speed;     // the speed input
    float runSpeed;  // the type's "run_speed"
    uint16_t stick;  // the stick's world yaw
    // Set by the target-facing rules.
    bool factorSet;
    // Replaces the type's blended turn rate in OnFoot_turn, but only while factorSet is true:
    // 0.333 gives a rate of 8 * 0.333 = 2.664.
    float factor;
    // The frame's OnFoot_turn call is left out when this is set, and with it the backwards
    // handling, so backwards stays false.
    bool skipTurn;
};

uint16_t OnFoot_yawTo(const QoVec& from, const QoVec& to) {
    return YawOfDirection(to.x - from.x, to.z - from.z);
}

// a / b, or 0 when b is 0 (a type whose speed is 0 gives no NaN).
float OnFoot_ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Works in 32 bits, so a difference of exactly half a turn, -32768, becomes 32768 without
// overflow.
int32_t OnFoot_abs(int32_t a) { return a < 0 ? -a : a; }

bool OnFoot_falling(const OnFootFrame& f) { return f.anim == kAnimFall; }

bool OnFoot_walking(const OnFootFrame& f) {
    // The test for 0 or more keeps a character without an anim (-1) from counting as walking
    // should the lookup of the second walk also give -1.
    return f.anim == kAnimWalk || (f.anim >= 0 && f.anim == leap::Anim("walk2"));
}

void OnFoot_write(OnFootFrame& f, uint16_t yaw) {
    if (f.mayWrite)
        f.ch->targetHeading = yaw;
}

// Faces the action partner; false without one.
bool OnFoot_facePartner(OnFootFrame& f) {
    const GameObject* partner = f.ch->ctx.ctxTarget;
    if (!partner)
        return false;
    // The answer says that a partner exists, not that the target changed: with the heading locked
    // the write does nothing, yet the caller's rule still counts as matched.
    OnFoot_write(f, OnFoot_yawTo(f.ch->pos, partner->pos));
    return true;
}

// ---- What the frame reads: pad, owner, modes and the speed input ----

void OnFoot_gather(OnFootFrame& f, GameObject* ch) {
    // Clears last frame's answers as well. Without a pad, and outside arcade play, speed therefore
    // stays 0, and factorSet and skipTurn start false for the facing rules.
    f = OnFootFrame{};
    f.ch = ch;
    f.data = CharType_Data(ch->type);
    f.row = CharContext_Row(ch->ctx.contextId);
    f.flags = f.row ? f.row->ctxFlags : 0u;
    f.flags2 = f.row ? f.row->ctxFlags2 : 0u;
    f.anim = CharAnimPlayer_GetAnim(&ch->anim);
    f.sideView = Char_InSideViewSection(ch);
    f.builderMode = f.data && f.data->builderAbilities != 0 &&
                    (f.data->flagWords[0] & kCharTypeLiftHover) &&
                    Builder_LevelAllowsBuilder(nullptr);
    f.editing = Builder_IsEditing(ch);
    f.pad = Char_GetPadAndOwner(ch, &f.owner);
    f.pushed = f.pad && f.pad->stickMag > 0.0f;
    f.frozen = leap::In(ch, CharContextId_Frozen) || ch->frozenFlag;
    f.mayWrite = !(ch->modeFlags & kModeFlagHeadingLocked);
    f.turningCircle = f.data && (f.data->abilities & kOnFootAbilTurningCircle);
    f.strafe = leap::In(ch, CharContextId_Slide) || (ch->onFootFlags & kOnFootStrafe) ||
               (leap::In(ch, CharContextId_MagicPush) && (ch->followFlags & kCharFollowPushAim));
    f.runSpeed = f.data ? f.data->runSpeed : 0.0f;
    if (Arcade_On) {
        f.speed = ArcadeManager_PairSpeed(ch, f.owner);
    } else if (f.pad) {
        const CharTypeData* ownerData = f.owner ? CharType_Data(f.owner->type) : nullptr;
        // Scales the stick by the owner's run speed and then to this character's. A stickMag of
        // 1.5 from an owner who runs at 3 gives half speed, which is 1.0 for a character that runs
        // at 2. Without an owner record the ratio, and so the speed, is 0.
        f.speed =
            OnFoot_ratio(f.pad->stickMag, ownerData ? ownerData->runSpeed : 0.0f) * f.runSpeed;
    }
    f.stick = uint16_t(ControlAngleToWorldYaw(ch, f.pad));
}

// ---- Pose and head look ----

void OnFoot_pose(OnFootFrame& f) {
    GameObject* ch = f.ch;
    const uint32_t kind = CharType_KindFlags(ch->type);
    if (leap::In(ch, CharContextId_Slide) && f.data &&
        (f.data->abilities & kCharAbilitySlideTilt)) {
        ch->matrixMode = 2;
    } else if ((kind & kCharTypeKindZipUp) && !(kind & kCharTypeKindOrientate)) {
        // In this mode the look is zeroed at once and matrixMode is left alone; in the others the
        // look eases back to 0.
        if (ch->ctx.ctxKind == 1) {
            ch->lookYaw = ch->lookPitch = 0;
            return;
        }
        ch->matrixMode = 0;
        ch->lookYaw = uint16_t(AngleLerp16(ch->lookYaw, 0, 8.0f));
        ch->lookPitch = uint16_t(AngleLerp16(ch->lookPitch, 0, 8.0f));
    } else if (leap::In(ch, CharContextId_Climb) && ch->ctx.ctxStage == kClimbKindFree) {
        FreeClimb_OrientOnWall(ch);
    } else if (leap::In(ch, CharContextId_Hang) && ch->ctx.ctxStage == kClimbKindFree &&
               Char_IsFreeClimber(ch)) {
        FreeClimb_OrientUnderCeiling(ch);
    } else if (f.data && (f.data->flagWords[1] & kOnFootF2GrabberControl)) {
        // No grabber exists in a level yet: the look eases back to rest.
        ch->matrixMode = 2;
        ch->lookYaw = uint16_t(AngleLerp16(ch->lookYaw, 0, 8.0f));
        ch->lookPitch = uint16_t(AngleLerp16(ch->lookPitch, 0, 8.0f));
    }
}

// ---- The target facing by state (first matching rule) ----

bool OnFoot_keepsFacing(const OnFootFrame& f) {
    // A true answer ends the rules with targetHeading unchanged. OnFoot_turn still runs
    // afterwards, so a character can go on turning toward the target it already had.
    const GameObject* ch = f.ch;
    const int32_t* const kept[] = {
        &CharContextId_Greet,   &CharContextId_Flatten,  &CharContextId_TakeHit,
        &CharContextId_Stunned, &CharContextId_Teleport, &CharContextId_DigIt,
        &CharContextId_BigJump, &CharContextId_GetIn,    &CharContextId_Activate,
        &CharContextId_ZipUp,   &CharContextId_ZipDown,
    };
    for (const int32_t* id : kept)
        if (leap::In(ch, *id))
            return true;
    if (leap::In(ch, CharContextId_Deactivated))
        return true;
    const int32_t mode = ch->ctx.ctxKind;
    // Context bit 0x8000 gives steering back to a jump in one of these modes; OnFoot_stickSteers
    // tests the same bit, so the two must stay in step.
    if (leap::In(ch, CharContextId_Jump) && (mode == 6 || mode == 7 || mode == 9) &&
        !(ch->ctx.ctxBits & 0x8000))
        return true;
    if (leap::In(ch, CharContextId_LandCombatRoll) && !leap::Has(ch, "combatroll_fire") &&
        !(f.data && (f.data->flagWords[1] & kOnFootF2DirectLand)))
        return true;
    if (OnFoot_falling(f) && !(ch->onFootFlags & kOnFootAirControl))
        return true;
    if ((leap::In(ch, CharContextId_Grapple) || leap::In(ch, CharContextId_GrappleBoomerang) ||
         leap::In(ch, CharContextId_GrappleCatch)) &&
        ch->actionKind == 1)
        return true;
    if (f.data && (f.data->flagWords[0] & kOnFootF1DontTurn))
        return true;
    return (ch->onFootFlags & kOnFootNoSteer) != 0;
}

// The stick rule's conditions.
bool OnFoot_stickSteers(const OnFootFrame& f) {
    const GameObject* ch = f.ch;
    // A running turnDelay blocks the stick here, which is what holds the old target while
    // CharControl_OnFoot waits out a sharp reversal.
    if (!f.pushed || ch->turnDelay > 0.0f || leap::In(ch, CharContextId_HoverUp) ||
        (ch->onFootFlags & kOnFootPinned))
        return false;
    const bool reverse =
        leap::In(ch, CharContextId_BackFlip) && (ch->onFootFlags & kOnFootBackFlipReverse);
    // Rows that forbid stick turning still allow it while something is carried and during a
    // reversed back flip, whose target is the stick plus half a turn.
    if ((f.flags & kCtxFlagStickNoTurn) && !SuperCarry_IsCarrying(ch) && !reverse)
        return false;
    if (leap::In(ch, CharContextId_Jump)) {
        const int32_t mode = ch->ctx.ctxKind;
        return mode == 0 || mode == 5 || mode == 8 || (ch->ctx.ctxBits & 0x8000);
    }
    return true;
}

// Runs an aim hook; true when it finished the rule (the turn is skipped).
bool OnFoot_aim(OnFootFrame& f, int32_t hook) {
    return (CharOnFoot_AimHook(hook, f.ch, f.stick, f.speed) & kOnFootAimDone) != 0;
}

void OnFoot_targetByState(OnFootFrame& f) {
    GameObject* ch = f.ch;
    const uint32_t bits = ch->ctx.ctxBits;
    // Only the horizontal velocity has a direction to face. When both parts are 0 there is none,
    // so the later rules decide instead.
    if ((f.flags & kOnFootRowFaceVelocity) && (ch->vel.x != 0.0f || ch->vel.z != 0.0f)) {
        OnFoot_write(f, YawOfDirection(ch->vel.x, ch->vel.z));
        return;
    }
    if ((f.flags & kOnFootRowFaceCamera) && ch->gameCamera) {
        // Half a turn from the camera's yaw; the cast wraps the result back into 16 bits, so
        // 0x2000 becomes 0xA000.
        OnFoot_write(f, uint16_t(ch->gameCamera->yaw - 0x8000));
        return;
    }
    if (f.data && (f.data->flagWords[1] & kOnFootF2GrabberControl))
        return;  // no grabber in the level: unchanged
    if (OnFoot_keepsFacing(f))
        return;
    if (leap::In(ch, CharContextId_MagicPush) && (ch->charFlags & kCharFlagPlayerControlled) &&
        !(ch->followFlags & kCharFollowPushLock)) {
        // Set before the early returns, so the slow rate holds for whichever rule ends up choosing
        // the target, including a later one when there is no partner. It also sends a character
        // that does not strafe through CharTurnAtRate.
        f.factorSet = true;
        f.factor = 0.333f;
        if (ch->followFlags & kCharFollowPushAim)
            return;
        if (ch->actionKind == 1) {
            OnFoot_write(f, f.stick);
            return;
        }
        if (OnFoot_facePartner(f))
            return;
        // No push target: the later rules decide.
    }
    if (leap::In(ch, CharContextId_Sonar)) {
        // A finished hook skips the ordinary turn too. With an unfinished one the rules still end
        // here, and the turn runs toward whatever targetHeading holds.
        f.skipTurn = OnFoot_aim(f, kOnFootAimSonar);
        return;
    }
    if (leap::In(ch, CharContextId_MagicPushed)) {
        if (ch->ctx.ctxKind == 5 && OnFoot_facePartner(f))
            return;
        f.skipTurn = OnFoot_aim(f, kOnFootAimMagicPushed);
        return;
    }
    if ((leap::In(ch, CharContextId_Zap) || leap::In(ch, CharContextId_MagicPush)) &&
        OnFoot_facePartner(f))
        return;
    if (leap::In(ch, CharContextId_ForcedBack)) {
        // Without a partner the character faces the state's first stored point.
        if (!OnFoot_facePartner(f))
            OnFoot_write(f, OnFoot_yawTo(ch->pos, ch->ctx.ctxPoints[0]));
        return;
    }
    if (leap::In(ch, CharContextId_Magic) || leap::In(ch, CharContextId_MagicThrow)) {
        OnFoot_write(f, ch->actionStartYaw);
        return;
    }
    // For these three states a finished hook ends the rules but leaves skipTurn false, so the
    // ordinary turn still follows. An unfinished hook lets the later rules have their say.
    if (leap::In(ch, CharContextId_BuildIt) && OnFoot_aim(f, kOnFootAimBuildIt))
        return;
    if (leap::In(ch, CharContextId_SpellIt) && OnFoot_aim(f, kOnFootAimSpellIt))
        return;
    if (leap::In(ch, CharContextId_StackEm) && OnFoot_aim(f, kOnFootAimStackEm))
        return;
    if (leap::In(ch, CharContextId_Swipe) && !(bits & 0x40) && OnFoot_facePartner(f)) {
        // OnFoot_facePartner has just written the yaw to the partner, so adding half a turn makes
        // the character face away from it. With the heading locked neither write takes effect.
        OnFoot_write(f, uint16_t(ch->targetHeading + 0x8000));
        return;
    }
    if (leap::In(ch, CharContextId_Slide)) {
        // The hook's answer is not used: the rules end here either way and the turn still runs.
        OnFoot_aim(f, kOnFootAimSlide);
        return;
    }
    if (leap::In(ch, CharContextId_Combo) && !(bits & 0xC) && OnFoot_facePartner(f))
        return;
    if (leap::In(ch, CharContextId_Punch) && !(bits & 0x40) && OnFoot_facePartner(f)) {
        if (bits & 0x80)
            OnFoot_write(f, uint16_t(ch->targetHeading + 0x8000));
        return;
    }
    if (leap::In(ch, CharContextId_Float) && ch->actionKind == 1 && OnFoot_facePartner(f))
        return;
    if (leap::In(ch, CharContextId_SuperCarry)) {
        f.skipTurn = OnFoot_aim(f, kOnFootAimSuperCarry);
        return;
    }
    if (leap::In(ch, CharContextId_Builder) || leap::In(ch, CharContextId_Builder_Place)) {
        f.skipTurn = OnFoot_aim(f, kOnFootAimBuilder);
        return;
    }
    if (f.flags & kOnFootRowPushFacing) {
        OnFoot_aim(f, kOnFootAimPushState);
        return;
    }
    if (leap::In(ch, CharContextId_Shoot)) {
        // The shot anim's side bits choose how far the body stands off the line to the partner: a
        // quarter turn for left, three quarters for right, half a turn for the remaining bit. With
        // the partner at yaw 0x1000, a left shot gives 0x5000. Without a side bit or a partner the
        // later rules go on.
        const uint32_t side = CharAnimTable_RowFlags(ch->ctx.ctxAnim) & 0xE000u;
        if (side && OnFoot_facePartner(f)) {
            const uint16_t turn = (side & kAnimRowShotLeft)    ? 0x4000
                                  : (side & kAnimRowShotRight) ? 0xC000
                                                               : 0x8000;
            OnFoot_write(f, uint16_t(ch->targetHeading + turn));
            return;
        }
    }
    if ((leap::In(ch, CharContextId_Block) || leap::In(ch, CharContextId_Hold)) &&
        OnFoot_facePartner(f))
        return;
    if (leap::In(ch, CharContextId_Dodge) && ch->ctx.ctxAnim != 89 && OnFoot_facePartner(f))
        return;
    if (leap::In(ch, CharContextId_GizItem) && OnFoot_aim(f, kOnFootAimGizItem))
        return;
    if (leap::In(ch, CharContextId_InBarrel) && OnFoot_aim(f, kOnFootAimInBarrel))
        return;
    // Stands ahead of the stick rule, so a face point wins over the stick direction in a state
    // that allows stick turning.
    if (f.pad && f.pad->facePoint && !(f.flags & kCtxFlagStickNoTurn) && !f.frozen) {
        OnFoot_write(f, OnFoot_yawTo(ch->pos, *f.pad->facePoint));
        return;
    }
    // The test for 0 or more keeps characters whose playerIndex is -1 from matching when no slot
    // has the focus.
    if (GameCam_FocusSlot >= 0 && ch->playerIndex == GameCam_FocusSlot && ch->gameCamera) {
        OnFoot_write(f, OnFoot_yawTo(ch->pos, ch->gameCamera->blendedEye));
        return;
    }
    if (OnFoot_stickSteers(f)) {
        // A falling character outside player control, in no state, keeps its target even though
        // its stick is pushed.
        const bool nonPlayerFalling = !(ch->charFlags & kCharFlagPlayerControlled) &&
                                      ch->ctx.contextId == kCharContextNone && OnFoot_falling(f);
        if (nonPlayerFalling)
            return;
        const bool reverse =
            leap::In(ch, CharContextId_BackFlip) && (ch->onFootFlags & kOnFootBackFlipReverse);
        OnFoot_write(f, uint16_t(f.stick + (reverse ? 0x8000 : 0)));
        return;
    }
    if (leap::In(ch, CharContextId_Jump) && ch->ctx.ctxKind == 3) {
        // With a partner only the target is written and the heading does not turn this frame.
        // Without one the heading turns toward the stick right here, so the ordinary turn is
        // skipped to avoid turning twice.
        if (!OnFoot_facePartner(f))
            CharTurnAtRate(ch, f.stick, 2.0f);
        f.skipTurn = true;
    }
}

// The turn toward the target facing.
void OnFoot_turn(OnFootFrame& f, int32_t mode) {
    GameObject* ch = f.ch;
    const float turnRate = f.data ? f.data->turnRate : 0.0f;
    const float turnRate2 = f.data ? f.data->turnRate2 : 0.0f;
    // The base rate of 8 is scaled by the fixed factor, or by a blend from turnRate at rest to
    // turnRate2 at full run. With 1.0 and 0.5, a character at half its run speed gets 0.75, so r
    // is 6. A carry scales 8 by its phase, and the states excluded below keep plain 8.
    float r = 8.0f;
    const bool carrying = SuperCarry_IsCarrying(ch);
    if (leap::In(ch, CharContextId_SuperCarry) && carrying) {
        r = 8.0f * ch->actionPhase;
    } else if (!leap::In(ch, CharContextId_MagicPushed) && !leap::In(ch, CharContextId_Punch) &&
               !leap::In(ch, CharContextId_Slide)) {
        const float horizontal = QoVecXZMag(&ch->vel);
        r = 8.0f * (f.factorSet
                        ? f.factor
                        : turnRate + (turnRate2 - turnRate) * OnFoot_ratio(horizontal, f.runSpeed));
    }
    // Decided here and read later by OnFoot_stickSpeed and OnFoot_velocity, so the turn has to
    // come before the velocity. A locked heading rules it out, since the half turn below writes
    // targetHeading directly and would get past OnFoot_write.
    f.backwards = (ch->onFootFlags & kOnFootBackwardsLatch) && !(f.flags & kCtxFlagStickNoTurn) &&
                  !f.frozen && f.mayWrite;
    if (f.backwards)
        ch->targetHeading = uint16_t(ch->targetHeading + 0x8000);
    // Puts both headings on the target at once, so the turn below starts with nothing left to
    // cover.
    if (ch->onFootFlags & kOnFootNoTurn)
        ch->heading = ch->heading2 = ch->targetHeading;
    const bool shootCircle = leap::In(ch, CharContextId_Shoot) && f.data &&
                             (f.data->flagWords[2] & kOnFootF3ShootCircle);
    // Any one of these selects CharTurnAtRate, but strafing overrules them all and keeps the turn
    // that takes the mode.
    const bool seeks =
        f.factorSet || (f.flags2 & kOnFootRow2Eases) || f.turningCircle || shootCircle || carrying;
    if (f.strafe || !seeks) {
        if (ch->turnRateCap > 0.0f && ch->turnRateCap < r)
            r = ch->turnRateCap;
        CharTurnTowardTarget(ch, r, mode);
        return;
    }
    // Turning-circle types keep their full rate in these states. For the others the state's share
    // is taken before the cap: a rate of 8 becomes 4 in a whip.
    if (!f.turningCircle) {
        if (leap::In(ch, CharContextId_Float))
            r *= 0.333f;
        else if (leap::In(ch, CharContextId_Whip))
            r *= 0.5f;
        else if (leap::In(ch, CharContextId_Shoot))
            r *= 0.275f;
    }
    // A cap of 0 or less means no cap; a positive one can only lower the rate.
    if (ch->turnRateCap > 0.0f && ch->turnRateCap < r)
        r = ch->turnRateCap;
    CharTurnAtRate(ch, ch->targetHeading, r);
}

// ---- Velocity ----

// Calls the row's control function unless arcade play has it off.
int32_t OnFoot_control(OnFootFrame& f, float* rates) {
    if (!f.row || !f.row->handler)
        return 0;
    if (Arcade_On && (leap::In(f.ch, CharContextId_Combo) || leap::In(f.ch, CharContextId_Shoot)))
        return 0;
    return f.row->handler(f.ch, f.stick, f.pad, f.speed, rates);
}

// The anim's root speeds turned to the facing it moves along.
void OnFoot_rootVelocity(OnFootFrame& f, float x, float z) {
    GameObject* ch = f.ch;
    // A turning-circle character moves where it points now, so its path curves as it turns.
    // Others, and strafing ones, move along the target facing before the body has reached it.
    const uint16_t yaw = (f.turningCircle && !f.strafe) ? ch->heading : ch->targetHeading;
    // The wanted vertical speed goes through the turn about the Y axis unchanged, so this keeps
    // what OnFoot_vertical chose.
    const QoVec local = {x, ch->wantedVel.y, z};
    QoVecRotateY(&ch->wantedVel, &local, yaw);
}

// No root speed (the anim has played out, or the stick is released): the
// velocity stops too, unless a party member on the ground has the party's
// anim ability.
void OnFoot_rootRunOut(OnFootFrame& f) {
    GameObject* ch = f.ch;
    ch->wantedVel.x = ch->wantedVel.z = 0.0f;
    const bool keep =
        ch->onGround && ch->partySlot >= 0 && (Party_AbilityMask() & kOnFootPartyAbilityAnim);
    if (!keep)
        ch->vel.x = ch->vel.z = 0.0f;
}

// The anim-driven row; true when it gave the velocity.
bool OnFoot_animDriven(OnFootFrame& f) {
    GameObject* ch = f.ch;
    // A false answer leaves wantedVel to the later sources in OnFoot_wantedVelocity. A true one
    // ends the search, even when the result is a standstill.
    if (leap::In(ch, CharContextId_Combo) ||
        (ch->ctx.contextId == kCharContextNone && (ch->onFootFlags & kOnFootSneak)))
        return false;
    if (!(ch->charFlags & kCharFlagPlayerControlled) && (f.flags2 & kOnFootRow2NoRootMotion))
        return false;
    float x = 0.0f, z = 0.0f;
    if (f.anim < 0 || !CharAnim_GetSpeeds(ch->model, f.anim, &x, &z))
        return false;
    // Here the approach has dealt with the velocity itself, so the anim's root speeds are not
    // applied on top.
    if (Char_IsInGuardPose(ch) && Combo_ApproachSpeed(ch))
        return true;
    // A punch moves forward at least the fight minimum.
    if (leap::In(ch, CharContextId_Punch))
        z = CharCtl_FightForward(x, z);
    // Past its stop frame an anim no longer moves the character: with a stop frame of 20, frame
    // 20.5 runs out and frame 20 still moves. A stop frame of 1 or less is ignored.
    const int32_t end = CharAnim_GetStopFrame(ch->model, f.anim);
    if (end > 1 && ch->anim.frame > float(end)) {
        OnFoot_rootRunOut(f);
        return true;
    }
    OnFoot_rootVelocity(f, x, z);
    return true;
}

// The speed of the stick row.
float OnFoot_stickSpeed(OnFootFrame& f) {
    GameObject* ch = f.ch;
    float s = f.speed;
    if (OnFoot_falling(f) && !(ch->onFootFlags & kOnFootAirControl)) {
        s = 0.0f;
    } else if (leap::In(ch, CharContextId_Float) && ch->actionKind == 2) {
        const float p = ch->actionPhase;
        // Falls evenly with the phase and turns negative after the middle: full run speed at 0,
        // nothing at 0.5 and full speed the other way at 1.
        s = f.runSpeed * (1.0f - 2.0f * p);
    } else if (f.data && (f.data->flagWords[1] & kOnFootF2HoverWings)) {
        // The stick sets steps rather than a smooth speed. With tiptoe 0.5, walk 1 and run 3, the
        // limits are 0.75 and 2, so in hover state 1 a stick of 0.5 gives 1, one of 1 gives 2 and
        // one of 2.5 gives 3. In other hover states the walk speed applies.
        s = f.data->walkSpeed;
        if (ch->hoverState == 1) {
            const float mag = f.pad ? f.pad->stickMag : 0.0f;
            s = f.runSpeed / 3.0f;
            if (mag > 0.5f * (f.data->walkSpeed + f.runSpeed))
                s *= 3.0f;
            else if (mag > 0.5f * (f.data->tiptoeSpeed + f.data->walkSpeed))
                s *= 2.0f;
        }
    }
    if (leap::In(ch, CharContextId_Jump) && ch->ctx.ctxKind == 0 && f.data)
        s *= f.data->jumpMoveSpeedScale;
    if (f.backwards && f.data)
        s *= f.data->backwardsFactor;
    return s;
}

// The source of the wanted horizontal velocity, first match. Returns the
// control functions' result bits.
int32_t OnFoot_wantedVelocity(OnFootFrame& f, float* rates) {
    GameObject* ch = f.ch;
    // An impulse comes before everything else, so neither the state's control function nor the
    // anim can overwrite it in the same frame.
    if (Char_TakeImpulse(ch))
        return 0;
    if (f.editing) {
        ch->wantedVel.x = ch->wantedVel.z = 0.0f;
        return 0;
    }
    if (f.frozen) {
        ch->wantedVel.x = ch->wantedVel.z = 0.0f;
        // Only the horizontal rates are set; the vertical one keeps what OnFoot_velocity chose
        // before the call.
        rates[0] = rates[2] = 5.0f;
        return 0;
    }
    // An ordinary control function runs before the anim's root motion and can replace it. A late
    // one runs only when the anim gave no velocity, so it is not called at all in a frame the anim
    // drives.
    const bool late = (f.flags2 & kCtxFlag2LateHandler) != 0;
    int32_t result = 0;
    if (!late) {
        result = OnFoot_control(f, rates);
        if (result & kCharContextMoved)
            return result;
    }
    if (OnFoot_animDriven(f))
        return result;
    if (late) {
        result = OnFoot_control(f, rates);
        if (result & kCharContextMoved)
            return result;
    }
    if ((f.flags & kCtxFlagStickNoMove) || (f.pad && (f.pad->flags & kPadInputHoldStill))) {
        ch->wantedVel.x = ch->wantedVel.z = 0.0f;
        return result;
    }
    if (!f.pushed) {
        // With the stick released, a walk anim or an action of kind 2 keeps the wanted velocity it
        // already had; everything else stops.
        const bool walking = OnFoot_walking(f);
        if (ch->actionKind != 2 && !walking)
            OnFoot_rootRunOut(f);
        return result;
    }
    const float s = OnFoot_stickSpeed(f);
    // These characters cannot sidestep: the stick steers the heading, and the movement follows the
    // heading until it has come round.
    const bool alongFacing =
        ((f.flags2 & kOnFootRow2Eases) || f.turningCircle || leap::In(ch, CharContextId_Glide)) &&
        !f.strafe;
    const uint16_t yaw = alongFacing ? ch->heading : f.stick;
    ch->wantedVel.x = s * QoSinAng(yaw);
    ch->wantedVel.z = s * QoCosAng(yaw);
    return result;
}

// The vertical channel's wanted speed; true when it counts as controlled.
bool OnFoot_vertical(OnFootFrame& f, float* rates) {
    GameObject* ch = f.ch;
    const float accel = f.data ? f.data->acceleration : 0.0f;
    const bool liftOn = GameRules.builderLiftHoverLift != 0;
    const bool jumpHeld = f.pad && (f.pad->held & kPadInputJump);
    // With the lift switched off a held jump button neither lifts nor sinks.
    const bool liftHover =
        f.data && (f.data->flagWords[0] & kCharTypeLiftHover) && (liftOn || !jumpHeld);
    // A builder who is editing hangs still: the wanted vertical speed is 0 and counts as
    // controlled, so OnFoot_ease brings the climb or fall to rest.
    if (f.builderMode && f.editing && liftOn) {
        ch->wantedVel.y = 0.0f;
        rates[1] = 3.0f;
        return true;
    }
    if (liftHover) {
        const float lift = 0.7f * f.runSpeed;
        if (jumpHeld) {
            ch->wantedVel.y = lift;
        } else {
            ch->wantedVel.y = -lift;
            const float hover = f.data->hoverHeight;
            // Sinking gives way to a pull toward the hover height once the character is within 1.1
            // times that height of the ground. With a height of 1 over ground 0, a position of
            // 0.75 gives 2 * 0.25 / 0.25 = 2 upward and 1.05 gives 0.4 downward. Requiring a
            // positive height also prevents a division by 0.
            if (ch->groundY != kGameObjectNoGround && hover > 0.0f &&
                ch->pos.y - ch->groundY < 1.1f * hover)
                ch->wantedVel.y = 2.0f * (ch->groundY + hover - ch->pos.y) / (0.25f * hover);
        }
        // The pull grows with the distance below the hover height, so in builder mode it is held
        // to the normal lift speed.
        if (f.builderMode && ch->wantedVel.y > lift)
            ch->wantedVel.y = lift;
        rates[1] = 3.0f;
        return true;
    }
    if (!(ch->touchFlags & kOnFootKeepVertical))
        ch->wantedVel.y = 0.0f;
    rates[1] = accel;
    return false;
}

// "Float": the wanted height under the float target. True when the
// vertical channel counts as controlled.
bool OnFoot_float(OnFootFrame& f, float* rates) {
    GameObject* ch = f.ch;
    const float d = Float_DepthFactor(ch);
    // The level on the body that should meet the float target. A box from 0 to 2 with a factor of
    // 0.5 gives 1, so a target at 1.5 asks for (1.5 - 1) * 3 = 1.5 upward.
    const float height = ch->boxMin.y + (ch->boxMax.y - ch->boxMin.y) * d;
    bool controlled = true;
    ch->wantedVel.y = (ch->floatTargetHeight - height) * 3.0f;
    // A swimmer does not bob up by itself. Without the carry button its vertical speed is not
    // controlled here; with it, the character rises at a steady 0.6 while its top is under the
    // target and floats as usual after that.
    if (Char_CanSwim(ch) && !f.frozen) {
        if (f.pad && (f.pad->held & kPadInputCarry)) {
            if (ch->floatTargetHeight > ch->topPoint.y)
                ch->wantedVel.y = 0.6f;
        } else {
            ch->wantedVel.y = 0.0f;
            controlled = false;
        }
    }
    rates[1] = f.data ? f.data->acceleration : 0.0f;
    rates[0] = rates[2] = 2.0f;
    return controlled;
}

// The run speed-up and the easing of the velocity toward the wanted one.
void OnFoot_ease(OnFootFrame& f, float* rates, bool vertical) {
    GameObject* ch = f.ch;
    // Only this branch writes vel.y. The ordinary path below changes x and z and leaves the
    // vertical speed as it is. Neither the speed-up nor accelScale applies here.
    if (vertical || ch->tube) {
        ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, rates[0]);
        ch->vel.y = LerpFrameScaled(ch->vel.y, ch->wantedVel.y, rates[1]);
        ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, rates[2]);
        return;
    }
    if (ch->onGround && (ch->followFlags & kCharFollowSpeedUp)) {
        const float have = QoVecXZMag(&ch->vel);
        const float want = QoVecXZMag(&ch->wantedVel);
        float q = OnFoot_ratio(have, want);
        // Too fast counts like too slow: 1.25 times the wanted speed becomes 0.75 and asks for a
        // factor of 4. More than twice the wanted speed goes negative and asks for the full 5.
        if (q > 1.0f)
            q = 2.0f - q;
        float target = 1.0f;
        if (want == 0.0f || q < 0.7f)
            target = kOnFootSpeedUpMax;
        else if (q < 0.8f)
            target = 4.0f;
        else if (q < 0.9f)
            target = 3.0f;
        else if (q < 1.0f)
            target = 2.0f - (q - 0.9f) / 0.1f;
        ch->speedUpFactor =
            SeekValue(ch->speedUpFactor, target, kOnFootSpeedUpRate * GameFrameTime);
        // The factor only ever quickens the easing, and it changes the caller's rates for this
        // frame alone.
        if (ch->speedUpFactor > 1.0f) {
            rates[0] *= ch->speedUpFactor;
            rates[2] *= ch->speedUpFactor;
        }
    } else {
        ch->speedUpFactor = 1.0f;
    }
    // A punch takes its wanted speed at once, and a character in the physics grab state keeps its
    // horizontal velocity untouched.
    if (leap::In(ch, CharContextId_Punch)) {
        ch->vel.x = ch->wantedVel.x;
        ch->vel.z = ch->wantedVel.z;
    } else if (!leap::In(ch, CharContextId_ForcedBackPhysicsGrab)) {
        ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, ch->accelScale * rates[0]);
        ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, ch->accelScale * rates[2]);
    }
}

void OnFoot_velocity(OnFootFrame& f) {
    GameObject* ch = f.ch;
    const float accel = f.data ? f.data->acceleration : 0.0f;
    float rates[3] = {accel, accel, accel};
    bool vertical = OnFoot_vertical(f, rates);
    rates[0] = rates[2] = accel;
    bool yRateSet = false;
    if (f.builderMode && ch->onGround == 0) {
        rates[1] = 6.0f;
        yRateSet = true;
    }
    int32_t result = OnFoot_wantedVelocity(f, rates);
    // The vertical bits 0x2 and 0x4 count only together with the moved bit, so a function that did
    // not move the character cannot claim them.
    if (!(result & kCharContextMoved))
        result = 0;
    if (f.backwards) {
        ch->wantedVel.x = -ch->wantedVel.x;
        ch->wantedVel.z = -ch->wantedVel.z;
    }
    if (leap::In(ch, CharContextId_Float)) {
        // Replaces both the earlier vertical answer and the rates, whatever the control function
        // returned.
        vertical = OnFoot_float(f, rates);
    } else if (yRateSet || (result & 0x4)) {
        if (leap::In(ch, CharContextId_Climb))
            rates[1] = 10.0f;
        // Bit 0x2 still hands the vertical channel to the state (a ladder's
        // climb, a glide's sink), with the rates it set.
        if (result & 0x2)
            vertical = true;
    } else if (result & 0x2) {
        // Bit 0x2 alone means one rate for all three axes, taken from x.
        rates[1] = rates[2] = rates[0];
        vertical = true;
    } else {
        if (!vertical)
            rates[1] = accel;
        rates[2] = rates[0];
    }
    // Comes after every choice of rates, so it slows all axes by the same share: a rate of 10
    // drops to 0.75.
    if (ch->slowTime > 0.0f && Char_CanSwim(ch))
        for (float& r : rates)
            r *= 0.075f;
    if (leap::In(ch, CharContextId_Doomed)) {
        const float t = ch->ctx.ctxTimer;
        // Movement fades out over the first half second of the state. At 0.25 seconds k is 0.5,
        // and modes 2 and 4 cut that to 0.125. The vertical speed is not scaled.
        float k = t >= 0.5f ? 0.0f : 1.0f - 2.0f * t;
        const int32_t mode = ch->ctx.ctxKind;
        if (mode == 2 || mode == 4) {
            k *= 0.25f;
            if (f.pad)
                Rumble_Pad(Char_RumblePad(ch), float(Rand16()) / 65535.0f * 0.25f);
        }
        ch->wantedVel.x *= k;
        ch->wantedVel.z *= k;
    }
    OnFoot_ease(f, rates, vertical);
}

// ---- Side-view movement and the leans ----

void OnFoot_sideViewMove(OnFootFrame& f) {
    GameObject* ch = f.ch;
    // These types use the stick's size and their own acceleration; others go through the speed
    // curve at a fixed rate. Either way all three axes are eased here, so the states' control
    // functions and lift handling do not run in side view.
    const bool sideViewType = f.data && (f.data->flagWords[3] & kOnFootF4SideView);
    const float mag = f.pad ? f.pad->stickMag : 0.0f;
    const float s = sideViewType ? mag : SideView_SpeedCurve(ch, f.pad);
    ch->wantedVel = Char_SideViewWanted(ch, f.pad, s);
    const float rate = sideViewType ? f.data->acceleration : 2.5f;
    ch->vel.x = LerpFrameScaled(ch->vel.x, ch->wantedVel.x, rate);
    ch->vel.z = LerpFrameScaled(ch->vel.z, ch->wantedVel.z, rate);
    ch->vel.y = LerpFrameScaled(ch->vel.y, ch->wantedVel.y, rate);
}

float OnFoot_clampAngle(float a) {
    // Keeps a lean within 16 signed bits. Without the limit a sharp turn in a short frame would
    // overflow the cast in OnFoot_lean and flip the lean to the other side.
    return a > 32767.0f ? 32767.0f : (a < -32767.0f ? -32767.0f : a);
}

void OnFoot_lean(OnFootFrame& f) {
    GameObject* ch = f.ch;
    const float dt = GameFrameTime;
    const float turn = float(AngleDiff16(ch->prevHeading, ch->heading));
    const float banking = f.data ? f.data->banking : 0.0f;
    const float banking2 = f.data ? f.data->banking2 : 0.0f;
    auto ease = [](uint16_t from, float to) {
        // Reads the stored angle as signed, so 0xF000 is -4096 and eases up through 0 rather than
        // down the long way round.
        const float eased = LerpFrameScaled(float(int16_t(from)), to, 5.0f);
        return uint16_t(int16_t(QoFtoI(OnFoot_clampAngle(eased))));
    };
    if (leap::In(f.ch, CharContextId_Parachuting)) {
        // the lean stays
    } else if (banking > 0.0f && dt > 0.0f) {
        // Dividing by the frame time makes the lean depend on turning speed and not on frame rate:
        // 100 units in 0.02 seconds with a banking of 0.5 aim at 2500. A frame time of 0 never
        // gets here and sets the lean to 0.
        ch->bankAngle = ease(ch->bankAngle, OnFoot_clampAngle(turn * banking / dt));
    } else {
        ch->bankAngle = 0;
    }
    const WorldInfo* world = WorldInfo_Current;
    const bool vehicleArea = world && world->area && (world->area->flags & kAreaFlagVehicle);
    const bool playerArea =
        (ch->charFlags & kCharFlagPlayerControlled) && vehicleArea && banking2 > 0.0f && dt > 0.0f;
    ch->bank2Angle = playerArea ? ease(ch->bank2Angle, OnFoot_clampAngle(turn * banking2 / dt)) : 0;
    // A parachute freezes the tilt as well as the first bank angle; the second bank angle above is
    // still updated.
    if (leap::In(ch, CharContextId_Parachuting))
        return;
    float tilt = 0.0f;
    // The targets are about 85 degrees one way and 70 the other, and a quarter turn for the
    // grabbed case. Any other state aims at 0, so an old tilt eases away.
    if (leap::In(ch, CharContextId_Flatten) && ch->ctx.ctxAnim != 137)
        tilt = ch->actionKind ? 15473.0f : -12743.0f;
    else if (leap::In(ch, CharContextId_Grabbed) && ch->ctx.ctxAnim == 5)
        tilt = -16384.0f;
    ch->tiltAngle = ease(ch->tiltAngle, tilt);
}

}  // namespace

void CharControl_OnFoot(GameObject* ch) {
    if (!ch)
        return;
    OnFootFrame f;
    OnFoot_gather(f, ch);
    // The turn-about step goes on (no walk bounds are kept).
    Turn_Update(ch, 0, f.pad);
    // A follower takes heading, velocity and speed fraction straight from its leader, and its
    // leans and look are cleared. Nothing below runs for it, and without a leader it stays as it
    // is. Dropping in or out uses the normal path.
    if ((ch->followFlags & kCharFollowPlayer) && !leap::In(ch, CharContextId_DropIn) &&
        !leap::In(ch, CharContextId_DropOut)) {
        GameObject* leader = Char_FollowPlayer(ch);
        if (!leader)
            return;
        ch->heading2 = ch->heading = leader->heading2;
        OnFoot_write(f, leader->heading2);
        ch->vel = leader->vel;
        ch->speedFraction = leader->speedFraction;
        ch->bankAngle = ch->bank2Angle = ch->tiltAngle = 0;
        ch->lookYaw = ch->lookPitch = 0;
        return;
    }
    // Cleared ahead of the velocity step, where Char_TakeImpulse is asked.
    ch->followFlags &= ~kCharFollowImpulseTaken;
    // A face point makes the character walk backwards only when the stick
    // leads away from the point it is to face as well as from its facing. The
    // AI's face point is the target its stick leads to, so an AI character
    // turns toward a target behind it instead of backing away from it.
    const bool pointsBack =
        f.pad && f.pad->facePoint && f.pushed &&
        OnFoot_abs(AngleDiff16(ch->heading2, f.stick)) > 0x4000 &&
        OnFoot_abs(AngleDiff16(OnFoot_yawTo(ch->pos, *f.pad->facePoint), f.stick)) > 0x4000;
    if (pointsBack || (ch->onFootFlags & kOnFootWalkingBackwards))
        ch->onFootFlags |= kOnFootBackwardsLatch;
    else
        ch->onFootFlags &= ~kOnFootBackwardsLatch;
    if (leap::In(ch, CharContextId_ZipDown)) {
        if (ch->onGround) {
            // The frame's row and flags were read before this change, so the rest of the call
            // still uses the row of the state that was current at the start.
            Char_EnterContext(ch, kCharContextNone, -1);
        } else {
            const int32_t sound = Sfx_ToEngineId(kOnFootZipDownSound);
            if (sound >= 0)
                SoundObj_PlayAt(sound, &ch->centre.x);
            ch->ctx.ctxBits |= 0x200;
        }
    }
    ch->stickHeading = f.stick;
    ch->followFlags |= kCharFollowStickValid;
    if (ch->turnDelay > 0.0f) {
        // The last pushed direction is remembered during the wait, so a stick let go before the
        // 0.2 seconds are over still turns the character when they end.
        if (f.pushed)
            ch->heldStickYaw = f.stick;
        ch->turnDelay -= GameFrameTime;
        if (ch->turnDelay <= 0.0f)
            OnFoot_write(f, ch->heldStickYaw);
    } else if ((ch->ctx.contextId == kCharContextNone || leap::In(ch, CharContextId_LandJump)) &&
               f.pushed && OnFoot_abs(AngleDiff16(ch->targetHeading, f.stick)) > kOnFootReversal &&
               (leap::Has(ch, "flip") || leap::Has(ch, "backflip"))) {
        // Starting the wait also stops the stick rule in this same frame, so the old target
        // survives. Only characters that have one of the two flips wait.
        ch->heldStickYaw = f.stick;
        ch->turnDelay = kOnFootReversalDelay;
    }
    OnFoot_pose(f);
    // While editing, the target rules and the ability hooks are both passed over; the character
    // just finishes turning toward the target it has.
    if (f.editing) {
        CharTurnTowardTarget(ch, 8.0f, 0);
    } else {
        if (f.sideView) {
            OnFoot_turn(f, SideView_Face(ch, f.pad));
        } else {
            OnFoot_targetByState(f);
            if (!f.skipTurn)
                OnFoot_turn(f, 0);
        }
        // With this flag the rules above could not write the target through OnFoot_write, and this
        // is the case in which the ability hooks get their turn. They run in the listed order,
        // before the velocity, so a heading they change already counts for this frame's movement.
        if (ch->modeFlags & kModeFlagHeadingLocked) {
            static constexpr int32_t kHooks[] = {kOnFootHookCarriedItems, kOnFootHookSpecialMove,
                                                 kOnFootHookTakeOver, kOnFootHookMagic,
                                                 kOnFootHookTerrain};
            for (int32_t hook : kHooks)
                CharOnFoot_AbilityHook(hook, ch);
            if (leap::In(ch, CharContextId_Ledge) && ch->ctx.ctxObject)
                CharOnFoot_AbilityHook(kOnFootHookLedge, ch);
            if (ch->playerIndex >= 0)
                TractorBeam_Update(ch);
        }
    }
    if (f.sideView)
        OnFoot_sideViewMove(f);
    else
        OnFoot_velocity(f);
    // Needs the finished heading, because the banking comes from its difference to prevHeading.
    OnFoot_lean(f);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
}
