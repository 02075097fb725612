/*
 * Chooses the anim a character asks for and writes it to anim.requestedAnim, the state the steps
 * here share: later steps read it back and may replace it, so their order decides the result.
 * CharAnim_Default walks a first-match chain of contexts that ends in motion, gait and water.
 * CharAnim_Vehicle picks between an action anim, riding anims and car anims, then plays the skid
 * sound. CharAnim_Special handles the rail car and hands its anim to the riders. The default and
 * rail handlers also keep the fall timer.
 */
#include "game/characters/CharAnimSelect.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/BladeGlow.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimSelectSeams.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharGait.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleAnimSeams.h"

#include <algorithm>
#include <cmath>

namespace {

// Anim ids the handlers name.
enum : int32_t {
    kSelIdle = 1,
    kSelFall = 5,
    kSelForce = 11,
    kSelIdle2 = 15,
    kSelIdle3 = 20,
    kSelFly = 37,
    kSelLeft = 38,
    kSelForce2 = 39,
    kSelFall2 = 40,
    kSelFall3 = 76,
    kSelFall4 = 77,
    kSelRight = 80,
    kSelTeeter = 241,
    kSelWade = 246,
    kSelSpadeDig = 247,
    kSelRide33 = 353,
    kSelScubaUp = 418,
    kSelScubaDown = 419,
    kSelBombIdle = 428,
    kSelBombDetonate = 435,
    kSelUnderwaterIdle = 493,
    kSelUnderwaterSwim = 494,
    kSelRailsIdle = 514,
    kSelRailsLeft = 515,
    kSelRailsRight = 516,
    kSelSpellCast = 585,
};

constexpr uint32_t kSelFollowForce = 0x1;            // followFlags: the force is used
constexpr uint32_t kSelFollowTwoHanded = 0x2;        // followFlags: with both hands
constexpr uint32_t kSelFollowLift = 0x10000;         // followFlags: "MagicPush" lifts
constexpr uint32_t kSelPushBits = 0x900;             // followFlags: "MagicPush" pushes
constexpr uint32_t kSelKindFallFamily = 0x20;        // type kind flag: fall2..fall4 count as falls
constexpr uint32_t kSelF4SideView = 1u << 10;        // flag word 4: "side_view"
constexpr uint32_t kSelAbilityNoTiptoe = 1u << 3;    // "no_tiptoe"
constexpr uint32_t kSelAbilityCarWheels = 1u << 20;  // "car_wheels"
constexpr uint32_t kSelStatusAlwaysSound = 0x1000;   // status: the skid sound plays for AI
constexpr int32_t kSelSkidSound = 207;
constexpr float kSelRestSpeed = 0.15f;
constexpr float kSelClimb = 0.5f;
constexpr float kSelMountMoveShare = 0.75f;  // of "run_speed": the mount moves
constexpr float kSelLean = 0.05f;
constexpr float kSelUnitsPerTurn = 65536.0f;
constexpr float kSelLeanRoll = 5461.0f;  // angle units per unit of lean (30 degrees)

void Sel_request(GameObject* ch, int32_t anim) { ch->anim.requestedAnim = int16_t(anim); }

// The pad of the step: the rider's with the pad-source bit; a copy with the
// stick and hold-still cleared while the builder edits.
PadInput Sel_pad(const GameObject* ch) {
    const GameObject* from = ch->padSource ? ch->padSource : ch;
    PadInput pad = from->input ? *from->input : PadInput{};
    if (Builder_IsEditing(ch)) {
        pad.stickMag = 0.0f;
        pad.analog = 0.0f;
        pad.flags &= uint8_t(~0x8);
    }
    return pad;
}

// Two hands need the flag or bladeOut at exactly 1, and kSelForce2 on the model; otherwise
// kSelForce is requested without asking the model for it.
void Sel_forcePair(GameObject* ch) {
    const bool two = (ch->followFlags & kSelFollowTwoHanded) || ch->bladeOut == 1.0f;
    Sel_request(ch, two && leap::Has(ch, kSelForce2) ? kSelForce2 : kSelForce);
}

// Step 8 of the default handler: the falls, forces and the gait.
void Sel_motion(GameObject* ch, const PadInput& pad) {
    // Runs first so that the branches below can override the request it leaves, and so that the
    // gait branch can leave a fall alone.
    Anim_FallOrDefault(ch);
    if (leap::In(ch, CharContextId_Jump)) {
        CharAnim_JumpStep(ch);
        return;
    }
    if (CharAnim_LandingTest(ch)) {
        Sel_request(ch, kSelFall);
        return;
    }
    const bool pushed = pad.stickMag > 0.0f;
    const int16_t state = ch->ctx.contextId;
    if (leap::In(ch, CharContextId_MagicPush)) {
        if (ch->followFlags & (kSelFollowLift | kSelPushBits))
            Sel_forcePair(ch);
        else
            Sel_request(ch, leap::Has(ch, kSelForce2) ? kSelForce2 : kSelForce);
    } else if (leap::In(ch, CharContextId_MagicDeflect) || leap::In(ch, CharContextId_MagicThrow) ||
               leap::In(ch, CharContextId_Magic)) {
        Sel_forcePair(ch);
    } else if (state == kCharContextNone && ch->hoverPhase == 1) {
        Sel_request(ch, pushed ? kSelFly : kSelIdle2);
    } else if (ch->anim.requestedAnim != kSelFall && !(pad.flags & 0x2) && pushed) {
        if (ch->slowTime > 0.0f && leap::Has(ch, kSelWade)) {
            Sel_request(ch, kSelWade);
        } else {
            const bool aiKind1 = !leap::IsPlayer(ch) && leap::D(ch).group == 1;
            const bool tiptoe = !aiKind1 && !leap::Ability(ch, kSelAbilityNoTiptoe);
            Anim_PickGait(ch, pad.stickMag, tiptoe ? 1 : 0);
        }
    }
}

// Step 9: falling in water and the bomb's detonation.
void Sel_waterAndBomb(GameObject* ch, const PadInput& pad) {
    // Replacing the fall here also makes CharAnim_UpdateFallTime zero the fall timer, since that
    // goes by the request. Holding jump on a model without kSelScubaUp falls through to
    // kSelScubaDown; with neither anim the fall stays.
    if (ch->anim.requestedAnim == kSelFall && ch->slowTime > 0.0f && Char_CanSwim(ch)) {
        if ((pad.held & kPadInputJump) && leap::Has(ch, kSelScubaUp))
            Sel_request(ch, kSelScubaUp);
        else if (leap::Has(ch, kSelScubaDown))
            Sel_request(ch, kSelScubaDown);
    }
    if (ch->anim.requestedAnim == kSelBombIdle && leap::Has(ch, kSelBombDetonate) &&
        Bomb_DetonateReady(ch))
        Sel_request(ch, kSelBombDetonate);
}

// Steps 1 to 10; false when the request was settled before step 8.
void Sel_choose(GameObject* ch, const PadInput& pad) {
    // The first match wins, so a follow force beats an action anim and both beat the tests below.
    // When only CharContextId_ForcedBackPhysicsGrab applies, nothing is written and the previous
    // request stands.
    if (ch->followFlags & kSelFollowForce) {
        Sel_forcePair(ch);
    } else if ((leap::RowFlags(ch) & kCtxFlagPlaysActionAnim) ||
               leap::In(ch, CharContextId_AlterEgo)) {
        Sel_request(ch, ch->ctx.ctxAnim);
    } else if (const int32_t face = CharAnim_FaceObjectStep(ch); face != -1) {
        Sel_request(ch, face);
    } else if (leap::In(ch, CharContextId_Magic)) {
        Sel_request(ch, kSelForce);
    } else if (leap::In(ch, CharContextId_DigIt)) {
        Sel_request(ch, kSelSpadeDig);
    } else if (leap::In(ch, CharContextId_SpecialMoveAttacker) ||
               leap::In(ch, CharContextId_SpecialMoveVictim)) {
        CharAnim_SpecialMoveStep(ch);
    } else if (ch->ctx.contextId == kCharContextNone && Char_InSideViewSection(ch) &&
               !leap::TypeFlag(ch, 4, kSelF4SideView)) {
        Sel_request(ch, pad.stickMag > 0.0f ? kSelUnderwaterSwim : kSelUnderwaterIdle);
    } else if (leap::In(ch, CharContextId_SpellCast)) {
        Sel_request(ch, kSelSpellCast);
    } else if (leap::In(ch, CharContextId_Cloaking)) {
        Sel_request(ch, ch->ctx.ctxAnim);
    } else if (!leap::In(ch, CharContextId_ForcedBackPhysicsGrab)) {
        // The order matters: the water and bomb step tests the request that the motion step left.
        Sel_motion(ch, pad);
        Sel_waterAndBomb(ch, pad);
        Anim_HoldGait(ch);
    }
}

// The yaw rate in turns a second, the unit of "turn_rate".
float Sel_yawRate(const GameObject* ch) {
    // A quarter turn is 16384 angle units, so one made in 0.5 s gives 16384 / (65536 x 0.5) = 0.5
    // turns a second. A zero frame time gives 0 instead of a division by zero.
    const float dt = leap::FrameTime();
    return dt > 0.0f ? float(AngleDiff16(ch->prevHeading, ch->heading)) / (kSelUnitsPerTurn * dt)
                     : 0.0f;
}

void Sel_skidSound(GameObject* ch, float yawRate) {
    if ((ch->objectFlags & kCharObjectBreakable) || !(Areas_CurrentFlags() & kAreaFlagVehicle))
        return;
    if (!leap::IsPlayer(ch) && !(ch->status & kSelStatusAlwaysSound))
        return;
    Sfx_PlayAtVolume(kSelSkidSound, &ch->centre, CharAnim_SkidVolume(ch, yawRate));
}

// Step 2 of the vehicle handler: the mount's riding anims.
void Sel_mount(GameObject* ch, const PadInput& pad) {
    CharRidingAnims anims = CharType_RidingAnims(ch);
    // The rider's anims replace five of the seven; the two extras stay the mount's own.
    if (leap::TypeFlag(ch, 4, kCharTypeUsePilotSkill) && ch->rider) {
        const CharRidingAnims own = CharType_RidingAnims(ch->rider);
        anims.idle = own.idle;
        anims.slow = own.slow;
        anims.move = own.move;
        anims.forward = own.forward;
        anims.backward = own.backward;
    }
    const bool done = (ch->anim.flags & (kCharAnimPlayerAtEnd | kCharAnimPlayerCycled)) != 0;
    int32_t anim =
        CharAnim_MountAnim(anims, pad.stickMag > 0.0f, pad.stickMag, ch->vel.x, ch->vel.y,
                           ch->vel.z, leap::D(ch).runSpeed, ch->anim.currentAnim, done);
    // Riding at speed (the move or its slow follow-on), a special press
    // picks an extra.
    const float run = leap::D(ch).runSpeed;
    // True exactly when CharAnim_MountAnim gets as far as its move and slow pair, so the two sets
    // of limits must change together; otherwise an extra could replace a climbing or idle anim.
    const bool atSpeed = pad.stickMag > 0.0f && !(ch->vel.y > kSelClimb) &&
                         !(pad.stickMag < kSelMountMoveShare * run);
    if (atSpeed && (pad.pressed & kCharSpecialButton))
        anim = (Rand16() & 1) ? anims.extra2 : anims.extra1;
    Sel_request(ch, anim);
}

// A car without the lean anim leans its matrix instead: rolled about its
// own forward axis by -lean x 5461 angle units and raised by 0.2 x the sine
// of |lean| x 5461 units.
void Sel_rollCar(GameObject* ch, float lean) {
    const float angle = -lean * kSelLeanRoll * kQoAngToRad;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float(*m)[4] = ch->world.m;
    // Both rows are read before either is written, because each new row mixes the old two. With a
    // lean of 0.5 the angle is -2730.5 units, about 15 degrees, and the raise below is 0.2 x sin
    // 15, about 0.05, upwards for either side.
    for (int32_t k = 0; k < 3; ++k) {
        const float x = m[0][k];
        const float y = m[1][k];
        m[0][k] = x * c + y * s;
        m[1][k] = y * c - x * s;
    }
    m[3][1] += 0.2f * std::sin(std::fabs(lean) * kSelLeanRoll * kQoAngToRad);
}

// The rail car's squeal, a sample of the loaded sound set.
void Sel_playSqueal(GameObject* ch) {
    SoundInterface* sound = g_soundInterface;
    const int32_t sample = sound ? sound->FindSample("minecart_wheels_squeal") : -1;
    if (sample >= 0)
        sound->PlaySampleNoHandle(sample, &ch->centre.x, 1.0f, 1.0f, 0, 0);
}

}  // namespace

