/*
 * Supplies the shared text code with two callbacks, registered together by TextHooks_Install: one
 * swaps an action word for its button name in place, the other stores a language's banner layout
 * in Hud_BannerLayout.
 */
#include "game/hud/TextHooks.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qolangtext.h"
#include "dovidaz/GUI/ApiText.h"

namespace {

struct ButtonWordRow {
    const char* word;
    const char* button;
};
constexpr ButtonWordRow kButtonWords[] = {
    {"tag", "triangle"},
    {"special", "circle"},
    {"action", "square"},
    {"jump", "cross"},
};

struct BannerRow {
    int32_t language;
    HudBannerLayout layout;
};
constexpr BannerRow kBannerRows[] = {
    {4, {0.13f, 0.575f}}, {5, {0.115f, 0.5f}},  {6, {0.14f, 0.61f}},
    {7, {0.17f, 0.76f}},  {10, {0.15f, 0.67f}},
};
constexpr HudBannerLayout kBannerDefault = {0.175f, 0.79f};

}  // namespace

constinit HudBannerLayout Hud_BannerLayout = kBannerDefault;

void Text_MapButtonWord(char* word) {
    if (!word)
        return;
    for (const ButtonWordRow& row : kButtonWords) {
        if (QoStrICmp(word, row.word) == 0) {
            // The new word can be longer than the old: "triangle" takes 9 bytes with its
            // terminator, where "tag" took 4.
            QoStrCpy(word, row.button);
            return;
        }
    }
}

int32_t Hud_SetBannerLayoutForLanguage(int32_t language) {
    // Put back first, so a language without a row does not keep the last one's layout: 7 and then
    // 8 ends at 0.175 and 0.79.
    Hud_BannerLayout = kBannerDefault;
    for (const BannerRow& row : kBannerRows)
        if (row.language == language)
            Hud_BannerLayout = row.layout;
    return language;
}

void TextHooks_Install() {
    ApiText_SetTagHook(Text_MapButtonWord);
    QoTextSetLanguageHook(Hud_SetBannerLayoutForLanguage);
}

void TextHooksResetForTests() {
    Hud_BannerLayout = kBannerDefault;
    ApiText_SetTagHook(nullptr);
    QoTextSetLanguageHook(nullptr);
}
