/*
 * Loads numbered texts for the current language into memory the caller supplies, and formats
 * numbers and times for display. The state is one record, g_langText. QoTextLanguageRefresh sets
 * the language, QoIdTextInit lays out the pointer table at the bump address, and
 * QoIdTextLoadLanguage then chooses the files and has QoIdTextLoadFile append each text as
 * zero-terminated UTF-8 behind the table. Text memory is not freed here, so the pointers are good
 * only as long as the caller keeps the region.
 */
#include "davade/qofile/qolangtext.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qowstr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

// The entry with id -1 ends the list; QoLanguageListCount counts up to it.
constinit QoLanguageListEntry g_qoLanguageList[7] = {
    {ENGLISH, nullptr}, {FRENCH, nullptr}, {GERMAN, nullptr}, {ITALIAN, nullptr},
    {SPANISH, nullptr}, {DANISH, nullptr}, {-1, nullptr},
};

namespace {

struct LangTextState {
    int32_t language = ENGLISH;
    QoTextLanguageHook hook = nullptr;
    const QoLanguageListEntry* list = g_qoLanguageList;
    int32_t listCount = 0;
    // The id-text store: texts[-1] is "", texts[0..count - 1] the ids.
    const char** texts = nullptr;
    // One bit per text, packed into 32-bit words.
    uint32_t* marks = nullptr;
    int32_t count = 0;
    GameGUI::GUIFont* font = nullptr;
    QoButtonGlyphs* glyphs = nullptr;
};
constinit LangTextState g_langText;

constexpr const char* kLangTextPlatforms[] = {"360", "ps2", "ps3", "psp", "pc", "wii"};

// The platform check of the 8-bit forms, on the word after the id: a line
// without a platform word applies; one with a platform word applies only for
// "pc", and the reader then moves on to the text word.
bool LangTextLineApplies(QoFPar* r) {
    // When no platform word matches, the reader has not moved and its current word is already the
    // text.
    for (const char* platform : kLangTextPlatforms) {
        if (QoStrICmp(r->word, platform) != 0)
            continue;
        // Among the names that begin with 'p', only "pc" has 'c' as its second letter, so two
        // characters decide.
        if (platform[0] != 'p' || platform[1] != 'c')
            return false;
        QoFParGetWord(r);
        return true;
    }
    return true;
}

// A bounded writer of one text at the cursor.
struct LangTextWriter {
    uintptr_t cursor;
    uintptr_t end;
    // Compares with the room left instead of adding to the cursor, which could overflow. The
    // cursor test comes first because end - cursor would wrap if the cursor were past the end.
    bool Fits(uintptr_t bytes) const { return cursor <= end && bytes <= end - cursor; }
    void Put(const char* bytes, int32_t n) {
        std::memcpy(reinterpret_cast<char*>(cursor), bytes, size_t(n));
        cursor += uintptr_t(n);
    }
    void PutUnit(char16_t u) {
        char* at = reinterpret_cast<char*>(cursor);
        cursor = reinterpret_cast<uintptr_t>(QoUtf8EncodeChar(at, u));
    }
};

enum LangTextForm { kLangTextWide, kLangTextUtf8, kLangTextLatin1 };

// Stores the current word as UTF-8 at the writer; false when it does not fit.
bool LangTextStore(const QoFPar* r, LangTextForm form, LangTextWriter* w) {
    const int32_t n = r->wordLength;
    // Measures the whole text before writing, so a text that does not fit leaves the cursor and
    // memory as they were. The count starts at 1 for the terminating zero: Latin-1 "café" needs 3
    // + 2 + 1 = 6 bytes.
    uintptr_t bytes = 1;
    for (int32_t i = 0; i < n; ++i) {
        // The step through uint8_t keeps bytes from 0x80 up positive where char is signed; 0xE9
        // would otherwise widen to 0xFFE9.
        const char16_t u = r->utf16 ? r->wordW[i] : char16_t(uint8_t(r->word[i]));
        bytes += form == kLangTextUtf8 ? 1 : uintptr_t(QoUtf8EncodedLength(u));
    }
    if (!w->Fits(bytes))
        return false;
    if (form == kLangTextUtf8) {
        w->Put(r->word, n);
    } else {
        for (int32_t i = 0; i < n; ++i)
            w->PutUnit(r->utf16 ? r->wordW[i] : char16_t(uint8_t(r->word[i])));
    }
    w->Put("", 1);
    return true;
}

// Opens the file: a UTF-8 file is recognised by its byte-order mark, which is
// skipped.
QoFPar* LangTextOpen(const char* path, LangTextForm* form) {
    const int32_t handle = QoFileOpen(path, kQoFileModeRead);
    if (!handle)
        return nullptr;
    uint8_t mark[3] = {};
    // A file shorter than three bytes fails the length test and counts as having no mark.
    const bool utf8 =
        QoFileRead(handle, mark, 3) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
    // Without the mark, the bytes just read belong to the content, so the reader must start again
    // at offset 0.
    if (!utf8)
        QoFileSeek(handle, 0, 0);
    QoFPar* r = QoFParOpenHandle(path, handle);
    if (r)
        *form = utf8 ? kLangTextUtf8 : r->utf16 ? kLangTextWide : kLangTextLatin1;
    return r;
}

// The digit-grouping formatter: count digits, most significant first, with a
// ',' before every group of three counted from the right.
int32_t LangTextGroupDigits(char* dest, const char* digits, int32_t count) {
    int32_t out = 0;
    for (int32_t i = 0; i < count; ++i) {
        // For 1234567 the commas fall at i = 1 (six digits left) and i = 4 (three left), giving
        // 1,234,567. The test i > 0 keeps 123 from starting with a comma.
        if (i > 0 && (count - i) % 3 == 0)
            dest[out++] = ',';
        dest[out++] = digits[i];
    }
    dest[out] = '\0';
    return out;
}

// Truncates towards zero, held to the int32_t range; NaN gives 0.
int32_t LangTextTruncate(float value) {
    // As a float, 2147483647 rounds up to 2147483648, so this catches each value too large for the
    // cast. NaN fails both range tests and is caught by the comparison with itself.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return value == value ? int32_t(value) : 0;
}

}  // namespace

