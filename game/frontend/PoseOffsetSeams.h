// What the character code asks of the front end's character posing before it
// exists: the seeks of a character's two pose offsets toward their targets
// (snapped with the flag). Notes its call in the seam log
// (davade/qocore/qoseams.h) and leaves the character alone.
#pragma once

#include <cstdint>

struct GameObject;

void Char_PoseOffsetSeeks(GameObject* character, int32_t snap);
