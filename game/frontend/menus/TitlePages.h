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
    int32_t storiesStarted;  // new games the title menu started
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

// Page 0, "Press START". Enter resets the text layer's play start; draw
// blinks "Press START" from the third second of the level clock; update
// runs the timer, asks for the film after 30 s shown and, from the third
// second, gives the device on which start went down to player 1 and leads
// on to the title menu.
void TitlePage_Enter(ApiMenuPageState* state);
void TitlePage_Draw(ApiMenuPageState* state);
void TitlePage_Update(ApiMenuPageState* state);

// Page 1, the title menu: new game, load game, options and quit, faded in
// between 3.5 s and 4 s of the level clock.
constexpr int32_t kTitleMenuNewGameText = 213;
constexpr int32_t kTitleMenuLoadGameText = 214;
constexpr int32_t kTitleMenuOptionsText = 33;
constexpr int32_t kTitleMenuNewGamePage = 1023;
constexpr int32_t kTitleMenuLoadGamePage = 1012;
constexpr int32_t kTitleMenuOptionsPage = 4;
constexpr int32_t kTitleMenuQuitPage = 1030;
void TitleMenuPage_Enter(ApiMenuPageState* state);
void TitleMenuPage_Draw(ApiMenuPageState* state);
void TitleMenuPage_Update(ApiMenuPageState* state);
// The entries' fade-in factor at a level-clock time: 0 before 3.5 s, a
// quarter sine wave up to 4 s, then 1.
float TitleMenu_EntryRamp(float levelTime);

// The players' presence marks the front end reads, one per framework pad
// record: the title menu sets a record's mark to 0 while no device is
// connected to it and to 1 while any of its game buttons is held; otherwise
// the mark stays.
extern uint8_t Title_PlayerPresent[4];
void TitleMenu_MarkPresence();

void TitlePagesResetForTests();
