/*
 * Fires a character's rocket on the tag button and plays its launch sound in time with the firing
 * anim. Rocket_Update is the entry point: with no context running it checks the button and
 * Rocket_canFire, then enters the context with the anim and its length. On later frames it hands
 * over to Rocket_run, which counts that time down and leaves. Both share ctxAnim, ctxTimer and the
 * sound bit of rocketFired.
 */
#include "game/characters/Rocket.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/hud/GameMessages.h"

namespace {

// The running "Rocket": the sound once the anim reaches its hit key frame
// (a key frame below 1 marks none), then the state ends with its time.
void Rocket_run(GameObject* ch) {
    const int32_t anim = ch->ctx.ctxAnim;
    if (!leap::Playing(ch, anim))
        return;
    // The bit keeps the sound to one play, as the frame stays past the hit afterwards. With a hit
    // key frame of 12, frame 11.6 waits and 12.1 plays.
    if (!(ch->rocketFired & kRocketSoundPlayed)) {
        const float hit = CharAnim_GetKeyFrame(ch->model, anim, 0);
        const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
        if (hit >= 1.0f && frame && *frame >= hit) {
            ch->rocketFired |= kRocketSoundPlayed;
            ch->followFlags |= kCharFollowRocketFired;
            // The sound interface reads a whole four-float point.
            const float at[4] = {ch->pos.x, ch->pos.y, ch->pos.z, 1.0f};
            SoundObj_PlayNamedAt(kRocketSound, at);
        }
    }
    ch->ctx.ctxTimer -= leap::FrameTime();
    if (ch->ctx.ctxTimer <= 0.0f)
        leap::Leave(ch);
}

bool Rocket_canFire(const GameObject* ch) {
    if (!leap::Kind(ch, kCharTypeKindRocket))
        return false;
    const int32_t locator = leap::D(ch).singleLocators[kCharLocRocket];
    if (locator == -1 || !CharModel_HasLocator(ch->model, locator))
        return false;
    // A character with a player slot fires only under a player and with the extra.
    return ch->playerIndex < 0 || (leap::IsPlayer(ch) && Cheats_IsActiveByName(kRocketExtra));
}

}  // namespace

void Rocket_Update(GameObject* ch) {
    if (!ch)
        return;
    if (leap::In(ch, CharContextId_Rocket)) {
        Rocket_run(ch);
        return;
    }
    if (ch->ctx.contextId != kCharContextNone)
        return;
    const PadInput* pad = Char_GetPadAndOwner(ch, nullptr);
    if (!pad || !(pad->pressed & kCharFourthButton) || !Rocket_canFire(ch))
        return;
    if (ch->tagCooldown == kRocketTaggedIn) {
        ch->tagCooldown = 0.0f;
        GameMessages_Find(kRocketTagLabelKind, 0, 1, -1, nullptr, nullptr, nullptr);
    }
    const int32_t anim = ch->onGround ? kAnimFire : kAnimFireAir;
    const float duration = CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0);
    // An anim without length starts no state: its timer would run out at the first count.
    if (duration > 0.0f && CharContextId_Rocket != -1) {
        leap::Enter(ch, CharContextId_Rocket);
        // Written after leap::Enter, so Rocket_run finds these values whatever Enter puts in the
        // fields.
        ch->ctx.ctxTimer = duration;
        ch->ctx.ctxAnim = int16_t(anim);
    }
    // Arms the launch sound again; a bit left from the last use would keep the next rocket silent.
    ch->rocketFired = 0;
}
