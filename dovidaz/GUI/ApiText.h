// Screen text: UTF-8 strings drawn at once, one call a string a frame, in
// the engine's bitmap fonts. On top of the engine's text drawing it anchors
// and justifies a text at a point, limits the characters drawn (typing-out
// effects), takes "~" colour codes, draws button-icon characters from the
// icon font, expands "[[name]]" tags into controller prompts, opens CJK
// punctuation for line breaks, prints shadow copies and world-space text.
//
// Positions are in the engine's current 2-D screen mode (the game prints in
// mode 3: x and y from -1 to 1 on the 640 x 224 virtual screen); colours are
// bytes, halved to the engine's 128 scale while ApiText_HalfColour is on.
// Flags: 1 the text's top edge at y, 4 its bottom edge (4 wins over 1),
// neither centred on y; 2 its left edge at x, 8 its right edge (2 wins),
// neither centred on x.
//
// Every public print also notes its call in ApiText_LastCall and
// ApiText_Log, so that the callers' tests can see what was printed without a
// font.
#pragma once

#include <cstdint>

struct QoQFnt;
struct QoMtx;

// Shared settings.
extern bool ApiText_HalfColour;  // on: r, g and b halved before packing
extern bool ApiText_PushFlags;   // on: every print pushes the engine text flags 2
extern float ApiText_ScaleX, ApiText_ScaleY;
extern float ApiText_FontScaleX, ApiText_FontScaleY;
extern float ApiText_IconScale;
extern float ApiText_LastWidth, ApiText_LastHeight;
// While a menu page counts its entries every print draws nothing.
extern bool ApiText_Counting;
// Set by the wrapped printer for lines after the first: the font and the
// colour word carry over.
extern bool ApiText_Continuation;
// The shadow copy of ApiText_PrintShadowed (off until the menu layer sets it).
extern bool ApiText_Shadow;
// The horizontal factor of wrapped text (ApiText_SetAspect).
extern float ApiText_WrapAspect;
// Off while a GUI text object prints through the layer under its own screen
// set-up: the layer then leaves the screen mode alone.
extern bool ApiText_OwnScreenSetup;

// The 12 colours of the "~" digit codes, 128 scale, {r, g, b}.
extern const uint8_t kApiTextColours[12][3];

constexpr int32_t kApiTextTagBytes = 480;  // ApiText_ExpandTags writes at most this
constexpr int32_t kApiTextTagName = 15;    // characters of a tag name
constexpr int32_t kApiTextRunBytes = 512;
constexpr int32_t kApiTextWorkBytes = 2048;

// The core printer. maxChars -1: no limit, 0: nothing; cursorChar (0 none)
// is appended when the limit is reached exactly.
void ApiText_PrintEx(const char* text, float x, float y, float depth, float xscale, float yscale,
                     int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                     int32_t maxChars, uint8_t cursorChar);
