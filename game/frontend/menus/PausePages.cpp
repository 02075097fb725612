/*
 * Runs the pause menu and the pages reached from it: resuming, options, controls, dropping out,
 * and quitting with or without a save. For the pause and quit pages a facts function takes a
 * snapshot of the game state, pure rule functions turn it into entries, texts and destinations,
 * and both Draw and Update go through those rules, so a printed row and the accepted row mean the
 * same thing. The options page edits the working copy OptionsWork and writes it back only on its
 * last row. On the way out the save pages replace one another until LeavePage_Enter requests the
 * level exit.
 */
#include "game/frontend/menus/PausePages.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CoopDrop.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/HudSeams.h"
#include "game/hud/Panel.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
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
constexpr int32_t kPauseTextLeaveAdventure = 54;
constexpr int32_t kPauseTextLeaveHero = 216;
constexpr int32_t kPauseTextLeaveVillain = 218;
constexpr int32_t kQuitTextHeadingArea = 74;
constexpr int32_t kQuitTextHeadingHero = 217;
constexpr int32_t kQuitTextHeadingVillain = 219;
constexpr int32_t kQuitTextHeadingHub = 40;
constexpr int32_t kQuitTextHeadingAdventure = 55;
constexpr int32_t kQuitTextHintLeave = 52;
constexpr int32_t kQuitTextHintAdventure = 66;
constexpr int32_t kQuitTextHintOtherLeads = 114;
constexpr int32_t kQuitTextHintArcade = 115;
constexpr int32_t kQuitTextLeave = 49;
constexpr int32_t kQuitTextSaveShown = 50;
constexpr int32_t kQuitTextSave = 47;
constexpr int32_t kQuitTextStay = 9;
// The quit page's heading: orange, wrapped at 1.7, 1.5 lines above the
// first entry (2.0 with a return target).
constexpr uint8_t kQuitHeadingColour[3] = {255, 127, 0};
constexpr float kQuitHeadingWrap = 1.7f;
constexpr float kQuitLineStep = 0.10664f;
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

// Goes by the level's file name, not by its flags; a null level is no hub. PausePagesLeaveLevel
// tests the hub flag instead, so the two answers can differ for the same level.
bool PausePagesIsHub(const LevelData* level) {
    return level && (std::strcmp(level->file, "hub_level") == 0 ||
                     std::strcmp(level->file, "hub_new_level") == 0);
}

void PausePagesApplyAudio(const SaveOptions* options) {
    const AudioSettings audio = Options_AudioSettings(options);
    Options_ApplyAudioVolumes(&audio);
    Options_ApplyMusicVolume(&audio);
}

// The player character of the menu-owning player (the pausing one); its
// slot through *slot. Null (slot -1) when none is.
GameObject* PausePagesOwnerCharacter(int32_t* slot) {
    const int32_t owner = g_gamePause.pausingPlayer;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        GameObject* ch = PlayerCharacters[i];
        // The owner >= 0 test keeps an unset owner of -1 from matching a character whose pad index
        // is also -1. The lowest matching slot wins.
        if (ch && owner >= 0 && Char_GetPadIndex(ch) == owner) {
            if (slot)
                *slot = i;
            return ch;
        }
    }
    if (slot)
        *slot = -1;
    return nullptr;
}

bool PausePagesDiffers() {
    // kOptionsWords is a size in bytes, 24 for six 4-byte words, so it goes straight into memcmp
    // and memcpy. Without a saved record nothing counts as changed.
    return g_saveGameOptions && std::memcmp(&OptionsWork, g_saveGameOptions, kOptionsWords) != 0;
}

}  // namespace

