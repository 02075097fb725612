#include "davade/qo3d/qoprim.h"

namespace {

struct ScreenMode {
    float scaleX, scaleY, offsetX, offsetY, invX, invY;
};

ScreenMode ModeTable(int32_t mode) {
    switch (mode) {
        case 2:
            return {1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
        case 3:
            return {320.0f, -112.0f, 320.0f, 112.0f, 1.0f / 320.0f, -1.0f / 112.0f};
        case 4:
            return {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f};
        default:
            return {0.0625f, 0.0625f, 0.0f, 0.0f, 16.0f, 16.0f};
    }
}

constinit int32_t g_mode = 1;
constinit ScreenMode g_primCurrent = {0.0625f, 0.0625f, 0.0f, 0.0f, 16.0f, 16.0f};
constinit int32_t g_stack[kQoPrimScreenModeDepth] = {};
constinit int32_t g_depth = 0;

}  // namespace

int32_t QoPrimSetScreenMode(int32_t mode) {
    int32_t previous = g_mode;
    g_mode = mode;
    g_primCurrent = ModeTable(mode);
    return previous;
}

int32_t QoPrimPushScreenMode(int32_t mode) {
    if (g_depth < kQoPrimScreenModeDepth)
        g_stack[g_depth++] = g_mode;
    return QoPrimSetScreenMode(mode);
}

void QoPrimPopScreenMode() {
    if (g_depth > 0)
        QoPrimSetScreenMode(g_stack[--g_depth]);
}

int32_t QoPrimGetScreenMode() { return g_mode; }
float QoPrimGetInvScaleX() { return g_primCurrent.invX; }
float QoPrimGetInvScaleY() { return g_primCurrent.invY; }

void QoPrimResetForTests() {
    g_depth = 0;
    QoPrimSetScreenMode(1);
}
