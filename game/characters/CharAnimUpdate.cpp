#include "game/characters/CharAnimUpdate.h"

#include "dovidaz/Effects/CharEffectUpdateSeams.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharStance.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/levels/CharStepSeams.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

CharAnimRates CharAnim_Rates;

namespace {

// moveFlags and stateFlags bits the anim update reads.
constexpr uint32_t kMove4PunchRate = 1u << 19;  // "Punch" plays at the game's punch rate
constexpr uint32_t kMove2PlayBackwards = 0x100000;
constexpr uint32_t kMove5RideReverse = 1u << 12;  // a ride played backwards at the reverse rate
constexpr uint32_t kState1BuildSlotOdd = 1u << 16;
// The type's ability bit of types that move by their velocity ("car_wheels")
// and flag word 3's "only_animate_when_taken_over".
constexpr uint32_t kAbilityMovesByVelocity = 1u << 20;
constexpr uint32_t kFlag3AnimateOnlyWhenRidden = 1u << 19;

constexpr int32_t kClimbMagnetStage = 5;
constexpr int32_t kAnimRequestSecond = 900;  // the AI asks for its second request
constexpr float kBuildSlotSeconds = 0.3f;
constexpr int32_t kBuildSlotCap = 65536;  // the draw's range

// A draw of Rand16 over n equal ranges: 0 to n - 1.
int32_t CharAnim_draw(int32_t n) { return Rand16() / (0xFFFF / n + 1); }

// Seconds of the whole anim; 0 when it has no positive rate.
float CharAnim_length(const CharModel* model, int32_t anim) {
    const float rate = CharAnim_GetRate(model, anim);
    if (!(rate > 0.0f))
        return 0.0f;
    return (CharModel_GetAnimFrames(model, anim) - 1.0f) / rate;
}

// The loop count of the anim's game data range: the minimum, or a draw from
// the minimum up to one below the maximum; 0 when it gives no range.
int32_t CharAnim_loops(const CharModel* model, int32_t anim) {
    const GAMEANIMDATA* data = CharAnim_GetGameData(model, anim);
    if (!data || data->minCycles == 0)
        return 0;
    int32_t loops = data->minCycles;
    if (data->maxCycles > data->minCycles)
        loops += CharAnim_draw(data->maxCycles - data->minCycles);
    return loops;
}

bool CharAnim_in(const GameObject* ch, int32_t context) {
    return Char_InContext(ch->ctx.contextId, context);
}

// The speed that drives the anim's rate.
float CharAnim_speed(GameObject* ch) {
    float speed = 0.0f;
    if (CharAnim_in(ch, CharContextId_Push) && Char_PushTest(ch, &speed))
        return speed;
    const PadInput* input = ch->input;
    if (CharModel_HasAnim(ch->model, ch->idleAnimId)) {
        if (!input)
            return 0.0f;
        return CharAnim_in(ch, CharContextId_Float) ? input->stickMag : input->lastMag;
    }
    const CharTypeData* data = CharType_Data(ch->type);
    if (data && (data->abilities & kAbilityMovesByVelocity))
        return ch->vel.x * ch->dir.x + ch->vel.z * ch->dir.z;
    return input ? input->stickMag : 0.0f;
}

// The magnet-move factor applies only while the "CHEAT_MAGNETMOVE" extra is
// on (this title's cheat list has none, so it never does): in "Climb" at its
// walking stage on one of the climb anims, and in "Hang" on the magnet walks.
bool CharAnim_magnetMove(const GameObject* ch) {
    const bool climb =
        CharAnim_in(ch, CharContextId_Climb) && ch->ctx.ctxStage == kClimbMagnetStage;
    const bool hang = CharAnim_in(ch, CharContextId_Hang) && ch->ctx.ctxStage == kClimbMagnetStage;
    if (!(climb || hang) || !Cheats_IsActiveByName("CHEAT_MAGNETMOVE"))
        return false;
    const int32_t anim = ch->ctx.ctxAnim;
    // The climb anims of that walk are not in the anim table; the hang's are.
    return hang && (anim == kAnimMagnetWalkMetal || anim == kAnimMagnetWalk);
}

float CharAnim_rateFactor(GameObject* ch) {
    if (CharAnim_in(ch, CharContextId_BuildIt))
        return BuildIt_GetSpeed(ch);
    if (CharAnim_in(ch, CharContextId_DigIt) && ch->ctx.ctxObject)
        return Dig_Rate(ch);
    if (CharAnim_in(ch, CharContextId_SpecialMoveAttacker) ||
        CharAnim_in(ch, CharContextId_SpecialMoveVictim))
        return SpecialMove_SpeedFactor(ch);  // 1 for a move without its own rate
    if (CharAnim_magnetMove(ch))
        return CharAnim_Rates.magnetMoveFactor;
    // Otherwise the anim plays at its own rate, which the anim player applies.
    return 1.0f;
}

// A "build" anim that ended goes on from a random one of its 0.3-second
// slots.
void CharAnim_continueBuild(GameObject* ch) {
    CharAnimPlayer* player = &ch->anim;
    if (!(player->flags & (kCharAnimPlayerAtEnd | kCharAnimPlayerCycled)) ||
        CharAnimPlayer_GetAnim(player) != kAnimBuild)
        return;
    const CharModel* model = ch->model;
    const float length = CharAnim_length(model, kAnimBuild);
    // The remainder is taken over 3.0 seconds, not over the slot.
    // A length beyond the slot cap (a tiny rate) or not a number is taken as
    // the cap or as no slots before converting.
    const float slots = length / kBuildSlotSeconds;
    int32_t n = slots >= 1.0f ? int32_t(std::min(slots, float(kBuildSlotCap))) : 0;
    if (std::fmod(length, 3.0f) > 0.15f)
        ++n;
    if (n < 1)
        n = 1;  // no whole slot: the draw has one slot, the start
    else if (n > kBuildSlotCap)
        n = kBuildSlotCap;
    const int32_t r = CharAnim_draw(n);
    const float frame = 1.0f + float(r) * (CharAnim_GetRate(model, kAnimBuild) * kBuildSlotSeconds);
    if (frame <= CharModel_GetAnimFrames(model, kAnimBuild))
        if (float* at = CharAnimPlayer_GetFramePtr(player, kAnimBuild, 1, 0))
            *at = frame;
    if (r & 1)
        ch->stateFlags1 |= kState1BuildSlotOdd;
    else
        ch->stateFlags1 &= ~kState1BuildSlotOdd;
}

}  // namespace

