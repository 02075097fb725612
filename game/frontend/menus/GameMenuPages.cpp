/*
 * Defines the table of menu pages and drives the menu layer from GameMenus_Update. Each update
 * gathers facts about the level, page and players, picks whose input steers the page, hands that
 * input to ApiMenu_Update, and compares the selection with the previous update's to add a move
 * sound. Sounds are marked as bits first and played together at the end. The drawing helpers for
 * save slots, hints and player icons stand apart from that path and read the menu settings and
 * shared facts directly.
 */
#include "game/frontend/menus/GameMenuPages.h"

#include "game/frontend/menus/PausePages.h"
#include "game/frontend/menus/TitlePages.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/characters/ExtrasMenu.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/CharIcons.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressHudSeams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Pages whose owners come later: each notes its name when it runs.
#define MENUPAGE_PLACEHOLDER(Name) \
    void Name(ApiMenuPageState*) { QoSeamCall(#Name); }
MENUPAGE_PLACEHOLDER(MenuPage_SaveFailedDraw)
MENUPAGE_PLACEHOLDER(MenuPage_SaveFailedUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_LanguagesDraw)
MENUPAGE_PLACEHOLDER(MenuPage_LanguagesUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_HubArcadeDraw)
MENUPAGE_PLACEHOLDER(MenuPage_HubArcadeUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_NoticeDraw)
MENUPAGE_PLACEHOLDER(MenuPage_NoticeUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_ShopComputerEnter)
MENUPAGE_PLACEHOLDER(MenuPage_ShopComputerUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_CurioShopDraw)
MENUPAGE_PLACEHOLDER(MenuPage_CurioShopUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_CurioQuestionDraw)
MENUPAGE_PLACEHOLDER(MenuPage_CurioQuestionUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_HubPageDraw)
MENUPAGE_PLACEHOLDER(MenuPage_HubPageUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_CreditsUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_VictoryScoreDraw)
MENUPAGE_PLACEHOLDER(MenuPage_VictoryTextDraw)
MENUPAGE_PLACEHOLDER(MenuPage_VictoryUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_DoorSaveDraw)
MENUPAGE_PLACEHOLDER(MenuPage_DoorSaveUpdate)
MENUPAGE_PLACEHOLDER(MenuPage_RewardsDraw)
MENUPAGE_PLACEHOLDER(MenuPage_RewardsUpdate)
#undef MENUPAGE_PLACEHOLDER

void MenuPage_PlayerIcons(ApiMenuPageState* state) { GameMenus_DrawPlayerIcons(state); }

// A row: id, callbacks, remembered column and row, prompts, GUI driven.
constexpr ApiMenuPageDef MenuPageRow(int32_t id, ApiMenuPageFn enter, ApiMenuPageFn draw,
                                     ApiMenuPageFn update, ApiMenuPageFn exit, bool gui,
                                     bool remembered = false, bool accept = false,
                                     bool back = false) {
    // One value fills both remembered fields: 0 for a page that keeps its place, such as row 4,
    // and -1 for one that does not.
    const int16_t kept = remembered ? 0 : -1;
    // The fields are filled by position, so reordering ApiMenuPageDef would shift values, and
    // neighbours of the same type would swap without a compile error.
    return {id, enter,           draw,          update,  exit,        kept, kept,
            0,  uint8_t(accept), uint8_t(back), nullptr, uint8_t(gui)};
}

// Length of one full colour pulse, in the units of ApiMenu_Settings.menuTime.
constexpr float kMenuHintPeriod = 0.5f;

}  // namespace

// The rows with a literal id sit at the index equal to that id, so a new page goes just before the
// closing row and kGameMenuPageRows must grow with it. A bound that is too small fails to compile;
// one too large leaves extra zeroed rows at the end. Several ids share callbacks: 21 to 26 use one
// hub pair and 27 to 31 one builder result pair.
constinit const ApiMenuPageDef GameMenuPages[kGameMenuPageRows] = {
    MenuPageRow(0, TitlePage_Enter, TitlePage_Draw, TitlePage_Update, nullptr, false),
    MenuPageRow(1, TitleMenuPage_Enter, TitleMenuPage_Draw, TitleMenuPage_Update, nullptr, false,
                false, true),
    MenuPageRow(2, PausePage_Enter, PausePage_Draw, PausePage_Update, nullptr, true),
    MenuPageRow(3, nullptr, QuestionPage_Draw, QuestionPage_Update, nullptr, true),
    MenuPageRow(4, OptionsPage_Enter, OptionsPage_Draw, OptionsPage_Update, OptionsPage_Exit, true,
                true, true, true),
    // The customiser's character pages keep their owner's bodies.
    MenuPageRow(kExtrasMenuPage, nullptr, ExtrasMenu_Draw, ExtrasMenu_Input, nullptr, true, true),
    MenuPageRow(kCodeEntryPage, CodeEntry_Open, CodeEntry_Draw, CodeEntry_Input, nullptr, true,
                true),
    MenuPageRow(7, nullptr, QuitPage_Draw, QuitPage_Update, nullptr, true),
    MenuPageRow(8, BuiltSavePage_Enter, BuiltSavePage_Draw, BuiltSavePage_Update, nullptr, true),
    MenuPageRow(9, SaveLeavePage_Enter, nullptr, SaveLeavePage_Update, nullptr, true),
    MenuPageRow(10, LeavePage_Enter, nullptr, nullptr, nullptr, true),
    MenuPageRow(11, nullptr, MenuPage_SaveFailedDraw, MenuPage_SaveFailedUpdate, nullptr, true,
                false, true),
    MenuPageRow(12, nullptr, MenuPage_LanguagesDraw, MenuPage_LanguagesUpdate, nullptr, false,
                true),
    MenuPageRow(13, nullptr, ArcadeResultPage_Draw, ArcadeResultPage_Update, nullptr, true),
    MenuPageRow(14, nullptr, BountyResultPage_Draw, BountyResultPage_Update, nullptr, true),
    // The game flow's page: its body stays the flow's (empty so far).
    MenuPageRow(15, nullptr, nullptr, nullptr, nullptr, true),
    MenuPageRow(16, nullptr, MenuPage_HubArcadeDraw, MenuPage_HubArcadeUpdate, nullptr, true),
    MenuPageRow(17, nullptr, MenuPage_NoticeDraw, MenuPage_NoticeUpdate, nullptr, true),
    MenuPageRow(18, MenuPage_ShopComputerEnter, MenuPage_PlayerIcons, MenuPage_ShopComputerUpdate,
                nullptr, true),
    MenuPageRow(19, nullptr, MenuPage_CurioShopDraw, MenuPage_CurioShopUpdate, nullptr, true),
    MenuPageRow(20, nullptr, MenuPage_CurioQuestionDraw, MenuPage_CurioQuestionUpdate, nullptr,
                true),
    MenuPageRow(21, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(22, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(23, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(24, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(25, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(26, nullptr, MenuPage_HubPageDraw, MenuPage_HubPageUpdate, nullptr, true),
    MenuPageRow(27, nullptr, BuilderResultPage_Draw, BuilderResultPage_Update, nullptr, true),
    MenuPageRow(28, nullptr, BuilderResultPage_Draw, BuilderResultPage_Update, nullptr, true),
    MenuPageRow(29, nullptr, BuilderResultPage_Draw, BuilderResultPage_Update, nullptr, true),
    MenuPageRow(30, nullptr, BuilderResultPage_Draw, BuilderResultPage_Update, nullptr, true),
    MenuPageRow(31, nullptr, BuilderResultPage_Draw, BuilderResultPage_Update, nullptr, true),
    MenuPageRow(32, nullptr, nullptr, MenuPage_CreditsUpdate, nullptr, true),
    MenuPageRow(33, nullptr, MenuPage_VictoryScoreDraw, MenuPage_VictoryUpdate, nullptr, true),
    MenuPageRow(34, nullptr, MenuPage_VictoryTextDraw, MenuPage_VictoryUpdate, nullptr, true),
    MenuPageRow(35, nullptr, nullptr, nullptr, nullptr, true),
    MenuPageRow(36, nullptr, MenuPage_DoorSaveDraw, MenuPage_DoorSaveUpdate, nullptr, true),
    MenuPageRow(37, nullptr, MenuPage_RewardsDraw, MenuPage_RewardsUpdate, nullptr, true),
    MenuPageRow(38, AssignPage_Enter, AssignPage_Draw, AssignPage_Update, nullptr, true, true),
    // The end of the table: id 0, all empty.
    MenuPageRow(0, nullptr, nullptr, nullptr, nullptr, false),
};

void GameMenuPages_Register() {
    // The row count passed on includes the closing empty row. GameMenus_DrawSaveSlots goes along
    // as a callback, so its signature is tied to this call.
    ApiMenu_Register(GameMenuPages, kGameMenuPageRows, kGameMenuRegisterValue,
                     GameMenus_DrawSaveSlots, 1, 0);
}

// ---- Menu sounds ----------------------------------------------------------------

constinit uint32_t MenuSound_Pending = 0;

// Marking sets a bit, so asking twice before the next play still gives one sound. Move followed by
// Back leaves 0x5 and plays two.
void MenuSound_Move() { MenuSound_Pending |= 0x1u; }
void MenuSound_Select() { MenuSound_Pending |= 0x2u; }
void MenuSound_Back() { MenuSound_Pending |= 0x4u; }
void MenuSound_Refuse() { MenuSound_Pending |= 0x8u; }

int32_t MenuSound_PlayPending() {
    // Entry i belongs to bit 1 << i, so this order must stay in step with the four setters above.
    static constexpr int32_t kSounds[4] = {kMenuSoundMoveSfx, kMenuSoundSelectSfx,
                                           kMenuSoundBackSfx, kMenuSoundRefuseSfx};
    int32_t played = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (MenuSound_Pending & (1u << i)) {
            Sfx_Play(kSounds[i], nullptr, 0);
            ++played;
        }
    // Cleared after the loop, or the same sounds would play again on the next update.
    MenuSound_Pending = 0;
    return played;
}

// ---- The driver -------------------------------------------------------------------

GameMenuInputOwner GameMenus_InputOwner(const GameMenuInputFacts& f) {
    // The first match wins, so the order of these tests is part of the rule. A pause with a known
    // owner beats everything, even when no level is loaded; a pause whose owner is -1 falls
    // through to the tests below.
    if (f.menuOwnerSet && f.owningPlayer != -1)
        return kMenuInputMenuOwner;
    if (!f.levelLoaded)
        return kMenuInputNoLevel;
    if (f.pageOpen && f.frontEndLevel)
        return kMenuInputFrontEndPage;
    // The credits page needs both players present, while two active characters are enough on any
    // page or none.
    if ((f.creditsPageOpen && f.bothPresent) || f.bothCharactersActive)
        return kMenuInputBothPlayers;
    // Past this test the caller is player 1 or null, which is why the owners chosen below can
    // ignore the caller's record.
    if (!f.callersIsPlayer1)
        return kMenuInputCallers;
    // On the credits level without both players this fails, and the next test excludes that level
    // too, so the answer is the shared input.
    if (f.creditsLevel && f.bothPresent)
        return kMenuInputCreditsPlayer;
    // With gathered facts, two active characters were already caught above, so at most one of the
    // pair is usable here and the choice between them is clear.
    if (!f.creditsLevel && f.bothCharactersExist && (f.player1Usable || f.player2Usable))
        return kMenuInputActivePlayer;
    return kMenuInputCombinedShared;
}

namespace {
// The top page and its selection as the previous update left them; -1 means no page was open.
constinit int32_t g_menuLastPage = -1;
constinit int16_t g_menuLastColumn = 0;
constinit int16_t g_menuLastRow = 0;
// Frames for which the game still counts as the menu layer's driver.
constinit int32_t g_menuDrivenFrames = 0;

bool GameMenuPages_characterUsable(const GameObject* ch) {
    // A missing character is not usable, and one with the held bit set is not usable even while
    // active.
    return ch && (ch->charFlags & kCharFlagActive) && !(ch->controlFlags2 & kCharControl2Held);
}

GameMenuInput GameMenuPages_recordInput(const PadInput* record) {
    // A missing record becomes all-zero input, so callers can pass on whatever lookup they made
    // without a null test.
    if (!record)
        return {};
    return {record->held, record->pressed, record->leftBits, record->leftNewBits};
}

const PadInput* GameMenuPages_playerRecord(int32_t player) {
    // An index outside the slots reads no character and, not being 0, ends up as null.
    const GameObject* ch =
        player >= 0 && player < kPlayerSlots ? PlayerCharacters[player] : nullptr;
    if (ch && ch->input)
        return ch->input;
    // Only player 1 has a pad to fall back on. Player 2 without a character, or with one that has
    // no input, gets null and therefore no input.
    return player == 0 ? &PlayerPads[0] : nullptr;
}

}  // namespace

// Remembers what was last asked of the input layer, so that QoInputSetMenuMode is called on a
// change and not on every update.
constinit int32_t GameMenus_MenuModeOn = 0;
// Rewritten by each update: 1 when the combined shared owner was chosen, otherwise 0.
constinit int32_t GameMenus_SharedInput = 0;
constinit int32_t GameMenus_PlayerCountOverride = 0;

// Takes one snapshot of the globals so that GameMenus_InputOwner can decide from its argument
// alone. A missing world or level simply gives 0 for the facts about the level.
GameMenuInputFacts GameMenus_GatherFacts(const PadInput* caller) {
    GameMenuInputFacts f;
    const WorldInfo* world = WorldInfo_Current;
    const LevelData* level = world ? world->level : nullptr;
    const int32_t page = ApiMenu_CurrentPageId();
    const GameObject* p1 = PlayerCharacters[0];
    const GameObject* p2 = PlayerCharacters[1];
    f.menuOwnerSet = Game_Paused;
    f.owningPlayer = g_gamePause.pausingPlayer;
    f.levelLoaded = level ? 1 : 0;
    // The separate level test keeps a null level from matching a null frontEndLevel.
    f.frontEndLevel = level && level == frontEndLevel ? 1 : 0;
    f.pageOpen = page != -1 ? 1 : 0;
    f.creditsPageOpen = page == kGameMenuCreditsPage ? 1 : 0;
    f.bothPresent = Players_BothPresent();
    f.bothCharactersExist = p1 && p2 ? 1 : 0;
    f.bothCharactersActive =
        p1 && p2 && (p1->charFlags & kCharFlagActive) && (p2->charFlags & kCharFlagActive) ? 1 : 0;
    // A null caller counts as player 1. The comparison is by address, so a copy of player 1's
    // record would be taken for another caller.
    f.callersIsPlayer1 = !caller || caller == GameMenuPages_playerRecord(0) ? 1 : 0;
    // The credits level is known by its exact file name, lower case included.
    f.creditsLevel = level && std::strcmp(level->file, "credits") == 0 ? 1 : 0;
    f.player1Usable = GameMenuPages_characterUsable(p1) ? 1 : 0;
    f.player2Usable = GameMenuPages_characterUsable(p2) ? 1 : 0;
    return f;
}

// Without the front-end flag this is just player 1's record. With it, all pads are merged by OR so
// that either controller can steer: one pad holding 0x1 and another holding 0x4 give 0x5.
GameMenuInput GameMenus_CombinedInput(int32_t frontEnd) {
    GameMenuInput in{};
    if (!frontEnd)
        return GameMenuPages_recordInput(GameMenuPages_playerRecord(0));
    // No framework means no pads to read, so the input stays zero.
    if (!g_gameFramework)
        return in;
    for (const QoPad* pad : g_gameFramework->frameState.pads) {
        if (!pad)
            continue;
        in.held |= pad->state.buttons;
        in.pressed |= pad->state.pressed;
        in.held2 |= pad->state.stickDirs;
        in.pressed2 |= pad->state.stickDirsPressed;
    }
    return in;
}

GameMenuInput GameMenus_InputFor(GameMenuInputOwner owner, const PadInput* caller,
                                 int32_t frontEnd) {
    switch (owner) {
        case kMenuInputMenuOwner:
            return GameMenuPages_recordInput(GameMenuPages_playerRecord(g_gamePause.pausingPlayer));
        case kMenuInputFrontEndPage:
        case kMenuInputCallers:
            // A front-end page can be updated without a caller's record; player 1's stands in for
            // it.
            return GameMenuPages_recordInput(caller ? caller : GameMenuPages_playerRecord(0));
        case kMenuInputCreditsPlayer: {
            // Player 1 comes first. With neither character present the index is still 0, because
            // that player can fall back on PlayerPads[0].
            const int32_t player = PlayerCharacters[0] ? 0 : PlayerCharacters[1] ? 1 : 0;
            return GameMenuPages_recordInput(GameMenuPages_playerRecord(player));
        }
        case kMenuInputActivePlayer: {
            // Testing player 1 alone is enough: this owner is chosen when one of the two is
            // usable, so a failed test leaves player 2.
            const int32_t player = GameMenuPages_characterUsable(PlayerCharacters[0]) ? 0 : 1;
            return GameMenuPages_recordInput(GameMenuPages_playerRecord(player));
        }
        // These owners name no single record and go on to the combined input. With no level loaded
        // the front-end fact is 0, so that case ends up with player 1's record.
        case kMenuInputNoLevel:
        case kMenuInputBothPlayers:
        case kMenuInputCombinedShared:
            break;
    }
    return GameMenus_CombinedInput(frontEnd);
}

// Each call spends one of the two frames granted by GameMenus_Update, so the third call after the
// last update answers 0. Asking more than once per frame uses the grant up sooner.
int32_t GameMenus_DrivesMenu() {
    if (g_menuDrivenFrames <= 0)
        return 0;
    --g_menuDrivenFrames;
    return 1;
}

void GameMenus_Update(const PadInput* inputRecord, int32_t hookFlag) {
    g_menuDrivenFrames = 2;
    // Read before the menu layer runs, since its update may open or close pages. The id is read
    // again afterwards for the sound and level-change steps.
    const int32_t page = ApiMenu_CurrentPageId();
    const WorldInfo* world = WorldInfo_Current;
    const LevelData* level = world ? world->level : nullptr;
    // 1. The level's menu hook.
    if (hookFlag && level)
        QoSeamCall("Level_MenuHook");
    // 2. The controllers' menu mode.
    const GameMenuInputFacts facts = GameMenus_GatherFacts(inputRecord);
    // The front-end and hub levels want menu mode all the time; other levels want it only while a
    // page is open.
    const bool menuWanted = facts.frontEndLevel || WorldInfo_IsHubLevel(world) || facts.pageOpen;
    if (menuWanted && !GameMenus_MenuModeOn) {
        QoInputSetMenuMode(1);
        GameMenus_MenuModeOn = 1;
    } else if (!menuWanted && GameMenus_MenuModeOn) {
        QoInputSetPromptDevice(255);
        QoInputSetMenuMode(0);
        GameMenus_MenuModeOn = 0;
        // An override lasts no longer than the menu mode it was set under.
        GameMenus_PlayerCountOverride = 0;
    }
    // 3. Whose input steers the page.
    const GameMenuInputOwner owner = GameMenus_InputOwner(facts);
    GameMenus_SharedInput = owner == kMenuInputCombinedShared ? 1 : 0;
    GameMenuInput in = GameMenus_InputFor(owner, inputRecord, facts.frontEndLevel);
    // 4, 5. The menu layer's update, unless something holds it back.
    const bool changePending = nextLevel != nullptr || levelExitRequested != 0;
    // A fade, a pending level change or either menu block stops the page from updating. The result
    // then stays 0, so step 7 cannot resume the game on such a frame.
    const bool held = Fade_GetLevel() != 0.0f || changePending || g_gameFlow.menuBlocks[0] ||
                      g_gameFlow.menuBlocks[1];
    int32_t result = 0;
    if (!held) {
        // Early in the level the title menu gets empty input, but the layer is still updated and
        // receives its frame time. A button held over from before therefore does nothing until the
        // quiet time has passed.
        if (page == kGameMenuTitleMenuPage && GameClock_Level.time < kTitleMenuQuietTime)
            in = {};
        result = ApiMenu_Update(in.held, in.pressed, in.held2, in.pressed2, GameFrameTime,
                                kGameMenuAcceptMask, kGameMenuBackMask, kGameMenuThirdMask,
                                kGameMenuFourthMask);
    }
    // 6. The move sound: the selection moved on the same page and the page
    // chose no sound of its own this frame.
    const int32_t nowPage = ApiMenu_CurrentPageId();
    const ApiMenuPageState* top = nowPage != -1 ? ApiMenu_TopPage() : nullptr;
    // Going from row 2 to row 3 on one page marks the move sound. If the page marked its own
    // sound, say 0x2 for select, the move stays silent, and so does arriving on a different page,
    // because the ids differ.
    if (top && nowPage == g_menuLastPage && MenuSound_Pending == 0 &&
        (top->column != g_menuLastColumn || top->row != g_menuLastRow))
        MenuSound_Move();
    // Stored even when the update was held back or the move was silent, so the next comparison
    // looks back exactly one update.
    g_menuLastPage = nowPage;
    g_menuLastColumn = top ? top->column : 0;
    g_menuLastRow = top ? top->row : 0;
    // 7. A page closed under a menu owner resumes the game.
    if (result == 1 && facts.menuOwnerSet)
        Game_Unpause(1, 1);
    // 8. Leaving a level started from the front end with a page open reloads.
    if (nowPage != -1 && changePending && g_gameFlow.levelFromFrontEnd)
        g_gameFlow.levelChangeReload = 1;
    // Kept last so that sounds marked by the page and by the move test go out in the same update.
    // It also runs when the page is held back, so sounds marked elsewhere are not delayed.
    MenuSound_PlayPending();
}

// ---- Drawing -------------------------------------------------------------------------

constinit SaveSlotFacts GameMenus_SaveSlots = {};
// Serves as the print buffer for a slot's second line and keeps the most recent one; each slot
// drawn overwrites it.
constinit char GameMenus_LastSlotLine[64] = {};

void GameMenus_DrawSaveSlots(ApiMenuPageState* state, float y) {
    static constexpr float kColumns[3] = {-0.5f, 0.0f, 0.5f};
    for (int32_t slot = 0; slot < 6; ++slot) {
        const int32_t column = slot % 3;
        // Six slots make two lines of three. Slot 4, for instance, is column 1 of the second line,
        // at x 0 and y - 0.05.
        const float rowY = slot < 3 ? y + 0.3f : y - 0.05f;
        // For selection the slots are one menu row with columns 0 to 5, although they are drawn on
        // two lines, so slot 4 lights up at column 4. A null state highlights nothing.
        const bool highlighted = state && state->row == state->rowMin && state->column == slot;
        GameMenus_DrawSaveSlot(kColumns[column], rowY, highlighted ? 1 : 0, slot);
    }
}

int32_t GameMenus_EmptySlotText(int64_t spaceValue) {
    // A value equal to the limit still gets text 21; only a larger one gets 22.
    return spaceValue > kSaveSpaceLimit ? 22 : 21;
}

void GameMenus_DrawSaveSlot(float x, float y, int32_t highlighted, int32_t slot) {
    const SaveSlotFacts& s = GameMenus_SaveSlots;
    char title[64];
    // Slot -1 is the game in progress: it has its own title without a number, always counts as
    // used, and takes its completion from currentCompletion. The other slots are shown counting
    // from 1.
    if (slot == -1)
        std::snprintf(title, sizeof title, "%s", g_zuboapiText.GetText(19));
    else
        std::snprintf(title, sizeof title, "%s %i", g_zuboapiText.GetText(18), slot + 1);
    // A highlighted slot alternates between the highlight and entry colours as the menu's blink
    // changes.
    const bool lit = highlighted && ApiMenu_BlinkOn;
    const ApiMenuColour c = lit ? ApiMenu_Settings.highlightA : ApiMenu_Settings.entry;
    constexpr float kLine = 0.10664f;
    ApiText_Print(title, x, y + 1.5f * kLine, 1.0f, 0.375f, 0.375f, 0, 0x4, c.red, c.green, c.blue,
                  128);
    // The range test comes before the lookup, so an index outside 0 to 5, other than -1, is drawn
    // as empty.
    const bool used = slot == -1 || (slot >= 0 && slot < 6 && s.used[slot]);
    if (!used) {
        std::snprintf(GameMenus_LastSlotLine, sizeof GameMenus_LastSlotLine, "%s",
                      g_zuboapiText.GetText(GameMenus_EmptySlotText(s.spaceValue)));
        ApiText_PrintWrapped(GameMenus_LastSlotLine, x, y - 0.5f * kLine, 1.0f, 0.45f, 0.45f, 0,
                             0x4, c.red, c.green, c.blue, 0.45f, 0, nullptr, 0, 128, 0);
        return;
    }
    const int32_t count = slot == -1 ? s.currentCompletion : s.completion[slot];
    // A total of 0 gives 0.0% instead of a division by zero. With 45 of 60 the result is 45 * 100
    // / 60, shown as 75.0%.
    const float percent =
        s.completionTotal > 0 ? float(count) * 100.0f / float(s.completionTotal) : 0.0f;
    std::snprintf(GameMenus_LastSlotLine, sizeof GameMenus_LastSlotLine, "%.1f%%", percent);
    ApiText_Print(GameMenus_LastSlotLine, x, y - 0.5f * kLine, 1.0f, 0.375f, 0.375f, 0, 0x4, c.red,
                  c.green, c.blue, 128);
}

void GameMenus_DrawPulsingHint(const char* text, ApiMenuPageState* state, float lineOffset,
                               int32_t level) {
    if (!text || !state)
        return;
    constexpr float kLine = 0.10664f;
    // The remainder brings the running time into one period, then scales it to 0 up to 1. At
    // menuTime 1.125 the remainder is 0.125 and the phase 0.25, which becomes angle 16384 below.
    const float phase = std::fmod(ApiMenu_Settings.menuTime, kMenuHintPeriod) / kMenuHintPeriod;
    // Moves the sine from -1..1 to 0..1 so it can serve as a mixing weight; a sine of 0 gives an
    // even mix.
    const float s = QoSinAng(int(phase * 65536.0f)) * 0.5f + 0.5f;
    const ApiMenuColour a = ApiMenu_Settings.highlightA, b = ApiMenu_Settings.highlightB;
    // The difference is taken in float, so a channel may fall as well as rise: from 200 to 100
    // with a weight of 0.5 gives 150.
    const auto mix = [s](uint8_t p, uint8_t q) { return uint8_t(float(p) + (float(q) - p) * s); };
    // The level flag makes the base offset two lines instead of one, and lineOffset is counted in
    // the same line height. Level 1 with a lineOffset of -1 thus ends one line from entryY.
    const float y = state->entryY + kLine * (level ? 2.0f : 1.0f) + kLine * lineOffset;
    const auto alpha = uint8_t(float(ApiMenu_Settings.menuAlpha) * 128.0f / 128.0f);
    ApiText_PrintWrapped(text, state->entryX, y, 1.0f, 0.375f, 0.375f, 0, 0x4, mix(a.red, b.red),
                         mix(a.green, b.green), mix(a.blue, b.blue), 1.7f, 0, nullptr, 0, alpha, 0);
}

void GameMenus_DrawPlayerIcons(ApiMenuPageState*) {
    if (ApiText_Counting)
        return;
    // Player 1 at the top left, player 2 at the top right, each with its
    // icon frame; an absent player's icon at half size and opacity.
    static constexpr float kIconX[2] = {-0.775f, 0.775f};
    static constexpr int32_t kIconFrame[2] = {155, 154};
    for (int32_t player = 0; player < 2; ++player) {
        const GameObject* ch = PlayerCharacters[player];
        // The factor depends on the player-controlled flag, not on the character alone: a
        // character without the flag keeps its own icon at half size and opacity, and a missing
        // one is drawn as type -1.
        const float factor = ch && (ch->charFlags & kCharFlagPlayerControlled) ? 1.0f : 0.5f;
        Icons_DrawCharacter(ch ? ch->typeIndex : -1, nullptr, kIconX[player], 0.745f, 0.0f, 0.16f,
                            kIconFrame[player], factor, factor, true, nullptr, false);
    }
}

void GameMenuPagesResetForTests() {
    MenuSound_Pending = 0;
    // These must repeat the initial values above; -1 in particular keeps the first page opened
    // after a reset from counting as a move.
    g_menuLastPage = -1;
    g_menuLastColumn = g_menuLastRow = 0;
    g_menuDrivenFrames = 0;
    GameMenus_MenuModeOn = GameMenus_SharedInput = GameMenus_PlayerCountOverride = 0;
    GameMenus_SaveSlots = {};
    // Ending the text at its first byte is enough to make it read as empty.
    GameMenus_LastSlotLine[0] = 0;
}