QoTextLanguageHook QoTextSetLanguageHook(QoTextLanguageHook hook) {
    const QoTextLanguageHook previous = g_langText.hook;
    g_langText.hook = hook;
    return previous;
}

int32_t QoTextLanguageRefresh() {
    g_langText.language = QoGetLanguage();
    // The hook's result goes only to the caller; the stored language, which later picks the text
    // files, stays the one from QoGetLanguage.
    return g_langText.hook ? g_langText.hook(g_langText.language) : g_langText.language;
}

int32_t QoLanguageListCount(const QoLanguageListEntry* list) {
    // A null argument counts the list already in place. A new list is kept by pointer, so it must
    // outlive its use here and end with id -1.
    if (list)
        g_langText.list = list;
    int32_t n = 0;
    while (g_langText.list[n].id != -1)
        ++n;
    g_langText.listCount = n;
    return n;
}

const char* QoLanguageFileName(int32_t language) {
    switch (language) {
        case JAPANESE:
            return "japanese";
        case GERMAN:
            return "german";
        case FRENCH:
            return "french";
        case SPANISH:
            return "spanish";
        case ITALIAN:
            return "italian";
        case DANISH:
            return "danish";
        // AMERICAN also comes here, so its base file is the English one.
        default:
            return "english";
    }
}

