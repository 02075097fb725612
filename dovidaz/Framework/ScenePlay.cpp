/*
 * Stores the play flag as 0 or 1 before broadcasting, so listeners already read the new value.
 */
#include "dovidaz/Framework/ScenePlay.h"

#include "dovidaz/Framework/GameFramework.h"

uint8_t g_frameworkScenePlay = 0;

void ScenePlay(int32_t on) {
    const uint8_t value = on ? 1 : 0;
    g_frameworkScenePlay = value;
    if (g_gameFramework)
        FrameworkBroadcastEvent(&g_gameFramework->listeners, value ? 0x800e : 0x800f, nullptr);
}
