/*
 * Keeps the language table, the fixed placeholder texts and the one object that turns a text id
 * into a string. Init selects the language row and carves the pointer array and mark bits out of
 * the caller's region; the texts are then reached through that array. The current font and button
 * glyphs are state of the whole program rather than of an object, and are filled through hooks the
 * GUI installs. Hooks therefore have to be set before LoadLanguageFont or LoadGuiFont, and fonts
 * loaded after Init, which clears the font. Button expansion depends only on its own token hook.
 */
#include "davade/qofile/qogametext.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"

#include <cstring>

#define GAMETEXT_ONES \
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }
#define GAMETEXT_TWOS \
    { 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f }

// SetLanguage searches this table by id, while row 0 serves as the fallback, so English has to
// stay first. The French name is split into two literals because a hex escape takes every hex
// digit after it: the 'a' of "ais" would otherwise join \xA7. The 'o' after \xB1 is no hex digit,
// so the Spanish name needs no split.
constinit const ZuboapiLanguageRow g_zuboapiLanguageTable[kZuboapiLanguageRows + 1] = {
    {ENGLISH, "English", "english", "font", GAMETEXT_ONES},
    {JAPANESE, "Japanese", "japanese", "font_jpn", GAMETEXT_TWOS},
    {KOREAN, "Korean", "korean", "font_kor", GAMETEXT_TWOS},
    {AMERICAN, "American", "english", "font", GAMETEXT_ONES},
    {FRENCH,
     "Fran\xC3\xA7"
     "ais",
     "french", "font", GAMETEXT_ONES},
    {GERMAN, "Deutsch", "german", "font", GAMETEXT_ONES},
    {ITALIAN, "Italiano", "italian", "font", GAMETEXT_ONES},
    {SPANISH, "Espa\xC3\xB1ol", "spanish", "font", GAMETEXT_ONES},
    {DANISH, "Dansk", "danish", "font", GAMETEXT_ONES},
    {DUTCH, "Nederlands", "dutch", "font", GAMETEXT_ONES},
    {PORTUGUESE, "Portuguese", "portuguese", "font", GAMETEXT_ONES},
    {NORWEGIAN, "Norwegian", "norwegian", "font", GAMETEXT_ONES},
    {SWEDISH, "Swedish", "swedish", "font", GAMETEXT_ONES},
    {FINNISH, "Finnish", "finnish", "font", GAMETEXT_ONES},
    {GREEK, "Greek", "greek", "font", GAMETEXT_ONES},
    {CZECH, "Czech", "czech", "font_cze", GAMETEXT_ONES},
    {POLISH, "Polish", "polish", "font_pol", GAMETEXT_ONES},
    {RUSSIAN, "Russian", "russian", "font_rus", GAMETEXT_ONES},
    {BRAZILIAN, "Brazilian", "brazilian", "font", GAMETEXT_ONES},
    {CHINESE, "Chinese", "chinese", "font_chi", GAMETEXT_ONES},
    {HUNGARIAN, "Hungarian", "hungarian", "font_hun", GAMETEXT_ONES},
    {21, "", "", "", {}},
};

#undef GAMETEXT_ONES
#undef GAMETEXT_TWOS

// IsMissingText recognises these by address, so callers must pass the pointers on and not copies
// of the characters.
constinit const char kZuboapiTextHash[] = "#";
constinit const char kZuboapiTextUnknown[] = "?*?";
constinit const char kZuboapiTextInvalidString[] = "INVALID STRING ID";
constinit const char kZuboapiTextInvalidId[] = "INVALID ID - OUT OF INDEX ARRAY RANGE";

// Constant initialisation makes the object usable from other static constructors; before Init it
// answers with the invalid-id text.
constinit ZuboapiText g_zuboapiText;

namespace {

constinit GameGUI::GUIFont* g_gameTextFont = nullptr;
constinit QoButtonGlyphs* g_gameTextGlyphs = nullptr;
constinit QoTextFontHooks g_gameTextFontHooks = {};
constexpr int32_t kGameTextFontPathChars = 128;
constinit QoTextButtonTokenFn g_gameTextButtonToken = nullptr;

// The position is the text id: Init stores these as ids 0, 1 and 2.
constexpr const char* kGameTextPlaceholders[3] = {kZuboapiTextHash, kZuboapiTextUnknown,
                                                  kZuboapiTextInvalidString};

// Takes bytes from the region, aligned; null when they do not fit.
void* GameTextTake(uintptr_t* bump, uintptr_t end, uintptr_t bytes, uintptr_t align) {
    // Rounds up to the alignment, which must be a power of two: 0x1005 with alignment 8 gives
    // 0x1008. The first test below catches a wrapped address, and end - at is only formed once at
    // is known not to pass end. On failure the cursor is unchanged.
    const uintptr_t at = (*bump + align - 1) & ~(align - 1);
    if (at < *bump || at > end || bytes > end - at)
        return nullptr;
    *bump = at + bytes;
    return reinterpret_cast<void*>(at);
}

const ZuboapiLanguageRow& GameTextRow(int32_t row) {
    return g_zuboapiLanguageTable[row >= 0 && row < kZuboapiLanguageRows ? row : 0];
}

}  // namespace

