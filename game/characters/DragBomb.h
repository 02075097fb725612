// The rolling control of bomb-like characters (types with "dragbomb"): it
// replaces the movement controllers for them. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The type's "dragbomb" bit, in flag word 1.
constexpr uint32_t kCharTypeF1DragBomb = 1u << 3;

// Once a frame: no wanted movement but a lift of 1.25 in a tube; a doomed
// bomb about to blow (mode 2) rumbles its pad and gives off the level's doom
// particles at 60 a second; the ground speed eases to rest at the type's
// "acceleration"; the body rolls forward by the distance travelled over its
// radius (none for a radius that is not positive), its angles going to
// lookYaw, heading2 and lookPitch; then the level's blow-up checks run.
void DragBomb_Control(GameObject* character);
