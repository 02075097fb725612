// The frame's per-character effects, in the order each character gets them:
// the on-screen upkeep, streaks or the lit blade, the hand effect, the sword
// and weapon trails, the effect requests, the blade sparks, the jet emitter,
// footprints, thrusters, the wake, the wheel dust and variant 1's last step.

#include "davade/qo3d/qolightning.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharBladeFx.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharEffectsSeams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/DebrisPart.h"
#include "game/characters/GameObjects.h"
#include "game/characters/HandGlow.h"
#include "game/characters/HandGlowColours.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CharEffectFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/CharAbilityGameplaySeams.h"
#include "game/interactions/MotionTrails.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

// The empty braces apply the member defaults of the struct, so the particle types start at -1
// (emit nothing) and not at 0.
constinit CharFxTypes CharFx_Types = {};
constinit int32_t CharFx_JetEmitters[2] = {-1, -1};

namespace {

// Flag words are numbered from 1 in these names but indexed from 0: word 1 is
// CharType_FlagWord(type, 0), word 3 is flagWords[2].
constexpr uint32_t kFxF1UseSpecial = 1u << 1;      // flag word 1: "use_special"
constexpr uint32_t kFxF3OneBackWheel = 0x100;      // flag word 3: "one_back_wheel"
constexpr uint32_t kFxSpecialLevel = 0x1;          // the level's special record
constexpr uint32_t kFxSpecialLevelNot = 0x180000;  // ... without these
constexpr int32_t kFxSpecialPartySlot = 16;
constexpr uint8_t kFxSurfaceDust = 6;
// Indexes streakColours, streakTimes and the character's trails alike, so each of them must hold
// at least this many entries.
constexpr int32_t kFxStreakPairs = 4;
constexpr float kFxStreakLifeScale = 1.0f / 128.0f;  // the type's streak time: seconds x 128
constexpr int32_t kFxJetLocator = 4;
constexpr int32_t kFxJetMatrixLocator = 1;
constexpr int32_t kFxJetTurn = 0x4000;
constexpr float kFxFootprintMin = 0.5f;
constexpr float kFxFootprintLift = 0.05f;
constexpr int32_t kFxThrustPerSecond = 50;
constexpr int32_t kFxWakeOwnRate = -1;  // the wake type's own rate
constexpr float kFxDustTurnFull = 32768.0f;
constexpr float kFxDustMin = 10.0f;
constexpr float kFxDustMax = 50.0f;
constexpr float kFxFuseTime = 6.0f;
constexpr int32_t kFxFuseSound = 244;
constexpr uint32_t kFxLightningColour = 0xFF808040u;
constexpr uint32_t kFxCtxLightning = 0x100;  // ctx.ctxBits: the action is lit

// The area of the current level wins over the world's own area; with neither, the flags are 0 and
// the vehicle-area effects (jet, wake) stay off.
uint32_t FxAreaFlags() {
    const WorldInfo* w = WorldInfo_Current;
    if (w && w->level && w->level->area)
        return w->level->area->flags;
    return w && w->area ? w->area->flags : 0u;
}

bool FxMoving(const GameObject* ch) { return (ch->areaFlags & kCharAreaMoving) != 0; }

// Both flag bits must be set, hence the comparison with the whole mask: a plain non-zero test
// would let through a character that has only one of them.
bool FxTakesPart(const GameObject* ch) {
    const uint32_t need = kCharFlagInUse | kCharFlagActive;
    return (ch->charFlags & need) == need && ch->deadKind == 0 && !ch->effectsOff;
}

// 1. The upkeep of a character on screen (or kept up off screen).
void FxUpkeep(GameObject* ch) {
    // Leaves only the upkeep: the later steps of FxCharacter still run for a character off screen,
    // and those that care, such as FxStreaks, test onScreen themselves.
    if (!ch->onScreen && !(ch->lifeFlags & kCharLifeEffectsOffScreen))
        return;
    // A link to an inactive character is dropped first, so that the steps below start without it.
    if (ch->linked && !GameObject_IsActive(ch->linked))
        ch->linked = nullptr;
    if (ch->attachedBolt >= 0)
        AttachedBolt_Step(ch);
    if (GameVariant == kGameVariantFenn)
        Variant1_CharEffectStep(ch);
    // A character with a player slot gets the step only while leap::IsPlayer holds; one without a
    // slot (negative index) gets it on request alone.
    if ((ch->effectFlags & kCharEffectGroundStep) && (leap::IsPlayer(ch) || ch->playerIndex < 0))
        Char_GroundEffectStep(ch);
}

// 2. A vehicle's streaks: a trail point for every streak pair whose two
// locators it has.
void FxStreaks(GameObject* ch, uint32_t area) {
    if (!ch->onScreen || !FxMoving(ch))
        return;
    if (leap::In(ch, CharContextId_Deactivated))
        return;
    // A vehicle on its back wheels streaks only on plain ground.
    const bool plainGround =
        (area & kAreaFlagVehicle) && !(area & (kAreaFlagFlyingVehicle | kAreaFlagFloatingVehicle));
    if (leap::In(ch, CharContextId_wheelie) && !plainGround)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return;
    for (int32_t i = 0; i < kFxStreakPairs; ++i) {
        int32_t first = 0, second = 0;
        // A pair without both locators is skipped, not the end of the list: later pairs may still
        // draw.
        if (!HandGlow_Pair(ch, i, &first, &second))
            continue;
        const QoVec sample[2] = {leap::LocatorPoint(ch, first), leap::LocatorPoint(ch, second)};
        const int8_t colour = int8_t(data->streakColours[i]);
        // The stored time is in 1/128 seconds, so a streakTimes value of 64 gives a trail point
        // that lasts 0.5 seconds. Pair i keeps to trail i, so the trails of different pairs never
        // mix.
        Trail_AddPoint(sample, float(data->streakTimes[i]) * kFxStreakLifeScale,
                       CharColour_Argb(colour, 0xFF), &ch->trails[i], 0, ch);
    }
    // Set once the pairs have been tried, even when none of them had its locators.
    ch->effectFlags |= kCharEffectStreaks;
}

// The lightning bolt from the hand to the partner's centre.
void FxLightning(const GameObject* ch) {
    const GameObject* partner = ch->ctx.ctxTarget;
    if (!partner)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    const uint8_t hand = data ? data->handLocators[0] : uint8_t(255);
    // Without type data or without the hand locator the bolt starts at the character's centre.
    const QoVec start = leap::HasLocator(ch, hand) ? leap::LocatorPoint(ch, hand) : ch->centre;
    QoVec delta;
    // QoLightningAdd is given the offset from the start to the partner, not an end point; its
    // length goes in as the last argument.
    QoVecSub(&delta, &partner->centre, &start);
    QoLightningAdd(CharFx_Types.lightningKind, 0.02f, 0.1f, 0.01f, &start, &delta,
                   kFxLightningColour, 0.1f, QoVecMag(&delta));
}

// 6. The effect requests.
void FxRequests(GameObject* ch) {
    if (ch->glowIndex >= 0)
        Char_GlowStep(ch, ch->glowIndex);
    if (ch->boomerangLaunch)
        FearEffect_Step(ch, ch->boomerangLaunch);
    // Read after the glow and fear steps, so a request bit they raise is served in this same
    // frame. The tests below use this copy, so bits raised by the carry or debris step wait for
    // the next frame.
    const uint32_t asked = ch->effectFlags;
    if (asked & kCharEffectCarry)
        Char_CarryEffectStep(ch);
    if (asked & kCharEffectDebris) {
        // Cleared before the spawn, so a request raised during the spawn is kept for the next
        // frame and not wiped.
        ch->effectFlags &= ~uint32_t(kCharEffectDebris);  // one part a request
        DebrisPart_Spawn(ch);
    }
    if (asked & kCharEffectDetonator) {
        // A type without "use_special" burns the plain fuse whenever it is asked for; a
        // "use_special" type shows its fuse only while the lit bit is set too, and otherwise
        // nothing.
        if (!(CharType_FlagWord(ch->type, 0) & kFxF1UseSpecial))
            Detonator_FuseEffect(ch, kDetonatorFusePlain, 0.0f, -1);
        else if (ch->areaFlags & kCharAreaDetonatorLit)
            Detonator_FuseEffect(ch, kDetonatorFuseSpecial, kFxFuseTime, kFxFuseSound);
    }
    if (ch->ctx.ctxBits & kFxCtxLightning)
        FxLightning(ch);
}

// 8. The jet emitter of player slots 0 and 1 in vehicle areas.
void FxJet(GameObject* ch, uint32_t area, bool* seen) {
    if (!(area & kAreaFlagVehicle) || ch->playerIndex < 0 || ch->playerIndex > 1)
        return;
    // Marked even when the jet turns out to be off, because the code below then stops the emitter
    // itself. Slots left unmarked are stopped by Chars_UpdateEffects after its loop.
    seen[ch->playerIndex] = true;
    int32_t* emitter = &CharFx_JetEmitters[ch->playerIndex];
    const bool on = !ch->modelOverride && leap::IsPlayer(ch) && FxMoving(ch) &&
                    leap::HasLocator(ch, kFxJetLocator) && ch->scaleFactor == 1.0f;
    if (!on) {
        if (*emitter != -1)
            Particles_StopEmitter(emitter);
        return;
    }
    // The frame that starts the emitter gives it only a position; from the next frame on it gets
    // the full matrix below, so it follows the character's turning as well.
    if (*emitter == -1) {
        const QoVec at = leap::LocatorPoint(ch, kFxJetMatrixLocator);
        Particles_StartEmitter(emitter, CharFx_Types.jet, at.x, at.y, at.z);
        return;
    }
    VuMtx m;
    // Works on a copy, so the turn about X does not alter the character's own locator matrix.
    static_cast<QoMtx&>(m) = ch->locators[kFxJetMatrixLocator];
    QoMtxPreRotateX(&m, kFxJetTurn);
    Particles_SetEmitterMtx(emitter, &m);
}

// 9. A footprint at a random point 0.5 to 1 radius away, while the
// footprint time lasts (it runs down here).
void FxFootprints(GameObject* ch, float dt) {
    if (ch->footprintTime <= 0.0f || ch->dying)
        return;
    // Tested before it is run down, so the last frame still places a print: with 0.01 seconds left
    // and a frame of 0.03 it falls to -0.02, one print is placed, and the next frame returns
    // early.
    ch->footprintTime -= dt;
    const float angle = float(Rand16()) * kQoAngToRad;
    // The random part runs from 0 to 1, so a radius of 2 gives a reach from 1 (Rand16 of 0) to 2
    // (65535). The print is never placed right under the character.
    const float reach =
        ch->radius * (kFxFootprintMin + (1.0f - kFxFootprintMin) * float(Rand16()) / 65535.0f);
    const QoVec at = {ch->pos.x + reach * std::sin(angle), ch->pos.y + kFxFootprintLift,
                      ch->pos.z + reach * std::cos(angle)};
    Footprints_Place(ch, &at);
}

// Particles of the type at the point over this frame, `perSecond` a second
// (-1 the type's own rate), carrying the velocity when there is one.
void FxEmit(int32_t type, const QoVec& point, const QoVec* velocity, int32_t perSecond) {
    const VuVec at(point);
    const VuVec moving = velocity ? VuVec(*velocity) : VuVec(QoVec{});
    // Without a velocity a null pointer is passed on, not the zero vector built above.
    Particles_EmitAt(type, &at, velocity ? &moving : nullptr, perSecond, GameFrameTime, nullptr,
                     nullptr);
}

// 10. Thruster particles at each locator of "thrust_locators".
void FxThrusters(const GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    if (!leap::IsPlayer(ch) || !data || !data->thrustLocators)
        return;
    for (int32_t i = 0; i < kGameObjectLocators; ++i) {
        // Bit i of thrustLocators stands for locator i: a mask of 0x24 emits at locators 2 and 5.
        // The 1 is widened to 64 bits before the shift, since an int shifted by 32 or more is
        // undefined.
        if (!(data->thrustLocators & (uint64_t(1) << i)) || !leap::HasLocator(ch, i))
            continue;
        const QoVec at = leap::LocatorPoint(ch, i);
        FxEmit(CharFx_Types.thruster, at, nullptr, kFxThrustPerSecond);
    }
}

// 11. The wake of a floating character moving on water.
void FxWake(const GameObject* ch, uint32_t area) {
    // Both area bits are required, so the mask is compared as a whole; a vehicle area that is not
    // a floating one makes no wake.
    if ((area & (kAreaFlagVehicle | kAreaFlagFloatingVehicle)) !=
            (kAreaFlagVehicle | kAreaFlagFloatingVehicle) ||
        !leap::In(ch, CharContextId_Float) || !ch->depthSlow ||
        ch->waterHeight == kGameObjectNoGround || !FxMoving(ch))
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    bool any = false;
    // Null type data skips the loop, which leads to the single fallback point below.
    for (int32_t i = 0; data && i < 2; ++i) {
        if (!leap::HasLocator(ch, data->wakeLocators[i]))
            continue;
        const QoVec at = leap::LocatorPoint(ch, data->wakeLocators[i]);
        FxEmit(CharFx_Types.wake, at, &ch->vel, kFxWakeOwnRate);
        any = true;
    }
    if (any)
        return;
    // With no wake locator found, one wake is emitted a radius behind the character, at the height
    // of the water and not of the character. At heading 0 that is pos.z - radius with x unchanged.
    const float yaw = float(ch->heading2) * kQoAngToRad;
    const QoVec at = {ch->pos.x - ch->radius * std::sin(yaw), ch->waterHeight,
                      ch->pos.z - ch->radius * std::cos(yaw)};
    FxEmit(CharFx_Types.wake, at, &ch->vel, kFxWakeOwnRate);
}

// Picks the row by ground and the column by area. The surface kind is tested first, so a slot 16
// character on surface kind 6 gets row 0, even on a special level.
int32_t FxDustType(const GameObject* ch, uint32_t area) {
    const uint32_t special = CharFx_Types.levelSpecialFlags;
    int32_t ground = 2;
    if (ch->surfaceKind == kFxSurfaceDust)
        ground = 0;
    else if (ch->partySlot == kFxSpecialPartySlot && (special & kFxSpecialLevel) &&
             !(special & kFxSpecialLevelNot))
        ground = 1;
    return CharFx_Types.wheelDust[ground][(area & kAreaFlagVehicle) ? 1 : 0];
}

// 12. Wheel dust at the back wheels (or their midpoint for one back wheel).
void FxWheelDust(const GameObject* ch, uint32_t area, float dt) {
    const CharTypeData* data = CharType_Data(ch->type);
    if (!ch->onGround || !data || !(data->abilities & kCharAbilityFourFoot))
        return;
    const int32_t points = (data->flagWords[2] & kFxF3OneBackWheel) ? 1 : 2;
    // The rate for a wheelie, whatever the stick or the turn: 50 at a single point or 25 at each
    // of two, so the total is the same.
    float rate = kFxDustMax / float(points);
    if (!leap::In(ch, CharContextId_wheelie)) {
        // A frame time of 0 counts as no turn, which avoids the division; the rate then rests on
        // the minimum of 10.
        const float turn =
            dt > 0.0f ? float(AngleDiff16(ch->prevHeading, ch->heading2)) / dt : 0.0f;
        // A character without input counts as stick 0, so outside a wheelie it gets a rate of 0
        // and no dust.
        const float stick = ch->input ? ch->input->stickMag : 0.0f;
        rate = CharFx_WheelDustRate(turn, stick, data->runSpeed, points);
    }
    if (rate <= 0.0f)
        return;
    const int32_t type = FxDustType(ch, area);
    for (int32_t i = 0; i < points; ++i) {
        // The offsets are in the character's own space and world places them: one wheel sits on
        // the centre line, two sit at -wheelBackX and +wheelBackX.
        const float side = points == 1 ? 0.0f : (i == 0 ? -data->wheelBackX : data->wheelBackX);
        const QoVec local = {side, 0.0f, data->wheelBackZ};
        QoVec at;
        QoVecMtxTransform(&at, &local, &ch->world);
        // The fraction is cut off here: a rate of 12.5 emits at 12 a second.
        FxEmit(type, at, nullptr, int32_t(rate));
    }
}

// Takes one character through all its effects in a fixed order. Vehicles get streaks where other
// kinds get the lit blade. jetSeen collects, over all characters of the frame, which player slots
// FxJet has handled.
void FxCharacter(GameObject* ch, uint32_t area, float dt, bool* jetSeen) {
    FxUpkeep(ch);
    if (CharType_KindFlags(ch->type) & kCharTypeKindVehicle)
        FxStreaks(ch, area);
    else
        CharFx_LitBlade(ch);
    CharFx_HandEffect(ch);
    CharFx_SwordTrail(ch);
    CharFx_WeaponTrail(ch);
    FxRequests(ch);
    CharFx_BladeSparks(ch);
    FxJet(ch, area, jetSeen);
    FxFootprints(ch, dt);
    FxThrusters(ch);
    FxWake(ch, area);
    FxWheelDust(ch, area, dt);
    // Unlike the variant's first step in FxUpkeep, this one also runs when the upkeep returned
    // early off screen.
    if (GameVariant == kGameVariantFenn)
        Variant1_CharEffectStep2(ch);
}

}  // namespace

