// Bitmap fonts: the font record, the text state (the current font, the text
// flags with their 16-deep stack, the space-width, stretch and fit settings,
// the position and colour of the next print), measuring, placing and drawing
// text, the text box, the file readers and the built-in debug font.
//
// A print goes to the installed print hook when there is one (tests record
// through it), else it is drawn with the current font.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "davade/qomath/qotypes.h"

struct QoMaterial;

// The draw block of a font: colour, pen and world matrix of the next draw,
// and the font's scales.
struct alignas(16) QoQFntDrawBlock {
    uint32_t colour;
    float x, y, z;
    QoMtx world;
    float scaleX, scaleY;
};

// One glyph's cell in the texture: left, top and advance width, in texels.
struct QoQFntGlyph {
    float x, y, advance;
};
// The character map: sorted by code ascending.
struct QoQFntMapEntry {
    uint16_t code;
    uint16_t glyph;
};
struct QoQFntKernPair {
    int16_t first, second;
    float amount;
};
struct QoQFntKerning {
    int32_t count;
    const QoQFntKernPair* pairs;
};

constexpr int32_t kQoQFntTextureSlots = 32;

// A bitmap font in memory (real pointers; the files are read into it).
struct QoQFnt {
    uint32_t format;
    int16_t version, style;
    int32_t dataSize;
    int32_t glyphCount;
    int32_t mapCount;
    float glyphHeight;  // texels, every cell
    float ascent;       // cell top to baseline
    float spaceWidth;   // the font's own space advance
    const QoQFntKerning* kerning;
    float letterSpacing;  // added after every glyph
    float* scaleX;
    float* scaleY;
    const QoQFntGlyph* glyphs;
    const QoQFntMapEntry* map;
    QoMaterial* material;
    QoQFntDrawBlock* draw;
    // Texture-table handles (0: slot unused); slot 0 is the glyph texture.
    int32_t textures[kQoQFntTextureSlots];
};

constexpr uint16_t kQoQFntNoGlyph = 0xFFFF;
constexpr uint16_t kQoQFntMissingGlyph = 63;  // '?'

constexpr int32_t kQoQFntFlagDepth = 16;

enum : uint32_t {
    kQoQFntFlagDigitCells = 1u << 0,  // digits in cells of the width of "0"
    kQoQFntFlag2D = 1u << 1,          // set by the 2-D printing operations
    kQoQFntFlag3D = 1u << 2,          // 3-D text: the y scale is not halved
};

void QoQFntSetFlags(uint32_t flags);
uint32_t QoQFntGetFlags();
// Saves the current flags (a push on a full stack saves nothing) and sets the new ones.
void QoQFntPushFlags(uint32_t flags);
// Restores the last saved flags; nothing when none are saved.
void QoQFntPopFlags();

// Selects the current font (null keeps it); returns the current font.
QoQFnt* QoQFntSetCurrent(QoQFnt* font);
// Copies the font's space width (null: the current font's) into the
// space-width setting.
void QoQFntSet(const QoQFnt* font);
QoQFnt* QoQFntGetCurrent();
// The scale of a font (null: the current one): x as given, y halved unless
// flag bit 2 is set.
void QoQFntSetScale(QoQFnt* font, float x, float y);

// Characters to glyphs. The index of code by bisection, kQoQFntNoGlyph when
// missing.
uint16_t QoQFntGlyphIndex(const QoQFntMapEntry* map, int32_t count, uint16_t code);
uint16_t QoQFntCharGlyph(const QoQFnt* font, uint16_t code);
// One glyph a character (the glyph of "?" for a missing one), then 0; out
// takes at most outCount entries with the terminator. Returns the glyphs
// written before the terminator.
int32_t QoQFntStrToGlyphs(const QoQFnt* font, const char* text, uint16_t* out, int32_t outCount);
// A 0-terminated 16-bit text to glyph indices in place (missing: 63).
void QoQFntGlyphsFromWide(const QoQFnt* font, uint16_t* text);
// The amount of the first pair of (first, second), else 0.
float QoQFntKern(const QoQFntKerning* kerning, int32_t first, int32_t second);

// Measuring, in current screen units (null font: the current one; 0 without
// a font).
float QoQFntStrWidth(const QoQFnt* font, const char* text);
float QoQFntGlyphsWidth(const QoQFnt* font, const uint16_t* glyphs);
float QoQFntLineHeight(const QoQFnt* font);
float QoQFntAscent(const QoQFnt* font);

