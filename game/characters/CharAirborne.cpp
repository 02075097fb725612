/*
 * Starts and drives jumps and glides that do not come from the ordinary jump. Char_ForceJump and
 * Char_JumpToHeight set upward speed and leave the flight to other code. A big jump is carried
 * through here: Char_BigJumpTo stores its end points and duration in ch->ctx, and
 * Char_UpdateBigJump moves the character by a timer until ArriveBigJump chooses a landing or a
 * fall. A glide is split: Char_UpdateGlide starts it, times it and ends it, while Glide_Control,
 * installed in the context row, turns heading and timer into wantedVel.
 */
#include "game/characters/CharAirborne.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/LiveEmitters.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AISets.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/padinput.h"
#include "game/flow/GroundHooks.h"
#include "game/gizmokinds/GizmoReleaseSeams.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/MotionTrails.h"
#include "game/levels/BlastRing.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gameprobe.h"
#include "game/progress/GameplayLookups.h"

#include <climits>
#include <cmath>

using namespace leap;

GlideControlResult Glide_LastResult = {};
uint8_t Char_HeadingFollow = 0;

namespace {

constexpr float kGlideStartTime = 0.4f;
constexpr float kGlideHeldTime = 0.1f;
constexpr float kGlideSinkPlayer = -0.5f;
constexpr float kGlideSinkComputer = -0.375f;
constexpr float kGlideSinkVehicle = -2.0f;
constexpr float kGlideEaseTime = 0.5f;
constexpr float kGlideAttachedFactor = 0.25f;
constexpr float kGlideSlamSpeed = 3.0f;
constexpr float kGlideLeastAirTime = 0.1f;
constexpr float kTrailLife = 0.25f;
constexpr uint32_t kTrailColour = 0xFFFF8080u;
constexpr float kTrailSideOffset = 0.015f;
constexpr float kBigJumpDefaultTime = 1.0f;
constexpr float kBigJumpFallHeight = 0.1f;
constexpr float kBigJumpBlastStrength = 2.0f;  // the blast's duration
constexpr float kBigJumpBlastRadius = 0.4f;
constexpr uint32_t kBigJumpBlastFlags = 25;
constexpr float kHighJumpSpotRange = 1.0f;
constexpr uint32_t kAIFlagBigJump = 0x2000000;
constexpr uint32_t kCtxFlagHolding = 0x4;
constexpr uint32_t kCtxFlagJumpAllowed = 0x1000;
constexpr uint32_t kPartyAbilitySlamFromGlide = 0x80000000u;
constexpr uint32_t kSlamButton = kPadInputAction;  // the slam mask of the input layer
constexpr int32_t kSfxGlideBrolly = 192;
constexpr int32_t kSfxGlide = 190;
constexpr int32_t kSfxGlideLoop = 180;
constexpr int32_t kSfxGlideLandSuit = 191;
constexpr int32_t kSfxGlideLand = 193;

bool OnEndHover(const GameObject* ch) {
    // The surface rows keep their names and order for the whole game.
    static const int32_t endHover = Surfaces_FindSurface("endhover");
    // The lookup runs once, on the first call, and its result is kept. A negative result means the
    // surface is unknown, and then no character matches.
    return endHover >= 0 && ch->surfaceType == endHover;
}

// Without a canGlide hook Char_UpdateGlide starts no glide. Char_StartGlide does not ask this, so
// a direct call can still start one.
bool MayGlide(GameObject* ch) { return Char_JumpHooks.canGlide && Char_JumpHooks.canGlide(ch); }

// The end point as a feet position: the target lowered by the bottom offset.
QoVec FeetPoint(const GameObject* ch, const QoVec& target) {
    // The offset grows with the character: target y 5, scale 2 and bottomOffset 0.5 give a feet
    // height of 4.
    return {target.x, target.y - ch->scale * ch->bottomOffset, target.z};
}

void Restart(GameObject* ch) { CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim); }

