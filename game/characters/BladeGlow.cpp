/*
 * Moves a held item's blade in or out to suit the anim shown, and keeps one hum loop per character
 * slot in g_bgHums, so that a loop's handle lasts from frame to frame. BladeHum_Update has to go
 * on being called after the glow dies, because that call releases the loop.
 */
#include "game/characters/BladeGlow.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/GameObjects.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr float kBgSeekRate = 5.0f;

// The loop a character hums and the team it was chosen for (-1 none yet):
// the sample is looked up again only when the team changes.
struct BladeHumVoice {
    SoundHandle handle;
    int32_t sample = -1;
    int8_t team = -1;
};
BladeHumVoice g_bgHums[kGameObjectCount];

// Null for an index outside the array; such a character gets no hum.
BladeHumVoice* BgVoice(const GameObject* ch) {
    return ch->index >= 0 && ch->index < kGameObjectCount ? &g_bgHums[ch->index] : nullptr;
}

void BgRelease(BladeHumVoice* voice) {
    // Without a sound interface the handle is only forgotten. The voice is emptied either way, so
    // the next glowing frame looks its sample up afresh.
    if (voice->handle.IsValid() && g_soundInterface)
        g_soundInterface->ReleaseSound(&voice->handle);
    voice->handle = SoundHandle{};
    voice->sample = -1;
    voice->team = -1;
}

}  // namespace

void BladeGlow_Update(GameObject* ch) {
    if (!ch || !ch->heldItem)
        return;
    const GAMEANIMDATA* data =
        ch->model ? CharAnim_GetGameData(ch->model, CharAnimPlayer_GetAnim(&ch->anim)) : nullptr;
    // A missing model or missing anim data counts as blade out.
    const float target = data && (data->flags & kGameAnimBladeIn) ? 0.0f : 1.0f;
    ch->bladeOut = SeekValue(ch->bladeOut, target, kBgSeekRate * leap::FrameTime());
}

void BladeHum_Update(GameObject* ch) {
    BladeHumVoice* voice = ch ? BgVoice(ch) : nullptr;
    if (!voice)
        return;
    SoundInterface* sound = g_soundInterface;
    if (ch->glowLevel <= 0.0f || !sound) {
        BgRelease(voice);
        return;
    }
    const int8_t team = leap::Kind(ch, leap::kKindTeam) ? 1 : 0;
    // An unused voice has team -1, which differs from both 0 and 1, so the first glowing frame
    // does the lookup.
    if (team != voice->team) {
        BgRelease(voice);
        voice->team = team;
        voice->sample = sound->FindSample(team ? "Glaivedark" : "Glaivelight");
    }
    // The team is kept after a failed lookup, so a missing sample is not searched for again each
    // frame.
    if (voice->sample < 0)
        return;
    // A live handle is moved and set to the level; otherwise the loop starts.
    sound->PlaySample(voice->sample, &ch->centre.x, &voice->handle, ch->glowLevel, 1.0f, 0, 0);
}

int32_t BladeHum_Sample(const GameObject* ch) {
    const BladeHumVoice* voice = ch ? BgVoice(ch) : nullptr;
    return voice ? voice->sample : -1;
}

void BladeGlowResetForTests() {
    for (BladeHumVoice& voice : g_bgHums)
        voice = BladeHumVoice{};
}
