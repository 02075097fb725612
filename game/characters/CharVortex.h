// A character caught by a boss's vortex.
#pragma once

#include <cstdint>

struct GameObject;

// The character lets go of every gizmo and interaction it uses (reason goes
// to the release hook); nothing for null.
void Char_OnVortexCaught(GameObject* character, int32_t reason);