// Goes by the request, not by the anim shown, so it must run after the steps that can start or end
// a fall; a single frame without a fall request restarts the count from 0.
void CharAnim_UpdateFallTime(GameObject* ch) {
    const int32_t r = ch->anim.requestedAnim;
    bool falling = r == kSelFall;
    if (leap::Kind(ch, kSelKindFallFamily))
        falling = falling || r == kSelFall2 || r == kSelFall3 || r == kSelFall4;
    ch->fallTime = falling ? ch->fallTime + leap::FrameTime() : 0.0f;
}

void CharAnim_Default(GameObject* ch) {
    if (!ch)
        return;
    const PadInput pad = Sel_pad(ch);
    Sel_choose(ch, pad);
    CharAnim_OwnStep(ch);
    CharAnim_UpdateFallTime(ch);
    BladeHum_Update(ch);
    // Teeter replaces only the three resting requests, so it cannot hide a fall from the timer
    // updated above.
    const int32_t r = ch->anim.requestedAnim;
    if ((r == kSelIdle || r == kSelIdle2 || r == kSelIdle3) && ch->teeterTime > 0.0f &&
        leap::Has(ch, kSelTeeter))
        Sel_request(ch, kSelTeeter);
    if (GameVariant == 1)
        CharAnim_VariantStep(ch);
    CharAnim_RuleHook(ch);
}

