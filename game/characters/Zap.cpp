/*
 * Zap_Update runs the Communicate state one frame at a time: a special press enters it, the timer
 * counts up to the anim's length, and the blade glow follows the anim's key frames meanwhile. The
 * strike comes when the state ends, not at the hit key frame, and it looks for its victim only
 * then. All progress lives in the character's action block, so nothing is kept here between
 * frames.
 */
#include "game/characters/Zap.h"

#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStun.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr uint32_t kZapF1CanCommunicate = 1u << 19;  // flag word 1: "can_communicate"
constexpr const char* kZapExtra = "CHEAT_WALKIETALKIEDISABLE";
constexpr const char* kZapSound = "TibbetZap";
constexpr float kZapChainDelayBase = 0.2f;
constexpr float kZapChainDelayRandom = 0.3f;

// The frame the anim player shows of the anim (0 when it shows another).
float Zap_frame(GameObject* ch, int32_t anim) {
    // A null pointer becomes frame 0, which lies before any hit frame of at least 1, so the ramp
    // then gives no glow.
    const float* f = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
    return f ? *f : 0.0f;
}

// Knocks out the first creature in reach.
void Zap_strike(GameObject* ch) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == ch || !Zap_MayTarget(o))
            continue;
        const float dx = o->centre.x - ch->centre.x;
        const float dy = o->centre.y - ch->centre.y;
        const float dz = o->centre.z - ch->centre.z;
        // Squares are compared to spare a root: the limit is 9, and a centre exactly 3 units away
        // is out of reach.
        if (dx * dx + dy * dy + dz * dz >= kZapRange * kZapRange)
            continue;
        // A refusal does not end the walk; the next creature in the array gets its chance. The
        // effects and the writes to the victim below happen only once the knock-out has been
        // accepted.
        if (!Char_Deactivate(o, kZapKnockOutTime, nullptr))
            continue;
        SoundObj_PlayNamedAt(kZapSound, &o->centre.x);
        // The effect of the zap colour the victim is given below.
        Particles_FireEffect(KnockOut_ZapEffects[1], &o->centre, 0.0f);
        if (leap::IsPlayer(o))
            GameCam_JudderRandom(o->gameCamera);
        o->ctx.ctxKind = kKnockOutZapped;
        o->actionFlags |= kKnockOutZapColour;
        o->actionPhase = kZapChainDelayBase + kZapChainDelayRandom * float(Rand16()) / 65535.0f;
        return;
    }
}

}  // namespace

// Piecewise ramp whose tests run in key order, so each division is reached only when its upper key
// lies above its lower one and the divisor is positive. With keys 10, 20, 30 and 40, frame 15
// gives 0.5, frame 25 gives 1 and frame 35 gives 0.5 again.
float Zap_GlowRamp(const float keys[4], float frame) {
    const float hit = keys[0], end = keys[1], breakout = keys[2], settle = keys[3];
    if (frame < hit)
        return 0.0f;
    if (frame < end)
        return (frame - hit) / (end - hit);
    if (frame < breakout)
        return 1.0f;
    if (frame < settle)
        return 1.0f - (frame - breakout) / (settle - breakout);
    return 0.0f;
}

bool Zap_MayTarget(const GameObject* ch) {
    return Zap_CanKnockOut(ch) && !leap::Ability(ch, kZapAbilityResist);
}

void Zap_Update(GameObject* ch, uint32_t specialPressed, int32_t) {
    if (!ch)
        return;
    GameObjectContext& c = ch->ctx;
    if (CharContextId_Communicate >= 0 && leap::In(ch, CharContextId_Communicate)) {
        const int32_t anim = c.ctxAnim;
        // The timer stands still while the player shows another anim, so the state lasts until its
        // own anim has had its full time.
        if (!leap::Playing(ch, anim))
            return;
        float keys[4];
        CharAnim_GetKeyFrames(ch->model, anim, keys);
        // If a key is below 1 the glow is left alone rather than ramped from incomplete keys; the
        // state still runs its length.
        if (keys[0] >= 1.0f && keys[1] >= 1.0f && keys[2] >= 1.0f && keys[3] >= 1.0f)
            ch->bladeOut = Zap_GlowRamp(keys, Zap_frame(ch, anim));
        c.ctxTimer += leap::FrameTime();
        if (c.ctxTimer < c.ctxDuration)
            return;
        // The state is left and the glow cleared before the strike, so both happen whether or not
        // a victim is found.
        leap::Leave(ch);
        ch->bladeOut = 0.0f;
        if (leap::IsPlayer(ch) && Cheats_IsActiveByName(kZapExtra))
            Zap_strike(ch);
        return;
    }
    // A press during any other state is dropped, not remembered.
    if (c.contextId != kCharContextNone || !specialPressed ||
        !leap::TypeFlag(ch, 1, kZapF1CanCommunicate) || !leap::Has(ch, kAnimCommunicate) ||
        CharContextId_Communicate < 0)
        return;
    // The timer, anim and duration are written after Enter, so these values stand whatever Enter
    // does to the action block.
    leap::Enter(ch, CharContextId_Communicate);
    c.ctxTimer = 0.0f;
    c.ctxAnim = int16_t(kAnimCommunicate);
    c.ctxDuration = CharAnim_GetDuration(ch->typeIndex, kAnimCommunicate, 0.0f, 0.0f, 0);
}