// The options being edited. They are heard at once through OptionsPage_Update but reach
// g_saveGameOptions only when row 5 is accepted.
constinit SaveOptions OptionsWork = {};
// Set just before a sub-page of the options is pushed and used up by the next OptionsPage_Enter,
// which then keeps the edits instead of reloading them.
constinit int32_t OptionsPage_SubPageOpen = 0;
// A player slot (0 or more) makes the controls page settle that player's pad and then unpause; -1
// makes it an ordinary page that closes back to the one below.
constinit int32_t AssignPage_WaitingSlot = -1;
// Latched from Builder_Adventure when the pause page is entered. PausePage_Facts reads this copy,
// while the quit page reads Builder_Adventure directly.
constinit BuilderAdventure* PausePage_AdventureMarker = nullptr;

PauseFacts PausePage_Facts() {
    PauseFacts f = {};
    // Without a current world the level is null, and the level tests below have to cope with that.
    LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    f.builderLevel = Builder_LevelAllowsBuilder(level) ? 1 : 0;
    f.controlledPlayers = Players_CountControlled();
    f.playerCountOverride = GameMenus_PlayerCountOverride;
    f.hubLevel = PausePagesIsHub(level) ? 1 : 0;
    f.missionActive = Mission_GetActive() ? 1 : 0;
    f.adventure = PausePage_AdventureMarker ? 1 : 0;
    f.fromFrontEnd = g_gameFlow.levelFromFrontEnd ? 1 : 0;
    f.buildMode = Builder_EditMode == 1 ? 1 : 0;
    f.builderRefuses = Builder_RefusesSwitch() ? 1 : 0;
    f.heroArea = Area_IsHero ? 1 : 0;
    f.villainArea = Area_IsVillain ? 1 : 0;
    f.builderObjectRefuses = Builder_ActiveObjectRefuses() ? 1 : 0;
    f.flowBlocked = g_gameFlow.menuBlocks[0] || g_gameFlow.menuBlocks[1] ? 1 : 0;
    return f;
}

// Shared by Draw, which halves the entry's alpha, and Update, which refuses it, so a dimmed entry
// is also one that cannot be opened.
bool PausePage_ChangeUsable(const PauseFacts& f) {
    return !f.missionActive && !f.builderObjectRefuses && !f.flowBlocked;
}

// The index in out is the menu row, and PausePage_Update looks the accepted row up in the same
// list. With two controlled players and no override, leave is row 4; with one player the drop-out
// entry is missing and leave moves up to row 3. At most five of the six places are filled.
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

// The first match wins: an adventure or a level started from the front end has its own text even
// when the level allows the builder. The answer 0 means there is no text id and
// PausePage_LeaveLabel names the entry.
int32_t PausePage_LeaveText(const PauseFacts& f) {
    if (f.adventure)
        return kPauseTextLeaveAdventure;
    if (f.fromFrontEnd)
        return kPauseTextLeaveArea;
    if (f.builderLevel)
        return 0;
    if (f.hubLevel)
        return kPauseTextLeaveHub;
    return f.heroArea      ? kPauseTextLeaveHero
           : f.villainArea ? kPauseTextLeaveVillain
                           : kPauseTextLeaveArea;
}

const char* PausePage_LeaveLabel(const PauseFacts& f) {
    if (PausePage_LeaveText(f) != 0)
        return nullptr;
    // The build label uses the same test on buildMode and builderRefuses as the leave case of
    // PausePage_Update, where it decides between switching to build mode and opening the quit
    // page. Keep the two in step.
    return f.buildMode && !f.builderRefuses ? "BUILDER_BUILDLEVEL" : "BUILDER_EXITBUILDER";
}

// ---- Page 2 -------------------------------------------------------------------------

