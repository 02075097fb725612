// What the rolling bombs ask of the tube gizmos before they are built: the
// tube test. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// 1 while the character is in the "Tube" state with the tube carrying it,
// else 0 (null: 0).
int32_t Tube_Test(const GameObject* character);
