#include "game/frontend/menus/TitlePages.h"

#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qotextplaystart.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/characters/Movie.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameThing.h"
#include "game/frontend/FrontEndMenus.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/hud/GameStartupSettings.h"
#include "game/hud/SmallHelpers.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TitleState kTitleStateStart = {0, 0.0f, 1.0f, 0, 0, 0, 0.0f, 0, 0};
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

constexpr char kTitlePagesPressStart[] = "Press START";
constexpr float kTitlePagesPromptStart = 3.0f;  // level-clock seconds before START counts
constexpr float kTitlePagesBlinkOn = 0.666f;    // the part of each second the prompt shows
constexpr float kTitlePagesPromptScale = 0.6f;
constexpr float kTitlePagesMenuStart = 3.5f;
constexpr float kTitlePagesMenuTop = -0.5f;
constexpr float kTitlePagesBrightnessMax = 20.0f;
constexpr float kTitlePagesBrightnessReset = 10.0f;

// The menu alpha times the title fade and a factor, 0 to 128.
uint8_t TitlePagesAlpha(float factor) {
    const float a = float(ApiMenu_Settings.menuAlpha) * Title_State.titleFade * factor;
    return uint8_t(std::clamp(int32_t(a), 0, 255));
}

// The game-state word becomes 2, the load wait: it goes on to the level
// load, which ends the level in play and loads the pending one. A pending
// level that is the level in play, no pending level, or a level streaming
// in is left to the level's own end (the level frame ends a level with a
// pending one): there the load would start beside the world in play.
void TitlePagesLoadPending() {
    const WorldInfo* world = WorldInfo_Current;
    if (!nextLevel || (world && world->level == nextLevel) || Levels_StreamingIndex != -1)
        return;
    PermRequestGameState(GS_LOADWAIT);
}

// The loaded game: its level (the level list's load-game level, when it
// has one) becomes the pending level and the load starts; its options take
// effect: the audio, the music (off with its switch), the brightness (a
// value above 20 counts as 10); the title is faded out, and the game's
// collectable sets count what their saved bits hold. The hints' seen bits
// are the hint layer's.
void TitlePagesApplyLoadedGame() {
    Title_State.titleFade = 0.0f;
    if (Levels_LoadGameLevel) {
        nextLevel = Levels_LoadGameLevel;
        nextLevelIndex = nextLevel->index;
    }
    TitlePagesLoadPending();
    QoSeamCall("Hint_LoadSeen");
    if (GameRules.superCounters)
        SuperCounters_CountSaved(
            GameRules.superCounters, SuperCounters_GameSaved,
            std::clamp(GameRules.superCounterCount, 0, int32_t(kGameSuperCounterSets)));
    SaveOptions* o = g_saveGameOptions;
    if (!o)
        return;
    const AudioSettings a = Options_AudioSettings(o);
    Options_ApplyAudioVolumes(&a);
    Music_SetVolume(o->musicOn ? Options_MusicLevel(&a) : 0.0f);
    if (!(o->brightness <= kTitlePagesBrightnessMax))
        o->brightness = kTitlePagesBrightnessReset;
    QoRndrSetBrightness(o->brightness / 10.0f);
}

}  // namespace

constinit TitleState Title_State = kTitleStateStart;
constinit uint8_t Title_PlayerPresent[4] = {};
static_assert(sizeof Title_PlayerPresent == kFrameworkPadSlots);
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

void TitleMenu_MarkPresence() {
    for (int32_t i = 0; i < kFrameworkPadSlots; ++i) {
        const QoPad* pad = g_gameFramework ? g_gameFramework->frameState.pads[i] : nullptr;
        if (!pad || !(pad->flags & kQoPadPresent))
            Title_PlayerPresent[i] = 0;
        else if (pad->state.buttons)
            Title_PlayerPresent[i] = 1;
    }
}

void TitlePagesResetForTests() {
    Title_State = kTitleStateStart;
    for (uint8_t& mark : Title_PlayerPresent)
        mark = 0;
    Title_PlayFilm = TitlePagesPlayMovie;
}

// ---- Page 0 ---------------------------------------------------------------------------

void TitlePage_Enter(ApiMenuPageState*) { Text_ResetPlayStart(1); }

