/*
 * Chooses which of a level's calm, action or plain tracks plays and passes the volume options on
 * to the sound system. Music_Start begins a level's music; Music_Update then follows the wanted
 * action state each frame, with a hold time that stops quick flips. Both end in GameMusic_play,
 * which fills the player's slots and picks one. Music_State carries the variant, state and hold
 * timer between calls, and the hooks can replace the variant, the action rule and the falloff
 * reset.
 */
#include "game/interactions/GameMusic.h"

#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/Boosts.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <algorithm>

namespace {

// The pair holds the hold times: 1 s after a change to calm, 6 s after a change to action.
constexpr MusicState kMusicStateStart = {0, 0, 0, 0.0f, {1.0f, 6.0f}, 0, 0};
constexpr MusicWords kMusicWordsStart = {0, 0, 0, -1};
// The music kinds of the level's three lists (calm, action, plain).
constexpr int32_t kGameMusicCalm = 0;
constexpr int32_t kGameMusicAction = 1;
constexpr int32_t kGameMusicPlain = 2;
// The level flags the music reads.
constexpr uint32_t kGameMusicHubNewLevel = 0x40;  // second flag word
constexpr uint32_t kGameMusicCutsceneLevel = 0x01;

QoMusicPlayer* GameMusic_player() {
    return g_soundInterface ? &g_soundInterface->musicPlayer : nullptr;
}

int32_t GameMusic_variant() { return Music_VariantHook ? Music_VariantHook() : 0; }

// The entry of a track list for the variant, -1 outside it.
int32_t GameMusic_entry(const int32_t* list, int32_t count, int32_t variant) {
    // -1 stands for no track, and GameMusic_play tests for it when it picks a slot.
    return list && variant >= 0 && variant < count ? list[variant] : -1;
}

// The slots set from the level's lists, then the slot to play asked to play
// (a slot that already plays keeps playing).
void GameMusic_play(const LevelData* level, const AudioSettings* settings) {
    QoMusicPlayer* player = GameMusic_player();
    const LevelMusicTracks t = Level_GetMusicTracks(level);
    const int32_t v = Music_State.variant;
    // The slots must be filled before the choice below, which reads them back to see what this
    // level and variant offer.
    QoMusicSetSlotTrack(player, kMusicSlotCalm, GameMusic_entry(t.calm, t.count, v));
    QoMusicSetSlotTrack(player, kMusicSlotAction, GameMusic_entry(t.action, t.count, v));
    QoMusicSetSlotTrack(player, kMusicSlotPlain, GameMusic_entry(t.plain, t.count, v));
    int32_t slot = kMusicSlotPlain;
    // With music mode on, the slot matching the state is tried first, then the other one, then
    // plain. In state 1 with no action track but a calm one, calm plays. With mode 0 or no
    // settings it is plain.
    if (settings && settings->musicMode) {
        const int32_t preferred = Music_State.state == 1 ? kMusicSlotAction : kMusicSlotCalm;
        const int32_t other = preferred == kMusicSlotAction ? kMusicSlotCalm : kMusicSlotAction;
        if (QoMusicGetSlotTrack(player, preferred, 0) != -1)
            slot = preferred;
        else if (QoMusicGetSlotTrack(player, other, 0) != -1)
            slot = other;
    }
    Music_State.lastPlayed = slot;
    QoMusicPlay(player, slot, 0);
}

// The default action rule.
int32_t GameMusic_defaultAction(const LevelData* level) {
    // On such a level the first second counts as calm, even if combat or a power-up is already
    // active.
    if (level && (level->flags2 & kGameMusicHubNewLevel) && GameClock_Level.time < 1.0f)
        return 0;
    if (GameClock_Words.combat || PowerUp_IsActive(0) || PowerUp_IsActive(1))
        return 1;
    return 0;
}

float GameMusic_clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

int32_t (*Music_VariantHook)() = nullptr;
int32_t (*Music_ActionHook)() = nullptr;
int32_t (*Music_AudioResetHook)(const SaveOptions*) = nullptr;
constinit MusicWords Music_Words = kMusicWordsStart;
constinit MusicState Music_State = kMusicStateStart;

// Without options the result is full volume, 10 of 10, with music mode on.
AudioSettings Options_AudioSettings(const SaveOptions* options) {
    if (!options)
        return AudioSettings{10, 10, 10, 1};
    return AudioSettings{options->sfxVolume, options->musicVolume, options->masterVolume,
                         uint8_t(options->musicOn ? 1 : 0)};
}

LevelMusicTracks Level_GetMusicTracks(const LevelData* level) {
    if (!level)
        return LevelMusicTracks{};
    return LevelMusicTracks{level->musicIds[kGameMusicCalm], level->musicIds[kGameMusicAction],
                            level->musicIds[kGameMusicPlain], kLevelMusicIds};
}

// Takes effect at the next state change; a hold already running keeps its old length.
void Music_SetHoldTimes(float calmSeconds, float actionSeconds) {
    Music_State.holdTimes[0] = calmSeconds;
    Music_State.holdTimes[1] = actionSeconds;
}

// Leaves the current state alone. A Music_Start without keep then copies the cleared action into
// it, so the level starts calm.
void Music_Reset() {
    Music_State.holdTimer = 0.0f;
    Music_State.action = 0;
}

void Music_Start(LevelData* level, int32_t keep, const AudioSettings* settings) {
    const int32_t previous = Music_State.variant;
    // Set before the early returns, so the variant reads 0 when no music is started.
    Music_State.variant = 0;
    if (QoSoundIsOff() || QoSoundSwitches.noMusic)
        return;
    if (Music_Words.adventureMode == 2 && Music_Words.gameState != 10 &&
        Music_Words.gameState != 11)
        return;
    Music_State.variant = GameMusic_variant();
    // With keep, music of the same variant plays on untouched. A new variant refills the slots but
    // keeps the state and its hold timer.
    if (keep) {
        if (Music_State.variant == previous)
            return;
    } else {
        Music_State.holdTimer = 0.0f;
        // Starts in the state last asked for, so the first update need not switch tracks.
        Music_State.state = Music_State.action;
    }
    GameMusic_play(level, settings);
}

void Music_Update(LevelData* level, const AudioSettings* settings) {
    MusicState& m = Music_State;
    const int32_t action = Music_ActionHook ? Music_ActionHook() : GameMusic_defaultAction(level);
    m.action = action;
    m.variant = GameMusic_variant();
    // The hold does not run down during a pause.
    if (!Game_Paused && m.holdTimer > 0.0f)
        m.holdTimer -= GameFrameTime;
    // If action starts and stops again after 2 s, the state stays at action until the 6 s are
    // over; only then does it turn calm, with a 1 s hold of its own.
    if (action != m.state && !(m.holdTimer > 0.0f)) {
        m.state = action;
        m.holdTimer = m.holdTimes[action == 1 ? 1 : 0];
    }
    const LevelData* tracks = level;
    // A cutscene can borrow another level's tracks, but only if that level carries the cutscene
    // flag; otherwise the current level's tracks stay.
    if (Cutscene_Running && Music_Words.cutsceneLevel >= 0) {
        const LevelData* target = Levels_Get(Music_Words.cutsceneLevel);
        if (target && (target->flags & kGameMusicCutsceneLevel))
            tracks = target;
    }
    // Runs every frame, so a changed variant or music mode is picked up without a new start.
    GameMusic_play(tracks, settings);
}

void Level_PlayStartSound(WorldInfo* world, int32_t paused) {
    if (paused) {
        QoMusicReadyNotify(0);
        return;
    }
    // GameSfx_Table must be set before an unpaused call; its hook may be null, which reports not
    // ready.
    const GameSfxMusicReadyHook ready = GameSfx_Table->musicReadyHook;
    QoMusicReadyNotify(ready && ready() ? 1 : 0);
    const LevelData* level = world ? world->level : nullptr;
    if (!Cutscene_Running && level && level->ambientSound >= 0)
        Sfx_PlayRaw(level->ambientSound, nullptr, 0);
}

void Sfx_PlayToggle() {
    // The sound is picked from the old toggle value, so from the start state the first call plays
    // 48 and the next 47.
    const int32_t id = Music_State.toggle ? 47 : 48;
    Music_State.toggle = Music_State.toggle ? 0 : 1;
    Sfx_PlayRaw(Sfx_ToEngineId(uint32_t(id)), nullptr, 0);
}

float Options_MusicLevel(const AudioSettings* settings) {
    if (!settings)
        return 1.0f;
    // Both volumes run from 0 to 10 and multiply: music 5 with master 8 gives 0.4.
    return float(settings->musicVolume) / 10.0f * float(settings->masterVolume) / 10.0f;
}

float Options_ApplyMusicVolume(const AudioSettings* settings) {
    const WorldInfo* world = WorldInfo_Current;
    if (!world || !settings)
        return 1.0f;
    float v = Options_MusicLevel(settings);
    // The titles level is silent when music mode is off. The null test on the level keeps an unset
    // titles level from matching a world without one.
    if (settings->musicMode == 0 && world->level && world->level == Levels_TitlesLevel)
        v = 0.0f;
    Music_SetVolume(v);
    return v;
}

// Leaves the music volume out; Options_ApplyMusicVolume sets that and needs a current world.
void Options_ApplyAudioVolumes(const AudioSettings* settings) {
    if (!settings)
        return;
    SoundInterface_SetSfxScale(float(settings->sfxVolume) / 10.0f);
    SoundInterface_SetMasterScale(float(settings->masterVolume) / 10.0f);
    // The cutscene stream follows the master volume alone, at 85 percent: master 10 gives 0.85.
    Audio_SetCutsceneStreamVolume(float(settings->masterVolume) * 0.85f / 10.0f);
}

// Puts sound and music back to 10 but keeps the caller's master volume and music mode.
void Options_ResetAudio(const SaveOptions* options, AudioSettings* settings) {
    if (!settings)
        return;
    settings->sfxVolume = 10;
    settings->musicVolume = 10;
    // A non-zero answer from the hook means it has dealt with the falloff, so the default
    // distances are skipped. The volumes are applied either way.
    if (!(Music_AudioResetHook && Music_AudioResetHook(options)) && g_soundInterface) {
        SoundFalloff& f = g_soundInterface->globalFalloff;
        f.nearDist = Music_Words.vehicleArea ? 10.0f : 2.0f;
        f.farDist = Music_Words.vehicleArea ? 80.0f : 15.0f;
    }
    Options_ApplyAudioVolumes(settings);
    Options_ApplyMusicVolume(settings);
}

void Music_SetVolume(float volume) {
    // The cutscene kind is left out, so a music change does not alter a cutscene's stream.
    QoMusicSetKindVolumes(GameMusic_player(), kQoMusicQuiet | kQoMusicAction | kQoMusicNoMusic,
                          volume);
}

void Audio_SetCutsceneStreamVolume(float volume) {
    QoMusicSetKindVolumes(GameMusic_player(), kQoMusicCutscene, volume);
}

void SoundInterface_SetMasterScale(float volume) {
    if (g_soundInterface)
        g_soundInterface->masterScale = GameMusic_clamp01(volume);
}

void SoundInterface_SetSfxScale(float volume) {
    if (g_soundInterface)
        g_soundInterface->sfxVolume = GameMusic_clamp01(volume);
}

void GameMusicResetForTests() {
    Music_VariantHook = nullptr;
    Music_ActionHook = nullptr;
    Music_AudioResetHook = nullptr;
    Music_Words = kMusicWordsStart;
    Music_State = kMusicStateStart;
}
