/*
 * Holds one global switch, on at start; the setter returns the old value so callers can restore
 * it.
 */
#include "dovidaz/Effects/LightSwitch.h"

namespace {
constinit int32_t g_lightSwitchOn = 1;
}  // namespace

int32_t Lighting_SetDrawSwitch(int32_t on) {
    const int32_t previous = g_lightSwitchOn;
    g_lightSwitchOn = on ? 1 : 0;
    return previous;
}

int32_t Lighting_GetDrawSwitch() { return g_lightSwitchOn; }

void LightSwitchResetForTests() { g_lightSwitchOn = 1; }