void PausePage_Enter(ApiMenuPageState*) { PausePage_AdventureMarker = Builder_Adventure; }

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
                ApiMenu_PrintEntry(state, "BUILDER_PLAYLEVEL",
                                   f.builderRefuses ? alpha / 2 : alpha);
                break;
            case kPauseChangeCharacter:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextChange),
                                   PausePage_ChangeUsable(f) ? alpha : alpha / 2);
                break;
            case kPauseDropOut:
                ApiMenu_PrintEntry(state, PausePagesText(kPauseTextDropOut), alpha);
                break;
            case kPauseLeave: {
                const int32_t text = PausePage_LeaveText(f);
                ApiMenu_PrintEntry(state, text ? PausePagesText(text) : PausePage_LeaveLabel(f),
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
    // The list is built anew here and can be shorter than the row expects, for example after a
    // player has dropped out, so the row is checked before it is used as an index.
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
            if (!f.builderRefuses)
                Builder_SwitchToPlay(PausePagesOwnerCharacter(nullptr));
            break;
        case kPauseChangeCharacter:
            // The dimmed entry can still be selected; accepting it only plays the refuse sound and
            // opens nothing.
            if (!PausePage_ChangeUsable(f)) {
                MenuSound_Refuse();
            } else {
                MenuSound_Select();
                ApiMenu_PushPage(kPauseCharacterPage, 0);
            }
            break;
        case kPauseDropOut: {
            MenuSound_Select();
            int32_t slot = -1;
            PausePagesOwnerCharacter(&slot);
            // The slot stays -1 when no character belongs to the pausing player, and then nobody
            // is dropped out.
            if (slot >= 0)
                Player_DropOut(slot, 1, 0, 0);
            break;
        }
        case kPauseLeave:
            MenuSound_Select();
            if (f.builderLevel && f.buildMode && !f.builderRefuses) {
                Builder_SwitchToBuild(PausePagesOwnerCharacter(nullptr));
            } else {
                const WorldInfo* world = WorldInfo_Current;
                // The 2 and 1 passed below equal the index of the entry that stays in the level in
                // the three-entry and two-entry lists of QuitPage_Entries.
                const bool target =
                    Level_GetReturnTarget(const_cast<WorldInfo*>(world), -1) != nullptr;
                ApiMenu_PushPage(kPauseQuitPage, target ? 2 : 1);
            }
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
    // Yes is tested first, so an accept on row 0 wins over a back in the same frame. Back on any
    // row does the same as accepting No.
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
    // Coming back from a sub-page must not reload the record, or volume and music changes not yet
    // accepted would be lost.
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
    // With unaccepted changes the last entry blinks to draw attention, but it stays steady while
    // it is the selected row.
    const bool blank = differs && state && state->row != 5 && ApiMenu_BlinkOn;
    // An empty string is printed in the dark half of the blink instead of skipping the call, so
    // every draw makes six entry calls and the rows keep their numbers.
    ApiMenu_PrintEntry(
        state, blank ? "" : PausePagesText(differs ? kOptionsTextAccept : kOptionsTextDone), alpha);
}

void OptionsPage_Update(ApiMenuPageState* state) {
    // Applied on every update, before any input is handled, so a volume changed in this update is
    // heard from the next one.
    PausePagesApplyAudio(&OptionsWork);
    if (!state)
        return;
    if (state->back) {
        MenuSound_Back();
        ApiMenu_PopPage();
        return;
    }
    SaveOptions& w = OptionsWork;
    // Each step is one unit and the volume stays within 0 to 10: at 10, right changes nothing. The
    // steps need no accept, which is why they come before the accept test.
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
            // Must be set for all three sub-pages, otherwise the next OptionsPage_Enter would
            // overwrite the working copy with the saved record.
            OptionsPage_SubPageOpen = 1;
            ApiMenu_PushPage(state->row == 2   ? kPauseAssignPage
                             : state->row == 3 ? kPauseVideoPage
                                               : kPauseEffectsPage,
                             0);
            break;
        case 5: {
            // The comparison has to come before the copy below; afterwards the two records are
            // equal and the back sound would play every time.
            PausePagesDiffers() ? MenuSound_Select() : MenuSound_Back();
            if (g_saveGameOptions)
                std::memcpy(g_saveGameOptions, &w, kOptionsWords);
            // The PC settings file keeps its own copy of these values, so they are mirrored there
            // besides the save-game record. Music on is reduced to 0 or 1.
            PCSettings& pc = g_pcSettings;
            pc.SFXVolume = w.sfxVolume;
            pc.MusicVolume = w.musicVolume;
            pc.MasterVolume = w.masterVolume;
            pc.MusicEnabled = w.musicOn ? 1 : 0;
            // A failed write is only logged: the page still closes and the new values stay in
            // force in memory.
            if (!pc.Save())
                QO_WARNING("options: the PC settings file could not be written");
            ApiMenu_PopPage();
            break;
        }
        default:
            break;
    }
}