const char* ZuboapiText::GetText(int32_t id) const {
    // A null entry is treated like a bad id, so callers can use the result without a check.
    if (!texts || id < 0 || id >= count || !texts[id])
        return kZuboapiTextInvalidId;
    return texts[id];
}

bool ZuboapiText::IsMissingText(const void* text) const {
    if (!text)
        return false;
    if (text == kQoTextMissing)
        return true;
    // Ids 0 to 2 may have been given other strings since Init, so both the built-in pointers and
    // the current entries are compared. The invalid-id text is not among them, so an id out of
    // range does not count as missing.
    for (int32_t i = 0; i < 3; ++i) {
        if (text == kGameTextPlaceholders[i] || (texts && count > i && text == texts[i]))
            return true;
    }
    return false;
}

bool ZuboapiText::IsMarked(int32_t id) const {
    if (!marks || id < 0 || id >= count)
        return false;
    // Id 70, for example, is bit 6 of word 2.
    return (marks[id / 32] >> (id % 32) & 1u) != 0;
}

const char* ZuboapiText::GetLanguageName() const { return GameTextRow(languageRow).displayName; }

const char* ZuboapiText::GetLanguageFileName() const { return GameTextRow(languageRow).fileName; }

const char* ZuboapiText::GetLanguageFontFile() const { return GameTextRow(languageRow).fontFile; }

float ZuboapiText::GetLanguageScale(int32_t which) const {
    if (which < 0 || which >= kZuboapiLanguageScales)
        return 1.0f;
    return GameTextRow(languageRow).scale[which];
}

void ZuboapiText::SetLanguage(int32_t language) {
    languageRow = 0;
    for (int32_t row = 0; row < kZuboapiLanguageRows; ++row) {
        if (g_zuboapiLanguageTable[row].id == language) {
            languageRow = row;
            break;
        }
    }
}

bool ZuboapiText::Init(uintptr_t* bump, uintptr_t end) {
    g_gameTextFont = nullptr;
    marks = nullptr;
    texts = nullptr;
    SetLanguage(QoGetLanguage());
    if (count < 3)
        count = 3;
    // Remembered so that the region gets everything back when the text array fits but the marks do
    // not.
    const uintptr_t start = bump ? *bump : 0;
    // Rounds up to whole words: 193 texts need 7 words.
    const uintptr_t markWords = (uintptr_t(count) + 31) / 32;
    auto* textArray = bump ? static_cast<const char**>(GameTextTake(
                                 bump, end, uintptr_t(count) * sizeof(char*), alignof(char*)))
                           : nullptr;
    auto* markArray = textArray ? static_cast<uint32_t*>(GameTextTake(
                                      bump, end, markWords * sizeof(uint32_t), alignof(uint32_t)))
                                : nullptr;
    if (!markArray) {
        QO_WARNING("game texts: no room for %d texts", count);
        if (bump)
            *bump = start;
        // The requested count is lost here, so a caller trying again with a larger region must set
        // it first; otherwise Init raises 0 to just 3.
        count = 0;
        return false;
    }
    for (int32_t id = 0; id < count; ++id)
        textArray[id] = id < 3 ? kGameTextPlaceholders[id] : kQoTextMissing;
    std::memset(markArray, 0, markWords * sizeof(uint32_t));
    // Both arrays stay in the caller's region, which has to outlive their use; nothing here frees
    // them.
    texts = textArray;
    marks = markArray;
    return true;
}

bool ZuboapiText::InitDefault(uintptr_t* bump, uintptr_t end) {
    count = kZuboapiTextDefaultCount;
    return Init(bump, end);
}

void QoTextSetFontHooks(const QoTextFontHooks* hooks) {
    g_gameTextFontHooks = hooks ? *hooks : QoTextFontHooks{};
}

const QoTextFontHooks& QoTextGetFontHooks() { return g_gameTextFontHooks; }

