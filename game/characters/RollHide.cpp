/*
 * Moves a character through a barrel ride in three stages and through turning its cloak on or off.
 * For the barrel, InBarrel_Control writes the wanted velocity, InBarrel_Steer turns the walking
 * character, and InBarrel_Update counts the timers and changes the stage. The barrel pointer sits
 * in ctxObject, moves to pendingUsable when it is taken and returns to ctxObject as rolling
 * begins. Cloaking uses the same context fields for its anim and time, and bits of controlFlags
 * hold the result after the context ends.
 */
#include "game/characters/RollHide.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizUsables.h"
#include "game/maths/controlyaw.h"

#include <cmath>

namespace {

constexpr RollHideSettings kRollHideDefaults = {1.0f, 1.0f, -1};

// The stages of "InBarrel".
enum : int8_t {
    kBarrelGettingIn = 0,
    kBarrelRolling = 1,
    kBarrelGettingOut = 2,
};
// ctxBits bit the get-out clears.
constexpr uint32_t kRollHideCtxBit6 = 0x40;

bool RollHide_in(const GameObject* ch, int32_t context) {
    return Char_InContext(ch->ctx.contextId, context);
}

// The next context starts afresh: no stage, object, timers or barrel taken
// carry over into it.
void RollHide_enter(GameObject* ch, int32_t context) {
    ch->ctx.contextId = int16_t(context);
    ch->ctx.ctxStage = 0;
    ch->ctx.ctxObject = nullptr;
    ch->ctx.ctxTimer = ch->ctx.ctxTimer2 = 0.0f;
    ch->pendingUsable = nullptr;
    CharAnimCtrl_Reset(&ch->stateBlock, context);
}

// Context -1 is none. This drops the pointers in ctxObject and pendingUsable without calling
// Usable_Release, so RollHide_gettingOut releases its barrel first.
void RollHide_leave(GameObject* ch) { RollHide_enter(ch, -1); }

bool RollHide_headingLocked(const GameObject* ch) {
    return (ch->modeFlags & kModeFlagHeadingLocked) != 0;
}

float RollHide_duration(const GameObject* ch, int32_t anim) {
    return anim >= 0 ? CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0) : 0.0f;
}

bool RollHide_plays(GameObject* ch, int32_t anim) {
    return anim >= 0 && CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0) != nullptr;
}

// The anim's key frame lies past its first frame and the anim has reached it.
bool RollHide_atKeyFrame(GameObject* ch, int32_t anim) {
    const float key = CharAnim_GetKeyFrame(ch->model, anim, 0);
    const float* frame = anim >= 0 ? CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0) : nullptr;
    // A key of 1 or less counts as none, so the callers then go by their timers. With a key of 10,
    // frame 9.5 gives false and 10.2 true.
    return key > 1.0f && frame && *frame >= key;
}

UsableItem* RollHide_barrel(const GameObject* ch) {
    return static_cast<UsableItem*>(ch->ctx.ctxObject);
}

void RollHide_faceHeading(GameObject* ch) {
    ch->heading2 = ch->heading;
    if (!RollHide_headingLocked(ch))
        ch->targetHeading = ch->heading;
}