// Puts the sound back to the saved record. After a back this undoes the volumes heard while
// editing; after an accepted row 5 the record already holds the new values, so nothing changes.
void OptionsPage_Exit(ApiMenuPageState*) { PausePagesApplyAudio(g_saveGameOptions); }

void PausePagesResetForTests() {
    OptionsWork = SaveOptions{};
    OptionsPage_SubPageOpen = 0;
    AssignPage_WaitingSlot = -1;
    SaveLeavePage_StepFlag = 0;
    PausePage_AdventureMarker = nullptr;
}

// ---- Page 38 -------------------------------------------------------------------------------

void AssignPage_Enter(ApiMenuPageState*) {
    MenuSound_Select();
    Controls_Open(2, -1, -1, 0);
}

void AssignPage_Draw(ApiMenuPageState*) { Controls_Draw(); }

void AssignPage_Update(ApiMenuPageState*) {
    // Before the game's pads exist, the engine pad stands in for the first one and there is no
    // second.
    const int32_t result = Controls_Process(Game_Pads ? Game_Pads[0] : QoPadEngine,
                                            Game_Pads ? Game_Pads[1] : nullptr, GameFrameTime);
    // With a waiting slot, result 3 joins the player and result 2 takes the pad away from the slot
    // (-1). Both then clear the slot and unpause; any other result keeps waiting. The slot is
    // cleared last because both calls need it.
    if (AssignPage_WaitingSlot >= 0) {
        if (result == 3 || result == 2) {
            if (result == 3)
                Players_Join(AssignPage_WaitingSlot, 1);
            else
                QoInputAssignPlayerPad(AssignPage_WaitingSlot, -1);
            AssignPage_WaitingSlot = -1;
            Game_Unpause(0, 1);
        }
    } else if (result == 0) {
        ApiMenu_PopPage();
    }
}

// ---- Page 7 ------------------------------------------------------------------------------

namespace {

// While either is set, QuitPage_Update ignores all input, so the leave steps are not run on top of
// a change that is already under way.
bool PausePagesChangePending() { return nextLevel != nullptr || levelExitRequested != 0; }

int32_t PausePagesAreaHeading(const QuitFacts& f) {
    return f.heroArea      ? kQuitTextHeadingHero
           : f.villainArea ? kQuitTextHeadingVillain
                           : kQuitTextHeadingArea;
}

// An id of 0 selects the label, which is null when the text is wholly empty; QuitPage_Draw tests
// for that before it calls this.
const char* PausePagesQuitText(const QuitText& t) { return t.id ? PausePagesText(t.id) : t.label; }

// The level a quit without a return target goes to (null: the hub's own
// leave handling, or nothing known).
LevelData* PausePagesLeaveLevel(const LevelData* level) {
    QuitLeaveFacts lf = {};
    lf.adventure = Builder_Adventure ? 1 : 0;
    lf.fromFrontEnd = g_gameFlow.levelFromFrontEnd ? 1 : 0;
    // The default hub is left out here and gets its own fact below, so the two are never both set.
    // For Levels_HubLevel, hubLevel is 0 and the destination becomes the front-end level.
    lf.hubLevel = level && (level->flags & kLevelFlagHub) && level != Levels_HubLevel ? 1 : 0;
    lf.defaultHubOrCustomiser = level && level == Levels_HubLevel ? 1 : 0;
    switch (QuitPage_Destination(lf)) {
        case kQuitToFrontEnd:
            // Levels started from the front end take this way too, but only an adventure has a
            // record to free.
            if (lf.adventure)
                QoSeamCall("Adventure_FreeRecord");
            return frontEndLevel;
        case kQuitHubOwn:
            QoSeamCall("Hub_LeaveLevel");
            return nullptr;
        case kQuitFrontEndHub:
            return frontEndLevel;
        case kQuitLastBuilt:
        case kQuitStoryHub:
        case kQuitExitCallback:
            break;
    }
    // Reached by the cases that break out of the switch: the level's own exit target decides.
    return Level_ExitTarget(level);
}

void PausePagesRequestLeave(LevelData* destination) {
    // A null destination requests no level change here; only the seam is called. The select sound
    // plays either way.
    if (destination)
        Levels_RequestChange(destination, -1, -1, 1);
    else
        QoSeamCall("Quit_NoDestination");
    MenuSound_Select();
}

}  // namespace

