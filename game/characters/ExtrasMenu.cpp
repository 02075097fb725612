/*
 * Runs two menu pages over the current cheat list: one prints a line per listed cheat and toggles
 * the selected one, the other dials a six-symbol code and hands it to Cheats_CheckCode. Row 0 of
 * the first page pushes the second; later rows become list indices through ExtrasMenu_EntryOfLine,
 * which skips the same entries as the draw loop, so the line seen is the line switched. Drawing
 * and input both ask ExtrasMenu_CanSwitch, so a dimmed line is also one that refuses. The dial and
 * the accepted result live in g_codeEntry, which drawing only reads.
 */
#include "game/characters/ExtrasMenu.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/GameConfig.h"

#include <cmath>
#include <cstdio>

constinit const char kExtrasMenuCodeLine[] = "Enter Code";
constinit const char kCodeEntryAlphabet[kCodeEntrySymbolCount + 1] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Zeroed symbols and cursor make the dial start at AAAAAA with the first symbol selected.
constinit CodeEntryState g_codeEntry = {};

namespace {

// ---- Layout of the code page ----
constexpr float kCodeTextScale = 0.6f;
constexpr float kCodeHeadingY = 0.35f;
constexpr float kCodeResultY = -0.4f;
constexpr float kCodeBlinkPeriod = 0.5f;
constexpr float kCodeBlinkOn = 0.2f;  // the result shows while timer mod 0.5 >= 0.2
// Six symbols 0.125 apart are centred on x = 0: the last sits at -0.3125 + 5 * 0.125 = 0.3125.
constexpr float kCodeFirstX = -0.3125f;
constexpr float kCodeStepX = 0.125f;
constexpr float kCodeDepth = 1.0f;
constexpr float kCodeWobble = 0.0035f;
constexpr float kCodeWobblePeriodX = 2.5685f;
constexpr float kCodeWobblePeriodY = 4.283945f;
constexpr int32_t kCodeWobblePhaseStep = 10922;  // 60 degrees per symbol
constexpr float kCodeCursorScale = 1.275f;
constexpr float kCodeSymbolScale = 0.85f;
constexpr float kCodeArrowUp = 0.19125f;
constexpr float kCodeArrowDown = 0.1275f;
constexpr float kCodePulsePeriod = 0.5f;
constexpr uint8_t kCodeSymbolAlpha = 96;
constexpr int32_t kJustifyCentre = 1;
constexpr uint8_t kCodeColour[3] = {255, 255, 255};
constexpr uint8_t kCodeCursorColour[3] = {255, 191, 0};

// ---- The extras page ----
constexpr float kFadeFull = 0.15f;
constexpr float kFadeNone = 0.6f;
constexpr float kLineDimmed = 0.5f;
// Line colours by the cheat's group.
constexpr ApiMenuColour kColourCodeLine = {255, 255, 255};
constexpr ApiMenuColour kColourAlwaysAvailable = {0, 191, 255};
constexpr ApiMenuColour kColourScore = {255, 215, 0};
constexpr ApiMenuColour kColourOther = {255, 255, 255};
constexpr ApiMenuColour kColourRedSlab = {255, 63, 63};
constexpr uint32_t kCheatScoreBits =
    kCheatScoreX2 | kCheatScoreX3 | kCheatScoreX4 | kCheatScoreX6 | kCheatScoreX8 | kCheatScoreX10;

// n mod count, never negative.
int32_t Wrap(int32_t n, int32_t count) { return ((n % count) + count) % count; }

// A 16-bit angle that turns once per period of the clock, plus a phase.
int32_t CycleAngle(float seconds, float period, int32_t phase) {
    const float turns = std::fmod(seconds / period, 1.0f);
    // A quarter of a period gives 16384. A negative clock leaves the phase alone, and the sum is
    // not wrapped here, so it can pass 65535 for the later symbols.
    return (turns >= 0.0f ? static_cast<int32_t>(turns * 65536.0f) : 0) + phase;
}

void PrintCode(const char* text, float x, float y, float scale, const uint8_t* colour,
               uint8_t alpha) {
    ApiText_Print(text, x, y, kCodeDepth, scale, scale, 0, kJustifyCentre, colour[0], colour[1],
                  colour[2], alpha);
}

// Drawing, row lookup and counting must share this one filter, or rows would drift away from the
// entries they show.
bool Listed(const CheatEntry& e) {
    return !(e.record->flags & (kCheatSuitUpgrade | kCheatUnlisted));
}

int32_t CurrentLevel() { return WorldInfo_Current ? WorldInfo_Current->levelIndex : -1; }

bool Available(int32_t index, const CheatEntry& e) {
    return Cheats_IsUnlocked(index) || (e.record->flags & kCheatAlwaysAvailable);
}

ApiMenuColour GroupColour(const CheatEntry& e) {
    // The order of the tests is the precedence: a score cheat that is always available is blue,
    // and a score cheat with an area is gold, not red.
    const uint32_t flags = e.record->flags;
    if (flags & kCheatAlwaysAvailable)
        return kColourAlwaysAvailable;
    if (flags & kCheatScoreBits)
        return kColourScore;
    return e.area >= 0 ? kColourRedSlab : kColourOther;
}

uint8_t LineAlpha(float alpha, float distance) {
    const float a = static_cast<float>(ApiMenu_Alpha) * alpha * ExtrasMenu_LineFade(distance);
    // The clamp comes before the cast because converting a float outside the range of uint8_t is
    // undefined.
    return static_cast<uint8_t>(a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a));
}

