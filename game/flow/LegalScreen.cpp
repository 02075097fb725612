// The boot screens the game thing runs in its first state while the
// permanent data loads: the legal page, the start cutscene and the pulsing
// loading text.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/hud/HudSeams.h"
#include "game/hud/SmallHelpers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kLoadingTextPeriod = 0.5f;

// The frames the legal screen has waited for its page's clip.
constinit int32_t g_legalScreenFrames = 0;

// An alpha held to 0 to 255.
uint8_t LegalAlpha(int32_t alpha) { return uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha); }

// White with the alpha, 0xAARRGGBB.
// White with the alpha, 0xAARRGGBB.
uint32_t LegalWhite(int32_t alpha) { return uint32_t(LegalAlpha(alpha)) << 24 | 0xFFFFFFu; }

bool LegalDataLoaded() { return PermData_Loaded.load(std::memory_order_acquire) == 1; }

}  // namespace

void LegalScreen_SetState(int32_t state) {
    switch (state) {
        case 1:
            if (g_gameGUIThing)
                g_gameGUIThing->engine.SetLanguagePlatform(ZuboapiText_GetLanguage(), 7);
            break;
        case 2:
            g_legalScreenFrames = 0;
            if (g_gameGUIThing)
                g_gameGUIThing->engine.ShowPage("Legal", 0, 0, kGUIResetAll, 0);
            break;
        case 4:
            if (PermLoad_FrameFlush == 1)
                Framework_RunEmptyFrames(2);
            StartCutscene_Close();
            break;
        case 5:
            if (Game_BackgroundLoading)
                PermLoad_FrameFlush = 0;
            PermRequestGameState(4);
            break;
        default:
            break;
    }
    LegalScreen_State = state;
}

int32_t LegalScreen_Update() {
    switch (LegalScreen_State) {
        case 0:
            LegalScreen_SetState(1);
            break;
        case 1:
            // A legal page that could not load has its clip counted done.
            if (LegalScreen_Collection.load(std::memory_order_acquire))
                LegalScreen_SetState(2);
            else if (LegalScreen_ClipFinished.load(std::memory_order_acquire))
                LegalScreen_State = 2;
            break;
        case 2:
            if (LegalScreen_ClipFinished.load(std::memory_order_acquire))
                LegalScreen_State = 3;
            else
                ++g_legalScreenFrames;
            break;
        case 3:
            if (StartCutscene_State == kStartCutsceneFinished || StartCutscene_Off)
                LegalScreen_SetState(4);
            else
                StartCutscene_Update(Boot_JoinedPlayer && LegalDataLoaded() ? 1 : 0);
            break;
        case 4:
            if (LegalDataLoaded()) {
                LegalScreen_SetState(5);
                // The permanent data is in place: the saved profile can be
                // checked against it.
                SaveGame_LoadAtStart();
                return 4;
            }
            break;
        default:
            break;
    }
    return -1;
}

void LegalScreen_ClipDone() {
    if (LegalScreen_State == 2 && !LegalScreen_ClipFinished.load(std::memory_order_acquire)) {
        char line[96];
        std::snprintf(line, sizeof line, "legal screen: the legal page played %d frames\n",
                      int(g_legalScreenFrames));
        QoDebugPrint(line);
    }
    LegalScreen_ClipFinished.store(1, std::memory_order_release);
}

void LegalScreen_Draw() {
    const int32_t state = LegalScreen_State;
    if (state == 3) {
        StartCutscene_Draw();
        return;
    }
    if ((state != 4 && state != 5) || !StartCutscene_Off || GameLoadingIcon_Showing() ||
        GameVariant == 2)
        return;
    LegalScreen_TextClock += GameFrameTime;
    const float t = std::fmod(LegalScreen_TextClock, kLoadingTextPeriod);
    const float s = QoSinAng(int(2.0f * t * 65536.0f));
    const int32_t alpha = int32_t((s * 0.25f + 0.75f) * 64.0f);
    ApiText_Print(g_zuboapiText.GetText(17), 0.0f, -0.745f, 1.0f, 0.5f, 0.5f, 0, 0, 255, 255, 255,
                  LegalAlpha(alpha));
}

void PlayerAssign_DrawBackdrop(void*, void*, float fade) {
    // A fade outside 0 to 255/32 (or not a number) is held to that range.
    const float alpha = fade > 0.0f ? std::fmin(fade * 32.0f, 255.0f) : 0.0f;
    // The 640 by 226 screen in sixteenths.
    ScreenOverlay_DrawRect(ScreenOverlay_Materials[0], 0.0f, 0.0f, 10240.0f, 3616.0f,
                           LegalWhite(int32_t(alpha)));
}