void SetHeadingTo(GameObject* ch, uint16_t heading) {
    // A locked heading leaves all three angles alone, so they stay consistent with each other.
    // Angles are 16-bit with 0x8000 as half a turn.
    if (ch->modeFlags & kModeFlagHeadingLocked)
        return;
    ch->targetHeading = heading;
    ch->heading = ch->heading2 = heading;
}

// The big jump's arrival: a landing phase, a fall, or the end.
void ArriveBigJump(GameObject* ch) {
    const int32_t fall = kAnimFall;
    // The fall animation marks a jump whose type had no air time (see Char_BigJumpTo). It ends
    // here without a landing phase.
    if (ch->ctx.ctxAnim == fall) {
        Leave(ch);
        return;
    }
    // This animation ends facing the other way, so the headings turn by half a circle and the
    // animation restarts. The 16-bit casts make the sum wrap: 0xC000 becomes 0x4000. The heading
    // lock holds back targetHeading alone.
    if (ch->ctx.ctxAnim == Anim("combojump")) {
        ch->heading2 = uint16_t(ch->heading2 + 0x8000);
        ch->heading = uint16_t(ch->heading + 0x8000);
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->targetHeading = uint16_t(ch->targetHeading + 0x8000);
        Restart(ch);
    }
    // Char_BigJumpTo clears this bit, so a caller that wants the fall test has to set it after the
    // jump has started.
    if ((ch->ctx.ctxBits & kJumpBitBigJumpMayFall) && !ch->onGround) {
        const QoVec end = ch->ctx.ctxPoints[1];
        const float ground = ProbeGroundHeight(ch, &end, Game_GroundProbeRange, -1);
        // No ground within the probe's reach is a fall as well.
        if (ground == kNoGroundHeight || ground <= end.y - kBigJumpFallHeight) {
            Char_StartFall(ch);
            return;
        }
    }
    // Stage 2 is the landing phase. Char_UpdateBigJump then stops moving the character and waits
    // until ctxTimer reaches the duration set below.
    ch->ctx.ctxStage = 2;
    ch->ctx.ctxAnim =
        int16_t(Char_JumpHooks.bigJumpLandAnim ? Char_JumpHooks.bigJumpLandAnim(ch) : kAnimLand);
    Restart(ch);
    const float length = AnimLength(ch, ch->ctx.ctxAnim);
    ch->ctx.ctxDuration = length > 0.0f ? length : kBigJumpDefaultTime;
    ch->ctx.ctxTimer = 0.0f;
    if (!(ch->moveFlags2 & (kMove2Landing | kMove2Heavy))) {
        if (IsPlayer(ch)) {
            Judder(-0.2f);
            Char_PlayHeldItemSfx(ch, 3, 0);
        } else {
            Char_PlayHeldItemSfx(ch, 0, 0);
        }
    } else {
        Judder(-0.3f);
        Char_PlayHeldItemSfx(ch, 3, 0);
        Rumble_AllPlayers(0.6f, 0.0f, 0);
    }
    // In flight the velocity was derived from the movement along the arc. Clearing it keeps that
    // speed from carrying on into the landing.
    ch->vel = {0.0f, 0.0f, 0.0f};
    ch->ctx.ctxPoints[0] = ch->pos;
    // A heavy jump also sets off a blast at the foot point, with the character passed along as its
    // source.
    if (ch->moveFlags2 & kMove2Heavy) {
        QoVec foot;
        Char_GetFootPoints(ch, &foot, nullptr);
        Blasts_Add(&foot, kBigJumpBlastRadius, kBigJumpBlastStrength, ch, ch->slamDebrisId,
                   kBigJumpBlastFlags, -1);
    }
    // The route call is handed ch->ai.body, so the body is written from the landed character
    // first.
    Char_WriteAIBody(ch);
    AICreature_FollowRoute(AISys_Get(), ch->ai.body, &ch->ai, INT_MAX, true);
}

}  // namespace