// Settings.
void QoQFntSetSpaceWidth(float width);
float QoQFntGetSpaceWidth();
void QoQFntSetSpacing(QoQFnt* font, float spacing);
void QoQFntSetTextStretch(float factor);
// Each raised to 1 when below.
void QoQFntSetFitLimits(float squeeze, float stretch);
void QoQFntGetFitLimits(float* squeeze, float* stretch);
// Scales from a cell size; a glyph height of 0 changes nothing.
void QoQFntSetSize(QoQFnt* font, float width, float height);

// The pen of a font (null: the current one) at (x, y, z) in current screen
// units, y being the baseline: converted to virtual-screen pixels and raised
// by the ascent, or taken as given in screen mode 4. Nothing without a font.
void QoQFntPlace(QoQFnt* font, float x, float y, float z);
// QoQFntPlace, and the position of the next QoFontPrint.
void QoQFntSetPos(QoQFnt* font, float x, float y, float z);
// The same under pushed flags 2.
void QoQFntSet2D(const QoQFnt* font);
void QoQFntSetScale2D(QoQFnt* font, float x, float y);
void QoQFntSetPos2D(QoQFnt* font, float x, float y, float z);

// Drawing at the font's pen (null font: the current one), one textured
// rectangle per glyph that is not the space, on prim slot 0 with vertex
// format 37; flags bit 2 draws 3-D text with the draw block's world matrix.
void QoQFntDrawGlyphs(QoQFnt* font, const uint16_t* glyphs, uint32_t flags);
void QoQFntDraw2D(QoQFnt* font, const uint16_t* glyphs);
void QoQFntDraw3D(QoQFnt* font, const uint16_t* glyphs);
void QoQFntDrawString3D(QoQFnt* font, const char* text);
// The width of formatted text (at most 1023 characters).
float QoQFntStrWidthF(QoQFnt* font, const char* format, va_list args);
// Formatted text (at most 1023 characters) with its baseline at (x, y):
// alignment 32 ends it at x, 64 centres it on x, anything else starts it at x.
void QoQFntPrintf(QoQFnt* font, float x, float y, int32_t alignment, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// The colour word and the world matrix of a font's next draw (null: the
// current font). Nothing without a font or draw block.
void QoQFntSetColour(QoQFnt* font, uint32_t colour);
void QoQFntSetMatrix(QoQFnt* font, const QoMtx* world);
// A variant of a font for one use (kind) and GUI layer: a record of its own
// with its own scales and draw block, carved 16-aligned from
// [*cursor, end), sharing the base font's tables, glyph texture and
// material (the base owns them: a variant is never released on its own).
// Null, the cursor unchanged, without room or base.
QoQFnt* QoQFntMakeVariant(const QoQFnt* base, int32_t kind, int32_t layer, uintptr_t* cursor,
                          uintptr_t end);

// ARGB colour of the next print, and the print itself: to the print hook
// when one is installed, else drawn with the current font at its pen.
void QoFontSetColour(uint32_t argb);
void QoFontPrint(const char* text);

struct QoFontPrintRecord {
    const char* text;
    float x, y, z;
    uint32_t colour;
    float scaleX, scaleY;
};
using QoFontPrintHook = void (*)(const QoFontPrintRecord* print);
void QoFontSetPrintHook(QoFontPrintHook hook);

// Loading. Each returns null, with the cursor unchanged, on any failure; on
// success the cursor moves past what the font took. The glyph tables of the
// image forms stay in the loaded bytes.
// A ".qfn" record image with its tables, size bytes at file.
QoQFnt* QoQFntFromQfn(const void* file, uint32_t size, uintptr_t* cursor, uintptr_t end);
// A relocatable "fnt" image of size bytes; the texture file data inside it
// (and the bytes from there to the image end) when texture is given.
QoQFnt* QoQFntFromImage(const void* image, uint32_t size, uintptr_t* cursor, uintptr_t end,
                        const uint8_t** texture, uint32_t* textureSize);
// An "ft2" description: tables copied into the arena, version 1.
QoQFnt* QoQFntFromFt2(const void* file, uint32_t size, uintptr_t* cursor, uintptr_t end,
                      const uint8_t** texture, uint32_t* textureSize);
// name.ft2 when it exists, else name.fnt, read whole at a 32-byte aligned
// cursor.
QoQFnt* QoQFntLoadFile(const char* name, uintptr_t* cursor, uintptr_t end);
// QoQFntLoadFile, else name.qfn with its glyph texture from the DDS file
// textureName.tex (name.tex when null).
// The two loads also load the glyph texture (QoTexLoadDDS; an image without
// texture data gives a font without texture) and make the font's material;
// a texture that fails or a material that cannot be made fails the load
// (the texture is released).
QoQFnt* QoQFntLoad(const char* name, const char* textureName, uintptr_t* cursor, uintptr_t end);
// QoQFntLoad without the material (the font's material stays null): the
// files are read and the glyph texture loaded, so it may run on a loading
// thread; QoQFntBindMaterial makes the material later, on the main thread,
// which alone changes the material system.
QoQFnt* QoQFntLoadUnbound(const char* name, const char* textureName, uintptr_t* cursor,
                          uintptr_t end);
// Makes the material of a font that has none, for its glyph texture (slot
// 0), as QoQFntMakeMaterial; true when the font has one afterwards. When it
// cannot be made the font's textures are released and false returned.
// False for null.
bool QoQFntBindMaterial(QoQFnt* font);

// A font built from a BMP image whose glyphs stand side by side in rows of
// `glyphHeight` pixels, and the 0-terminated list of the characters it
// holds, in order. Letters, digits and ! % , . ? [ ] take the glyph number
// of their own code, every other character the next number that no such
// character can take; a space takes no glyph and maps to the space glyph.
// Each glyph runs from the next column that is not empty to the next empty
// column (paletted images: the transparent index marks empty pixels and its
// palette entry becomes transparent, every other entry at least alpha 0x7F;
// 32-bit images: alpha 0; an index outside the palette marks nothing).
// Missing lower-case letters and characters 224 to 255 draw with the glyph
// of the character 32 below, missing single quotation marks (145, 146)
// with the apostrophe's. `secondSize` becomes the ascent and a quarter of
// the glyph height the space width. The glyph texture, the font with its
// tables, and the draw block of its text material (`options` and `group` as
// QoMtlCreateTextMaterial takes them) are carved from [*cursor, end). Null,
// the cursor unchanged, when the image cannot be loaded or anything cannot
// be made. A list longer than the glyph or map tables hold stops there with
// a warning.
QoQFnt* QoQFntFromImageFile(const char* path, int32_t glyphHeight, float secondSize,
                            int32_t transparentIndex, const uint16_t* characters, uint32_t options,
                            int32_t group, uintptr_t* cursor, uintptr_t end);

// The font's material, in the current creation group: white, alpha 1,
// blend mode 1, the texture of the handle (0: none) and the text settings.
// Null when it cannot be made.
QoMaterial* QoQFntMakeMaterial(QoQFnt* font, int32_t textureHandle);
// Releases every texture slot of the font in use (QoTexReleaseDDS) and clears
// it, then gives the font's material (made for its glyph texture) back to
// the material system and clears it. Nothing for null.
void QoFontReleaseTextures(QoQFnt* font);

// The text box: the glyph string in lines that fit width `boxWidth` (words
// taken while they fit, squeezed down to the largest squeeze, overlong
// words split), each line justified to the width (stretched up to the
// largest stretch; the last line never stretched), line n with its baseline
// at y + n x line height x lineSpacing; 3-D with the world matrix when one
// is given. Lines are cut at 255 glyphs. Returns the height used.
float QoQFntDrawBox(QoQFnt* font, const uint16_t* glyphs, float x, float y, float z, float scaleX,
                    float scaleY, float boxWidth, float lineSpacing, uint32_t colour,
                    const QoMtx* world);

// The built-in debug font: glyph n for codes 32 to 126 in 8 x 8 cells,
// advance 6, ascent 7, letter spacing 1.
constexpr int32_t kQoQFntBuiltinCell = 8;
constexpr int32_t kQoQFntBuiltinAdvance = 6;
// Whether pixel (x, y) of the glyph of code is lit.
bool QoQFntBuiltinLit(int32_t code, int32_t x, int32_t y);
// Writes the font's "fnt" image when capacity holds it; returns its size.
uint32_t QoQFntBuiltinImage(uint8_t* out, uint32_t capacity);
// Start-up: the built-in font made in the start-up block [*cursor, *end)
// (its image, record, glyph texture and material), made current with letter
// spacing 1. Without room nothing is made.
void QoQFntInit(uintptr_t* cursor, uintptr_t* end);

// No font, flags 0 with an empty stack, scale 1, no hook, settings at load.
void QoFontResetForTests();