int32_t CharAnim_MountAnim(const CharRidingAnims& a, bool stickPushed, float stick, float vx,
                           float vy, float vz, float runSpeed, int32_t shown, bool done) {
    // Rest is tested sideways and upwards only, so a straight drop (vx = vz = 0, vy = -2) gives
    // a.idle, while the same drop with vx = 1 gives a.backward.
    if (!stickPushed) {
        if (std::fabs(vx) <= kSelRestSpeed && std::fabs(vz) <= kSelRestSpeed && vy <= kSelClimb)
            return a.idle;
        if (vy > kSelClimb)
            return a.forward;
        return vy < -kSelClimb ? a.backward : a.idle;
    }
    if (vy > kSelClimb)
        return a.forward;
    // The stick is measured against the run speed: with a run speed of 2, a stick of 0.2 gives
    // a.slow, 1 gives a.idle and 1.5 goes on to the move pair.
    if (stick < kSelMountMoveShare * runSpeed) {
        if (vy < -kSelClimb)
            return a.backward;
        return stick < 0.15f * runSpeed ? a.slow : a.idle;
    }
    // a.move stays until the player reports its end or a cycle, then a.slow takes over and stays;
    // any other shown anim, such as an extra, leads back to a.move.
    if (shown == a.move || shown == a.slow)
        return done ? a.slow : shown;
    return a.move;
}