float CharFx_WheelDustRate(float turnPerSecond, float stick, float runSpeed, int32_t points) {
    if (runSpeed == 0.0f || points < 1)
        return 0.0f;
    // The sign is dropped, so left and right turns raise the same dust, and the lower bound keeps
    // some dust when driving straight. A turn of 16384 a second gives 25; with the stick equal to
    // the run speed that stays 25, and two points get 12.5 each.
    const float turn =
        std::clamp(std::fabs(turnPerSecond) / kFxDustTurnFull * kFxDustMax, kFxDustMin, kFxDustMax);
    const float rate = turn * (stick / runSpeed);
    return points == 2 ? rate * 0.5f : rate;
}

void Chars_UpdateEffects() {
    const uint32_t area = FxAreaFlags();
    const float dt = GameFrameTime;
    // Starts out false each frame, so a slot counts as handled only if a character reached FxJet
    // in a vehicle area this frame. The check has to wait until after the loop, since any of the
    // characters may hold the slot.
    bool jetSeen[2] = {false, false};
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if (FxTakesPart(ch))
            FxCharacter(ch, area, dt, jetSeen);
    }
    // A slot whose character no longer takes part keeps no emitter running.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (!jetSeen[slot] && CharFx_JetEmitters[slot] != -1)
            Particles_StopEmitter(&CharFx_JetEmitters[slot]);
}

// Only forgets the emitter handles; it does not stop an emitter that is still running.
void CharEffectsUpdateResetForTests() {
    CharFx_Types = CharFxTypes{};
    CharFx_JetEmitters[0] = CharFx_JetEmitters[1] = -1;
}