// Set when the built-in save page has been pushed on top, so the next SaveLeavePage_Enter knows it
// is a return and does not request a second save.
constinit int32_t SaveLeavePage_StepFlag = 0;

QuitFacts QuitPage_Facts() {
    QuitFacts f = {};
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;
    f.builderLevel = Builder_LevelAllowsBuilder(level) ? 1 : 0;
    // A busy builder hides the return target, which turns the page into the plain yes/no question.
    f.returnTarget = Level_GetReturnTarget(world, -1) && !Builder_IsBusy() ? 1 : 0;
    f.hubLevel = PausePagesIsHub(level) ? 1 : 0;
    f.adventure = Builder_Adventure ? 1 : 0;
    f.arcade = Arcade_On ? 1 : 0;
    // The menu owner is player 1 or 2; the other one leads with more points.
    const int32_t owner = g_gamePause.pausingPlayer == 1 ? 1 : 0;
    // Must be strictly more, so a tie counts as not leading. With pausing player 1 and scores 5
    // and 3, the other score is 5 > 3 and the fact is 1. Any pausing player other than 1 is
    // treated as index 0.
    f.otherLeads = Arcade_Scores[1 - owner] > Arcade_Scores[owner] ? 1 : 0;
    f.heroArea = Area_IsHero ? 1 : 0;
    f.villainArea = Area_IsVillain ? 1 : 0;
    f.saveShown = SaveGame_AutosaveShowing() ? 1 : 0;
    return f;
}

// The order of the tests matters: a return target hides the builder, hub and adventure wordings.
// Both outputs are optional, and a text that does not apply is left with no id and no label.
void QuitPage_Heading(const QuitFacts& f, QuitText* heading, QuitText* hint) {
    QuitText h = {}, n = {};
    if (f.returnTarget) {
        h.id = PausePagesAreaHeading(f);
        n.id = kQuitTextHintLeave;
    } else if (f.builderLevel) {
        h.label = "BUILDER_QUITBUILDER";
        n.label = "BUILDER_QUITMESSAGE";
    } else if (f.hubLevel) {
        // A hub has a heading but no hint, so the page draws no hint line for it.
        h.id = kQuitTextHeadingHub;
    } else if (f.adventure) {
        h.id = kQuitTextHeadingAdventure;
        n.id = kQuitTextHintAdventure;
    } else {
        h.id = PausePagesAreaHeading(f);
        n.id = !f.arcade      ? kQuitTextHintLeave
               : f.otherLeads ? kQuitTextHintOtherLeads
                              : kQuitTextHintArcade;
    }
    if (heading)
        *heading = h;
    if (hint)
        *hint = n;
}

// The values are game text ids, but QuitPage_Update works with fixed row numbers: leave, save,
// stay, or yes, no. Row 1 saves in the first list and declines in the second, so a change of order
// here must be made there as well.
int32_t QuitPage_Entries(const QuitFacts& f, int32_t out[3]) {
    if (!f.returnTarget) {
        out[0] = kQuestionTextYes;
        out[1] = kQuestionTextNo;
        return 2;
    }
    out[0] = kQuitTextLeave;
    out[1] = f.saveShown ? kQuitTextSaveShown : kQuitTextSave;
    out[2] = kQuitTextStay;
    return 3;
}

