// The font layer's text state: the current font, the text flags with their
// 16-deep stack, the scale, and the position and colour of the next print.
//
// Glyph drawing is not here yet: a print hands the text with the state it is
// drawn with to the installed print hook (tests record through it); without a
// hook nothing is drawn.
#pragma once

#include <cstdint>

struct QoQFnt;  // a bitmap font

constexpr int32_t kQoQFntFlagDepth = 16;

enum : uint32_t {
    kQoQFntFlag2D = 1u << 1,  // set by the 2-D printing operations
    kQoQFntFlag3D = 1u << 2,  // 3-D text: the y scale is not halved
};

void QoQFntSetFlags(uint32_t flags);
uint32_t QoQFntGetFlags();
// Saves the current flags (a push on a full stack saves nothing) and sets the new ones.
void QoQFntPushFlags(uint32_t flags);
// Restores the last saved flags; nothing when none are saved.
void QoQFntPopFlags();

// Selects the current font (null keeps it); returns the current font.
QoQFnt* QoQFntSet(QoQFnt* font);
QoQFnt* QoQFntGetCurrent();
// The scale of a font (null: the current one): x as given, y halved unless
// flag bit 2 is set.
void QoQFntSetScale(QoQFnt* font, float x, float y);

// Position (current screen units) and ARGB colour of the next print, and the
// print itself.
void QoFontSetPos(float x, float y, float z);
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

// Start-up of the debug font: its permanent data would come from the start-up
// block between the cursor and the end; nothing is taken yet.
void QoQFntInit(uintptr_t* cursor, uintptr_t* end);

// No font, flags 0 with an empty stack, scale 1, no hook.
void QoFontResetForTests();