// The players' characters take the heart limit the extra-hearts cheat sets
// (their health is cut to it when it falls).
void ReapplyHeartLimits(const CheatRecord* record) {
    const int32_t limit = Cheats_IsActive(record) ? GameRules.heartsExtraMax : GameRules.heartsMax;
    // Health is a byte, so the limit is held to 1 to 255; a rule of 300 would otherwise wrap to
    // 44.
    const uint8_t maxHealth = static_cast<uint8_t>(limit < 1 ? 1 : (limit > 255 ? 255 : limit));
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || !(ch->charFlags & kCharFlagPlayerControlled))
            continue;
        ch->maxHealth = maxHealth;
        if (ch->health > maxHealth)
            ch->health = maxHealth;
    }
}

}  // namespace

// ---- The code-entry page ----------------------------------------------------

void CodeEntry_Open(ApiMenuPageState*) {
    // The timer runs only in CodeEntry_Input, so a result left unfinished on closing would blink
    // again at the next opening.
    g_codeEntry.result = nullptr;
    g_codeEntry.resultTimer = 0.0f;
}

void CodeEntry_Input(ApiMenuPageState* page) {
    CodeEntryState& s = g_codeEntry;
    // This runs before the page check, so the result ages even without a page. The timer may end
    // slightly below 0, which counts as finished.
    if (s.resultTimer > 0.0f)
        s.resultTimer -= QoFrameTime;
    if (!page)
        return;
    const int32_t cursor = Wrap(s.cursor, kCodeEntryLength);
    // One call acts on one press: accept beats back, back beats the cursor, and the cursor beats
    // the dial. Right wins over left, and up over down.
    if (page->accept) {
        char code[kCodeEntryLength + 1];
        // Symbols 0, 1, 25, 26, 27, 35 spell ABZ019; the modulo keeps the index inside the
        // alphabet.
        for (int32_t i = 0; i < kCodeEntryLength; ++i)
            code[i] = kCodeEntryAlphabet[s.symbols[i] % kCodeEntrySymbolCount];
        code[kCodeEntryLength] = '\0';
        const char* text = nullptr;
        if (Cheats_CheckCode(code, &text)) {
            // A code can be accepted with no text. The result still becomes non-null, since
            // CodeEntry_Draw takes null as nothing to show. Only the pointer is kept, so the text
            // must stay valid while it shows.
            s.result = text ? text : "";
            s.resultTimer = kCodeEntryResultTime;
            Sfx_Play(kCodeEntryAcceptSound, nullptr, 0);
            Sfx_Play(kCodeEntryAcceptSound2, nullptr, 0);
        } else {
            Sfx_Play(kExtrasMenuRefusedSound, nullptr, 0);
        }
    } else if (page->back) {
        ApiMenu_PopPage();
    } else if (page->left || page->right) {
        // Left from position 0 gives Wrap(-1, 6) = 5, the last symbol.
        s.cursor = Wrap(cursor + (page->right ? 1 : -1), kCodeEntryLength);
        Sfx_Play(kCodeEntryDialSound, nullptr, 0);
    } else if (page->up || page->down) {
        // The step is taken in int32_t so that down from A gives -1 and wraps to 35, a 9. Narrowed
        // to a byte first, -1 would be 255 and wrap to 3, a D.
        const int32_t symbol = s.symbols[cursor] + (page->up ? 1 : -1);
        s.symbols[cursor] = static_cast<uint8_t>(Wrap(symbol, kCodeEntrySymbolCount));
        Sfx_Play(kCodeEntryDialSound, nullptr, 0);
    }
}