int32_t Char_UpdateAnim(GameObject* ch) {
    if (!ch)
        return -1;
    if (CharAnim_in(ch, CharContextId_Frozen) || (ch->controlFlags2 & kCharControl2Frozen))
        return CharAnimPlayer_GetAnim(&ch->anim);

    GameConfig_CharacterStep(ch, 0);
    ch->animPrevious = ch->anim.currentAnim;
    ch->anim2Previous = ch->anim2.currentAnim;
    if (!(ch->modeFlags & kModeFlagHeadingLocked) && ch->type && ch->type->handler2)
        ch->type->handler2(ch);

    const int32_t request = ch->aiAnimRequest;
    if (request != -1 &&
        ((request == kAnimRequestSecond && !CharAnim_in(ch, CharContextId_MagicPushed)) ||
         request == ch->anim.requestedAnim))
        ch->anim.requestedAnim = ch->aiAnimRequest2;
    // A script's override of the chosen animation.
    ch->anim.requestedAnim =
        int16_t(AIAnimOverride(&ch->ai, ch->anim.requestedAnim, ch->stateBlock.state));

    const CharModel* model = ch->model;
    if (!model)
        return -1;
    if (ch->inactive == 1 || (ch->inactive && ch->stepValue == 0.0f))
        return CharAnimPlayer_GetAnim(&ch->anim);

    const float direction = (ch->moveFlags2 & kMove2PlayBackwards) ? -1.0f : 1.0f;
    float speed = CharAnim_speed(ch);
    float factor = CharAnim_rateFactor(ch);
    const CharTypeData* data = CharType_Data(ch->type);
    if (data && (data->flagWords[2] & kFlag3AnimateOnlyWhenRidden) && !ch->rider)
        factor = 0.0f;
    float step = GameFrameTime * 30.0f * factor;
    if (CharAnim_in(ch, CharContextId_Punch) && (ch->moveFlags4 & kMove4PunchRate))
        step *= CharAnim_Rates.punchRate;
    if ((ch->moveFlags5 & kMove5RideReverse) && ch->anim.requestedAnim == kAnimRide33 &&
        speed < 0.0f)
        speed *= CharAnim_Rates.reverseRate;

    CharAnimPlayer_Update(model, &ch->anim, step, direction * speed);
    if (const CharInst* instance = ch->anim.instance)
        ch->layerMask = instance->layerMask;

    CharAnim_continueBuild(ch);
    Char_PostAnimStep(ch);
    CharEffects_Update(ch);
    return CharAnimPlayer_GetAnim(&ch->anim);
}

void Char_AfterMoveStep(GameObject* ch) {
    // The stand anim and the idle anim the type's anim handler asks for
    // while the character stands (its idleAnim) are chosen first.
    Char_ChooseStandAnim(ch);
    Char_UpdateIdleAnim(ch);
    Char_UpdateAnim(ch);
}

