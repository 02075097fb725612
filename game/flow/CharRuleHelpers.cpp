/*
 * Applies rules to one character at a time, reading a few of its fields and writing back states,
 * requested animations and velocities. A negative id in CharRule_Ids turns off the rule that needs
 * it. Landing and the timed state span several frames through fields on the character: a landing
 * is marked, entered and then answered by its reaction, while the timed state starts a timer that
 * later calls count down. The pot control works as a row handler, so its installer has to run
 * first.
 */
#include "game/flow/CharRuleHelpers.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/EffectDrawSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharReactionSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/PushBlockSeams.h"
#include "game/gizmos/GizmoReachSeams.h"
#include "game/gizmos/LevelProp.h"

constinit CharRuleIds CharRule_Ids;

namespace {

constexpr float kLandingLength = 2.0f;
constexpr float kFlashOnTime = 0.5f;
constexpr float kFlashCycle = 1.5f;
constexpr int32_t kSwingState = 5;
// Shootable or Punch: objects a held item's swing strikes.
constexpr uint64_t kBlowUpKindSwingHit = kBlowUpShootable | kBlowUpPunch;
// Either of the two bits is enough, since the test only asks for a non-zero overlap.
constexpr uint32_t kGizmoSwingHit = 0x1800;
constexpr uint32_t kGizmoSwingStruck = 0x10;
constexpr uint8_t kStickSpeedMode = 4;

// Puts the character in the state with its length, asking for the anim.
void EnterState(GameObject* c, int32_t state, int32_t anim, float length) {
    c->ctx.contextId = state;
    c->stateTime = 0.0f;
    c->stateLength = length;
    c->anim.requestedAnim = int16_t(anim);
}

// The character's velocity set to swing x axis.
void SwingAgainst(GameObject* c, const QoVec& swing, const QoVec& axis) {
    QoVec v;
    QoVecCross(&v, &swing, &axis);
    c->vel = v;
}

}  // namespace

int32_t InPot_Steer(GameObject* c) {
    if (!c || (c->modeFlags & kModeFlagHeadingLocked))
        return 1;
    // The pull stiffens with time: k is 5 on entry and 15 after one second, so an offset of 0.2
    // gives a speed of 1 at first and 3 later.
    const float k = 10.0f * c->stateTime + 5.0f;
    if (const GameObject* pot = c->linked) {
        c->vel.x = (pot->pos.x - c->pos.x) * k;
        c->vel.z = (pot->pos.z - c->pos.z) * k;
    } else {
        c->vel.x = 0.0f;
        c->vel.z = 0.0f;
    }
    return 1;
}

int32_t InPot_Control(GameObject* c, uint16_t, PadInput*, float, float*) {
    const int32_t moved = InPot_Steer(c);
    if (c) {
        // This also runs when the heading lock made InPot_Steer leave the velocity alone; the
        // wanted velocity then follows the one the character already had.
        c->wantedVel.x = c->vel.x;
        c->wantedVel.z = c->vel.z;
    }
    return moved;
}

void CharRules_InstallRowHandlers() {
    const int32_t pot = CharContext_FindByName("InPot");
    if (pot != kCharContextNotFound)
        CharContext_Row(pot)->handler = InPot_Control;
}

void Char_AnimUpgrade508(GameObject* c) {
    if (!c || c->animUpgrades <= 0 || CharRule_Ids.upgradeState < 0 ||
        c->ctx.contextId != CharRule_Ids.upgradeState ||
        c->anim.requestedAnim != kCharAnimUpgradeFrom)
        return;
    int32_t anim = -1;
    if (c->stateMode == 1 && c == Player_GetCharacter(0))
        anim = kCharAnimUpgradeMode1;
    else if (c->stateMode == 2)
        anim = kCharAnimUpgradeMode2;
    // Still -1 when no mode matched, as for mode 1 on a character other than the first player's; a
    // model without the animation keeps 508.
    if (anim >= 0 && CharModel_HasAnim(c->model, anim))
        c->anim.requestedAnim = int16_t(anim);
}

void Char_MarkLanding(GameObject* c) {
    if (c)
        c->actionFlags |= kCharActionLandingMarked;
}

void Char_LandingUpdate(GameObject* c) {
    const CharRuleIds& ids = CharRule_Ids;
    if (!c || ids.landingState < 0 || !(c->actionFlags & kCharActionLandingMarked))
        return;
    if (c->ctx.contextId == -1 ||
        (ids.landingFromState >= 0 && c->ctx.contextId == ids.landingFromState)) {
        // The mark stays set on entry, so a later call reaches the branch below and runs the
        // reaction.
        EnterState(c, ids.landingState, ids.landingAnim, kLandingLength);
    } else if (c->ctx.contextId == ids.landingState && c->stateTime < c->stateLength) {
        // Cleared before the reaction runs, so one mark gives one reaction.
        c->actionFlags &= ~kCharActionLandingMarked;
        Char_LandingReaction(c, &c->pos, 0.5f, 1);
    }
}

