/*
 * Squashes one character under another and runs the squashed one's recovery. Char_Flatten tests
 * whether the victim is spared, then enters the Flatten state and fills its context: anim, timer
 * and duration. Char_UpdateFlatten then runs each frame on that context, holding the timer at 0
 * while a flattener is close and leaving the state once the duration has passed. A player can
 * leave earlier through Char_PopUp, once the stomp time set by Char_Flatten has run down.
 */
#include "game/interactions/CharInteractHelpers.h"

#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharReset.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr uint32_t kCharFlattenCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kCharFlattenCanFlatten = 1u << 12;  // "can_flatten"
constexpr uint32_t kCharFlattenDies = 1u << 4;         // "flatten_die" (type flag word 3)
constexpr uint32_t kCharFlattenRefusing = 0x4;         // a flattener with this flag flattens nobody
constexpr uint32_t kCharFlattenRowSpared = 0x8000;     // a state row whose flatteners rest
constexpr float kCharFlattenBaseTime = 1.0f;
constexpr float kCharFlattenStomp = 1.0f;
constexpr float kCharFlattenGap = 0.1f;
constexpr float kCharFlattenGetUpPush = 12.0f;
constexpr float kCharFlattenShake = 0.4f;
constexpr float kCharFlattenWeakRumble = 0.1f;
constexpr float kCharFlattenAngleScale = 10430.378f;

float CharFlatten_fraction() { return float(Rand16()) / 65536.0f; }

// Yaw in 65536ths of a turn, 0 along +z and about 0x4000 along +x. The cast goes through int32_t
// because a negative float has no defined conversion to an unsigned type: about -16384 for -x
// wraps to 0xC000.
uint16_t CharFlatten_angleTo(const QoVec& from, const QoVec& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return uint16_t(int32_t(std::atan2(dx, dz) * kCharFlattenAngleScale));
}

// The nearest character that can flatten others (alive, in play, its state
// not sparing it), by feet distance; null none.
GameObject* CharFlatten_nearestFlattener(const GameObject* ch, float* outDist) {
    GameObject* best = nullptr;
    float bestDist = 0.0f;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == ch || !(o->charFlags & kCharFlagInUse) || !(o->charFlags & kCharFlagActive) ||
            o->deadKind || !leap::Ability(o, kCharFlattenCanFlatten) ||
            (leap::RowFlags(o) & kCharFlattenRowSpared))
            continue;
        const float dx = o->pos.x - ch->pos.x, dy = o->pos.y - ch->pos.y, dz = o->pos.z - ch->pos.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!best || d < bestDist) {
            best = o;
            bestDist = d;
        }
    }
    // The distance is 0 when nobody was found, so callers must test the returned pointer before
    // they use it.
    if (outDist)
        *outDist = bestDist;
    return best;
}

}  // namespace

int32_t Char_FlattenAnim() { return leap::Anim("splat"); }
int32_t Char_FlattenFallbackAnim() { return leap::Anim("stunned"); }

