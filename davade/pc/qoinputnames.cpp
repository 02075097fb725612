/*
 * Turns a control's binding on a pad, mouse or keyboard into the text shown to the player, such as
 * "(Button A)". QoInputControlName does the work: it finds the assignment for a slot or player,
 * picks or formats a name by the assignment's kind, and writes it bounded into the caller's
 * buffer, while the other naming calls resolve a slot, player or word and pass it on. Key names
 * come from a shared table that starts as fixed defaults and is rebuilt by QoInputBuildKeyNames
 * for the current keyboard layout, or partly replaced by QoInputSetKeyNames. A game callback, when
 * set, can supply names of its own, and these are returned without brackets. All state is held in
 * plain globals with no locking.
 */
#include "davade/pc/qoinputnames.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopadrumble.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "platform/input.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// The position of each string is its meaning: the enum and the byte tables below refer to entries
// by number, so inserting or reordering one shifts the names of unrelated controls. Entries 7 and
// 46 are used as printf formats, so a replacement text must keep %d then %s in the first and a
// single %d in the second.
constexpr const char* kNamesEnglish[kQoInputNameCount] = {
    "Hat Up",                          // 0
    "Hat Right",                       // 1
    "Hat Down",                        // 2
    "Hat Left",                        // 3
    "Button",                          // 4
    "Low",                             // 5
    "High",                            // 6
    "Analogue %d (%s)",                // 7
    "X Axis",                          // 8
    "Y Axis",                          // 9
    "Z Axis",                          // 10
    "X Rotation",                      // 11
    "Y Rotation",                      // 12
    "Z Rotation",                      // 13
    "Left Stick Left",                 // 14
    "Left Stick Right",                // 15
    "Left Stick Up",                   // 16
    "Left Stick Down",                 // 17
    "Right Stick Left",                // 18
    "Right Stick Right",               // 19
    "Right Stick Up",                  // 20
    "Right Stick Down",                // 21
    "Button Y",                        // 22
    "Button B",                        // 23
    "Button A",                        // 24
    "Button X",                        // 25
    "Left Shoulder",                   // 26
    "Right Shoulder",                  // 27
    "Left Trigger",                    // 28
    "Right Trigger",                   // 29
    "Left Thumb Stick",                // 30
    "Right Thumb Stick",               // 31
    "Start",                           // 32
    "Back",                            // 33
    "Mouse X",                         // 34
    "Mouse Y",                         // 35
    "Mouse Z",                         // 36
    "Mouse Left",                      // 37
    "Mouse Up",                        // 38
    "Mouse Wheel Down",                // 39
    "Mouse Right",                     // 40
    "Mouse Down",                      // 41
    "Mouse Wheel Up",                  // 42
    "Mouse Left Button",               // 43
    "Mouse Right Button",              // 44
    "Mouse Middle Button",             // 45
    "Mouse Button %d",                 // 46
    "No Input",                        // 47
    "Controller Not Supported",        // 48
    "Not Enough Buttons",              // 49
    "You must configure these items",  // 50
    "You must configure all items",    // 51
    "POV Up",                          // 52
    "POV Right",                       // 53
    "POV Down",                        // 54
    "POV Left",                        // 55
};

// Positions in the name table. Several are bases to which an input index is added, so the runs
// behind them must stay contiguous: 0 to 3 for the hat, 8 to 13 for the axes, 37 to 39 and 40 to
// 42 for mouse movement, 43 to 45 for mouse buttons.
enum : int32_t {
    kNameHatUp = 0,
    kNameButton = 4,
    kNameLow = 5,
    kNameHigh = 6,
    kNameAnalogue = 7,
    kNameXAxis = 8,
    kNameMouseLeft = 37,
    kNameMouseUp = 38,
    kNameMouseRight = 40,
    kNameMouseDown = 41,
    kNameMouseLeftButton = 43,
    kNameMouseButton = 46,
    kNameNoInput = 47,
};

// Maps a pad button index to a name position: index 0 gives 24, "Button A", and index 7 gives 32,
// "Start".
constexpr uint8_t kNamesXInputButtons[11] = {24, 23, 25, 22, 26, 27, 33, 32, 30, 31, 0};
// Two entries for each axis, indexed by 2 * axis + match, where match is 1 for the high direction.
// Axis 0 gives "Left Stick Left" or "Left Stick Right"; axes 6 and 7 are the triggers, which have
// the same name both ways.
constexpr uint8_t kNamesXInputAxes[16] = {14, 15, 16, 17, 0,  0,  18, 19,
                                          20, 21, 0,  0,  28, 28, 29, 29};
// The keys menu mode shows for controls 8 to 15.
constexpr uint8_t kNamesMenuKeys[8] = {200, 205, 208, 203, 60, 14, 28, 59};