void ApiText_Print(const char* text, float x, float y, float depth, float xscale, float yscale,
                   int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ApiText_PrintA128(const char* text, float x, float y, float depth, float xscale, float yscale,
                       int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b);
// With the secondary font for this call; nothing without one.
void ApiText_PrintAlt(const char* text, float x, float y, float depth, float xscale, float yscale,
                      int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A black copy at (x + 0.015 xscale, y - 0.015 yscale) first when the shadow
// switch is on.
void ApiText_PrintShadowed(const char* text, float x, float y, float depth, float xscale,
                           float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                           uint8_t b, uint8_t a);
// Draws one run (all icons or all plain characters, one colour word) with
// its pen at (x, y); returns its width.
float ApiText_PrintRun(const char* run, float x, float y, float depth, float xscale, float yscale,
                       uint32_t colourWord, bool isIcon);

// UTF-8 to glyphs of the text font (or the given font), 0-terminated; out
// holds outCount entries with the terminator. Colour codes are skipped,
// U+00AC is a space, a missing character takes U+25A1, else "?".
int32_t ApiText_ToGlyphs(const char* text, uint16_t* out, int32_t outCount);
int32_t ApiText_ToGlyphsWithFont(const char* text, uint16_t* out, int32_t outCount,
                                 const QoQFnt* font);
// Tags expanded and CJK spaces opened: at most kApiTextTagBytes bytes are
// written into out (with the terminator). Returns the length.
int32_t ApiText_ExpandTags(const char* text, char* out);
// The text of one tag name (the hook may rewrite the name first) into out
// (capacity bytes with the terminator).
void ApiText_ExpandTag(char* name, char* out, int32_t capacity);
using ApiTextTagHook = void (*)(char* name);
void ApiText_SetTagHook(ApiTextTagHook hook);
ApiTextTagHook ApiText_GetTagHook();
// Characters of the text after tag expansion.
int32_t ApiText_CountChars(const char* text);
// The icon text of a controller input index ("" for one outside the table);
// the controller layer's name callback.
void ApiText_ButtonIconText(int32_t input, char* text, int32_t capacity);
// True for U+0531 to U+0544.
bool ApiText_IsIconChar(uint32_t code);

// Fonts.
QoQFnt* ApiText_LoadFonts(const char* name, const char* textureName, uintptr_t* cursor,
                          uintptr_t end, int32_t size);
QoQFnt* ApiText_LoadButtonFont(const char* name, const char* textureName, uintptr_t* cursor,
                               uintptr_t end, int32_t size);
QoQFnt* ApiText_LoadButtonFontScaled(const char* name, const char* textureName, uintptr_t* cursor,
                                     uintptr_t end, int32_t size, float iconScale);
// Icon advances of the main font taken from the button font (nulls: the
// layer's main and button fonts).
void ApiText_FitButtonGlyphs(QoQFnt* mainFont, QoQFnt* buttonFont);
// Whether the secondary and the 3-D variants are made by ApiText_LoadFonts
// (the 3-D one is on, the secondary off).
extern bool ApiText_MakeSecondaryFont, ApiText_Make3DFont;
void ApiText_SetMainFont(QoQFnt* font);
void ApiText_SetButtonFont(QoQFnt* font);
void ApiText_SetFont(QoQFnt* font);
QoQFnt* ApiText_GetFont();  // the current font override (null: the main font)
QoQFnt* ApiText_GetMainFont();
QoQFnt* ApiText_GetButtonFont();
QoQFnt* ApiText_GetSecondaryFont();
QoQFnt* ApiText_Get3DFont();
// The current font, else the main font.
QoQFnt* ApiText_TextFont();
void ApiText_SetIconScaleMode(int32_t mode);
void ApiText_SetAspect(float engineFactor, float textFactor);

// The game's standard text state: screen mode 3, the main font current,
// the engine text line value 12.
void GameText_SelectHudFont();
// World-space text (null font: the 3-D font).
void GameText_Print3D(QoQFnt* font, const char* text, float x, float y, float z, float xscale,
                      float yscale, int32_t flags, uint32_t colour, const QoMtx* matrix,
                      int32_t applyView);

// The call log of the public printers.
struct ApiTextCall {
    int32_t calls;  // of every kind
    char text[256];
    float x, y;
    float xScale, yScale;
    uint8_t colour[4];
    float depth;
    int32_t justify;       // the flags
    float width;           // the wrap width (wrapped prints)
    int32_t lineSettings;  // the line limit (wrapped prints)
};
extern ApiTextCall ApiText_LastCall;
constexpr int32_t kApiTextLogged = 16;
extern ApiTextCall ApiText_Log[kApiTextLogged];
inline ApiTextCall& ApiText_FirstCall = ApiText_Log[0];
// Notes a call in the log.
void ApiText_NoteCall(const char* text, float x, float y, float depth, float xscale, float yscale,
                      int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float width,
                      int32_t lines);

// Every setting at its start value, no fonts, no hook, an empty log.
void ApiTextResetForTests();

// ---------------------------------------------------------------------------
// Wrapped text: a paragraph broken into at most kApiTextWrapLines lines that
// fit a width (greedily for left- and right-aligned text, in equal shares for
// centred or capped text), squeezed when a line is still too wide, printed
// one line under the other. "\n" written as backslash and n breaks a line.

constexpr int32_t kApiTextWrapLines = 15;
constexpr float kApiTextDefaultWrapWidth = 1.5f;

// The block a wrapped print takes: the anchor, the widest line's width and
// the height (lines x line height x -1).
struct ApiTextBox {
    float x, y, width, height;
};
// The widest line of the last wrapped print, or the wrap width when the text
// was squeezed.
extern float ApiText_LastWrapWidth;

void ApiText_PrintWrappedEx(const char* text, float x, float y, float depth, float xscale,
                            float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                            uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                            int32_t measureOnly, uint8_t a, int32_t maxChars, uint8_t cursorChar,
                            int32_t fitHeight);
void ApiText_PrintWrapped(const char* text, float x, float y, float depth, float xscale,
                          float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                          uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                          int32_t measureOnly, uint8_t a, int32_t fitHeight);
void ApiText_PrintWrappedA128(const char* text, float x, float y, float depth, float xscale,
                              float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                              uint8_t b, float wrapWidth, int32_t maxLines);
// With the secondary font when there is one.
void ApiText_PrintWrappedAlt(const char* text, float x, float y, float depth, float xscale,
                             float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                             uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                             int32_t measureOnly, uint8_t a, int32_t fitHeight);
void ApiText_PrintWrappedShadowed(const char* text, float x, float y, float depth, float xscale,
                                  float yscale, int32_t ignored, int32_t flags, uint8_t r,
                                  uint8_t g, uint8_t b, float wrapWidth, int32_t maxLines,
                                  ApiTextBox* box, int32_t measureOnly, uint8_t a);

// Writes a newline over the character before each line start of the text so
// that its lines fit the width (measured with the main font); the lines, or
// -1 for a width of 0 or less.
int32_t ApiText_WrapInPlace(char* text, float width);
// Break searches: byte positions in text (see ApiTextWrap.cpp).
int32_t ApiText_NextBreak(const char* text, int32_t pos);
int32_t ApiText_NearestBreak(const char* text, int32_t pos);
int32_t ApiText_NextSpace(const char* text, int32_t pos);