// ctxObject holds the barrel only until it is taken. After that the barrel argument is null, so
// the availability test and the taking are skipped and the timer alone runs on to its end.
void RollHide_gettingIn(GameObject* ch, UsableItem* barrel, float dt) {
    if (barrel && !Usable_IsAvailable(ch, barrel)) {
        ch->ctx.ctxObject = nullptr;
        RollHide_leave(ch);
        return;
    }
    ch->ctx.ctxTimer -= dt;
    // If the key frame comes with 0.3 left on the timer, the barrel is taken now and rolling
    // starts 0.3 later; without a key frame both happen in the call that ends the timer.
    if (barrel && (RollHide_atKeyFrame(ch, ch->ctx.ctxAnim) || ch->ctx.ctxTimer <= 0.0f)) {
        // The usable record does not lead to the barrel's item gizmo, so no
        // item is picked up: the barrel's record itself is taken.
        ch->pendingUsable = barrel;
        ch->ctx.ctxObject = nullptr;
    }
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    UsableItem* taken = static_cast<UsableItem*>(ch->pendingUsable);
    if (!taken || !taken->type) {
        RollHide_leave(ch);
        return;
    }
    ch->pendingUsable = nullptr;
    ch->ctx.ctxObject = taken;
    ch->ctx.ctxStage = kBarrelRolling;
    ch->ctx.ctxAnim = taken->type->barrelIdleAnim;
    ch->ctx.ctxTimer = RollHide_duration(ch, ch->ctx.ctxAnim);
    RollHide_faceHeading(ch);
    ch->ctx.ctxTimer2 = kBarrelFirstDelay;
}

void RollHide_rolling(GameObject* ch, UsableItem* barrel, float dt) {
    if (!barrel || !barrel->object || !barrel->type) {
        RollHide_leave(ch);
        return;
    }
    const UsableType& type = *barrel->type;
    const bool player = (ch->charFlags & kCharFlagPlayerControlled) != 0;
    const float pushLimit = RollHide_Settings.pushThreshold * ch->scale;
    // Compared as squares to spare the root: with threshold 1 and scale 1.5 the limit is 1.5, so a
    // speed of 1.6 pushes, 2.56 being above 2.25.
    const bool pushed = !player && QoVecMagSqr(&ch->vel) > pushLimit * pushLimit;
    const bool exit = ch->input && (ch->input->held & kBarrelExitButton);
    if (pushed || exit) {
        ch->ctx.ctxStage = kBarrelGettingOut;
        ch->ctx.ctxAnim = type.barrelGetOutAnim;
        ch->ctx.ctxBits &= ~kRollHideCtxBit6;
        const float length = RollHide_duration(ch, ch->ctx.ctxAnim);
        // A get-out anim of 0.3, or none at all, still takes 0.5; a timer of 0 would end the stage
        // at once.
        ch->ctx.ctxTimer = length > kBarrelGetOutMin ? length : kBarrelGetOutMin;
        return;
    }
    // Tested after the exit, so the delay holds back only the change between idle and walk, not
    // the way out.
    if (ch->ctx.ctxTimer2 > 0.0f) {
        ch->ctx.ctxTimer2 -= dt;
        return;
    }
    int16_t next = type.barrelWalkAnim;
    if (!ch->input || !(ch->input->stickMag > 0.0f)) {
        next = type.barrelIdleAnim;
        RollHide_faceHeading(ch);
    }
    // The delay starts only on a real change, which keeps a flickering stick from swapping the
    // anims each frame.
    if (next != ch->ctx.ctxAnim) {
        ch->ctx.ctxAnim = next;
        ch->ctx.ctxTimer2 = kBarrelChangeDelay;
    }
}

void RollHide_gettingOut(GameObject* ch, UsableItem* barrel, float dt) {
    ch->ctx.ctxTimer -= dt;
    // The barrel is released once, at the key frame or when the time ends, since clearing
    // ctxObject makes it null from the next call on. This has to come before the leave below,
    // which forgets the pointer.
    if (barrel && (RollHide_atKeyFrame(ch, ch->ctx.ctxAnim) || ch->ctx.ctxTimer <= 0.0f)) {
        if (barrel->object)
            barrel->object->state &= uint8_t(~kUsableObjectRolling);
        Usable_Release(ch, barrel);
        ch->ctx.ctxObject = nullptr;
    }
    if (ch->ctx.ctxTimer <= 0.0f)
        RollHide_leave(ch);
}

// Whether the character entered Cloaking. A model without "Cloak_On" never
// does: its cloak update would never end the context.
bool RollHide_startCloak(GameObject* ch, int32_t anim) {
    if (!ch || RollHide_in(ch, CharContextId_Cloaking) ||
        !CharModel_HasAnim(ch->model, kAnimCloakOn))
        return false;
    RollHide_enter(ch, CharContextId_Cloaking);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxTimer = RollHide_duration(ch, anim);
    ch->ctx.ctxTimer2 = ch->ctx.ctxTimer;
    return true;
}

}  // namespace

