// What the character motion reset asks of the front end's action states
// before they exist: the reset of a character's two action states. The call
// notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

struct GameObject;

void Char_ResetActionStates(GameObject* ch);
