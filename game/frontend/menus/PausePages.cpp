#include "game/frontend/menus/PausePages.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/hud/ControlsOverlay.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/GamePause.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <cstdio>
#include <cstring>

namespace {

// Game texts of the pages.
constexpr int32_t kPauseTextResume = 32;
constexpr int32_t kPauseTextOptions = 33;
constexpr int32_t kPauseTextChange = 35;
constexpr int32_t kPauseTextDropOut = 36;
constexpr int32_t kPauseTextLeaveHub = 38;
constexpr int32_t kPauseTextLeaveArea = 73;
constexpr int32_t kQuestionTextHeading = 43;
constexpr int32_t kQuestionTextYes = 10;
constexpr int32_t kQuestionTextNo = 11;
constexpr int32_t kOptionsTextVolume = 127;
constexpr int32_t kOptionsTextMusic = 128;
constexpr int32_t kOptionsTextOn = 101;
constexpr int32_t kOptionsTextOff = 102;
constexpr int32_t kOptionsTextControls = 143;
constexpr int32_t kOptionsTextVideo = 189;
constexpr int32_t kOptionsTextEffects = 190;
constexpr int32_t kOptionsTextAccept = 8;
constexpr int32_t kOptionsTextDone = 29;
constexpr int32_t kOptionsVolumeMax = 10;
// The six words of the options record the page copies.
constexpr size_t kOptionsWords = 24;

const char* PausePagesText(int32_t id) { return g_zuboapiText.GetText(id); }

int32_t PausePagesAlpha() { return ApiMenu_Settings.menuAlpha; }

bool PausePagesIsHub(const LevelData* level) {
    return level && (std::strcmp(level->file, "hub_level") == 0 ||
                     std::strcmp(level->file, "hub_new_level") == 0);
}

void PausePagesApplyAudio(const SaveOptions* options) {
    const AudioSettings audio = Options_AudioSettings(options);
    Options_ApplyAudioVolumes(&audio);
    Options_ApplyMusicVolume(&audio);
}

bool PausePagesDiffers() {
    return g_saveGameOptions && std::memcmp(&OptionsWork, g_saveGameOptions, kOptionsWords) != 0;
}

}  // namespace

constinit SaveOptions OptionsWork = {};
constinit int32_t OptionsPage_SubPageOpen = 0;
constinit int32_t AssignPage_WaitingSlot = -1;

PauseFacts PausePage_Facts() {
    PauseFacts f = {};
    LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    f.builderLevel = Builder_LevelAllowsBuilder(level) ? 1 : 0;
    f.controlledPlayers = Players_CountControlled();
    f.playerCountOverride = GameMenus_PlayerCountOverride;
    f.hubLevel = PausePagesIsHub(level) ? 1 : 0;
    f.missionActive = Mission_GetActive() ? 1 : 0;
    return f;
}

int32_t PausePage_Entries(const PauseFacts& f, PauseEntry out[6]) {
    int32_t n = 0;
    out[n++] = kPauseResume;
    out[n++] = kPauseOptions;
    out[n++] = f.builderLevel ? kPauseBuilderPlay : kPauseChangeCharacter;
    if (f.controlledPlayers > 1 && !f.playerCountOverride)
        out[n++] = kPauseDropOut;
    out[n++] = kPauseLeave;
    return n;
}

int32_t PausePage_LeaveText(const PauseFacts& f) {
    if (f.builderLevel)
        return 0;
    return f.hubLevel ? kPauseTextLeaveHub : kPauseTextLeaveArea;
}

// ---- Page 2 -------------------------------------------------------------------------

void PausePage_Enter(ApiMenuPageState*) { QoSeamCall("Builder_CopyAdventureMarker"); }

void PausePage_Draw(ApiMenuPageState* state) {
    const PauseFacts f = PausePage_Facts();
    PauseEntry entries[6];
    const int32_t n = PausePage_Entries(f, entries);
    const int32_t alpha = PausePagesAlpha();
    for (int32_t i = 0; i < n; ++i) {
        switch (entries[i]) {
            case kPauseResume:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextResume), alpha);
                break;
            case kPauseOptions:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextOptions), alpha);
                break;
            case kPauseBuilderPlay:
                ApiMenu_PrintEntry(state, "BUILDER_PLAYLEVEL", alpha);
                break;
            case kPauseChangeCharacter:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextChange),
                                   f.missionActive ? alpha / 2 : alpha);
                break;
            case kPauseDropOut:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextDropOut), alpha);
                break;
            case kPauseLeave: {
                const int32_t text = PausePage_LeaveText(f);
                ApiMenu_PrintEntry(state, text ? PausePagesText(text) : "BUILDER_EXITBUILDER",
                                   alpha);
                break;
            }
        }
    }
}

void PausePage_Update(ApiMenuPageState* state) {
    if (!state || !state->accept)
        return;
    const PauseFacts f = PausePage_Facts();
    PauseEntry entries[6];
    const int32_t n = PausePage_Entries(f, entries);
    if (state->row < 0 || state->row >= n)
        return;
    switch (entries[state->row]) {
        case kPauseResume:
            MenuSound_Select();
            Game_Unpause(1, 1);
            break;
        case kPauseOptions:
            MenuSound_Select();
            ApiMenu_PushPage(kPauseOptionsPage, 0);
            break;
        case kPauseBuilderPlay:
            MenuSound_Select();
            QoSeamCall("Builder_SwitchToPlay");
            break;
        case kPauseChangeCharacter:
            if (f.missionActive) {
                MenuSound_Refuse();
            } else {
                MenuSound_Select();
                ApiMenu_PushPage(kPauseCharacterPage, 0);
            }
            break;
        case kPauseDropOut:
            MenuSound_Select();
            QoSeamCall("Player_DropOutMenuOwner");
            break;
        case kPauseLeave:
            MenuSound_Select();
            ApiMenu_PushPage(kPauseQuitPage, 1);
            break;
    }
}

