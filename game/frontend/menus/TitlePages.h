// The title screen's film timer, shared by the "Press START" page (0) and
// the title menu (page 1): after 30 idle seconds the title fades out, the
// film plays, and the title fades back in. Main thread only.
#pragma once

#include <cstdint>

struct ApiMenuPageState;

struct TitleState {
    int32_t filmRequest;  // 0 idle, 1 fading back in after a film, 2 fading out before one
    float filmWait;       // seconds before the film starts and before the fade-in
    float titleFade;      // 0 to 1: the title texts' opacity, scales the music
    int32_t filmIndex;    // index into the films; 0 is "attract"
    int32_t newGameFlag;
    int32_t newGameMark;
    float musicVolume;  // the music volume set by the last timer step
    int32_t filmsPlayed;
};
extern TitleState Title_State;
// Plays a film (name, volume 0 to 1, widescreen); the movie player's result.
// The game's is Movie_Play, which refuses films here and returns at once.
extern int32_t (*Title_PlayFilm)(const char* name, float volume, int32_t widescreen);
// Idle seconds on either page before the attract film.
constexpr float kTitleIdleTime = 30.0f;
constexpr float kTitleFilmFadeIn = 0.5f;
constexpr float kTitleFilmStartWait = 0.1f;

// One step of the film timer; 0 when no film is requested (the page goes
// on), 1 otherwise.
int32_t GameMenus_AttractTimer(ApiMenuPageState* state);

// The two pages' updates: the timer first; 30 s shown ask for the film.
void TitlePage_Update(ApiMenuPageState* state);
void TitleMenuPage_Update(ApiMenuPageState* state);

void TitlePagesResetForTests();
