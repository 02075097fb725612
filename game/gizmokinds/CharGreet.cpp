/*
 * Runs a greeting as a character state with two roles, told apart by ctx.ctxStage. Outside the
 * state, Greet_Update seeks a target for a player-controlled character, sets it as the interaction
 * and enters the greeter role on the start input; Greet_Start enters the answerer role. Inside,
 * the same update counts the timer down and leaves the state. The two sides meet through the
 * greeter field: a greeter marks its partner on each step it stays in the state, and the partner's
 * own step uses and clears the mark.
 */
#include "game/gizmokinds/CharGreet.h"

#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmos/GlowTargets.h"
#include "game/interactions/GameSfx.h"

#include <cmath>
#include <cstdlib>

namespace {

// ctx.ctxStage of the "Greet" state: the greeter or the answerer.
constexpr int8_t kCharGreetGreeter = 0;
constexpr int8_t kCharGreetAnswerer = 1;
constexpr uint32_t kCharGreetRowNoGreet = 0x8000;

bool CharGreet_allows(const GameObject* c) {
    const CharTypeData* d = leap::Data(c);
    return d && (d->flagWords[0] & kGreetDefAllows);
}

bool CharGreet_inState(const GameObject* c) {
    return CharContextId_Greet >= 0 && leap::In(c, CharContextId_Greet);
}

// The states a character is never greeted in.
bool CharGreet_refusedState(const GameObject* c) {
    // Ids below zero are skipped, so a state without a valid id refuses nobody.
    for (int32_t id : {CharContextId_Eaten, CharContextId_GetIn, CharContextId_BeenTakenOver,
                       CharContextId_Deactivated, CharContextId_Activate, CharContextId_Teleport,
                       CharContextId_ZipUp, CharContextId_ForcedBack, CharContextId_Grapple,
                       CharContextId_GrappleBoomerang, CharContextId_GrappleCatch})
        if (id >= 0 && leap::In(c, id))
            return true;
    // The current state's row can also refuse; the id is tested first because there is no row for
    // a negative one.
    return c->ctx.contextId >= 0 && (leap::RowFlags(c) & kCharGreetRowNoGreet);
}

// The forward axis: the z axis of the character's heading.
QoVec CharGreet_forward(const GameObject* c) {
    // A full turn is 65536 heading units: 0 faces +z, and 16384 is a quarter turn, facing +x.
    const float a = float(c->heading) * (6.2831853f / 65536.0f);
    return {std::sin(a), 0.0f, std::cos(a)};
}

// Sets timer and duration to the same length, so their ratio later tells how much of the animation
// is left.
void CharGreet_play(GameObject* c, int32_t anim) {
    c->ctx.ctxAnim = int16_t(anim);
    const float d = CharAnim_GetDuration(c->typeIndex, anim, 0.0f, 0.0f, 0);
    c->ctx.ctxDuration = d;
    c->ctx.ctxTimer = d;
}

void CharGreet_enter(GameObject* c, GameObject* other, int8_t role) {
    leap::Enter(c, CharContextId_Greet);
    c->ctx.ctxStage = role;
    c->ctx.ctxTarget = other;
    CharGreet_play(c, kGreetAnim);
    if (other)
        Char_TurnToFace(c, &other->pos);
}

}  // namespace

int32_t Greet_AxisActive(uint8_t axis) {
    // Bytes 115 to 140 count as rest: 140 lies 12.5 from the centre, about 0.098, while 141 gives
    // about 0.106 and is active.
    return std::fabs(float(axis) - 127.5f) / 127.5f > 0.1f ? 1 : 0;
}

int32_t Greet_PlayerInputActive(const GameObject* c) {
    const PadInput* in = c ? c->input : nullptr;
    if (!in)
        return 0;
    // The axes as the pad's bytes give them.
    const auto byteOf = [](float v) {
        // Clamps, then maps -1 to 0, 0 to 128 and 1 to 255; without the clamp a larger value would
        // wrap in the byte.
        return uint8_t(std::lround((std::fmax(-1.0f, std::fmin(1.0f, v)) + 1.0f) * 127.5f));
    };
    return Greet_AxisActive(byteOf(in->stickX)) || Greet_AxisActive(byteOf(in->stickY)) || in->held
               ? 1
               : 0;
}

void Greet_MarkGreeted(GameObject* greeter, GameObject* other) {
    // The first greeter keeps the mark until it is cleared; a later one does not replace it.
    if (other && !other->greeter)
        other->greeter = greeter;
}