// Off the ground there is no sound. The Turn context gives full volume even to non-players,
// because it returns before the halving at the end.
float CharAnim_SkidVolume(const GameObject* ch, float yawRate) {
    if (!ch->onGround)
        return 0.0f;
    if (leap::In(ch, CharContextId_Turn))
        return 1.0f;
    const CharTypeData& d = leap::D(ch);
    const float rate = std::fabs(d.turnRate);
    // Yaw rates up to 35% of the turn rate are silent and the full turn rate gives 1; at 67.5% the
    // result is (0.675 - 0.35) / 0.65 = 0.5.
    const float turn = rate > 0.0f ? (std::fabs(yawRate) / rate - 0.35f) / 0.65f : 0.0f;
    // When turnRate2 is the smaller rate the volume falls with speed, down to half at a speed
    // fraction of 1; otherwise it grows with speed from 0. A turn of 0.5 at fraction 1 gives 0.25
    // in the first case, or 0.125 for a non-player.
    const float speed =
        d.turnRate2 < d.turnRate ? 1.0f - ch->speedFraction * 0.5f : ch->speedFraction;
    float volume = std::clamp(turn, 0.0f, 1.0f) * std::clamp(speed, 0.0f, 1.0f);
    if (!leap::IsPlayer(ch))
        volume *= 0.5f;
    return volume;
}

