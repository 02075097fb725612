// Combat services the stuns need before the interactions code gives them:
// stopping a character's pushing. Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

struct GameObject;

// The character stops pushing whatever it pushes.
void Char_PushStop(GameObject* character);
