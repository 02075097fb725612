// The level music controller: plain functions over one static record that
// play level tracks on the engine's two music streams and cross-fade between
// them. One stream is active; the other cues the next track, fades out the
// previous one or plays an overlay track over the level music.
//
// A track is a sound-file index of the engine; its base volume is the volume
// word of that sound-file record (0..16383). Volumes sent to a stream are
// base volume x scale x fade on the 0..16383 scale.
#pragma once

#include <cstdint>

// Controller states.
enum : int16_t {
    kLevelMusicIdle = 0,
    kLevelMusicPlaying = 4,
    kLevelMusicSlowFadePause = 5,  // slow cross-fade, then pause the old stream
    kLevelMusicFastFadePause = 6,
    kLevelMusicSlowFadeStop = 7,  // slow cross-fade, then stop the old stream
    kLevelMusicWaitSlow = 8,      // waiting for a new start before the cross-fade
    kLevelMusicFastFadeStop = 9,
    kLevelMusicWaitFast = 10,
    kLevelMusicOverlay = 11,          // returns to playing
    kLevelMusicOverlayFromIdle = 12,  // returns to idle
    kLevelMusicOverlayHeld = 13,      // held until released
};

// The owner of an overlay: while bit 1 of its flags is set the overlay stays.
struct LevelMusicOwner {
    uint32_t flags;
};

struct LevelMusicRecord {
    float storedVolume = 1.0f;   // only stored and read back
    float musicVolume = 1.0f;    // scale of level tracks
    float overlayVolume = 0.8f;  // scale of overlay tracks
    int16_t state = kLevelMusicIdle;
    int16_t nextTrack = -1;  // asked for and not yet started
    int16_t active = 0;      // the active stream; the other is 1 - active
    int16_t current = -1;    // the active stream's track
    int16_t frames = 0;      // since the last start, up to 128
    int16_t previous = -1;   // the other stream's track
    int16_t lastStarted = 0;
    int16_t overlayFrames = 0;  // since the overlay's owner let go, up to 64
    uint8_t pending = 0;        // a track change waits for frames to pass 64
    uint8_t pauseRequest = 0;
    uint8_t requests[2] = {};
    float startOffset = 0.0f;  // for the next start, cleared after each start
    float fade = 0.0f;         // cross-fade position 0..1
    int16_t queuedTrack = -1;
    int32_t locked = 0;  // while set the update does nothing
    const LevelMusicOwner* owner = nullptr;
    uint8_t startCountdown[2] = {};
};
extern LevelMusicRecord g_levelMusic;

// One level frame.
void LevelMusic_Update(float dt);
// Stops both streams and returns the record to its start values except the
// volumes.
void LevelMusic_Reset();
// With the active stream's countdown at 0 whether the other stream is not
// busy; otherwise counts down and answers 0.
int32_t LevelMusic_StartCountdownDone();
// Reset, then every sound effect and music stream stops.
void LevelMusic_StopAll();
// One start: the stream is stopped, the track posted with the volume and
// offset (and tag 12 with the flag), the engine's events updated.
void LevelMusic_StartOnStream(int32_t flag, int32_t stream, int32_t track, int32_t volume,
                              float offset);
void LevelMusic_StartOnStreamNoOffset(int32_t stream, int32_t track, int32_t volume, int32_t flag);
void LevelMusic_PlayTrack(int32_t track);
void LevelMusic_CrossTo(int32_t track);
void LevelMusic_FadeTo(int32_t track, float offset);
// 1 when a new start was made.
int32_t LevelMusic_PlayOverlay(int32_t track, int32_t kind, const LevelMusicOwner* owner);
void LevelMusic_SwitchTrack(int32_t track, int32_t mode);
void LevelMusic_SwapStreams(int32_t mode);
void LevelMusic_Resume(int32_t track);
void LevelMusic_Unlock();
void LevelMusic_SetOwner(const LevelMusicOwner* owner, int32_t kind);
void LevelMusic_ClearOwner(const LevelMusicOwner* owner);
void LevelMusic_SetMusicVolume(float v);
void LevelMusic_SetOverlayVolume(float v);
void LevelMusic_SetStartOffset(float v);
int32_t LevelMusic_GetState();
int32_t LevelMusic_GetCurrent();
int32_t LevelMusic_GetPrevious();
int32_t LevelMusic_GetNextTrack();
void LevelMusic_ClearPending();
void LevelMusic_StopOneShots();
// The pause entry points are switched off: LevelMusic_Pause only clears the
// pause request, the others do nothing (the query answers 0).
void LevelMusic_Pause();
void LevelMusic_RequestPause();
void LevelMusic_PauseOverlay(int32_t on);
int32_t LevelMusic_IsOverlayPaused();

// The record at its start values.
void LevelMusicResetForTests();

// The id of the configured music track of a kind (1, 2 or 32) and name; -1
// when there is none. The id is the track's engine sample, the track number
// the controller above plays. Looks in the sound interface's music
// configuration ("audio\music.cfg"); a name matches a track's IDENT word (or
// its file name) without regard to case, and the first such track of the kind
// wins.
int32_t Music_FindTrack(int32_t kind, const char* name);
// The same over a given music player (null: -1).
struct QoMusicPlayer;
int32_t Music_FindTrackIn(const QoMusicPlayer* player, int32_t kind, const char* name);