constinit RollHideSettings RollHide_Settings = kRollHideDefaults;

int32_t InBarrel_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    // Zero is the answer for getting out and for the idle anim; the branches below set movement
    // where there is some. The y part is left alone.
    ch->wantedVel.x = 0.0f;
    ch->wantedVel.z = 0.0f;
    UsableItem* barrel = RollHide_barrel(ch);
    const float s = QoSinAng(ch->heading);
    // A quarter turn is 0x4000, so this is the cosine: forward is (s, c) on x and z, and heading 0
    // faces +z.
    const float c = QoSinAng(ch->heading + 0x4000);
    if (ch->ctx.ctxStage == kBarrelGettingIn) {
        if (barrel) {
            QoVec target = barrel->point;
            if (!ch->useOwnPoint) {
                // Stops short on the character's own side. From x = 1 with the barrel at x = 0 the
                // target is 0.245 and the velocity (0.245 - 1) x 5 = -3.775, shrinking as the gap
                // closes.
                QoVec towards = {ch->pos.x - barrel->point.x, 0.0f, ch->pos.z - barrel->point.z};
                QoVecNorm(&towards, &towards);
                target.x += towards.x * kBarrelApproach;
                target.z += towards.z * kBarrelApproach;
            }
            ch->wantedVel.x = (target.x - ch->pos.x) * kBarrelApproachGain;
            ch->wantedVel.z = (target.z - ch->pos.z) * kBarrelApproachGain;
        } else {
            // The barrel has been taken, or there was none: the anim's own speeds move the
            // character, turned from its axes to the world's. At a quarter turn s is 1 and c is 0,
            // so forward goes to x and side to -z.
            float side = 0.0f, forward = 0.0f;
            CharAnim_GetSpeeds(ch->model, ch->ctx.ctxAnim, &side, &forward);
            ch->wantedVel.x = side * c + forward * s;
            ch->wantedVel.z = forward * c - side * s;
        }
    } else if (ch->ctx.ctxStage == kBarrelRolling && barrel && barrel->object && barrel->type) {
        // Set again on each call while rolling; RollHide_gettingOut and InBarrel_Release clear it.
        barrel->object->state |= kUsableObjectRolling;
        if (ch->ctx.ctxAnim == barrel->type->barrelWalkAnim) {
            float speed = CharAnim_GetZSpeed(ch->model, ch->ctx.ctxAnim);
            if (!(speed > 0.0f))
                speed = RollHide_Settings.rollSpeed;
            ch->wantedVel.x = s * speed;
            ch->wantedVel.z = c * speed;
        }
    }
    return 1;
}

void InBarrel_Update(GameObject* ch) {
    if (!ch || !RollHide_in(ch, CharContextId_InBarrel))
        return;
    const float dt = GameFrameTime;
    UsableItem* barrel = RollHide_barrel(ch);
    switch (ch->ctx.ctxStage) {
        case kBarrelGettingIn:
            RollHide_gettingIn(ch, barrel, dt);
            break;
        case kBarrelRolling:
            RollHide_rolling(ch, barrel, dt);
            break;
        case kBarrelGettingOut:
            RollHide_gettingOut(ch, barrel, dt);
            break;
        default:
            break;
    }
}

int32_t InBarrel_Steer(GameObject* ch) {
    if (!ch || !RollHide_in(ch, CharContextId_InBarrel) || ch->ctx.ctxStage != kBarrelRolling)
        return 0;
    const UsableItem* barrel = RollHide_barrel(ch);
    if (!barrel || !barrel->object || !barrel->type ||
        ch->ctx.ctxAnim != barrel->type->barrelWalkAnim)
        return 0;
    ch->heading = uint16_t(ControlAngleToWorldYaw(ch, ch->input));
    if (!RollHide_headingLocked(ch))
        ch->targetHeading = ch->heading;
    return 1;
}