void TitlePage_Draw(ApiMenuPageState*) {
    if (GameClock_Level.time < kTitlePagesPromptStart ||
        GameClock_Level.fraction >= kTitlePagesBlinkOn)
        return;
    const float y = Game_WidescreenSetting() ? -0.65f : -0.675f;
    ApiText_PrintWrapped(kTitlePagesPressStart, 0.0f, y, 1.0f, kTitlePagesPromptScale,
                         kTitlePagesPromptScale, 0, 0, 255, 255, 255, 1.7f, 0, nullptr, 0,
                         TitlePagesAlpha(1.0f), 0);
}

void TitlePage_Update(ApiMenuPageState* state) {
    if (GameMenus_AttractTimer(state))
        return;
    if (state && state->timeOpen >= kTitleIdleTime) {
        Title_State.filmRequest = 2;
        return;
    }
    if (GameClock_Level.time < kTitlePagesPromptStart)
        return;
    QoInputSetPromptDevice(0);
    const int32_t slot = FrontEnd_StartPressSlot(0);
    if (slot < 0)
        return;
    QoInputAssignPlayerPad(0, slot);
    // The start step: player 1 plays on the chosen device, and the title
    // menu follows.
    ApiMenu_PushPage(kGameMenuTitleMenuPage, 0);
    QoInputSetPromptDevice(0);
}

// ---- Page 1 ---------------------------------------------------------------------------

float TitleMenu_EntryRamp(float levelTime) {
    if (!(levelTime >= kTitlePagesMenuStart))
        return 0.0f;
    if (levelTime >= kTitleMenuQuietTime)
        return 1.0f;
    // Half a turn of the 16-bit angle a second: a quarter wave over 0.5 s.
    return std::sin((levelTime - kTitlePagesMenuStart) * 3.14159265f);
}

void TitleMenuPage_Enter(ApiMenuPageState*) {
    const TitleState& s = Title_State;
    if (!ApiMenu_ReturnFlag && !s.newGameFlag && !s.newGameMark)
        g_saveService.selectedSlot = -1;
}

void TitleMenuPage_Draw(ApiMenuPageState* state) {
    if (!state || ApiMenu_ReturnFlag || ApiMenu_HoldFlag)
        return;
    const int32_t alpha = TitlePagesAlpha(TitleMenu_EntryRamp(GameClock_Level.time));
    state->entryY = kTitlePagesMenuTop;
    ApiMenu_PrintEntry(state, g_zuboapiText.GetText(kTitleMenuNewGameText), alpha);
    ApiMenu_PrintEntry(state, g_zuboapiText.GetText(kTitleMenuLoadGameText), alpha);
    ApiMenu_PrintEntry(state, g_zuboapiText.GetText(kTitleMenuOptionsText), alpha);
    ApiMenu_PrintEntry(state, PCOptions_GetText(1), alpha);
}

void TitleMenuPage_Update(ApiMenuPageState* state) {
    TitleState& s = Title_State;
    // 1. Back from the load page with a loaded game.
    if (ApiMenu_ReturnFlag) {
        ApiMenu_ReturnFlag = 0;
        TitlePagesApplyLoadedGame();
        return;
    }
    // 2, 3.
    if (GameMenus_AttractTimer(state))
        return;
    if (state && state->timeOpen >= kTitleIdleTime) {
        s.filmRequest = 2;
        return;
    }
    if (GameClock_Level.time < kTitleMenuQuietTime)
        return;
    // 4. The players' presence marks.
    TitleMenu_MarkPresence();
    // 5, 6.
    const bool marked = s.newGameFlag != 0;
    if (marked) {
        s.newGameFlag = 0;
        s.newGameMark = 1;
    }
    if (state && state->accept) {
        if (!marked) {
            MenuSound_Select();
            switch (state->row) {
                case 0:
                    ApiMenu_PushPage(kTitleMenuNewGamePage, 0);
                    s.newGameFlag = 1;
                    break;
                case 1:
                    ApiMenu_PushPage(kTitleMenuLoadGamePage, 0);
                    break;
                case 2:
                    ApiMenu_PushPage(kTitleMenuOptionsPage, 0);
                    break;
                case 3:
                    ApiMenu_PushPage(kTitleMenuQuitPage, 0);
                    break;
                default:
                    break;
            }
        }
    }
    // 7. The new game starts once its page has closed.
    if (s.newGameMark) {
        s.newGameMark = 0;
        SaveGame_Clear(0);
        ++s.storiesStarted;
        Levels_StartMainIntro();
        TitlePagesLoadPending();
    }
}
