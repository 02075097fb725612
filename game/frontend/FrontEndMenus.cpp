/*
 * Answers the GUI events of the front end's opening pages and turns them into page changes, player
 * slots and changed options. A start press assigns a device, fills a slot in FrontEnd_Players and
 * shows the main menu, whose entries lead to a new story, the load page or the quit page.
 * FrontEnd_MenuWords carries state from one event to the next, while FrontEndFlags and
 * FrontEndFlags2 record what was chosen. The options menu edits the work copy FrontEnd_Options,
 * and FrontEndOptions_WriteBack copies it to the save buffer and the PC settings.
 */
#include "game/frontend/FrontEndMenus.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qotextplaystart.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "game/characters/CoopDropSeams.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/frontend/GWizMenu.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/hud/ControlsOverlay.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <cstring>

namespace {

// The start screen's clock starts at 1 s: an idle start of 0 means off.
constexpr FrontEndMenuWords kFrontEndMenuWordsStart = {
    1.0f, 0.0f, 0, 0, 0, 0, 0, 0, {0, 0}, 0, {0, 0}, -1, nullptr, 0, 0, 10, -1};
// The level flag bits (second word) of an online level.
constexpr uint32_t kFrontEndOnlineLevelBits = 0x38;
// The volume bar's and the brightness bar's clip time per step.
constexpr float kFrontEndVolumeBarStep = 6.0f;
// Both bars fill at clip time 60: 20 brightness steps of 3, or 10 volume steps of 6. A new maximum
// needs a new step to match.
constexpr float kFrontEndBrightnessBarStep = 3.0f;
constexpr int32_t kFrontEndBrightnessMax = 20;
constexpr int32_t kFrontEndVolumeMax = 10;
// The options menu's entry count and its prompts.
constexpr int32_t kFrontEndOptionsCount = 5;

GameGUIThing* FrontEndMenusGui() { return g_gameGUIThing; }

// Gives null when there is no GUI; the callers here ignore the result, so the rest of their work
// still runs.
GUIPage* FrontEndMenusShow(const char* page) {
    GameGUIThing* gui = FrontEndMenusGui();
    return gui ? gui->engine.ShowPage(page, 0, 1, kGUIResetAll, 0) : nullptr;
}

GUIDrawObject* FrontEndMenusFind(const char* name) {
    GameGUIThing* gui = FrontEndMenusGui();
    return gui ? gui->FindDrawObject(name) : nullptr;
}

// The named descendant of the named object (null when either is missing).
GUIDrawObject* FrontEndMenusChild(const char* holder, const char* name) {
    GUIDrawObject* h = FrontEndMenusFind(holder);
    return h ? h->FindDescendant(name) : nullptr;
}

// A null object is passed over, so callers can hand in the result of a lookup without testing it.
void FrontEndMenusSetShown(GUIDrawObject* object, bool shown) {
    if (object)
        object->SetVisibilityOverride(shown ? 1 : 0);
}

// The match is exact and takes in case; a null name matches nothing.
bool FrontEndMenusIs(const char* name, const char* wanted) {
    return name && std::strcmp(name, wanted) == 0;
}

const char* FrontEndMenusEntryName(GUIMenu* menu) {
    GUIDrawObject* entry = menu ? menu->GetEntryObject(-1) : nullptr;
    return entry ? entry->name.CStr() : "";
}

// The options menu runs the controller set-up overlay.
bool FrontEndMenusOverlayOpen() { return (FrontEndFlags2 & kFE2ControllerSetUp) != 0; }

// Moves the start of the idle period to the present clock. Restarted at clock 12, the attract film
// is due at 42.
void FrontEndMenusRestartIdle() { FrontEnd_MenuWords.idleStart = FrontEnd_MenuWords.clock; }

// The built-in page is opened with the fade page over the box wall.
void FrontEndMenusOpenLoad() {
    // Loading clears the save and moves to box 4 just as a new game does, before the page is
    // pushed.
    FrontEndMenusShow("FadePage");
    FrontEnd_PrepareNewGame();
    FrontEnd_MenuWords.loadPage = ApiMenu_PushPage(kFrontEndLoadGamePage, 0);
    FrontEndFlags = (FrontEndFlags & ~kFELeftBoxWall) | kFELoadGame;
}

// Unlike the load page, this leaves kFELeftBoxWall as it is and does not keep the pushed page.
void FrontEndMenusOpenNew() {
    FrontEndMenusShow("FadePage");
    FrontEnd_PrepareNewGame();
    ApiMenu_PushPage(kFrontEndNewGamePage, 0);
    FrontEndFlags |= kFENewGame;
}

// ---- Start screen ----------------------------------------------------------------

void FrontEndMenusStartShown() {
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    w.popupFlag = 0;
    // The rate is set before the page plays; the page is then put back to time 0 and played to its
    // finish frame, so each showing runs from the start.
    if (GUIPage* background = theGWizMenu.backgroundPage) {
        background->SetFlag(0x10, false);
        background->SetFPS(theGWizMenu.backgroundRate, true);
        background->PlayForwardToFinish();
        GUI_Reset(background, 0.0f);
        GUI_Play(background, false, 1, 0.0f, background->finishFrame, 1);
    }
    Text_ResetPlayStart(1);
    // Frees all four slots, so the next start press joins as player 0.
    FrontEnd_ClearPlayers(0);
    FrontEndMenusRestartIdle();
}

// The key that counts as start on the keyboard (F2), and whether it was
// down at the last poll.
constexpr int32_t kFrontEndStartKey = 0x3C;
constinit uint8_t g_frontEndMenusKeyHeld = 0;

// The device slot on which start went down since the last poll for the
// player about to join; -1 when none. A game controller's start comes
// through its framework pad once assigned; an unassigned keyboard through
// the key itself, which gives the player's keyboard slot.
int32_t FrontEndMenusStartPress(int32_t player) {
    const uint8_t down = QoInputKeyPressed(kFrontEndStartKey) ? 1 : 0;
    // Only the change from up to down counts: polls reading 0, 1, 1 report a press on the second
    // one alone.
    const bool went = down && !g_frontEndMenusKeyHeld;
    // Stored before any return below. A key press in the same poll as a pad's start is therefore
    // used up, not reported one poll later.
    g_frontEndMenusKeyHeld = down;
    // Pads come before the keyboard. The slot range is tested before the slot indexes
    // QoPadSlotTable, and a slot already active is skipped, so a joined device cannot join twice.
    if (g_gameFramework)
        for (const QoPad* pad : g_gameFramework->frameState.pads)
            if (pad && (pad->state.pressed & kFrontEndStartButton) && pad->deviceSlot >= 0 &&
                pad->deviceSlot < kQoInputSlots && !QoPadSlotTable[pad->deviceSlot].active)
                return pad->deviceSlot;
    if (!went)
        return -1;
    const int32_t slot = QoInputKeyboardSlotForPlayer(kQoInputFirstKeyboardSlot, player);
    // A slot out of range or already active counts as no press at all.
    return slot >= 0 && slot < kQoInputSlots && !QoPadSlotTable[slot].active ? slot : -1;
}

void FrontEndMenusStartFrame(float t) {
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    // The clock runs on while the overlay is open or the idle period is off; only idleStart moves.
    w.clock += t;
    // Comparing floats exactly works here because -1 and 0 are assigned as marks, not computed. A
    // running period began at 1 s or later, so it can't be mistaken for either.
    if (w.idleStart == -1.0f) {
        FrontEndMenusRestartIdle();
    } else if (w.idleStart != 0.0f && w.clock - w.idleStart >= kFrontEndAttractIdle) {
        // The next update starts a fresh period, so one idle stretch asks once and not on every
        // frame after the 30 s.
        w.idleStart = -1.0f;
        ++w.attractRequests;
        w.attractOption = 1;
        QoSeamCall("Movie_RequestAttract");
    }
    // While the controls overlay is up, the logo and the start menu are hidden and the idle period
    // keeps restarting, so no attract film is asked for behind it.
    const bool overlay = Controls_IsOpen() != 0;
    FrontEndMenusSetShown(
        theGWizMenu.backgroundPage ? theGWizMenu.backgroundPage->FindDescendant("Logo") : nullptr,
        !overlay);
    FrontEndMenusSetShown(FrontEndMenusChild("StartScreen", "StartScreenMenu"), !overlay);
    if (overlay)
        FrontEndMenusRestartIdle();

    // Finds the first free slot. With slots 0 and 1 taken, player becomes 2; with all four taken
    // it becomes 4 and start is not polled.
    int32_t player = 0;
    while (player < kFrontEndPlayerSlots && FrontEnd_Players[player])
        ++player;
    const int32_t slot = player < kFrontEndPlayerSlots ? FrontEndMenusStartPress(player) : -1;
    if (slot < 0)
        return;
    PlayerPads_Reset();
    QoInputAssignPlayerPad(player, slot);
    QoInputSetPromptDevice(0);
    // Read after the assignment, for the same player index. It stays null without a framework or
    // when the index is past the framework's pads.
    QoPad* pad = g_gameFramework && player < kFrameworkPadSlots
                     ? g_gameFramework->frameState.pads[player]
                     : nullptr;
    // Registration looks for the first free slot in the same way as the scan above, which keeps
    // the pad index and the player slot the same.
    FrontEnd_RegisterPlayer(pad);
    w.startPressed = 1;
    FrontEndFlags |= kFEStartPassed;
    PartySource_Party = 0;
    w.partySelect[0] = w.partySelect[1] = 0;
    Sfx_Play(kFrontEndStartSound, nullptr, 0);
    FrontEndMenusShow("MainMenuScreen");
}

// ---- Options menu -------------------------------------------------------------------

void FrontEndOptionsShowOnOff(GUIDrawObject* entry, bool on) {
    GUI_SetText(entry ? entry->FindDescendant("Value") : nullptr, on ? "ON" : "OFF");
}

// The volume position: music level / 10 x overall level / 10 x 10, whole.
int32_t FrontEndOptionsVolume() {
    // The cast drops the fraction: music 5 and overall 5 give 0.5 x 5 / 10 x 10 = 2.5, so position
    // 2.
    const SaveOptions& o = FrontEnd_Options;
    return int32_t(float(o.musicVolume) / 10.0f * float(o.masterVolume) / 10.0f * 10.0f);
}

AudioSettings FrontEndOptionsAudio() { return Options_AudioSettings(&FrontEnd_Options); }

void FrontEndOptionsApplyMusic() {
    const AudioSettings a = FrontEndOptionsAudio();
    Options_ApplyMusicVolume(&a);
}

// Both calls work from one set of values taken from the options. A volume step needs both, while
// the music switch applies the music volume alone.
void FrontEndOptionsApplyAll() {
    const AudioSettings a = FrontEndOptionsAudio();
    Options_ApplyMusicVolume(&a);
    Options_ApplyAudioVolumes(&a);
}

// The type is tested before the cast; a missing bar, or one that is not a clip, gives null and
// both users then do nothing.
GUIClip* FrontEndOptionsBar(GUIDrawObject* entry) {
    GUIDrawObject* bar = entry ? entry->FindDescendant("Bar") : nullptr;
    return bar && bar->IsClip() ? static_cast<GUIClip*>(bar) : nullptr;
}

// Jumps straight to the position, for a menu being set up; FrontEndOptionsPlayBar moves there
// visibly after a step.
void FrontEndOptionsSetBar(GUIDrawObject* entry, float time) {
    if (GUIClip* bar = FrontEndOptionsBar(entry)) {
        bar->SetFrame(time);
        bar->SetFlag(kGUIClipKeepTime, true);
    }
}

// The last argument is the direction. From volume 5 (time 30), a step up plays forward to 36 with
// 1, and a step down plays back to 24 with 0.
void FrontEndOptionsPlayBar(GUIDrawObject* entry, float time) {
    if (GUIClip* bar = FrontEndOptionsBar(entry))
        GUI_Play(bar, false, 1, 0.0f, time, time >= bar->Frame() ? 1 : 0);
}

// This entry's label is set as well as its value, from the game text.
void FrontEndOptionsShowVsync(GUIDrawObject* entry) {
    FrontEndOptionsShowOnOff(entry, (FrontEnd_Options.optionBits & 0x2) != 0);
    GUI_SetText(entry ? entry->FindDescendant("Text") : nullptr,
                g_zuboapiText.GetText(kFrontEndVsyncText));
}

// The bars read their positions from FrontEnd_MenuWords and not from the options, so those must be
// worked out before the entries are set up.
void FrontEndOptionsSetUpEntry(GUIDrawObject* entry) {
    const char* name = entry ? entry->name.CStr() : "";
    const SaveOptions& o = FrontEnd_Options;
    // Only the value 1 shows as ON; any other motion blur value shows as OFF.
    if (FrontEndMenusIs(name, "OptionsBlur"))
        FrontEndOptionsShowOnOff(entry, o.motionBlur == 1);
    else if (FrontEndMenusIs(name, "OptionsMusic"))
        FrontEndOptionsShowOnOff(entry, o.musicOn != 0);
    else if (FrontEndMenusIs(name, "OptionsSurround"))
        FrontEndOptionsShowOnOff(entry, (o.optionBits & 0x1) != 0);
    else if (FrontEndMenusIs(name, "OptionsVolume"))
        FrontEndOptionsSetBar(entry, float(FrontEnd_MenuWords.volume) * kFrontEndVolumeBarStep);
    else if (FrontEndMenusIs(name, "OptionsBrightness"))
        FrontEndOptionsSetBar(entry,
                              float(FrontEnd_MenuWords.brightness) * kFrontEndBrightnessBarStep);
    else if (FrontEndMenusIs(name, "OptionsVsync"))
        FrontEndOptionsShowVsync(entry);
}

// Calls fn on the entries in order until the menu has no more, or only on those named by only when
// it is not null.
void FrontEndOptionsEachEntry(GUIMenu* menu, void (*fn)(GUIDrawObject*), const char* only) {
    if (!menu)
        return;
    for (int32_t i = 0; GUIDrawObject* entry = menu->GetEntryObject(i); ++i) {
        if (!only || FrontEndMenusIs(entry->name.CStr(), only))
            fn(entry);
        // A limit in case the menu never returns null: the loop ends after index 65, which is 66
        // entries.
        if (i > 64)
            break;
    }
}

// Takes just the entry, so that it can be handed to FrontEndOptionsEachEntry when vertical sync
// changes the blur.
void FrontEndOptionsShowBlur(GUIDrawObject* entry) {
    FrontEndOptionsShowOnOff(entry, FrontEnd_Options.motionBlur == 1);
}

// Exactly one of the two prompts is asked to show: adjust for the bars, select for the rest.
void FrontEndOptionsSetPrompts(bool adjust) {
    FrontEndMenusSetShown(FrontEndMenusChild("MenuOptions", "SelectPrompt"), !adjust);
    FrontEndMenusSetShown(FrontEndMenusChild("MenuOptions", "AdjustPrompt"), adjust);
}

// Hides or restores everything the controller set-up overlay replaces. Whoever clears
// kFE2ControllerSetUp must also call this with false, or the menu stays hidden.
void FrontEndOptionsSetOverlayHidden(bool hidden) {
    FrontEndMenusSetShown(FrontEndMenusFind("MenuOptions"), !hidden);
    FrontEndMenusSetShown(
        theGWizMenu.backgroundPage ? theGWizMenu.backgroundPage->FindDescendant("Logo") : nullptr,
        !hidden);
    for (const char* prompt :
         {"CancelPromptInstance", "AdjustPromptInstance", "SelectPromptInstance"})
        FrontEndMenusSetShown(FrontEndMenusChild("OptionsMenu", prompt), !hidden);
}

void FrontEndOptionsChange(GUIMenu* menu, int32_t event) {
    GUIDrawObject* entry = menu ? menu->GetEntryObject(-1) : nullptr;
    const char* name = FrontEndMenusEntryName(menu);
    SaveOptions& o = FrontEnd_Options;
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    // Left, right and A all arrive here. The switches flip on any of the three, the bars move on
    // left and right only, and the entries that open something need A.
    const bool select = event == kGUIEventInputA;
    const bool left = event == kGUIEventInputLeft;
    if (FrontEndMenusIs(name, "OptionsSurround")) {
        // Flips bit 0 and leaves the other bits: 2 becomes 3, and 3 becomes 2 again.
        o.optionBits ^= 0x1;
        FrontEndOptionsShowOnOff(entry, (o.optionBits & 0x1) != 0);
    } else if (FrontEndMenusIs(name, "OptionsMusic")) {
        o.musicOn = o.musicOn ? 0 : 1;
        MenuSound_Select();
        FrontEndOptionsApplyMusic();
        FrontEndOptionsShowOnOff(entry, o.musicOn != 0);
    } else if (FrontEndMenusIs(name, "OptionsVolume") && !select) {
        const int32_t before = w.volume;
        if (left && w.volume > 0)
            --w.volume;
        else if (!left && w.volume < kFrontEndVolumeMax)
            ++w.volume;
        // At either end nothing changed, so there is no sound, no bar movement and no new audio
        // settings: right at 10 stops here.
        if (w.volume == before)
            return;
        FrontEndOptionsPlayBar(entry, float(w.volume) * kFrontEndVolumeBarStep);
        MenuSound_Move();
        o.masterVolume = uint8_t(w.volume);
        FrontEndOptionsApplyAll();
    } else if (FrontEndMenusIs(name, "OptionsBrightness") && !select) {
        if (left && w.brightness > 0)
            --w.brightness;
        else if (!left && w.brightness < kFrontEndBrightnessMax)
            ++w.brightness;
        // There is no early return as for the volume, so a press at 0 or 20 plays to the same time
        // and writes the same values again.
        FrontEndOptionsPlayBar(entry, float(w.brightness) * kFrontEndBrightnessBarStep);
        // The options hold the position itself and the renderer gets a tenth of it: position 13 is
        // stored as 13.0 and sent as 1.3.
        o.brightness = float(w.brightness);
        if (g_saveGameOptions)
            g_saveGameOptions->brightness = o.brightness;
        QoRndrSetBrightness(float(w.brightness) / 10.0f);
    } else if (FrontEndMenusIs(name, "Controls") && select) {
        FrontEndOptionsSetOverlayHidden(true);
        // Set before the overlay is opened. If the opening is refused, the next event of the
        // options menu finds the flag without an open overlay, clears it and brings the hidden
        // menu back.
        FrontEndFlags2 |= kFE2ControllerSetUp;
        Controls_Open(2, -1, -1, 0);
        QoDebugPrint(Controls_IsOpen() ? "options: the controller set-up opens\n"
                                       : "options: the controller set-up is refused\n");
    } else if (FrontEndMenusIs(name, "Video") && select) {
        FrontEndMenusShow("VideoSettings");
    } else if (FrontEndMenusIs(name, "Effects") && select) {
        FrontEndMenusShow("EffectsSettings");
    } else if (FrontEndMenusIs(name, "OptionsBlur")) {
        // Any value other than 1 becomes 1, in line with what is shown as ON.
        o.motionBlur = o.motionBlur == 1 ? 0 : 1;
        FrontEndOptionsShowBlur(entry);
    } else if (FrontEndMenusIs(name, "OptionsVsync")) {
        o.optionBits ^= 0x2;
        // Vertical sync sets the motion blur to its own new state. The blur can still be switched
        // alone afterwards, which leaves vertical sync as it is.
        o.motionBlur = (o.optionBits & 0x2) ? 1 : 0;
        // The blur entry is not the one under the cursor, so it has to be looked up by name to
        // show its new value.
        FrontEndOptionsEachEntry(menu, FrontEndOptionsShowBlur, "OptionsBlur");
        FrontEndOptionsShowVsync(entry);
    }
}

// Up, down and focus gained: the prompts of the entry the cursor will be on.
void FrontEndOptionsCursor(GUIMenu* menu, int32_t event) {
    if (!menu)
        return;
    // The event comes before the cursor has moved, so the target is worked out here. At entry 2,
    // down looks at entry 3; up at entry 0 and down at entry 4 stay where they are.
    const int32_t at = menu->GetSelection(0, true);
    int32_t shown = menu->GetSelection(0, false);
    if (event == kGUIEventInputUp && at > 0)
        --shown;
    else if (event == kGUIEventInputDown && at < kFrontEndOptionsCount - 1)
        ++shown;
    GUIDrawObject* entry = menu->GetEntryObject(shown);
    const char* name = entry ? entry->name.CStr() : "";
    const bool adjust =
        FrontEndMenusIs(name, "OptionsVolume") || FrontEndMenusIs(name, "OptionsBrightness");
    // With no entry found, the name matches neither bar and the select prompt is shown.
    FrontEndOptionsSetPrompts(adjust);
}

}  // namespace

