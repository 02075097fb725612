// Screen text printing. Each call is recorded: the seam log notes it and
// the last call's text and values are kept. ApiText_Print also prints
// through the current font (nothing without one); the other prints are
// recorded only until the text layer draws them.
#pragma once

#include <cstdint>

struct QoQFnt;

// The main text font the HUD prints with (null until the text layer has
// one): kept by ApiText_SetFont.
void ApiText_SetFont(QoQFnt* font);
QoQFnt* ApiText_GetFont();
// The game's standard HUD text state: the main font becomes the engine's
// current font (without a main font the current font stays).
void GameText_SelectHudFont();

void ApiText_Print(const char* text, float x, float y, float depth, float xScale, float yScale,
                   int32_t justify, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void ApiText_PrintWrapped(const char* text, float x, float y, float depth, float xScale,
                          float yScale, int32_t justify, uint8_t red, uint8_t green, uint8_t blue,
                          float width, int32_t lineSettings, uint8_t alpha);
// Prints at alpha 128.
void ApiText_PrintA128(const char* text, float x, float y, float scale, float sizeX, float sizeY,
                       float sizeZ, int32_t flags, const uint8_t* colour);

struct ApiTextCall {
    int32_t calls;  // of every kind
    char text[256];
    float x, y;
    float xScale, yScale;
    uint8_t colour[4];
    // The wrapped print's depth, justification, wrap width and line settings
    // (0 for the other prints).
    float depth;
    int32_t justify;
    float width;
    int32_t lineSettings;
};
extern ApiTextCall ApiText_LastCall;
// The first kApiTextLogged calls since the reset, in order.
constexpr int32_t kApiTextLogged = 16;
extern ApiTextCall ApiText_Log[kApiTextLogged];
// The first call since the reset.
inline ApiTextCall& ApiText_FirstCall = ApiText_Log[0];
// The record cleared and no main font.
void ApiTextResetForTests();
