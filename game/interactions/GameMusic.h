// Level music and audio volumes: which of a level's music tracks plays (calm,
// action or plain, switched with hold times so the music does not flap), the
// level's ambient sound at its start, the two-state toggle sound, and the
// player's audio settings (volumes in tenths) applied to the sound interface
// and the music player. The game flow calls it at level start, every frame of
// play and whenever the options change. Main thread.
#pragma once

#include <cstdint>

struct LevelData;
struct SaveOptions;
struct WorldInfo;

// The player's audio settings: four bytes, each read as an unsigned value.
struct AudioSettings {
    uint8_t sfxVolume;     // 0 to 10, 10 after a reset
    uint8_t musicVolume;   // 0 to 10, 10 after a reset
    uint8_t masterVolume;  // 0 to 10
    uint8_t musicMode;     // 0: only the plain track (silent on the titles level)
};
// The audio settings of the save's options: its effect, music and overall
// volumes and its music switch as the music mode. Null options: all full.
AudioSettings Options_AudioSettings(const SaveOptions* options);

// The music slots the level redirects.
enum : int32_t {
    kMusicSlotCalm = 1,
    kMusicSlotAction = 2,
    kMusicSlotPlain = 32,
};
// The level's three track lists (calm, action, plain) by variant; each entry
// a music track id (the music player's track sample), -1 none. Null lists for
// a null level.
struct LevelMusicTracks {
    const int32_t* calm;
    const int32_t* action;
    const int32_t* plain;
    int32_t count;  // entries per list
};
LevelMusicTracks Level_GetMusicTracks(const LevelData* level);

void Music_SetHoldTimes(float calmSeconds, float actionSeconds);
// The hold timer and the action value back to 0.
void Music_Reset();
// Picks the variant and starts the level's music; with keep set and the
// variant unchanged nothing restarts.
void Music_Start(LevelData* level, int32_t keep, const AudioSettings* settings);
// The frame's music choice.
void Music_Update(LevelData* level, const AudioSettings* settings);
// The level's ambient sound at its start; paused: only the music is told it
// is not ready.
void Level_PlayStartSound(WorldInfo* world, int32_t paused);
// Game sound 48, then 47, alternately.
void Sfx_PlayToggle();

// musicVolume / 10 x masterVolume / 10.
float Options_MusicLevel(const AudioSettings* settings);
// Without a current world 1 and nothing changes; else the music volume
// (0 on the titles level in music mode 0), set and returned.
float Options_ApplyMusicVolume(const AudioSettings* settings);
// The sound scales and the cutscene stream's volume.
void Options_ApplyAudioVolumes(const AudioSettings* settings);
// Volumes to 10, the 3-D attenuation defaults for the area, then both applies.
void Options_ResetAudio(const SaveOptions* options, AudioSettings* settings);
void Music_SetVolume(float volume);
void Audio_SetCutsceneStreamVolume(float volume);
void SoundInterface_SetMasterScale(float volume);
void SoundInterface_SetSfxScale(float volume);

// The hooks (null: the defaults): the music variant, the action value and
// the audio reset (non-zero skips the attenuation defaults).
extern int32_t (*Music_VariantHook)();
extern int32_t (*Music_ActionHook)();
extern int32_t (*Music_AudioResetHook)(const SaveOptions* options);
// The game's words the music reads (the flow sets them): the adventure mode
// and game-state words, the vehicle-area word, the cutscene's target level
// (-1 none).
struct MusicWords {
    int32_t adventureMode;
    int32_t gameState;
    int32_t vehicleArea;
    int32_t cutsceneLevel;
};
extern MusicWords Music_Words;

// The music state, for the tests.
struct MusicState {
    int32_t variant;
    int32_t action;
    int32_t state;
    float holdTimer;
    float holdTimes[2];  // calm, action
    int32_t toggle;
    int32_t lastPlayed;  // the slot asked to play last, 0 none
};
extern MusicState Music_State;

void GameMusicResetForTests();