// Starts from the same constant that the test reset copies back, so both give the same state.
constinit FrontEndMenuWords FrontEnd_MenuWords = kFrontEndMenuWordsStart;
constinit QoPad* FrontEnd_Players[kFrontEndPlayerSlots] = {};
constinit SaveOptions FrontEnd_Options = {};

// ---- Players and new games ------------------------------------------------------------

int32_t FrontEnd_RegisterPlayer(QoPad* pad) {
    // Null marks a free slot, so registering a null pad returns an index but leaves that slot free
    // for the next caller.
    for (int32_t i = 0; i < kFrontEndPlayerSlots; ++i)
        if (!FrontEnd_Players[i]) {
            FrontEnd_Players[i] = pad;
            return i;
        }
    return kFrontEndPlayerSlots;
}

void FrontEnd_ClearPlayers(int32_t keepFirst) {
    // With keepFirst the loop starts at slot 1, and player 0 keeps the pad.
    for (int32_t i = keepFirst ? 1 : 0; i < kFrontEndPlayerSlots; ++i) {
        if (FrontEnd_Players[i])
            Pad_ReleaseDevice(FrontEnd_Players[i]);
        FrontEnd_Players[i] = nullptr;
    }
}

// Only prepares: the callers then push a page, start the intro or enter the front end.
void FrontEnd_PrepareNewGame() {
    theGWizMenu.SetCurrentBox(4);
    SaveGame_Clear(1);
    PartySource_Party = 2;
}