const char** QoIdTextInit(int32_t count, uintptr_t* bump, uintptr_t end) {
    // The old store is dropped before anything can fail; after a failed call there is no store,
    // and QoIdTextLoadLanguage loads nothing.
    g_langText.texts = nullptr;
    g_langText.marks = nullptr;
    g_langText.count = 0;
    if (!bump || count < 1)
        return nullptr;
    const uintptr_t at = (*bump + alignof(char*) - 1) & ~uintptr_t(alignof(char*) - 1);
    // One extra pointer makes room for texts[-1]. For 33 texts that is 34 pointers, followed by
    // two 32-bit words of bits.
    const uintptr_t pointerBytes = (uintptr_t(count) + 1) * sizeof(char*);
    const uintptr_t bitBytes = (uintptr_t(count) + 31) / 32 * sizeof(uint32_t);
    // The first test catches an address that wrapped while being rounded up, the second keeps the
    // subtraction in the third from wrapping.
    if (at < *bump || at > end || end - at < pointerBytes + bitBytes) {
        QO_WARNING("id texts: no room for %d texts", count);
        return nullptr;
    }
    auto* slots = reinterpret_cast<const char**>(at);
    std::memset(static_cast<void*>(slots), 0, pointerBytes);
    slots[0] = "";
    auto* bits = reinterpret_cast<uint32_t*>(at + pointerBytes);
    std::memset(bits, 0, bitBytes);
    *bump = at + pointerBytes + bitBytes;
    // Skips the slot holding "", so index -1 reads as an empty text. Ids not loaded yet stay null.
    g_langText.texts = slots + 1;
    g_langText.marks = bits;
    g_langText.count = count;
    return g_langText.texts;
}

int32_t QoIdTextCount() { return g_langText.count; }

uintptr_t QoIdTextLoadFile(const char* path, uintptr_t cursor, uintptr_t end, const char** texts,
                           int32_t bound) {
    // Here and when the file does not open, the cursor comes back unchanged, so the caller can
    // assign the result to its bump address regardless.
    if (!path || !texts)
        return cursor;
    LangTextForm form = kLangTextLatin1;
    QoFPar* r = LangTextOpen(path, &form);
    if (!r)
        return cursor;
    LangTextWriter w{cursor, end};
    while (QoFParGetLine(r)) {
        int32_t id = 0;
        if (form == kLangTextUtf8) {
            if (QoFParGetWord(r) <= 0)
                continue;
            id = QoAToI(r->word);
        } else {
            id = QoFParGetInt(r);
        }
        // Ids run from 1 to bound - 1. This also drops lines whose first word does not give a
        // positive number, and it keeps the table write below in range.
        if (id <= 0 || id >= bound)
            continue;
        QoFParGetWord(r);
        // Wide files have no platform column: their second word is taken as the text.
        if (form != kLangTextWide && !LangTextLineApplies(r))
            continue;
        // In a UTF-8 file an empty text is stored as ""; in the other forms the line is skipped
        // and the id keeps what it had.
        if (form != kLangTextUtf8 && r->wordLength <= 0)
            continue;
        const char* text = reinterpret_cast<const char*>(w.cursor);
        if (!LangTextStore(r, form, &w)) {
            QO_WARNING("%s(%d): no room for the text of id %d; the rest is not loaded", path,
                       r->lineNumber, id);
            break;
        }
        // Set only once the text is stored. A repeated id points to the later text, while the
        // bytes of the earlier one stay used.
        texts[id] = text;
    }
    QoFParClose(r);
    return w.cursor;
}

void QoIdTextLoadLanguage(const char* folder, uintptr_t* bump, uintptr_t end, int32_t bound) {
    if (!bump)
        return;
    if (g_langText.texts && folder) {
        if (bound > g_langText.count)
            bound = g_langText.count;
        char path[kQoFParNameSize];
        const char* names[2] = {QoLanguageFileName(g_langText.language), nullptr};
        // Loaded second, so its entries replace the English ones with the same id and the rest
        // remain English.
        if (g_langText.language == AMERICAN && QoGetRegion() == kQoTerritoryAmericas)
            names[1] = "american";
        for (const char* name : names) {
            if (!name)
                continue;
            // The 5 covers the backslash and ".txt"; using >= leaves one more byte for the
            // terminating zero.
            if (QoStrLen(folder) + QoStrLen(name) + 5 >= int(sizeof path)) {
                QO_WARNING("id texts: the path of \"%s\" in \"%s\" is too long", name, folder);
                continue;
            }
            QoSNPrintf(path, sizeof path, "%s\\%s.txt", folder, name);
            *bump = QoIdTextLoadFile(path, *bump, end, g_langText.texts, bound);
        }
    }
    *bump = (*bump + 3) & ~uintptr_t(3);
}