// ---- Forced jumps ----------------------------------------------------------------------------

void Char_JumpToHeight(GameObject* ch, float rise, int32_t forced, const float* base) {
    if (!ch)
        return;
    // The height still to climb is measured from the feet. With rise 1, a base at 2 and feet at
    // 2.5, h is 0.5.
    const float h = base ? rise + *base - ch->pos.y : rise;
    const float g = std::fabs(D(ch).gravity);
    // Written as negated comparisons so that a NaN is refused too. A zero or negative height would
    // give no valid speed from the square root below.
    if (!(h > 0.0f) || !(g > 0.0f))
        return;
    // From v² = 2gh: with g 10 and h 0.5 the speed is about 3.16. Without forced it can raise the
    // present upward speed but not lower it.
    const float v = std::sqrt(2.0f * g * h);
    if (forced || v > ch->vel.y)
        ch->vel.y = v;
}

void Char_ForceJump(GameObject* ch, int32_t kind, int32_t sound) {
    if (!ch)
        return;
    Char_DropCarried(ch);
    Char_CancelShootTargetting(ch);
    // The context is optional here. If "Jump" is not registered, the character still gets the
    // upward speed and airborne state set after this block, but no jump bookkeeping.
    if (CharContextId_Jump != -1) {
        Enter(ch, CharContextId_Jump);
        ch->ctx.ctxTimer = 0.0f;
        ch->ctx.ctxKind = int8_t(kind);
        ch->ctx.ctxAnim = int16_t(JumpAnim());
        // These bits belong to an earlier jump and would otherwise carry over into this one. The
        // attack bit is set again just below for the two attacking kinds.
        ch->ctx.ctxBits &= ~(0x1000u | 0x8000u | 0x10000u | 0x40000u | 0x80000u);
        if (kind == kJumpKindLunge || kind == kJumpKindSlam)
            ch->ctx.ctxBits |= kJumpBitForcedAttack;
        ch->ctx.jumpBase = ch->pos.y;
        ch->ctx.jumpCount = 1;
        ch->ctx.ctxTimer2 = 0.0f;
        if (sound != -1)
            Sfx_Play(sound, &ch->centre, 0);
        else if (kind != kJumpKindForced6 && kind != kJumpKindForced7)
            Char_PlayMoveSfx(ch, 0);
        ch->ctx.jumpPressBuffer = 0.0f;
    }
    // The character has to count as off the ground in the same step as it gets its speed. The
    // speed is assigned, not added, so a falling character rises just as fast as a standing one.
    ch->onGround = 0;
    ch->bodyTouching = 0;
    ch->vel.y = D(ch).jumpSpeed;
    ch->stateFlags1 |= kState1JumpHeld;
    ch->flipWindow = 0.0f;
    ch->jumpSpare = 0.0f;
    ch->jumpedOff = nullptr;
    Restart(ch);
    ch->tilt[0] = ch->tilt[1] = 0;
    ch->tiltMode = 2;
}

// ---- Big jumps -------------------------------------------------------------------------------

