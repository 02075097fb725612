#include "davade/qo3d/qofont.h"

namespace {

struct TextState {
    QoQFnt* font;
    uint32_t flags;
    uint32_t stack[kQoQFntFlagDepth];
    int32_t depth;
    float scaleX, scaleY;
    float x, y, z;
    uint32_t colour;
    QoFontPrintHook hook;
};

constexpr TextState kStartState = {nullptr, 0,    {},   0,           1.0f,   1.0f,
                                   0.0f,    0.0f, 0.0f, 0xFFFFFFFFu, nullptr};
constinit TextState g_text = kStartState;

}  // namespace

void QoQFntSetFlags(uint32_t flags) { g_text.flags = flags; }
uint32_t QoQFntGetFlags() { return g_text.flags; }

void QoQFntPushFlags(uint32_t flags) {
    if (g_text.depth < kQoQFntFlagDepth)
        g_text.stack[g_text.depth++] = g_text.flags;
    g_text.flags = flags;
}

void QoQFntPopFlags() {
    if (g_text.depth > 0)
        g_text.flags = g_text.stack[--g_text.depth];
}

QoQFnt* QoQFntSet(QoQFnt* font) {
    if (font)
        g_text.font = font;
    return g_text.font;
}

QoQFnt* QoQFntGetCurrent() { return g_text.font; }

void QoQFntSetScale(QoQFnt*, float x, float y) {
    g_text.scaleX = x;
    g_text.scaleY = (g_text.flags & kQoQFntFlag3D) ? y : y * 0.5f;
}

void QoFontSetPos(float x, float y, float z) {
    g_text.x = x;
    g_text.y = y;
    g_text.z = z;
}

void QoFontSetColour(uint32_t argb) { g_text.colour = argb; }

void QoFontPrint(const char* text) {
    if (!text || !g_text.hook)
        return;
    QoFontPrintRecord print = {text,          g_text.x,      g_text.y,     g_text.z,
                               g_text.colour, g_text.scaleX, g_text.scaleY};
    g_text.hook(&print);
}

void QoFontSetPrintHook(QoFontPrintHook hook) { g_text.hook = hook; }

void QoFontResetForTests() { g_text = kStartState; }

void QoQFntInit(uintptr_t*, uintptr_t*) {}