int32_t Char_Flatten(GameObject* flattener, GameObject* victim) {
    if (!flattener || !victim || flattener == victim)
        return 0;
    // A puncher does not flatten the very character its punch is aimed at; others in its way can
    // still be flattened.
    if (CharContextId_Punch >= 0 && leap::In(flattener, CharContextId_Punch) &&
        flattener->ctx.ctxTarget == victim)
        return 0;
    // Flatten is in this list, so a second stomp on a flat victim changes nothing and does not
    // restart its timer.
    for (int32_t id : {CharContextId_Doomed, CharContextId_Flatten, CharContextId_Slide,
                       CharContextId_GetIn, CharContextId_BigJump})
        if (id >= 0 && leap::In(victim, id))
            return 0;
    if (victim->bossFlag || leap::Ability(victim, kCharFlattenCanTakeOver))
        return 0;
    if (leap::D(victim).hoverHeight != 0.0f && victim->hoverState == 1)
        return 0;
    if ((flattener->charFlags & kCharFlattenRefusing) || !victim->onGround)
        return 0;
    // Comes after the sparing tests, so a boss or an airborne victim is not killed here either.
    // The answer is 0 although the victim was killed: 0 does not mean that nothing happened.
    if (leap::TypeFlag(victim, 3, kCharFlattenDies)) {
        Char_Kill(victim, 2, flattener, 0, 0, 0, 0.0f);
        if (leap::IsPlayer(flattener))
            Rumble_PadForTicks(Char_RumblePad(flattener), 1);
        return 0;
    }
    int32_t anim = Char_FlattenAnim();
    // Remembered because it also decides below whether the victim has to be turned to suit the
    // fallback anim. Without either anim it is not flattened at all.
    const bool own = leap::Has(victim, anim);
    if (!own) {
        anim = Char_FlattenFallbackAnim();
        if (!leap::Has(victim, anim))
            return 0;
    }
    Char_ReleaseFromGizmos(victim, 0);
    leap::Enter(victim, CharContextId_Flatten);
    victim->ctx.ctxAnim = int16_t(anim);
    victim->flattenerSlot = flattener->playerIndex;
    victim->pushVelocity.x *= 0.5f;
    victim->pushVelocity.z *= 0.5f;
    victim->ctx.ctxTimer = 0.0f;
    // A slotted victim lies for 1 s plus one random fraction, a slotless one for a second fraction
    // more: with 0.25 and 0.5 that is 1.25 s against 1.75 s.
    victim->ctx.ctxDuration = kCharFlattenBaseTime + CharFlatten_fraction();
    if (victim->playerIndex < 0)
        victim->ctx.ctxDuration += CharFlatten_fraction();
    victim->actionKind = 0;
    if (!own) {
        // Without its own flat pose the victim lies along the line to the
        // flattener: facing it, or face down away from it when it was
        // already looking its way.
        uint16_t yaw = CharFlatten_angleTo(victim->pos, flattener->pos);
        const float fx = std::sin(float(victim->heading) / kCharFlattenAngleScale);
        const float fz = std::cos(float(victim->heading) / kCharFlattenAngleScale);
        const float tx = flattener->pos.x - victim->pos.x, tz = flattener->pos.z - victim->pos.z;
        // A positive dot product means the flattener is in front. With heading 0 (facing +z) and
        // the flattener at +z, yaw is 0 and the product positive, so the victim ends at 0x8000
        // with actionKind 1.
        if (fx * tx + fz * tz > 0.0f) {
            yaw = uint16_t(yaw + 0x8000);
            victim->actionKind = 1;
        }
        // Both headings are set, so that no turn towards an older target heading is left over.
        victim->heading = victim->targetHeading = yaw;
    }
    if (leap::IsPlayer(flattener))
        Rumble_PadForTicks(Char_RumblePad(flattener), 1);
    Char_PlayHurtSfx(victim);
    if (leap::IsPlayer(victim))
        Rumble_PadWeak(Char_RumblePad(victim), kCharFlattenWeakRumble);
    // The stomp time and the pass-through go with the victim's flatten
    // record, so that a flat player cannot bounce straight back up.
    victim->stompTime = kCharFlattenStomp;
    Char_SetCollisionOff(victim, kCharFlattenStomp);
    return 1;
}

void Char_UpdateFlatten(GameObject* ch) {
    if (!ch || CharContextId_Flatten < 0 || !leap::In(ch, CharContextId_Flatten))
        return;
    const float dt = leap::FrameTime();
    if (leap::IsPlayer(ch)) {
        // The buttons are read only in the else branch, so the frame that uses up the stomp time
        // still ignores them. This test also precedes the flattener's, so a player can pop up
        // while still held down.
        if (ch->stompTime > 0.0f) {
            ch->stompTime -= dt;
        } else if (leap::Pressed(ch) & (kPadInputJump | kPadInputAction)) {
            leap::Leave(ch);
            Char_PopUp(ch);
            return;
        }
    }
    float d = 0.0f;
    GameObject* flattener = CharFlatten_nearestFlattener(ch, &d);
    // Radii of 0.5 and 1 hold the victim within 1.6. The timer goes back to 0 each such frame, so
    // the full duration counts from the moment the flattener moves off.
    if (flattener && d < ch->radius + flattener->radius + kCharFlattenGap) {
        ch->ctx.ctxTimer = 0.0f;
        return;
    }
    ch->ctx.ctxTimer += dt;
    if (ch->ctx.ctxTimer < ch->ctx.ctxDuration) {
        if (leap::IsPlayer(ch))
            Rumble_Pad(Char_RumblePad(ch), CharFlatten_fraction() * kCharFlattenShake);
        return;
    }
    leap::Leave(ch);
    if (leap::Has(ch, "getup"))
        Char_ForceJump(ch, 0, -1);
    // The nearest flattener is out of holding range here but has no upper distance limit, so even
    // a far one gives the push. It adds 12 in all: an offset of (3, 4) gives 7.2 in x and 9.6 in
    // z.
    if (leap::IsPlayer(ch) && flattener) {
        const float dx = ch->pos.x - flattener->pos.x, dz = ch->pos.z - flattener->pos.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // Guards the division when the two stand at the same x and z and differ only in height.
        if (len > 0.0f) {
            ch->pushVelocity.x += dx / len * kCharFlattenGetUpPush;
            ch->pushVelocity.z += dz / len * kCharFlattenGetUpPush;
        }
    }
}

void Char_PopUp(GameObject* ch) {
    if (!ch)
        return;
    Char_ForceJump(ch, 0, -1);
    // Set after the jump, replacing the whole push velocity: earlier sideways push is dropped.
    ch->pushVelocity = QoVec{0.0f, 3.0f, 0.0f};
    Char_SetCollisionOff(ch, 1.0f);
}
