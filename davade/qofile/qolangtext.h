// Texts numbered by id in per-language text files, the text language that
// picks the file, the list of languages that have files of their own, and the
// formatting of on-screen numbers and times.
#pragma once

#include <cstdint>

namespace GameGUI {
struct GUIFont;
}
struct QoButtonGlyphs;

// ---------------------------------------------------------------------------
// Text language

// The game's hook on a language change: given the language id, its result is
// what QoTextLanguageRefresh returns.
using QoTextLanguageHook = int32_t (*)(int32_t language);
// Installs the hook (null removes it); returns the previous one.
QoTextLanguageHook QoTextSetLanguageHook(QoTextLanguageHook hook);

// Sets the text language (ENGLISH until set) to QoGetLanguage and returns the
// hook's result for it, or the language id when no hook is installed.
int32_t QoTextLanguageRefresh();

// A language list: entries ended by id -1.
struct QoLanguageListEntry {
    int32_t id;
    const char* name;  // not read here
};
// The built-in list: English, French, German, Italian, Spanish, Danish.
extern QoLanguageListEntry g_qoLanguageList[7];

// Remembers the list (null keeps the remembered one, at first the built-in
// list) and returns, and keeps, the number of its entries before the id -1.
int32_t QoLanguageListCount(const QoLanguageListEntry* list);

// The file base name of a text language: "japanese" (0), "german" (4),
// "french" (5), "spanish" (6), "italian" (7), "danish" (10), otherwise
// "english".
const char* QoLanguageFileName(int32_t language);

// ---------------------------------------------------------------------------
// Id texts
//
// The store holds count texts by id (0 to count - 1, stored as UTF-8; the
// slot before id 0 holds "") and one bit per id, taken from the caller's
// region. A text file has one text a line: the id, then the text word
// (double quotes group), read through the keyword reader (qofpar.h), so a
// text is at most the reader's word length. Three forms:
// - UTF-16 (a byte-order mark FF FE, or a second byte of 0): each unit is
//   written as UTF-8; an empty text is not stored.
// - UTF-8, marked by its byte-order mark EF BB BF: the text is stored as it
//   stands (an empty one too).
// - 8-bit otherwise, read as Latin-1: each byte of 0x80 or above is written
//   as UTF-8; an empty text is not stored.
// In the 8-bit forms a platform word ("360", "ps2", "ps3", "psp", "pc",
// "wii", any case) may stand between the id and the text: such a line is
// kept only for "pc". Ids outside 1 to bound - 1 are skipped (id 0 is never
// loaded); a later line with the same id replaces the text.

// Takes count + 1 pointers (the first "", the others null) and (count + 31)
// / 32 cleared words of bits from [*bump, end), the bump pointer first
// aligned to 4 (to the pointers here), records count, and returns the text
// array (the entry of id 0). Null, with count 0 and *bump unchanged, for a
// count below 1 or when the region has no room.
const char** QoIdTextInit(int32_t count, uintptr_t* bump, uintptr_t end);
int32_t QoIdTextCount();

// Reads one id text file into texts (an array of bound entries by id), the
// texts stored at cursor, bounded by end; returns the advanced cursor. A
// missing file loads nothing; a text that does not fit ends the load with a
// warning.
uintptr_t QoIdTextLoadFile(const char* path, uintptr_t cursor, uintptr_t end, const char** texts,
                           int32_t bound);

// Loads folder + "\" + QoLanguageFileName(text language) + ".txt" into the
// store (bound held to the store's count), then for American (3) in
// territory 2 folder + "\american.txt" over it; then aligns *bump to 4.
void QoIdTextLoadLanguage(const char* folder, uintptr_t* bump, uintptr_t end, int32_t bound);

// Loads the font as the id-text font, then the button glyph set
// "stuff\text\buttons_PC", and returns the glyph set.
QoButtonGlyphs* QoIdTextLoadFont(const char* fontPath, uintptr_t* bump, uintptr_t end);
GameGUI::GUIFont* QoIdTextGetFont();

// ---------------------------------------------------------------------------
// Formatting

// The value in decimal digits, grouped by three with ',' ("1,234,567");
// dest holds kQoFormatUInt64Chars. Returns the length written.
constexpr int32_t kQoFormatUInt64Chars = 27;
int32_t FormatUInt64(uint64_t value, char* dest);

// A time of seconds (negative and NaN count as 0) as hours:minutes:seconds,
// minutes:seconds or seconds, with tenths (fraction mode 2), hundredths (any
// other mode but 0) or no fraction (0): "1:02:05.50", "62:05.5", "3725".
// Each part is truncated, and held to 2147483647. dest holds
// kQoFormatTimeChars. Returns the length written, 0 for a null dest.
constexpr int32_t kQoFormatTimeChars = 24;
int32_t FormatTime(float seconds, int32_t showHours, int32_t showMinutes, int32_t fractionMode,
                   char* dest);

// The text language, the hook, the remembered list and the id-text store and
// font back to their start values.
void QoLangTextResetForTests();
