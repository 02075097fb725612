// The game's hooks into the shared text code: the button words of its texts
// and the banner layout of each language.
#pragma once

#include <cstdint>

// Rewrites a button token's word in place (the GUI's 16-character word
// buffer), compared whole and without regard to case: "tag" "triangle",
// "special" "circle", "action" "square", "jump" "cross"; any other word
// stays. Installed as the GUI text's button-word hook.
void Text_MapButtonWord(char* word);

// The HUD banner text's vertical position and text scale.
struct HudBannerLayout {
    float position;
    float scale;
};
extern HudBannerLayout Hud_BannerLayout;

// Sets the banner layout for the language id (4 0.13 and 0.575, 5 0.115 and
// 0.5, 6 0.14 and 0.61, 7 0.17 and 0.76, 10 0.15 and 0.67, any other 0.175
// and 0.79) and returns the id. Installed as the text language hook.
int32_t Hud_SetBannerLayoutForLanguage(int32_t language);

// The start-up's installation of both hooks.
void TextHooks_Install();

void TextHooksResetForTests();