int32_t Char_BigJumpTo(GameObject* ch, const QoVec* target, int32_t heavy, float arcFactor,
                       float timeFactor, int32_t cancelOnContact, int32_t followTarget) {
    // Every refusal is tested before anything is changed, so a return of 0 leaves the character in
    // its former state.
    if (!ch || !target || CharContextId_BigJump == -1 || Kind(ch, kKindCannotBigJump))
        return 0;
    Char_ReleaseFromGizmos(ch, 0);
    Char_ResetState(ch);
    Enter(ch, CharContextId_BigJump);
    ch->ctx.cancelOnContact = cancelOnContact ? 1 : 0;
    ch->ctx.ctxStage = 1;
    ch->ctx.ctxAnim =
        int16_t(Char_JumpHooks.bigJumpAnim ? Char_JumpHooks.bigJumpAnim(ch) : kAnimJump);
    ch->ctx.ctxDuration = D(ch).jumpAirTime;
    // A type without an air time flies for one second in the fall animation. That animation also
    // tells ArriveBigJump to skip the landing, so the two belong together.
    if (ch->ctx.ctxDuration <= 0.0f) {
        ch->ctx.ctxDuration = kBigJumpDefaultTime;
        ch->ctx.ctxAnim = kAnimFall;
    } else {
        Restart(ch);
    }
    ch->ctx.ctxPoints[0] = ch->pos;
    // An air time of 0.8 with timeFactor 1.5 gives a flight of 1.2 seconds. A factor of 0 makes
    // the first update arrive at once.
    ch->ctx.ctxDuration *= timeFactor;
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxPoints[1] = FeetPoint(ch, *target);
    // When following, the caller's pointer is kept and read on each update, so the target must
    // outlive the jump. Otherwise the end point stored above is final.
    ch->ctx.ctxObject = followTarget ? const_cast<QoVec*>(target) : nullptr;
    const float dx = target->x - ch->pos.x, dz = target->z - ch->pos.z;
    // Heading 0 faces +z and a quarter turn, 0x4000, faces +x. A target straight towards -x gives
    // -0x4000, which the cast wraps to 0xC000. The heading is set once and does not follow a
    // moving target.
    SetHeadingTo(ch, uint16_t(std::lround(std::atan2(dx, dz) * kQoRadToAng)));
    ch->moveFlags2 = heavy ? ch->moveFlags2 | kMove2Heavy : ch->moveFlags2 & ~kMove2Heavy;
    Char_PlayMoveSfx(ch, 2);
    ch->ai.flags |= kAIFlagBigJump;
    ch->arcFactor = arcFactor < 0.0f ? 0.0f : arcFactor;
    ch->interaction = nullptr;
    ch->ctx.ctxBits &= ~kJumpBitBigJumpMayFall;
    return 1;
}

void Char_UpdateBigJump(GameObject* ch) {
    if (!ch || !In(ch, CharContextId_BigJump))
        return;
    const float dt = FrameTime();
    // The stored end point is refreshed before it is used, so a followed target bends the rest of
    // the path towards its present place.
    if (ch->ctx.ctxObject)
        ch->ctx.ctxPoints[1] = FeetPoint(ch, *static_cast<const QoVec*>(ch->ctx.ctxObject));
    ch->steepTime = 0.0f;
    // Tested ahead of the stages, so a contact ends the landing phase as well as the flight. The
    // bigJumpLanded hook is not called on this way out.
    if (ch->ctx.cancelOnContact && ch->contactValid) {
        Leave(ch);
    } else if (ch->ctx.ctxStage == 2) {
        ch->ctx.ctxTimer += dt;
        if (ch->ctx.ctxTimer >= ch->ctx.ctxDuration) {
            Leave(ch);
            if (Char_JumpHooks.bigJumpLanded)
                Char_JumpHooks.bigJumpLanded(ch);
        }
    } else {
        ch->ctx.ctxTimer += dt;
        const QoVec& a = ch->ctx.ctxPoints[0];
        const QoVec& b = ch->ctx.ctxPoints[1];
        // This test also protects the division: with a duration of 0 the timer is never below it,
        // and the arrival branch runs instead.
        if (ch->ctx.ctxTimer < ch->ctx.ctxDuration) {
            const float s = ch->ctx.ctxTimer / ch->ctx.ctxDuration;
            QoVec p = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
            // The sine goes from 0 over 1 back to 0 as s runs from 0 to 1, so both end points are
            // met exactly. Halfway, with jump2Height 0.5 and arcFactor 1, the character is 1.0
            // above the straight line.
            p.y += 2.0f * std::sin(s * 0x8000 * kQoAngToRad) * D(ch).jump2Height * ch->arcFactor;
            Char_SetPosition(ch, &p);
            // Velocity follows from the distance moved since prevPos, for code that reads it. A
            // frame of zero length would divide by zero, so the old velocity stays.
            if (dt > 0.0f)
                ch->vel = {(ch->pos.x - ch->prevPos.x) / dt, (ch->pos.y - ch->prevPos.y) / dt,
                           (ch->pos.z - ch->prevPos.z) / dt};
        } else {
            // Arrive exactly at the end point before the landing or the fall.
            const QoVec end = b;
            Char_SetPosition(ch, &end);
            ArriveBigJump(ch);
        }
    }
    // Raised again on every update that leaves the character in a context, the landing phase
    // included.
    if (ch->ctx.contextId != -1)
        ch->ai.flags |= kAIFlagBigJump;
}