// ---- Page 3 ---------------------------------------------------------------------------

void QuestionPage_Draw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(PausePagesText(kQuestionTextHeading));
    ApiMenu_PrintEntry(state, PausePagesText(kQuestionTextYes), PausePagesAlpha());
    ApiMenu_PrintEntry(state, PausePagesText(kQuestionTextNo), PausePagesAlpha());
}

void QuestionPage_Update(ApiMenuPageState* state) {
    if (!state)
        return;
    if (state->accept && state->row == 0) {
        Game_RequestLevelExit();
        MenuSound_Select();
    } else if (state->back || (state->accept && state->row == 1)) {
        ApiMenu_PopPage();
        MenuSound_Back();
    }
}

// ---- Page 4 ------------------------------------------------------------------------------

void OptionsPage_Enter(ApiMenuPageState*) {
    if (OptionsPage_SubPageOpen) {
        OptionsPage_SubPageOpen = 0;
        return;
    }
    if (g_saveGameOptions)
        std::memcpy(&OptionsWork, g_saveGameOptions, kOptionsWords);
}

void OptionsPage_Draw(ApiMenuPageState* state) {
    const int32_t alpha = PausePagesAlpha();
    char line[128];
    std::snprintf(line, sizeof line, "%s: %i/%i", PausePagesText(kOptionsTextVolume),
                  int(OptionsWork.masterVolume), kOptionsVolumeMax);
    ApiMenu_PrintEntry(state, line, alpha);
    std::snprintf(line, sizeof line, "%s: %s", PausePagesText(kOptionsTextMusic),
                  PausePagesText(OptionsWork.musicOn ? kOptionsTextOn : kOptionsTextOff));
    ApiMenu_PrintEntry(state, line, alpha);
    ApiMenu_PrintEntry(state, PausePagesText(kOptionsTextControls), alpha);
    ApiMenu_PrintEntry(state, PausePagesText(kOptionsTextVideo), alpha);
    ApiMenu_PrintEntry(state, PausePagesText(kOptionsTextEffects), alpha);
    const bool differs = PausePagesDiffers();
    const bool blank = differs && state && state->row != 5 && ApiMenu_BlinkOn;
    ApiMenu_PrintEntry(
        state, blank ? "" : PausePagesText(differs ? kOptionsTextAccept : kOptionsTextDone), alpha);
}

void OptionsPage_Update(ApiMenuPageState* state) {
    PausePagesApplyAudio(&OptionsWork);
    if (!state)
        return;
    if (state->back) {
        MenuSound_Back();
        ApiMenu_PopPage();
        return;
    }
    SaveOptions& w = OptionsWork;
    if (state->row == 0 && state->left && w.masterVolume > 0)
        --w.masterVolume;
    else if (state->row == 0 && state->right && w.masterVolume < kOptionsVolumeMax)
        ++w.masterVolume;
    if (!state->accept)
        return;
    switch (state->row) {
        case 1:
            w.musicOn = w.musicOn ? 0 : 1;
            MenuSound_Select();
            break;
        case 2:
        case 3:
        case 4:
            OptionsPage_SubPageOpen = 1;
            ApiMenu_PushPage(state->row == 2   ? kPauseAssignPage
                             : state->row == 3 ? kPauseVideoPage
                                               : kPauseEffectsPage,
                             0);
            break;
        case 5: {
            PausePagesDiffers() ? MenuSound_Select() : MenuSound_Back();
            if (g_saveGameOptions)
                std::memcpy(g_saveGameOptions, &w, kOptionsWords);
            PCSettings& pc = g_pcSettings;
            pc.SFXVolume = w.sfxVolume;
            pc.MusicVolume = w.musicVolume;
            pc.MasterVolume = w.masterVolume;
            pc.MusicEnabled = w.musicOn ? 1 : 0;
            if (!pc.Save())
                QO_WARNING("options: the PC settings file could not be written");
            ApiMenu_PopPage();
            break;
        }
        default:
            break;
    }
}

void OptionsPage_Exit(ApiMenuPageState*) { PausePagesApplyAudio(g_saveGameOptions); }

void PausePagesResetForTests() {
    OptionsWork = SaveOptions{};
    OptionsPage_SubPageOpen = 0;
    AssignPage_WaitingSlot = -1;
}

// ---- Page 38 -------------------------------------------------------------------------------

void AssignPage_Enter(ApiMenuPageState*) {
    MenuSound_Select();
    Controls_Open(2, -1, -1, 0);
}

void AssignPage_Draw(ApiMenuPageState*) { Controls_Draw(); }

void AssignPage_Update(ApiMenuPageState*) {
    const int32_t result = Controls_Process(Game_Pads ? Game_Pads[0] : QoPadEngine,
                                            Game_Pads ? Game_Pads[1] : nullptr, GameFrameTime);
    if (AssignPage_WaitingSlot >= 0) {
        if (result == 3 || result == 2) {
            if (result == 2)
                QoInputAssignPlayerPad(AssignPage_WaitingSlot, -1);
            AssignPage_WaitingSlot = -1;
            Game_Unpause(0, 1);
        }
    } else if (result == 0) {
        ApiMenu_PopPage();
    }
}