void CodeEntry_Draw(ApiMenuPageState*) {
    if (g_saveService.messageDrawer && g_saveService.messageDrawer())
        return;
    const CodeEntryState& s = g_codeEntry;
    // As the timer falls, each half second shows the text for 0.3 s and then hides it for 0.2 s:
    // 4.9 leaves 0.4 and shows, 4.6 leaves 0.1 and does not.
    if (s.result && s.resultTimer > 0.0f &&
        std::fmod(s.resultTimer, kCodeBlinkPeriod) >= kCodeBlinkOn) {
        PrintCode(g_zuboapiText.GetText(kCodeEntryAcceptedText), 0.0f, kCodeHeadingY,
                  kCodeTextScale, kCodeColour, 128);
        PrintCode(s.result, 0.0f, kCodeResultY, kCodeTextScale, kCodeColour, 128);
    }
    const float clock = QoUnpausedTime;
    const int32_t cursor = Wrap(s.cursor, kCodeEntryLength);
    for (int32_t i = 0; i < kCodeEntryLength; ++i) {
        // Each symbol runs a sixth of a turn ahead of its left neighbour, so the row ripples
        // instead of moving as one block.
        const int32_t phase = kCodeWobblePhaseStep * i;
        const float x = kCodeFirstX + kCodeStepX * static_cast<float>(i) +
                        kCodeWobble * QoSinAng(CycleAngle(clock, kCodeWobblePeriodX, phase));
        const float y = kCodeWobble * QoSinAng(CycleAngle(clock, kCodeWobblePeriodY, phase));
        const char symbol[2] = {kCodeEntryAlphabet[s.symbols[i] % kCodeEntrySymbolCount], '\0'};
        if (i != cursor) {
            PrintCode(symbol, x, y, kCodeSymbolScale, kCodeColour, kCodeSymbolAlpha);
            continue;
        }
        // The pulse swings between 0.6 and 1.0, which gives an alpha of 76 to 128.
        const float pulse = 0.8f + 0.2f * QoSinAng(CycleAngle(clock, kCodePulsePeriod, 0));
        const uint8_t alpha = static_cast<uint8_t>(pulse * 128.0f);
        PrintCode(symbol, x, y, kCodeCursorScale, kCodeCursorColour, alpha);
        PrintCode("^", x, y + kCodeArrowUp, kCodeSymbolScale, kCodeCursorColour, alpha);
        PrintCode("v", x, y - kCodeArrowDown, kCodeSymbolScale, kCodeCursorColour, alpha);
    }
}

// ---- The extras page --------------------------------------------------------

float ExtrasMenu_LineFade(float distance) {
    const float d = std::fabs(distance);
    if (d <= kFadeFull)
        return 1.0f;
    if (d >= kFadeNone)
        return 0.0f;
    // A distance of 0.375 gives 1 - 0.225 / 0.45 = 0.5. With the page's line step, five lines show
    // on either side of the selected one; the sixth, at 0.63984, is gone.
    return 1.0f - (d - kFadeFull) / (kFadeNone - kFadeFull);
}

int32_t ExtrasMenu_EntryOfLine(int32_t line) {
    const CheatList* list = Cheats_Current;
    int32_t n = 0;
    for (int32_t i = 0; line > 0 && list->entries && i < list->count; ++i)
        if (Listed(list->entries[i]) && ++n == line)
            return i;
    return -1;
}

int32_t ExtrasMenu_ListedCount() {
    const CheatList* list = Cheats_Current;
    int32_t n = 0;
    for (int32_t i = 0; list->entries && i < list->count; ++i)
        n += Listed(list->entries[i]) ? 1 : 0;
    return n;
}