void FrontEnd_PrepareNewGameDirect() {
    FrontEnd_PrepareNewGame();
    ++FrontEnd_MenuWords.storiesStarted;
    Levels_StartMainIntro();
}

// ---- Callbacks ------------------------------------------------------------------------

int OnGUIEventStartScreen(GUIObject*, int32_t eventId, EventData* data) {
    // A time event without data counts as a step of 0 s, so the clock stands still but start is
    // still polled.
    if (eventId == kGUIEventInit)
        FrontEndMenusRestartIdle();
    else if (eventId == kGUIEventTime)
        FrontEndMenusStartFrame(data ? data->time : 0.0f);
    else if (eventId == kGUIEventAboutToPlay)
        FrontEndMenusStartShown();
    return 1;
}

int OnGUIEventMainMenu(GUIObject* object, int32_t eventId, EventData*) {
    // While a built-in page is open, the main menu acts on no event, so a press meant for that
    // page can't also choose an entry here.
    if (ApiMenu_IsOpen())
        return 0;
    GUIMenu* menu = GUIMenu::From(object);
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    if (eventId == kGUIEventAboutToPlay) {
        if (menu)
            FrontEndMenusSetShown(menu->FindDescendant("OnlineGame"), false);
    } else if (eventId == kGUIEventInputA) {
        const char* name = FrontEndMenusEntryName(menu);
        if (FrontEndMenusIs(name, "NewGame")) {
            // A new game begins without a second player: the pad in slot 1 is released while its
            // pointer is still at hand, then the slot is freed.
            if (FrontEnd_Players[1])
                Pad_ReleaseDevice(FrontEnd_Players[1]);
            FrontEnd_Players[1] = nullptr;
            w.startRequests[0] = w.startRequests[1] = 0;
            w.levelSelectTextIndex = -1;
            // Variant 2 goes through the built-in new game page; the others start the story
            // straight away.
            if (GameVariant == 2) {
                QoSeamCall("SaveService_FinishOldRequest");
                w.noSave = 0;
                FrontEndMenusOpenNew();
            } else {
                FrontEnd_PrepareNewGameDirect();
            }
        } else if (FrontEndMenusIs(name, "LoadGame")) {
            FrontEndMenusOpenLoad();
        } else if (FrontEndMenusIs(name, "ExitToWindows")) {
            // The menu is hidden before the quit page goes up over it.
            FrontEndMenusSetShown(menu, false);
            ApiMenu_PushPage(kFrontEndQuitPage, 0);
        }
    } else if (eventId == kGUIEventInputB) {
        return 0;
    }
    // Tested after the entry's own action, for a showing or an A press alike. All four conditions
    // must hold: this object has the input focus, the return flag is set and a game is loaded.
    if ((eventId == kGUIEventAboutToPlay || eventId == kGUIEventInputA) && object &&
        GUI_GetInputFocus() == object && ApiMenu_ReturnFlag && ApiMenu_GameLoaded) {
        FrontEnd_ResetForGame();
        FrontEndFlags &= ~kFELeftBoxWall;
    }
    return 1;
}

