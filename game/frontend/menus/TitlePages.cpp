#include "game/frontend/menus/TitlePages.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/characters/Movie.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/hud/SmallHelpers.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameMusic.h"

namespace {

constexpr TitleState kTitleStateStart = {0, 0.0f, 1.0f, 0, 0, 0, 0.0f, 0};
constexpr const char* kTitleFilms[] = {"attract"};
constexpr int32_t kTitleFilmCount = int32_t(sizeof kTitleFilms / sizeof kTitleFilms[0]);

int32_t TitlePagesPlayMovie(const char* name, float volume, int32_t widescreen) {
    WorldInfo* world = WorldInfo_Current;
    return Movie_Play(name, world ? &world->arenaCursor : nullptr,
                      world ? &world->arenaEnd : nullptr, GameFrameTime, volume, widescreen, 0);
}

// The options' music volume, 0 while the music switch is off.
float TitlePagesMusic() {
    const SaveOptions* o = g_saveGameOptions;
    if (!o)
        return 1.0f;
    if (!o->musicOn)
        return 0.0f;
    const AudioSettings a = Options_AudioSettings(o);
    return Options_MusicLevel(&a);
}

}  // namespace

constinit TitleState Title_State = kTitleStateStart;
int32_t (*Title_PlayFilm)(const char*, float, int32_t) = TitlePagesPlayMovie;

int32_t GameMenus_AttractTimer(ApiMenuPageState* state) {
    TitleState& s = Title_State;
    const float t = GameFrameTime;
    const float a = TitlePagesMusic();
    float volume = a;
    if (s.filmRequest == 0) {
        s.musicVolume = a;
        Music_SetVolume(a);
        return 0;
    }
    if (s.filmRequest == 1) {
        if (s.filmWait > 0.0f) {
            s.filmWait -= t;
        } else {
            s.titleFade += 2.0f * t;
            if (s.titleFade >= 1.0f) {
                s.titleFade = 1.0f;
                s.filmRequest = 0;
            }
        }
        volume = a * s.titleFade;
    } else if (s.filmWait > 0.0f) {
        s.filmWait -= t;
        volume = 0.0f;
        if (s.filmWait <= 0.0f) {
            Music_SetVolume(0.0f);
            QoSeamCall("Title_StopSounds");
            const SaveOptions* o = g_saveGameOptions;
            const int32_t film =
                s.filmIndex >= 0 && s.filmIndex < kTitleFilmCount ? s.filmIndex : 0;
            if (Title_PlayFilm)
                Title_PlayFilm(kTitleFilms[film], o ? float(o->masterVolume) / 10.0f : 1.0f,
                               o ? o->widescreen : 0);
            ++s.filmsPlayed;
            Framework_RunEmptyFrames(2);
            s.filmIndex = 0;
            Clock_Init(&GameClock_Level, 0.0f);
            QoSeamCall("Title_RestartTitles");
            if (state) {
                state->timeOpen = 0.0f;
                state->column = 0;
            }
            if (ApiMenu_CurrentPageId() == kGameMenuTitleMenuPage)
                ApiMenu_PopPage();
            s.titleFade = 0.0f;
            s.filmRequest = 1;
            s.filmWait = kTitleFilmFadeIn;
            QoSeamCall("Title_RestartMusic");
        }
    } else {
        s.titleFade -= 2.0f * t;
        if (s.titleFade <= 0.0f) {
            s.titleFade = 0.0f;
            s.filmWait = kTitleFilmStartWait;
            volume = 0.0f;
        } else {
            volume = a * s.titleFade;
        }
    }
    s.musicVolume = volume;
    Music_SetVolume(volume);
    return 1;
}

void TitlePagesResetForTests() {
    Title_State = kTitleStateStart;
    Title_PlayFilm = TitlePagesPlayMovie;
}

void TitlePage_Update(ApiMenuPageState* state) {
    if (GameMenus_AttractTimer(state))
        return;
    if (state && state->timeOpen >= kTitleIdleTime) {
        Title_State.filmRequest = 2;
        return;
    }
    if (GameClock_Level.time >= 3.0f)
        QoSeamCall("Title_FindStartDevice");
}

void TitleMenuPage_Update(ApiMenuPageState* state) {
    if (GameMenus_AttractTimer(state))
        return;
    if (state && state->timeOpen >= kTitleIdleTime)
        Title_State.filmRequest = 2;
}
