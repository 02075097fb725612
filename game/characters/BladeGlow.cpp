#include "game/characters/BladeGlow.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/GameAnimData.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr float kBgSeekRate = 5.0f;
constexpr uint32_t kBgTeamDark = 0x4;  // type kind: the dark team hums "Glaivedark"
constexpr int32_t kBgSlots = 64;       // one hum per character index

struct BladeHumVoice {
    SoundHandle handle;
    int32_t sample = -1;
};
BladeHumVoice g_bgHums[kBgSlots];

BladeHumVoice* BgVoice(const GameObject* ch) {
    return ch->index >= 0 && ch->index < kBgSlots ? &g_bgHums[ch->index] : nullptr;
}

void BgRelease(BladeHumVoice* voice) {
    if (voice->handle.IsValid() && g_soundInterface)
        g_soundInterface->ReleaseSound(&voice->handle);
    voice->handle = SoundHandle{};
    voice->sample = -1;
}

}  // namespace

void BladeGlow_Update(GameObject* ch) {
    if (!ch || !ch->heldItem)
        return;
    const GAMEANIMDATA* data =
        ch->model ? CharAnim_GetGameData(ch->model, CharAnimPlayer_GetAnim(&ch->anim)) : nullptr;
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
    const int32_t sample =
        sound->FindSample(leap::Kind(ch, kBgTeamDark) ? "Glaivedark" : "Glaivelight");
    if (sample != voice->sample)
        BgRelease(voice);
    if (sample < 0)
        return;
    voice->sample = sample;
    // A live handle is moved and set to the level; otherwise the loop starts.
    sound->PlaySample(sample, &ch->centre.x, &voice->handle, ch->glowLevel, 1.0f, 0, 0);
}

int32_t BladeHum_Sample(const GameObject* ch) {
    const BladeHumVoice* voice = ch ? BgVoice(ch) : nullptr;
    return voice ? voice->sample : -1;
}

void BladeGlowResetForTests() {
    for (BladeHumVoice& voice : g_bgHums)
        voice = BladeHumVoice{};
}