int OnGUIEventSignInPrompt(GUIObject* object, int32_t eventId, EventData* data) {
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    // The kind sits in the flags from bit 4 up. When the box has closed, 0 goes on to a new game,
    // 1 to loading and 2 to the network menu.
    const uint32_t kind = (FrontEndFlags2 & kFE2SignInKind) >> 4;
    GUIDrawObject* page = dynamic_cast<GUIDrawObject*>(object);
    if (eventId == kGUIEventAboutToPlay) {
        FrontEndFlags2 |= 0x2;
        // Clears what the last showing left behind; otherwise an old back choice would decide this
        // one too.
        w.signInFadedUp = w.signInBack = 0;
        GUIDrawObject* box = page ? page->FindDescendant("MessageBox") : nullptr;
        if (kind == 0)
            GUI_SetText(box, "360_USERNOTSIGNEDINWARNING");
        else if (kind == 1)
            GUI_SetText(box, "360_USERNOTSIGNEDINLOADING");
        // Kind 2 keeps the caller's text; kind 3 shows none.
    } else if (eventId == kGUIEventInputA) {
        // A is taken only for kind 0 and only once the page has faded up. The choice is just
        // noted: the page is resumed, and its "PageFinished" label carries the choice out.
        if (w.signInFadedUp && kind == 0) {
            w.noSave = 1;
            GUI_Resume(page, 0.0f);
            GUI_SetInputFocus(nullptr);
        }
    } else if (eventId == kGUIEventInputB) {
        // Back works for every kind once the page is up.
        if (w.signInFadedUp) {
            GUI_Resume(page, 0.0f);
            GUI_SetInputFocus(nullptr);
            w.signInBack = 1;
        }
    } else if (eventId == kGUIEventTimelineLabel && data) {
        const auto* label = static_cast<TimelineEventData*>(data);
        const char* name = label->event ? label->event->name.CStr() : "";
        if (FrontEndMenusIs(name, "PageFadedUp")) {
            w.signInFadedUp = 1;
        } else if (FrontEndMenusIs(name, "PageFinished")) {
            // Back is tested first, so it wins over the kind and returns to the main menu.
            if (w.signInBack) {
                FrontEndMenusShow("MainMenuScreen");
            } else if (kind == 1) {
                FrontEndMenusOpenLoad();
            } else if (kind == 2) {
                FrontEndMenusShow("NetworkMenuScreen");
            } else if (kind == 0 && w.noSave) {
                // Going on without signing in skips the new game page. The story flag and the hub
                // state are in place before the front end is entered.
                FrontEnd_PrepareNewGame();
                FrontEndFlags |= kFENewStory;
                HubCompleteState = 4;
                FrontEnd_Enter();
            } else if (kind == 0) {
                FrontEndMenusOpenNew();
            }
        }
    }
    return 1;
}