void CharAnim_Vehicle(GameObject* ch) {
    if (!ch)
        return;
    const PadInput pad = Sel_pad(ch);
    const int32_t drive = Vehicle_DriveAnim(ch);
    const float yawRate = Sel_yawRate(ch);
    if ((leap::RowFlags(ch) & kCtxFlagPlaysActionAnim) && leap::Has(ch, ch->ctx.ctxAnim)) {
        Sel_request(ch, ch->ctx.ctxAnim);
    } else if (CharAnim_MountType && ch->typeIndex == *CharAnim_MountType) {
        Sel_mount(ch, pad);
    } else if (leap::Ability(ch, kSelAbilityCarWheels) ||
               (Areas_CurrentFlags() & kAreaFlagVehicle)) {
        // Each later request in this branch overwrites the earlier one: idle or drive, then a
        // turn, then a looping drive anim while the stick is at rest, then the boost.
        Sel_request(ch, leap::Has(ch, ch->idleAnimId) ? int32_t{ch->idleAnimId} : drive);
        const float rate = std::fabs(leap::D(ch).turnRate);
        const bool moving = ch->speedXZ > kSelRestSpeed;
        // A turn rate of 0 is kept out, since any yaw at all would then pass as a turn. The type
        // flag lets a standing car show its turns too.
        if ((moving || leap::TypeFlag(ch, 3, kCharTypeUseTurnMul)) && rate > 0.0f) {
            if (yawRate < -rate && leap::Has(ch, kSelLeft))
                Sel_request(ch, kSelLeft);
            else if (yawRate > rate && leap::Has(ch, kSelRight))
                Sel_request(ch, kSelRight);
        }
        if (!(pad.stickMag > 0.0f) && leap::Has(ch, drive) && CharAnim_IsLooping(ch->model, drive))
            Sel_request(ch, drive);
        if (Vehicle_BoostActive(ch))
            Sel_request(ch, kSelRide33);
    } else {
        Sel_request(ch, leap::Has(ch, drive) ? drive : int32_t{ch->idleAnimId});
    }
    Sel_skidSound(ch, yawRate);
}

// Leans from -0.05 to 0.05, ends included, count as level.
int32_t CharAnim_RailLeanAnim(float lean) {
    if (lean < -kSelLean)
        return kSelRailsLeft;
    return lean > kSelLean ? kSelRailsRight : kSelRailsIdle;
}

// When ch has no rail car the request is left as it was and only the fall timer is updated.
void CharAnim_Special(GameObject* ch) {
    if (!ch)
        return;
    if (RailCarRecord* car = RailCars_Find(ch)) {
        // Records the anims the riders show now, before the new request is handed to them below;
        // an empty seat reads -1.
        for (int32_t i = 0; i < 2; ++i)
            car->riderAnims[i] = car->riders[i] ? car->riders[i]->anim.currentAnim : int16_t(-1);
        int32_t anim = ch->ctx.ctxAnim;
        if (!(leap::RowFlags(ch) & kCtxFlagPlaysActionAnim)) {
            anim = CharAnim_RailLeanAnim(car->lean);
            if (!leap::Has(ch, anim))
                Sel_rollCar(ch, car->lean);
            // Tested before Sel_request below overwrites the old request, so the squeal sounds
            // when a lean begins or changes side, not on each frame of it, and not on the return
            // to level.
            if (anim != ch->anim.requestedAnim && anim != kSelRailsIdle)
                Sel_playSqueal(ch);
        }
        Sel_request(ch, anim);
        for (GameObject* rider : car->riders)
            if (rider)
                rider->anim.requestedAnim = int16_t(anim);
    }
    CharAnim_UpdateFallTime(ch);
}