QoButtonGlyphs* QoIdTextLoadFont(const char* fontPath, uintptr_t* bump, uintptr_t end) {
    const QoTextFontHooks& hooks = QoTextGetFontHooks();
    // The font is loaded before the glyphs because both are given the same bump address. A hook
    // that is not set leaves null.
    g_langText.font = hooks.fontLoad ? hooks.fontLoad(fontPath, bump, end, 0) : nullptr;
    g_langText.glyphs = hooks.buttonGlyphsLoad
                            ? hooks.buttonGlyphsLoad("stuff\\text\\buttons_PC", nullptr, bump, end)
                            : nullptr;
    return g_langText.glyphs;
}

GameGUI::GUIFont* QoIdTextGetFont() { return g_langText.font; }

int32_t FormatUInt64(uint64_t value, char* dest) {
    if (!dest)
        return 0;
    // The largest 64-bit value has 20 digits. With six commas and the terminating zero, dest must
    // hold up to 27 bytes.
    char reversed[20];
    int32_t count = 0;
    // The body runs at least once, so 0 gives "0" and not an empty string.
    do {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char digits[20];
    for (int32_t i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    return LangTextGroupDigits(dest, digits, count);
}

int32_t FormatTime(float seconds, int32_t showHours, int32_t showMinutes, int32_t fractionMode,
                   char* dest) {
    if (!dest)
        return 0;
    // NaN counts as 0; +inf is held to the largest float, so that the parts
    // below (its remainders included) stay finite and are held like any large
    // value.
    const float s = seconds > 0.0f ? std::min(seconds, FLT_MAX) : 0.0f;
    int32_t hours = 0;
    int32_t minutes = 0;
    float rest = s;
    if (showHours) {
        hours = LangTextTruncate(s / 3600.0f);
        // Minutes come from the whole time and wrap at 60: 3725.5 seconds give 1 hour, 62 % 60 = 2
        // minutes and a rest of 5.5.
        minutes = LangTextTruncate(s / 60.0f) % 60;
        rest = std::fmod(s, 60.0f);
    } else if (showMinutes) {
        // Without hours the minutes do not wrap, so 3725.5 seconds show 62 minutes; with neither
        // part shown, the seconds carry the whole time.
        minutes = LangTextTruncate(s / 60.0f);
        rest = std::fmod(s, 60.0f);
    }
    const int32_t whole = LangTextTruncate(rest);
    // Digits are cut, not rounded, so 59.999 shows as 59.99 and does not reach 60 seconds. A rest
    // of 5.5 gives 50 hundredths and 5 tenths.
    const int32_t hundredths = LangTextTruncate(std::fmod(rest, 1.0f) * 100.0f);
    const int32_t tenths = hundredths / 10;
    constexpr size_t n = kQoFormatTimeChars;
    if (showHours) {
        // Mode 0 shows no fraction and mode 2 shows tenths; any other value shows hundredths.
        // 3725.5 seconds come out as 1:02:05, 1:02:05.5 or 1:02:05.50.
        if (fractionMode == 0)
            return QoSNPrintf(dest, n, "%i:%.2i:%.2i", hours, minutes, whole);
        if (fractionMode == 2)
            return QoSNPrintf(dest, n, "%i:%.2i:%.2i.%.1i", hours, minutes, whole, tenths);
        return QoSNPrintf(dest, n, "%i:%.2i:%.2i.%.2i", hours, minutes, whole, hundredths);
    }
    if (showMinutes) {
        if (fractionMode == 0)
            return QoSNPrintf(dest, n, "%i:%.2i", minutes, whole);
        if (fractionMode == 2)
            return QoSNPrintf(dest, n, "%i:%.2i.%.1i", minutes, whole, tenths);
        return QoSNPrintf(dest, n, "%i:%.2i.%.2i", minutes, whole, hundredths);
    }
    if (fractionMode == 0)
        return QoSNPrintf(dest, n, "%i", whole);
    if (fractionMode == 2)
        return QoSNPrintf(dest, n, "%i.%.1i", whole, tenths);
    return QoSNPrintf(dest, n, "%i.%.2i", whole, hundredths);
}

// Puts back the defaults, ENGLISH and the built-in list among them. The hook and the pointers to
// texts and font are dropped without freeing anything.
void QoLangTextResetForTests() { g_langText = LangTextState{}; }