int OnGUIEventExitGameConfirm(GUIObject* object, int32_t eventId, EventData*) {
    if (eventId != kGUIEventInputA)
        return 1;
    const char* name = FrontEndMenusEntryName(GUIMenu::From(object));
    if (FrontEndMenusIs(name, "MenuEntryYes")) {
        FrontEnd_RequestExit();
    } else if (FrontEndMenusIs(name, "MenuEntryNo")) {
        // No keeps the current box: the camera is sent to it and the box wall page is shown again.
        theGWizMenu.MoveCamera(theGWizMenu.currentBox, 0, 0, 1, 0, nullptr, 0.0f, nullptr);
        FrontEndMenusShow("LevelSelectScreenGS");
    }
    return 1;
}

int OnGUIEventNetworkMenu(GUIObject*, int32_t eventId, EventData*) {
    if (eventId == kGUIEventInputB)
        FrontEndMenusShow("MainMenuScreen");
    return 1;
}

namespace {
// The n-th level of the list whose second flag word has an online bit.
const LevelData* FrontEndMenusOnlineLevel(int32_t n) {
    // The count goes down only on a level with an online bit, because && stops before n-- on the
    // others. With levels 1 and 3 online, n = 1 passes level 1 and returns level 3. A negative n
    // finds nothing.
    for (int32_t i = 0; Levels_List && i < Levels_Count; ++i)
        if ((Levels_List[i].flags2 & kFrontEndOnlineLevelBits) && n-- == 0)
            return &Levels_List[i];
    return nullptr;
}
}  // namespace

