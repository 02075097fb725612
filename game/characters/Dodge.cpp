/*
 * Dodge_Watch runs a small state machine for each character. Outside the dodge it refreshes
 * blockObject with the threat it finds and starts a dodge on a press; inside, it hands the frame
 * to Dodge_step, which counts down and remembers a press. blockObject joins the two halves,
 * because Dodge_Start takes the bolt from it and makes the bolt's owner the action partner.
 */
#include "game/characters/Dodge.h"

#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharAbilityGameplaySeams.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmos/WareTote.h"
#include "game/progress/Darts.h"

namespace {

constexpr int16_t kDodgeFollowUpShoot = 2;

// Takes the turn Char_TurnToFace asked for at once.
void Dodge_faceNow(GameObject* ch) {
    if (Char_TurnToFace(ch, nullptr))
        ch->heading2 = ch->heading = ch->targetHeading;
}

void Dodge_step(GameObject* ch, uint32_t pressed) {
    // Latched ahead of the anim check, so a press counts even on a frame when the dodge anim is
    // not showing.
    if (pressed)
        ch->ctx.rollFollowUp = kDodgeFollowUpShoot;
    if (!CharAnimPlayer_GetFramePtr(&ch->anim, ch->ctx.ctxAnim, 1, 1))
        return;
    ch->ctx.ctxTimer -= leap::FrameTime();
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    const int32_t followUp = ch->ctx.rollFollowUp;
    const int32_t anim = ch->ctx.ctxAnim;
    // Faced while the shooter is still the action partner: leaving clears it.
    Dodge_faceNow(ch);
    leap::Leave(ch);
    ch->vel.x = ch->vel.z = 0.0f;
    if (followUp != kDodgeFollowUpShoot || !Dodge_MayShootBack(ch))
        return;
    CharAnimPlayer_SetAnim(&ch->anim, -1);
    Character_StartShot(ch, ch->shootAnim);
    // The shot timer gets the length of the dodge anim that just ended, not that of shootAnim.
    ch->shootTimer = leap::AnimLength(ch, anim);
}

bool Dodge_mayWatch(const GameObject* ch) {
    if (!leap::IsPlayer(ch) || !ch->onGround)
        return false;
    if (ch->ctx.contextId != kCharContextNone) {
        // A negative anim id switches the exclusion off, so any "Shoot" then qualifies.
        const int32_t rollShot = leap::Anim("combatroll_fire");
        if (!leap::In(ch, CharContextId_Shoot) || (rollShot >= 0 && ch->ctx.ctxAnim == rollShot))
            return false;
    }
    const CharTypeData& d = leap::D(ch);
    // A character without input counts as standing still. With walkSpeed 0.5 and runSpeed 1.5, a
    // stick magnitude up to 1.0 passes.
    const float stick = ch->input ? ch->input->stickMag : 0.0f;
    return stick <= (d.runSpeed + d.walkSpeed) * 0.5f;
}

}  // namespace

void Dodge_Watch(GameObject* ch, uint32_t pressed) {
    if (!ch)
        return;
    if (leap::In(ch, CharContextId_Dodge)) {
        Dodge_step(ch, pressed);
        return;
    }
    if (!Dodge_mayWatch(ch))
        return;
    ch->blockObject = Bolt_FindThreat(ch, 1, 1);
    if (ch->blockObject && pressed)
        Dodge_Start(ch);
}

void Dodge_Start(GameObject* ch) {
    const Bolt* b = ch ? static_cast<const Bolt*>(ch->blockObject) : nullptr;
    if (!b)
        return;
    int16_t anim;
    if (ch->followFlags & kCharFollowDirectHit) {
        anim = ch->lastDodgeAnim == kDodgeAnimLeft ? kDodgeAnimRight : kDodgeAnimLeft;
    } else {
        // The bolt's velocity turned a quarter turn about y: its path's side.
        const float px = b->velocity.z, pz = -b->velocity.x;
        // The sign tells the side: for a bolt at the origin with velocity (0, 0, 10), px is 10 and
        // pz is 0, so a centre at x = 1 gives s = 10 and the left anim, and x = -1 gives the right
        // one. Exactly 0 goes left.
        const float s = (ch->centre.z - b->position.z) * pz + (ch->centre.x - b->position.x) * px;
        anim = s < 0.0f ? kDodgeAnimRight : kDodgeAnimLeft;
    }
    // Stored before the anim is checked, so after a direct hit whose side has no anim the next
    // press tries the other side.
    ch->lastDodgeAnim = anim;
    const float length = leap::AnimLength(ch, anim);
    if (!leap::Has(ch, anim) || !(length > 0.0f) || CharContextId_Dodge == kCharContextNone)
        return;
    leap::Enter(ch, CharContextId_Dodge);
    ch->ctx.ctxTimer = length;
    ch->ctx.ctxAnim = anim;
    ch->actionGizmo = nullptr;
    ch->actionGizmoPart = 0;
    ch->ctx.rollFollowUp = 0;
    CharAnimPlayer_SetAnim(&ch->anim, -1);
    ch->ctx.ctxTarget = b->owner;
    Dodge_faceNow(ch);
}

bool Dodge_MayShootBack(const GameObject* ch) {
    const CharTypeData* d = ch ? leap::Data(ch) : nullptr;
    return d && (d->boltType >= 0 || d->defaultBoltType >= 0) && Char_GetHeldItem(ch);
}