// ---- Gliding ---------------------------------------------------------------------------------

int32_t Char_StartGlide(GameObject* ch) {
    if (!ch || CharContextId_Glide == -1 || OnEndHover(ch))
        return 0;
    Enter(ch, CharContextId_Glide);
    ch->ctx.ctxTimer = 0.0f;
    // This is the time left once the button is let go. A tap therefore glides for about 0.4
    // seconds, as GlideFrame counts it down only while the button is up.
    ch->ctx.glideTime = kGlideStartTime;
    ch->ctx.ctxAnim = int16_t(Anim("glide"));
    ch->ctx.ctxStage = 0;
    ch->ctx.ctxObject = nullptr;
    Sfx_Play(TypeFlag(ch, 3, kF3GlideIsBrolly) ? kSfxGlideBrolly : kSfxGlide, &ch->centre, 0);
    return 1;
}

namespace {

void AddTrailPoints(GameObject* ch) {
    const float angle = ch->heading * kQoAngToRad;
    // A horizontal vector at right angles to the heading: at heading 0, which faces +z, it points
    // along +x. The two samples below lie 0.03 apart across the locator.
    const QoVec side = {std::cos(angle) * kTrailSideOffset, 0.0f,
                        -std::sin(angle) * kTrailSideOffset};
    for (int32_t i = 0; i < 2; ++i) {
        // A slot without a valid locator skips its own trail and leaves the other one running.
        const int32_t slot = ch->trailSlots[i];
        if (slot < 0 || slot >= kGameObjectLocators)
            continue;
        const QoMtx& m = ch->locators[slot];
        const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
        const QoVec sample[2] = {{at.x + side.x, at.y, at.z + side.z},
                                 {at.x - side.x, at.y, at.z - side.z}};
        Trail_AddPoint(sample, kTrailLife, kTrailColour, &ch->trails[kCharTrailGlide + i], 0, ch);
    }
}

void GlideFrame(GameObject* ch) {
    const float dt = FrameTime();
    const bool held = (Held(ch) & kPadInputJump) != 0;
    // The slam from a glide.
    const float feet = ch->pos.y;
    // Char_StartSlam stands last so that it is tried only when all other conditions hold. The
    // ground must be known and more than collisionHalfHeight below: with feet at 5 and a half
    // height of 0.5, it must lie under 4.5.
    if (!ch->onGround && ch->groundY != kGameObjectNoGround &&
        ch->groundY < feet - ch->collisionHalfHeight && (Pressed(ch) & kSlamButton) &&
        Has(ch, "slam") && Cheats_FlagMask(kPartyAbilitySlamFromGlide, 0) != 0 &&
        Char_StartSlam(ch, kGlideSlamSpeed)) {
        // The slam has put its own animation in ctxAnim, so both players switch at once. Returning
        // here leaves the gliding bit clear for this frame.
        CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
        CharAnimPlayer_SetAnim(&ch->anim2, ch->ctx.ctxAnim);
        return;
    }
    ch->stateFlags2 |= kState2Gliding;
    const int32_t glide = ch->ctx.ctxAnim;
    const bool animPlays = Playing(ch, glide);
    // The timer waits until the glide animation plays, or runs at once if the character has none.
    // Glide_Control eases in the sinking by this timer, so the descent waits too.
    if (!Has(ch, glide) || animPlays) {
        ch->ctx.ctxTimer += dt;
        Sfx_Play(kSfxGlideLoop, &ch->centre, 0);
    }
    if (ch->onGround) {
        Leave(ch);
        Sfx_Play(ch->custom ? kSfxGlideLandSuit : kSfxGlideLand, &ch->centre, 0);
        return;
    }
    if (OnEndHover(ch)) {
        Char_StartFall(ch);
        return;
    }
    // Letting go does not end the glide at once; the remaining time runs out first. Pressing again
    // before that keeps the glide going.
    if (!held) {
        ch->ctx.glideTime -= dt;
        if (ch->ctx.glideTime <= 0.0f)
            Char_StartFall(ch);
        return;
    }
    // Holding tops the reserve up to at least 0.1 seconds, so a short slip of the button does not
    // drop the character.
    if (ch->ctx.glideTime < kGlideHeldTime)
        ch->ctx.glideTime = kGlideHeldTime;
    if (animPlays && (SuitFlags(ch) & kSuitGlider) && ch->trailRecord)
        AddTrailPoints(ch);
}

}  // namespace