int OnGUIEventOnlineLevelEntryCount(GUIObject*, int32_t, EventData*) {
    // Uses the same test as FrontEndMenusOnlineLevel, so each index below this count has a level.
    int32_t count = 0;
    for (int32_t i = 0; Levels_List && i < Levels_Count; ++i)
        count += (Levels_List[i].flags2 & kFrontEndOnlineLevelBits) ? 1 : 0;
    return count;
}

int OnGUIEventSetOnlineLevels(GUIObject*, int32_t, EventData* data) {
    auto* entry = static_cast<GUIMenuEntryEventData*>(data);
    const LevelData* level = entry ? FrontEndMenusOnlineLevel(entry->entryIndex) : nullptr;
    if (!level)
        return 0;
    // The level's file name serves both as the text and as the image name.
    entry->text = level->file;
    entry->imageName1 = level->file;
    return 1;
}

int OnGUIEventLeaderboard(GUIObject*, int32_t, EventData*) { return 1; }
// As a count, this 1 gives the leaderboard one entry.
int OnGUIEventLeaderboardEntryCount(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventSetLeaderboardEntry(GUIObject*, int32_t, EventData*) { return 1; }
int OnGUIEventRenderPegs(GUIObject*, int32_t, EventData*) { return 1; }

namespace {
// Works on the box wall page by its name, whichever object sent the event, and does nothing when
// that page is not found.
void FrontEndMenusPrompts(bool shown) {
    GameGUIThing* gui = FrontEndMenusGui();
    GUIPage* page = gui ? gui->FindPage("LevelSelectScreenGS") : nullptr;
    if (!page)
        return;
    FrontEndMenusSetShown(page->FindDescendant("SelectText"), shown);
    FrontEndMenusSetShown(page->FindDescendant("CancelText"), shown);
}
}  // namespace

int OnGUIShowPrompts(GUIObject*, int32_t, EventData*) {
    FrontEndMenusPrompts(true);
    return 1;
}

int OnGUIHidePrompts(GUIObject*, int32_t, EventData*) {
    FrontEndMenusPrompts(false);
    return 1;
}

// ---- Options menu ----------------------------------------------------------------------

void FrontEndOptions_WriteBack() {
    const SaveOptions& o = FrontEnd_Options;
    // Without a save buffer, the PC settings are still written.
    if (SaveOptions* s = g_saveGameOptions) {
        s->musicOn = o.musicOn;
        s->masterVolume = o.masterVolume;
        s->brightness = o.brightness;
        // Replaces only the two bits this menu owns: 0xF6 in the save with 1 in the work copy
        // gives 0xF5.
        s->optionBits = uint8_t((s->optionBits & ~0x3u) | (o.optionBits & 0x3u));
        s->motionBlur = o.motionBlur;
    }
    PCSettings& pc = g_pcSettings;
    pc.SFXVolume = o.sfxVolume;
    pc.MusicVolume = o.musicVolume;
    pc.MasterVolume = o.masterVolume;
    pc.MusicEnabled = o.musicOn ? 1 : 0;
    // A failed write only logs a warning; the new values stay in use in memory.
    if (!pc.Save())
        QO_WARNING("options: the PC settings file could not be written");
}

int32_t FrontEndOptions_UpdateOverlay(QoPad* pad1, QoPad* pad2, float t) {
    // Also returns 0 with no overlay up, the same value as for one that has closed.
    if (!FrontEndMenusOverlayOpen())
        return 0;
    const int32_t result = Controls_Process(pad1, pad2, t);
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    bool close = result == 0;
    // Results 2 and 3 count as an answer only while a pad is waiting: 2 takes the pad away from
    // the player, 3 keeps it. With no pad waiting, the overlay stays up after either.
    if (w.pendingPadPlayer >= 0 && (result == 2 || result == 3)) {
        if (result == 2)
            QoInputAssignPlayerPad(w.pendingPadPlayer, -1);
        w.pendingPadPlayer = -1;
        Game_Unpause(0, 1);
        close = true;
    }
    // A closed overlay leaves no choice waiting for an answer that never comes.
    if (result == 0)
        w.pendingPadPlayer = -1;
    // The return value is still the overlay's own result, so a settled pad choice reports 2 or 3
    // although the overlay flag is now clear.
    if (close) {
        FrontEndFlags2 &= ~kFE2ControllerSetUp;
        FrontEndOptionsSetOverlayHidden(false);
    }
    return result;
}

int OnGUIEventOptionsMenu(GUIObject* object, int32_t eventId, EventData*) {
    // An overlay that is no longer open (its answer is settled by the front
    // end's update in the frame it closes): the menu and its prompts come back.
    if (FrontEndMenusOverlayOpen() && !Controls_IsOpen()) {
        FrontEndFlags2 &= ~kFE2ControllerSetUp;
        FrontEndOptionsSetOverlayHidden(false);
    }
    // With the overlay up, the menu behind it must not react to the same presses.
    if (FrontEndMenusOverlayOpen())
        return 0;
    GUIMenu* menu = GUIMenu::From(object);
    FrontEndMenuWords& w = FrontEnd_MenuWords;
    switch (eventId) {
        case kGUIEventAboutToPlay:
            // Adding 0.5 rounds to the nearest position: a brightness of 1.26 gives 13.1 and so
            // 13, where a plain cast would give 12.
            w.brightness = int32_t(QoBrightness * 10.0f + 0.5f);
            w.volume = FrontEndOptionsVolume();
            break;
        case kGUIEventPlay:
            // Worked out again before the entries are set up, since the volume bar reads it. The
            // brightness position comes from the event before play.
            w.volume = FrontEndOptionsVolume();
            FrontEndOptionsEachEntry(menu, FrontEndOptionsSetUpEntry, nullptr);
            break;
        case kGUIEventInputLeft:
        case kGUIEventInputRight:
        case kGUIEventInputA:
            FrontEndOptionsChange(menu, eventId);
            break;
        case kGUIEventInputUp:
        case kGUIEventInputDown:
        case kGUIEventGainedInputFocus:
            FrontEndOptionsCursor(menu, eventId);
            break;
        case kGUIEventInputB:
            // Changes take effect as they are made, but the PC settings file is written only on
            // back, not at each step.
            FrontEndOptions_WriteBack();
            break;
        default:
            break;
    }
    return 1;
}

// The cursor's lower limit uses the same count, so both follow a change to it.
int OnGUIEventOptionsCount(GUIObject*, int32_t, EventData*) { return kFrontEndOptionsCount; }

int OnGUIEventOptionsEntries(GUIObject* object, int32_t, EventData* data) {
    auto* entry = static_cast<GUIMenuEntryEventData*>(data);
    GUIMenu* menu = GUIMenu::From(object);
    // The text comes from the menu's own record of the entry; without a record the event's text is
    // left alone.
    GUIMenuEntry* record = menu && entry ? menu->GetEntry(entry->entryIndex) : nullptr;
    if (record && entry)
        entry->text = record->displayString.CStr();
    return 1;
}

// Shares the held-key state with the start screen's poll, so an F2 press seen by one caller is no
// longer new to the other.
int32_t FrontEnd_StartPressSlot(int32_t player) { return FrontEndMenusStartPress(player); }

void FrontEndMenusResetForTests() {
    FrontEnd_MenuWords = kFrontEndMenuWordsStart;
    // Only drops the pointers; unlike FrontEnd_ClearPlayers, it releases no device.
    for (QoPad*& p : FrontEnd_Players)
        p = nullptr;
    FrontEnd_Options = SaveOptions{};
    g_frontEndMenusKeyHeld = 0;
}