// The first fact that is set decides, so an adventure goes to the front end even when it is left
// from a hub.
QuitDestination QuitPage_Destination(const QuitLeaveFacts& f) {
    if (f.adventure || f.fromFrontEnd)
        return kQuitToFrontEnd;
    if (f.hubLevel)
        return kQuitHubOwn;
    if (f.builtLevelLeft)
        return kQuitLastBuilt;
    if (f.defaultHubOrCustomiser)
        return kQuitFrontEndHub;
    if (f.storyHub)
        return kQuitStoryHub;
    return kQuitExitCallback;
}

void QuitPage_Draw(ApiMenuPageState* state) {
    if (!state)
        return;
    const QuitFacts f = QuitPage_Facts();
    // In steps of 0.10664 the heading sits 2.0 × 0.10664 = 0.21328 above the first entry, or
    // 0.15996 with 1.5 lines.
    const float lines = f.returnTarget ? 2.0f : 1.5f;
    QuitText heading, hint;
    QuitPage_Heading(f, &heading, &hint);
    // While the text layer is only counting, the heading is left out; the entries are printed in
    // either case.
    if (!ApiText_Counting && (heading.id || heading.label))
        ApiText_PrintWrapped(PausePagesQuitText(heading), state->entryX,
                             state->entryY + kQuitLineStep * lines, 1.0f, 0.5f, 0.5f, 0, 0,
                             kQuitHeadingColour[0], kQuitHeadingColour[1], kQuitHeadingColour[2],
                             kQuitHeadingWrap, 0, nullptr, 0, uint8_t(PausePagesAlpha()), 0);
    int32_t entries[3];
    const int32_t n = QuitPage_Entries(f, entries);
    for (int32_t i = 0; i < n; ++i)
        ApiMenu_PrintEntry(state, PausePagesText(entries[i]), PausePagesAlpha());
    // The hint belongs to leaving, so it shows only while the first entry is selected.
    if (state->row == 0 && (hint.id || hint.label)) {
        LevelData* target = Level_GetReturnTarget(WorldInfo_Current, -1);
        GameMenus_DrawPulsingHint(PausePagesQuitText(hint), state, lines,
                                  f.returnTarget && target ? 1 : 0);
    }
}

void QuitPage_Update(ApiMenuPageState* state) {
    if (!state || PausePagesChangePending())
        return;
    if (state->back) {
        MenuSound_Back();
        ApiMenu_PopPage();
        return;
    }
    if (!state->accept)
        return;
    const QuitFacts f = QuitPage_Facts();
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;
    if (f.returnTarget) {
        if (state->row == 1) {
            MenuSound_Select();
            // A built level goes through its own save page first, which then moves on to the
            // general save page; other levels start at the general one.
            ApiMenu_PushPage(f.builderLevel ? kQuitBuiltSavePage : kQuitSavePage, -1);
        } else if (state->row == 2) {
            MenuSound_Back();
            ApiMenu_PopPage();
        } else if (state->row == 0) {
            QoSeamCall("Char_StorePlayersState");
            QoSeamCall("Party_MarkAll");
            LevelData* destination = nullptr;
            if (f.builderLevel) {
                // A builder level goes back to its return target, any other level to its exit
                // target.
                destination = Level_GetReturnTarget(world, -1);
                QoSeamCall("Builder_MarkSlotUnsaved");
            } else {
                destination = Level_ExitTarget(level);
            }
            PausePagesRequestLeave(destination);
        }
        // Ends the three-entry case here, since the code below reads the same row numbers as yes
        // and no.
        return;
    }
    if (state->row == 1) {
        MenuSound_Back();
        ApiMenu_PopPage();
        return;
    }
    if (state->row != 0)
        return;
    QoSeamCall("Char_StorePlayersState");
    QoSeamCall("Party_ClearMarksUnlessAreaComplete");
    QoPadStopAllRumble();
    PausePagesRequestLeave(PausePagesLeaveLevel(level));
    if (f.arcade) {
        // The trailing player is given the leader's score plus one.
        int32_t& a = Arcade_Scores[0];
        int32_t& b = Arcade_Scores[1];
        // Scores 3 and 7 become 8 and 7; equal scores stay as they are. The else matters: without
        // it the raised 8 would in turn lift the other score to 9.
        if (a < b)
            a = b + 1;
        else if (b < a)
            b = a + 1;
    }
}