void Char_TimedStateUpdate(GameObject* c, int32_t allow) {
    const int32_t state = CharRule_Ids.timedState;
    if (!c || GameVariant != kGameVariantFenn || state < 0)
        return;
    if (c->ctx.contextId == state) {
        // Only the timer ends the state; `allow` and the idle test matter for entering it, not for
        // staying.
        c->stateTimer -= GameFrameTime;
        if (c->stateTimer <= 0.0f) {
            c->stateTimer = 0.0f;
            c->ctx.contextId = -1;
        }
        return;
    }
    if (!(c->charFlags & kCharFlagPlayerControlled) || !c->type ||
        !(c->type->kindFlags & kCharTypeKindBeast) || !Char_IsIdle(c) || !allow)
        return;
    const float length = CharAnim_GetDuration(c->typeIndex, kCharAnimTimedIdle, 0.0f, 0.0f, 0);
    EnterState(c, state, kCharAnimTimedIdle, length);
    c->stateMode = 0;
    // A length of 0 would end the state again on the next call.
    c->stateTimer = length;
}

void Char_FlashEffect(GameObject* c, QoMtx* matrix, const QoVec* position) {
    if (!c)
        return;
    if (!(c->effectFlags & kCharEffectFlash)) {
        c->flashTimer = 0.0f;
        return;
    }
    c->flashTimer += GameFrameTime;
    // The overshoot is dropped and the cycle restarts in its lit part: 1.49 plus a frame of 0.02
    // becomes 0, and the effect draws in this same call.
    if (c->flashTimer >= kFlashCycle)
        c->flashTimer = 0.0f;
    if (c->flashTimer < kFlashOnTime) {
        if (matrix)
            QoMtxSetIdentity(matrix);
        if (CharRule_Ids.flashEffect >= 0)
            Effects_DrawAt(CharRule_Ids.flashEffect, matrix, position);
    }
}

void Char_HitObjectsInState5(GameObject* c) {
    if (!c || !c->heldObject || !(c->carryFlags & kCarryFlagSwingHits) ||
        c->ctx.contextId != kSwingState)
        return;
    // Taken once, before either hit changes the velocity, so the object and the gizmo are both
    // struck with the same swing.
    QoVec swing = {0.0f, c->vel.y, 0.0f};
    CharAnim_GetSpeeds(c->model, CharAnimPlayer_GetAnim(&c->anim), &swing.x, &swing.z);
    const float reach = CharRule_Ids.reach;
    BlowUp* object = BlowUps_FindNearest(WorldInfo_Current, &c->pos, reach);
    if (object && (object->Flags() & kBlowUpKindSwingHit)) {
        // The object's up axis: its special's, else straight up.
        QoVec axis = {0.0f, 1.0f, 0.0f};
        if (object->special)
            if (const QoMtx* m = object->special->GetWorldMatrix())
                axis = {m->m[1][0], m->m[1][1], m->m[1][2]};
        // A swing of (0, 0, 2) against an upright axis gives (-2, 0, 0). When a gizmo is struck
        // too, its result below replaces this one.
        SwingAgainst(c, swing, axis);
        object->Hit(WorldInfo_Current);
    }
    ReachGizmo* gizmo = Gizmos_FindNearest(WorldInfo_Current, &c->pos, reach);
    if (gizmo && (gizmo->flags & kGizmoSwingHit)) {
        SwingAgainst(c, swing, gizmo->axis);
        gizmo->flags |= kGizmoSwingStruck;
    }
}

void Char_StickSpeed(GameObject* c) {
    if (!c || GameVariant != kGameVariantFenn || (c->charFlags & kCharFlagNoStickSpeed))
        return;
    const auto* pad = static_cast<const PadInput*>(c->control);
    const CharTypeData* data = CharType_Data(c->type);
    // Written as a negated comparison so that a stick value that is not a number is turned away as
    // well.
    if (!pad || !(pad->stickMag > 0.0f) || !data)
        return;
    c->speedModes[0] = c->speedModes[1] = kStickSpeedMode;
    // The walk speed is used whole, however lightly the stick is pushed, and the vertical velocity
    // is kept. Heading 0 moves along +z.
    c->vel.x = QoSinAng(c->heading) * data->walkSpeed;
    c->vel.z = QoCosAng(c->heading) * data->walkSpeed;
}

void PushBlock_CheckLinked(PushBlock* block) {
    if (block && block->linked && (block->linked->flags & 0x01))
        PushBlock_Move(block);
}

void CharRuleHelpersResetForTests() { CharRule_Ids = CharRuleIds{}; }