void QoTextSetButtonTokenHook(QoTextButtonTokenFn lookup) { g_gameTextButtonToken = lookup; }

// Uses languageRow, so the language must be selected first. The result tells only about the
// glyphs; a font that failed to load, or a missing hook, shows as a null GetFont.
QoButtonGlyphs* ZuboapiText::LoadLanguageFont(uintptr_t* bump, uintptr_t end) {
    const QoTextFontHooks& hooks = g_gameTextFontHooks;
    char path[kGameTextFontPathChars];
    QoSNPrintf(path, sizeof path, "gui\\font\\%s", GetLanguageFontFile());
    g_gameTextFont = hooks.fontLoad ? hooks.fontLoad(path, bump, end, 0) : nullptr;
    g_gameTextGlyphs = hooks.buttonGlyphsLoad
                           ? hooks.buttonGlyphsLoad("stuff\\text\\buttons_PC", nullptr, bump, end)
                           : nullptr;
    return g_gameTextGlyphs;
}

bool ZuboapiText::LoadGuiFont() {
    const QoTextFontHooks& hooks = g_gameTextFontHooks;
    // The hook writes to a local, so a failed lookup cannot disturb the current font. The object
    // name follows QoGetLanguage and not languageRow.
    GameGUI::GUIFont* font = nullptr;
    if (!hooks.useFontObject ||
        !hooks.useFontObject(QoGetLanguage() == RUSSIAN ? "FONT_RUS" : "FONT", &font))
        return false;
    g_gameTextFont = font;
    return true;
}

GameGUI::GUIFont* ZuboapiText::GetFont() const { return g_gameTextFont; }

int32_t QoTextExpandButtons(const char* source, char* dest, int32_t capacity) {
    if (!dest || capacity <= 0)
        return 0;
    int32_t out = 0;
    bool full = false;
    auto put = [&](const char* bytes, int32_t n) {
        // One place is held back for the terminator. Once a piece does not fit, full stays set, so
        // no shorter piece can slip in after the gap and no glyph string is cut in half.
        if (full || n > capacity - 1 - out) {
            full = true;
            return;
        }
        std::memcpy(dest + out, bytes, size_t(n));
        out += n;
    };
    constexpr int32_t kTokenMax = 64;
    for (size_t i = 0; source && source[i] && !full;) {
        if (source[i] != '[') {
            put(&source[i++], 1);
            continue;
        }
        const bool twice = source[i + 1] == '[';
        // Points at the inner bracket in double form, so the hook sees "[JUMP]" for both
        // spellings. In "[[JUMP]]" open is 1 and close is 6, the length is 6, and copying resumes
        // at 8.
        const size_t open = twice ? i + 1 : i;
        size_t close = open + 1;
        while (source[close] && source[close] != ']')
            ++close;
        if (source[close] != ']' || (twice && source[close + 1] != ']')) {
            put("[", 1);  // unterminated: copied as it stands
            ++i;
            continue;
        }
        const size_t length = close - open + 1;
        char token[kTokenMax];
        char glyph[kTokenMax];
        // Leaves room for the terminator: tokens of up to 63 characters, brackets included, reach
        // the hook, and longer ones count as unknown.
        if (length < sizeof token) {
            std::memcpy(token, source + open, length);
            token[length] = '\0';
            if (g_gameTextButtonToken && g_gameTextButtonToken(token, glyph, kTokenMax)) {
                put(glyph, QoStrLen(glyph));
                i = close + (twice ? 2 : 1);
                continue;
            }
        }
        put("[", 1);
        // Resumes just behind the bracket, so the token's name is copied as ordinary text: an
        // unknown "[[FOO]]" comes out as "[FOO]]".
        i = open + 1;
    }
    dest[out] = '\0';
    return out;
}

void QoTextButtonNameHook(char* name) {
    // The replacement is shorter than the name it overwrites, so it fits in the same buffer.
    if (name && QoStrICmp(name, "wibble") == 0)
        QoStrCpy(name, "cross");
}

int32_t ZuboapiText_GetLanguage() { return QoGetLanguage(); }

int32_t ZuboapiText_GetRegion() { return QoGetRegion(); }

// The installed font and button-token hooks stay in place.
void ZuboapiTextResetForTests() {
    g_zuboapiText.texts = nullptr;
    g_zuboapiText.marks = nullptr;
    g_zuboapiText.count = kZuboapiTextDefaultCount;
    g_zuboapiText.languageRow = 0;
    g_gameTextFont = nullptr;
    g_gameTextGlyphs = nullptr;
}