// ---- Pages 8, 9 and 10 ---------------------------------------------------------------------

namespace {

void PausePagesSetLeaveFlags() { ApiMenu_Settings.hold[0] = ApiMenu_Settings.hold[1] = 1; }

// Page 9 replaces itself by the next page.
void PausePagesReplace(int32_t page) {
    // Popping before pushing keeps the page stack at the same depth, so the finished save page is
    // not left underneath the next one.
    ApiMenu_PopPageQuiet();
    ApiMenu_PushPage(page, -1);
}

}  // namespace

void BuiltSavePage_Enter(ApiMenuPageState*) {
    PausePagesSetLeaveFlags();
    QoSeamCall("Builder_RequestSave");
}

void BuiltSavePage_Draw(ApiMenuPageState*) {
    // Set on each draw while a panel exists, so the request is renewed for as long as the page is
    // up.
    if (Game_Panel)
        Game_Panel->saveIconRequest = 1;
}

void BuiltSavePage_Update(ApiMenuPageState*) {
    // Advances the save by one step per update; results other than done and failed leave the page
    // waiting.
    const int32_t result = Builder_SaveStep(nullptr, WorldInfo_Current);
    if (result == kBuilderSaveDone) {
        PausePagesReplace(kQuitSavePage);
    } else if (result == kBuilderSaveFailed) {
        Builder_SaveStep(nullptr, WorldInfo_Current);
        PausePagesReplace(kQuitSaveFailedPage);
    }
}

void SaveLeavePage_Enter(ApiMenuPageState*) {
    // A save message already on screen means no new save is requested; SaveLeavePage_Update waits
    // for it to end and then moves on.
    if (SaveGame_AutosaveShowing())
        return;
    if (SaveLeavePage_StepFlag) {
        SaveLeavePage_StepFlag = 0;
        return;
    }
    PausePagesSetLeaveFlags();
    SaveGame_CalcCompletion();
    // When the request is turned down, the built-in save page takes over, and the flag marks the
    // later return from it.
    if (!SaveGame_Request()) {
        ApiMenu_PushPage(kQuitBuiltInSavePage, -1);
        SaveLeavePage_StepFlag = 1;
    }
}

// Polls until everything has settled, because the failure flags decide the next page. Either
// failure flag leads to the failed page, otherwise to the page that leaves the level.
void SaveLeavePage_Update(ApiMenuPageState*) {
    // Idle: no save message, no fade, no save timers.
    if (SaveGame_AutosaveUnderWay() || SaveGame_AutosaveShowing() || Fade_GetLevel() != 0.0f)
        return;
    const SaveServiceState& s = g_saveService;
    if (s.saveStarting || s.saveWriting || s.saveProgressTimer > 0.0f || s.saveResultTimer > 0.0f)
        return;
    PausePagesReplace(s.saveFailed || s.writeFailedCurrent ? kQuitSaveFailedPage : kQuitLeavePage);
}

void LeavePage_Enter(ApiMenuPageState*) {
    // The target is stored before the exit is requested. Without one, nextLevel keeps its value
    // and only the exit is requested.
    if (LevelData* target = Level_GetReturnTarget(WorldInfo_Current, -1))
        nextLevel = target;
    Game_RequestLevelExit();
    Fade_Select(kQuitLeaveFadeKind);
    Fade_Begin(2);
    MenuSound_Select();
}
