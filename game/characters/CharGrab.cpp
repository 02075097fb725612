/*
 * Runs a creature's grab and eat attacks as timed context states, and deals the area hit of a
 * stomp. An order enters a state and stores the victim in ctx.ctxTarget; the matching update then
 * advances ctx.ctxTimer each frame, lands the blow at an anim key frame or a fallback time, and
 * leaves the state. Both states share the kMeleeImpactStruck bit, cleared on entry and set by the
 * blow, so each lands it at most once. The stomp keeps no state: it compares the anim's previous
 * and current frames with a trigger window.
 */
#include "game/characters/CharGrab.h"
#include "davade/qomath/qoangle.h"

#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

#include <cmath>

constinit StompTriggerReader Stomp_TriggerReader = nullptr;

namespace {

constexpr uint32_t kStompHitFlags = 0x2000;

bool InState(const GameObject* ch, int32_t id) { return leap::In(ch, id); }

// A negative anim is still recorded in ctxAnim, but the player keeps whatever it was showing.
void Show(GameObject* ch, int32_t anim) {
    ch->ctx.ctxAnim = int16_t(anim);
    if (anim >= 0)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
}

// The held victim dies eaten.
void Swallow(GameObject* ch) {
    if (GameObject* victim = ch->ctx.ctxTarget)
        Char_Die(victim, 2, ch, 0, 0, 0.0f, 0);
}

// The bite of a grab on its victim, unless the grab bone misses it.
void Bite(GameObject* ch, GameObject* victim) {
    if (leap::Ability(victim, kCharAbilityGhost))
        return;
    // Without type data or a valid bone index the reach test is skipped and the bite lands at any
    // distance.
    const int32_t bone = leap::D(ch).grabBone;
    if (leap::Data(ch) && bone >= 0 && bone < kGameObjectLocators) {
        const float* m = ch->locators[bone].m[3];
        const float dx = m[0] - victim->centre.x, dy = m[1] - victim->centre.y,
                    dz = m[2] - victim->centre.z;
        if (dx * dx + dy * dy + dz * dz > kGrabBiteReach * kGrabBiteReach)
            return;
    }
    // Set only after the ghost and reach tests pass, so a bite that misses is tried again on the
    // next frame of the window.
    ch->ctx.ctxBits |= kMeleeImpactStruck;
    Sfx_Play(kSfxCreatureBite, &victim->centre, 0);
    Char_TakeHit(ch, victim, 2.0f, 0, 0, 0);
    const float dx = victim->pos.x - ch->pos.x, dz = victim->pos.z - ch->pos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float speed = leap::D(victim).knockSpeed;
    // Guards the division when both stand on the same spot. With an offset of 3 and 4, d is 5 and
    // the victim gains 0.6 and 0.8 of its knockSpeed.
    if (d > 0.0f) {
        victim->vel.x += dx / d * speed;
        victim->vel.z += dz / d * speed;
    }
}

}  // namespace

void Creature_GrabVictim(GameObject* ch, GameObject* victim) {
    if (!ch || ch->ctx.contextId != -1 || CharContextId_Grab == -1)
        return;
    leap::Enter(ch, CharContextId_Grab);
    const int32_t anim = leap::Anim("attack");
    Show(ch, leap::Has(ch, anim) ? anim : -1);
    const float length = leap::AnimLength(ch, anim);
    ch->stateLength = length > 0.0f ? length : kGrabDefaultLength;
    ch->ctx.ctxTimer = 0.0f;
    ch->controlFlags &= ~kMeleeControlHolding;
    ch->ctx.ctxTarget = victim;
    ch->ctx.ctxBits &= ~kMeleeImpactStruck;
    ch->actionGizmo = nullptr;
}

void Grab_Update(GameObject* ch) {
    if (!ch || !InState(ch, CharContextId_Grab))
        return;
    ch->ctx.ctxTimer += leap::FrameTime();
    const float t = ch->ctx.ctxTimer;
    const int32_t anim = leap::Anim("attack");
    const bool playing = anim >= 0 && CharAnimPlayer_GetAnim(&ch->anim) == anim;
    GameObject* victim = ch->ctx.ctxTarget;
    // While there is a victim the grab runs its full length even if another anim has taken over;
    // without one it ends as soon as the attack anim stops.
    if (t >= ch->stateLength || (!playing && !victim)) {
        leap::Leave(ch);
        return;
    }
    if (!victim || (ch->ctx.ctxBits & kMeleeImpactStruck))
        return;
    bool biteNow;
    if (leap::Has(ch, anim)) {
        const float frame = ch->anim.frame;
        biteNow = playing && frame >= CharAnim_GetKeyFrame(ch->model, anim, 1) &&
                  frame <= CharAnim_GetKeyFrame(ch->model, anim, 2);
    } else {
        // With the default length of 2 seconds the bite comes at 1 second.
        biteNow = t >= 0.5f * ch->stateLength;
    }
    if (biteNow)
        Bite(ch, victim);
}