// One key code and its built-in name. The list is sparse, so codes without a row end up with a
// null name.
struct NamesKey {
    uint8_t code;
    const char* name;
};
constexpr NamesKey kNamesKeyList[] = {
    {1, "Esc"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "Minus"},
    {13, "Equals"},
    {14, "Backspace"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "["},
    {27, "]"},
    {28, "Enter"},
    {29, "L. Ctrl"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, "Semicolon"},
    {40, "Apostrophe"},
    {41, "Grave"},
    {42, "L. Shift"},
    {43, "#"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, "Comma"},
    {52, "Stop"},
    {53, "For. Slash"},
    {54, "R. Shift"},
    {55, "Num. *"},
    {56, "L. Alt"},
    {57, "Space"},
    {58, "Caps Lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "Num Lock"},
    {70, "Scroll Lock"},
    {71, "Num. 7"},
    {72, "Num. 8"},
    {73, "Num. 9"},
    {74, "Num. -"},
    {75, "Num. 4"},
    {76, "Num. 5"},
    {77, "Num. 6"},
    {78, "Num. +"},
    {79, "Num. 1"},
    {80, "Num. 2"},
    {81, "Num. 3"},
    {82, "Num. 0"},
    {83, "Num. Point"},
    {86, "\\"},
    {87, "F11"},
    {88, "F12"},
    {100, "F13"},
    {101, "F14"},
    {102, "F15"},
    {112, "KANA"},
    {115, "ABNT_C1"},
    {121, "CONVERT"},
    {123, "NOCONVERT"},
    {125, "YEN"},
    {126, "ABNT_C2"},
    {141, "Num. ="},
    {144, "PREVTRACK"},
    {145, "AT"},
    {146, "COLON"},
    {147, "UNDERLINE"},
    {148, "KANJI"},
    {149, "STOP"},
    {150, "AX"},
    {151, "UNLABELED"},
    {153, "NEXTTRACK"},
    {156, "Num. Enter"},
    {157, "R. Ctrl"},
    {160, "MUTE"},
    {161, "CALC"},
    {162, "PLAY"},
    {164, "MEDIASTOP"},
    {174, "VOLDOWN"},
    {176, "VOLUP"},
    {178, "WEBHOME"},
    {179, "Num. COMMA"},
    {181, "Num. /"},
    {183, "SysRq"},
    {184, "R. Alt"},
    {197, "Pause"},
    {199, "Home"},
    {200, "Up"},
    {201, "Pg. Up"},
    {203, "Left"},
    {205, "Right"},
    {207, "End"},
    {208, "Down"},
    {209, "Pg. Down"},
    {210, "Insert"},
    {211, "Delete"},
    {219, "L. Win"},
    {220, "R. Win"},
    {221, "APPS"},
    {222, "POWER"},
    {223, "SLEEP"},
    {227, "WAKE"},
    {229, "WEBSEARCH"},
    {230, "WEBFAVORITES"},
    {231, "WEBREFRESH"},
    {232, "WEBSTOP"},
    {233, "WEBFORWARD"},
    {234, "WEBBACK"},
    {235, "MYCOMPUTER"},
    {236, "MAIL"},
    {237, "MEDIASELECT"},
};

// Spreads the sparse list into an array indexed by key code. Since it is evaluated at compile
// time, a code at or beyond kQoKeyNameCount stops the build instead of writing out of bounds.
// Codes that are not listed stay null, which readers of the table must allow for.
constexpr std::array<const char*, kQoKeyNameCount> NamesDefaultKeys() {
    std::array<const char*, kQoKeyNameCount> t{};
    t[0] = "";
    for (const NamesKey& k : kNamesKeyList)
        t[k.code] = k.name;
    return t;
}
constexpr std::array<const char*, kQoKeyNameCount> kNamesDefaultKeys = NamesDefaultKeys();

// One keyboard layout: its id, the game language it serves, a list number that affects the
// Backspace name, and the characters printed on its keys. The characters are UTF-8, so the string
// can have more bytes than keys.
struct NamesLayout {
    uint32_t id;
    int32_t language;
    int32_t list;
    const char* keys;
};
// Row order matters: when a layout is chosen by language alone, the first row with that language
// wins, so French falls back to 0x040C040C. The row with null keys ends the searches, so new rows
// must go before it. The n-th character belongs to the n-th code in kNamesLayoutCodes, so each
// string must follow that key order.
constexpr NamesLayout kNamesLayouts[] = {
    {0x08090809, ENGLISH, 1, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'#\\ZXCVBNM,./"},     // 48
    {0x04090409, AMERICAN, 2, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'\\\\ZXCVBNM,./"},   // 48
    {0x04050405, CZECH, 3, ";1234567890=´QWERTZUIOPÚ)ASDFGHJKLŮ§”\\YXCVBNM,.-"},       // 48
    {0x0F050405, CZECH, 3, ";1234567890=´QWERTYUIOPÚ)ASDFGHJKLŮ§”\\ZXCVBNM,.-"},       // 48
    {0x04130413, DUTCH, 3, "@1234567890/°QWERTYUIOP¨*ASDFGHJKL+´<]ZXCVBNM,.-"},        // 48
    {0xF0010413, DUTCH, 3, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'\\\\ZXCVBNM,./"},      // 48
    {0x04060406, DANISH, 3, "½1234567890+´QWERTYUIOPÅ”ASDFGHJKLÆØ'<ZXCVBNM,.-"},       // 48
    {0x040B040B, FINNISH, 3, "§1234567890+´QWERTYUIOPÅ¨ASDFGHJKLöä'<ZXCVBNM,.-"},      // 48
    {0x04070707, GERMAN, 3, "^1234567890ß´´QWERTZUIOPÜ+ASDFGHJKLöä#<YXCVBNM,.-"},      // 49
    {0x04070407, GERMAN, 2, "^1234567890ß´QWERTZUIOPü+ASDFGHJKLöä#<YXCVBNM,.-"},       // 48
    {0x040C040C, FRENCH, 3, "²1234567890)=AZERTYUIOP^$QSDFGHJKLMù*<WXCVBN,;:!"},       // 48
    {0x10090C0C, FRENCH, 3, "#1234567890-=QWERTYUIOP^¨ASDFGHJKL;`<«ZXCVBNM,.É"},       // 48
    {0xF0200C0C, FRENCH, 3, "/1234567890-=QWERTYUIOP^ÇASDFGHJKL;ÈÀÙZXCVBNM,.É"},       // 48
    {0x040E040E, HUNGARIAN, 3, "0123456789ÖÜÓQWERTZUIOPŐÚASDFGHJKLÉÁŰÍYXCVBNM,.-"},    // 48
    {0x04100410, ITALIAN, 3, "\\1234567890'ÌQWERTYUIOPÈ+ASDFGHJKLÒÀÙ<ZXCVBNM,.-"},     // 48
    {0x04110411, JAPANESE, 3, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'\\\\ZXCVBNM,./"},   // 48
    {0xF0010415, POLISH, 3, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'\\\\ZXCVBNM,./"},     // 48
    {0x04150415, POLISH, 3, "`1234567890-=QWERTYUIOP[]ASDFGHJKL;'\\\\ZXCVBNM,./"},     // 48
    {0x04190419, RUSSIAN, 3, "Ё1234567890-=ЙЦУКЕНГШЩЗXЪФЫВАПРОЛДЖЭ\\\\ЯЧСМИТЬБЮ."},    // 48
    {0x08160816, PORTUGUESE, 3, "\\1234567890'«QWERTYUIOP+´ASDFGHJKLÇº~<ZXCVBNM,.-"},  // 48
    {0x0C0A0C0A, SPANISH, 3, "º1234567890'¡QWERTYUIOP`+ASDFGHJKLÑ´Ç<ZXCVBNM,.-"},      // 48
    {0x040A040A, SPANISH, 3, "º1234567890'¡QWERTYUIOP`+ASDFGHJKLÑ´Ç<ZXCVBNM,.-"},      // 48
    {0xF086040A, SPANISH, 3, "'1234567890-¨QWERTYUIOP×`ASDFGHJKLÑÇ´<ZXCVBNM,.="},      // 48
    {0x041D041D, SWEDISH, 3, "§1234567890+´QWERTYUIOPÅ¨ASDFGHJKLÖÄ'<ZXCVBNM,.-"},      // 48
    {0, 0, 0, nullptr},
};
// The key codes of a layout's characters, in order.
constexpr uint8_t kNamesLayoutCodes[48] = {
    41, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 86, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};

// Links a key code to the id of a special name. Id 0 is reserved as the end mark.
struct NamesPair {
    uint8_t code;
    uint8_t id;
};
// Keys whose names are words instead of layout characters. None of these codes occurs in
// kNamesLayoutCodes, so the two passes of the build do not overwrite each other. A code listed
// twice, such as 184, is just assigned the same name again.
constexpr NamesPair kNamesList1[] = {
    {1, 1},    {14, 2},   {15, 3},   {28, 4},   {157, 6},  {29, 5},   {219, 11}, {220, 12},
    {184, 10}, {56, 9},   {42, 8},   {54, 7},   {57, 13},  {58, 14},  {69, 15},  {70, 16},
    {156, 17}, {141, 20}, {74, 18},  {55, 23},  {78, 19},  {181, 21}, {83, 22},  {71, 24},
    {72, 25},  {73, 26},  {75, 27},  {76, 28},  {77, 29},  {79, 30},  {80, 31},  {81, 32},
    {82, 33},  {183, 34}, {184, 10}, {199, 35}, {200, 36}, {201, 37}, {203, 38}, {205, 39},
    {207, 40}, {208, 41}, {209, 42}, {210, 43}, {211, 44}, {221, 46}, {0, 0}};

// Must stay above the highest column that NamesColumn returns, now 10.
constexpr int32_t kNamesColumns = 11;
struct NamesSpecial {
    uint8_t id;
    const char* column[kNamesColumns];  // by language column; null empty
};
// Only the English column is built in; translations are supplied with the
// product's localisation data.
constexpr NamesSpecial kNamesSpecial[] = {
    {1, {"Esc"}},         {2, {"BackSpace"}},  {3, {"Tab"}},       {4, {"Enter"}},
    {5, {"L. Ctrl"}},     {6, {"R. Ctrl"}},    {7, {"R. Shift"}},  {8, {"L. Shift"}},
    {9, {"L.Alt"}},       {10, {"R. Alt"}},    {11, {"L. Win"}},   {12, {"R. Win"}},
    {13, {"Space"}},      {14, {"Caps Lock"}}, {15, {"Num Lock"}}, {16, {"Scroll Lock"}},
    {17, {"Num. Enter"}}, {18, {"Num. -"}},    {19, {"Num. +"}},   {21, {"Num. /"}},
    {22, {"Num. Point"}}, {23, {"Num. *"}},    {24, {"Num. 7"}},   {25, {"Num. 8"}},
    {26, {"Num. 9"}},     {27, {"Num. 4"}},    {28, {"Num. 5"}},   {29, {"Num. 6"}},
    {30, {"Num. 1"}},     {31, {"Num. 2"}},    {32, {"Num. 3"}},   {33, {"Num. 0"}},
    {34, {"SysRq"}},      {35, {"Home"}},      {36, {"Up"}},       {37, {"Pg. Up"}},
    {38, {"Left"}},       {39, {"Right"}},     {40, {"End"}},      {41, {"Down"}},
    {42, {"Pd. Down"}},   {43, {"Insert"}},    {44, {"Delete"}},   {45, {"Pause"}},
    {46, {"APPS"}},
};
// Ids run from 1 to 46 without 20, which makes 45 rows. Id 20 belongs to key 141, so that key
// finds no row here and keeps its default name, "Num. =".
static_assert(sizeof kNamesSpecial / sizeof kNamesSpecial[0] == 45);

// Pairs a 16-bit Windows language identifier with a game language.
struct NamesLanguage {
    uint16_t windowsId;
    int32_t language;
};
// Identifiers are compared whole, so each regional variant needs its own row: 1033 (0x0409) gives
// AMERICAN while 2057 (0x0809) gives ENGLISH.
constexpr NamesLanguage kNamesKeyboardLanguages[] = {
    {1029, CZECH},     {1030, DANISH},   {1031, GERMAN},   {1032, GREEK},     {1033, AMERICAN},
    {1034, SPANISH},   {1035, FINNISH},  {1036, FRENCH},   {1038, HUNGARIAN}, {1040, ITALIAN},
    {1041, JAPANESE},  {1042, KOREAN},   {1043, DUTCH},    {1044, NORWEGIAN}, {1045, POLISH},
    {1046, BRAZILIAN}, {1049, RUSSIAN},  {1053, SWEDISH},  {2055, GERMAN},    {2057, ENGLISH},
    {2058, SPANISH},   {2060, FRENCH},   {2064, ITALIAN},  {2067, DUTCH},     {2070, PORTUGUESE},
    {3079, GERMAN},    {3081, ENGLISH},  {3082, SPANISH},  {3084, FRENCH},    {4103, GERMAN},
    {4105, ENGLISH},   {4106, SPANISH},  {4108, FRENCH},   {5127, GERMAN},    {5129, ENGLISH},
    {5130, SPANISH},   {5132, FRENCH},   {6153, ENGLISH},  {6154, SPANISH},   {6156, FRENCH},
    {7177, ENGLISH},   {7178, SPANISH},  {8201, ENGLISH},  {8202, SPANISH},   {9225, ENGLISH},
    {9226, SPANISH},   {10249, ENGLISH}, {10250, SPANISH}, {11273, ENGLISH},  {11274, SPANISH},
    {12297, ENGLISH},  {12298, SPANISH}, {13321, ENGLISH}, {13322, SPANISH},  {14346, SPANISH},
    {15370, SPANISH},  {16394, SPANISH}, {17418, SPANISH}, {18442, SPANISH},  {19466, SPANISH},
    {20490, SPANISH}};

// The editable key table. Its entries point to string literals, into g_namesKeyChars, or to
// strings owned by the caller of QoInputSetKeyNames; nothing here is ever freed.
constinit const char* g_namesKeys[kQoKeyNameCount] = {};
// Null until the editable table has been filled by a build or by QoInputSetKeyNames; until then
// lookups use the constant defaults.
constinit const char* const* g_namesCurrentKeys = nullptr;
// Storage for the layout characters, one row for each of the 48 keys. A UTF-8 character takes at
// most four bytes plus the terminator, so eight are enough. A rebuild rewrites these rows in
// place, so a name pointer obtained earlier may then show a different character.
constinit char g_namesKeyChars[48][8] = {};
// Together with g_namesBuiltTable, records what the key names were last built for, so that
// repeated build calls cost little.
constinit uint32_t g_namesBuiltLayout = 0;
constinit const void* g_namesBuiltTable = nullptr;
// The layout seen by the last QoInputKeyboardLanguage call, kept apart from the one the names were
// built for.
constinit uint32_t g_namesKeyboardLayout = 0;
constinit QoInputNameCallback g_namesCallback = nullptr;
constinit const char* const* g_namesTable = kNamesEnglish;

// The single point through which key names are read, so callers get a usable table even before the
// first build.
const char* const* NamesKeys() {
    return g_namesCurrentKeys ? g_namesCurrentKeys : kNamesDefaultKeys.data();
}

// The special-name column of a language; 0 (English) for those without one.
int32_t NamesColumn(int32_t language) {
    switch (language) {
        case AMERICAN:
            return 1;
        case FRENCH:
            return 2;
        case ITALIAN:
            return 3;
        case GERMAN:
            return 4;
        case SPANISH:
            return 5;
        case DANISH:
            return 6;
        case HUNGARIAN:
            return 7;
        case CZECH:
            return 8;
        case POLISH:
            return 9;
        case RUSSIAN:
            return 10;
        default:
            return 0;
    }
}

// Searches in three passes, from the closest match to the loosest: the whole id, then the upper
// half of the handle against the lower half of each id, then the language. A handle of 0x04090C09
// has no exact row, but its upper half 0x0409 matches 0x04090409. Returns null when all three
// fail.
const NamesLayout* NamesChooseLayout(uint32_t handle, int32_t language) {
    for (const NamesLayout* r = kNamesLayouts; r->keys; ++r)
        if (r->id == handle)
            return r;
    for (const NamesLayout* r = kNamesLayouts; r->keys; ++r)
        if ((r->id & 0xFFFF) == (handle >> 16))
            return r;
    for (const NamesLayout* r = kNamesLayouts; r->keys; ++r)
        if (r->language == language)
            return r;
    return nullptr;
}

// The length of the UTF-8 character at `p` (1 for a stray byte).
int32_t NamesCharLength(const char* p) {
    const uint8_t c = uint8_t(*p);
    // The lead byte gives the expected length: 0xC3 announces two bytes, 0xE2 three.
    int32_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (int32_t i = 1; i < n; ++i)
        if ((uint8_t(p[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

// A bounded text being written.
struct NamesOut {
    char* out;
    int32_t capacity;
    int32_t length = 0;

    // Appends as much of the text as fits. Null is ignored, which lets callers pass a missing name
    // straight through.
    void Add(const char* text) {
        if (!text || capacity <= 0)
            return;
        const size_t room = size_t(capacity - 1 - length);
        // Looking one byte beyond the room is enough to tell a text that fits exactly from one
        // that is too long, without scanning all of a long string.
        size_t n = strnlen(text, room + 1);
        if (n > room) {
            // Cut on a character boundary.
            n = room;
            // text[n] is the first byte to be dropped; if it is a continuation byte, the cut falls
            // inside a character and moves back to its start. With room for 2 bytes, "aé" (61 C3
            // A9) is cut before C3 and only "a" is copied.
            while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(out + length, text, n);
        length += int32_t(n);
        out[length] = '\0';
    }
    void Format(const char* format, const char* a, int32_t n) {
        char work[256];
        std::snprintf(work, sizeof work, format, a, n);
        Add(work);
    }
};

// Asks the game's callback; true when it gave a name.
bool NamesCallback(int32_t value, char* work, int32_t capacity) {
    work[0] = '\0';
    if (!g_namesCallback)
        return false;
    g_namesCallback(value, work, capacity);
    work[capacity - 1] = '\0';
    return work[0] != '\0';
}

}  // namespace

// Only the address is used here: null means there is no text table yet, and a different address
// triggers a rebuild of the key names.
const void* CurrentTextTable() { return g_zuboapiText.texts; }

// The language argument is ignored, so every language gets the English table.
const char* const* QoInputNameTable(int32_t) { return kNamesEnglish; }

void QoInputSelectNameTable(uint32_t language) {
    g_namesTable = QoInputNameTable(int32_t(language));
}

// Rebuilds the key names when the keyboard layout or the text table has changed. Without a text
// table it does nothing and can be called again later. The language is not compared itself, so a
// new language is picked up only along with a change in one of those two.
void QoInputBuildKeyNames() {
    const uint32_t handle = plat::input::keyboardLayoutId();
    const void* table = CurrentTextTable();
    if (!table || (handle == g_namesBuiltLayout && table == g_namesBuiltTable))
        return;
    g_namesBuiltLayout = handle;
    g_namesBuiltTable = table;
    // Starting again from the defaults clears characters left by the previous layout. It also
    // drops names set through QoInputSetKeyNames, which therefore last only until the next real
    // rebuild.
    for (int32_t k = 0; k < kQoKeyNameCount; ++k)
        g_namesKeys[k] = kNamesDefaultKeys[size_t(k)];
    g_namesCurrentKeys = g_namesKeys;

    const int32_t language = QoGetLanguage();
    const NamesLayout* row = NamesChooseLayout(handle, language);
    // With no matching layout the defaults stay in use. The layout has already been recorded as
    // built, so the search is not repeated on each call.
    if (!row)
        return;
    const char* p = row->keys;
    // Takes one character per key, up to 48, and stops early if the string runs out. For the first
    // row, character 0 names key 41 and character 37, a backslash, names key 86.
    for (int32_t i = 0; i < 48 && *p; ++i) {
        const int32_t n = NamesCharLength(p);
        std::memcpy(g_namesKeyChars[i], p, size_t(n));
        g_namesKeyChars[i][n] = '\0';
        g_namesKeys[kNamesLayoutCodes[i]] = g_namesKeyChars[i];
        p += n;
    }
    const int32_t column = NamesColumn(language);
    for (const NamesPair* pair = kNamesList1; pair->id; ++pair) {
        // Layouts of list 3 keep the default "Backspace" for key 14; the others take the special
        // name "BackSpace".
        if (row->list == 3 && pair->code == 14)
            continue;
        for (const NamesSpecial& s : kNamesSpecial) {
            if (s.id != pair->id)
                continue;
            const char* name = s.column[column];
            // An empty translation falls back to the first column, and if that is empty too the
            // key keeps its default name.
            if (!name || !*name)
                name = s.column[0];
            if (name && *name)
                g_namesKeys[pair->code] = name;
            break;
        }
    }
}

// Writes the name of a control and returns 1 when it handled a control of 256 or more or used a
// callback name, otherwise 0. A return of 0 is not a failure: the buffer then usually holds a
// built-in name. With a nonzero playerSwitch the binding is read from the player's own
// assignments, otherwise from the slot's. A null or zero-sized buffer is left untouched.
int32_t QoInputControlName(int32_t slot, int32_t control, char* out, int32_t capacity,
                           int32_t playerSwitch, int32_t player, int32_t useCallback, int32_t,
                           const char* brackets) {
    if (!out || capacity <= 0)
        return 0;
    out[0] = '\0';
    NamesOut o{out, capacity};
    char work[256];
    // Controls from 256 up have no binding to look up, so the callback is asked whatever
    // useCallback says, and "GFX?" stands in when it gives nothing.
    if (control >= 256) {
        o.Add(NamesCallback(control, work, sizeof work) ? work : "GFX?");
        return 1;
    }
    // Brackets are used only when both characters are present; a null, empty or one-character
    // string gives a bare name.
    const bool paired = brackets && brackets[0] && brackets[1];
    char open[2] = {paired ? brackets[0] : '\0', '\0'};
    char close[2] = {paired ? brackets[1] : '\0', '\0'};

    const char* const* names = g_namesTable;
    QoControllerManager* m = g_qoControllerManager;
    // An out-of-range control, slot or player, or a missing manager, leaves this zeroed assignment
    // in place.
    QoInputAssignment a{0, 0};
    uint8_t type = 0;
    if (m && control >= 0 && control < kQoInputControls) {
        type = m->controls[control].type;
        if (playerSwitch) {
            if (player >= 0 && player < 4)
                a = m->playerAssign[player][control];
        } else if (slot >= 0 && slot < kQoInputSlots) {
            a = m->slots[slot].assign[control];
        }
        // In menu mode the keys are fixed, so for keyboard slots, or no valid slot, the player's
        // binding is replaced. Control 14 becomes key 28, "Enter" by default, whatever was
        // assigned to it.
        if (m->menuMode && !m->fixedMenuNamesOff &&
            (slot < 0 || slot >= kQoInputFirstKeyboardSlot) && control >= 8 && control <= 15)
            a = QoInputAssignment{kQoInputKeyDigital, kNamesMenuKeys[control - 8]};
    }

    const bool xinput = slot >= 0 && slot < kQoInputFirstDInputSlot;
    const bool askCallback = useCallback && g_namesCallback;
    const int32_t index = a.index;
    const char* name = nullptr;
    bool formatted = false;
    char text[256] = "";
    switch (a.kind) {
        case kQoInputPadDigital:
            if (xinput && askCallback && NamesCallback(index, work, sizeof work)) {
                o.Add(work);
                return 1;
            }
            // The pad's names serve every slot's first eleven buttons.
            if (index >= 0 && index <= 10)
                name = names[kNamesXInputButtons[index]];
            else if (index >= 128 && index <= 131)
                name = names[kNameHatUp + index - 128];
            else {
                std::snprintf(text, sizeof text, "%s %d", names[kNameButton], index + 1);
                formatted = true;
            }
            break;
        case kQoInputPadAnaloguePos:
        case kQoInputPadAnalogueNeg: {
            if (index < 0)
                break;
            const bool pos = a.kind == kQoInputPadAnaloguePos;
            // Combines the control's type with the sign of the binding: 1 selects the high end of
            // the axis, 0 the low end. On axis 0 of an XInput slot, a positive control bound to
            // the positive kind gives v = 1, "Left Stick Right", and a negative control with the
            // same kind gives v = 0, "Left Stick Left".
            const int32_t match = (type == kQoControlPositive && pos) ||
                                  (type == kQoControlNegative && !pos) ||
                                  (type == kQoControlPressure && pos);
            if (xinput && index < 8) {
                const int32_t v = 2 * index + match;
                // Values of 12 and up are axes 6 and 7, so only the triggers are offered to the
                // callback; stick directions go straight to the table.
                if (askCallback && v >= 12 &&
                    NamesCallback(v == 12 || v == 15 ? 10 : 11, work, sizeof work)) {
                    o.Add(work);
                    return 1;
                }
                name = names[kNamesXInputAxes[v]];
            } else {
                const char* level = names[match ? kNameHigh : kNameLow];
                // The first six axes have names, as in "X Axis High"; later ones are numbered from
                // 0, as in "Analogue 6 (High)".
                if (index <= 5)
                    std::snprintf(text, sizeof text, "%s %s", names[kNameXAxis + index], level);
                else
                    std::snprintf(text, sizeof text, names[kNameAnalogue], index, level);
                formatted = true;
            }
            break;
        }
        case kQoInputMouseDigital:
            if (index >= 0 && index <= 2)
                name = names[kNameMouseLeftButton + index];
            else {
                std::snprintf(text, sizeof text, names[kNameMouseButton], index + 1);
                formatted = true;
            }
            break;
        case kQoInputMouseMovePos:
        case kQoInputMouseMoveNeg: {
            const bool positive = type == kQoControlPositive || type == kQoControlPressure;
            // True when type and sign agree, which selects the run Right, Down, Wheel Up;
            // otherwise the run is Left, Up, Wheel Down. A negative control bound to the positive
            // kind on axis 1 gives "Mouse Up".
            const bool high = (a.kind == kQoInputMouseMovePos) == positive;
            name = index >= 0 && index <= 2
                       ? names[(high ? kNameMouseRight : kNameMouseLeft) + index]
                       : "";
            break;
        }
        case kQoInputKeyDigital:
        case kQoInputKeyDigitalPos:
        case kQoInputKeyDigitalNeg:
            // Code 0 and codes outside the table leave the name null, as does a key without a
            // name, so only the brackets are written.
            if (index > 0 && index < kQoKeyNameCount)
                name = NamesKeys()[index];
            break;
        case kQoInputForcedMouseX:
            name = names[type == kQoControlNegative ? kNameMouseLeft : kNameMouseRight];
            break;
        case kQoInputForcedMouseY:
            name = names[type == kQoControlNegative ? kNameMouseUp : kNameMouseDown];
            break;
        default:
            name = names[kNameNoInput];
            break;
    }
    // Unused brackets are empty strings and a null name is skipped, so no separate cases are
    // needed. In a short buffer the name is cut first and the closing bracket is added only if a
    // byte is left.
    o.Add(open);
    o.Add(formatted ? text : name);
    o.Add(close);
    return 0;
}

// Names a control for a given slot, or for a player when playerSwitch is set, with the callback
// allowed and round brackets.
int32_t QoInputSlotControlName(int32_t slot, int32_t control, char* out, int32_t capacity,
                               int32_t playerSwitch, int32_t player) {
    return QoInputControlName(slot, control, out, capacity, playerSwitch, player, 1, 0, "()");
}

// A negative player is taken as player 0, and a negative control gives an empty string. The
// binding is read from the slot that QoPadForPlayer returns, not from the player's own
// assignments, because playerSwitch is passed as 0. Players from 4 up get slot -1, which has no
// assignments but can still show the menu keys.
int32_t QoInputPlayerControlNameEx(int32_t player, int32_t control, char* out, int32_t capacity,
                                   int32_t useCallback, int32_t tableSelector,
                                   const char* brackets) {
    if (player < 0)
        player = 0;
    if (control < 0) {
        if (out && capacity > 0)
            out[0] = '\0';
        return 0;
    }
    const int32_t slot = player < 4 ? QoPadForPlayer(player, 0) : -1;
    return QoInputControlName(slot, control, out, capacity, 0, player, useCallback, tableSelector,
                              brackets);
}

int32_t QoInputPlayerControlName(int32_t player, int32_t control, char* out, int32_t capacity) {
    return QoInputPlayerControlNameEx(player, control, out, capacity, 1, 0, "()");
}

// Turns a button word from a text into the name of the control bound to it: "cross" and "accept"
// both look up control 14. An unknown word is written back with a mark, so "foo" becomes "foo<?>",
// and a null word gives just "<?>".
int32_t QoInputPadButtonName(const char* word, char* out, int32_t capacity, int32_t player) {
    static constexpr struct {
        const char* word;
        int32_t control;
    } kWords[] = {
        {"padup", 8},   {"padright", 9}, {"paddown", 10}, {"padleft", 11}, {"triangle", 12},
        {"circle", 13}, {"cross", 14},   {"square", 15},  {"l1", 16},      {"l2", 17},
        {"r1", 18},     {"r2", 19},      {"l3", 20},      {"r3", 21},      {"select", 22},
        {"start", 23},  {"back", 13},    {"accept", 14},
    };
    if (!out || capacity <= 0)
        return 0;
    out[0] = '\0';
    for (const auto& w : kWords)
        if (word && QoStrICmp(word, w.word) == 0) {
            // A negative player means whichever device prompts are currently shown for, or player
            // 0 if there is none.
            if (player < 0) {
                player = QoInputGetPromptDevice();
                if (player < 0)
                    player = 0;
            }
            return QoInputPlayerControlName(player, w.control, out, capacity);
        }
    NamesOut o{out, capacity};
    o.Add(word);
    o.Add("<?>");
    return 0;
}

// Reads the layout afresh and looks up its lower 16 bits: 0x04090409 gives 0x0409, which is 1033,
// AMERICAN. Returns -1 for an unlisted language, so the result must be checked before it is used
// as one.
int32_t QoInputKeyboardLanguage() {
    g_namesKeyboardLayout = plat::input::keyboardLayoutId();
    const uint16_t id = uint16_t(g_namesKeyboardLayout & 0xFFFF);
    for (const NamesLanguage& l : kNamesKeyboardLanguages)
        if (l.windowsId == id)
            return l.language;
    return -1;
}

// Returns what the last QoInputKeyboardLanguage call saw, and 0 before the first such call; it
// does not query the keyboard itself.
uint32_t QoInputGetKeyboardLayout() { return g_namesKeyboardLayout; }

// Entries may be null. The pointer should be fetched again after a build or a name change, since
// before the first of these it refers to the constant defaults, which never change.
const char* const* QoInputGetKeyNames() { return NamesKeys(); }

// Replaces names from key code first onwards and ignores those beyond the end of the table. Only
// the pointers are stored, so the strings must outlive their use here.
void QoInputSetKeyNames(int32_t count, const char* const* names, int32_t first) {
    if (!names || first < 0)
        return;
    // On first use the editable table is still empty, so the defaults are copied in before single
    // entries are replaced; otherwise the remaining keys would lose their names.
    if (NamesKeys() != g_namesKeys) {
        for (int32_t k = 0; k < kQoKeyNameCount; ++k)
            g_namesKeys[k] = kNamesDefaultKeys[size_t(k)];
        g_namesCurrentKeys = g_namesKeys;
    }
    for (int32_t i = 0; i < count && first + i < kQoKeyNameCount; ++i)
        g_namesKeys[first + i] = names[i];
}

void QoInputSetNameCallback(QoInputNameCallback callback) { g_namesCallback = callback; }

// The key array and character buffers keep their old contents, but with the current pointer null
// they are not read, and both ways of making them current refill the array first.
void QoInputNamesResetForTests() {
    g_namesCurrentKeys = nullptr;
    g_namesBuiltLayout = 0;
    g_namesBuiltTable = nullptr;
    g_namesKeyboardLayout = 0;
    g_namesCallback = nullptr;
    g_namesTable = kNamesEnglish;
}
