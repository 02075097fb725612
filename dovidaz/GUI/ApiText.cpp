#include "dovidaz/GUI/ApiText.h"

#include "davade/qo3d/qofont.h"
#include "davade/qocore/qoseams.h"

#include <cstdio>

constinit ApiTextCall ApiText_LastCall = {};
static constinit QoQFnt* ApiText_MainFont = nullptr;
constinit ApiTextCall ApiText_Log[kApiTextLogged] = {};

namespace {
void Note(const char* seam, const char* text, float x, float y, float xScale, float yScale,
          uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    QoSeamCall(seam);
    ApiTextCall& c = ApiText_LastCall;
    ++c.calls;
    std::snprintf(c.text, sizeof(c.text), "%s", text ? text : "");
    c.x = x;
    c.y = y;
    c.xScale = xScale;
    c.yScale = yScale;
    c.colour[0] = r;
    c.colour[1] = g;
    c.colour[2] = b;
    c.colour[3] = a;
    c.depth = 0.0f;
    c.justify = 0;
    c.width = 0.0f;
    c.lineSettings = 0;
}

void KeepFirst() {
    const int32_t n = ApiText_LastCall.calls;
    if (n >= 1 && n <= kApiTextLogged)
        ApiText_Log[n - 1] = ApiText_LastCall;
}
}  // namespace

void ApiText_SetFont(QoQFnt* font) { ApiText_MainFont = font; }

QoQFnt* ApiText_GetFont() { return ApiText_MainFont; }

void GameText_SelectHudFont() {
    if (!ApiText_MainFont)
        return;
    QoQFntSetCurrent(ApiText_MainFont);
    QoQFntSet(ApiText_MainFont);
}

void ApiText_Print(const char* text, float x, float y, float, float xScale, float yScale,
                   int32_t justify, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    Note("ApiText_Print", text, x, y, xScale, yScale, red, green, blue, alpha);
    KeepFirst();
    // Printed with the current font: justification 1 centres the text on x,
    // 2 ends it at x.
    if (!text || !QoQFntGetCurrent())
        return;
    QoFontSetColour(uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
    QoQFntSetScale(nullptr, xScale, yScale);
    QoQFntPrintf(nullptr, x, y, justify == 1 ? 64 : (justify == 2 ? 32 : 0), "%s", text);
}

void ApiText_PrintWrapped(const char* text, float x, float y, float depth, float xScale,
                          float yScale, int32_t justify, uint8_t red, uint8_t green, uint8_t blue,
                          float width, int32_t lineSettings, uint8_t alpha) {
    Note("ApiText_PrintWrapped", text, x, y, xScale, yScale, red, green, blue, alpha);
    ApiTextCall& c = ApiText_LastCall;
    c.depth = depth;
    c.justify = justify;
    c.width = width;
    c.lineSettings = lineSettings;
    KeepFirst();
}

void ApiText_PrintA128(const char* text, float x, float y, float scale, float, float, float,
                       int32_t, const uint8_t* colour) {
    Note("ApiText_PrintA128", text, x, y, scale, scale, colour ? colour[0] : 255,
         colour ? colour[1] : 255, colour ? colour[2] : 255, 128);
    KeepFirst();
}

void ApiTextResetForTests() {
    ApiText_MainFont = nullptr;
    ApiText_LastCall = ApiTextCall{};
    for (ApiTextCall& c : ApiText_Log)
        c = ApiTextCall{};
}
