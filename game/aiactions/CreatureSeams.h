// What the creature actions ask of rider mounting, whose code is not built
// yet: putting a rider onto a newly made character does nothing and is
// noted in the seam log.
#pragma once

#include <cstdint>

struct GameObject;

// The rider onto the character (mode and flag as the rider actions give
// them).
void Char_MountRider(GameObject* rider, GameObject* character, int32_t mode, int32_t flag);