void InBarrel_Release(GameObject* ch) {
    if (!ch || !RollHide_in(ch, CharContextId_InBarrel))
        return;
    const UsableItem* link = static_cast<const UsableItem*>(ch->heldGizmo);
    if (link && link->type && (link->type->flags & kUsableTypeReleaseOnHit))
        ch->heldGizmo = nullptr;
    // The barrel the character has taken (pending while getting in, the
    // context's object after) stops rolling and is put down, as at the end
    // of getting out; nothing else lets go of it. A barrel not yet taken is
    // only left behind.
    UsableItem* taken = ch->ctx.ctxStage == kBarrelGettingIn
                            ? static_cast<UsableItem*>(ch->pendingUsable)
                            : RollHide_barrel(ch);
    if (taken) {
        if (taken->object)
            taken->object->state &= uint8_t(~kUsableObjectRolling);
        Usable_Release(ch, taken);
    }
    // Comes last, because entering the new context clears the pointers read above.
    RollHide_enter(ch, CharContextId_TakeHit);
}

int32_t Char_CanCloak(GameObject* ch) {
    return ch && CharModel_HasAnim(ch->model, kAnimCloakOn) &&
           !(ch->controlFlags & (kControlCloaked | kControlCloakLock)) &&
           !RollHide_in(ch, CharContextId_Cloaking);
}

int32_t Char_StartCloakOn(GameObject* ch) {
    RollHide_startCloak(ch, kAnimCloakOn);
    return 0;
}

int32_t Char_StartCloakOff(GameObject* ch) {
    // Only the lock goes now; kControlCloaked stays set until Char_UpdateCloak ends the context.
    if (RollHide_startCloak(ch, kAnimCloakOff))
        ch->controlFlags &= ~kControlCloakLock;
    return 0;
}

void Char_UpdateCloak(GameObject* ch) {
    if (!ch || !CharModel_HasAnim(ch->model, kAnimCloakOn))
        return;
    const float dt = GameFrameTime;
    const bool cloaked = (ch->controlFlags & kControlCloaked) != 0;
    // A full blend takes 0.8: a frame of 0.04 gives a step of 0.05, so 20 frames. The playing
    // anims are asked as well as the bit, because the bit changes only at the end of Cloaking.
    const float step = dt / kCloakBlendTime;
    if ((cloaked || RollHide_plays(ch, kAnimCloakOn)) && !RollHide_plays(ch, kAnimCloakOff))
        ch->cloakBlend = ch->cloakBlend + step < 1.0f ? ch->cloakBlend + step : 1.0f;
    else
        ch->cloakBlend = ch->cloakBlend - step > 0.0f ? ch->cloakBlend - step : 0.0f;

    if (!RollHide_in(ch, CharContextId_Cloaking))
        return;
    // The time stands still while the anim is not playing.
    if (RollHide_plays(ch, ch->ctx.ctxAnim))
        ch->ctx.ctxTimer -= dt;
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    // The bit, not the anim, tells which way it went: clear means a cloak-on has ended, set a
    // cloak-off.
    if (!cloaked) {
        RollHide_leave(ch);
        ch->controlFlags |= kControlCloakLock | kControlCloaked;
    } else {
        ch->requestId = RollHide_Settings.cloakEndRequest;
        RollHide_leave(ch);
        ch->controlFlags &= ~kControlCloaked;
    }
}

GameObject* Players_GetCharacter(int32_t player) {
    GameObject* ch = Player_GetCharacter(player);
    return ch && (ch->charFlags & kCharFlagPlayerControlled) ? ch : nullptr;
}

int32_t Char_IsButtonHeld(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagPlayerControlled) && ch->input &&
                   (ch->input->held & kHeldButton)
               ? 1
               : 0;
}

void RollHideResetForTests() { RollHide_Settings = kRollHideDefaults; }
