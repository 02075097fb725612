// The framework's play flag: while it is set the level editor animates its
// scenes even in edit mode and through a pause.
#pragma once

#include <cstdint>

extern uint8_t g_frameworkScenePlay;

// Sets the flag and broadcasts 0x800e for on, 0x800f for off.
void ScenePlay(int32_t on);