void Char_UpdateGlide(GameObject* ch) {
    if (!ch)
        return;
    // "Gliding this frame" holds from one glide frame to the next only: the
    // jump step reads it, so a glide that ended must not leave it set.
    ch->stateFlags2 &= ~kState2Gliding;
    if (In(ch, CharContextId_Glide)) {
        GlideFrame(ch);
        return;
    }
    if (Kind(ch, kKindBit40) || !MayGlide(ch) || ch->onGround)
        return;
    const bool pressed = (Pressed(ch) & kPadInputJump) != 0;
    const bool held = (Held(ch) & kPadInputJump) != 0;
    const bool inJump = In(ch, CharContextId_Jump);
    // A fresh press may start a glide at once. A button merely held counts only in a jump, after
    // 0.1 seconds and once the character no longer rises.
    if (!pressed && !(held && inJump && ch->ctx.ctxTimer > kGlideLeastAirTime && ch->vel.y <= 0.0f))
        return;
    const bool fallAnim = Playing(ch, kAnimFall);
    // While the grace time runs a glide has to wait, unless the fall animation already plays.
    if (!(ch->jumpGraceTime <= 0.0f || fallAnim))
        return;
    bool start = false;
    // A glide may begin from no context, from a tube or from a plain jump. The jump's timer must
    // have moved past 0, so that the press that began the jump does not turn it into a glide in
    // the same frame.
    if (ch->ctx.contextId == -1)
        start = true;
    else if (In(ch, CharContextId_Tube))
        start = true;  // tubes carry no flags yet: every tube allows it
    else if (inJump && ch->ctx.ctxKind == kJumpKindPlain &&
             (ch->ctx.ctxTimer > 0.0f || (ch->ctx.ctxBits & kJumpBitRollFallAnim)))
        start = true;
    if (start)
        Char_StartGlide(ch);
}