int32_t Char_SetIdleAnim(GameObject* ch, int32_t mode, int32_t animId) {
    if (animId == kAnimThrowWait || animId == kAnimGrappleWait || animId == kAnimTightropeWait)
        return animId;
    if (!ch)
        return mode;
    ch->idleTime = 0.0f;
    ch->idleAnim = static_cast<int16_t>(animId);
    const CharModel* model = ch->model;
    const int32_t loops = CharModel_HasAnim(model, animId) ? CharAnim_loops(model, animId) : 0;
    if (loops > 0)
        ch->idleEnd =
            CharAnim_length(model, animId) * float(loops) - CharAnim_GetBlendTime(model, animId);
    else
        ch->idleEnd = 8.0f + 7.0f * float(Rand16()) / 65535.0f;
    if (mode > 0)
        ch->idleBlend = 0.0f;
    if (mode > 1)
        ch->idlePrevAnim = -1;
    return mode;
}

int32_t CharAnims_ListOfKind(int16_t* out, int32_t* outCount, int32_t kind, int32_t setKind,
                             const CharModel* model) {
    int32_t count = 0;
    const int32_t end = GameVariant == 2 ? kCharAnimIdCount - 1 : kCharAnimIdCount;
    const bool wantSet = kind == setKind;
    for (int32_t anim = 0; model && anim < end; ++anim) {
        if (!CharModel_HasAnim(model, anim))
            continue;
        const GAMEANIMDATA* data = CharAnim_GetGameData(model, anim);
        if (!data || !(data->flags & kGameAnimIdle) ||
            ((data->flags & kGameAnimWeaponSet) != 0) != wantSet)
            continue;
        if (out)
            out[count] = static_cast<int16_t>(anim);
        ++count;
    }
    if (outCount)
        *outCount = count;
    return count;
}

void Char_PickIdleAnim(GameObject* ch, int32_t kind) {
    if (!ch)
        return;
    int16_t idles[kCharAnimIdCount];
    const CharModel* model = ch->model;
    const int32_t count = CharAnims_ListOfKind(idles, nullptr, kind, kAnimWeaponIdle, model);
    if (count == 0) {
        Char_SetIdleAnim(ch, 0, kind);
        return;
    }
    int32_t pick = idles[CharAnim_draw(count)];
    while (count > 1 && pick == ch->idlePrevAnim)
        pick = idles[CharAnim_draw(count)];
    int32_t loops = CharAnim_loops(model, pick);
    if (loops < 1 || !CharAnim_IsLooping(model, pick))
        loops = 1;
    // The pick plays as the current idle anim (the anim handler asks for
    // it) and is remembered so that the next pick differs.
    ch->idleAnim = static_cast<int16_t>(pick);
    ch->idlePrevAnim = static_cast<int16_t>(pick);
    ch->idleTime = 0.0f;
    ch->idleEnd = CharAnim_length(model, pick) * float(loops) - CharAnim_GetBlendTime(model, pick);
}

void Char_UpdateIdleAnim(GameObject* ch) {
    if (!ch || !ch->model)
        return;
    // The idle anim remembered last frame: the base ("idle" or
    // "weaponidle") while a random idle plays over it.
    const int32_t last = ch->idleAnimLast;
    const int32_t standing = ch->idleAnimId;
    if (last == kAnimIdle && ch->animPrevious == kAnimWeaponIdle) {
        Char_SetIdleAnim(ch, 1, kAnimIdle);
    } else if (last == kAnimWeaponIdle && ch->animPrevious == kAnimIdle) {
        Char_SetIdleAnim(ch, 1, kAnimWeaponIdle);
    } else if (last != kAnimIdle && last != kAnimWeaponIdle) {
        if (standing != -1)
            Char_SetIdleAnim(ch, 0, standing);
    } else {
        ch->idleBlend += GameFrameTime;
        ch->idleTime += GameFrameTime;
        const bool endsCycle = (CharAnimTable_RowFlags(ch->idleAnim) & kAnimRowEndsIdleCycle) &&
                               ch->idleAnim != standing;
        if (ch->idleTime >= ch->idleEnd || endsCycle) {
            // A character showing the base anim draws a random idle; one
            // that shows anything else (the random idle that ends, a walk)
            // starts the base anim again.
            if (CharAnimPlayer_GetAnim(&ch->anim) == last)
                Char_PickIdleAnim(ch, last);
            else
                Char_SetIdleAnim(ch, 0, last);
        }
        return;  // the base stays remembered
    }
    ch->idleAnimLast = ch->idleAnim;
}

bool CharAnim_IsLooping(const CharModel* model, int32_t anim) {
    const CharAnimEntry* entry = CharModel_GetAnimEntry(model, anim);
    return entry && (entry->flags & kCharAnimEntryCycle);
}
