// Full-screen movies: the attract movie, story movies and cut-scene clips
// played through the engine's movie player, with a per-frame skip test and
// an on-screen skip prompt, and the lookup of a clip in the movie clip list.
// Main thread only.
#pragma once

#include <cstdint>

// Movie_Play's results.
enum : int32_t {
    kMovieNotPlayed = 0,  // no name, a refused name, no arena, or the player refused it
    kMovieSkipped = 1,
    kMoviePlayed = 2,  // played to its end (the attract movie ended by a button too)
};

// Plays the movie named by a clip name (a plain name: no '/', '\', ':' or
// "..", 1 to kMovieNameMax characters) from the movie folder, with its
// subtitles, at the volume (0 to 1). The player takes its buffers in the
// arena [*arenaCursor, *arenaEnd). Music streams and playing sounds are
// stopped first. promptAllowed lets a movie that is not the attract clip be
// skipped with the tag button once the prompt buttons have shown the prompt.
int32_t Movie_Play(const char* name, uintptr_t* arenaCursor, const uintptr_t* arenaEnd, float,
                   float volume, int32_t, uint8_t promptAllowed);

// The index of the first clip of the movie clip list whose name matches
// without regard to case; -1 for none and for null.
int32_t MovieClips_FindByName(const char* name);

// The clip playing: its index in the clip list, -1 when the movie is not a
// listed clip. The game sets it before it plays a listed clip and puts it
// back to -1 afterwards; index 0 (the attract clip) ends on any button.
extern int32_t Movie_CurrentClip;

// ---- The skip test and the prompt ---------------------------------------------
constexpr float kMoviePromptTime = 2.6f;   // seconds the prompt shows
constexpr float kMoviePromptFade = 0.3f;   // its fade in and out (the game fade envelope's)
constexpr float kMovieMinPlayTime = 0.2f;  // before this no skip
constexpr int32_t kMovieSkipTextId = 13;   // the game text of the prompt
constexpr int32_t kMovieNameMax = 63;
constexpr int32_t kMoviePathChars = 256;

struct MovieSkipState {
    uint8_t skipped;    // the player skipped the movie
    float promptTimer;  // seconds the prompt still shows
    float elapsed;      // seconds since the movie started
    uint8_t promptAllowed;
};
extern MovieSkipState Movie_Skip;

// The buttons that show the prompt and the tag button that skips while it
// shows (the controller configuration's; 0x850 and 0x10 at start).
extern uint32_t Movie_PromptMask;
extern uint32_t Movie_TagMask;
// The game's cached copy of the prompt text; null: game text 13.
extern const char* Movie_CachedSkipText;
// The folder movies and subtitles are read from ("movies\" at start).
extern char Movie_Folder[128];

// The per-frame skip test the player calls: 0 go on, 1 stop now, 2 fade the
// sound out and stop. Frame time is QoFrameTime.
int32_t Movie_FrameCheck();
// Draws the skip prompt after each new movie frame.
void Movie_DrawPrompt();
// The prompt's opacity, 0 to 1, for the prompt timer.
float Movie_PromptOpacity(float promptTimer);
// Whether a button of the mask (0xFFFFFFFF: any) went down on any pad this
// frame: the engine's pad and the game's four pad records.
bool Movie_ButtonPressed(uint32_t mask);
// The movie and subtitle paths of a clip name, each into kMoviePathChars
// bytes: the folder, the name and ".sub" for the subtitles; for the movie
// ".qmv" when the movie layer's own format copy exists (this platform plays
// no other), else ".bik". False (both empty) for a name that is not plain.
bool Movie_BuildPaths(const char* name, char* moviePath, char* subtitlePath);

void MovieResetForTests();