void Creature_EatVictim(GameObject* ch) {
    if (!ch)
        return;
    const int32_t anim = leap::Anim("eat");
    if (!(ch->controlFlags & kMeleeControlHolding) || !ch->ctx.ctxTarget || !leap::Has(ch, anim) ||
        CharContextId_Eat == -1) {
        leap::Leave(ch);
        return;
    }
    // Read before the state change and stored again after it, so the victim does not depend on
    // what entering a context does to ctxTarget.
    GameObject* victim = ch->ctx.ctxTarget;
    leap::Enter(ch, CharContextId_Eat);
    ch->ctx.ctxTarget = victim;
    Show(ch, anim);
    // Unlike the grab's timer, which counts up to stateLength, this one counts down to 0.
    ch->ctx.ctxTimer = leap::AnimLength(ch, anim);
    ch->stateLength = ch->ctx.ctxTimer;
    ch->ctx.ctxBits &= ~kMeleeImpactStruck;
}

void Eat_Update(GameObject* ch) {
    if (!ch || !InState(ch, CharContextId_Eat))
        return;
    ch->ctx.ctxTimer -= leap::FrameTime();
    if (!(ch->ctx.ctxBits & kMeleeImpactStruck)) {
        const int32_t anim = ch->ctx.ctxAnim;
        const float hit = CharAnim_GetKeyFrame(ch->model, anim, 0);
        const bool atHit =
            hit > 0.0f && CharAnimPlayer_GetAnim(&ch->anim) == anim && ch->anim.frame >= hit;
        // The timer is the fallback when the anim has no key frame above 0 or was replaced, so the
        // victim is swallowed before the state ends.
        if (atHit || ch->ctx.ctxTimer <= 0.0f) {
            Swallow(ch);
            ch->controlFlags &= ~kMeleeControlHolding;
            ch->ctx.ctxBits |= kMeleeImpactStruck;
        }
    }
    if (ch->ctx.ctxTimer <= 0.0f)
        leap::Leave(ch);
}

void Creature_ReleaseVictim(GameObject* ch) {
    if (!ch)
        return;
    // Must come before ctxTarget is cleared, because Swallow finds the victim there.
    if (ch->controlFlags & kMeleeControlHolding)
        Swallow(ch);
    ch->ctx.ctxTarget = nullptr;
    if (InState(ch, CharContextId_Eaten) || InState(ch, CharContextId_Grab))
        leap::Leave(ch);
    ch->controlFlags &= ~kMeleeControlHolding;
}

void Char_Stomp(GameObject* ch, uint32_t hitFlags) {
    if (!ch || !GameObjects)
        return;
    const float fx = QoSinAng(ch->heading);
    const float fz = QoCosAng(ch->heading);
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* other = &GameObjects[i];
        if (other == ch || !(other->charFlags & kCharFlagInUse))
            continue;
        const float dx = other->pos.x - ch->pos.x, dy = other->pos.y - ch->pos.y,
                    dz = other->pos.z - ch->pos.z;
        // Skips whoever is beside or behind, where the dot product with the facing direction is
        // not positive. At heading 0, a character 0.6 straight ahead gives 0.36 and is hit; at 0.8
        // it gives 0.64 and is not.
        if (dx * dx + dy * dy + dz * dz > kStompReachSquared || dx * fx + dz * fz <= 0.0f)
            continue;
        Char_TakeHit(ch, other, 1.0f, hitFlags, 0, 0);
    }
}

void Char_StompOnTrigger(GameObject* ch) {
    if (!ch || !Stomp_TriggerReader)
        return;
    const int32_t anim = leap::D(ch).stompAnim;
    if (!leap::Data(ch) || !leap::Has(ch, anim) || CharAnimPlayer_GetAnim(&ch->anim) != anim)
        return;
    const StompTrigger* trigger = Stomp_TriggerReader(ch, anim);
    if (!trigger || !(trigger->flags & kStompTriggerFlag))
        return;
    const float previous = ch->anim.previousFrame, current = ch->anim.frame;
    // True only on the step that enters the window, start excluded and end included. For 10 to 14,
    // going from frame 9 to 11 stomps, and 11 to 12 does not stomp again.
    if (previous != current && trigger->start < current && current <= trigger->end &&
        !(trigger->start < previous && previous <= trigger->end))
        Char_Stomp(ch, kStompHitFlags);
}

void CharGrabResetForTests() { Stomp_TriggerReader = nullptr; }
