/*
 * Runs the wheelie as a character context with two kinds of ride. Char_UpdateWheelie either
 * carries on a running wheelie or tests whether the character may start one. A button wheelie
 * lasts a set time, while one that has touched a ramp surface goes on until the character launches
 * off it and lands. The bits and timers in ch->ctx carry the state from frame to frame.
 */
#include "game/interactions/CharInteractHelpers.h"

#include "game/ai/GameHints.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/surfacetypes.h"

namespace {

constexpr uint32_t kCharWheelieTypeFlag = 0x8;      // "wheelie" (type flag word 3)
constexpr uint32_t kCharWheelieFloatType = 0x2000;  // wheelies out of "Float"
constexpr uint32_t kCharWheelieHoldType = 0x4000;   // wheelies out of a holding state
constexpr int32_t kCharWheelieSfx = 170;
constexpr float kCharWheelieDuration = 0.75f;
constexpr float kCharWheelieButtonLift = 1.5f;
constexpr float kCharWheelieRampLift = 1.75f;
constexpr float kCharWheelieFloatRampLift = 1.25f;
constexpr float kCharWheelieHighLaunch = 8.0f;
constexpr float kCharWheelieLowLaunch = 3.0f;
constexpr float kCharWheelieStartRumble = 0.4f;
constexpr float kCharWheelieRampRumble = 0.3f;
constexpr uint8_t kCharWheelieLanded = 0x2;  // onGround bit of a landing

bool CharWheelie_onRamp(const GameObject* ch) {
    // The range test guards the table lookup that follows it.
    return ch->surfaceType < kSurfaceTypeCount &&
           (SurfaceTypeTable[ch->surfaceType].flags & kCharWheelieRampSurface);
}

void CharWheelie_rumble(GameObject* ch, float strength) {
    Rumble_Pad(Char_RumblePad(ch), strength);
}

void CharWheelie_end(GameObject* ch) { leap::Leave(ch); }

void CharWheelie_start(GameObject* ch, bool floatMode) {
    const bool ramp = CharWheelie_onRamp(ch);
    // A ramp starts the wheelie without a button. Off a ramp it takes a jump press, and neither
    // the float state nor a floating area allows it.
    if (!ramp && (!(leap::Pressed(ch) & kPadInputJump) || floatMode || Area_IsFloating))
        return;
    int32_t anim = Char_WheelieAnim();
    if (!leap::Has(ch, anim))
        anim = Char_WheelieFallbackAnim();
    leap::Enter(ch, CharContextId_wheelie);
    ch->ctx.ctxAnim = int16_t(anim);
    const float length = leap::AnimLength(ch, anim);
    // A looping anim has no end to wait for, so it gets the fixed duration, as does a missing or
    // zero-length one.
    ch->ctx.ctxDuration =
        leap::Has(ch, anim) && length > 0.0f && !CharAnim_IsLooping(ch->model, anim)
            ? length
            : kCharWheelieDuration;
    // Cleared before the ramp branch below sets its bit again; a leftover launch bit would make
    // the first landing test end the ride.
    ch->ctx.ctxBits &= ~(kCharWheelieRamp | kCharWheelieLaunched);
    ch->ctx.ctxTimer = ch->ctx.ctxTimer2 = 0.0f;
    ch->ctx.wheelieBlend = 1.0f;
    Sfx_Play(kCharWheelieSfx, &ch->pos, 0);
    CharWheelie_rumble(ch, kCharWheelieStartRumble);
    if (ramp) {
        ch->ctx.wheelieLift = Area_IsFloating ? kCharWheelieFloatRampLift : kCharWheelieRampLift;
        ch->ctx.ctxBits |= kCharWheelieRamp;
    } else {
        ch->ctx.wheelieLift = kCharWheelieButtonLift;
    }
    if (leap::IsPlayer(ch))
        Hint_Show(HintId_Wheelie);
}

void CharWheelie_ride(GameObject* ch, float dt) {
    uint32_t& bits = ch->ctx.ctxBits;
    const bool ramp = CharWheelie_onRamp(ch);
    // A button wheelie that reaches a ramp turns into a ramp wheelie here and no longer ends by
    // time.
    if (ramp && !(bits & kCharWheelieRamp)) {
        bits |= kCharWheelieRamp;
        ch->ctx.wheelieLift = kCharWheelieRampLift;
        CharWheelie_rumble(ch, kCharWheelieRampRumble);
    }
    // The launch happens on the first frame off the ramp. The launched bit keeps the upward speed
    // from being set again while airborne.
    if ((bits & kCharWheelieRamp) && !(bits & kCharWheelieLaunched) && !ramp) {
        if (leap::TypeFlag(ch, 3, kCharWheelieTypeFlag) && ch->playerIndex >= 0 &&
            Area_IsFloating) {
            ch->vel.y = kCharWheelieHighLaunch;
            Sfx_Play(kCharWheelieSfx, &ch->pos, 0);
        } else {
            ch->vel.y = kCharWheelieLowLaunch;
        }
        CharWheelie_rumble(ch, kCharWheelieStartRumble);
        bits |= kCharWheelieLaunched;
    }
    ch->ctx.ctxTimer += dt;
    if (bits & kCharWheelieLaunched) {
        ch->ctx.ctxTimer2 += dt;
        // Coming down on a ramp surface does not end the ride; it goes on until the character
        // lands elsewhere.
        if ((ch->onGround & kCharWheelieLanded) && !ramp)
            CharWheelie_end(ch);
        return;
    }
    if (!(bits & kCharWheelieRamp)) {
        if (ch->ctx.ctxTimer >= ch->ctx.ctxDuration) {
            CharWheelie_end(ch);
            Rumble_PadForTicks(Char_RumblePad(ch), 2);
        }
        return;
    }
    // The exact float comparison holds because wheelieLift was assigned from this same constant.
    // The rate of 6 a minute is passed on as 0.1 a second.
    const float perMinute = ch->ctx.wheelieLift == kCharWheelieRampLift ? 6.0f : 4.0f;
    if (RandomEventCount(perMinute / 60.0f, dt) > 0)
        Rumble_PadForTicks(Char_RumblePad(ch), 1);
}

}  // namespace

int32_t Char_WheelieAnim() { return leap::Anim("wheelie"); }
int32_t Char_WheelieFallbackAnim() { return leap::JumpAnim(); }

void Char_UpdateWheelie(GameObject* ch) {
    if (!ch || CharContextId_wheelie < 0)
        return;
    const bool floatMode = leap::TypeFlag(ch, 3, kCharWheelieFloatType) &&
                           CharContextId_Float >= 0 && leap::In(ch, CharContextId_Float);
    // Handled before the eligibility test, which asks for the state the wheelie was started from
    // and so must not decide whether a running one continues.
    if (leap::In(ch, CharContextId_wheelie)) {
        CharWheelie_ride(ch, leap::FrameTime());
        return;
    }
    const bool holding = leap::TypeFlag(ch, 3, kCharWheelieHoldType) && Char_InHoldingState(ch);
    // Types with the wheelie flag may start from the float or the holding state, others from the
    // float state alone; both states also need their own type flag.
    const bool eligible =
        leap::TypeFlag(ch, 3, kCharWheelieTypeFlag) ? floatMode || holding : floatMode;
    if (!eligible)
        return;
    // Set even when CharWheelie_start then declines; Players_AnyWheelieMarked reads it.
    if (leap::IsPlayer(ch))
        ch->charFlags3 |= kCharWheelieMarker;
    CharWheelie_start(ch, floatMode);
}