bool ExtrasMenu_CanSwitch(int32_t index) {
    const CheatList* list = Cheats_Current;
    if (!list->entries || index < 0 || index >= list->count)
        return false;
    const CheatEntry& e = list->entries[index];
    if (!Available(index, e))
        return false;
    // A true Cheats_AllowedInArea is what refuses a coin cheat here; cheats without the coin flag
    // do not depend on the level.
    return !(e.record->flags & kCheatCoins) || !Cheats_AllowedInArea(CurrentLevel());
}

void ExtrasMenu_Draw(ApiMenuPageState* page) {
    const int32_t row = page ? page->row : 0;
    // The list moves so that the selected row sits at the page centre.
    const float top = static_cast<float>(row) * kExtrasMenuLineStep;
    if (page)
        page->entryY = top;
    ApiMenu_SetEntryColour(kColourCodeLine);
    ApiMenu_PrintEntry(page, kExtrasMenuCodeLine, LineAlpha(1.0f, top));

    const CheatList* list = Cheats_Current;
    int32_t line = 0;
    char text[160];
    for (int32_t i = 0; list->entries && i < list->count; ++i) {
        const CheatEntry& e = list->entries[i];
        if (!Listed(e))
            continue;
        ++line;
        const float y = top - static_cast<float>(line) * kExtrasMenuLineStep;
        float alpha = 1.0f;
        if (Available(i, e)) {
            const CheatRecord* r = e.record;
            const int32_t onOff = Cheats_IsActive(r) ? kExtrasMenuOnText : kExtrasMenuOffText;
            std::snprintf(text, sizeof text, "%s: %s", r->displayText ? r->displayText : r->key,
                          g_zuboapiText.GetText(onOff));
            // An unlocked coin cheat can be barred by the level; it keeps its on or off state in
            // the text and is only dimmed.
            if (!ExtrasMenu_CanSwitch(i))
                alpha = kLineDimmed;
        } else if (e.area >= 0) {
            // The number shown is one above the returned one, so 0 reads as 1.
            const int32_t number = Cheats_DisplayNumber(e.order, 0) + 1;
            std::snprintf(text, sizeof text, "%s %i: %s",
                          g_zuboapiText.GetText(kExtrasMenuSlabText), number,
                          g_zuboapiText.GetText(kExtrasMenuLockedText));
            alpha = kLineDimmed;
        } else {
            std::snprintf(text, sizeof text, "%s", g_zuboapiText.GetText(kExtrasMenuLockedText));
            alpha = kLineDimmed;
        }
        ApiMenu_SetEntryColour(GroupColour(e));
        ApiMenu_PrintEntry(page, text, LineAlpha(alpha, y));
    }
}

void ExtrasMenu_Input(ApiMenuPageState* page) {
    if (!page)
        return;
    if (page->accept) {
        if (page->row == 0) {
            // The push can yield null; this page then stays and the refusal sound plays.
            const bool pushed = ApiMenu_PushPage(kCodeEntryPage, 0) != nullptr;
            Sfx_Play(pushed ? kExtrasMenuSwitchSound : kExtrasMenuRefusedSound, nullptr, 0);
            return;
        }
        const int32_t index = ExtrasMenu_EntryOfLine(page->row);
        if (index < 0 || !ExtrasMenu_CanSwitch(index)) {
            Sfx_Play(kExtrasMenuRefusedSound, nullptr, 0);
            return;
        }
        const CheatRecord* record = Cheats_Current->entries[index].record;
        Cheats_SetActive(record, Cheats_IsActive(record) ? 0 : 1);
        // The limits are reapplied after the switch because ReapplyHeartLimits reads the cheat's
        // new state.
        if (QoStrICmp(record->key, kCheatExtraHeartsKey) == 0)
            ReapplyHeartLimits(record);
        Sfx_Play(kExtrasMenuSwitchSound, nullptr, 0);
    } else if (page->back) {
        ApiMenu_PopPage();
        Sfx_Play(kExtrasMenuCloseSound, nullptr, 0);
    }
}

// Unlike CodeEntry_Open, this also clears the dialled symbols and the cursor.
void ExtrasMenuResetForTests() { g_codeEntry = CodeEntryState{}; }