GameObject* Greet_FindTarget(GameObject* c) {
    if (!c || !CharGreet_allows(c) || !GameObjects)
        return nullptr;
    const QoVec fwd = CharGreet_forward(c);
    const float fl = std::sqrt(fwd.x * fwd.x + fwd.y * fwd.y + fwd.z * fwd.z);
    if (fl <= 0.0f)
        return nullptr;
    GameObject* best = nullptr;
    // Starts at the squared reach and shrinks with each hit, so one comparison tests both the
    // range and the nearest so far.
    float bestSq = kGreetReach * kGreetReach;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == c || (o->charFlags & (kCharFlagInUse | kCharFlagActive)) !=
                          (kCharFlagInUse | kCharFlagActive))
            continue;
        if ((o->charFlags & kCharFlagHidden) || !o->greetable)
            continue;
        // A character with a player index qualifies only while a player controls it; index -1
        // passes.
        if (o->playerIndex != -1 && !(o->charFlags & kCharFlagPlayerControlled))
            continue;
        if (CharGreet_refusedState(o) || !Char_IsNotBusy(o, 0) ||
            GizmoHint_IsInside(WorldInfo_Current, o))
            continue;
        const QoVec d = {o->pos.x - c->pos.x, o->pos.y - c->pos.y, o->pos.z - c->pos.z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // A zero distance has no direction and would divide by zero in the cone test below.
        if (sq >= bestSq || sq <= 0.0f)
            continue;
        // Cosine of the angle between facing and target: 1 is straight ahead, 0 is square to the
        // side.
        const float dot = (d.x * fwd.x + d.y * fwd.y + d.z * fwd.z) / (std::sqrt(sq) * fl);
        if (dot <= kGreetCone)
            continue;
        best = o;
        bestSq = sq;
    }
    return best;
}

int32_t Greet_Start(GameObject* c, GameObject* other) {
    // A character already in the state is refused, so a repeated call cannot restart its
    // animation.
    if (!c || !other || CharContextId_Greet < 0 || CharGreet_inState(c))
        return 0;
    CharGreet_enter(c, other, kCharGreetAnswerer);
    Char_PlayAnswerSfx(c);
    return 1;
}

void Shrug_Update(GameObject* c) {
    if (!c || CharContextId_Shrug < 0 || !leap::In(c, CharContextId_Shrug))
        return;
    // Tested before the subtraction, so the state ends on the update after the timer runs out.
    if (c->ctx.ctxTimer <= 0.0f)
        leap::Leave(c);
    else
        c->ctx.ctxTimer -= GameFrameTime;
}

void Greet_Update(GameObject* c, int32_t start, int32_t hold) {
    if (!c || CharContextId_Greet < 0)
        return;
    if (CharGreet_inState(c)) {
        if (c->ctx.ctxStage == kCharGreetGreeter) {
            GameObject* partner = c->ctx.ctxTarget;
            if (c->ctx.ctxTimer <= 0.0f) {
                // The greeter's first expiry swaps the greeting for an idle wait; the second ends
                // the state.
                if (c->ctx.ctxAnim == kGreetAnim) {
                    CharGreet_play(c, kAnimIdle);
                    // Replaces the idle animation's length with the wait for an answer.
                    c->ctx.ctxTimer = kGreetFollowUpTime;
                } else {
                    leap::Leave(c);
                    c->greeter = nullptr;
                    return;
                }
            }
            // Read after the possible swap above, so the wait's rules apply in the same update.
            const bool greeting = c->ctx.ctxAnim == kGreetAnim;
            const bool input = Greet_PlayerInputActive(c) != 0;
            // True in the first 15 percent: with a 2 second animation, while more than 1.7 seconds
            // remain.
            const bool early = greeting && c->ctx.ctxTimer > 0.85f * c->ctx.ctxDuration;
            // Input cancels an early greeting unless start or hold is set, and always cancels the
            // wait. A partner found in the greeting state ends the wait too, and a missing partner
            // ends either phase.
            if ((!start && !hold && input && early) || !partner ||
                (!greeting && CharGreet_inState(partner)) || (!greeting && input)) {
                leap::Leave(c);
                c->greeter = nullptr;
                return;
            }
            Char_TurnToFace(c, &partner->pos);
            Greet_MarkGreeted(c, partner);
        } else {
            if (c->ctx.ctxTimer > 0.0f) {
                // The mark may be absent on a given update; the answerer then keeps its heading.
                if (c->greeter)
                    Char_TurnToFace(c, &c->greeter->pos);
            } else {
                leap::Leave(c);
                c->greeter = nullptr;
                return;
            }
        }
        c->ctx.ctxTimer -= GameFrameTime;
    } else if (c->playerIndex != -1 && (c->charFlags & kCharFlagPlayerControlled) &&
               CharGreet_allows(c) && c->carryCount == 0 && !c->interaction) {
        // The target is offered as the interaction even without the start input, which decides
        // only whether the greeting begins.
        if (GameObject* target = Greet_FindTarget(c)) {
            c->interaction = target;
            c->interactionKind = kGreetInteractionKind;
            Char_LookAtCharacter(c, target);
            if (start) {
                CharGreet_enter(c, target, kCharGreetGreeter);
                Char_PlayGruntSfx(c);
            }
        }
    }
    // Drops the mark once this update has used it, so it lasts only while a greeter keeps renewing
    // it.
    c->greeter = nullptr;
}