int32_t Glide_Control(GameObject* ch, uint16_t stickYaw, PadInput*, float, float*) {
    // The record is filled before the null test, so even a call without a character leaves a
    // current result.
    Glide_LastResult = {2, stickYaw, 2.0f};
    if (!ch)
        return 7;
    const CharTypeData& d = D(ch);
    const int32_t glide = Anim("glide");
    const bool vehicle = Kind(ch, kKindVehicle);
    float speed = 0.0f;
    if (Has(ch, glide))
        speed = CharAnim_GetZSpeed(ch->model, glide);
    else
        speed = vehicle ? d.walkSpeed : d.runSpeed;
    // Computer characters scale by their stick: magnitude 1 at run speed 2 halves the speed.
    // Without input or run speed they do not advance.
    if (!IsPlayer(ch))
        speed *= (ch->input && d.runSpeed > 0.0f) ? ch->input->stickMag / d.runSpeed : 0.0f;
    if (ch->ctx.ctxObject)
        speed *= kGlideAttachedFactor;
    const uint16_t direction = Char_HeadingFollow ? ch->heading2 : ch->targetHeading;
    const float angle = direction * kQoAngToRad;
    ch->wantedVel.x = std::sin(angle) * speed;
    ch->wantedVel.z = std::cos(angle) * speed;
    if (!ch->ctx.ctxObject) {
        float sink = IsPlayer(ch) ? kGlideSinkPlayer
                     : vehicle    ? kGlideSinkVehicle
                                  : kGlideSinkComputer;
        // The factor grows from 0 to 1 over the ease time: at 0.25 seconds a player's sink of -0.5
        // is halved to -0.25. The 2.0 is the inverse of kGlideEaseTime, so change both together or
        // the sink speed will jump.
        if (ch->ctx.ctxTimer < kGlideEaseTime)
            sink *= 2.0f * ch->ctx.ctxTimer;
        ch->wantedVel.y = sink;
    }
    return 7;
}

// ---- Tests of state --------------------------------------------------------------------------

int32_t Char_InHoldingState(GameObject* ch) {
    if (!ch)
        return 0;
    // These two contexts are answered before the row is read, so the flags in their rows cannot
    // make them count as holding.
    if (In(ch, CharContextId_WallShuffle))
        return 0;
    if (In(ch, CharContextId_LandCombatRoll) && ch->ctx.ctxStage == 0)
        return 0;
    const uint32_t flags = CharContext_Row(ch->ctx.contextId)->ctxFlags;
    return (flags & (kCtxFlagHolding | kCtxFlagJumpAllowed)) ? 1 : 0;
}

int32_t Char_HasHighJump(const GameObject* ch) {
    return ch && Ability(ch, kAbilityHighJump) ? 1 : 0;
}

int32_t Hint_HighJumpSpot() {
    const int32_t type = Particles_FindTypeSafe("FLOWER1");
    if (type < 0)
        return 0;
    const int32_t count = Particles_LiveInstanceCount(type);
    for (int32_t i = 0; i < count; ++i) {
        QoVec at;
        if (!Particles_LiveInstancePosition(type, i, &at))
            continue;
        for (int32_t p = 0; p < 2; ++p) {
            const GameObject* ch = CurrentPlayerChar[p];
            if (!ch || !Char_HasHighJump(ch))
                continue;
            const float dx = ch->bottomPoint.x - at.x, dy = ch->bottomPoint.y - at.y,
                        dz = ch->bottomPoint.z - at.z;
            // Squared distances save a square root. Offsets of 0.6 in x and z give 0.72 and count;
            // 0.8 and 0.8 give 1.28 and do not.
            if (dx * dx + dy * dy + dz * dz < kHighJumpSpotRange * kHighJumpSpotRange)
                return 1;
        }
    }
    return 0;
}

int32_t Players_HighJumperControlled() {
    for (int32_t p = 0; p < 2; ++p) {
        const GameObject* ch = PlayerCharacters[p];
        // The search stops at the first high jumper. If that one is computer-controlled the answer
        // is 0, even when the second is played.
        if (ch && Char_HasHighJump(ch))
            return IsPlayer(ch) ? 1 : 0;
    }
    return 0;
}

void CharAirborne_InstallRowHandlers() {
    // Has to run after the "Glide" row is registered; otherwise nothing is installed and no error
    // is reported.
    const int32_t glide = CharContext_FindByName("Glide");
    if (glide != kCharContextNotFound)
        CharContext_Row(glide)->handler = Glide_Control;
}

void CharAirborneResetForTests() {
    Glide_LastResult = {};
    Char_HeadingFollow = 0;
}
