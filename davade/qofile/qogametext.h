// The game text database: game code shows texts by id through the one
// ZuboapiText object, which also knows the current language's row of the
// language table and holds the current text font. Button tokens such as
// "[JUMP]" in texts are expanded here too.
#pragma once

#include <cstdint>

namespace GameGUI {
struct GUIFont;
}
struct QoButtonGlyphs;

constexpr int32_t kZuboapiLanguageRows = 21;
constexpr int32_t kZuboapiLanguageScales = 6;
// The count the second form of ZuboapiText::Init sets, and the start value.
constexpr int32_t kZuboapiTextDefaultCount = 193;

struct ZuboapiLanguageRow {
    int32_t id;               // the language id (QoGetLanguage)
    const char* displayName;  // UTF-8, such as "Français"
    const char* fileName;     // such as "french"
    const char* fontFile;     // below "gui\font\"
    float scale[kZuboapiLanguageScales];
};
// The 21 languages, then an end row (id 21, empty strings, scales 0).
extern const ZuboapiLanguageRow g_zuboapiLanguageTable[kZuboapiLanguageRows + 1];

// The built-in texts of ids 0, 1 and 2 (placeholders for a missing text), and
// the text of an id out of range.
extern const char kZuboapiTextHash[];           // "#"
extern const char kZuboapiTextUnknown[];        // "?*?"
extern const char kZuboapiTextInvalidString[];  // "INVALID STRING ID"
extern const char kZuboapiTextInvalidId[];      // "INVALID ID - OUT OF INDEX ARRAY RANGE"

class ZuboapiText {
public:
    constexpr ZuboapiText() = default;
    virtual ~ZuboapiText() = default;

    // The text of id 0 to count - 1; kZuboapiTextInvalidId for any other id,
    // and for every id before Init. Never null.
    const char* GetText(int32_t id) const;
    int32_t GetCount() const { return count; }
    // True for the texts of ids 0, 1 and 2 (the placeholders) and the text a
    // failed label lookup gives (kQoTextMissing), compared by pointer.
    bool IsMissingText(const void* text) const;
    bool IsMissingTextId(int32_t id) const { return IsMissingText(GetText(id)); }
    // The id's bit of the marks; false out of range or before Init.
    bool IsMarked(int32_t id) const;

    // The current language's row.
    const char* GetLanguageName() const;
    const char* GetLanguageFileName() const;
    const char* GetLanguageFontFile() const;
    // Scale value 0 to 5 of the row; 1 for any other index.
    float GetLanguageScale(int32_t which) const;

    // The text layer's language set-up: selects the row of the language (by
    // its id; the English row when the table lacks it) for the texts and
    // fonts that follow.
    void SetLanguage(int32_t language);

    // Clears the current font and the marks pointer, selects the row of the
    // current language (by its id; the English row when the table lacks it)
    // and takes from the region the text array (count pointers, count raised
    // to 3 when lower) and the marks (one cleared bit per id). Ids 0 to 2
    // hold the placeholders, the others kQoTextMissing until the texts are
    // filled. False, with no texts and count 0, when the region has no room.
    bool Init(uintptr_t* bump, uintptr_t end);
    // The same after setting count to kZuboapiTextDefaultCount.
    bool InitDefault(uintptr_t* bump, uintptr_t end);
    // Loads the font "gui\font\" + the row's font file as the current text
    // font, then the button glyph set "stuff\text\buttons_PC" (both through
    // the font hooks below), and returns the glyph set (null when it cannot
    // be loaded).
    QoButtonGlyphs* LoadLanguageFont(uintptr_t* bump, uintptr_t end);
    // The GUI object "FONT_RUS" for Russian (17), "FONT" for every other
    // language: when it exists, its font becomes the current text font, the
    // object counts one more use and the result is true; otherwise false and
    // the font stays.
    bool LoadGuiFont();
    GameGUI::GUIFont* GetFont() const;

    const char** texts = nullptr;  // by id
    uint32_t* marks = nullptr;     // bit id % 32 of word id / 32
    int32_t count = kZuboapiTextDefaultCount;
    int32_t languageRow = 0;  // index in g_zuboapiLanguageTable
};
extern ZuboapiText g_zuboapiText;

// What the texts take from the GUI: a font file and the button glyph set
// loaded into the caller's region, and the GUI's font object of a name (true
// when it exists: its font is given and it counts one more user). The GUI
// installs them at its start-up; a missing entry gives null (or false).
struct QoTextFontHooks {
    GameGUI::GUIFont* (*fontLoad)(const char* path, uintptr_t* bump, uintptr_t end, int32_t flag);
    QoButtonGlyphs* (*buttonGlyphsLoad)(const char* path, void* unused, uintptr_t* bump,
                                        uintptr_t end);
    bool (*useFontObject)(const char* name, GameGUI::GUIFont** font);
};
// Installs the hooks (copied); null removes them.
void QoTextSetFontHooks(const QoTextFontHooks* hooks);
const QoTextFontHooks& QoTextGetFontHooks();

// The glyph string of the button a token ("[JUMP]") names, written with its
// terminator into dest (capacity bytes): true, or false with dest untouched.
// The HUD installs it at start-up; without it no token is known.
using QoTextButtonTokenFn = bool (*)(const char* token, char* dest, int32_t capacity);
void QoTextSetButtonTokenHook(QoTextButtonTokenFn lookup);

// Copies source into dest (capacity bytes, terminator included; nothing is
// written past it, and a glyph string that does not fit ends the copy),
// replacing button tokens: "[NAME]", or "[[NAME]]" in double form, is handed
// to the button-token hook and replaced by the glyph string it gives.
// An unknown token keeps its '[' and the rest is copied on (in double form
// the first '[' is dropped); a token without its closing bracket (or, in
// double form, without the second one) is copied as it stands. Returns the
// length written.
int32_t QoTextExpandButtons(const char* source, char* dest, int32_t capacity);

// Turns the button name "wibble" (any case) into "cross" in the caller's
// buffer; other names stay.
void QoTextButtonNameHook(char* name);

// The current language (QoGetLanguage) and territory (QoGetRegion: 1, 2 or 3).
int32_t ZuboapiText_GetLanguage();
int32_t ZuboapiText_GetRegion();

// The object back to its start values (no texts, count 193, the first row,
// no font or glyph set).
void ZuboapiTextResetForTests();
